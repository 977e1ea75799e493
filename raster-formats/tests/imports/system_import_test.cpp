// Every common format through the dispatcher's file road: generated with the
// Debian tools, opened, and compared with the pattern they were made from.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "raster-formats/import/import_dispatcher.h"
#include "raster-formats/tests/fixtures.h"

namespace {

using fixtures::Bytes;
using photodoc::DivuzDocument;
using photodoc::Mode;
using photodoc::PixelLayer;

// Names the pattern a case is encoded from. It picks the writer in make_source and, in
// largest_difference, the formula for the expected samples, so a new value needs a branch in the
// first and may need one in the second.
enum class Source { Rgb, Rgba, Rgb16, Gray };

// One row of the table below. Both tests run for each row, and fields left out at the end of a row
// take the defaults given here.
struct FormatCase {
  const char* label;
  // File name inside the temporary directory. Its extension tells convert the format unless a
  // prefix such as PNG8: does, and the name also goes to the readers along with the bytes.
  const char* output;
  Source source;
  // Its first word is also the program looked up on the path to decide whether the case is
  // skipped.
  std::vector<std::string> command;  // "IN" and "OUT" stand for the paths
  Mode mode;
  int depth;
  // Drives three checks at once: an alpha plane is present, the layer is not a background, and the
  // default name is "Layer 0".
  bool transparent;
  int tolerance;  // largest difference from the pattern; -1: not compared
  bool tells_cut_short = true;  // a copy cut in its pixels is refused as cut short
  // The layer as the file's own reader names it; null: "Layer 0", or
  // "Background" without transparency, as the system decoder's import names it.
  const char* layer = nullptr;
  bool clears_hidden_colour = true;  // colour under full transparency reads 0
};

const std::vector<FormatCase>& cases() {
  // Tolerance 0 goes with lossless encodings, and 8 to 48 with lossy ones. Rows with -1 still
  // check size, mode, depth and layer: an indexed plane holds table indices and a CMYK plane holds
  // ink complements, so neither can be held against the pattern's RGB samples.
  static const std::vector<FormatCase> list = {
      {"png_rgb", "a.png", Source::Rgb, {"convert", "IN", "PNG24:OUT"}, Mode::RGB, 8, false, 0},
      {"png_rgba", "b.png", Source::Rgba, {"convert", "IN", "OUT"}, Mode::RGB, 8, true, 0},
      {"png_16", "c.png", Source::Rgb16, {"convert", "IN", "OUT"}, Mode::RGB, 16, false, 0},
      {"png_gray", "d.png", Source::Gray, {"convert", "IN", "OUT"}, Mode::Grayscale, 8, false, 0},
      {"png_palette", "e.png", Source::Rgb, {"convert", "IN", "PNG8:OUT"}, Mode::Indexed, 8, false, -1},
      {"jpeg", "a.jpg", Source::Rgb, {"convert", "IN", "-quality", "97", "OUT"}, Mode::RGB, 8, false, 24},
      {"jpeg_gray", "b.jpg", Source::Gray, {"convert", "IN", "-quality", "97", "OUT"}, Mode::Grayscale, 8, false, 8},
      {"jpeg_cmyk", "c.jpg", Source::Rgb, {"convert", "IN", "-colorspace", "CMYK", "OUT"}, Mode::CMYK, 8, false, -1},
      {"gif", "a.gif", Source::Rgb, {"convert", "IN", "OUT"}, Mode::Indexed, 8, false, -1},
      {"webp_lossless", "a.webp", Source::Rgb, {"cwebp", "-quiet", "-lossless", "IN", "-o", "OUT"}, Mode::RGB, 8,
       false, 0},
      {"webp_alpha", "b.webp", Source::Rgba, {"cwebp", "-quiet", "-lossless", "-exact", "IN", "-o", "OUT"}, Mode::RGB,
       8, true, 0},
      {"webp_lossy", "c.webp", Source::Rgb, {"cwebp", "-quiet", "-q", "95", "IN", "-o", "OUT"}, Mode::RGB, 8, false,
       40},
      {"tiff_rgb", "a.tif", Source::Rgb, {"convert", "IN", "-type", "TrueColor", "-compress", "lzw", "OUT"}, Mode::RGB, 8, false, 0},
      {"tiff_rgba", "b.tif", Source::Rgba, {"convert", "IN", "OUT"}, Mode::RGB, 8, true, 0, true, "Layer 1", false},
      {"tiff_16", "c.tif", Source::Rgb16, {"convert", "IN", "OUT"}, Mode::RGB, 16, false, 0},
      {"tiff_gray", "d.tif", Source::Gray, {"convert", "IN", "OUT"}, Mode::Grayscale, 8, false, 0},
      {"tiff_cmyk", "e.tif", Source::Rgb, {"convert", "IN", "-colorspace", "CMYK", "OUT"}, Mode::CMYK, 8, false, -1},
      {"tiff_cmyk16", "f.tif", Source::Rgb16, {"convert", "IN", "-colorspace", "CMYK", "-depth", "16", "OUT"},
       Mode::CMYK, 16, false, -1},
      {"heic", "a.heic", Source::Rgb, {"heif-enc", "-q", "95", "IN", "-o", "OUT"}, Mode::RGB, 8, false, 48},
      {"avif", "a.avif", Source::Rgb, {"heif-enc", "-A", "-q", "95", "IN", "-o", "OUT"}, Mode::RGB, 8, false, 48},
      {"jxl", "a.jxl", Source::Rgb, {"cjxl", "IN", "OUT", "-d", "0", "--quiet"}, Mode::RGB, 8, false, 0},
      {"jxl_16", "b.jxl", Source::Rgb16, {"cjxl", "IN", "OUT", "-d", "0", "--quiet"}, Mode::RGB, 16, false, 0},
      {"bmp", "a.bmp", Source::Rgb, {"convert", "IN", "-type", "TrueColor", "OUT"}, Mode::RGB, 8, false, 0},
      // Without an orientation convert stores rows top first under a bottom-left header.
      // The own Targa reader says "truncated" in its own words.
      {"tga", "a.tga", Source::Rgb, {"convert", "IN", "-orient", "TopLeft", "-type", "TrueColor", "OUT"}, Mode::RGB, 8,
       false, 0, false},
      {"pnm", "a.ppm", Source::Rgb, {"convert", "IN", "OUT"}, Mode::RGB, 8, false, 0},
      {"ico", "a.ico", Source::Rgb, {"convert", "IN", "OUT"}, Mode::RGB, 8, false, 0},
      {"hdr", "a.hdr", Source::Rgb, {"convert", "IN", "OUT"}, Mode::RGB, 16, false, -1},
      // Film scans open through Korvi's own reader as 16-bit code values.
      {"dpx", "a.dpx", Source::Rgb, {"convert", "IN", "OUT"}, Mode::RGB, 16, false, -1},
      {"cineon", "a.cin", Source::Rgb, {"convert", "IN", "OUT"}, Mode::RGB, 16, false, -1, false},
      {"jp2", "a.jp2", Source::Rgb, {"convert", "IN", "-quality", "0", "OUT"}, Mode::RGB, 8, false, 0},
      {"psd", "a.psd", Source::Rgb, {"convert", "IN", "-type", "TrueColor", "-compress", "RLE", "OUT"}, Mode::RGB, 8, false, 0,
       true, "L1"},
  };
  return list;
}

// The sources are PNG for the tools that read nothing else.
std::filesystem::path make_source(const korvi::testing::TempDir& dir, Source source) {
  std::filesystem::path netpbm;
  switch (source) {
    case Source::Rgb: netpbm = fixtures::write_ppm(dir, "src.ppm"); break;
    case Source::Rgba: netpbm = fixtures::write_pam_rgba(dir, "src.pam"); break;
    case Source::Rgb16: netpbm = fixtures::write_ppm16(dir, "src16.ppm"); break;
    case Source::Gray: netpbm = fixtures::write_pgm(dir, "src.pgm"); break;
  }
  std::filesystem::path png = netpbm;
  // The 16-bit source src16.ppm becomes src16.16.png, the others src.png.
  png.replace_extension(source == Source::Rgb16 ? ".16.png" : ".png");
  // EXPECT, not ASSERT: gtest's fatal assertions return without a value and do not compile in a
  // function that returns a path. make_fixture uses EXPECT for the same reason.
  EXPECT_TRUE(korvi::testing::run_program({"convert", netpbm.string(), png.string()}));
  return png;
}

// Makes the case's file; an empty path when its tool is not installed.
std::filesystem::path make_fixture(const korvi::testing::TempDir& dir, const FormatCase& c) {
  // Looked up before anything is written, so that the callers can skip the test when they get the
  // empty path.
  if (!korvi::testing::program_on_path(c.command[0])) return {};
  const std::filesystem::path in = make_source(dir, c.source);
  const std::filesystem::path out = dir / c.output;
  std::vector<std::string> argv;
  for (std::string arg : c.command) {
    // IN has to be the whole argument, while OUT may sit inside one: "PNG24:OUT" turns into
    // "PNG24:" followed by the full path, and the prefix still reaches convert.
    if (arg == "IN") arg = in.string();
    if (const auto at = arg.find("OUT"); at != std::string::npos) arg.replace(at, 3, out.string());
    argv.push_back(arg);
  }
  // A peer encoder now and then fails under a full parallel test run; one
  // more try tells a passing hiccup from a real fault.
  std::string why;
  // The first failure is not reported by itself. Its text is kept in why and printed only when the
  // second run fails too.
  if (!korvi::testing::run_program(argv, {}, &why)) {
    std::string again;
    EXPECT_TRUE(korvi::testing::run_program(argv, {}, &again)) << c.label << ": " << why << " / " << again;
  }
  return out;
}

// Largest absolute gap between the layer's 8-bit planes and the pattern, over all planes and
// pixels. The layer is used without a null check, so the caller has to assert it first. A gray
// document has one plane and is compared with channel 0 of the pattern.
int largest_difference(DivuzDocument& doc, Source source) {
  PixelLayer* layer = doc.active_pixel_layer();
  int worst = 0;
  for (int y = 0; y < doc.height; ++y) {
    for (int x = 0; x < doc.width; ++x) {
      for (std::size_t k = 0; k < layer->planes.size(); ++k) {
        // The 8-bit planes of a 16-bit document hold the high byte of each sample, so 0x1234 is
        // expected as 0x12. The low byte is checked through the deep planes instead.
        const int expected = source == Source::Rgb16 ? fixtures::pattern16(x, y, static_cast<int>(k)) >> 8
                                                     : fixtures::pattern(x, y, static_cast<int>(k));
        // Under alpha 0 a reader may clear the colour or keep what the file had, so these pixels
        // say nothing about decoding accuracy.
        if (source == Source::Rgba && fixtures::pattern_alpha(x, y) == 0) continue;
        worst = std::max(worst, std::abs(int(layer->planes[k].row(y)[x]) - expected));
      }
    }
  }
  return worst;
}

class FormatTest : public testing::TestWithParam<FormatCase> {};

// Opens the file by path and checks the document from the outside in: consistency, size, mode,
// depth, then layer and samples. The checks that guard a later dereference are ASSERTs; the others
// let the test go on and report more than one mismatch.
TEST_P(FormatTest, opens_with_mode_depth_layer_rule_and_pixels) {
  const FormatCase& c = GetParam();
  korvi::testing::TempDir dir;
  const std::filesystem::path file = make_fixture(dir, c);
  if (file.empty()) GTEST_SKIP() << c.command[0] << " is not installed";
  std::string error;
  std::unique_ptr<DivuzDocument> doc = photodoc::open_file(file.string(), &error);
  ASSERT_TRUE(doc) << error;
  std::string reason;
  EXPECT_TRUE(doc->validate(&reason)) << reason;
  EXPECT_EQ(doc->width, fixtures::kWidth);
  EXPECT_EQ(doc->height, fixtures::kHeight);
  EXPECT_EQ(doc->mode, c.mode);
  EXPECT_EQ(doc->depth, c.depth);
  PixelLayer* layer = doc->active_pixel_layer();
  ASSERT_NE(layer, nullptr);
  // A name given in the row wins. Otherwise transparency decides between the two default names.
  EXPECT_EQ(layer->name, c.layer ? c.layer : c.transparent ? "Layer 0" : "Background");
  EXPECT_EQ(layer->background, !c.transparent);
  EXPECT_EQ(layer->alpha.has_value(), c.transparent);
  if (c.tolerance >= 0) {
    EXPECT_LE(largest_difference(*doc, c.source), c.tolerance);
  }
  if (c.transparent) {
    // Samples are addressed row first: this is x 3, y 2, a fully transparent pixel of the pattern,
    // and the next is x 5, y 7, a half transparent one. Together they catch an alpha plane that is
    // inverted or flattened to on and off.
    EXPECT_EQ(layer->alpha->row(2)[3], 0);
    EXPECT_EQ(layer->alpha->row(7)[5], 128);
    if (c.clears_hidden_colour) EXPECT_EQ(layer->planes[0].row(2)[3], 0) << "colour under full transparency is 0";
  }
  // The CMYK case also starts from the 16-bit source but is left out, since its planes hold
  // converted inks. The full 16 bits must survive here, with no tolerance.
  if (c.source == Source::Rgb16 && c.mode == Mode::RGB) {
    ASSERT_TRUE(layer->has_deep_planes());
    EXPECT_EQ(layer->deep_planes[1].row(5)[9], fixtures::pattern16(9, 5, 1));
  }

  // The same bytes pasted open the same way.
  const Bytes bytes = fixtures::read(file);
  std::unique_ptr<DivuzDocument> pasted = photodoc::paste_kind_forward(bytes.data(), bytes.size(), c.output, &error);
  ASSERT_TRUE(pasted) << error;
  EXPECT_EQ(pasted->mode, doc->mode);
  EXPECT_EQ(pasted->depth, doc->depth);
}

// Compares size, plane count and the 8-bit colour samples of the active layers. Alpha and deep
// planes are not part of the comparison. A document without an active pixel layer equals nothing.
bool same_pixels(DivuzDocument& a, DivuzDocument& b) {
  PixelLayer* la = a.active_pixel_layer();
  PixelLayer* lb = b.active_pixel_layer();
  if (a.width != b.width || a.height != b.height || !la || !lb || la->planes.size() != lb->planes.size()) return false;
  for (std::size_t k = 0; k < la->planes.size(); ++k) {
    for (int y = 0; y < a.height; ++y) {
      if (std::memcmp(la->planes[k].row(y), lb->planes[k].row(y), static_cast<std::size_t>(a.width)) != 0) return false;
    }
  }
  return true;
}

// A copy cut short is refused with a sentence that says so (or, cut behind
// the pixel data, opens as the same image); damaged copies never crash.
TEST_P(FormatTest, truncated_and_corrupted_copies_are_refused_cleanly) {
  const FormatCase& c = GetParam();
  korvi::testing::TempDir dir;
  const std::filesystem::path file = make_fixture(dir, c);
  if (file.empty()) GTEST_SKIP() << c.command[0] << " is not installed";
  const Bytes bytes = fixtures::read(file);
  // Keeps the shortest cut meaningful: a tenth of 41 bytes still leaves 4.
  ASSERT_GT(bytes.size(), 40u);
  std::string error;
  // The reference for the cuts is decoded from the same bytes by the same function, so a lossy
  // format can be compared exactly.
  std::unique_ptr<DivuzDocument> whole = photodoc::open_image_forward(bytes.data(), bytes.size(), c.output, &error);
  ASSERT_TRUE(whole) << error;
  int refused = 0;
  for (const double keep : {0.1, 0.3, 0.5, 0.7, 0.9}) {
    const std::size_t n = static_cast<std::size_t>(bytes.size() * keep);
    // Emptied for each cut, or a message left by an earlier one would satisfy the check that a
    // refusal gives a reason.
    error.clear();
    std::unique_ptr<DivuzDocument> doc = photodoc::open_image_forward(bytes.data(), n, c.output, &error);
    if (doc) {
      EXPECT_TRUE(same_pixels(*doc, *whole)) << c.label << " cut to " << n << " bytes opens as another image";
    } else {
      EXPECT_FALSE(error.empty());
      // The exact wording is asked for only from half the file on. A shorter cut may be refused
      // for some other reason, but still has to give one.
      if (keep >= 0.5 && c.tells_cut_short) {
        EXPECT_NE(error.find("is cut short."), std::string::npos) << c.label << " cut to " << n << " bytes: " << error;
      }
      ++refused;
    }
  }
  // Opening as the same image is allowed for a late cut, yet at least two of the five cuts must be
  // refused.
  EXPECT_GE(refused, 2) << c.label;
  // The step spreads at most 48 damaged positions over the file, whatever its size: 4800 bytes
  // give a step of 101 and 48 positions, 41 bytes give a step of 1 and all 41.
  for (std::size_t at = 0; at < bytes.size(); at += 1 + bytes.size() / 48) {
    Bytes damaged = bytes;
    // XOR with a value other than zero changes the byte whatever it held, so no round tests an
    // undamaged copy.
    damaged[at] ^= 0xA5;
    std::string error;
    std::unique_ptr<DivuzDocument> doc = photodoc::open_image_forward(damaged.data(), damaged.size(), c.output, &error);
    if (doc) {
      std::string reason;
      // Damage may go unnoticed by a reader, so opening is accepted, but the document must then be
      // consistent in itself.
      EXPECT_TRUE(doc->validate(&reason)) << c.label << " byte " << at << ": " << reason;
    } else {
      EXPECT_FALSE(error.empty()) << c.label << " byte " << at;
    }
  }
}

// The label becomes the end of the test's name, so gtest needs it unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, FormatTest, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<FormatCase>& info) { return info.param.label; });

}  // namespace
