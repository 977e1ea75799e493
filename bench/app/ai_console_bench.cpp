// The AI console's own costs, each against its peer in the same run:
// - a single-reply request for a 50 MB document, from Send to the reply's
//   line, to a loopback fake of the native server, against `curl` posting the
//   same request body to the same fake (target: under 100 ms per MB);
// - 100 transcript lines appended to a 10,000-line transcript, each saved
//   (the whole file replaced atomically, off the main thread, until the last
//   is on disk), against appending the same 100 lines as JSON lines to a
//   file, each made durable (target: within 2×).
// Each reports its peak resident memory (curl: its own). The fake is a
// python3 process. A program of its own: it needs the view models only.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/ai/WexoAIConsoleVM.h"
#include "Brenlow/models/ai/WexoAIPrefs.h"
#include "bench/raster-formats/process_timing.h"
#include "packages/utilities/app-support/secret_store.h"
#include "platform/http_session.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using brenlow::ai::WexoAIConsoleLine;
using brenlow::ai::WexoAIConsoleVM;
using brenlow::ai::WexoAIPrefs;

constexpr std::size_t kDocumentBytes = 50u << 20;
constexpr int kTranscriptLines = 10000;
constexpr int kAppends = 100;

// Answers the configuration and every completion with a "none" action, and
// keeps the first completion's body for the peer.
constexpr const char* kServer = R"(import http.server, json, sys, os
reply = json.dumps({'content': json.dumps({'action': 'none', 'message': 'ok'}), 'ms': 5}).encode()
config = json.dumps({'model': 'bench', 'options': []}).encode()
class H(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    def log_message(self, *a): pass
    def answer(self, body):
        self.send_response(200); self.send_header('Content-Type', 'application/json')
        self.send_header('Content-Length', str(len(body))); self.end_headers(); self.wfile.write(body)
    def do_GET(self): self.answer(config)
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', '0')))
        if not os.path.exists(sys.argv[1] + '.body'):
            open(sys.argv[1] + '.body', 'wb').write(body)
        self.answer(reply)
s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), H)
open(sys.argv[1] + '.tmp', 'w').write(str(s.server_address[1])); os.rename(sys.argv[1] + '.tmp', sys.argv[1])
s.serve_forever()
)";

// A vector window whose engine hands out a fixed document.
class FixedDocument final : public brenlow::ai::WexoAIConsoleEngine {
 public:
  explicit FixedDocument(std::string text) : text_(std::move(text)) {}
  std::optional<std::string> document_svg() override { return text_; }
  void import_svg(std::string_view) override {}
  void set_svg_string(std::string_view) override {}

 private:
  std::string text_;
};

// A 50 MB document of small paths, as a large drawing is.
std::string large_document() {
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4000\" height=\"4000\">";
  out.reserve(kDocumentBytes + 256);
  for (std::size_t i = 0; out.size() < kDocumentBytes; ++i) {
    out += "<path id=\"p" + std::to_string(i) + "\" d=\"M" + std::to_string(i % 4000) + " " +
           std::to_string(i / 4000 % 4000) + "l12 0l0 12z\" fill=\"#336699\"/>";
  }
  out += "</svg>";
  return out;
}

struct FakeServer {
  korvi::testing::TempDir dir;
  pid_t pid = -1;
  std::string base;
  FakeServer() {
    const fs::path script = dir / "server.py";
    std::ofstream(script) << kServer;
    const fs::path port = dir / "port";
    pid = fork();
    if (pid == 0) {
      execlp("python3", "python3", script.c_str(), port.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 200 && !fs::exists(port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::string text;
    std::ifstream(port) >> text;
    if (!text.empty()) base = "http://127.0.0.1:" + text;
  }
  ~FakeServer() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  fs::path body() const { return dir / "port.body"; }
};

// The run's own settings and data folders, set before anything reads them,
// so the user's own are never touched.
struct PrivateFolders {
  korvi::testing::TempDir dir;
  PrivateFolders() {
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  }
};
const PrivateFolders kFolders;

// The app-support server the native road asks: the fake.
struct Settings {
  explicit Settings(const std::string& base) {
    platform::mark_main_thread();
    platform::UserDefaults& defaults = platform::UserDefaults::shared();
    defaults.set("WexoFeedbackEndpoint", base);
    defaults.set("WexoFeedbackIngestKey", "0123456789abcdef0123456789abcdef");
    WexoAIPrefs::useStores({&defaults, std::make_shared<utilities::MemorySecretStore>(), &platform::HttpSession::shared(), 1});
  }
  ~Settings() { WexoAIPrefs::useStores({}); }
};

// One request through the console for the large document: its reply line,
// or what went wrong.
struct LargeRequest {
  std::shared_ptr<FixedDocument> engine = std::make_shared<FixedDocument>(large_document());
  brenlow::ai::WexoAIConsoleWindow window{engine, nullptr};
  std::shared_ptr<WexoAIConsoleVM> vm = WexoAIConsoleVM::make([] { return std::optional<fs::path>(); });
  std::optional<std::string> run() {
    vm->prompt.set("add a border");
    vm->send(&window);
    if (!platform::run_main_queue_until([&] { return !vm->busy(); }, std::chrono::seconds(120)))
      return "the request did not finish";
    if (vm->lines().back().text != "ok") return "no reply line: " + vm->lines().back().text;
    return std::nullopt;
  }
};

void BM_Request50MBDocument_Korvi(benchmark::State& state) {
  if (!korvi::testing::program_on_path("python3")) return state.SkipWithError("python3 is not installed");
  FakeServer server;
  if (server.base.empty()) return state.SkipWithError("the fake server did not start");
  Settings settings(server.base);
  LargeRequest request;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    if (std::optional<std::string> failure = request.run()) return state.SkipWithError(failure->c_str());
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}
BENCHMARK(BM_Request50MBDocument_Korvi)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Request50MBDocument_Curl(benchmark::State& state) {
  if (!korvi::testing::program_on_path("python3") || !korvi::testing::program_on_path("curl"))
    return state.SkipWithError("python3 or curl is not installed");
  FakeServer server;
  if (server.base.empty()) return state.SkipWithError("the fake server did not start");
  {
    // The Korvi road writes the body the peer sends.
    Settings settings(server.base);
    if (std::optional<std::string> failure = LargeRequest().run()) return state.SkipWithError(failure->c_str());
  }
  if (!fs::exists(server.body())) return state.SkipWithError("no request body was kept");
  korvi::bench::time_process(state, {"curl", "-s", "-o", "/dev/null", "-X", "POST", "-H",
                                     "Content-Type: application/json", "-H",
                                     "X-Api-Key: 0123456789abcdef0123456789abcdef", "--data-binary",
                                     "@" + server.body().string(), server.base + "/ai"});
}
BENCHMARK(BM_Request50MBDocument_Curl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

std::string transcript_text(int i) {
  return "Line " + std::to_string(i) + ": a small red circle at the top left with a thin \"black\" stroke";
}

void BM_Append100To10000LineTranscript_Korvi(benchmark::State& state) {
  korvi::testing::TempDir home;
  const fs::path document = home / "poster.svg";
  std::shared_ptr<WexoAIConsoleVM> vm = WexoAIConsoleVM::make([document] { return std::optional<fs::path>(document); });
  std::vector<WexoAIConsoleLine> start;
  for (int i = 0; i < kTranscriptLines; ++i)
    start.push_back(WexoAIConsoleLine::make(i % 2 ? WexoAIConsoleLine::Role::assistant : WexoAIConsoleLine::Role::user,
                                            transcript_text(i)));
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    state.PauseTiming();
    vm->set_lines(start);
    state.ResumeTiming();
    for (int i = 0; i < kAppends; ++i) vm->append_and_save(WexoAIConsoleLine::Role::user, transcript_text(i));
    WexoAIConsoleVM::flush_transcripts();
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
  const std::optional<fs::path> file = vm->transcript_url();
  if (!file || fs::file_size(*file) < 100000) return state.SkipWithError("the transcript was not written");
}
BENCHMARK(BM_Append100To10000LineTranscript_Korvi)->Unit(benchmark::kMillisecond);

void BM_Append100To10000LineTranscript_JSONLines(benchmark::State& state) {
  korvi::testing::TempDir home;
  const fs::path file = home / "transcript.jsonl";
  std::string start;
  for (int i = 0; i < kTranscriptLines; ++i)
    start += nlohmann::json{{"role", i % 2 ? "assistant" : "user"}, {"text", transcript_text(i)}}.dump() + "\n";
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    state.PauseTiming();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << start;
    state.ResumeTiming();
    for (int i = 0; i < kAppends; ++i) {
      const std::string line = nlohmann::json{{"role", "user"}, {"text", transcript_text(i)}}.dump() + "\n";
      const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      if (fd < 0 || ::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()) || ::fsync(fd) != 0)
        return state.SkipWithError("the line was not appended");
      ::close(fd);
    }
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}
BENCHMARK(BM_Append100To10000LineTranscript_JSONLines)->Unit(benchmark::kMillisecond);

}  // namespace
