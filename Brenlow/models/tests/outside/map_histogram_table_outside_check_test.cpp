// Arbitrary Map, the Histogram dialog's numbers and a ramped colour table
// against outside programs: an applied map equals vips maplut with the same
// 256 x 1 table; the counts equal ImageMagick's histogram:info; the
// statistics equal GIMP's gimp-drawable-histogram (whose deviation is the
// population one, ours the sample one); the ramped table is the palette
// Pillow reads back from the Indexed TIFF we save. A missing program skips
// its check; one that is there and fails fails it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Brenlow/models/adjustments/histogram_statistics.h"
#include "Brenlow/models/dialogs/WexoArbitraryMapDialog.h"
#include "Brenlow/models/dialogs/WexoColorTableDialog.h"
#include "Brenlow/models/dialogs/WexoHistogramDialog.h"
#include "Brenlow/models/window-controller/WexoAdjustCommands.h"
#include "Brenlow/models/window-controller/WexoModeCommands.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/adjustments_job.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "platform/main_queue.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The pixel bytes after a binary PPM or PGM header (comment lines allowed).
std::string pnm_pixels(const std::string& bytes) {
  // Starts behind the two-byte magic and passes width, height and maximum. In "P6\n64 48\n255\n"
  // the three fields end at 5, 8 and 12, so the pixels begin at 13.
  std::size_t at = 2;
  for (int field = 0; field < 3; ++field) {
    while (at < bytes.size() && (std::isspace(static_cast<unsigned char>(bytes[at])) || bytes[at] == '#')) {
      // A comment is skipped up to its newline, and the newline is then taken as ordinary white
      // space on the next round.
      if (bytes[at] == '#')
        while (at < bytes.size() && bytes[at] != '\n') ++at;
      else
        ++at;
    }
    while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
  }
  // Exactly one separator is skipped after the maximum, because the first pixel may itself have
  // the value of a space or newline. The size test keeps substr from throwing on a header that is
  // cut short and gives an empty string instead.
  return at + 1 <= bytes.size() ? bytes.substr(at + 1) : std::string();
}

// Puts the same samples on both sides of each comparison: open() fills the document by formula,
// interleaved() reads it in PNM order, and write_pnm() hands it to the outside program. GoogleTest
// builds a new fixture for each test, so every test starts with its own model and directory.
class OutsideCheck : public ::testing::Test {
 protected:
  void SetUp() override { platform::mark_main_thread(); }
  void TearDown() override { platform::drain_main_queue(); }
  // A 64 x 48 document whose samples vary in every plane.
  void open(int mode) {
    std::string error;
    ASSERT_TRUE(model->files().newDocumentWithWidth(64, 48, 72, mode, 1, 0x808080, &error)) << error;
    photodoc::PixelLayer& layer = *model->divuzDocument()->background_layer();
    // Plane 1 at x = 10, y = 2 holds 40 + 2 * 5 + 37 = 87. In a one-plane document each row
    // contains 64 different levels, four apart, and the rows' offsets of 3 * y spread these
    // evenly, so each of the 256 levels occurs 3072 / 256 = 12 times.
    for (std::size_t p = 0; p < layer.planes.size(); ++p)
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
          layer.planes[p].row(y)[x] = static_cast<std::uint8_t>((x * 4 + y * (3 + 2 * p) + 37 * p) % 256);
  }
  // Emits the planes of one pixel side by side, row by row, which is the sample order of PPM; with
  // a single plane the same loop gives PGM data.
  std::string interleaved() const {
    const photodoc::PixelLayer& layer = *model->divuzDocument()->background_layer();
    std::string out;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x)
        for (const photodoc::Plane8& plane : layer.planes) out.push_back(static_cast<char>(plane.row(y)[x]));
    return out;
  }
  void write_pnm(const std::filesystem::path& path, const std::string& pixels, int channels, int width, int height) {
    // The pixel string must hold width * height * channels bytes, since nothing here checks it
    // against the header.
    const std::string header = std::string(channels == 3 ? "P6" : "P5") + "\n" + std::to_string(width) + " " +
                               std::to_string(height) + "\n255\n";
    std::ofstream(path, std::ios::binary) << header << pixels;
  }

  korvi::testing::TempDir dir;
  std::shared_ptr<skiabridge::WexoDivuzModel> model = skiabridge::WexoDivuzModel::create();
};

TEST_F(OutsideCheck, an_arbitrary_map_equals_vips_maplut) {
  if (!korvi::testing::program_on_path("vips")) GTEST_SKIP() << "vips is not installed";
  open(3);
  // Written before the map is applied, because arbitraryMap below changes the document that
  // interleaved() reads.
  write_pnm(dir / "in.ppm", interleaved(), 3, 64, 48);
  // Maps drawn as the dialog draws them: a master curve and a red and a blue line.
  WexoArbitraryMapConfiguration c;
  // Bands that aren't drawn on keep the identity. Green is never selected below, so its output is
  // the master curve alone.
  c.maps = WexoAdjArbitraryMaps::identity();
  c.showsColorBands = true;
  WexoArbitraryMapDialog dialog(c, {});
  dialog.drawCanvasLine({0, 200}, {128, 60});
  dialog.drawCanvasLine({128, 60}, {255, 10});
  dialog.selectBandIndex(1);
  dialog.drawCanvasLine({0, 0}, {255, 255});
  dialog.selectBandIndex(3);
  dialog.drawCanvasLine({0, 100}, {255, 100});
  dialog.smoothSelectedBand();
  const WexoAdjArbitraryMaps& maps = dialog.current().maps;
  // The 256 x 1 table of each band: its own map over the master.
  std::string lut;
  // A sample goes through the master first and its result through the band's own map: red is
  // red[master[v]], not master[red[v]]. Where green is the identity, green[master[v]] is simply
  // master[v]. The bands are taken in the order red, green, blue to match the PPM's samples.
  const std::vector<std::uint8_t>* colour[] = {&maps.red, &maps.green, &maps.blue};
  for (int v = 0; v < 256; ++v)
    for (const auto* m : colour) lut.push_back(static_cast<char>((*m)[maps.master[static_cast<std::size_t>(v)]]));
  write_pnm(dir / "lut.ppm", lut, 3, 256, 1);
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program({"vips", "maplut", (dir / "in.ppm").string(), (dir / "out.ppm").string(),
                                           (dir / "lut.ppm").string()},
                                          {}, &error))
      << error;
  const std::vector<std::uint8_t> bytes = maps.joined();
  ASSERT_TRUE(model->adjustments().arbitraryMap(bytes.data(), &error)) << error;
  const std::string theirs = pnm_pixels(read_all(dir / "out.ppm"));
  const std::string ours = interleaved();
  ASSERT_EQ(theirs.size(), ours.size());
  // A table lookup involves no rounding, so no tolerance is given: a single differing sample fails
  // the test.
  std::size_t differing = 0;
  for (std::size_t i = 0; i < ours.size(); ++i) differing += ours[i] != theirs[i];
  EXPECT_EQ(differing, 0u) << "of " << ours.size() << " samples";
}

// The Histogram dialog as the command opens it on the Grayscale document.
std::vector<std::uint32_t> dialog_bins(const std::shared_ptr<skiabridge::WexoDivuzModel>& model) {
  // The hook fills this local by reference, so it counts on the dialog being presented before
  // showHistogram() returns. If none is, the function returns an empty vector, which the count
  // test rejects by its size.
  std::shared_ptr<WexoHistogramDialog> shown;
  WexoAdjustCommands::Hooks hooks;
  hooks.frame.model = [model] { return model; };
  hooks.presentHistogram = [&](std::shared_ptr<WexoHistogramDialog> d, auto) {
    shown = std::move(d);
    return true;
  };
  auto commands = std::make_shared<WexoAdjustCommands>(std::move(hooks));
  commands->showHistogram();
  return shown ? shown->shownBins() : std::vector<std::uint32_t>{};
}

TEST_F(OutsideCheck, histogram_counts_equal_imagemagick) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  open(1);
  write_pnm(dir / "grey.pgm", interleaved(), 1, 64, 48);
  const std::vector<std::uint32_t> ours = dialog_bins(model);
  ASSERT_EQ(ours.size(), 256u);
  std::string output, error;
  ASSERT_TRUE(korvi::testing::run_program_output(
      {"convert", (dir / "grey.pgm").string(), "-format", "%c", "histogram:info:-"}, &output, {}, &error))
      << error;
  // Lines read "  count: (v) #hex gray(v)" (or with three equal numbers).
  std::vector<std::uint32_t> theirs(256, 0);
  std::istringstream lines(output);
  std::string line;
  int rows = 0;
  while (std::getline(lines, line)) {
    // In "  12: (37) #252525 gray(37)" the number before the colon is the count and the one behind
    // the first parenthesis the level. strtol stops at the first non-digit, so "(37,37,37)" gives
    // 37 as well. Lines lacking either mark are passed over.
    const std::size_t colon = line.find(':'), open = line.find('(');
    if (colon == std::string::npos || open == std::string::npos) continue;
    const long count = std::strtol(line.c_str(), nullptr, 10);
    const long level = std::strtol(line.c_str() + open + 1, nullptr, 10);
    ASSERT_TRUE(level >= 0 && level < 256) << line;
    theirs[static_cast<std::size_t>(level)] += static_cast<std::uint32_t>(count);
    ++rows;
  }
  // Makes sure that the output was really parsed; if no line matched the pattern, the message
  // shows what the program printed.
  ASSERT_GT(rows, 10) << output;
  EXPECT_EQ(ours, theirs);
}

TEST_F(OutsideCheck, histogram_statistics_equal_gimp_drawable_histogram) {
  if (!korvi::testing::program_on_path("gimp-console")) GTEST_SKIP() << "GIMP is not installed";
  open(1);
  write_pnm(dir / "grey.pgm", interleaved(), 1, 64, 48);
  const std::vector<std::uint32_t> bins = dialog_bins(model);
  const std::string in = (dir / "grey.pgm").string();
  const std::string out = (dir / "stats.txt").string();
  const int levels[] = {0, 37, 128, 254};
  std::string ranges;
  // GIMP takes the range as fractions from 0.0 to 1.0, so level 128 is passed as 128 / 255 =
  // 0.501961. Each level asks for the range from 0 up to and including itself.
  for (int level : levels) ranges += " (gimp-drawable-histogram d HISTOGRAM-VALUE 0.0 " + std::to_string(level / 255.0) + ")";
  // Writes one list for the full range followed by one for each level, in that order, which the
  // indices into `values` below depend on. The port is closed in the script so that the file is
  // complete before GIMP quits.
  const std::string script = "(let* ((img (car (gimp-file-load RUN-NONINTERACTIVE \"" + in + "\" \"" + in +
                             "\"))) (d (car (gimp-image-get-active-drawable img))) (port (open-output-file \"" + out +
                             "\"))) (write (list (gimp-drawable-histogram d HISTOGRAM-VALUE 0.0 1.0)" + ranges +
                             ") port) (close-output-port port))";
  // getenv returns null when the variable isn't set, and a std::string can't be built from null,
  // hence the fallback path below.
  const char* path = std::getenv("PATH");
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program(
      {"gimp-console", "-i", "-d", "-f", "-b", script, "-b", "(gimp-quit 0)"},
      {"HOME=" + dir.path().string(), std::string("PATH=") + (path ? path : "/usr/bin:/bin")}, &error))
      << error;
  // ((mean sd median pixels count percentile) ...), numbers only.
  std::string text = read_all(out);
  // With the parentheses blanked the nested lists become one run of numbers. Reading stops at the
  // first word that isn't a number, and the count of 6 * (1 + 4) = 30 then no longer matches.
  for (char& ch : text)
    if (ch == '(' || ch == ')') ch = ' ';
  std::istringstream numbers(text);
  std::vector<double> values;
  for (double v; numbers >> v;) values.push_back(v);
  ASSERT_EQ(values.size(), 6u * (1 + std::size(levels))) << read_all(out);
  const WexoHistogramStatistics whole = histogramStatistics(bins);
  const double n = static_cast<double>(whole.total);
  EXPECT_EQ(whole.total, static_cast<std::uint64_t>(values[3]));
  // Our mean and deviation are whole hundredths, so rounding alone may put them 0.005 from GIMP's;
  // 0.006 leaves just a little more.
  EXPECT_NEAR(*whole.mean / 100.0, values[0], 0.006);
  // Turns GIMP's population deviation into the sample one. With 3072 pixels the factor is about
  // 1.00016, which on a deviation near 73.9 comes to 0.012, twice the tolerance, so the test fails
  // without it.
  EXPECT_NEAR(*whole.stdDev / 100.0, values[1] * std::sqrt(n / (n - 1)), 0.006);
  // 3072 is even and each level holds 12 pixels, so the two middle pixels, the 1536th and 1537th,
  // have levels 127 and 128. Either may be called the median, hence the tolerance of one level.
  EXPECT_NEAR(static_cast<double>(*whole.median), values[2], 1.0);
  for (std::size_t i = 0; i < std::size(levels); ++i) {
    const WexoHistogramStatistics at = histogramStatistics(bins, levels[i]);
    // Skips the six numbers of the full range and then six for each earlier level; g[5] is the
    // percentile.
    const double* g = &values[6 * (i + 1)];
    // Ours is in ten-thousandths and GIMP's a fraction. Level 37 takes in 38 levels of 12 pixels,
    // 456 / 3072 = 0.14844, so four decimals are all that can be compared.
    EXPECT_NEAR(*at.percentile / 10000.0, g[5], 0.0001) << levels[i];
  }
}

TEST_F(OutsideCheck, a_ramped_table_is_the_palette_pillow_reads) {
  if (!std::filesystem::exists("/usr/bin/python3") ||
      !korvi::testing::run_program({"/usr/bin/python3", "-c", "import PIL"}))
    GTEST_SKIP() << "Pillow is not installed";
  std::string error;
  ASSERT_TRUE(model->files().newDocumentWithWidth(16, 16, 72, 2, 1, 0x808080, &error)) << error;
  std::shared_ptr<WexoColorTableDialog> dialog;
  WexoModeCommands::Hooks hooks;
  hooks.frame.model = [this] { return model; };
  hooks.presentColorTable = [&](std::shared_ptr<WexoColorTableDialog> d) {
    dialog = std::move(d);
    return true;
  };
  auto commands = WexoModeCommands::create(std::move(hooks));
  commands->colorTableCommand("color-table-edit");
  ASSERT_TRUE(dialog);
  // The table is drawn as 16 cells to a row, each 22 wide and high. Entry 16 is the first cell of
  // the second row, centre (11, 33); entry 200 is column 8, row 12, centre (187, 275).
  const auto centre = [](int i) { return std::pair<double, double>{i % 16 * 22 + 11.0, i / 16 * 22 + 11.0}; };
  const auto [x0, y0] = centre(16);
  const auto [x1, y1] = centre(200);
  // The drag from cell 16 to cell 200 has to come first, because the ramp set below is applied to
  // the cells it selects.
  dialog->gestureChanged(x0, y0, x1, y1);
  dialog->gestureEnded(x0, y0, x1, y1);
  dialog->setRangeFrom(0x102030);
  dialog->setRangeTo(0xF0A050);
  dialog->applyRange();
  dialog->ok();
  const std::vector<std::uint8_t> ours = model->modes().colorTable();
  // Settles that ok() stored the dialog's table in the model, so a mismatch further down lies
  // between saving the TIFF and reading it.
  ASSERT_EQ(ours, dialog->table().data());
  const std::filesystem::path tiff = dir / "indexed.tif";
  ASSERT_TRUE(model->files().writeTIFFToURL(tiff, &error)) << error;
  std::string output;
  // The assert in the script makes Python exit with an error if the file isn't a palette image.
  // The slice of 768 is 256 entries of three bytes.
  ASSERT_TRUE(korvi::testing::run_program_output(
      {"/usr/bin/python3", "-c",
       "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nassert im.mode == 'P', im.mode\n"
       "sys.stdout.write(im.getpalette()[:768].__repr__())",
       tiff.string()},
      &output, {}, &error))
      << error;
  std::string digits = output;
  for (char& ch : digits)
    if (ch == '[' || ch == ']' || ch == ',') ch = ' ';
  std::istringstream in(digits);
  std::vector<std::uint8_t> theirs;
  // Read into an int, because >> into a std::uint8_t would take a single character and not a
  // number.
  for (int v; in >> v;) theirs.push_back(static_cast<std::uint8_t>(v));
  EXPECT_EQ(theirs, ours);
}

}  // namespace
}  // namespace brenlow
