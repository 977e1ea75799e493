// How the first directory's samples are taken: the mode and bits they are
// read into as stored, or why the system decoder converts them instead.

#include <gtest/gtest.h>

#include <functional>

#include "raster-formats/tests/tiff_fixtures.h"
#include "raster-formats/tiff/tiff_layout.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using fixtures::TiffMaker;
using photodoc::Mode;

// A plain 8-bit RGB strip layout, changed by `change` before finishing.
phototiff::TiffLayout layout_of(const std::function<void(TiffMaker&)>& change, bool keep_defaults = false) {
  // The 48 bytes fill the largest strip used here: 2 x 2 pixels of three 32-bit samples, 2 * 2 * 3
  // * 4.
  TiffMaker t(true);
  const std::uint32_t strip = t.data(Bytes(48, 0));
  // With `keep_defaults` none of these tags is written, so whatever `change` leaves out is really
  // absent from the file and the layout has to fall back on its own defaults.
  if (!keep_defaults) {
    t.entry(256, 4, {2});
    t.entry(257, 4, {2});
    t.entry(258, 3, {8, 8, 8});
    t.entry(262, 3, {2});
    t.entry(273, 4, {strip});
    t.entry(277, 3, {3});
    t.entry(279, 4, {48});
  }
  // This runs after the plain tags, and the cases rely on a second entry for a tag taking the
  // place of the first.
  change(t);
  const Bytes file = t.finish();
  std::string error;
  std::unique_ptr<photodoc::TiffFile> opened = photodoc::TiffFile::open(file, &error);
  // ASSERT_TRUE cannot be used in a function that returns a value, so a failed open is recorded
  // here and an empty layout returned in place of dereferencing null.
  EXPECT_TRUE(opened) << error;
  return opened ? phototiff::tiff_layout(opened->directory()) : phototiff::TiffLayout{};
}

TEST(TiffLayout, each_kind_gets_its_mode_or_the_reason_the_system_decoder_converts_it) {
  struct Case {
    const char* name;
    std::function<void(TiffMaker&)> change;
    Mode mode;
    int bits;
    const char* conversion;
  };
  // The returned lambda holds `bits` by value because it runs long after this call has ended.
  const auto grey = [](std::uint32_t bits) {
    return [bits](TiffMaker& t) { t.entry(262, 3, {1}), t.entry(277, 3, {1}), t.entry(258, 3, {bits}); };
  };
  const auto palette = [](std::uint32_t bits) {
    return [bits](TiffMaker& t) {
      t.entry(262, 3, {3}), t.entry(277, 3, {1}), t.entry(258, 3, {bits});
      // The colour map has three channels of 2^bits entries each: 12 values for 2 bits, 768 for 8
      // bits.
      t.entry(320, 3, std::vector<std::uint32_t>(3u << bits, 0));
    };
  };
  const Case cases[] = {
      {"plain RGB", [](TiffMaker&) {}, Mode::RGB, 8, ""},
      {"tiled",
       [](TiffMaker& t) { t.entry(322, 3, {16}), t.entry(323, 3, {16}), t.entry(324, 4, {8}), t.entry(325, 4, {48}); },
       Mode::RGB, 8, ""},
      {"JPEG-compressed RGB", [](TiffMaker& t) { t.entry(259, 3, {7}); }, Mode::RGB, 8, ""},
      {"16-bit CMYK",
       [](TiffMaker& t) { t.entry(262, 3, {5}), t.entry(277, 3, {4}), t.entry(258, 3, {16, 16, 16, 16}); },
       Mode::CMYK, 16, ""},
      {"16-bit CIELab", [](TiffMaker& t) { t.entry(262, 3, {8}), t.entry(258, 3, {16, 16, 16}); }, Mode::Lab, 16, ""},
      {"bilevel", grey(1), Mode::Bitmap, 1, ""},
      {"4-bit grey", grey(4), Mode::Grayscale, 4, ""},
      {"2-bit palette", palette(2), Mode::Indexed, 2, ""},
      {"8-bit palette", palette(8), Mode::Indexed, 8, ""},
      {"floats", [](TiffMaker& t) { t.entry(339, 3, {3, 3, 3}), t.entry(258, 3, {32, 32, 32}); }, Mode::RGB, 32,
       "SampleFormat 3 (not unsigned integer)"},
      {"12 bits", [](TiffMaker& t) { t.entry(258, 3, {12, 12, 12}); }, Mode::RGB, 12, "12-bit samples"},
      {"YCbCr without JPEG", [](TiffMaker& t) { t.entry(262, 3, {6}), t.entry(530, 3, {1, 1}); }, Mode::RGB, 8,
       "photometric 6 (YCbCr)"},
      {"CMYK with three samples", [](TiffMaker& t) { t.entry(262, 3, {5}); }, Mode::CMYK, 8,
       "fewer samples than the photometric interpretation needs"},
      {"inks other than CMYK",
       [](TiffMaker& t) {
         // Four 8-bit samples make this a complete CMYK picture, leaving the InkSet tag as the one
         // reason to convert.
         t.entry(262, 3, {5}), t.entry(277, 3, {4}), t.entry(258, 3, {8, 8, 8, 8}), t.entry(332, 3, {2});
       },
       Mode::CMYK, 8, "InkSet 2 (not CMYK)"},
      {"16-bit palette", palette(16), Mode::Indexed, 16, "16-bit palette image"},
  };
  for (const Case& c : cases) {
    const phototiff::TiffLayout l = layout_of(c.change);
    EXPECT_EQ(l.conversion, c.conversion) << c.name;
    // An empty reason means the samples are read as stored. For rows that name a reason, the mode
    // and bits in the table are not compared.
    if (l.conversion.empty()) {
      EXPECT_EQ(l.mode, c.mode) << c.name;
      EXPECT_EQ(l.bits, c.bits) << c.name;
    }
  }
}

TEST(TiffLayout, bits_resolution_and_defaults_come_from_the_tags) {
  const phototiff::TiffLayout bilevel = layout_of(
      [](TiffMaker& t) {
        // Ten 1-bit pixels take two bytes a row, so two rows make 4 bytes. The bits and samples
        // per pixel are left out on purpose, to be taken as 1 each.
        const std::uint32_t strip = t.data(Bytes(4, 0));
        t.entry(256, 4, {10}), t.entry(257, 4, {2}), t.entry(262, 3, {0}), t.entry(273, 4, {strip});
        t.entry(279, 4, {4});
        // 100 pixels per centimetre become 100 * 2.54 = 254 per inch. Only the horizontal
        // resolution is given, and the missing vertical one must come out as 72 without being
        // scaled by the unit. Orientation values run from 1 to 8, so 9 falls back to 1.
        t.rational(282, 100, 1), t.entry(296, 3, {3}), t.entry(274, 3, {9});
      },
      true);
  EXPECT_EQ(bilevel.conversion, "");
  EXPECT_TRUE(bilevel.bilevel);
  EXPECT_EQ(bilevel.bits, 1);
  EXPECT_EQ(bilevel.mode, Mode::Bitmap);
  EXPECT_DOUBLE_EQ(bilevel.x_resolution, 254) << "centimetres";
  EXPECT_DOUBLE_EQ(bilevel.y_resolution, 72) << "missing";
  EXPECT_EQ(bilevel.orientation, 1) << "9 is not an orientation";

  // Five samples less the three that Lab needs leave two extra ones, matching the two values of
  // tag 338, whose order must be kept.
  const phototiff::TiffLayout lab = layout_of([](TiffMaker& t) {
    t.entry(262, 3, {8}), t.entry(258, 3, {16, 16, 16, 16, 16}), t.entry(277, 3, {5}), t.entry(338, 3, {2, 0});
  });
  EXPECT_EQ(lab.mode, Mode::Lab);
  EXPECT_EQ(lab.colour_samples, 3);
  EXPECT_EQ(lab.extra_samples, (std::vector<std::uint16_t>{2, 0}));
}

// The probe's resolution is for telling, not for sizing: one a damaged file
// gives far out of range reads as 72, as the reader takes it.
TEST(TiffLayout, the_probe_tells_a_usable_resolution_and_72_for_any_other) {
  struct Case {
    std::uint32_t numerator, denominator;
    double dpi;
  };
  // 1/2 is 0.5 and falls below the usable range, while 99999 is still accepted, so the upper limit
  // lies somewhere between it and 1000000000.
  for (const Case& c : {Case{300, 1, 300}, Case{1000000000, 1, 72}, Case{1, 2, 72}, Case{99999, 1, 99999}}) {
    TiffMaker t(true);
    const std::uint32_t strip = t.data(Bytes(12, 0));
    t.entry(256, 4, {2}), t.entry(257, 4, {2}), t.entry(258, 3, {8, 8, 8}), t.entry(262, 3, {2});
    // Unit 2 is the inch, so a usable fraction reaches `dpi` unscaled.
    t.entry(273, 4, {strip}), t.entry(277, 3, {3}), t.entry(279, 4, {12}), t.entry(296, 3, {2});
    t.rational(282, c.numerator, c.denominator);
    const Bytes file = t.finish();
    const phototiff::TiffProbe probe = phototiff::probe_tiff_bytes(file.data(), file.size());
    // An unusable resolution must not make the probe itself fail; only the reported figure
    // changes.
    ASSERT_TRUE(probe.ok) << probe.error;
    EXPECT_DOUBLE_EQ(probe.dpi, c.dpi) << c.numerator << "/" << c.denominator;
  }
}

}  // namespace
