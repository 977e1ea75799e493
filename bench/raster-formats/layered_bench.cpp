// Opening a 10-layer 4000 × 4000 XCF (GIMP-made, GIMP's default RLE tiles)
// against GIMP itself (ImageMagick 6 cannot read GIMP 2.10's 64-bit-offset
// files), and writing a 20-layer 1500 × 1500 OpenRaster file
// against libvips saving the same 20 images as PNG at compression 6. All in
// the same run; peers are whole processes (start-up included):
//   XCF:  gimp -i -b (gimp-file-load FILE), and GIMP's start and quit alone
//   ORA:  vips pngsave LAYER.v OUT.png --compression 6, once per layer
// Every benchmark reports its peak resident memory ("peak_rss_MB", MiB);
// Korvi's figure includes the document it opened or saves.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/raster-formats/process_timing.h"
#include "platform/paths.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-formats/openraster/ora_writer.h"
#include "raster-formats/xcf/xcf_reader.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"

namespace {

// Times opening a layered XCF and writing a layered OpenRaster document in process, each beside
// external programs doing comparable work. One lazily built fixture is shared by the benchmarks
// that need input: it has GIMP generate the XCF, fills the OpenRaster layers from a formula and
// gives vips the same pixels as separate images. Those benchmarks fetch the fixture before their
// timed loop, so building it is not timed. The in-process ones then reset the memory peak and
// report it once the loop ends.
constexpr int kXcfSide = 4000, kXcfLayers = 10;
constexpr int kOraSide = 1500, kOraLayers = 20;

// Sizes the buffer from the file and fills it in one read; a short read gives an empty vector, not
// a partial file.
std::vector<std::uint8_t> read_all(const std::filesystem::path& path) {
  std::vector<std::uint8_t> bytes(std::filesystem::file_size(path));
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f) {
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
    std::fclose(f);
  }
  return bytes;
}

// Layer k of the OpenRaster document: smooth colour with grain and a soft
// round edge of transparency, placed a little apart from the others.
std::unique_ptr<photodoc::PixelLayer> ora_layer(int k) {
  auto layer = std::make_unique<photodoc::PixelLayer>();
  layer->name = "Layer " + std::to_string(k + 1);
  // Edges run top, left, bottom, right. Layer 19 covers rows 190 to 1690 and columns 133 to 1633,
  // inside the 1700 × 1700 canvas.
  const photodoc::IRect rect{k * 10, k * 7, k * 10 + kOraSide, k * 7 + kOraSide};
  if (!layer->allocate_planes(rect, 3, true, 0, 255)) return nullptr;
  // One generator runs on through all rows and channels, wrapping at 32 bits. Its seed depends
  // only on k, so a layer gets the same pixels in every run.
  std::uint32_t noise = 777u + static_cast<std::uint32_t>(k);
  for (int y = 0; y < kOraSide; ++y) {
    for (int c = 0; c < 3; ++c) {
      std::uint8_t* row = layer->planes[static_cast<std::size_t>(c)].row(y);
      for (int x = 0; x < kOraSide; ++x) {
        noise = noise * 1664525u + 1013904223u;
        // The waves stay within 0.1 to 0.9 and the grain adds -128/4096 to 127/4096, so v lies
        // between about 0.07 and 0.93.
        const double v = 0.5 + 0.4 * std::sin(x * 0.004 * (c + 1) + k) * std::cos(y * 0.003) +
                         (static_cast<int>(noise >> 24) - 128) / 4096.0;
        row[x] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 1.0) * 255.0);
      }
    }
    std::uint8_t* alpha = layer->alpha->row(y);
    for (int x = 0; x < kOraSide; ++x) {
      // d is 0 at the centre and 1 at the middle of a side. Alpha is 255 up to d = 0.675, 60 at d
      // = 1 and 0 from 1.1 on, towards the corners.
      const double d = std::hypot(x - kOraSide / 2.0, y - kOraSide / 2.0) / (kOraSide / 2.0);
      alpha[x] = static_cast<std::uint8_t>(std::clamp((1.1 - d) * 600.0, 0.0, 255.0));
    }
  }
  return layer;
}

// An empty xcf tells the benchmarks that read it to skip, with xcf_failure as the reason. The
// OpenRaster part is built even when GIMP fails.
struct Fixtures {
  std::filesystem::path dir, xcf;
  std::vector<std::filesystem::path> layer_images;  // vips native, one per ORA layer
  std::unique_ptr<photodoc::DivuzDocument> ora_document;
  std::string xcf_failure;

  Fixtures() {
    if (!platform::make_private_temp_dir("korvi-bench-layered", &dir)) return;
    xcf = dir / "big.xcf";
    // The let* form stays open while the loop appends layers; the final bracket after the save
    // call closes it.
    std::string script = "(let* ((image (car (gimp-image-new " + std::to_string(kXcfSide) + " " +
                         std::to_string(kXcfSide) + " RGB))))";
    for (int k = 0; k < kXcfLayers; ++k) {
      script += " (let ((layer (car (gimp-layer-new image " + std::to_string(kXcfSide) + " " +
                std::to_string(kXcfSide) + " RGBA-IMAGE \"L" + std::to_string(k) +
                "\" 100 LAYER-MODE-NORMAL)))) (gimp-image-insert-layer image layer 0 0)"
                " (plug-in-solid-noise RUN-NONINTERACTIVE image layer 0 1 " + std::to_string(k + 1) +
                " 4 4.0 4.0))";
    }
    script += " (gimp-xcf-save RUN-NONINTERACTIVE image (car (gimp-image-get-active-drawable image)) \"" +
              xcf.string() + "\" \"big.xcf\"))";
    // GIMP quits with status 0 through a separate batch command, so its exit does not prove that
    // the script saved; the file must exist too.
    if (!korvi::testing::run_program({"gimp", "-i", "-b", script, "-b", "(gimp-quit 0)"}, {}, &xcf_failure) ||
        !std::filesystem::exists(xcf)) {
      xcf_failure = "GIMP could not make the XCF: " + xcf_failure;
      xcf.clear();
    }

    ora_document = photodoc::DivuzDocument::create(photodoc::Mode::RGB, kOraSide + 200, kOraSide + 200, true);
    // Drops whatever layers the new document starts with, so it holds just the ones inserted
    // below.
    ora_document->layers.roots.clear();
    for (int k = 0; k < kOraLayers; ++k) {
      auto layer = ora_layer(k);
      // The peer's input: the same pixels as a straight RGBA image.
      const std::filesystem::path raw = dir / ("l" + std::to_string(k) + ".rgba");
      {
        // Interleaves the planes, with rows counted from the layer's own top: row 1, x 2 starts at
        // byte (1500 + 2) * 4 = 6008. The scope frees this 9,000,000-byte buffer before vips runs.
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kOraSide) * kOraSide * 4);
        for (int y = 0; y < kOraSide; ++y) {
          for (int x = 0; x < kOraSide; ++x) {
            std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * kOraSide + x) * 4;
            for (int c = 0; c < 3; ++c) p[c] = layer->planes[static_cast<std::size_t>(c)].row(y)[x];
            p[3] = layer->alpha->row(y)[x];
          }
        }
        FILE* f = std::fopen(raw.c_str(), "wb");
        if (f) {
          std::fwrite(rgba.data(), 1, rgba.size(), f);
          std::fclose(f);
        }
      }
      // Converting to the vips native format here keeps the raw import out of the peer's timed
      // loop.
      const std::filesystem::path native = dir / ("l" + std::to_string(k) + ".v");
      korvi::testing::run_program({"vips", "rawload", raw.string(), native.string(), std::to_string(kOraSide),
                                   std::to_string(kOraSide), "4"});
      std::filesystem::remove(raw);
      layer_images.push_back(native);
      // The move leaves layer null, so this must follow the pixel copy above.
      ora_document->layers.insert(std::move(layer), 0, -1);
    }
  }
  ~Fixtures() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

// Built on the first call and destroyed at program exit, which removes the temporary directory.
Fixtures& fixtures() {
  static Fixtures f;
  return f;
}

void BM_OpenXcf_Korvi(benchmark::State& state) {
  Fixtures& f = fixtures();
  if (f.xcf.empty()) return state.SkipWithError(f.xcf_failure.c_str());
  const std::vector<std::uint8_t> bytes = read_all(f.xcf);
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    std::string error;
    // The document is freed at the end of each pass, inside the timed region, so two opened
    // documents are never held at once.
    auto document = photodoc::decode_xcf(bytes.data(), bytes.size(), &error);
    if (!document) return state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(document.get());
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}
BENCHMARK(BM_OpenXcf_Korvi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_OpenXcf_Gimp(benchmark::State& state) {
  Fixtures& f = fixtures();
  if (f.xcf.empty()) return state.SkipWithError(f.xcf_failure.c_str());
  const std::string load = "(gimp-image-delete (car (gimp-file-load RUN-NONINTERACTIVE \"" + f.xcf.string() +
                           "\" \"big.xcf\")))";
  korvi::bench::time_process(state, {"gimp", "-i", "-b", load, "-b", "(gimp-quit 0)"});
}
BENCHMARK(BM_OpenXcf_Gimp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// What of the GIMP figure is its start and quit.
void BM_OpenXcf_GimpStartOnly(benchmark::State& state) {
  korvi::bench::time_process(state, {"gimp", "-i", "-b", "(gimp-quit 0)"});
}
BENCHMARK(BM_OpenXcf_GimpStartOnly)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_WriteOra_Korvi(benchmark::State& state) {
  Fixtures& f = fixtures();
  // Must come after fixtures(), or the temporary buffers used to build the layers could count
  // towards the peak.
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    std::string error;
    photodoc::OraWriteOptions options;
    if (!photodoc::write_ora_file(*f.ora_document, (f.dir / "out.ora").string(), options, &error)) {
      return state.SkipWithError(error.c_str());
    }
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}
BENCHMARK(BM_WriteOra_Korvi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One iteration is a full pass over the layers, with a new process for each, so start-up is paid
// once per layer.
void BM_WriteOra_VipsPngsave(benchmark::State& state) {
  Fixtures& f = fixtures();
  long peak = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const auto& image : f.layer_images) {
      long run_peak = 0;
      if (!korvi::testing::run_program_with_peak(
              {"vips", "pngsave", image.string(), (f.dir / "peer.png").string(), "--compression", "6"}, &run_peak)) {
        return state.SkipWithError("vips pngsave failed");
      }
      // The processes run one after another, so the largest single peak is kept, not their sum.
      peak = std::max(peak, run_peak);
    }
    // UseManualTime needs this on every completed pass; the value is in seconds.
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  korvi::bench::report_memory(state, peak);
}
BENCHMARK(BM_WriteOra_VipsPngsave)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
