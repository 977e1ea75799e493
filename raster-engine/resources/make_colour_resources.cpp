// Writes the colour resources the program ships, at build time: the ICC
// profiles of the standard RGB spaces into <out>/profiles and the Black &
// White look into <out>/luts.
//   make_colour_resources <out>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/numbers.h"
#include "raster-colour/standard_rgb_profiles.h"

namespace {

// The sRGB transfer curve for values from 0 to 1: a straight piece near black, then a power curve.
// The two thresholds are the same joint seen from each side, as 0.04045 / 12.92 is about
// 0.0031308.
double srgb_to_linear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }
double linear_to_srgb(double v) { return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055; }

// A neutral black and white: each colour's Rec. 709 luminance, in sRGB.
std::string black_and_white_cube() {
  constexpr int kSize = 33;
  std::string text = "TITLE \"Black & White\"\nLUT_3D_SIZE " + std::to_string(kSize) + "\n";
  // Red must vary fastest and blue slowest, the order a .cube table is read in; entry r, g, b is
  // row r + 33g + 1089b. Other nesting would exchange the colour axes.
  for (int b = 0; b < kSize; ++b)
    for (int g = 0; g < kSize; ++g)
      for (int r = 0; r < kSize; ++r) {
        // Dividing by 32, not 33, puts the last sample exactly at 1. The weights sum to 1, so
        // white stays white; pure red has luminance 0.2126 and comes out near 0.498 in sRGB.
        const double y = 0.2126 * srgb_to_linear(r / double(kSize - 1)) +
                         0.7152 * srgb_to_linear(g / double(kSize - 1)) +
                         0.0722 * srgb_to_linear(b / double(kSize - 1));
        const std::string v = platform::format_fixed(linear_to_srgb(y), 6);
        text += v + " " + v + " " + v + "\n";
      }
  return text;
}

bool write(const std::filesystem::path& path, std::string_view bytes) {
  std::string error;
  if (platform::write_file_atomically(path, bytes, &error)) return true;
  std::fprintf(stderr, "make_colour_resources: %s: %s\n", path.string().c_str(), error.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_colour_resources <resourcex folder>\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  // The overloads with an error code do not throw, and `ec` is not examined: success is judged by
  // the writes below.
  std::error_code ec;
  std::filesystem::create_directories(out / "profiles", ec);
  std::filesystem::create_directories(out / "luts", ec);
  bool ok = true;
  for (const photodoc::color::StandardRgbSpace& space : photodoc::color::standard_rgb_spaces()) {
    const std::vector<std::uint8_t> bytes = photodoc::color::standard_rgb_profile(space);
    if (bytes.empty()) {
      std::fprintf(stderr, "make_colour_resources: no profile for %s\n", std::string(space.file_name).c_str());
      ok = false;
      // The remaining profiles are still written; the failure is remembered in `ok` and ends as
      // exit status 1.
      continue;
    }
    // With &= the right side runs even when `ok` is already false, so one failed file does not
    // stop the others.
    ok &= write(out / "profiles" / (std::string(space.file_name) + ".icc"),
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  ok &= write(out / "luts" / "Black & White.cube", black_and_white_cube());
  return ok ? 0 : 1;
}
