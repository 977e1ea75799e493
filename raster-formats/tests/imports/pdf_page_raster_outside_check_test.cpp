// PDF pages against poppler's own tools on files Ghostscript and qpdf write:
// the page's size in pixels equals pdftoppm's and pdftocairo's at the same
// resolution and its picture is close to theirs (PSNR), the picker's thumbnail matches
// `pdftoppm -scale-to 150`, the page box and turn equal pdfinfo's, and the
// page's document saved as TIFF tells tiffinfo its resolution. Each check skips only when
// its tool is not installed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-formats/import/pdf_page_raster.h"
#include "raster-formats/tiff/tiff_writer.h"
#include "testing/pdf_fixtures.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using korvi::testing::program_on_path;
using korvi::testing::run_program;
using korvi::testing::run_program_output;

// Holds packed pixels: three bytes each in red, green, blue order with no padding between rows, so
// samples has width * height * 3 entries. Both the reference pictures and our own pages are
// brought to this form before they are compared.
struct Rgb {
  int width = 0, height = 0;
  std::vector<std::uint8_t> samples;
};

// A binary PPM as pdftoppm writes it.
std::optional<Rgb> read_ppm(const std::filesystem::path& path) {
  std::string bytes;
  // An empty file is handled here too: comparing from position 0 of an empty string is valid and
  // simply finds no match.
  if (!platform::read_file(path, &bytes) || bytes.compare(0, 2, "P6") != 0) return std::nullopt;
  std::size_t at = 2;
  int fields[3] = {0, 0, 0};
  // Reads width, height and the largest sample value, in that order. The reference writes each
  // number straight into the array, digit by digit: "1190" goes 1, 11, 119, 1190. A header with
  // anything other than spaces and digits stops the scan and leaves the later fields at 0.
  for (int& field : fields) {
    while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at]))) field = field * 10 + (bytes[at++] - '0');
  }
  // Exactly one whitespace byte separates the header from the samples. Skipping more would be
  // wrong, because the first samples may themselves have the value of a space or newline.
  ++at;
  Rgb out{fields[0], fields[1], {}};
  const std::size_t n = static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3;
  // The size test must come before the copy below, which takes n bytes without looking at the end.
  // It is >= in effect, so trailing bytes are ignored. A maximum of 255 means one byte per sample.
  if (fields[2] != 255 || bytes.size() < at + n) return std::nullopt;
  out.samples.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
  return out;
}

// Our page over white paper, as pdftoppm draws it.
Rgb over_white(const photodoc::PdfPageBitmap& b) {
  Rgb out{b.width, b.height, {}};
  out.samples.reserve(b.argb.size() * 3);
  for (const std::uint32_t px : b.argb) {
    // The colour channels are taken as already multiplied by alpha, so white paper adds the same
    // 255 - alpha to each. For 0x80800000 alpha is 128 and rest is 127, giving 255, 127, 127:
    // half-covering red over white. With channels no larger than alpha, no sum passes 255.
    const std::uint32_t rest = 255 - (px >> 24);
    out.samples.push_back(static_cast<std::uint8_t>(((px >> 16) & 0xFF) + rest));
    out.samples.push_back(static_cast<std::uint8_t>(((px >> 8) & 0xFF) + rest));
    out.samples.push_back(static_cast<std::uint8_t>((px & 0xFF) + rest));
  }
  return out;
}

// Peak signal-to-noise ratio in decibels over all samples; higher is closer. Both pictures must
// have the same size and not be empty: the loop runs over a's samples and indexes b with the same
// i, so callers compare the sizes first. As a scale, 30 dB is a mean squared error of about 65, or
// roughly 8 levels per sample, and 35 dB is about 20.6, or 4.5 levels.
double psnr(const Rgb& a, const Rgb& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.samples.size(); ++i) {
    const double d = double(a.samples[i]) - double(b.samples[i]);
    sum += d * d;
  }
  const double mse = sum / static_cast<double>(a.samples.size());
  // Identical pictures have no error to divide by, so they get a fixed 99, above every threshold
  // used here.
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// GoogleTest builds a new fixture for each test, so each one has its own directory and its own
// freshly written PDFs, and no test depends on another's output.
class PdfPageOutsideCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so the bodies can rely on gs and
    // pdftoppm and check only for their further tools.
    if (!program_on_path("gs") || !program_on_path("pdftoppm")) GTEST_SKIP() << "Ghostscript or poppler-utils is absent";
    // Page 1 A4, page 2 US Letter turned landscape by its own size, both
    // with shapes and text, as Ghostscript writes any PostScript.
    const std::string ps =
        "<</PageSize [595 842]>> setpagedevice 1 0 0 setrgbcolor 72 72 200 300 rectfill "
        "0 0.5 1 setrgbcolor 300 500 moveto 500 700 lineto 400 800 lineto closepath fill "
        "/Helvetica findfont 36 scalefont setfont 0 setgray 72 600 moveto (Korvi page one) show showpage "
        "<</PageSize [792 612]>> setpagedevice 0 0.6 0 setrgbcolor 100 100 400 300 rectfill "
        "/Times-Roman findfont 48 scalefont setfont 0.2 setgray 90 500 moveto (Second page) show showpage";
    std::string error;
    ASSERT_TRUE(run_program({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                             "-o", (dir_.path() / "gs.pdf").string(), "-c", ps},
                            {}, &error))
        << error;
    file_ = dir_.path() / "gs.pdf";
    // qpdf is optional: without it turned_ stays empty, and tests must check that before using it.
    // The +90:1 argument adds a quarter turn to page 1 only, through the page's rotation and not
    // its content.
    if (program_on_path("qpdf")) {
      ASSERT_TRUE(run_program({"qpdf", file_.string(), "--rotate=+90:1", "--", (dir_.path() / "turned.pdf").string()},
                              {}, &error))
          << error;
      turned_ = dir_.path() / "turned.pdf";
    }
  }

  // Uses EXPECT because the ASSERT macros return without a value and so cannot stand in a function
  // that returns a string.
  std::string bytes(const std::filesystem::path& path) {
    std::string out;
    EXPECT_TRUE(platform::read_file(path, &out));
    return out;
  }

  korvi::testing::TempDir dir_;
  std::filesystem::path file_, turned_;
};

TEST_F(PdfPageOutsideCheck, pages_match_pdftoppm_in_size_and_picture) {
  struct Case {
    std::filesystem::path file;
    int page;
    double dpi;
    int width, height;  // 0: only compared with pdftoppm's
  };
  // At 144 dpi a 72-per-inch point becomes two pixels, so 595 x 842 gives 1190 x 1684. At 37 dpi
  // the sides come to about 305.8 and 432.7 pixels, which makes our rounding agree with poppler's.
  // The turned page at 72 dpi swaps its sides to 842 x 595.
  std::vector<Case> cases = {{file_, 1, 144, 1190, 1684}, {file_, 2, 100, 0, 0}, {file_, 1, 37, 0, 0}};
  if (!turned_.empty()) cases.push_back({turned_, 1, 72, 842, 595});
  for (const Case& c : cases) {
    const std::string label = c.file.filename().string() + " page " + std::to_string(c.page) + " at " +
                              std::to_string(c.dpi);
    // The tools get a whole number while our renderer gets the double, so a case's dpi must be
    // whole or the two would draw at different resolutions.
    const std::string dpi = std::to_string(static_cast<int>(c.dpi));
    const std::optional<photodoc::PdfPageBitmap> page = photodoc::render_pdf_page(bytes(c.file), c.page, c.dpi);
    ASSERT_TRUE(page) << label;
    if (c.width) {
      EXPECT_EQ(page->width, c.width) << label;
      EXPECT_EQ(page->height, c.height) << label;
    }
    // pdftoppm draws with poppler's own rasteriser, pdftocairo with Cairo
    // as we do: glyph edges differ between the two rasterisers (pdftocairo
    // itself is 31 dB from pdftoppm on serif text at 100 dpi), so the 35 dB
    // bar holds against pdftocairo and a 30 dB one against pdftoppm.
    const struct {
      const char* program;
      double min_psnr;
    } peers[] = {{"pdftoppm", 30}, {"pdftocairo", 35}};
    for (const auto& peer : peers) {
      // pdftocairo writes no PPM: its PNG goes through ImageMagick.
      const bool cairo = std::string(peer.program) == "pdftocairo";
      if (!program_on_path(peer.program) || (cairo && !program_on_path("convert"))) continue;
      // With -singlefile the tool adds only the extension to this prefix, no page number. Each
      // case overwrites the previous one's picture, so it has to be read before the next run.
      const std::filesystem::path prefix = dir_.path() / peer.program;
      std::vector<std::string> argv = {peer.program, "-r", dpi, "-f", std::to_string(c.page),
                                       "-l", std::to_string(c.page), "-singlefile"};
      // The format option goes right after the program name, ahead of the file arguments appended
      // below.
      if (cairo) argv.insert(argv.begin() + 1, "-png");
      argv.push_back(c.file.string());
      argv.push_back(prefix.string());
      std::string error;
      ASSERT_TRUE(run_program(argv, {}, &error)) << error;
      if (cairo) {
        ASSERT_TRUE(run_program({"convert", prefix.string() + ".png", "-alpha", "off", "PPM:" + prefix.string() + ".ppm"},
                                {}, &error))
            << error;
      }
      const std::optional<Rgb> reference = read_ppm(prefix.string() + ".ppm");
      ASSERT_TRUE(reference) << label << " " << peer.program;
      EXPECT_EQ(page->width, reference->width) << label << " " << peer.program;
      EXPECT_EQ(page->height, reference->height) << label << " " << peer.program;
      // The size checks above do not stop the test when they fail, so this guard keeps psnr from
      // indexing past the shorter picture.
      if (page->width == reference->width && page->height == reference->height) {
        EXPECT_GE(psnr(over_white(*page), *reference), peer.min_psnr) << label << " " << peer.program;
      }
    }
  }
}

TEST_F(PdfPageOutsideCheck, thumbnails_match_pdftoppm_scale_to_150) {
  const std::unique_ptr<photodoc::PdfPages> pdf = photodoc::PdfPages::open(std::make_shared<const std::string>(bytes(file_)));
  // Page 1 scaled to 150 high is 150 * 595 / 842, about 106 wide, which fits the 120 limit, so
  // height decides its size.
  ASSERT_TRUE(pdf);
  // The portrait page is 150 high in both; the landscape page is as wide
  // as the picker's 120-point cell allows, so only its aspect is compared.
  const std::optional<photodoc::PdfPageBitmap> thumb = pdf->thumbnail(1, 120, 150);
  ASSERT_TRUE(thumb);
  const std::filesystem::path prefix = dir_.path() / "thumb";
  ASSERT_TRUE(run_program({"pdftoppm", "-scale-to", "150", "-f", "1", "-l", "1", "-singlefile", file_.string(),
                           prefix.string()}));
  const std::optional<Rgb> reference = read_ppm(prefix.string() + ".ppm");
  ASSERT_TRUE(reference);
  EXPECT_EQ(thumb->width, reference->width);
  EXPECT_EQ(thumb->height, reference->height);
  if (thumb->width == reference->width && thumb->height == reference->height) {
    EXPECT_GE(psnr(over_white(*thumb), *reference), 30);
  }
  const std::optional<photodoc::PdfPageBitmap> wide = pdf->thumbnail(2, 120, 150);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->width, 120);
  // The height is a whole number near 120 * 612 / 792 = 92.7, so the ratio cannot be exact: 120 /
  // 93 is 1.290 against 1.294. The tolerance covers that rounding.
  EXPECT_NEAR(static_cast<double>(wide->width) / wide->height, 792.0 / 612.0, 0.02);
}

TEST_F(PdfPageOutsideCheck, page_boxes_and_turns_equal_pdfinfo) {
  if (!program_on_path("pdfinfo")) GTEST_SKIP() << "pdfinfo is absent";
  korvi::testing::PdfFixturePage cropped;
  cropped.width = 400;
  cropped.height = 300;
  // The box starts away from the origin and is smaller than the 400 x 300 page, so reporting the
  // full page, or the far corner 220 x 180 in place of the 200 x 150 size, would fail. The
  // negative turn checks that both sides name it by the same number.
  cropped.crop_box = "[20 30 220 180]";
  cropped.rotate = -90;
  const std::filesystem::path own = dir_.path() / "cropped.pdf";
  ASSERT_TRUE(platform::write_file_atomically(own, korvi::testing::pdf_fixture({cropped})));
  std::vector<std::pair<std::filesystem::path, int>> pages = {{file_, 1}, {file_, 2}, {own, 1}};
  if (!turned_.empty()) pages.emplace_back(turned_, 1);
  for (const auto& [file, number] : pages) {
    std::string info;
    ASSERT_TRUE(run_program_output({"pdfinfo", "-box", "-f", std::to_string(number), "-l", std::to_string(number),
                                    file.string()},
                                   &info));
    // "Page    1 CropBox:   x0 y0 x1 y1" and "Page    1 rot:  90".
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Starts at a value that is no page turn, so a missing "rot:" line fails the comparison and
    // does not pass as an unturned page.
    int rot = -1;
    std::istringstream lines(info);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string w1, w2, w3;
      words >> w1 >> w2 >> w3;
      if (w1 == "Page" && w3 == "CropBox:") words >> x0 >> y0 >> x1 >> y1;
      if (w1 == "Page" && w3 == "rot:") words >> rot;
    }
    const std::unique_ptr<photodoc::PdfPages> pdf = photodoc::PdfPages::open(std::make_shared<const std::string>(bytes(file)));
    ASSERT_TRUE(pdf);
    const std::optional<photodoc::PdfPageBox> box = pdf->box(number);
    ASSERT_TRUE(box);
    const std::string label = file.filename().string() + " page " + std::to_string(number);
    // Compares the box's own sides, before any turn is applied: the page turned by qpdf still has
    // to report 595 by 842 here, with the turn given separately.
    EXPECT_NEAR(box->box_width, x1 - x0, 0.01) << label << "\n" << info;
    EXPECT_NEAR(box->box_height, y1 - y0, 0.01) << label;
    EXPECT_EQ(box->rotation, rot) << label;
  }
}

TEST_F(PdfPageOutsideCheck, the_page_document_saved_as_tiff_tells_tiffinfo_its_resolution) {
  if (!program_on_path("tiffinfo")) GTEST_SKIP() << "tiffinfo is absent";
  // A dpi of 0 asks for no particular resolution, and the page is then expected at 72, one pixel
  // per point. The second round overwrites the first one's TIFF.
  for (const double dpi : {144.0, 0.0}) {
    const std::unique_ptr<photodoc::DivuzDocument> doc = photodoc::pdf_page_document(bytes(file_), 1, dpi);
    ASSERT_TRUE(doc);
    const std::filesystem::path tiff = dir_.path() / "page.tiff";
    phototiff::TiffWriteOptions options;
    options.compression = phototiff::TiffCompression::none;
    std::string why;
    ASSERT_TRUE(phototiff::write_file(*doc, tiff.string(), options, &why)) << why;
    std::string info;
    ASSERT_TRUE(run_program_output({"tiffinfo", tiff.string()}, &info));
    const std::string expected = dpi > 0 ? "Resolution: 144, 144 pixels/inch" : "Resolution: 72, 72 pixels/inch";
    EXPECT_NE(info.find(expected), std::string::npos) << info;
    EXPECT_NE(info.find("Compression Scheme: None"), std::string::npos) << info;
    EXPECT_NE(info.find(dpi > 0 ? "Image Width: 1190 Image Length: 1684" : "Image Width: 595 Image Length: 842"),
              std::string::npos)
        << info;
  }
}

}  // namespace
