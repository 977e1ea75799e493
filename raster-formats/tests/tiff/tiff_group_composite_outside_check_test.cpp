// A 16-bit document made of two pictures ImageMagick wrote, the upper one
// inside a group, saved flat and read by python3-tifffile: the saved
// composite is the compositor's picture in every group kind and blend mode,
// a Normal group isolating what it holds.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/group_layer.h"
#include "raster-formats/tiff/tiff_reader.h"
#include "raster-formats/tiff/tiff_writer.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace phototiff {
namespace {

// Each case reads both pictures afresh, moves the upper one's first root layer into the lower
// document, and renders the result twice: through export_planes_rgba, dumped as raw 8-bit RGBA,
// and through write_file as a flat TIFF. A Python script loads both and prints the sample type,
// the largest difference and a count of values that use the low byte. The two source pictures are
// made once for the whole table, while the dump and the saved file are overwritten in every case.
constexpr const char* kPython = "/usr/bin/python3";

TEST(TiffGroupCompositeOutsideCheck, the_flat_save_of_a_group_is_the_compositors_picture) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  if (!std::filesystem::exists(kPython) || !korvi::testing::run_program({kPython, "-c", "import tifffile, numpy"})) {
    GTEST_SKIP() << "Debian's python3 with tifffile is not installed";
  }
  korvi::testing::TempDir dir;
  const std::string below = (dir / "below.tif").string(), above = (dir / "above.tif").string();
  ASSERT_TRUE(korvi::testing::run_program({"convert", "-size", "96x64", "gradient:navy-orange", "-depth", "16", below}));
  ASSERT_TRUE(korvi::testing::run_program(
      {"convert", "-size", "96x64", "-seed", "3", "plasma:", "-blur", "0x2", "-depth", "16", above}));

  struct Case {
    const char* name;
    bool group, pass_through;
    photodoc::LayerBlend mode;
  };
  // Screen appears under both group kinds, and those two rows differ only in pass_through, so an
  // error in isolation shows up between them.
  const Case cases[] = {
      {"Screen in a Normal group", true, false, photodoc::kBlendScreen},
      {"Multiply in a Normal group", true, false, photodoc::kBlendMultiply},
      {"Overlay in a Normal group", true, false, photodoc::kBlendOverlay},
      {"Screen in a pass-through group", true, true, photodoc::kBlendScreen},
      {"Normal in a Normal group", true, false, photodoc::kBlendNormal},
      {"Difference, no group", false, false, photodoc::kBlendDifference},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto doc = read_tiff_file(below, &error);
    ASSERT_TRUE(doc) << error;
    ASSERT_EQ(doc->depth, 16);
    auto upper = read_tiff_file(above, &error);
    ASSERT_TRUE(upper) << error;
    // The move leaves a null root in `upper`, and the insert below changes `doc`, which is why
    // neither is reused for the next case.
    std::unique_ptr<photodoc::Layer> layer = std::move(upper->layers.roots.front());
    layer->id = 0;
    layer->blend = photodoc::LayerBlend(c.mode);
    layer->opacity = 230;
    // 0 inserts at the top level; with a group, the id its own insert returns becomes the parent.
    std::uint64_t parent = 0;
    if (c.group) {
      auto group = std::make_unique<photodoc::GroupLayer>();
      group->passThrough = c.pass_through;
      group->blend = photodoc::LayerBlend(c.pass_through ? photodoc::kBlendPassThrough : photodoc::kBlendNormal);
      parent = doc->layers.insert(std::move(group), 0, -1);
    }
    ASSERT_NE(doc->layers.insert(std::move(layer), parent, -1), 0u);

    const photodoc::RgbaBitmap shown = photodoc::export_planes_rgba(*doc, &error);
    ASSERT_FALSE(shown.empty()) << error;
    const std::string shown_path = (dir / "shown.rgba").string();
    std::FILE* f = std::fopen(shown_path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(shown.pixels.data(), 1, shown.pixels.size(), f), shown.pixels.size());
    // Closing flushes the buffered pixels, which the script must find complete on disk.
    std::fclose(f);

    const std::string out = (dir / "out.tif").string();
    TiffWriteOptions options;
    options.write_layers = false;
    options.compression = TiffCompression::none;  // Debian's tifffile reads LZW only with imagecodecs
    ASSERT_TRUE(write_file(*doc, out, options, &error)) << error;
    // Adding 128 before dividing by 257 rounds to the nearest 8-bit value: 1000 gives 1128 // 257
    // = 4. The cast to int comes first because 65500 + 128 would wrap in uint16. A multiple of 257
    // is an 8-bit value spread over 16 bits, so the last count finds samples with finer precision.
    const std::string script =
        "import sys, numpy as np, tifffile\n"
        "a = tifffile.imread(sys.argv[1])\n"
        "s = np.fromfile(sys.argv[2], np.uint8).reshape(a.shape[0], a.shape[1], 4)[..., :3].astype(int)\n"
        "print(a.dtype, int(np.abs((a[..., :3].astype(int) + 128) // 257 - s).max()), int((a % 257 != 0).sum()))\n";
    std::string printed;
    ASSERT_TRUE(korvi::testing::run_program_output({kPython, "-c", script, out, shown_path}, &printed, {}, &error))
        << error;
    char dtype[16] = {};
    int worst = -1, deep = -1;
    // All three fields must parse, since a `worst` left at -1 would pass the limit of 3 below.
    ASSERT_EQ(std::sscanf(printed.c_str(), "%15s %d %d", dtype, &worst, &deep), 3) << printed;
    EXPECT_STREQ(dtype, "uint16");
    EXPECT_LE(worst, 3) << "the saved picture is not the one the canvas shows";
    EXPECT_GT(deep, 0) << "the save kept no 16-bit precision";
  }
}

}  // namespace
}  // namespace phototiff
