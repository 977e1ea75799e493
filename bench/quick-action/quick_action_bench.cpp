// The Quick Action on 50 JPEGs of 24 Mpixels (Adobe RGB, as a camera set to
// it writes them) through sRGB JPG, Grayscale JPG and Invert, and on a
// 16-bit TIFF through sRGB, against Little CMS's jpgicc and tificc, libvips
// and ImageMagick in the same run. Every tool is a process started per run
// (the peers once per file, as a script over a selection would); the time
// is the whole batch and peak_MiB the largest resident set of one process.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "quick-action/colour/color_space.h"
#include "testing/photo_source.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"

namespace {

namespace fs = std::filesystem;
// Runs converter programs on throwaway copies of a master image and reports the wall time of the
// whole batch. The first call of files() makes the masters and ICC profiles in a temporary folder,
// which is removed at exit. A benchmark hands run_batch a master, a count and a Commands closure:
// ours() puts the copies on one command line, per_file() makes a command line per copy. run_batch
// makes new copies before the clock starts, then runs the command lines one after another. If the
// masters could not be made, the benchmark is skipped with an error.
constexpr int kWidth = 6000, kHeight = 4000, kFiles = 50;
const char* kConvert = "/usr/bin/convert";

struct Files {
  fs::path dir, jpeg, tiff16, srgb_icc, gray_icc, adobe_icc;
  bool ok = false;

  Files() {
    // An array rather than a pointer to a literal, because mkdtemp writes the chosen name over the
    // X characters. On failure dir stays empty and ok false.
    char pattern[] = "/tmp/korvi-bench-quick-action-XXXXXX";
    if (!::mkdtemp(pattern)) return;
    dir = pattern;
    auto save = [&](const fs::path& file, const quickaction::ColorSpaceRef& space) {
      // The temporary stream closes at the end of this statement, so the profile is written out
      // before convert is started to read it.
      std::ofstream(file, std::ios::binary)
          .write(reinterpret_cast<const char*>(space->icc().data()), static_cast<std::streamsize>(space->icc().size()));
    };
    srgb_icc = dir / "srgb.icc";
    gray_icc = dir / "gray.icc";
    adobe_icc = dir / "adobe.icc";
    save(srgb_icc, quickaction::ColorSpace::srgb());
    save(gray_icc, quickaction::ColorSpace::gray_gamma22());
    save(adobe_icc, quickaction::ColorSpace::adobe_rgb());
    const fs::path ppm = dir / "source.ppm";
    if (!korvi::testing::write_photo_ppm(ppm, kWidth, kHeight)) return;
    jpeg = dir / "master.jpg";
    tiff16 = dir / "master16.tiff";
    // A PPM carries no profile, so -profile here attaches Adobe RGB and leaves the sample values
    // alone. 2x2 sampling stores chroma at half width and half height, 3000 x 2000 for these
    // images. The && makes ok true only when both convert runs succeeded.
    ok = korvi::testing::run_program({kConvert, ppm.string(), "-depth", "8", "-profile", adobe_icc.string(),
                                      "-sampling-factor", "2x2", "-quality", "92", jpeg.string()}) &&
         korvi::testing::run_program({kConvert, ppm.string(), "-depth", "16", "-profile", adobe_icc.string(),
                                      "-compress", "none", tiff16.string()});
    fs::remove(ppm);
  }
  ~Files() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

const Files& files() {
  static const Files f;
  return f;
}

// Fresh copies of the master file to convert, `count` of them.
std::vector<fs::path> fresh_copies(const fs::path& master, int count) {
  const fs::path work = files().dir / "work";
  // The peers' outputs land beside the copies, so clearing the folder drops the last batch's
  // results along with its inputs. The caller must have checked files().ok: with an empty dir this
  // path would be a relative "work" in the current directory.
  fs::remove_all(work);
  fs::create_directories(work);
  std::vector<fs::path> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(work / ("image" + std::to_string(i) + master.extension().string()));
    fs::copy_file(master, out.back());
  }
  return out;
}

using Commands = std::function<std::vector<std::vector<std::string>>(const std::vector<fs::path>&)>;

// Runs the commands made for fresh copies; time and peak memory of the batch.
void run_batch(benchmark::State& state, const fs::path& master, int count, const Commands& commands) {
  if (!files().ok) {
    state.SkipWithError("the test files could not be made");
    return;
  }
  long peak = 0;
  for (auto _ : state) {
    // Copying happens before the clock is read, so preparing the files is not in the result.
    const std::vector<std::vector<std::string>> argvs = commands(fresh_copies(master, count));
    // The clock covers process start and exit too: with 50 files a peer pays for 50 starts, ours()
    // for one.
    const auto start = std::chrono::steady_clock::now();
    for (const auto& argv : argvs) {
      long kib = 0;
      if (!korvi::testing::run_program_with_peak(argv, &kib)) {
        state.SkipWithError((argv[0] + " failed").c_str());
        return;
      }
      // The largest, not the sum: the processes run one after another, so 50 of 200 MiB each count
      // as 200 MiB.
      peak = std::max(peak, kib);
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
  state.counters["files"] = count;
}

Commands ours(const char* kind) {
  // Captures the bare pointer, so kind must outlive the closure; the callers pass string literals.
  return [kind](const std::vector<fs::path>& in) {
    std::vector<std::string> argv{KORVI_QA_PROGRAM, "--kind", kind};
    for (const fs::path& p : in) argv.push_back(p.string());
    return std::vector<std::vector<std::string>>{argv};
  };
}

// One process per file: `make(in, out)` gives its arguments.
Commands per_file(const std::function<std::vector<std::string>(const std::string&, const std::string&)>& make,
                  const char* out_extension = ".jpg") {
  return [make, out_extension](const std::vector<fs::path>& in) {
    std::vector<std::vector<std::string>> argvs;
    for (const fs::path& p : in) {
      fs::path out = p;
      // image0.jpg becomes image0.out.jpg, which leaves the input intact and cannot collide with
      // the output of another copy.
      out.replace_extension(std::string(".out") + out_extension);
      argvs.push_back(make(p.string(), out.string()));
    }
    return argvs;
  };
}

const std::string& srgb() {
  static const std::string s = files().srgb_icc.string();
  return s;
}
const std::string& gray() {
  static const std::string s = files().gray_icc.string();
  return s;
}

void BM_SRGBJPG_Korvi(benchmark::State& s) { run_batch(s, files().jpeg, kFiles, ours("srgb-jpg")); }
void BM_SRGBJPG_jpgicc(benchmark::State& s) {
  run_batch(s, files().jpeg, kFiles, per_file([](auto& in, auto& out) {
              return std::vector<std::string>{"jpgicc", "-q", "90", "-o" + srgb(), in, out};
            }));
}
void BM_SRGBJPG_vips(benchmark::State& s) {
  run_batch(s, files().jpeg, kFiles, per_file([](auto& in, auto& out) {
              // [Q=90] after the file name is how libvips takes a save option; it matches the -q
              // 90 and -quality 90 of the other peers.
              return std::vector<std::string>{"vips", "icc_transform", in, out + "[Q=90]", srgb()};
            }));
}
void BM_SRGBJPG_convert(benchmark::State& s) {
  run_batch(s, files().jpeg, kFiles, per_file([](auto& in, auto& out) {
              // The JPEG has Adobe RGB embedded, so this -profile converts from it to sRGB, unlike
              // the one that made the master.
              return std::vector<std::string>{kConvert, in, "-profile", srgb(), "-quality", "90", out};
            }));
}

void BM_GrayJPG_Korvi(benchmark::State& s) { run_batch(s, files().jpeg, kFiles, ours("grayscale-jpg")); }
void BM_GrayJPG_jpgicc(benchmark::State& s) {
  run_batch(s, files().jpeg, kFiles, per_file([](auto& in, auto& out) {
              return std::vector<std::string>{"jpgicc", "-q", "90", "-o" + gray(), in, out};
            }));
}
void BM_GrayJPG_vips(benchmark::State& s) {
  run_batch(s, files().jpeg, kFiles, per_file([](auto& in, auto& out) {
              return std::vector<std::string>{"vips", "icc_transform", in, out + "[Q=90]", gray()};
            }));
}
void BM_GrayJPG_convert(benchmark::State& s) {
  run_batch(s, files().jpeg, kFiles, per_file([](auto& in, auto& out) {
              return std::vector<std::string>{kConvert, in, "-profile", gray(), "-quality", "90", out};
            }));
}

void BM_Invert_Korvi(benchmark::State& s) { run_batch(s, files().jpeg, kFiles, ours("invert")); }
void BM_Invert_vips(benchmark::State& s) {
  run_batch(s, files().jpeg, kFiles, per_file([](auto& in, auto& out) {
              return std::vector<std::string>{"vips", "invert", in, out + "[Q=90]"};
            }));
}
void BM_Invert_convert(benchmark::State& s) {
  run_batch(s, files().jpeg, kFiles, per_file([](auto& in, auto& out) {
              return std::vector<std::string>{kConvert, in, "-channel", "RGB", "-negate", "-quality", "90", out};
            }));
}

void BM_TIFF16_SRGB_Korvi(benchmark::State& s) { run_batch(s, files().tiff16, 1, ours("srgb")); }
void BM_TIFF16_SRGB_tificc(benchmark::State& s) {
  run_batch(s, files().tiff16, 1, per_file([](auto& in, auto& out) {
              return std::vector<std::string>{"tificc", "-o" + srgb(), in, out};
            }, ".tiff"));
}
void BM_TIFF16_SRGB_vips(benchmark::State& s) {
  run_batch(s, files().tiff16, 1, per_file([](auto& in, auto& out) {
              // --depth 16 is needed because icc_transform writes 8 bits by default, which would
              // be less work than a 16-bit result.
              return std::vector<std::string>{"vips", "icc_transform", in, out, srgb(), "--depth", "16"};
            }, ".tiff"));
}
void BM_TIFF16_SRGB_convert(benchmark::State& s) {
  run_batch(s, files().tiff16, 1, per_file([](auto& in, auto& out) {
              return std::vector<std::string>{kConvert, in, "-profile", srgb(), out};
            }, ".tiff"));
}

}  // namespace

// Manual time makes the library report what run_batch set, which leaves out the copying.
// Iterations(1) fixes a run at one batch; otherwise the library would choose the count itself.
#define QA_BENCH(name) BENCHMARK(name)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1)
QA_BENCH(BM_SRGBJPG_Korvi);
QA_BENCH(BM_SRGBJPG_jpgicc);
QA_BENCH(BM_SRGBJPG_vips);
QA_BENCH(BM_SRGBJPG_convert);
QA_BENCH(BM_GrayJPG_Korvi);
QA_BENCH(BM_GrayJPG_jpgicc);
QA_BENCH(BM_GrayJPG_vips);
QA_BENCH(BM_GrayJPG_convert);
QA_BENCH(BM_Invert_Korvi);
QA_BENCH(BM_Invert_vips);
QA_BENCH(BM_Invert_convert);
QA_BENCH(BM_TIFF16_SRGB_Korvi);
QA_BENCH(BM_TIFF16_SRGB_tificc);
QA_BENCH(BM_TIFF16_SRGB_vips);
QA_BENCH(BM_TIFF16_SRGB_convert);
