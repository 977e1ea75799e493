// The historical formats, icons and animations against ImageMagick and
// img2webp in the same run. A 6000 x 4000 picture saved and opened as PCX
// and Targa (full colour) and as XPM (216 colours, the writer's palette
// holds 256); 60 frames of 1920 x 1080 as GIF ("convert -layers optimize")
// and lossy WebP ("img2webp -lossy"); a 1024 x 1024 picture as an ico
// ("convert -define icon:auto-resize"). Korvi's saves encode from samples
// in memory and write the file; its opens read the file and build the
// document. The peers are whole processes: their saves read a PPM, their
// opens write to "null:". Every benchmark reports its peak resident memory
// ("peak_rss_MB", MiB); ours also "work_MB", the peak above what the shared
// inputs (about 700 MiB of pictures and frames) already hold.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/raster-formats/process_timing.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "raster-formats/encode/animation_export.h"
#include "raster-formats/encode/png_encoder.h"
#include "raster-formats/historical/historical_formats.h"
#include "raster-formats/historical/pcx_format.h"
#include "raster-formats/historical/retro_assembly.h"
#include "raster-formats/historical/xpm_format.h"
#include "raster-formats/icons/icon_files.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"

namespace {

// At four bytes a pixel, one 6000 x 4000 picture takes 96,000,000 bytes. The size computations
// below widen to std::size_t before multiplying, so larger constants would not overflow int.
constexpr int kW = 6000, kH = 4000;
constexpr int kFrameW = 1920, kFrameH = 1080, kFrames = 60;
constexpr int kIcon = 1024;

// Advances `noise` by one step of a linear congruential generator on each call, so a sample
// depends on how many calls came before it as well as on x, y and c. Reordering the loops that
// call it changes the pictures. Unsigned overflow wraps, which the generator relies on.
std::uint8_t smooth(int x, int y, int c, std::uint32_t& noise) {
  noise = noise * 1664525u + 1013904223u;
  // The wave stays within 0.5 ± 0.35 and the grain adds between -0.0625 and about +0.062, so v
  // runs from about 0.09 to 0.91 and the bytes from about 22 to 232. The grain takes the top byte
  // because the low bits of such a generator repeat quickly. The cast to int comes before the
  // subtraction, which would otherwise wrap for values below 128.
  const double v = 0.5 + 0.35 * std::sin(x * (0.002 + 0.001 * c)) * std::cos(y * 0.003) +
                   (static_cast<int>(noise >> 24) - 128) / 2048.0;
  return static_cast<std::uint8_t>(std::clamp(v, 0.0, 1.0) * 255.0);
}

// Builds the whole binary PPM in memory and hands it over in one write. The format has no alpha,
// so the fourth byte of each pixel is dropped. `rgba` must hold at least w * h * 4 bytes, as
// nothing here checks it.
bool write_ppm(const std::filesystem::path& path, const std::vector<std::uint8_t>& rgba, int w, int h) {
  std::string pnm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  pnm.reserve(pnm.size() + static_cast<std::size_t>(w) * h * 3);
  for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) {
    pnm.append(reinterpret_cast<const char*>(rgba.data() + i * 4), 3);
  }
  return platform::write_file_atomically(path, pnm, nullptr, 0644);
}

// The inputs both sides share: samples in memory for the in-process runs, and the same pictures as
// files in a temporary directory for the peers. `ok` turns true only when every input file has
// been written. The outputs of the benchmarks land in `dir` too, where the open benchmarks look
// for them.
struct Pictures {
  std::vector<std::uint8_t> photo, palette, icon;  // straight RGBA
  std::vector<std::vector<std::uint8_t>> frames;
  std::filesystem::path dir;
  bool ok = false;

  Pictures() {
    const std::size_t n = static_cast<std::size_t>(kW) * kH;
    photo.resize(n * 4);
    palette.resize(n * 4);
    // A fixed seed makes the pictures the same in every run. The sequence carries on from the
    // photo into the icon, so changing the photo's size changes the icon's grain as well.
    std::uint32_t noise = 12345;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * kW + x;
        for (int c = 0; c < 3; ++c) {
          const std::uint8_t s = smooth(x, y, c, noise);
          photo[i * 4 + c] = s;
          // Rounds the sample down to one of six levels, 0, 51, 102, 153, 204 or 255: s = 200
          // gives 1200 / 256 = 4, then 204. Six levels in three channels make at most 6 * 6 * 6 =
          // 216 colours.
          palette[i * 4 + c] = static_cast<std::uint8_t>((s * 6 / 256) * 51);
        }
        photo[i * 4 + 3] = palette[i * 4 + 3] = 255;
      }
    }
    icon.resize(static_cast<std::size_t>(kIcon) * kIcon * 4);
    for (int y = 0; y < kIcon; ++y) {
      for (int x = 0; x < kIcon; ++x) {
        std::uint8_t* p = icon.data() + (static_cast<std::size_t>(y) * kIcon + x) * 4;
        // Stepping the coordinates by four spreads the wave over 4096 units, so the small icon
        // shows about as much variation as the large photo.
        for (int c = 0; c < 3; ++c) p[c] = smooth(x * 4, y * 4, c, noise);
        // Opaque inside a circle of radius 460.8 pixels around the centre and fully transparent
        // outside it, with no soft edge. The icon therefore needs a file format that keeps alpha.
        const double r = std::hypot(x - kIcon / 2.0, y - kIcon / 2.0);
        p[3] = r < kIcon * 0.45 ? 255 : 0;
      }
    }
    // A still background with a moving square: frames that differ in part,
    // which is what a layer optimiser can use.
    frames.resize(kFrames);
    for (int f = 0; f < kFrames; ++f) {
      std::vector<std::uint8_t>& frame = frames[f];
      frame.resize(static_cast<std::size_t>(kFrameW) * kFrameH * 4);
      for (int y = 0; y < kFrameH; ++y) {
        for (int x = 0; x < kFrameW; ++x) {
          std::uint8_t* p = frame.data() + (static_cast<std::size_t>(y) * kFrameW + x) * 4;
          // A 300 x 300 square that moves 25 pixels right per frame: columns 100 to 399 in frame 0
          // and 1575 to 1874 in frame 59, still inside the 1920 columns. More than 60 frames would
          // soon push it over the edge.
          const bool square = x >= 100 + f * 25 && x < 400 + f * 25 && y >= 300 && y < 600;
          p[0] = square ? 220 : static_cast<std::uint8_t>(x * 255 / kFrameW);
          p[1] = square ? 40 : static_cast<std::uint8_t>(y * 255 / kFrameH);
          // The square's blue also changes from frame to frame, so its overlap with the previous
          // position differs too. The last value is 59 * 4 = 236; from frame 64 on it would wrap.
          p[2] = square ? static_cast<std::uint8_t>(f * 4) : 128;
          p[3] = 255;
        }
      }
    }
    // Returning here leaves `ok` false, which makes the benchmarks skip with an error instead of
    // timing missing files.
    if (!platform::make_private_temp_dir("korvi-bench-historical", &dir)) return;
    ok = write_ppm(dir / "photo.ppm", photo, kW, kH) && write_ppm(dir / "palette.ppm", palette, kW, kH);
    for (int f = 0; f < kFrames && ok; ++f) {
      char name[32];
      std::snprintf(name, sizeof name, "frame%02d.ppm", f);
      ok = write_ppm(dir / name, frames[f], kFrameW, kFrameH);
    }
    std::vector<std::uint8_t> png;
    photodoc::PngOptions options;
    // The icon is written as PNG because a PPM would lose the transparent surround. This encoding
    // belongs to the setup and is not timed.
    options.level = 1;
    ok = ok && photodoc::encode_png(icon.data(), kIcon, kIcon, 4, kIcon * 4ull, options, &png) &&
         platform::write_file_atomically(
             dir / "icon.png", std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), nullptr, 0644);
  }
  // Runs at normal program exit, since the one instance is a static. The error_code overload keeps
  // a failed removal from throwing out of a destructor, and the check skips the removal when no
  // directory was set.
  ~Pictures() {
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
  // The name pattern has to match the one the constructor writes with, and `count` must not exceed
  // kFrames, or the list names files that do not exist. The order is the playing order.
  std::vector<std::string> frame_paths(int count) const {
    std::vector<std::string> paths;
    for (int f = 0; f < count; ++f) {
      char name[32];
      std::snprintf(name, sizeof name, "frame%02d.ppm", f);
      paths.push_back((dir / name).string());
    }
    return paths;
  }
};

// Built on the first call and kept until exit. The callers make that call before their timing
// loop, so the setup stays out of the measured time.
Pictures& pictures() {
  static Pictures p;
  return p;
}

bool put(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  return platform::write_file_atomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                         nullptr, 0644);
}

// Reads to the end of the file without knowing its size, so the vector grows as it goes; both the
// time and the memory of that count towards the open benchmarks. A file that cannot be opened
// gives an empty vector, not an error.
std::vector<std::uint8_t> slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The second field of statm is the resident set in pages, and the first is read just to get past
// it. The factor 4 takes pages of 4 KiB: 1000 pages give 4000 KiB. The result is 0 when the file
// cannot be read, which makes "work_MB" the whole peak.
long resident_kb() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * 4;
}

// Runs `work` per iteration in process; `bytes` is the file's size.
template <typename Work>
void ours(benchmark::State& state, Work work) {
  // The pictures must exist before the peak is reset and `before` is taken; otherwise their memory
  // would be counted as work.
  Pictures& p = pictures();
  if (!p.ok) return state.SkipWithError("the pictures could not be made");
  korvi::testing::reset_peak_rss();
  const long before = resident_kb();
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    // `work` returns false on failure and sets `bytes` on success. The value of the last iteration
    // is the one reported.
    if (!work(p, bytes)) return state.SkipWithError("our side failed");
  }
  const long peak = korvi::testing::peak_rss_kb();
  korvi::bench::report_memory(state, peak);
  // Clamped at 0 because the two figures are read in different ways and the peak could come out
  // slightly below the baseline.
  state.counters["work_MB"] = static_cast<double>(std::max(peak - before, 0L)) / 1024.0;
  state.counters["file_MB"] = static_cast<double>(bytes) / (1 << 20);
}

// Expands two placeholders in `argv`, since the temporary directory is not known where the
// commands are written. The word "FRAMES" becomes the first `frames` frame paths, and
// "DIR/photo.ppm" becomes photo.ppm inside the directory. Other arguments pass through as they
// are.
void peer(benchmark::State& state, std::vector<std::string> argv, int frames = kFrames) {
  Pictures& p = pictures();
  if (!p.ok) return state.SkipWithError("the pictures could not be made");
  if (!korvi::testing::program_on_path(argv[0])) return state.SkipWithError((argv[0] + " is not installed").c_str());
  std::vector<std::string> expanded;
  for (const std::string& a : argv) {
    if (a == "FRAMES") {
      for (const std::string& f : p.frame_paths(frames)) expanded.push_back(f);
    } else if (a.rfind("DIR/", 0) == 0) {
      expanded.push_back((p.dir / a.substr(4)).string());
    } else {
      expanded.push_back(a);
    }
  }
  korvi::bench::time_process(state, expanded);
}

// Holds a pointer into `rgba`, so the vector must outlive the returned image. The size is fixed at
// kW x kH, which fits the photo and palette pictures but not the icon or the frames. One row is
// 24,000 bytes.
photodoc::RetroImage retro(const std::vector<std::uint8_t>& rgba) {
  photodoc::RetroImage image;
  image.pixels = rgba.data();
  image.width = kW;
  image.height = kH;
  image.stride = kW * 4ll;
  return image;
}

// `name` serves twice: as the file name in the temporary directory and as the source of the symbol
// name passed to the encoder.
bool save_retro(Pictures& p, photodoc::WexoRetroFormat format, const std::vector<std::uint8_t>& rgba,
                const char* name, std::uint64_t& bytes) {
  std::vector<std::uint8_t> out;
  std::string error;
  if (!photodoc::write_retro(format, retro(rgba), photodoc::retro_symbol_name(name), out, error)) return false;
  bytes = out.size();
  return put(p.dir / name, out);
}

void BM_PcxSave(benchmark::State& state) {
  ours(state, [](Pictures& p, std::uint64_t& bytes) {
    return save_retro(p, photodoc::WexoRetroFormat::PCX, p.photo, "ours.pcx", bytes);
  });
}
void BM_PcxSavePeer(benchmark::State& state) { peer(state, {"convert", "DIR/photo.ppm", "DIR/peer.pcx"}); }
// Reads the ours.pcx that BM_PcxSave leaves behind, so the save has to run first; a filter that
// selects the open alone has no file to read. The peers' pairs depend on each other in the same
// way.
void BM_PcxOpen(benchmark::State& state) {
  ours(state, [](Pictures& p, std::uint64_t& bytes) {
    const std::vector<std::uint8_t> file = slurp(p.dir / "ours.pcx");
    bytes = file.size();
    std::string error;
    return photodoc::decode_pcx(file.data(), file.size(), &error) != nullptr;
  });
}
void BM_PcxOpenPeer(benchmark::State& state) { peer(state, {"convert", "DIR/peer.pcx", "null:"}); }

void BM_TgaSave(benchmark::State& state) {
  ours(state, [](Pictures& p, std::uint64_t& bytes) {
    std::string error;
    const std::filesystem::path path = p.dir / "ours.tga";
    // Height goes before width here, the reverse of write_ppm. The call writes the file itself, so
    // the size is taken from the disk afterwards.
    if (!photodoc::write_historical(p.photo.data(), kH, kW, photodoc::kHistoricalTarga, path.c_str(), &error, 72)) {
      return false;
    }
    bytes = std::filesystem::file_size(path);
    return true;
  });
}
void BM_TgaSavePeer(benchmark::State& state) { peer(state, {"convert", "DIR/photo.ppm", "DIR/peer.tga"}); }
void BM_TgaOpen(benchmark::State& state) {
  ours(state, [](Pictures& p, std::uint64_t& bytes) {
    const std::filesystem::path path = p.dir / "ours.tga";
    // This overload of file_size throws when ours.tga does not exist, so BM_TgaSave must have run
    // before.
    bytes = std::filesystem::file_size(path);
    std::string error;
    return photodoc::open_historical(path.c_str(), nullptr, &error) != nullptr;
  });
}
void BM_TgaOpenPeer(benchmark::State& state) { peer(state, {"convert", "DIR/peer.tga", "null:"}); }

void BM_XpmSave(benchmark::State& state) {
  ours(state, [](Pictures& p, std::uint64_t& bytes) {
    return save_retro(p, photodoc::WexoRetroFormat::XPM, p.palette, "ours.xpm", bytes);
  });
}
void BM_XpmSavePeer(benchmark::State& state) { peer(state, {"convert", "DIR/palette.ppm", "DIR/peer.xpm"}); }
void BM_XpmOpen(benchmark::State& state) {
  ours(state, [](Pictures& p, std::uint64_t& bytes) {
    const std::vector<std::uint8_t> file = slurp(p.dir / "ours.xpm");
    bytes = file.size();
    std::string error;
    return photodoc::decode_xpm(file.data(), file.size(), &error) != nullptr;
  });
}
void BM_XpmOpenPeer(benchmark::State& state) { peer(state, {"convert", "DIR/peer.xpm", "null:"}); }

// The first state.range(0) frames.
void BM_GifAnimation(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ours(state, [count](Pictures& p, std::uint64_t& bytes) {
    std::vector<photoanim::AnimFrame> frames(count);
    // Indexes the shared frames unchecked, so the registered argument must not exceed kFrames.
    for (int f = 0; f < count; ++f) frames[f].rgba = p.frames[f];
    std::vector<std::uint8_t> out;
    std::string error;
    // Height comes before width here, whereas write_animation in the WebP benchmark takes the
    // width first.
    if (!photoanim::encode_frame_animation(frames, kFrameH, kFrameW, {}, out, &error)) return false;
    bytes = out.size();
    return put(p.dir / "ours.gif", out);
  });
}
void BM_GifAnimationPeer(benchmark::State& state) {
  // The delay is in hundredths of a second, so 10 means 100 ms per frame, and loop 0 repeats
  // endlessly. The frame count comes from the same argument as in BM_GifAnimation, so both sides
  // encode the same frames.
  peer(state, {"convert", "-delay", "10", "FRAMES", "-layers", "optimize", "-loop", "0", "DIR/peer.gif"},
       static_cast<int>(state.range(0)));
}
void BM_WebPAnimation(benchmark::State& state) {
  ours(state, [](Pictures& p, std::uint64_t& bytes) {
    std::vector<photoanim::WebPAnimFrame> frames;
    // Passes pointers to the shared frames, with the same figure of 100 that the peer gets as "-d
    // 100".
    for (int f = 0; f < kFrames; ++f) frames.push_back({p.frames[f].data(), 100});
    std::vector<std::uint8_t> out;
    std::string error;
    if (!photoanim::write_animation(frames, kFrameW, kFrameH, kFrameW * 4ull, {}, out, error)) return false;
    bytes = out.size();
    return put(p.dir / "ours.webp", out);
  });
}
void BM_WebPAnimationPeer(benchmark::State& state) {
  peer(state, {"img2webp", "-loop", "0", "-lossy", "-q", "75", "-d", "100", "FRAMES", "-o", "DIR/peer.webp"});
}

// Scales the picture and encodes it as PNG once per icon size, then packs the results into one
// file. An empty square counts as a failure, and one failing size fails the whole run.
void BM_Ico(benchmark::State& state) {
  ours(state, [](Pictures& p, std::uint64_t& bytes) {
    std::vector<photodoc::IconImage> images;
    for (const photodoc::IconSize& size : photodoc::icon_sizes(false)) {
      std::string error;
      const std::vector<std::uint8_t> square = photodoc::fit_icon_square(p.icon.data(), kIcon, kIcon, size.pixels, &error);
      photodoc::IconImage image{size, {}};
      photodoc::PngOptions options;
      if (square.empty() ||
          !photodoc::encode_png(square.data(), size.pixels, size.pixels, 4, size.pixels * 4ull, options, &image.png)) {
        return false;
      }
      images.push_back(std::move(image));
    }
    std::vector<std::uint8_t> out;
    std::string error;
    if (!photodoc::build_ico(images, &out, &error)) return false;
    bytes = out.size();
    return put(p.dir / "ours.ico", out);
  });
}
void BM_IcoPeer(benchmark::State& state) {
  peer(state, {"convert", "DIR/icon.png", "-define", "icon:auto-resize", "DIR/peer.ico"});
}

// Benchmarks run in the order they are registered, so each save must stay above the open that
// reads its file.
BENCHMARK(BM_PcxSave)->Unit(benchmark::kMillisecond)->Iterations(3);
// The peers' work happens in a child process, whose CPU time the library's own timer does not see.
// Manual time reports the duration handed over per iteration instead.
BENCHMARK(BM_PcxSavePeer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_PcxOpen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PcxOpenPeer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_TgaSave)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TgaSavePeer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_TgaOpen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TgaOpenPeer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_XpmSave)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_XpmSavePeer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_XpmOpen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_XpmOpenPeer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
// ImageMagick's default resource policy (256 MiB of memory, 1 GiB of disk
// cache) cannot hold 60 full-HD frames; 15 frames fit.
BENCHMARK(BM_GifAnimation)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(15)->Arg(60);
// Keep these arguments equal to those of BM_GifAnimation, or the two rows no longer compare the
// same number of frames.
BENCHMARK(BM_GifAnimationPeer)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime()->Arg(15)->Arg(60);
BENCHMARK(BM_WebPAnimation)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WebPAnimationPeer)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_Ico)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IcoPeer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace
