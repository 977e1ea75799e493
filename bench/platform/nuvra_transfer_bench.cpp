// The image server client's transfers that a user waits for, each against
// the everyday tool in the same run: the SHA-256 of a 500 MB upload on a
// pool thread against `sha256sum` (aim within 1.1×), a 100 MB PUT and a
// 50 MB GET to a loopback server against `curl -T` and `curl -o` (aim within
// 1.2×). The server is a python3 process, so the peak resident memory
// reported beside each time is the client's own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "bench/raster-formats/process_timing.h"
#include "packages/utilities/foundation/extensions.h"
#include "platform/http_session.h"
#include "platform/worker_pool.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

// Compares in-process hashing and HTTP transfers with command-line tools working on the same data.
// The shared Fixture, built on first use, generates the bytes, writes the tools' input files,
// forks a python3 server and learns its port through a file. The in-process benchmarks hash or
// send the copies held in memory and block until each result arrives; the others run sha256sum or
// curl as processes. An empty port means there is no server, so each transfer benchmark checks it
// before sending anything.
constexpr std::size_t kHashBytes = std::size_t(500) << 20;
// A shift by 20 multiplies by 1,048,576, so this is 104,857,600 bytes.
constexpr std::size_t kPutBytes = std::size_t(100) << 20;
constexpr std::size_t kGetBytes = std::size_t(50) << 20;

// Binding to port 0 lets the system choose a free port. The number is written under a temporary
// name and then renamed, so the waiting parent cannot read it half written. HTTP/1.1 connections
// stay open, which is why each reply carries a Content-Length. PUT bodies are drained in pieces of
// at most 1 MiB, and GET repeats one random block until `size` bytes are sent.
constexpr const char* kServer = R"(import http.server, sys, os
size = int(sys.argv[2])
block = os.urandom(1 << 20)
class H(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    def log_message(self, *a): pass
    def do_PUT(self):
        left = int(self.headers.get('Content-Length', '0'))
        while left > 0:
            got = self.rfile.read(min(left, 1 << 20))
            if not got: break
            left -= len(got)
        self.send_response(200); self.send_header('Content-Length', '0'); self.end_headers()
    def do_GET(self):
        self.send_response(200); self.send_header('Content-Length', str(size)); self.end_headers()
        left = size
        while left > 0:
            n = min(left, len(block)); self.wfile.write(block[:n]); left -= n
s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), H)
open(sys.argv[1] + '.tmp', 'w').write(str(s.server_address[1])); os.rename(sys.argv[1] + '.tmp', sys.argv[1])
s.serve_forever()
)";

// The loopback server and the files the peers read, made once for the run.
struct Fixture {
  korvi::testing::TempDir dir;
  std::string port;
  pid_t pid = -1;
  std::string hashData;
  std::string putData;

  Fixture() {
    hashData.assign(kHashBytes, '\0');
    // Sets one byte in every 4096 and leaves the others zero. The product is 64 bits wide and the
    // cast keeps bits 24 to 31: i = 4096 gives 648055, stored as 0x77.
    for (std::size_t i = 0; i < hashData.size(); i += 4096) hashData[i] = static_cast<char>(i * 2654435761u >> 24);
    putData = hashData.substr(0, kPutBytes);
    std::ofstream(dir / "hash.bin", std::ios::binary) << hashData;
    std::ofstream(dir / "put.bin", std::ios::binary) << putData;
    std::ofstream(dir / "server.py") << kServer;
    // Without python3, `port` stays empty and `pid` stays -1, but the data and files already
    // exist, so the hash benchmarks still run.
    if (!korvi::testing::program_on_path("python3")) return;
    pid = ::fork();
    // In the child, execlp returns only if it fails; _exit then ends the copy without running the
    // parent's static destructors or flushing its buffered output a second time.
    if (pid == 0) {
      ::execlp("python3", "python3", (dir / "server.py").c_str(), (dir / "port").c_str(),
               std::to_string(kGetBytes).c_str(), nullptr);
      ::_exit(127);
    }
    // Polls up to 400 times, 25 ms apart, so about 10 seconds. Until the file exists, getline
    // reads nothing and `port` stays empty.
    for (int i = 0; i < 400 && port.empty(); ++i) {
      std::ifstream in(dir / "port");
      std::getline(in, port);
      if (port.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  ~Fixture() {
    // The test matters because kill(-1, ...) would signal every process this user may signal. The
    // destructor body runs before the members are destroyed, so the server has been reaped by the
    // time `dir` goes.
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
  std::string url(const char* path) const { return "http://127.0.0.1:" + port + path; }
  static Fixture& shared() {
    static Fixture fixture;
    return fixture;
  }
};

// Turns the callback-based start() into a blocking call, so the benchmarks have one request in
// flight at a time.
platform::HttpResponse perform(platform::HttpRequest request) {
  std::promise<platform::HttpResponse> done;
  platform::HttpSession::shared().start(std::move(request),
                                        [&done](platform::HttpResponse r) { done.set_value(std::move(r)); });
  return done.get_future().get();
}

void BM_NuvraSHA256_500MB_Korvi(benchmark::State& state) {
  const std::string& data = Fixture::shared().hashData;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    std::string digest;
    // The task writes `digest` by reference, so wait() has to return before the string is used or
    // leaves scope. The handover to the pool is part of the measured time.
    platform::PoolTask task([&] { digest = utilities::sha256Hex(data); });
    task.wait();
    benchmark::DoNotOptimize(digest);
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}
BENCHMARK(BM_NuvraSHA256_500MB_Korvi)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NuvraSHA256_500MB_Sha256sum(benchmark::State& state) {
  if (!korvi::testing::program_on_path("sha256sum")) return state.SkipWithError("sha256sum is not installed");
  // The tool reads its input from a file, whereas the in-process side hashes bytes already in
  // memory.
  korvi::bench::time_process(state, {"sha256sum", (Fixture::shared().dir / "hash.bin").string()});
}
BENCHMARK(BM_NuvraSHA256_500MB_Sha256sum)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_NuvraPut100MB_Korvi(benchmark::State& state) {
  Fixture& f = Fixture::shared();
  if (f.port.empty()) return state.SkipWithError("python3 is missing");
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    // perform() takes the request by move, so each iteration builds a new one, and setting its
    // body falls inside the measured time.
    platform::HttpRequest request;
    request.method = "PUT";
    request.url = f.url("/put");
    request.headers = {{"Content-Type", "image/png"}};
    request.body = f.putData;
    request.timeout = std::chrono::seconds(120);
    if (perform(std::move(request)).status != 200) return state.SkipWithError("the upload failed");
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}
BENCHMARK(BM_NuvraPut100MB_Korvi)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NuvraPut100MB_Curl(benchmark::State& state) {
  Fixture& f = Fixture::shared();
  if (f.port.empty()) return state.SkipWithError("python3 is missing");
  if (!korvi::testing::program_on_path("curl")) return state.SkipWithError("curl is not installed");
  // `-T` makes curl send a PUT by itself, so no method is named.
  korvi::bench::time_process(state, {"curl", "-sS", "--fail", "-o", "/dev/null", "-H", "Content-Type: image/png", "-T",
                                     (f.dir / "put.bin").string(), f.url("/put")});
}
BENCHMARK(BM_NuvraPut100MB_Curl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_NuvraGet50MB_Korvi(benchmark::State& state) {
  Fixture& f = Fixture::shared();
  if (f.port.empty()) return state.SkipWithError("python3 is missing");
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    platform::HttpRequest request;
    request.url = f.url("/out.png");
    // The cap is 1 MiB above the expected 50 MiB, 53,477,376 bytes, so a correct body stays below
    // it.
    request.max_response_bytes = kGetBytes + (std::size_t(1) << 20);
    request.timeout = std::chrono::seconds(120);
    platform::HttpResponse response = perform(std::move(request));
    // Checking the size as well as the status keeps a shortened body from passing as a fast
    // download.
    if (response.status != 200 || response.body.size() != kGetBytes) return state.SkipWithError("the download failed");
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}
BENCHMARK(BM_NuvraGet50MB_Korvi)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NuvraGet50MB_Curl(benchmark::State& state) {
  Fixture& f = Fixture::shared();
  if (f.port.empty()) return state.SkipWithError("python3 is missing");
  if (!korvi::testing::program_on_path("curl")) return state.SkipWithError("curl is not installed");
  // curl stores the body in the fixture's folder, so its time includes writing the file, while the
  // in-process side keeps the body in memory.
  korvi::bench::time_process(state, {"curl", "-sS", "--fail", "-o", (f.dir / "got.bin").string(), f.url("/out.png")});
}
BENCHMARK(BM_NuvraGet50MB_Curl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
