// What the first directory says about the pixels, and the verdict whether
// the native reader decodes them.

#include <gtest/gtest.h>

#include <functional>

#include "raster-formats/tests/tiff_fixtures.h"
#include "raster-formats/tiff/tiff_layout.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using fixtures::TiffMaker;

// A plain 8-bit RGB strip layout, changed by `change` before finishing.
phototiff::TiffLayout layout_of(const std::function<void(TiffMaker&)>& change, bool keep_defaults = false) {
  TiffMaker t(true);
  // 2 x 2 pixels of three 8-bit samples make 12 bytes.
  const std::uint32_t strip = t.data(Bytes(12, 0));
  // With `keep_defaults` the base tags are left out, so whatever `change` does not write shows the
  // reader's own defaults.
  if (!keep_defaults) {
    t.entry(256, 4, {2});
    t.entry(257, 4, {2});
    t.entry(258, 3, {8, 8, 8});
    t.entry(262, 3, {2});
    t.entry(273, 4, {strip});
    t.entry(277, 3, {3});
  }
  // This runs after the base tags because entry() replaces an earlier entry of the same tag.
  change(t);
  const Bytes file = t.finish();
  phototiff::TiffBytes view{file.data(), file.size()};
  phototiff::TiffIfd ifd;
  // read_ifd takes view.first_ifd, so the header check comes first. These are EXPECTs because
  // gtest's ASSERT macros cannot be used in a function that returns a value.
  EXPECT_TRUE(phototiff::check_tiff_header(view));
  EXPECT_TRUE(phototiff::read_ifd(view, view.first_ifd, ifd));
  phototiff::TiffLayout layout;
  phototiff::read_tiff_layout(ifd, layout);
  return layout;
}

TEST(TiffLayout, the_first_failing_check_names_why_the_native_reader_refuses) {
  struct Case {
    const char* name;
    std::function<void(TiffMaker&)> change;
    const char* refusal;
  };
  // Most rows spoil one property of the base image. Two rows spoil more to pin the order of the
  // checks: a tiled JPEG is refused as tiled, and a tiled image of zero height for its size. An
  // empty value list leaves an entry with count 0, which must read like a missing tag.
  const Case cases[] = {
      {"plain RGB", [](TiffMaker&) {}, ""},
      {"tiles and JPEG", [](TiffMaker& t) { t.entry(322, 3, {16}), t.entry(259, 3, {7}); }, "tiled TIFF"},
      {"JPEG", [](TiffMaker& t) { t.entry(259, 3, {7}); }, "compression 7 (JPEG)"},
      {"CCITT", [](TiffMaker& t) { t.entry(259, 3, {4}); }, "compression 4 (CCITT fax)"},
      {"ZSTD", [](TiffMaker& t) { t.entry(259, 3, {50000}); }, "compression 50000"},
      {"floats", [](TiffMaker& t) { t.entry(339, 3, {3, 3, 3}); }, "SampleFormat 3 (not unsigned integer)"},
      {"12 bits", [](TiffMaker& t) { t.entry(258, 3, {12, 12, 12}); }, "12-bit samples"},
      {"predictor 3", [](TiffMaker& t) { t.entry(317, 3, {3}); }, "predictor 3"},
      {"planar 3", [](TiffMaker& t) { t.entry(284, 3, {3}); }, "PlanarConfiguration 3"},
      {"fill order 2 on bytes", [](TiffMaker& t) { t.entry(266, 3, {2}); }, "FillOrder 2 on multi-bit samples"},
      {"YCbCr", [](TiffMaker& t) { t.entry(262, 3, {6}); }, "photometric 6 (YCbCr)"},
      {"no photometric", [](TiffMaker& t) { t.entry(262, 3, {}); }, "photometric 65535"},
      {"CMYK with three samples", [](TiffMaker& t) { t.entry(262, 3, {5}); },
       "fewer samples than the photometric interpretation needs"},
      {"765 palette values",
       [](TiffMaker& t) {
         // One 8-bit sample makes a valid palette image otherwise, so only the ColorMap is at
         // fault: 765 values are 3 x 255, and 3 x 256 = 768 are needed.
         t.entry(262, 3, {3}), t.entry(277, 3, {1}), t.entry(258, 3, {8});
         t.entry(320, 3, std::vector<std::uint32_t>(765, 0));
       },
       "palette image without a 256-entry ColorMap"},
      {"16-bit palette",
       [](TiffMaker& t) {
         // The ColorMap is complete here, which leaves the 16-bit depth as the reason.
         t.entry(262, 3, {3}), t.entry(277, 3, {1}), t.entry(258, 3, {16});
         t.entry(320, 3, std::vector<std::uint32_t>(768, 0));
       },
       "16-bit palette image"},
      {"no strips", [](TiffMaker& t) { t.entry(273, 4, {}); }, "no StripOffsets"},
      {"wider than a plane", [](TiffMaker& t) { t.entry(256, 4, {30721}); },
       "image larger than the 30720 × 32767 plane limit"},
      {"zero size", [](TiffMaker& t) { t.entry(257, 4, {0}); t.entry(322, 3, {16}); }, "zero image size"},
  };
  for (const Case& c : cases) EXPECT_EQ(layout_of(c.change).refusal, c.refusal) << c.name;
}

TEST(TiffLayout, modes_bits_resolution_and_defaults_come_from_the_tags) {
  const phototiff::TiffLayout bilevel = layout_of(
      [](TiffMaker& t) {
        // Ten 1-bit pixels need 2 bytes a row, so two rows take 4. BitsPerSample (258) and
        // SamplesPerPixel (277) stay unwritten to test their defaults.
        const std::uint32_t strip = t.data(Bytes(4, 0));
        t.entry(256, 4, {10}), t.entry(257, 4, {2}), t.entry(262, 3, {0}), t.entry(273, 4, {strip});
        t.entry(278, 4, {0});
        // 100 pixels per centimetre x 2.54 = 254 per inch. YResolution (283) is left out, and
        // valid orientations run from 1 to 8.
        t.rational(282, 100, 1), t.entry(296, 3, {3}), t.entry(274, 3, {9});
      },
      true);
  EXPECT_EQ(bilevel.refusal, "");
  EXPECT_TRUE(bilevel.bilevel);
  EXPECT_EQ(bilevel.bits, 1);
  EXPECT_EQ(bilevel.mode, photodoc::Mode::Bitmap);
  EXPECT_EQ(bilevel.rows_per_strip, 4294967295u) << "a stored 0 means all rows";
  EXPECT_DOUBLE_EQ(bilevel.x_resolution, 254) << "centimetres";
  EXPECT_DOUBLE_EQ(bilevel.y_resolution, 72) << "missing";
  EXPECT_EQ(bilevel.orientation, 1) << "9 is not an orientation";

  // The base supplies the size and three samples. Its 12-byte strip is too short for 16-bit
  // pixels, which does not matter here: the layout is read from the directory and no pixels are
  // decoded.
  const phototiff::TiffLayout lab = layout_of([](TiffMaker& t) {
    t.entry(262, 3, {8}), t.entry(258, 3, {16, 16, 16});
  });
  EXPECT_EQ(lab.mode, photodoc::Mode::Lab);
  EXPECT_EQ(lab.bits, 16);
  EXPECT_EQ(lab.colour_samples, 3);
}

}  // namespace
