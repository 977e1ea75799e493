/*
 * Answers questions about a colour mode from one constant table, with a fallback for values
 * outside it.
 */
#include "raster-engine/document/mode.h"

#include <array>

namespace photodoc {

namespace {

struct ModeInfo {
  Mode mode;
  const char* name;
  std::int32_t planes;  // 0: any number
};

// The rows must stay in the order of the enum values, because the lookup uses the value as index:
// CMYK is 4 and finds the fifth row.
constexpr std::array<ModeInfo, 7> kModes = {{
    {Mode::Bitmap, "Bitmap", 1},
    {Mode::Grayscale, "Grayscale", 1},
    {Mode::Indexed, "Indexed", 1},
    {Mode::RGB, "RGB", 3},
    {Mode::CMYK, "CMYK", 4},
    {Mode::Lab, "Lab", 3},
    {Mode::Multichannel, "Multichannel", 0},
}};

const ModeInfo* info(Mode mode) {
  const auto index = static_cast<std::size_t>(mode);
  return index < kModes.size() ? &kModes[index] : nullptr;
}

}  // namespace

const char* mode_name(Mode mode) {
  const ModeInfo* m = info(mode);
  return m != nullptr ? m->name : "?";
}

std::int32_t mode_plane_count(Mode mode) {
  const ModeInfo* m = info(mode);
  return m != nullptr ? m->planes : 0;
}

}  // namespace photodoc
