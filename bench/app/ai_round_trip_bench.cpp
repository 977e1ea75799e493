// A script writer's completion round trip to a loopback fake of the
// Anthropic Messages route, against `curl` posting the same body with the
// same headers in the same run (aim: within 1.2×). The Korvi run goes the
// console's road: `send` on the main thread, the request on a thread of its
// own, the reply landing through the main queue; "main_blocked_ms" is the
// longest the main thread spent inside one of its turns (send, or the
// landing of the reply), which must stay far below the round trip. The
// server is a python3 process, so the peak resident memory beside each time
// is the client's own.
#include <benchmark/benchmark.h>

#include <csignal>
#include <fstream>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "Brenlow/models/ai/WexoAIPrefs.h"
#include "Brenlow/models/scripts/WexoAIScriptConsoleVM.h"
#include "Brenlow/models/scripts/ai_script_request.h"
#include "bench/raster-formats/process_timing.h"
#include "packages/utilities/app-support/secret_store.h"
#include "platform/http_session.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

// Answers every POST with a reply carrying a 4 KB script and keeps the
// first request's body for the peer.
constexpr const char* kServer = R"(import http.server, json, sys, os
script = '#target illustrator\nvar doc = app.activeDocument;\n' + ''.join(
    'doc.pathItems.rectangle(%d, 0, 10, 10);\n' % i for i in range(120))
reply = json.dumps({'content': [{'type': 'text', 'text': json.dumps(
    {'name': 'Grid', 'source': script, 'message': 'Draws a grid.'})}], 'stop_reason': 'end_turn'}).encode()
class H(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    def log_message(self, *a): pass
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', '0')))
        if not os.path.exists(sys.argv[1] + '.body'):
            open(sys.argv[1] + '.body', 'wb').write(body)
        # Headers and body in one write, so that the fake's own Nagle wait
        # is no part of either client's time.
        self.send_response(200); self.send_header('Content-Type', 'application/json')
        self.send_header('Content-Length', str(len(reply)))
        self._headers_buffer.append(b'\r\n')
        self.wfile.write(b''.join(self._headers_buffer) + reply); self._headers_buffer = []
s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), H)
open(sys.argv[1] + '.tmp', 'w').write(str(s.server_address[1])); os.rename(sys.argv[1] + '.tmp', sys.argv[1])
s.serve_forever()
)";

struct Fixture {
  korvi::testing::TempDir dir;
  std::string port;
  pid_t pid = -1;
  std::unique_ptr<platform::UserDefaults> defaults;

  Fixture() {
    std::ofstream(dir / "server.py") << kServer;
    defaults = std::make_unique<platform::UserDefaults>(dir / "defaults.json");
    if (!korvi::testing::program_on_path("python3")) return;
    pid = ::fork();
    if (pid == 0) {
      ::execlp("python3", "python3", (dir / "server.py").c_str(), (dir / "port").c_str(), nullptr);
      ::_exit(127);
    }
    for (int i = 0; i < 400 && port.empty(); ++i) {
      std::ifstream in(dir / "port");
      std::getline(in, port);
      if (port.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    const std::string base = "http://127.0.0.1:" + port;
    defaults->set("WexoAIBaseURL.claude", base);
    defaults->set("WexoAIProvider", "claude");
    // A fresh model resolution, so that a round trip is one request.
    defaults->set("WexoAIResolvedModel.claude", "claude-bench");
    defaults->set("WexoAIResolvedModelAt.claude",
                  std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
    auto secrets = std::make_shared<utilities::MemorySecretStore>();
    brenlow::ai::WexoAIPrefs::useStores({defaults.get(), secrets, &platform::HttpSession::shared(), 1});
    brenlow::ai::WexoAIPrefs::storeKey(brenlow::ai::WexoAIPrefs::Provider::claude, "sk-ant-bench");
  }
  ~Fixture() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
  std::string url() const { return "http://127.0.0.1:" + port + "/v1/messages"; }
  static Fixture& shared() {
    static Fixture fixture;
    return fixture;
  }
};

void BM_AIScriptRoundTrip_Korvi(benchmark::State& state) {
  Fixture& f = Fixture::shared();
  if (f.port.empty()) return state.SkipWithError("python3 is missing");
  platform::mark_main_thread();
  std::shared_ptr<brenlow::WexoAIScriptConsoleVM> vm = brenlow::WexoAIScriptConsoleVM::make();
  // One untimed request first: the prompt's one-time building and the
  // connection's first use are no part of a round trip.
  vm->prompt = "warm up";
  vm->send();
  platform::run_main_queue_until([&] { return !vm->busy; }, std::chrono::seconds(30));
  korvi::testing::reset_peak_rss();
  double blocked = 0;
  for (auto _ : state) {
    vm->clear_session();
    vm->prompt = "Draw a grid of squares";
    const auto before = std::chrono::steady_clock::now();
    vm->send();
    blocked = std::max(blocked, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
    while (vm->busy) {
      const auto turn = std::chrono::steady_clock::now();
      if (platform::drain_main_queue() == 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        continue;
      }
      blocked = std::max(blocked, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - turn).count());
    }
    if (!vm->draft) return state.SkipWithError("the reply gave no draft");
  }
  state.counters["main_blocked_ms"] = blocked;
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}
BENCHMARK(BM_AIScriptRoundTrip_Korvi)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_AIScriptRoundTrip_Curl(benchmark::State& state) {
  Fixture& f = Fixture::shared();
  if (f.port.empty()) return state.SkipWithError("python3 is missing");
  if (!korvi::testing::program_on_path("curl")) return state.SkipWithError("curl is not installed");
  const std::filesystem::path body = f.dir / "port.body";
  if (!std::filesystem::exists(body)) return state.SkipWithError("run the Korvi round trip first: it records the body");
  korvi::bench::time_process(state, {"curl", "-sS", "--fail", "-o", "/dev/null", "-H", "Content-Type: application/json",
                                     "-H", "x-api-key: sk-ant-bench", "-H", "anthropic-version: 2023-06-01",
                                     "--data-binary", "@" + body.string(), f.url()});
}
BENCHMARK(BM_AIScriptRoundTrip_Curl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace
