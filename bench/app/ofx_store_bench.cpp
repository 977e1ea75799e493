// Installing a 50 MB plug-in archive from a server on this machine through
// the OpenFX store's installer (download to a file, SHA-256, in-process
// unpacking, placement) against the same steps by the everyday tools in the
// same run: `curl -o`, `sha256sum` and `bsdtar -xf`; aim within 1.2×. Each
// reports its peak resident memory (the tools: the largest of the three).
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <random>
#include <thread>

#include "Brenlow/models/ofx/WexoOFXInstaller.h"
#include "bench/raster-formats/process_timing.h"
#include "platform/atomic_file.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

namespace fs = std::filesystem;

// One archive of a bundle holding 50 MB that does not compress, served for
// every benchmark of the run by Python's http.server.
struct StoreBenchWorld {
  korvi::testing::TempDir dir;
  std::string digest;
  std::string base_url;
  long server_pid = 0;

  StoreBenchWorld() {
    const fs::path bundle = dir / "stage/Big.ofx.bundle/Contents/Linux-x86-64";
    fs::create_directories(bundle);
    std::mt19937_64 random(7);
    std::string data(50u << 20, '\0');
    for (std::size_t k = 0; k + 8 <= data.size(); k += 8) {
      const std::uint64_t v = random();
      std::memcpy(&data[k], &v, 8);
    }
    std::ofstream(bundle / "Big.ofx", std::ios::binary) << data;
    data = std::string();
    korvi::testing::run_program({"tar", "czf", (dir / "big.tar.gz").string(), "-C", (dir / "stage").string(), "Big.ofx.bundle"});
    std::string line;
    korvi::testing::run_program_output({"sha256sum", (dir / "big.tar.gz").string()}, &line);
    digest = line.substr(0, 64);
    // Python's own file server on this machine serves both contestants.
    const int port = 18000 + static_cast<int>(::getpid() % 1000);
    base_url = "http://127.0.0.1:" + std::to_string(port);
    const std::string pid_file = (dir / "server.pid").string();
    const std::string command = "python3 -m http.server " + std::to_string(port) + " --bind 127.0.0.1 --directory '" +
                                dir.path().string() + "' >/dev/null 2>&1 & echo $! > '" + pid_file + "'";
    if (std::system(command.c_str()) == 0) {
      std::string pid;
      platform::read_file(pid_file, &pid);
      server_pid = std::atol(pid.c_str());
      std::this_thread::sleep_for(std::chrono::milliseconds(800));
    }
  }
  ~StoreBenchWorld() {
    if (server_pid > 0) ::kill(static_cast<pid_t>(server_pid), SIGTERM);
  }
  static StoreBenchWorld& shared() {
    static StoreBenchWorld world;
    return world;
  }
};

void BM_StoreInstall50MB(benchmark::State& state) {
  StoreBenchWorld& world = StoreBenchWorld::shared();
  WexoOFXCatalogEntry entry;
  entry.id = "big";
  entry.assetURL = world.base_url + "/big.tar.gz";
  entry.sha256 = world.digest;
  entry.bundleNames = {"Big.ofx.bundle"};
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    korvi::testing::TempDir target;
    WexoOFXInstallEnvironment env = WexoOFXInstallEnvironment::standard();
    env.folders = [&] { return std::vector<fs::path>{target / "plugins"}; };
    env.user_folder = [&] { return target / "plugins"; };
    env.manifest_file = [&]() -> std::optional<fs::path> { return target / "installed.json"; };
    env.work_parent = [&] { return target / "work"; };
    std::string error;
    if (!WexoOFXInstaller::installPlugin(env, entry, std::nullopt, [](const std::string&, double) {}, &error))
      state.SkipWithError(error.c_str());
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}
BENCHMARK(BM_StoreInstall50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlSha256sumBsdtar50MB(benchmark::State& state) {
  StoreBenchWorld& world = StoreBenchWorld::shared();
  for (const char* tool : {"curl", "sha256sum", "bsdtar"})
    if (!korvi::testing::program_on_path(tool)) {
      state.SkipWithError((std::string(tool) + " is not installed").c_str());
      return;
    }
  const std::string url = world.base_url + "/big.tar.gz";
  long peak = 0;
  for (auto _ : state) {
    korvi::testing::TempDir target;
    const std::string file = (target / "asset.bin").string();
    fs::create_directories(target / "x");
    double whole = 0, total = 0;
    long run_peak = 0;
    for (const std::vector<std::string>& argv : {std::vector<std::string>{"curl", "-s", "-o", file, url},
                                                 std::vector<std::string>{"sha256sum", file},
                                                 std::vector<std::string>{"bsdtar", "-xf", file, "-C", (target / "x").string()}}) {
      if (korvi::bench::run_timed(argv, &whole, &run_peak) < 0) state.SkipWithError((argv[0] + " failed").c_str());
      total += whole;
      peak = std::max(peak, run_peak);
    }
    state.SetIterationTime(total);
  }
  korvi::bench::report_memory(state, peak);
}
BENCHMARK(BM_CurlSha256sumBsdtar50MB)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
}  // namespace brenlow
