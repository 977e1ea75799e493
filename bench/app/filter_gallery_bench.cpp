// The Filter Gallery and filter effects against libvips in the same run:
// - one filter on the 1024-px gallery proxy of a 6000 × 4000 picture (the
//   proxy is 1000 × 667): Gaussian Blur (radius 4), Emboss and Solarize at
//   their defaults, from the chain to the straight RGBA the preview shows,
//   against `vips gaussblur`, `conv` (a 3 × 3 emboss matrix) and `maplut`
//   (the solarize table) of the same 1000 × 667 picture, start-up included;
//   aim within 1.5× and under 150 ms;
// - a 24 MP layer with Gaussian Blur and Unsharp Mask kept as filter
//   effects: the first frame (the effects render) against `vips gaussblur`
//   then `vips sharpen` of the same picture (aim within 1.3×), and pan frames
//   of a 2560 × 1440 view over it afterwards, which must draw the kept render
//   (aim within 16 ms).
// Each reports its peak resident memory (vips: its own).
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/raster-facade/WexoFilterGalleryProxy.h"
#include "bench/raster-engine/adjustment_bench.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/render/cairo_objects.h"

namespace {

using korvi::bench::report_memory;
using korvi::bench::seconds_since;
using korvi::bench::time_programs;

constexpr std::int64_t kProxySide = 1024;
constexpr int kViewWidth = 2560, kViewHeight = 1440;

photodoc::FilterEffect effect(const char* id, std::map<std::string, double> params = {}) {
  photodoc::FilterEffect e;
  e.id = id;
  e.params = std::move(params);
  return e;
}

photodoc::DivuzDocument& picture() {
  static const std::unique_ptr<photodoc::DivuzDocument> doc = korvi::bench::make_picture_document(8);
  return *doc;
}

std::shared_ptr<skiabridge::WexoFilterGalleryProxy> proxy() {
  static const std::shared_ptr<skiabridge::WexoFilterGalleryProxy> p =
      skiabridge::WexoFilterGalleryProxy::initWithDocument(picture(), *picture().background_layer(), kProxySide);
  return p;
}

// The peers' inputs: the proxy picture and the whole picture as .v files, the
// emboss matrix and the solarize table.
struct Files {
  korvi::testing::TempDir temp;
  std::filesystem::path proxy_v, picture_v, out_v, emboss_matrix, solarize_lut;
  bool ready = false;

  Files() {
    proxy_v = temp / "proxy.v";
    out_v = temp / "out.v";
    emboss_matrix = temp / "emboss.mat";
    solarize_lut = temp / "solarize.v";
    ready = write_proxy() && write_tables();
    const korvi::bench::PictureFiles whole = korvi::bench::write_picture_files(temp.path(), nullptr);
    picture_v = whole.v8;
    ready = ready && whole.vips;
  }

  bool write_proxy() {
    std::int32_t w = 0, h = 0;
    auto rgba = proxy()->renderChain({}, &w, &h, nullptr, nullptr, nullptr);
    if (!rgba) return false;
    const std::filesystem::path raw = temp / "proxy.raw";
    {
      std::ofstream out(raw, std::ios::binary);
      for (std::size_t i = 0; i < rgba->size(); i += 4) out.write(reinterpret_cast<const char*>(&(*rgba)[i]), 3);
    }
    return korvi::testing::run_program({"vips", "rawload", raw.string(), proxy_v.string(), std::to_string(w),
                                        std::to_string(h), "3", "--interpretation", "srgb"});
  }

  bool write_tables() {
    {
      std::ofstream m(emboss_matrix);
      m << "3 3 1 128\n-1 -1 0\n-1 0 1\n0 1 1\n";
    }
    const std::filesystem::path raw = temp / "solarize.raw";
    {
      std::ofstream out(raw, std::ios::binary);
      for (int v = 0; v < 256; ++v) {
        const char s = static_cast<char>(v < 128 ? 255 - 2 * v : 2 * v - 255);  // |255 - 2v|
        out.write(&s, 1);
      }
    }
    return korvi::testing::run_program({"vips", "rawload", raw.string(), solarize_lut.string(), "256", "1", "1"});
  }
};

Files& files() {
  static Files f;
  return f;
}

void gallery_render(benchmark::State& state, const photodoc::FilterEffect& e) {
  auto p = proxy();
  if (!p) {
    state.SkipWithError("the proxy could not be made");
    return;
  }
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::int32_t w = 0, h = 0;
    std::string error;
    auto rgba = p->renderChain({e}, &w, &h, nullptr, nullptr, &error);
    state.SetIterationTime(seconds_since(start));
    if (!rgba) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(rgba);
  }
  report_memory(state, korvi::testing::peak_rss_kb());
  state.counters["width"] = static_cast<double>(p->width());
}

void BM_Korvi_GalleryGaussian(benchmark::State& state) { gallery_render(state, effect("gaussian_blur", {{"radius", 4}})); }
void BM_Korvi_GalleryEmboss(benchmark::State& state) { gallery_render(state, effect("emboss")); }
void BM_Korvi_GallerySolarize(benchmark::State& state) { gallery_render(state, effect("solarize")); }

void BM_Vips_GaussBlurProxy(benchmark::State& state) {
  Files& f = files();
  time_programs(state, f.ready, {{"vips", "gaussblur", f.proxy_v.string(), f.out_v.string(), "4"}});
}
void BM_Vips_ConvEmbossProxy(benchmark::State& state) {
  Files& f = files();
  time_programs(state, f.ready, {{"vips", "conv", f.proxy_v.string(), f.out_v.string(), f.emboss_matrix.string()}});
}
void BM_Vips_MaplutSolarizeProxy(benchmark::State& state) {
  Files& f = files();
  time_programs(state, f.ready, {{"vips", "maplut", f.proxy_v.string(), f.out_v.string(), f.solarize_lut.string()}});
}

// The 24 MP picture with the two effects kept on its layer.
std::unique_ptr<photodoc::DivuzDocument> effects_document() {
  auto doc = korvi::bench::make_picture_document(8);
  doc->background_layer()->filters = {effect("gaussian_blur", {{"radius", 4}}),
                                      effect("unsharp_mask", {{"amount", 120}, {"radius", 1}})};
  return doc;
}

// A 2560 × 1440 view at 100 % whose top-left lies at (x, y) of the document.
void view_frame(cairo_surface_t* view, photodoc::RasterCompositor& c, const photodoc::DivuzDocument& doc, int x,
                int y) {
  const svgscene::cairo::Context context(cairo_create(view));
  cairo_t* cr = context.get();
  cairo_translate(cr, -x, -y);
  c.draw(cr, doc, {});
}

void BM_Korvi_EffectsFirstFrame24MP(benchmark::State& state) {
  auto doc = effects_document();
  const svgscene::cairo::Surface owned(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kViewWidth, kViewHeight));
  cairo_surface_t* view = owned.get();
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    photodoc::RasterCompositor c;
    const auto start = std::chrono::steady_clock::now();
    view_frame(view, c, *doc, 0, 0);
    state.SetIterationTime(seconds_since(start));
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

void BM_Vips_GaussBlurThenSharpen24MP(benchmark::State& state) {
  Files& f = files();
  const std::string blurred = (f.temp / "blurred.v").string();
  time_programs(state, f.ready,
                {{"vips", "gaussblur", f.picture_v.string(), blurred, "4"},
                 {"vips", "sharpen", blurred, f.out_v.string(), "--sigma", "1"}});
}

void BM_Korvi_EffectsPanFrame24MP(benchmark::State& state) {
  auto doc = effects_document();
  const svgscene::cairo::Surface owned(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kViewWidth, kViewHeight));
  cairo_surface_t* view = owned.get();
  photodoc::RasterCompositor c;
  view_frame(view, c, *doc, 0, 0);
  korvi::testing::reset_peak_rss();
  int step = 0;
  for (auto _ : state) {
    const int x = (step * 97) % (korvi::bench::kCols - kViewWidth), y = (step * 53) % (korvi::bench::kRows - kViewHeight);
    ++step;
    const auto start = std::chrono::steady_clock::now();
    view_frame(view, c, *doc, x, y);
    state.SetIterationTime(seconds_since(start));
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

}  // namespace

BENCHMARK(BM_Korvi_GalleryGaussian)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Vips_GaussBlurProxy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Korvi_GalleryEmboss)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Vips_ConvEmbossProxy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Korvi_GallerySolarize)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Vips_MaplutSolarizeProxy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Korvi_EffectsFirstFrame24MP)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Vips_GaussBlurThenSharpen24MP)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Korvi_EffectsPanFrame24MP)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
