// Korvi's own encoders on a 3840 x 2160 photograph-like picture against the
// reference tools in the same run: WebP lossy (quality 75) and lossless
// against "cwebp -mt", JPEG XL lossy (quality 90) and lossless against
// "cjxl", QOI against "qoiconv", 10-bit DPX against "oiiotool -d uint10",
// 16-bit PPM against ImageMagick's "convert -depth 16" and netpbm's
// "pngtopnm" (both reading a 16-bit PNG).
// Korvi's times are the encoders in process (the samples already in
// memory); the peers' are whole processes reading a PNG (PPM for cjxl and
// oiiotool), whose decoding they include. Every benchmark reports its peak
// resident memory ("peak_rss_MB", MiB).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/raster-formats/process_timing.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "raster-formats/encode/flat_writers.h"
#include "raster-formats/encode/jxl_encoder.h"
#include "raster-formats/encode/png_encoder.h"
#include "raster-formats/encode/webp_encoder.h"
#include "raster-formats/flat/film_writer.h"
#include "raster-formats/flat/qoi_format.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"

namespace {

// Builds one synthetic picture in memory and on disk, then times encoders over it. The first
// benchmark that asks for the picture makes it; the others share that static object, which deletes
// its folder at program exit. Korvi's benchmarks pass an encoder callback to a common timing loop,
// while the peers pass an argument list whose placeholders become file paths before the program
// runs. Both roads skip with an error when the picture could not be made.
constexpr int kW = 3840, kH = 2160;

struct Picture {
  std::vector<std::uint8_t> rgba, rgb;
  std::vector<std::uint16_t> rgb16;
  std::filesystem::path dir, png, png16, ppm;
  // Stays false unless all three files were written, so an early return from the constructor is
  // enough to make the benchmarks skip.
  bool ok = false;

  Picture() {
    rgba.resize(static_cast<std::size_t>(kW) * kH * 4);
    rgb.resize(static_cast<std::size_t>(kW) * kH * 3);
    rgb16.resize(rgb.size());
    // A fixed seed gives the same grain on each run, so file sizes and times can be compared
    // between runs.
    std::uint32_t noise = 12345;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * kW + x;
        for (int c = 0; c < 3; ++c) {
          noise = noise * 1664525u + 1013904223u;
          // The waves swing by 0.35 around 0.5 and the grain adds -0.0625 to +0.062, so values
          // stay within about 0.09 to 0.91 and the clamp below does not flatten any sample.
          const double v = 0.5 + 0.35 * std::sin(x * (0.002 + 0.001 * c)) * std::cos(y * 0.003) +
                           (static_cast<int>(noise >> 24) - 128) / 2048.0;
          const auto s = static_cast<std::uint16_t>(std::clamp(v, 0.0, 1.0) * 65535.0);
          rgb16[i * 3 + c] = s;
          // The 8-bit arrays take the high byte of the 16-bit sample, so both depths show the same
          // picture: 0.5 becomes 32767, then 127.
          rgb[i * 3 + c] = rgba[i * 4 + c] = static_cast<std::uint8_t>(s >> 8);
        }
        rgba[i * 4 + 3] = 255;
      }
    }
    if (!platform::make_private_temp_dir("korvi-bench-own-formats", &dir)) return;
    png = dir / "photo.png";
    ppm = dir / "photo.ppm";
    png16 = dir / "photo16.png";
    std::vector<std::uint8_t> file;
    photodoc::PngOptions options;
    options.level = 1;
    if (!photodoc::encode_png(rgb.data(), kH, kW, 3, kW * 3ull, options, &file)) return;
    // Binary PPM is a short text header followed by bare samples. A maximum of 255 means one byte
    // per sample, here 3840 x 2160 x 3 = 24,883,200 bytes.
    std::string head = "P6\n" + std::to_string(kW) + " " + std::to_string(kH) + "\n255\n";
    std::string pnm = head + std::string(reinterpret_cast<const char*>(rgb.data()), rgb.size());
    ok = platform::write_file_atomically(png, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()),
                                         nullptr, 0644) &&
         platform::write_file_atomically(ppm, pnm, nullptr, 0644);
    photodoc::FlatImage deep;
    deep.width = kW;
    deep.height = kH;
    deep.channels = 3;
    deep.bits = 16;
    // A borrowed pointer: rgb16 must stay alive and unresized until the encode below returns.
    deep.samples = rgb16.data();
    // The leading ok keeps an earlier write failure from being overwritten by success here, and
    // then skips this encode.
    ok = ok && photodoc::encode_flat_file("public.png", deep, 1, &file) &&
         platform::write_file_atomically(png16, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()),
                                         nullptr, 0644);
  }
  ~Picture() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
};

Picture& picture() {
  // Built on the first call and kept until exit. Callers fetch it ahead of their timed loop, so
  // making the picture is not counted in any result.
  static Picture p;
  return p;
}

template <typename Encode>
void in_process(benchmark::State& state, Encode encode) {
  Picture& p = picture();
  if (!p.ok) return state.SkipWithError("the picture could not be made");
  // Reset after the picture exists, so the peak leaves out the work of making it. Its arrays,
  // about 103 MiB, are still held and remain part of the figure.
  korvi::testing::reset_peak_rss();
  std::size_t bytes = 0;
  for (auto _ : state) {
    // A new vector for each iteration makes every run pay for growing its output buffer, instead
    // of reusing the capacity left by the one before.
    std::vector<std::uint8_t> out;
    if (!encode(p, out)) return state.SkipWithError("the encoder failed");
    bytes = out.size();
    // Makes the buffer count as used, so the optimiser cannot drop work whose result is otherwise
    // unread.
    benchmark::DoNotOptimize(out.data());
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
  state.counters["file_MB"] = static_cast<double>(bytes) / (1 << 20);
}

// Takes argv by value because the placeholders are replaced in place. PNG, PPM and PNG16 must
// match a whole argument; OUT is matched as a prefix so that the extension can follow it.
void peer(benchmark::State& state, std::vector<std::string> argv) {
  Picture& p = picture();
  if (!p.ok) return state.SkipWithError("the picture could not be made");
  if (!korvi::testing::program_on_path(argv[0])) return state.SkipWithError((argv[0] + " is not installed").c_str());
  for (std::string& a : argv) {
    if (a == "PNG") a = p.png.string();
    if (a == "PPM") a = p.ppm.string();
    if (a == "PNG16") a = p.png16.string();
    // "OUT.webp" keeps ".webp" and becomes "peer.webp" in the private folder. Each iteration
    // writes to that same path.
    if (a.rfind("OUT", 0) == 0) a = (p.dir / ("peer" + a.substr(3))).string();
  }
  korvi::bench::time_process(state, argv);
}

void BM_WebPLossy(benchmark::State& state) {
  in_process(state, [](Picture& p, std::vector<std::uint8_t>& out) {
    photoanim::WebPOptions o;
    o.quality = 75;
    std::string e;
    // The stride is in bytes: 3840 pixels of 4 bytes are 15360. The message in e is dropped, as
    // the timing loop only looks at the returned bool.
    return photoanim::write_webp(p.rgba.data(), kW, kH, kW * 4ull, o, out, e);
  });
}
void BM_WebPLossyPeer(benchmark::State& state) { peer(state, {"cwebp", "-quiet", "-mt", "-q", "75", "PNG", "-o", "OUT.webp"}); }
void BM_WebPLossless(benchmark::State& state) {
  in_process(state, [](Picture& p, std::vector<std::uint8_t>& out) {
    photoanim::WebPOptions o;
    o.lossless = true;
    std::string e;
    return photoanim::write_webp(p.rgba.data(), kW, kH, kW * 4ull, o, out, e);
  });
}
// Our lossless preset is level 6: cwebp's -z 6.
void BM_WebPLosslessPeer(benchmark::State& state) {
  // -exact keeps colours under transparent pixels, which changes nothing for this opaque picture.
  peer(state, {"cwebp", "-quiet", "-mt", "-z", "6", "-exact", "PNG", "-o", "OUT.webp"});
}
void BM_JxlLossy(benchmark::State& state) {
  in_process(state, [](Picture& p, std::vector<std::uint8_t>& out) {
    photodoc::JxlOptions o;
    o.quality = 90;
    std::string e;
    return photodoc::write_jxl(p.rgb.data(), kW * 3ull, {kW, kH, 3, false, 8}, o, out, e);
  });
}
void BM_JxlLossyPeer(benchmark::State& state) { peer(state, {"cjxl", "--quiet", "-q", "90", "PPM", "OUT.jxl"}); }
void BM_JxlLossless(benchmark::State& state) {
  in_process(state, [](Picture& p, std::vector<std::uint8_t>& out) {
    photodoc::JxlOptions o;
    o.lossless = true;
    std::string e;
    return photodoc::write_jxl(p.rgb.data(), kW * 3ull, {kW, kH, 3, false, 8}, o, out, e);
  });
}
// Distance 0 is cjxl's way of asking for mathematically lossless output.
void BM_JxlLosslessPeer(benchmark::State& state) { peer(state, {"cjxl", "--quiet", "-d", "0", "PPM", "OUT.jxl"}); }
void BM_Qoi(benchmark::State& state) {
  in_process(state, [](Picture& p, std::vector<std::uint8_t>& out) {
    std::string e;
    return photodoc::write_qoi(p.rgba.data(), kW, kH, kW * 4ull, {0, 0}, out, e);
  });
}
void BM_QoiPeer(benchmark::State& state) { peer(state, {"qoiconv", "PNG", "OUT.qoi"}); }
void BM_Dpx10(benchmark::State& state) {
  in_process(state, [](Picture& p, std::vector<std::uint8_t>& out) {
    return photodoc::write_dpx(p.rgb16.data(), kW, kH, 3, {10, 0, "Korvi", "photo.dpx"}, out, nullptr);
  });
}
void BM_Dpx10Peer(benchmark::State& state) { peer(state, {"oiiotool", "PPM", "-d", "uint10", "-o", "OUT.dpx"}); }
void BM_Ppm16(benchmark::State& state) {
  in_process(state, [](Picture& p, std::vector<std::uint8_t>& out) {
    photodoc::FlatImage image;
    image.width = kW;
    image.height = kH;
    image.channels = 3;
    image.bits = 16;
    image.samples = p.rgb16.data();
    return photodoc::encode_flat_file("public.pbm", image, 1, &out);
  });
}
void BM_Ppm16Convert(benchmark::State& state) { peer(state, {"convert", "PNG16", "-depth", "16", "OUT.ppm"}); }
// No OUT argument here, because pngtopnm writes its picture to standard output.
void BM_Ppm16Netpbm(benchmark::State& state) { peer(state, {"pngtopnm", "PNG16"}); }

BENCHMARK(BM_WebPLossy)->Unit(benchmark::kMillisecond)->Iterations(3);
// The peers need UseManualTime because time_process sets each iteration's time itself. Fixed
// counts replace the library's own search for one, and each peer runs as often as its Korvi
// counterpart.
BENCHMARK(BM_WebPLossyPeer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_WebPLossless)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WebPLosslessPeer)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_JxlLossy)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_JxlLossyPeer)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();
BENCHMARK(BM_JxlLossless)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_JxlLosslessPeer)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_Qoi)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_QoiPeer)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_Dpx10)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Dpx10Peer)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_Ppm16)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Ppm16Convert)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_Ppm16Netpbm)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace
