#pragma once

// Drawing SVG texts with rsvg-convert and counting the pixels that
// ImageMagick's `compare -metric AE` finds different, for the checks against
// the reference renderer.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/numbers.h"
#include "testing/programs.h"

namespace svgscene::testing {

// rsvg-convert's picture of the text, with its extra options ("-z", "2").
inline std::filesystem::path rsvg_render(const std::filesystem::path& dir, const std::string& name,
                                         const std::string& svg, const std::vector<std::string>& options = {}) {
  const auto svg_path = dir / (name + ".svg");
  const auto png_path = dir / (name + ".png");
  EXPECT_TRUE(platform::write_file_atomically(svg_path, svg));
  std::vector<std::string> argv = {"rsvg-convert"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.insert(argv.end(), {"-o", png_path.string(), svg_path.string()});
  std::string error;
  EXPECT_TRUE(korvi::testing::run_program(argv, {}, &error)) << name << ": " << error;
  return png_path;
}

// Pixels of the two pictures that differ by more than `fuzz` (compare's
// "-fuzz", e.g. "1%"; empty for any difference); -1 when compare gives no
// count.
inline long long differing_png_pixels(const std::filesystem::path& a, const std::filesystem::path& b,
                                      const std::string& fuzz = "") {
  const std::string option = fuzz.empty() ? std::string() : " -fuzz " + fuzz;
  std::string output;
  korvi::testing::run_program_output(
      {"sh", "-c", "compare -metric AE" + option + " \"$0\" \"$1\" null: 2>&1; true", a.string(), b.string()},
      &output);
  double count = -1;
  if (!platform::parse_double_prefix(output.data(), output.data() + output.size(), &count)) return -1;
  return static_cast<long long>(count);
}

// Both texts drawn by rsvg-convert and compared.
inline long long rsvg_differing_pixels(const std::filesystem::path& dir, const std::string& name,
                                       const std::string& before, const std::string& after,
                                       const std::vector<std::string>& options = {}, const std::string& fuzz = "") {
  return differing_png_pixels(rsvg_render(dir, name + "_before", before, options),
                              rsvg_render(dir, name + "_after", after, options), fuzz);
}

}  // namespace svgscene::testing
