// The developed saves beside the raw file against their peers, in the same
// run, with peak resident memory beside the time:
// - the 16-bit LZW TIFF of a 61 Mpixel develop (strips packed, predicted
//   and compressed on the worker pool) against `tiffcp -c lzw` (and
//   `-c lzw:2`, the same predictor as ours) recompressing an uncompressed
//   16-bit TIFF of the same pixels;
// - the 10-bit PQ HEIC of the same develop in its HDR form against
//   `heif-enc -b 10 -q 90` of a 16-bit PNG of the same PQ pixels;
// - the whole save job (develop and file) in both forms, for the share the
//   file takes.
// The picture is a real photograph made into a 61 Mpixel DNG by the raw
// tests' make_dng.py and decoded once. In-process peaks are given whole and
// above what was resident before (the develop buffer the save starts from);
// the peers' are their own. Peers are skipped with a reason when absent
// (scripts/install-deps --bench).

#include <benchmark/benchmark.h>

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Brenlow/camera-raw/HeskDevelopedExport.h"
#include "platform/paths.h"
#include "raster-colour/lcms_objects.h"
#include "raster-formats/encode/flat_encoders.h"
#include "raster-formats/encode/flat_image.h"
#include "raw/develop/developed_render.h"
#include "raw/raw_engine.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"

using namespace korvi::raw;

namespace {

namespace fs = std::filesystem;

const char* kPhoto = "/usr/lib/python3/dist-packages/skimage/data/coffee.png";

// The 61 Mpixel develop at rest, in sRGB and in PQ, and the peers' inputs
// of the same pixels.
struct Pixels {
  fs::path dir, raw, tiffIn, pngIn;
  HeskImageRef image;
  int width = 0, height = 0;
  std::vector<std::uint16_t> srgb, pq;
  std::string error;

  Pixels() {
    if (!platform::make_private_temp_dir("korvi-bench-export", &dir, &error)) return;
    if (!fs::exists(kPhoto)) {
      error = "the photographs of python3-skimage are not installed";
      return;
    }
    raw = dir / "IMG_61.dng";
    std::string why;
    if (!korvi::testing::run_program({"/usr/bin/python3", std::string(KORVI_RAW_TOOLS_DIR) + "/make_dng.py", kPhoto,
                                      raw.string(), "--scale", "16", "--gain", "1.2", "--no-truth"},
                                     {}, &why)) {
      error = "make_dng.py failed: " + why;
      return;
    }
    KorviRawImage* decoded = korvi_raw_decode(raw.c_str(), 0);
    if (!decoded) {
      error = "the decode failed";
      return;
    }
    image = HeskRawImageToSkImage(decoded);
    korvi_raw_free_image(decoded);
    width = image->width();
    height = image->height();
    const std::size_t n = std::size_t(width) * std::size_t(height) * 4;
    srgb.assign(n, 0);
    pq.assign(n, 0);
    if (!HeskRenderDeveloped(image, HeskAdjustValues(), false, {}, kHeskDevelopedInProfile, srgb.data(), nullptr)
             .empty() ||
        !HeskRenderDeveloped(image, HeskAdjustValues(), false, {}, kHeskDevelopedPQ, pq.data(), nullptr).empty()) {
      error = "the develop failed";
      return;
    }
    tiffIn = dir / "plain.tif";
    if (!write_plain_tiff()) error = "the uncompressed TIFF could not be written";
    pngIn = dir / "pq.png";
    if (!write_png()) error = "the 16-bit PNG could not be written";
  }

  bool write_plain_tiff() const {
    TIFF* tif = TIFFOpen(tiffIn.c_str(), "w8");
    if (!tif) return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    const std::vector<std::uint8_t>& icc = photodoc::color::lcms::srgb_profile_bytes();
    TIFFSetField(tif, TIFFTAG_ICCPROFILE, std::uint32_t(icc.size()), icc.data());
    std::vector<std::uint16_t> row(std::size_t(width) * 3);
    bool ok = true;
    for (int y = 0; ok && y < height; ++y) {
      const std::uint16_t* src = srgb.data() + std::size_t(y) * std::size_t(width) * 4;
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c) row[std::size_t(x) * 3 + c] = src[std::size_t(x) * 4 + c];
      ok = TIFFWriteScanline(tif, row.data(), std::uint32_t(y), 0) == 1;
    }
    TIFFClose(tif);
    return ok;
  }

  bool write_png() const {
    photodoc::FlatImage flat;
    flat.width = width;
    flat.height = height;
    flat.channels = 3;
    flat.bits = 16;
    flat.rows = [this](std::int32_t first, std::int32_t count, void* out) {
      auto* to = static_cast<std::uint16_t*>(out);
      for (std::int32_t y = first; y < first + count; ++y)
        for (int x = 0; x < width; ++x)
          for (int c = 0; c < 3; ++c)
            *to++ = pq[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4 + std::size_t(c)];
      return true;
    };
    phototiff::FileSink sink;
    std::string why;
    // Fast deflate: heif-enc's read of it is what is timed, not its size.
    return sink.open(pngIn.string(), &why) && photodoc::write_png_image(flat, 0.1, sink, &why) && sink.commit(&why);
  }

  ~Pixels() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

const Pixels& pixels() {
  static const Pixels p;
  return p;
}

// The counters every benchmark here reports.
void report(benchmark::State& state, long peakKiB, long extraKiB, const fs::path& out) {
  state.counters["peak_MiB"] = double(peakKiB) / 1024.0;
  if (extraKiB >= 0) state.counters["above_start_MiB"] = double(extraKiB) / 1024.0;
  std::error_code ec;
  const auto size = fs::file_size(out, ec);
  if (!ec) state.counters["file_MB"] = double(size) / 1e6;
  state.counters["Mpixels"] = double(pixels().width) * pixels().height / 1e6;
}

// A fresh held name, as the save job hands the writers.
fs::path held(const std::string& name) {
  const fs::path target = pixels().dir / name;
  std::error_code ec;
  fs::remove(target, ec);
  std::ofstream(target).flush();
  return target;
}

void BM_KorviDevelopedTIFF(benchmark::State& state) {
  const Pixels& p = pixels();
  if (!p.error.empty()) return state.SkipWithError(p.error.c_str());
  long peak = 0, extra = 0;
  fs::path target;
  for (auto _ : state) {
    target = held("ours.tif");
    korvi::testing::reset_peak_rss();
    const long start = korvi::testing::peak_rss_kb();
    if (!brenlow::HeskWriteDevelopedTIFF16(target, p.srgb.data(), p.width, p.height,
                                           photodoc::color::lcms::srgb_profile_bytes()))
      return state.SkipWithError("the TIFF write failed");
    const long now = korvi::testing::peak_rss_kb();
    peak = std::max(peak, now);
    extra = std::max(extra, now - start);
  }
  report(state, peak, extra, target);
}
BENCHMARK(BM_KorviDevelopedTIFF)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// tiffcp -c lzw (no predictor: what tiffcp writes from an uncompressed
// file) and -c lzw:2 (the horizontal predictor, as ours).
void BM_TiffcpLZW(benchmark::State& state) {
  const Pixels& p = pixels();
  if (!p.error.empty()) return state.SkipWithError(p.error.c_str());
  if (!korvi::testing::program_on_path("tiffcp")) return state.SkipWithError("tiffcp (libtiff-tools) is not installed");
  const fs::path out = p.dir / "tiffcp.tif";
  long peak = 0;
  for (auto _ : state) {
    std::error_code ec;
    fs::remove(out, ec);
    long kib = 0;
    if (!korvi::testing::run_program_with_peak(
            {"tiffcp", "-c", state.range(0) ? "lzw:2" : "lzw", p.tiffIn.string(), out.string()}, &kib))
      return state.SkipWithError("tiffcp failed");
    peak = std::max(peak, kib);
  }
  report(state, peak, -1, out);
}
BENCHMARK(BM_TiffcpLZW)->Arg(0)->Arg(1)->ArgName("predictor")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_KorviDevelopedHEIC(benchmark::State& state) {
  const Pixels& p = pixels();
  if (!p.error.empty()) return state.SkipWithError(p.error.c_str());
  if (!photodoc::heif_encoder_available(photodoc::HeifCodec::hevc)) return state.SkipWithError("no HEVC encoder");
  long peak = 0, extra = 0;
  fs::path target;
  for (auto _ : state) {
    target = held("ours.heic");
    korvi::testing::reset_peak_rss();
    const long start = korvi::testing::peak_rss_kb();
    std::string why;
    if (!brenlow::HeskWriteDevelopedHEICPQ(target, p.pq.data(), p.width, p.height, &why))
      return state.SkipWithError(("the HEIC write failed: " + why).c_str());
    const long now = korvi::testing::peak_rss_kb();
    peak = std::max(peak, now);
    extra = std::max(extra, now - start);
  }
  report(state, peak, extra, target);
}
BENCHMARK(BM_KorviDevelopedHEIC)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_HeifEnc(benchmark::State& state) {
  const Pixels& p = pixels();
  if (!p.error.empty()) return state.SkipWithError(p.error.c_str());
  if (!korvi::testing::program_on_path("heif-enc")) return state.SkipWithError("heif-enc (libheif-examples) is not installed");
  const fs::path out = p.dir / "heif-enc.heic";
  long peak = 0;
  for (auto _ : state) {
    long kib = 0;
    if (!korvi::testing::run_program_with_peak(
            {"heif-enc", "-b", "10", "-q", "90", p.pngIn.string(), "-o", out.string()}, &kib))
      return state.SkipWithError("heif-enc failed");
    peak = std::max(peak, kib);
  }
  report(state, peak, -1, out);
}
BENCHMARK(BM_HeifEnc)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The whole job: the 16-bit buffer, the develop in bands and the file.
void BM_KorviSaveDeveloped(benchmark::State& state) {
  const Pixels& p = pixels();
  if (!p.error.empty()) return state.SkipWithError(p.error.c_str());
  const int mode = int(state.range(0));
  long peak = 0, extra = 0;
  fs::path out;
  for (auto _ : state) {
    korvi::testing::reset_peak_rss();
    const long start = korvi::testing::peak_rss_kb();
    const std::string status = brenlow::HeskSaveDeveloped(p.image, HeskAdjustValues(), false, {}, mode, p.raw, nullptr);
    if (status.rfind("Saved", 0) != 0) return state.SkipWithError(status.c_str());
    const long now = korvi::testing::peak_rss_kb();
    peak = std::max(peak, now);
    extra = std::max(extra, now - start);
    out = p.dir / status.substr(status.find(": ") + 2);
    state.PauseTiming();
    report(state, peak, extra, out);
    std::error_code ec;
    fs::remove(out, ec);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_KorviSaveDeveloped)->Arg(1)->Arg(2)->ArgName("mode")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
