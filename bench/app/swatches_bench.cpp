// The swatch library's JSON: reading and writing a 5,000-swatch library
// against jq re-printing the same text, and reading a 5,000-colour ASE
// file. Each reports its peak resident memory (the peer's process: its own).

#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Brenlow/models/swatch-library/WexoASEReader.h"
#include "Brenlow/models/swatch-library/WexoSwatch.h"
#include "platform/atomic_file.h"
#include "platform/byte_order.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

// Each benchmark builds its input in memory first, then times the codec, the ASE parser or a jq
// process over it. libraryText supplies the same text to the in-process run and, through a
// temporary file, to jq, so the two handle equal content. The in-process runs reset the peak
// counter after their input is built and read it after the loop; the jq run passes in its child's
// peak instead.
void report_rss(benchmark::State& state, long peak_kb = korvi::testing::peak_rss_kb()) {
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_kb) / 1024.0;
}

// CMYK swatches with a tint each, grouped by tens, as a large document
// library holds them.
std::string libraryText(int count) {
  std::vector<WexoSwatch> swatches;
  for (int i = 0; i < count; ++i) {
    WexoSwatch s("ID-" + std::to_string(i));
    s.name = "Swatch " + std::to_string(i) + " \xC3\xA9";
    s.c = i % 100;
    s.m = (i * 7) % 100;
    s.y = (i * 13) % 100;
    s.k = (i * 3) % 100;
    // One digit repeated six times, not worked out from the inks: swatch 27 gives 27 % 16 = 11, so
    // "#BBBBBB".
    s.hex = "#" + std::string(6, "0123456789ABCDEF"[i % 16]);
    // Odd swatches are tints of the even one before. A pair never straddles two groups, as each
    // group starts at an even number: 11 points to ID-10 and both are in Group 1.
    if (i % 2 == 1) {
      s.parentId = "ID-" + std::to_string(i - 1);
      s.tintPercent = 50;
    }
    s.group = "Group " + std::to_string(i / 10);
    swatches.push_back(std::move(s));
  }
  return encodeSwatchLibrary(swatches);
}

void BM_SwatchLibraryReadWrite(benchmark::State& state) {
  const std::string text = libraryText(5000);
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    std::optional<std::vector<WexoSwatch>> read = decodeSwatchLibrary(text);
    benchmark::DoNotOptimize(encodeSwatchLibrary(*read));
  }
  report_rss(state);
}
BENCHMARK(BM_SwatchLibraryReadWrite)->Unit(benchmark::kMillisecond);

void BM_SwatchLibraryJqPeer(benchmark::State& state) {
  if (!korvi::testing::program_on_path("jq")) {
    state.SkipWithError("jq is not installed");
    return;
  }
  korvi::testing::TempDir dir;
  const std::filesystem::path file = dir / "library.json";
  platform::write_file_atomically(file, libraryText(5000));
  std::string out;
  for (auto _ : state) {
    if (!korvi::testing::run_program_output({"jq", "-c", ".", file.string()}, &out)) {
      state.SkipWithError("jq failed");
      return;
    }
  }
  long peak_kb = 0;
  // One more run, outside the timed loop, measures jq's peak memory.
  korvi::testing::run_program_with_peak({"jq", "-c", ".", file.string()}, &peak_kb);
  report_rss(state, peak_kb);
}
BENCHMARK(BM_SwatchLibraryJqPeer)->Unit(benchmark::kMillisecond);

void BM_AseRead(benchmark::State& state) {
  std::vector<std::uint8_t> ase{'A', 'S', 'E', 'F', 0, 1, 0, 0};
  platform::append_be32(&ase, 5000);
  for (int i = 0; i < 5000; ++i) {
    const std::u16string name = u"Colour " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
    platform::append_be16(&ase, 0x0001);
    // The length counts what follows it in the block: the name's length, the name with its ending
    // zero, the colour model, four floats and the closing 16-bit value. "Colour A" has 8 units, so
    // 2 + 18 + 4 + 16 + 2 = 42. A field added or dropped below must change this sum too.
    platform::append_be32(&ase, static_cast<std::uint32_t>(2 + 2 * (name.size() + 1) + 4 + 16 + 2));
    platform::append_be16(&ase, static_cast<std::uint16_t>(name.size() + 1));
    for (char16_t unit : name) platform::append_be16(&ase, unit);
    platform::append_be16(&ase, 0);
    for (char ch : std::string("CMYK")) ase.push_back(static_cast<std::uint8_t>(ch));
    for (float v : {(i % 100) / 100.f, 0.5f, 0.25f, 0.f}) platform::append_be32(&ase, std::bit_cast<std::uint32_t>(v));
    platform::append_be16(&ase, 2);
  }
  korvi::testing::reset_peak_rss();
  for (auto _ : state) benchmark::DoNotOptimize(WexoASEReader::parseASE(ase));
  report_rss(state);
}
BENCHMARK(BM_AseRead)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace brenlow
