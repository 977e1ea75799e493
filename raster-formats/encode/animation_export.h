#pragma once

// Animations from a raster document: one frame per shown pixel layer,
// bottom layer first (or the composite when there is none), written as
// animated WebP, GIF or APNG. Every file is built whole in memory; the
// caller writes it in one atomic step.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"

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

}  // namespace photoanim
