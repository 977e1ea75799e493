// A 6000 x 4000 RGB layer converted from icc-profiles-free's sRGB.icc to its
// Adobe-compatible profile at 8 and 16 bits, against tificc, ImageMagick's
// convert -profile and vips icc_transform on the same picture; Convert to
// Profile's live preview over a 2560 x 1440 view (the one job the preview
// queue runs per change); and 8 to 16 bits per channel against
// vips cast ushort, in the same run. Korvi's profile conversion is timed in
// process on the open layer; the depth change as the History step a user
// makes. vips is timed by its own evaluation time, tificc as a whole process
// (its TIFF reading and writing included; "vips --version" and the copy of the
// picture give the scale of such costs). Every benchmark reports its peak
// resident memory.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/raster-engine/adjustment_bench.h"
#include "raster-engine/adjustments/colour_runners.h"
#include "raster-engine/history/depth_change.h"
#include "raster-engine/modes/profile_conversion.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

constexpr const char* kSrgb = "/usr/share/color/icc/sRGB.icc";
constexpr const char* kAdobe = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";

std::vector<std::uint8_t> file_bytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct Files {
  korvi::testing::TempDir temp;
  korvi::bench::PictureFiles picture;
  std::filesystem::path tif8, tif16, out_v, out_tif, out_miff;
  std::string magick_policy;
  bool ok = false;

  Files() {
    picture = korvi::bench::write_picture_files(temp.path(), "convert");
    magick_policy = korvi::bench::write_magick_policy(temp.path());
    out_miff = temp / "out.miff";
    tif8 = temp / "picture8.tif";
    tif16 = temp / "picture16.tif";
    out_v = temp / "out.v";
    out_tif = temp / "out.tif";
    ok = picture.vips && std::filesystem::exists(kSrgb) && std::filesystem::exists(kAdobe) &&
         korvi::testing::run_program({"vips", "copy", picture.v8.string(), tif8.string()}) &&
         korvi::testing::run_program({"vips", "copy", picture.v16.string(), tif16.string()});
  }
};

const Files& files() {
  static const Files f;
  return f;
}

void BM_Korvi_ConvertProfile(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  const std::vector<std::uint8_t> srgb = file_bytes(kSrgb), adobe = file_bytes(kAdobe);
  auto doc = korvi::bench::make_picture_document(depth);
  if (!doc || srgb.empty() || adobe.empty()) {
    state.SkipWithError("the picture or the profiles could not be made");
    return;
  }
  photodoc::PixelLayer& layer = *doc->background_layer();
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    if (!photodoc::mode_ops::convert_profile(layer, srgb, adobe, &error)) state.SkipWithError(error.c_str());
    state.SetIterationTime(korvi::bench::seconds_since(start));
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
  state.SetBytesProcessed(state.iterations() * std::int64_t{korvi::bench::kRows} * korvi::bench::kCols * 3 * (depth / 8));
}

void BM_Tificc(benchmark::State& state) {
  const bool deep = state.range(0) == 16;
  std::vector<std::string> argv = {"tificc", "-i", kSrgb, "-o", kAdobe};
  if (deep) argv.push_back("-w16");
  argv.insert(argv.end(), {(deep ? files().tif16 : files().tif8).string(), files().out_tif.string()});
  korvi::bench::time_programs(state, files().ok && korvi::testing::program_on_path("tificc"), {argv});
}

void BM_ImageMagick_Profile(benchmark::State& state) {
  const bool deep = state.range(0) == 16;
  korvi::bench::time_programs(
      state, files().ok && files().picture.magick,
      {{"/usr/bin/env", files().magick_policy, "convert", (deep ? files().picture.miff16 : files().picture.miff8).string(),
        "-profile", kSrgb, "-profile", kAdobe, files().out_miff.string()}});
}

// What one preview job does: the visible 2560 x 1440 of the layer, each row
// through the preview's conversion, in row pieces on the worker pool.
void BM_Korvi_ConvertPreview2560x1440(benchmark::State& state) {
  const std::vector<std::uint8_t> srgb = file_bytes(kSrgb), adobe = file_bytes(kAdobe);
  photodoc::mode_ops::IccRowCtxPtr context = photodoc::mode_ops::icc_preview_ctx(srgb, adobe);
  if (!context) {
    state.SkipWithError("the profiles could not be read");
    return;
  }
  constexpr std::size_t kWidth = 2560, kHeight = 1440;
  std::vector<std::uint8_t> planes[3];
  for (int k = 0; k < 3; ++k) {
    planes[k].resize(kWidth * kHeight);
    for (std::size_t i = 0; i < planes[k].size(); ++i) planes[k][i] = static_cast<std::uint8_t>((i * (k + 3)) >> 4);
  }
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    photodoc::fast::map_rows_bytes(
        [&](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n) {
          photodoc::mode_ops::icc_preview_row(context.get(), r, g, b, n);
        },
        kHeight, kWidth,
        [&](int y) {
          const std::size_t at = static_cast<std::size_t>(y) * kWidth;
          return photodoc::fast::RowPtrs8{planes[0].data() + at, planes[1].data() + at, planes[2].data() + at};
        },
        0);
    state.SetIterationTime(korvi::bench::seconds_since(start));
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}

void BM_Vips_IccTransform(benchmark::State& state) {
  const bool deep = state.range(0) == 16;
  korvi::bench::time_programs(
      state, files().ok,
      {{"vips", "icc_transform", (deep ? files().picture.v16 : files().picture.v8).string(), files().out_v.string(),
        kAdobe, "--input-profile", kSrgb, "--intent", "perceptual", "--depth", deep ? "16" : "8"}});
}

void BM_Korvi_Depth8To16(benchmark::State& state) {
  korvi::bench::time_adjustment(
      state, 8,
      [](photodoc::DivuzDocument& doc, photodoc::History& history, std::uint64_t) {
        return photodoc::convert_bit_depth(doc, history, 16);
      },
      1);
}

void BM_Vips_CastUshort(benchmark::State& state) {
  korvi::bench::time_programs(state, files().ok,
                              {{"vips", "cast", files().picture.v8.string(), files().out_v.string(), "ushort"}});
}

void BM_Vips_Startup(benchmark::State& state) { korvi::bench::time_programs(state, files().ok, {{"vips", "--version"}}); }

}  // namespace

BENCHMARK(BM_Korvi_ConvertProfile)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Tificc)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ImageMagick_Profile)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Korvi_ConvertPreview2560x1440)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_Vips_IccTransform)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Korvi_Depth8To16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Vips_CastUshort)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Vips_Startup)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
