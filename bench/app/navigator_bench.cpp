// The Navigator's page picture and the Spray palette's preview. A vector
// picture of a 5 MB page of 20,000 paths (the text without its guides,
// rendered 360 pixels on its longer side) against rsvg-convert -w 360 of
// the same file; a raster picture of a 100-megapixel 16-bit document's
// composite against vipsthumbnail --size 360 of a 16-bit TIFF of that size,
// in the same run, with peak resident memory beside each time. The spray
// preview draws 180 stars (target: under 2 ms). A program of its own: it
// needs the facades, the models and Qt's painter, not the interface.
#include <benchmark/benchmark.h>

#include <QImage>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "Brenlow/models/palettes/WexoNavigatorThumbnail.h"
#include "Brenlow/models/tool-options/WexoSprayScatter.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoSkiaExport.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/print_composites.h"
#include "bench/raster-formats/process_timing.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/commands/guides.h"

namespace brenlow {
namespace {

constexpr int kPaths = 20000;
// The product is 100,004,920 pixels. The width is the longer side, so fitting the picture to 360
// pixels makes it 360 wide and about 240 high, which is why the raster benchmark checks only the
// width.
constexpr std::int32_t kRasterWidth = 12248, kRasterHeight = 8165;  // 100 MP

// Made on first use and shared by the benchmarks below, so an input file written for one run is
// found again by a later call in the same process.
korvi::testing::TempDir& folder() {
  static korvi::testing::TempDir dir;
  return dir;
}

// A 2,000 × 1,400 page of 20,000 filled and stroked paths, about 5 MB.
const std::string& page_text() {
  // Built once, on the first call; later calls hand back the same string.
  static const std::string text = [] {
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000\" height=\"1400\"><g id=\"L1\">";
    for (int i = 0; i < kPaths; ++i) {
      // Centres fall within 20 to 1979 across and 20 to 1379 down. With a radius of at most 14
      // every outline stays inside the page, so no path is cheaper to draw for being cut off at
      // the edge.
      const double x = (i * 37) % 1960 + 20, y = (i * 53) % 1360 + 20;
      // The fill is a decimal number from 100000 to 999998, so it always has six digits and reads
      // as a valid hex colour without padding; path 1 gets #107919.
      s += "<path id=\"p" + std::to_string(i) + "\" fill=\"#" + std::to_string(100000 + (i * 7919) % 899999) +
           "\" stroke=\"#203040\" stroke-width=\"0.7\" d=\"M" + platform::format_fixed(x, 2) + " " +
           platform::format_fixed(y, 2);
      for (int k = 1; k <= 12; ++k) {
        // 0.5236 is about a twelfth of a full turn, so the twelve points go once around the centre
        // where the path began. The radius runs from 6 to 14 and shifts with i, so neighbouring
        // paths differ in shape.
        const double a = k * 0.5236, r = 6 + (i + k) % 9;
        s += " L" + platform::format_fixed(x + std::cos(a) * r, 2) + " " + platform::format_fixed(y + std::sin(a) * r, 2);
      }
      s += " Z\"/>";
    }
    // The guides group gives strip_guides_layer something to remove; both the in-process picture
    // and the file for rsvg-convert are made from the stripped text.
    s += "</g><g id=\"wexo_guides_layer\"><line data-wexo-guide=\"v\" x1=\"500\" y1=\"-9999\" x2=\"500\" y2=\"9999\" "
         "stroke=\"#00ffff\"/></g></svg>";
    return s;
  }();
  return text;
}

// Writes the page on the first call only. The caller evaluates it as an argument, so the file
// exists before time_process starts.
std::filesystem::path page_file() {
  const std::filesystem::path path = folder() / "page.svg";
  if (!std::filesystem::exists(path)) platform::write_file_atomically(path, svgscene::strip_guides_layer(page_text()));
  return path;
}

void BM_NavigatorVectorPicture(benchmark::State& state) {
  const std::string& text = page_text();
  state.counters["svg_MB"] = static_cast<double>(text.size()) / 1e6;
  // Reset only after page_text has built its string, so the memory peak of generating the page is
  // not charged to the picture.
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    std::int32_t w = 0, h = 0;
    // Stripping the guides is inside the timed loop because it is part of the picture's cost. The
    // third argument is 360 × 72 / 2000 = 12.96, chosen for a result 360 pixels wide from the
    // 2000-unit page.
    std::optional<skiabridge::WexoSkiaExport::Bytes> rgba =
        skiabridge::WexoSkiaExport::rgbaForSVG(svgscene::strip_guides_layer(text), 25920.0 / 2000, &w, &h);
    if (!rgba || w != 360) state.SkipWithError("the picture is not 360 pixels wide");
    benchmark::DoNotOptimize(rgba);
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}
BENCHMARK(BM_NavigatorVectorPicture)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RsvgConvert360(benchmark::State& state) {
  if (!korvi::testing::program_on_path("rsvg-convert")) return state.SkipWithError("rsvg-convert is not installed");
  korvi::bench::time_process(state, {"rsvg-convert", "-w", "360", "-o", (folder() / "rsvg.png").string(),
                                     page_file().string()});
}
BENCHMARK(BM_RsvgConvert360)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Returns null on failure, with the reason in error where one was given. The pixels are first
// written as 8-bit planes and then promoted to 16-bit ones, before the model receives the
// document.
std::shared_ptr<skiabridge::WexoDivuzModel> raster_document(std::string* error) {
  std::unique_ptr<photodoc::DivuzDocument> doc =
      photodoc::DivuzDocument::create(photodoc::Mode::RGB, kRasterHeight, kRasterWidth, false);
  if (!doc) {
    *error = "the document could not be made";
    return nullptr;
  }
  doc->depth = 16;
  if (photodoc::PixelLayer* background = doc->background_layer()) {
    for (std::size_t k = 0; k < background->planes.size(); ++k) {
      photodoc::Plane8& plane = background->planes[k];
      for (std::int32_t row = 0; row < plane.rows; ++row) {
        std::uint8_t* p = plane.row(row);
        // Flat blocks 7 rows by 5 columns step up in value, and the cast wraps them at 256. At row
        // 14, column 25 the sum is 2 + 5 = 7, so the first three planes hold 7, 14 and 21.
        for (std::int32_t col = 0; col < plane.cols; ++col)
          p[col] = static_cast<std::uint8_t>((row / 7 + col / 5) * (k + 1));
      }
    }
    if (!background->promote_to_deep()) {
      *error = "the 16-bit planes could not be made";
      return nullptr;
    }
  }
  std::shared_ptr<skiabridge::WexoDivuzModel> model = skiabridge::WexoDivuzModel::create();
  if (!model->files().finishOpen(doc, false, error)) return nullptr;
  return model;
}

void BM_NavigatorRasterPicture(benchmark::State& state) {
  platform::mark_main_thread();
  std::string error;
  std::shared_ptr<skiabridge::WexoDivuzModel> model = raster_document(&error);
  if (!model || !model->hasDocument()) return state.SkipWithError(error.empty() ? "no document" : error.c_str());
  // Building the document is left out of the peak, but the document itself stays in memory and so
  // still counts in the figure.
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    std::int32_t w = 0, h = 0;
    std::vector<std::uint8_t> rgba =
        model->printing().compositeRGBAWithMaxDim(WexoNavigatorThumbnail::kMaxPixels, &w, &h);
    if (w != 360) state.SkipWithError("the picture is not 360 pixels wide");
    benchmark::DoNotOptimize(rgba);
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}
BENCHMARK(BM_NavigatorRasterPicture)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_VipsThumbnail360(benchmark::State& state) {
  if (!korvi::testing::program_on_path("vipsthumbnail") || !korvi::testing::program_on_path("vips"))
    return state.SkipWithError("libvips' programs are not installed");
  const std::filesystem::path tiff = folder() / "photo16.tif";
  // The TIFF is prepared once, outside the timing. One band of noise gets two constant bands
  // joined to it and is then cast to 16-bit; the chain stops at the first command that fails.
  if (!std::filesystem::exists(tiff)) {
    const std::filesystem::path noise = folder() / "noise.v";
    if (!korvi::testing::run_program({"vips", "gaussnoise", noise.string(), std::to_string(kRasterWidth),
                                      std::to_string(kRasterHeight)}) ||
        !korvi::testing::run_program({"vips", "bandjoin_const", noise.string(), (folder() / "rgb.v").string(), "0 0"}) ||
        !korvi::testing::run_program({"vips", "cast", (folder() / "rgb.v").string(), tiff.string(), "ushort"}))
      return state.SkipWithError("the 16-bit TIFF could not be made");
    // The intermediates hold floats, roughly 400 MB and 1.2 GB, so they are removed as soon as the
    // TIFF exists.
    std::filesystem::remove(noise);
    std::filesystem::remove(folder() / "rgb.v");
  }
  korvi::bench::time_process(state, {"vipsthumbnail", "--size", "360", "-o", (folder() / "thumb.png").string(),
                                     tiff.string()});
}
BENCHMARK(BM_VipsThumbnail360)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// range(0): the dot size; 1 (the plain spray's) gives stars of 3.2 points,
// 3 stars of 9.6 points that cover the disc several times over.
void BM_SprayPreview180Stars(benchmark::State& state) {
  WexoSprayScatter::Settings s;
  s.density = 100;  // 180 stamps
  s.shape = "star";
  s.rotate = "random";
  s.edge_fade = 0.5;
  s.opacity_var = 0.3;
  s.dot_size = static_cast<double>(state.range(0));
  // A fixed seed keeps the scatter the same in every run, so timings can be compared.
  s.seed = 42;
  // Checked once before timing, in points: 214 × 54 is half the canvas's 428 × 108, matching the
  // factor 2 passed to paint.
  if (WexoSprayScatter::stamps(s, 214, 54).size() != 180) return state.SkipWithError("not 180 stamps");
  // The preview at two pixels a point, as the palette draws it.
  QImage canvas(428, 108, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    // Clearing is timed with the drawing; without it each pass would blend over the stars of the
    // last one.
    canvas.fill(Qt::transparent);
    if (!WexoSprayScatter::paint(s, canvas.bits(), canvas.width(), canvas.height(),
                                 static_cast<int>(canvas.bytesPerLine()), 2, 0x202020))
      state.SkipWithError("not drawn");
    benchmark::DoNotOptimize(canvas.constBits());
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}
BENCHMARK(BM_SprayPreview180Stars)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
}  // namespace brenlow
