// Hue/Saturation and Color Balance of a 6000 x 4000 RGB layer at 8 and 16
// bits, against ImageMagick's -modulate and the libvips equivalent (sRGB to
// LCh, a linear change of chroma and hue, back) on the same picture in the
// same run, and one live-preview step of 3 megapixels. Korvi's times are
// whole History steps, the first and the fifth ("fifth_ms") of five in a row
// with the History kept. ImageMagick runs as a process on MIFF files
// (start-up, reading and writing included); libvips, on its .v files, is
// timed by its own evaluation times ("process_ms": the whole processes).
// Every benchmark reports its peak resident memory.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/raster-engine/adjustment_bench.h"
#include "raster-engine/adjustments/color_balance.h"
#include "raster-engine/adjustments/hue_saturation.h"
#include "raster-engine/adjustments/surrogate_preview.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using korvi::bench::kCols;
using korvi::bench::kRows;
using photodoc::pixel_ops::ColorBalanceParams;
using photodoc::pixel_ops::HueSaturationParams;

const char* const kConvert = "/usr/bin/convert";

// Hue +36 degrees and saturation x 1.3, as "-modulate 100,130,120" asks.
HueSaturationParams modulate() {
  HueSaturationParams p;
  p.hue = 36;
  p.saturation = 23;
  return p;
}

// The master settings and two hue ranges.
HueSaturationParams with_ranges() {
  HueSaturationParams p = modulate();
  p.range_hue[0] = -15;
  p.range_saturation[4] = 40;
  return p;
}

ColorBalanceParams balance(bool preserve) {
  ColorBalanceParams p;
  p.shadows[0] = -20;
  p.midtones[1] = 30;
  p.highlights[2] = 15;
  p.preserve_luminosity = preserve;
  return p;
}

// The picture as ImageMagick and libvips files, and the libvips road.
struct Files {
  korvi::testing::TempDir temp;
  std::filesystem::path dir = temp.path();
  korvi::bench::PictureFiles picture = korvi::bench::write_picture_files(dir, kConvert);
  std::filesystem::path lch = dir / "lch.v", changed = dir / "changed.v", out_v = dir / "out.v";
  std::filesystem::path out_miff = dir / "out.miff";

  std::vector<std::vector<std::string>> vips_lch(const std::filesystem::path& in, const char* back) const {
    return {{"vips", "colourspace", in.string(), lch.string(), "lch"},
            {"vips", "linear", lch.string(), changed.string(), "1 1.3 1", "0 0 36"},
            {"vips", "colourspace", changed.string(), out_v.string(), back}};
  }
};

const Files& files() {
  static const Files f;
  return f;
}

bool hue_saturation(const HueSaturationParams& p, photodoc::DivuzDocument& d, photodoc::History& h, std::uint64_t id) {
  return photodoc::pixel_ops::hue_saturation(d, h, id, p);
}
bool color_balance(const ColorBalanceParams& p, photodoc::DivuzDocument& d, photodoc::History& h, std::uint64_t id) {
  return photodoc::pixel_ops::color_balance(d, h, id, p);
}

void BM_Korvi_HueSaturation8(benchmark::State& s) {
  korvi::bench::time_adjustment(s, 8, [](auto& d, auto& h, auto id) { return hue_saturation(modulate(), d, h, id); });
}
void BM_Korvi_HueSaturation16(benchmark::State& s) {
  korvi::bench::time_adjustment(s, 16, [](auto& d, auto& h, auto id) { return hue_saturation(modulate(), d, h, id); });
}
void BM_Korvi_HueSaturationRanges8(benchmark::State& s) {
  korvi::bench::time_adjustment(s, 8,
                                [](auto& d, auto& h, auto id) { return hue_saturation(with_ranges(), d, h, id); });
}
void BM_Korvi_ColorBalance8(benchmark::State& s) {
  korvi::bench::time_adjustment(s, 8,
                                [](auto& d, auto& h, auto id) { return color_balance(balance(false), d, h, id); });
}
void BM_Korvi_ColorBalancePreserve8(benchmark::State& s) {
  korvi::bench::time_adjustment(s, 8, [](auto& d, auto& h, auto id) { return color_balance(balance(true), d, h, id); });
}
void BM_Korvi_ColorBalance16(benchmark::State& s) {
  korvi::bench::time_adjustment(s, 16,
                                [](auto& d, auto& h, auto id) { return color_balance(balance(false), d, h, id); });
}
void BM_Magick_Modulate8(benchmark::State& s) {
  const Files& f = files();
  korvi::bench::time_programs(s, f.picture.magick,
                              {{kConvert, f.picture.miff8.string(), "-modulate", "100,130,120", f.out_miff.string()}});
}
void BM_Magick_Modulate16(benchmark::State& s) {
  const Files& f = files();
  korvi::bench::time_programs(s, f.picture.magick,
                              {{kConvert, f.picture.miff16.string(), "-modulate", "100,130,120", f.out_miff.string()}});
}
void BM_Vips_LCh8(benchmark::State& s) {
  korvi::bench::time_programs(s, files().picture.vips, files().vips_lch(files().picture.v8, "srgb"));
}
void BM_Vips_LCh16(benchmark::State& s) {
  korvi::bench::time_programs(s, files().picture.vips, files().vips_lch(files().picture.v16, "rgb16"));
}
void BM_Vips_Startup(benchmark::State& s) {
  korvi::bench::time_programs(s, files().picture.vips, {{"vips", "--version"}});
}

// A 2000 x 1500 rectangle under a feathered selection: the job is made once
// (when a dialog opens), every step runs Hue/Saturation on copies of it and
// blends them by the mask, as the background queue does.
struct PreviewScene {
  std::unique_ptr<photodoc::DivuzDocument> doc = korvi::bench::make_picture_document(8);
  photodoc::IRect rect{1000, 2000, 2500, 4000};

  PreviewScene() {
    doc->selection.bounds = {500, 1000, 3500, 5000};
    doc->selection.mask = photodoc::Plane8::allocate(3000, 4000);
    for (int y = 0; y < 3000; ++y)
      for (int x = 0; x < 4000; ++x) doc->selection.mask->row(y)[x] = static_cast<std::uint8_t>((x + y) / 16);
  }
};

void BM_Korvi_PreviewJob3MP(benchmark::State& state) {
  PreviewScene scene;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    photodoc::pixel_ops::SurrogatePreviewJob job;
    const auto start = std::chrono::steady_clock::now();
    if (!photodoc::extract_layer_rect(*scene.doc, scene.doc->active_layer, scene.rect, 0, &job))
      state.SkipWithError("the job could not be made");
    state.SetIterationTime(korvi::bench::seconds_since(start));
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}

void BM_Korvi_PreviewStep3MP(benchmark::State& state) {
  PreviewScene scene;
  photodoc::pixel_ops::SurrogatePreviewJob job;
  if (!photodoc::extract_layer_rect(*scene.doc, scene.doc->active_layer, scene.rect, 0, &job) || !job.mask) {
    state.SkipWithError("the job could not be made");
    return;
  }
  const HueSaturationParams p = modulate();
  const photodoc::fast::ByteRowFn fn = [p](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n) {
    photodoc::pixel_ops::hue_saturation_row_fn(p, r, g, b, n);
  };
  korvi::testing::reset_peak_rss();
  std::vector<photodoc::Plane8> out;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!photodoc::pixel_ops::run_surrogate_job(fn, job, &out)) state.SkipWithError("the step failed");
    state.SetIterationTime(korvi::bench::seconds_since(start));
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
  state.counters["megapixels"] = static_cast<double>(out[0].rows) * out[0].cols / 1e6;
}

}  // namespace

BENCHMARK(BM_Korvi_HueSaturation8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Magick_Modulate8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Vips_LCh8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Korvi_HueSaturation16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Magick_Modulate16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Vips_LCh16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Korvi_HueSaturationRanges8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Korvi_ColorBalance8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Korvi_ColorBalancePreserve8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Korvi_ColorBalance16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Vips_Startup)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Korvi_PreviewJob3MP)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_Korvi_PreviewStep3MP)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
