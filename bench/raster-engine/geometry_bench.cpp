// Resampling, quarter turns and rotation of the 6000 x 4000 RGB picture at 8
// and 16 bits, against libvips, ImageMagick and Pillow in the same run:
// enlarging to 12000 x 8000 with Lanczos3 and shrinking to 1500 x 1000 with
// the automatic kind (`vips resize`, `convert -resize`, Pillow's resize), a
// quarter turn of a 12000 x 8000 picture (`vips rot`) and a 7.3 degree
// bicubic rotation (`vips rotate`). Korvi's times are the kernels over the
// three planes, destinations allocated per iteration, and the Image Size
// (200 %, Lanczos; 50 %, automatic), Rotate (17 degrees, bicubic) and
// Rotate 90° CW commands as the History steps a user makes, the document
// open, the last against "vips rot" of the picture. libvips is timed by its own
// evaluation time, reading its input and writing its result included
// ("process_ms": the whole process; "vips copy" of the input alone is timed
// for scale); ImageMagick runs as a process ("convert" of the input alone
// for scale); Pillow has no 16-bit RGB mode and runs at 8 bits only, its
// time including python's start-up and building the image from raw bytes.
// Every benchmark reports its peak resident memory.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/raster-engine/adjustment_bench.h"
#include "raster-engine/geometry/geometry_kernels.h"
#include "raster-engine/geometry/image_size.h"
#include "raster-engine/geometry/orientation.h"
#include "raster-engine/geometry/plane_resample.h"
#include "raster-engine/geometry/rotation_maps.h"
#include "testing/peak_memory.h"
#include "testing/temp_dir.h"

namespace {

using korvi::bench::kCols;
using korvi::bench::kRows;
using korvi::bench::make_picture_document;
using korvi::bench::report_memory;
using korvi::bench::seconds_since;

constexpr const char* kConvert = "/usr/bin/convert";
constexpr const char* kPython = "/usr/bin/python3";
constexpr int kBigRows = 8000, kBigCols = 12000;
constexpr int kSmallRows = 1000, kSmallCols = 1500;

struct GeometryFiles {
  korvi::bench::PictureFiles picture;
  std::filesystem::path big8, big16, raw8;
  std::string magick_policy;  // MAGICK_CONFIGURE_PATH=<folder of a policy that admits 12000 x 8000>
  bool big = false;
};

const GeometryFiles& files() {
  static korvi::testing::TempDir dir;
  static const GeometryFiles f = [] {
    GeometryFiles g;
    g.picture = korvi::bench::write_picture_files(dir.path(), kConvert);
    g.big8 = dir / "big8.v";
    g.big16 = dir / "big16.v";
    g.raw8 = dir / "picture8.rgb";
    g.magick_policy = korvi::bench::write_magick_policy(dir.path());
    g.big = g.picture.vips &&
            korvi::testing::run_program({"vips", "resize", g.picture.v8.string(), g.big8.string(), "2"}) &&
            korvi::testing::run_program({"vips", "resize", g.picture.v16.string(), g.big16.string(), "2"}) &&
            korvi::testing::run_program({"vips", "rawsave", g.picture.v8.string(), g.raw8.string()});
    return g;
  }();
  return f;
}

std::filesystem::path output(const char* extension) {
  return files().picture.v8.parent_path() / (std::string("out.") + extension);
}

// `kernel(source view, destination view)` over each plane into a rows x cols
// destination allocated per iteration.
template <typename T, typename Kernel>
void time_planes(benchmark::State& state, const std::vector<photodoc::fast::GeoPlane<const T>>& planes, int rows,
                 int cols, Kernel kernel) {
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    for (const auto& in : planes) {
      std::vector<T> out(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
      if (!kernel(in, photodoc::fast::GeoPlane<T>{out.data(), cols, rows, cols})) state.SkipWithError("the kernel failed");
      benchmark::DoNotOptimize(out.data());
    }
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

// The three planes of the picture (or of its twins at 16 bits) resampled.
template <typename T>
void resample_planes(benchmark::State& state, const std::vector<photodoc::fast::GeoPlane<const T>>& planes, int rows,
                     int cols, int kx, int ky) {
  time_planes(state, planes, rows, cols, [&](const auto& in, const auto& out) {
    if constexpr (sizeof(T) == 1) return photodoc::fast::resample_u8(in, out, kx, ky);
    else
      return photodoc::fast::resample_u16(in, out, kx, ky);
  });
}

// Read-only views of the picture's colour planes, or of their twins.
template <typename T>
std::vector<photodoc::fast::GeoPlane<const T>> picture_planes(const photodoc::PixelLayer& layer) {
  std::vector<photodoc::fast::GeoPlane<const T>> planes;
  if constexpr (sizeof(T) == 1) {
    for (const photodoc::Plane8& p : layer.planes) planes.push_back(photodoc::fast::as_const(photodoc::fast::to_view(p)));
  } else {
    for (const photodoc::Plane16& p : layer.deep_planes)
      planes.push_back(photodoc::fast::as_const(photodoc::fast::to_view(p)));
  }
  return planes;
}

void korvi_resample(benchmark::State& state, int depth, int rows, int cols, bool automatic) {
  auto doc = make_picture_document(depth);
  const photodoc::PixelLayer& layer = *doc->background_layer();
  const int kx = automatic ? photodoc::fast::auto_resample_kind(kCols, cols) : photodoc::fast::kLanczos3;
  const int ky = automatic ? photodoc::fast::auto_resample_kind(kRows, rows) : photodoc::fast::kLanczos3;
  if (depth == 8) resample_planes(state, picture_planes<std::uint8_t>(layer), rows, cols, kx, ky);
  else
    resample_planes(state, picture_planes<std::uint16_t>(layer), rows, cols, kx, ky);
}

void BM_Korvi_EnlargeLanczos(benchmark::State& s) {
  korvi_resample(s, static_cast<int>(s.range(0)), kBigRows, kBigCols, false);
}
void BM_Korvi_ShrinkAutomatic(benchmark::State& s) {
  korvi_resample(s, static_cast<int>(s.range(0)), kSmallRows, kSmallCols, true);
}

void programs(benchmark::State& state, bool ready, const std::vector<std::string>& argv) {
  korvi::bench::time_programs(state, ready, {argv});
}

// convert under our policy; env sets the variable without a shell.
void magick(benchmark::State& state, std::vector<std::string> argv) {
  argv.insert(argv.begin(), {"/usr/bin/env", files().magick_policy, kConvert});
  programs(state, files().picture.magick, argv);
}

std::string picture_v(int depth) { return (depth == 8 ? files().picture.v8 : files().picture.v16).string(); }
std::string picture_miff(int depth) { return (depth == 8 ? files().picture.miff8 : files().picture.miff16).string(); }

void BM_Vips_ResizeEnlarge(benchmark::State& s) {
  const int depth = static_cast<int>(s.range(0));
  programs(s, files().picture.vips,
           {"vips", "resize", picture_v(depth), output("v").string(), "2", "--kernel", "lanczos3"});
}
void BM_Vips_ResizeShrink(benchmark::State& s) {
  const int depth = static_cast<int>(s.range(0));
  programs(s, files().picture.vips, {"vips", "resize", picture_v(depth), output("v").string(), "0.25"});
}
void BM_Vips_Copy(benchmark::State& s) {
  programs(s, files().picture.vips, {"vips", "copy", picture_v(static_cast<int>(s.range(0))), output("v").string()});
}
void BM_Magick_ResizeEnlarge(benchmark::State& s) {
  const int depth = static_cast<int>(s.range(0));
  magick(s, {picture_miff(depth), "-filter", "Lanczos", "-resize", "12000x8000!", output("miff").string()});
}
void BM_Magick_ResizeShrink(benchmark::State& s) {
  const int depth = static_cast<int>(s.range(0));
  magick(s, {picture_miff(depth), "-resize", "1500x1000!", output("miff").string()});
}
void BM_Magick_Copy(benchmark::State& s) {
  magick(s, {picture_miff(static_cast<int>(s.range(0))), output("miff").string()});
}

std::string pillow_script(const char* resize) {
  return std::string("import sys; from PIL import Image; im = Image.frombytes('RGB', (6000, 4000), "
                     "open(sys.argv[1], 'rb').read()); im.") +
         resize;
}
void BM_Pillow_ResizeEnlarge(benchmark::State& s) {
  programs(s, files().big,
           {kPython, "-c", pillow_script("resize((12000, 8000), Image.LANCZOS)"), files().raw8.string()});
}
void BM_Pillow_ResizeShrink(benchmark::State& s) {
  programs(s, files().big,
           {kPython, "-c", pillow_script("resize((1500, 1000), Image.BOX)"),
            files().raw8.string()});
}
void BM_Pillow_Load(benchmark::State& s) {
  programs(s, files().big, {kPython, "-c", pillow_script("load()"), files().raw8.string()});
}

// A quarter turn clockwise of three 12000 x 8000 planes.
template <typename T>
void korvi_turn(benchmark::State& state) {
  std::vector<std::vector<T>> planes(3, std::vector<T>(static_cast<std::size_t>(kBigRows) * kBigCols));
  for (std::size_t c = 0; c < 3; ++c)
    for (std::size_t i = 0; i < planes[c].size(); i += 4093) planes[c][i] = static_cast<T>(i + c);
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    for (const auto& plane : planes) {
      std::vector<T> out(plane.size());
      const photodoc::fast::GeoPlane<const T> in{plane.data(), kBigCols, kBigRows, kBigCols};
      if (!photodoc::fast::quarter_turn(in, photodoc::fast::GeoPlane<T>{out.data(), kBigRows, kBigCols, kBigRows},
                                        true))
        state.SkipWithError("the turn failed");
      benchmark::DoNotOptimize(out.data());
    }
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}
void BM_Korvi_QuarterTurn(benchmark::State& s) {
  if (s.range(0) == 8) korvi_turn<std::uint8_t>(s);
  else
    korvi_turn<std::uint16_t>(s);
}
void BM_Vips_Rot(benchmark::State& s) {
  const auto& big = s.range(0) == 8 ? files().big8 : files().big16;
  programs(s, files().big, {"vips", "rot", big.string(), output("v").string(), "d90"});
}
void BM_Vips_CopyBig(benchmark::State& s) {
  const auto& big = s.range(0) == 8 ? files().big8 : files().big16;
  programs(s, files().big, {"vips", "copy", big.string(), output("v").string()});
}

// `degrees`, bicubic, onto the rotated bounding size, corners black.
template <typename T>
void korvi_rotate(benchmark::State& state, const std::vector<photodoc::fast::GeoPlane<const T>>& planes,
                  double degrees) {
  std::int32_t tenths = 0, rows = 0, cols = 0;
  photodoc::fast::angle_to_tenths(degrees, &tenths);
  photodoc::fast::rotated_size(kRows, kCols, tenths, &rows, &cols);
  const photodoc::fast::GeoMap map = photodoc::fast::rotation_map(kRows, kCols, tenths);
  time_planes(state, planes, rows, cols, [&](const auto& in, const auto& out) {
    if constexpr (sizeof(T) == 1) return photodoc::fast::warp_u8(in, out, map, photodoc::fast::bicubic, 0);
    else
      return photodoc::fast::warp_u16(in, out, map, photodoc::fast::bicubic, 0);
  });
}
void BM_Korvi_Rotate(benchmark::State& s) {
  auto doc = make_picture_document(static_cast<int>(s.range(0)));
  const photodoc::PixelLayer& layer = *doc->background_layer();
  if (s.range(0) == 8) korvi_rotate(s, picture_planes<std::uint8_t>(layer), 7.3);
  else
    korvi_rotate(s, picture_planes<std::uint16_t>(layer), 7.3);
}
void BM_Vips_Rotate(benchmark::State& s) {
  programs(s, files().picture.vips,
           {"vips", "rotate", picture_v(static_cast<int>(s.range(0))), output("v").string(), "7.3", "--interpolate",
            "bicubic"});
}

// The commands as History steps; each changes the canvas, so it is timed once per document.
void BM_Korvi_ImageSize200(benchmark::State& s) {
  korvi::bench::time_adjustment(
      s, static_cast<int>(s.range(0)),
      [](photodoc::DivuzDocument& doc, photodoc::History& history, std::uint64_t) {
        return photodoc::geometry_ops::resample(doc, history, 2 * kRows, 2 * kCols, photodoc::geometry_ops::Interp::Lanczos,
                                                nullptr);
      },
      1);
}
// Halving with the automatic kind, where the step's peak comes before its
// result, against `vips resize 0.5`.
void BM_Korvi_ImageSize50(benchmark::State& s) {
  korvi::bench::time_adjustment(
      s, static_cast<int>(s.range(0)),
      [](photodoc::DivuzDocument& doc, photodoc::History& history, std::uint64_t) {
        return photodoc::geometry_ops::resample(doc, history, kRows / 2, kCols / 2,
                                                photodoc::geometry_ops::Interp::Automatic, nullptr);
      },
      1);
}
void BM_Vips_ResizeHalf(benchmark::State& s) {
  programs(s, files().picture.vips, {"vips", "resize", picture_v(static_cast<int>(s.range(0))), output("v").string(), "0.5"});
}
void BM_Korvi_Rotate17(benchmark::State& s) {
  korvi::bench::time_adjustment(
      s, static_cast<int>(s.range(0)),
      [](photodoc::DivuzDocument& doc, photodoc::History& history, std::uint64_t) {
        return photodoc::geometry_ops::rotate_arbitrary(doc, history, 17, photodoc::geometry_ops::Interp::Bicubic, {0, 0, 0},
                                                        nullptr);
      },
      1);
}
// A quarter turn of the picture as a History step, against "vips rot" of it.
void BM_Korvi_Turn90(benchmark::State& s) {
  korvi::bench::time_adjustment(
      s, static_cast<int>(s.range(0)),
      [](photodoc::DivuzDocument& doc, photodoc::History& history, std::uint64_t) {
        return photodoc::geometry_ops::rotate_quarter_cmd(doc, history, 0, nullptr);
      },
      1);
}
void BM_Vips_Turn90(benchmark::State& s) {
  programs(s, files().picture.vips, {"vips", "rot", picture_v(static_cast<int>(s.range(0))), output("v").string(), "d90"});
}
void BM_Vips_Rotate17(benchmark::State& s) {
  programs(s, files().picture.vips,
           {"vips", "rotate", picture_v(static_cast<int>(s.range(0))), output("v").string(), "17", "--interpolate",
            "bicubic"});
}

}  // namespace

#define KORVI_GEOMETRY_BENCH(name, real) \
  BENCHMARK(name)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->real()->Iterations(3)

KORVI_GEOMETRY_BENCH(BM_Korvi_EnlargeLanczos, UseRealTime);
KORVI_GEOMETRY_BENCH(BM_Vips_ResizeEnlarge, UseManualTime);
KORVI_GEOMETRY_BENCH(BM_Magick_ResizeEnlarge, UseManualTime);
BENCHMARK(BM_Pillow_ResizeEnlarge)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
KORVI_GEOMETRY_BENCH(BM_Korvi_ShrinkAutomatic, UseRealTime);
KORVI_GEOMETRY_BENCH(BM_Vips_ResizeShrink, UseManualTime);
KORVI_GEOMETRY_BENCH(BM_Magick_ResizeShrink, UseManualTime);
BENCHMARK(BM_Pillow_ResizeShrink)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
KORVI_GEOMETRY_BENCH(BM_Vips_Copy, UseManualTime);
KORVI_GEOMETRY_BENCH(BM_Magick_Copy, UseManualTime);
BENCHMARK(BM_Pillow_Load)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
KORVI_GEOMETRY_BENCH(BM_Korvi_QuarterTurn, UseRealTime);
KORVI_GEOMETRY_BENCH(BM_Vips_Rot, UseManualTime);
KORVI_GEOMETRY_BENCH(BM_Vips_CopyBig, UseManualTime);
KORVI_GEOMETRY_BENCH(BM_Korvi_Rotate, UseRealTime);
KORVI_GEOMETRY_BENCH(BM_Vips_Rotate, UseManualTime);
KORVI_GEOMETRY_BENCH(BM_Korvi_ImageSize200, UseManualTime);
KORVI_GEOMETRY_BENCH(BM_Korvi_ImageSize50, UseManualTime);
KORVI_GEOMETRY_BENCH(BM_Vips_ResizeHalf, UseManualTime);
KORVI_GEOMETRY_BENCH(BM_Korvi_Rotate17, UseManualTime);
KORVI_GEOMETRY_BENCH(BM_Vips_Rotate17, UseManualTime);
KORVI_GEOMETRY_BENCH(BM_Korvi_Turn90, UseManualTime);
KORVI_GEOMETRY_BENCH(BM_Vips_Turn90, UseManualTime);
