#pragma once

// Animations from a raster document: one frame per shown pixel layer,
// bottom layer first (or the composite when there is none), written as
// animated WebP, GIF or APNG. WebP files are built whole in memory; GIF and
// APNG files can also be written a frame at a time into a sink.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-formats/bytes/byte_writing.h"

namespace photoanim {

struct AnimOptions {
  double default_delay = 0.1;  // seconds
  // Fills the vector with the flattened document (height × width × 4 RGBA).
  std::function<bool(std::vector<std::uint8_t>&)> composite;
};

struct AnimFrame {
  std::vector<std::uint8_t> rgba;  // the canvas, straight RGBA, rows top first
  double delay = 0.1;              // seconds, 0.01 to 655.35
  std::string name;
  std::uint64_t layer_id = 0;  // 0 for the composite
};

enum AnimFormat : std::int32_t { kAnimGif = 0, kAnimPng = 1, kAnimWebP = 2 };

double default_delay(double seconds);
double layer_delay(double layer_seconds, double default_seconds);
std::int32_t delay_ms(double seconds);
std::int32_t delay_centiseconds(double seconds);

bool layer_shown(const photodoc::DivuzDocument& document, const photodoc::Layer& layer);
bool layer_to_rgba(const photodoc::PixelLayer& layer, std::int32_t height, std::int32_t width,
                   std::vector<std::uint8_t>& rgba);
// The frames a document gives: one per shown pixel layer, or the composite.
std::size_t count_frames(const photodoc::DivuzDocument& document);
// Makes the frames one at a time into one buffer and hands each to `visit`
// (valid only during the call); stops, false, when `visit` answers false.
// False with a sentence when a frame cannot be made.
bool for_each_frame(const photodoc::DivuzDocument& document, const AnimOptions& options,
                    const std::function<bool(const AnimFrame&)>& visit, std::string* error);
// Every frame at once.
bool build_frames(const photodoc::DivuzDocument& document, const AnimOptions& options, std::vector<AnimFrame>& frames,
                  std::string* error);

struct WebPAnimFrame {
  const std::uint8_t* rgba = nullptr;
  std::int32_t delay_ms = 100;
};
struct WebPAnimOptions {
  bool lossless = false;
  float quality = 75;
  std::int32_t loop_count = 0;  // 0: forever
  std::vector<std::uint8_t> icc;
  double resolution = 72;
};
bool write_animation(const std::vector<WebPAnimFrame>& frames, std::int32_t width, std::int32_t height,
                     std::uint64_t stride, const WebPAnimOptions& options, std::vector<std::uint8_t>& output,
                     std::string& error);

struct FrameAnimOptions {
  AnimFormat format = kAnimGif;
  std::int32_t loop_count = 0;
  double resolution = 72;
  std::vector<std::uint8_t> icc;  // APNG only
};
// GIF (each frame its own palette of 255 colours and a transparent index)
// or APNG (the PNG encoder's frames); the whole file in `out`.
bool encode_frame_animation(const std::vector<AnimFrame>& frames, std::int32_t height, std::int32_t width,
                            const FrameAnimOptions& options, std::vector<std::uint8_t>& out, std::string* error);
// The same file from the document's frames, made, coded and let go one at
// a time, and written to `sink` as it is coded: only one frame is held.
bool write_frame_animation(const photodoc::DivuzDocument& document, const AnimOptions& frames,
                           const FrameAnimOptions& options, phototiff::ByteSink& sink, std::string* error);

}  // namespace photoanim
