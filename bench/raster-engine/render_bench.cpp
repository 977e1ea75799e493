// Render, light and optical filters of a 6000 x 4000 RGB layer, the kernel
// on the three planes, against their peers in the same run: Lens Blur at
// radius 50 against GEGL's gegl:lens-blur, Radial Blur (a 3-degree spin about
// the centre) against GIMP's plug-in-mblur, Clouds against GEGL's
// gegl:noise-solid of the same size, and Pin Warp with 24 pins against
// `convert -distort Shepards` with the same control points. These filters
// have no 16-bit kernel: a 16-bit document runs them on its 8-bit planes, so
// the peers get the picture at both depths and Korvi's figure serves both.
// The peers run as whole processes (reading and writing their files);
// Korvi is timed in process. Every benchmark reports its peak resident
// memory.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/raster-engine/adjustment_bench.h"
#include "raster-engine/kernels/lens_blur.h"
#include "raster-engine/kernels/optical_blurs.h"
#include "raster-engine/kernels/pin_warp.h"
#include "raster-engine/kernels/render_fills.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using korvi::bench::kCols;
using korvi::bench::kRows;
using korvi::bench::report_memory;

constexpr const char* kConvert = "/usr/bin/convert";
constexpr const char* kGegl = "/usr/bin/gegl";
constexpr const char* kGimp = "/usr/bin/gimp";

struct Files {
  korvi::testing::TempDir dir;
  korvi::bench::PictureFiles picture;
  std::filesystem::path png8, png16;
  bool png = false;
};

Files& files() {
  static Files f;
  static const bool made = [] {
    f.picture = korvi::bench::write_picture_files(f.dir.path(), kConvert);
    f.png8 = f.dir / "picture8.png";
    f.png16 = f.dir / "picture16.png";
    f.png = f.picture.magick && korvi::testing::run_program({kConvert, f.picture.miff8.string(), f.png8.string()}) &&
            korvi::testing::run_program({kConvert, f.picture.miff16.string(), f.png16.string()});
    return true;
  }();
  (void)made;
  return f;
}

const std::filesystem::path& png_of(const benchmark::State& state) {
  return state.range(0) == 16 ? files().png16 : files().png8;
}

// The pins: a 6 x 4 grid, every other pin moved by up to 40 px.
photodoc::fast::PinWarpArgs pins() {
  photodoc::fast::PinWarpArgs a;
  a.mode = 0;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 6; ++i) {
      photodoc::fast::Pin p;
      p.px = static_cast<float>((i + 0.5) * kCols / 6);
      p.py = static_cast<float>((j + 0.5) * kRows / 4);
      const bool moved = (i + j) % 2 == 0;
      p.qx = p.px + (moved ? static_cast<float>(40 - 13 * ((i * 7 + j) % 7)) : 0.0f);
      p.qy = p.py + (moved ? static_cast<float>(30 - 11 * ((i + 3 * j) % 6)) : 0.0f);
      a.pins.push_back(p);
    }
  return a;
}

// The kernel over the three planes of the picture.
template <typename Kernel>
void time_planes(benchmark::State& state, Kernel kernel) {
  const std::unique_ptr<photodoc::DivuzDocument> doc = korvi::bench::make_picture_document(8);
  const photodoc::PixelLayer& layer = *doc->background_layer();
  std::vector<photodoc::Plane8> out;
  for (int c = 0; c < 3; ++c) out.push_back(photodoc::Plane8::allocate(kRows, kCols));
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    for (std::size_t c = 0; c < 3; ++c) {
      std::string error;
      if (!kernel(photodoc::fast::to_view(layer.planes[c]), photodoc::fast::to_view(out[c]), &error))
        state.SkipWithError(error.c_str());
    }
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

void BM_Korvi_LensBlur(benchmark::State& state) {
  photodoc::fast::LensBlurOptions o;
  o.radius = 50;
  time_planes(state, [&](const photodoc::fast::View8& s, const photodoc::fast::View8& d, std::string* error) {
    return photodoc::fast::lens_blur_u8(s, d, {0, 0, kRows, kCols}, o, nullptr, error);
  });
}

void BM_Gegl_LensBlur(benchmark::State& state) {
  if (!std::filesystem::exists(kGegl)) return state.SkipWithError("the gegl tool is not installed");
  korvi::bench::time_programs(state, files().png,
                              {{kGegl, png_of(state).string(), "-o", (files().dir / "lens.ppm").string(), "--",
                                "gegl:lens-blur", "radius=50"}});
}

void BM_Korvi_RadialBlur(benchmark::State& state) {
  photodoc::fast::RadialBlurOptions o;
  o.amount = 10;  // a 3-degree spin
  o.center_x = (kCols - 1) / 2.0;
  o.center_y = (kRows - 1) / 2.0;
  time_planes(state, [&](const photodoc::fast::View8& s, const photodoc::fast::View8& d, std::string* error) {
    return photodoc::fast::radial_blur_u8(s, d, {0, 0, kRows, kCols}, o, error);
  });
}

void BM_Gimp_RadialMblur(benchmark::State& state) {
  if (!std::filesystem::exists(kGimp)) return state.SkipWithError("GIMP is not installed");
  const std::string in = png_of(state).string(), out = (files().dir / "mblur.png").string();
  const std::string script = "(let* ((image (car (gimp-file-load RUN-NONINTERACTIVE \"" + in + "\" \"" + in +
                             "\"))) (drawable (car (gimp-image-get-active-drawable image)))) (plug-in-mblur "
                             "RUN-NONINTERACTIVE image drawable 1 10 3 " +
                             std::to_string(kCols / 2) + " " + std::to_string(kRows / 2) +
                             ") (gimp-file-save RUN-NONINTERACTIVE image drawable \"" + out + "\" \"" + out +
                             "\") (gimp-quit 0))";
  korvi::bench::time_programs(state, files().png, {{kGimp, "-i", "-d", "-f", "-b", script}});
}

void BM_Korvi_Clouds(benchmark::State& state) {
  const photodoc::fast::CloudsOptions o;  // scale 200, six octaves
  time_planes(state, [&](const photodoc::fast::View8& s, const photodoc::fast::View8& d, std::string* error) {
    return photodoc::fast::clouds_u8(s, d, {0, 0, kRows, kCols}, o, error);
  });
}

void BM_Gegl_NoiseSolid(benchmark::State& state) {
  if (!std::filesystem::exists(kGegl)) return state.SkipWithError("the gegl tool is not installed");
  korvi::bench::time_programs(state, true,
                              {{kGegl, "-o", (files().dir / "noise.ppm").string(), "--", "gegl:noise-solid",
                                "detail=6", "gegl:crop", "width=" + std::to_string(kCols),
                                "height=" + std::to_string(kRows)}});
}

void BM_Korvi_PinWarp(benchmark::State& state) {
  const photodoc::fast::PinWarpArgs a = pins();
  time_planes(state, [&](const photodoc::fast::View8& s, const photodoc::fast::View8& d, std::string* error) {
    return photodoc::fast::pin_warp_u8(s, d, {0, 0, kRows, kCols}, a, error);
  });
}

void BM_Magick_Shepards(benchmark::State& state) {
  Files& f = files();
  if (!f.picture.magick) return state.SkipWithError("ImageMagick's convert is not installed");
  std::string points;
  for (const photodoc::fast::Pin& p : pins().pins)
    points += std::to_string(p.px) + "," + std::to_string(p.py) + " " + std::to_string(p.qx) + "," +
              std::to_string(p.qy) + " ";
  const std::filesystem::path& in = state.range(0) == 16 ? f.picture.miff16 : f.picture.miff8;
  korvi::bench::time_programs(state, true,
                              {{kConvert, in.string(), "-distort", "Shepards", points, (f.dir / "pins.miff").string()}});
}

}  // namespace

BENCHMARK(BM_Korvi_LensBlur)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Gegl_LensBlur)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Korvi_RadialBlur)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Gimp_RadialMblur)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Korvi_Clouds)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Gegl_NoiseSolid)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Korvi_PinWarp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Magick_Shepards)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
