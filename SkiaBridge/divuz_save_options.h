#pragma once

// The save preferences of the raster formats (quality, lossless, gain map,
// bit depth, log transfer, proof bake) and the one function that writes a
// raster document in a row of the save-format table. User defaults keys are
// the row's extension appended to a prefix ("WexoDivuzLossless.webp").

#include <filesystem>
#include <functional>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzSaveFormat.h"

namespace skiabridge {

class RasterSession;

// The stored quality, 0.85 when absent, clamped to [0.1, 1.0].
double divuz_jpeg_quality();
// Stores a level of 0 to 12 as level ÷ 12 clamped to [0.1, 1.0].
void set_divuz_jpeg_quality(int level);
// An animation's frame delay in milliseconds: 100 when absent, kept within
// 10 to 655350 when read and when stored.
int divuz_animation_delay_ms();
void set_divuz_animation_delay_ms(long long milliseconds);
bool divuz_lossless(const WexoDivuzSaveFormat& row);
bool divuz_gain_map_enabled(const WexoDivuzSaveFormat& row);
int divuz_bit_depth(const WexoDivuzSaveFormat& row);
void set_divuz_bit_depth(int depth, const WexoDivuzSaveFormat& row);
bool divuz_log_transfer(const WexoDivuzSaveFormat& row);
bool divuz_bake_enabled(const WexoDivuzSaveFormat& row);

// The document's active Color Proof look: an ICC profile (read whole) or a
// look file path; none when the proof is off or names no readable file.
struct WexoDivuzProofBake {
  struct Active {
    std::vector<std::uint8_t> profile;
    std::string lookPath;
  };
  static std::optional<Active> active(const RasterSession& model);
};

// The Color Proof bake never applies to layered writers.
bool divuz_writer_keeps_layers(const WexoDivuzSaveFormat& row);

// Writes the model's document to `url` with the row's writer. `quality`
// from the caller is clamped to [0.1, 1.0]; none means the stored one. The
// export bake is off again afterwards, whatever happened.
bool divuz_save_options(RasterSession& model, const std::filesystem::path& url, const WexoDivuzSaveFormat& row,
                        std::optional<double> quality, std::string* error);

// divuz_save_options made now and run later on any thread, for the flat
// one-layer writers (PNG and the system encoder's rows): the document is
// copied now with the quality, the proof bake and the metadata it would be
// written with. The writer may be called more than once. Empty with `error`
// for a row of another writer or when the copy cannot be made.
std::function<bool(const std::filesystem::path& url, std::string* error)> divuz_save_writer_of_copy(
    RasterSession& model, const WexoDivuzSaveFormat& row, std::optional<double> quality, std::string* error);

}  // namespace skiabridge
