// The tone palettes against outside programs: the Histogram palette's bins
// against ImageMagick's per-channel histogram, the vectorscope's peak
// against ffmpeg's vectorscope filter, and a Hue vs Hue edit of the HSL
// Curves palette against ImageMagick's -modulate. A missing program skips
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

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoHSLCurvesVM.h"
#include "Brenlow/doc-manager/WexoHistogramVM.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/views/WexoScopeSkiaRenderer.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "platform/main_queue.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// A generated picture or flat colour goes both to an outside program, through a PPM file, and to
// the palette's own code, and the two results are compared. document_of() puts the same samples
// into a new document for the histogram and the curves; the scope renderer takes the pixels
// directly. The histogram and curves models are shared objects, so those tests set aside the
// visibility hook, attach their document, and undo both at the end. The size gives 64 hue steps
// across and four lightness bands of 12 rows.
constexpr int kW = 64, kH = 48;

// A colourful picture: hue around x, saturation and lightness down y.
std::vector<std::uint8_t> photo_rgb() {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kW * kH * 3));
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      // Hue h runs from 0 to just under 6, one unit per sixth of the circle. Saturation climbs
      // from 0.25 to 1 within each 12 rows, and the integer division y / 12 picks a lightness of
      // 0.2, 0.4, 0.6 or 0.8.
      const double h = x / double(kW) * 6, s = 0.25 + 0.75 * (y % 12) / 11.0, l = 0.2 + 0.6 * (y / 12) / 3.0;
      // The usual HSL to RGB conversion: c is the chroma, xx the second largest part, and m lifts
      // all three to the lightness. At x 0, y 11 the values are h 0, s 1 and l 0.2, so c is 0.4,
      // xx 0 and m 0, and the pixel becomes (102, 0, 0).
      const double c = (1 - std::fabs(2 * l - 1)) * s, xx = c * (1 - std::fabs(std::fmod(h, 2.0) - 1)), m = l - c / 2;
      double r = 0, g = 0, b = 0;
      if (h < 1) r = c, g = xx;
      else if (h < 2) r = xx, g = c;
      else if (h < 3) g = c, b = xx;
      else if (h < 4) g = xx, b = c;
      else if (h < 5) r = xx, b = c;
      else r = c, b = xx;
      std::uint8_t* p = rgb.data() + (y * kW + x) * 3;
      p[0] = static_cast<std::uint8_t>(std::lround((r + m) * 255));
      p[1] = static_cast<std::uint8_t>(std::lround((g + m) * 255));
      p[2] = static_cast<std::uint8_t>(std::lround((b + m) * 255));
    }
  }
  return rgb;
}

void write_ppm(const std::filesystem::path& path, const std::vector<std::uint8_t>& rgb, int w, int h) {
  std::string bytes = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  bytes.append(reinterpret_cast<const char*>(rgb.data()), rgb.size());
  // The stream is a temporary, so the file is flushed and closed by the end of this statement and
  // an outside program can read it at once.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The samples of a binary PPM; empty when it is not one of w x h.
std::vector<std::uint8_t> read_ppm(const std::filesystem::path& path, int w, int h) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::istringstream header(bytes);
  std::string magic;
  int pw = 0, ph = 0, max = 0;
  header >> magic >> pw >> ph >> max;
  if (magic != "P6" || pw != w || ph != h || max != 255) return {};
  // One whitespace byte separates the header from the samples. For "P6", "64 48" and "255" on
  // lines of their own, reading stops at offset 12, and the samples start at 13.
  const auto at = static_cast<std::size_t>(header.tellg()) + 1;
  // A file cut short also gives an empty result, so callers need only one check.
  if (bytes.size() < at + static_cast<std::size_t>(w * h * 3)) return {};
  return {bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + w * h * 3)};
}

std::shared_ptr<WexoDocManager> document_of(const std::vector<std::uint8_t>& rgb, int w, int h) {
  auto controller = std::make_shared<WexoDocManager>();
  std::string error;
  // An EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
  EXPECT_TRUE(controller->raster().ensure_divuz_model().files().newDocumentWithWidth(w, h, 72, 3, 1, 0xFFFFFF, &error))
      << error;
  photodoc::PixelLayer* layer = controller->raster().divuz_model()->divuzDocument()->background_layer();
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < h; ++y) {
      std::uint8_t* row = layer->planes[static_cast<std::size_t>(c)].row_to_write(y);
      // The input interleaves its channels while the layer keeps one plane for each, so sample c
      // of a pixel goes to plane c at the same x and y.
      for (int x = 0; x < w; ++x) row[x] = rgb[static_cast<std::size_t>((y * w + x) * 3 + c)];
    }
  }
  // Whatever the new document has put on the main queue runs here, before a caller attaches it to
  // a palette's model.
  platform::drain_main_queue();
  return controller;
}

TEST(TonePalettesOutsideCheck, histogram_bins_equal_imagemagicks_per_channel_histogram) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  const std::vector<std::uint8_t> rgb = photo_rgb();
  write_ppm(dir.path() / "photo.ppm", rgb, kW, kH);
  std::string out, error;
  ASSERT_TRUE(korvi::testing::run_program_output(
      {"convert", (dir.path() / "photo.ppm").string(), "-separate", "-format", "%c", "histogram:info:-"}, &out, {}, &error))
      << error;
  // One histogram per separated channel, in order; each line "count: (v,v,v) #.. gray(v)".
  std::vector<std::map<int, std::uint32_t>> channels(1);
  std::istringstream lines(out);
  std::string line;
  int last = -1;
  while (std::getline(lines, line)) {
    const auto colon = line.find(':'), open = line.find('(');
    if (colon == std::string::npos || open == std::string::npos) continue;
    // stoul skips the padding in front of the count, and stoi below stops at the comma, so
    // "(12,12,12)" reads as 12.
    const auto count = static_cast<std::uint32_t>(std::stoul(line.substr(0, colon)));
    const int value = std::stoi(line.substr(open + 1));
    // Each channel lists its values rising; the next channel starts lower.
    if (last >= 0 && value < last) channels.emplace_back();
    channels.back()[value] = count;
    last = value;
  }
  // A boundary missed by the rule above would leave fewer than three maps, so the split itself is
  // checked before any bin is.
  ASSERT_EQ(channels.size(), 3u) << out;
  std::shared_ptr<WexoDocManager> controller = document_of(rgb, kW, kH);
  WexoHistogramVM& vm = WexoHistogramVM::shared();
  // The shared model outlives this test, so its hook is kept here and put back at the end.
  const std::function<bool()> visible = vm.paletteVisible;
  vm.paletteVisible = nullptr;
  vm.setDoc(controller);
  ASSERT_EQ(vm.histograms().size(), 4u);
  for (std::size_t c = 0; c < 3; ++c) {
    for (int v = 0; v < 256; ++v) {
      const auto it = channels[c].find(v);
      // Entry c + 1 belongs to channel c, which is why four histograms are needed for three
      // channels. ImageMagick lists only the levels that occur, so a level missing from its map
      // counts as 0.
      EXPECT_EQ(vm.histograms()[c + 1][static_cast<std::size_t>(v)], it == channels[c].end() ? 0u : it->second)
          << "channel " << c << " level " << v;
    }
  }
  // Lets go of the document and refreshes, so that the shared model does not carry this picture
  // into a later test.
  vm.doc.reset();
  vm.refreshNow();
  vm.paletteVisible = visible;
}

// Degrees of the brightest cell from the centre, Cb to the right and Cr up.
double peak_angle(const std::vector<int>& luminance, int side, double centre) {
  int best = 0;
  for (int i = 1; i < side * side; ++i) {
    if (luminance[static_cast<std::size_t>(i)] > luminance[static_cast<std::size_t>(best)]) best = i;
  }
  // Rows grow downward, so the row is subtracted from the centre to make up positive. With side
  // 256 and centre 128, index 7396 is column 228, row 28, which gives atan2(100, 100), or 45
  // degrees. Among equally bright cells the first one wins.
  return std::atan2(centre - best / side, best % side - centre) * 180 / M_PI;
}

TEST(TonePalettesOutsideCheck, vectorscope_peaks_lie_within_two_degrees_of_ffmpegs) {
  if (!korvi::testing::program_on_path("ffmpeg") || !korvi::testing::program_on_path("convert"))
    GTEST_SKIP() << "ffmpeg or ImageMagick is not installed";
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  const struct {
    const char* name;
    std::uint8_t r, g, b;
  } colours[] = {{"red", 255, 0, 0}, {"orange", 255, 165, 0}, {"teal", 0, 128, 128}, {"violet", 128, 0, 200}, {"skin", 224, 172, 140}};
  const double size = 300;
  // The scope drawn without any pixels. Subtracting it later removes what the renderer always
  // draws, which could otherwise outshine the trace.
  auto empty = WexoScopeSkiaRenderer::vectorscopeWithRGBA({}, 0, 0, size, size, 1);
  ASSERT_TRUE(empty);
  for (const auto& colour : colours) {
    // A frame of a single colour gives a single chroma point, so the brightest cell is that
    // colour's place on the scope.
    std::vector<std::uint8_t> rgb(64 * 64 * 3), rgba(64 * 64 * 4);
    for (int i = 0; i < 64 * 64; ++i) {
      rgb[static_cast<std::size_t>(i * 3)] = rgba[static_cast<std::size_t>(i * 4)] = colour.r;
      rgb[static_cast<std::size_t>(i * 3 + 1)] = rgba[static_cast<std::size_t>(i * 4 + 1)] = colour.g;
      rgb[static_cast<std::size_t>(i * 3 + 2)] = rgba[static_cast<std::size_t>(i * 4 + 2)] = colour.b;
      rgba[static_cast<std::size_t>(i * 4 + 3)] = 255;
    }
    write_ppm(dir.path() / "in.ppm", rgb, 64, 64);
    const std::filesystem::path scope = dir.path() / "scope.ppm";
    std::string error;
    // The frame is converted to yuv444p so that chroma keeps its full resolution, and -y lets each
    // colour overwrite the last one's scope.ppm.
    ASSERT_TRUE(korvi::testing::run_program({"ffmpeg", "-v", "error", "-y", "-i", (dir.path() / "in.ppm").string(), "-vf",
                                             "format=yuv444p,vectorscope=i=0.1,format=rgb24", "-frames:v", "1",
                                             "-f", "image2", "-c:v", "ppm", scope.string()},
                                            {}, &error))
        << error;
    // Any size other than 256 x 256 comes back empty, so the centre of 128 used below is known to
    // fit the picture.
    const std::vector<std::uint8_t> theirs = read_ppm(scope, 256, 256);
    ASSERT_FALSE(theirs.empty()) << colour.name;
    std::vector<int> their_lum(256 * 256);
    for (int i = 0; i < 256 * 256; ++i)
      their_lum[static_cast<std::size_t>(i)] = theirs[static_cast<std::size_t>(i * 3)] + theirs[static_cast<std::size_t>(i * 3 + 1)] + theirs[static_cast<std::size_t>(i * 3 + 2)];
    auto ours = WexoScopeSkiaRenderer::vectorscopeWithRGBA(rgba, 64, 64, size, size, 1);
    ASSERT_TRUE(ours);
    const int side = ours->pixel_width();
    std::vector<int> our_lum(static_cast<std::size_t>(side * side));
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const auto sum = [](std::uint32_t p) { return int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF); };
        // Signed, because a cell may come out darker than in the empty scope. The sum takes the
        // low three bytes of the pixel and leaves out the top one.
        our_lum[static_cast<std::size_t>(y * side + x)] = sum(ours->pixel(x, y)) - sum(empty->pixel(x, y));
      }
    }
    // Our centre is the midpoint of the pixel indices, 149.5 for a side of 300. In ffmpeg's
    // picture each cell is an 8-bit chroma value, and neutral chroma is 128.
    const double mine = peak_angle(our_lum, side, (side - 1) / 2.0), theirs_angle = peak_angle(their_lum, 256, 128);
    double diff = std::fabs(mine - theirs_angle);
    // Angles meet at ±180 degrees: 179 and -179 differ by 358 when subtracted, but by only 2
    // around the circle.
    if (diff > 180) diff = 360 - diff;
    EXPECT_LE(diff, 2.0) << colour.name << ": ours " << mine << "°, ffmpeg " << theirs_angle << "°";
  }
}

TEST(TonePalettesOutsideCheck, a_hue_vs_hue_edit_of_sixty_degrees_matches_imagemagicks_modulate) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  const std::vector<std::uint8_t> rgb = photo_rgb();
  write_ppm(dir.path() / "photo.ppm", rgb, kW, kH);
  std::string error;
  // In -modulate, 100 leaves a value as it is, and a hue of 200 turns it by 180 degrees. So
  // 133.333 turns it by 33.333 x 1.8, or 60 degrees, with brightness and saturation unchanged.
  ASSERT_TRUE(korvi::testing::run_program({"convert", (dir.path() / "photo.ppm").string(), "-modulate", "100,100,133.333",
                                           (dir.path() / "out.ppm").string()},
                                          {}, &error))
      << error;
  const std::vector<std::uint8_t> theirs = read_ppm(dir.path() / "out.ppm", kW, kH);
  ASSERT_FALSE(theirs.empty());
  std::shared_ptr<WexoDocManager> controller = document_of(rgb, kW, kH);
  WexoHSLCurvesVM& vm = WexoHSLCurvesVM::shared();
  const std::function<bool()> visible = vm.paletteVisible;
  vm.paletteVisible = nullptr;
  vm.setDoc(controller);
  vm.setMode(WexoHSLCurveMode::hueVsHue);
  // Clears any points left in the shared model, so that the one added below is the whole curve.
  vm.curves.set({});
  // The palette's own road: a point typed as +60 degrees of rotation.
  vm.select(vm.addPoint(0.5, 0.5));
  // The call names no point, so the new one has to be selected first.
  vm.commitOutput("60");
  vm.apply();
  // Read only after apply(), so that the planes hold the edited samples.
  const photodoc::PixelLayer* layer = controller->raster().divuz_model()->divuzDocument()->background_layer();
  int worst = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      for (int c = 0; c < 3; ++c) {
        const int mine = layer->planes[static_cast<std::size_t>(c)].row(y)[x];
        // Keeps the largest single difference over all samples, so one bad pixel cannot hide in an
        // average.
        worst = std::max(worst, std::abs(mine - theirs[static_cast<std::size_t>((y * kW + x) * 3 + c)]));
      }
    }
  }
  // Two levels out of 255 leave room for the two programs to round differently.
  EXPECT_LE(worst, 2) << "largest difference from ImageMagick";
  vm.doc.reset();
  vm.refreshNow();
  vm.paletteVisible = visible;
}

}  // namespace
}  // namespace brenlow
