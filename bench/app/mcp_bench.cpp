// The MCP server against the protocol's reference server, both driven by the
// MCP SDK's own client (mcp_driver.cjs) in the same run:
// - 1,000 "bq_get_document_info" and 1,000 "run_script" calls through
//   `Korvi --mcp-stdio` into a running Korvi (offscreen), against 1,000 calls
//   of @modelcontextprotocol/server-everything's "echo" (budget: p50 within
//   2 ms of the echo's, now that the client wakes on its reply's arrival;
//   p50_over_echo_ms says by how much, p50_echo_ratio and p95_echo_ratio
//   how many times the echo's);
// - a trivial script ("1+1") through run_script and the echo, in turns in
//   the same run (budget: p50 within 3 times the echo's);
// - cold start: spawning the stdio server to its first answered call
//   (budget: under 5 s), beside the reference server's;
// - describing a 500-layer document (budget: under 50 ms).
// CPU time per call: the stdio server's and the SDK client's (read by the
// driver) and the running Korvi's.
// Peak resident memory: the stdio servers' own (VmHWM, read by the driver),
// the running Korvi's beside ours, this process's for the description. The
// peers come from scripts/install-deps; without them the peer
// halves are skipped.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/mcp/mcp_document_tools.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "korvi_build_paths.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace std::chrono_literals;

const fs::path kPeers = "/usr/local/lib/korvi-peers";

fs::path everything_server() {
  return kPeers / "node_modules/@modelcontextprotocol/server-everything/dist/index.js";
}

bool sdk_installed() {
  return korvi::testing::program_on_path("node") && fs::exists(kPeers / "node_modules/@modelcontextprotocol/sdk");
}

// User and system CPU time in microseconds.
double cpu_us(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t end = text.rfind(')');
  if (end == std::string::npos) return 0;
  std::istringstream fields(text.substr(end + 2));
  std::string field;
  long long ticks = 0;
  for (int i = 0; i < 13 && fields >> field; ++i) {
    long long value = 0;
    if (i >= 11 && std::from_chars(field.data(), field.data() + field.size(), value).ec == std::errc()) ticks += value;
  }
  return static_cast<double>(ticks) * 1e6 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

long vm_hwm_kb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// A running Korvi in a private home, its bridge on, with one document open.
class RunningKorvi {
 public:
  RunningKorvi() {
    for (const fs::path& dir : {data(), config() / "Korvi", dir_.path() / "tmp", dir_.path() / "run"}) {
      fs::create_directories(dir);
      ::chmod(dir.c_str(), 0700);
    }
    platform::UserDefaults store(config() / "Korvi" / "defaults.json");
    store.set("WexoMCPExternalControl", true);
    pid_ = ::fork();
    if (pid_ == 0) {
      const int quiet = ::open("/dev/null", O_RDWR);
      ::dup2(quiet, 0);
      ::dup2(quiet, 1);
      ::dup2(quiet, 2);
      ::close_range(3, ~0U, 0);
      std::vector<std::string> env = environment();
      std::vector<char*> vars;
      for (std::string& e : env) vars.push_back(e.data());
      vars.push_back(nullptr);
      char* args[] = {const_cast<char*>(KORVI_EXECUTABLE), nullptr};
      ::execve(args[0], args, vars.data());
      ::_exit(127);
    }
    const auto give_up = std::chrono::steady_clock::now() + 60s;
    while (!fs::exists(data() / "Korvi" / "WexoMCPBridge" / "host.alive")) {
      if (std::chrono::steady_clock::now() > give_up) return;
      std::this_thread::sleep_for(50ms);
    }
    alive_ = true;
  }
  ~RunningKorvi() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool alive() const { return alive_; }
  pid_t pid() const { return pid_; }
  std::vector<std::string> environment() const {
    const fs::path home = dir_.path();
    return {"HOME=" + home.string(),
            "XDG_DATA_HOME=" + data().string(),
            "XDG_CONFIG_HOME=" + config().string(),
            "XDG_CACHE_HOME=" + (home / "cache").string(),
            "XDG_RUNTIME_DIR=" + (home / "run").string(),
            "TMPDIR=" + (home / "tmp").string(),
            "QT_QPA_PLATFORM=offscreen",
            "PATH=/usr/bin:/bin"};
  }

 private:
  fs::path data() const { return dir_.path() / "data"; }
  fs::path config() const { return dir_.path() / "config"; }

  korvi::testing::TempDir dir_;
  pid_t pid_ = -1;
  bool alive_ = false;
};

// One driver run's findings; a "failure" key when it did not get through.
json drive(const json& spec, const std::vector<std::string>& server, const std::vector<std::string>& env) {
  std::vector<std::string> argv = {"node", std::string(KORVI_APP_BENCH_DIR) + "/mcp_driver.cjs", kPeers.string(),
                                   spec.dump()};
  argv.insert(argv.end(), server.begin(), server.end());
  std::string output, error;
  const bool ran = korvi::testing::run_program_output(argv, &output, env, &error);
  json found = json::parse(output, nullptr, false);
  if (!found.is_object()) found = json::object();
  if (!ran && !found.contains("failure")) found["failure"] = error;
  return found;
}

RunningKorvi* korvi_app(benchmark::State& state) {
  static std::unique_ptr<RunningKorvi> app;
  static bool tried = false;
  if (!tried) {
    tried = true;
    app = std::make_unique<RunningKorvi>();
    if (app->alive()) {
      const json made = drive({{"tool", "bq_new_document"}, {"arguments", {{"width", 800}, {"height", 600}}}},
                              {KORVI_EXECUTABLE, "--mcp-stdio"}, app->environment());
      if (made.contains("failure")) app.reset();
    } else {
      app.reset();
    }
  }
  if (!app) state.SkipWithError("Korvi did not start its bridge with a document");
  return app.get();
}

std::vector<std::string> peer_environment() {
  return {"HOME=/nonexistent", "PATH=/usr/bin:/bin"};
}

double g_echo_p50_ms = -1;
double g_echo_p95_ms = -1;

void report(benchmark::State& state, const json& found, double seconds) {
  state.SetIterationTime(seconds);
  state.counters["p50_ms"] = found.value("p50_ms", 0.0);
  state.counters["p90_ms"] = found.value("p90_ms", 0.0);
  state.counters["p95_ms"] = found.value("p95_ms", 0.0);
  state.counters["p99_ms"] = found.value("p99_ms", 0.0);
  state.counters["server_peak_rss_MiB"] = found.value("server_peak_kb", 0.0) / 1024.0;
  const double calls = std::max(1.0, found.value("calls", 1.0));
  state.counters["server_cpu_us_per_call"] = found.value("server_cpu_us", 0.0) / calls;
  state.counters["client_cpu_us_per_call"] = found.value("client_cpu_us", 0.0) / calls;
}

void calls_through_korvi(benchmark::State& state, const char* tool, const json& arguments) {
  if (!sdk_installed()) {
    state.SkipWithError("the MCP SDK is not installed (scripts/install-deps)");
    return;
  }
  RunningKorvi* app = korvi_app(state);
  if (!app) return;
  json found;
  double host_cpu = 0;
  for (auto _ : state) {
    const double before = cpu_us(app->pid());
    found = drive({{"tool", tool}, {"arguments", arguments}, {"count", 1000}}, {KORVI_EXECUTABLE, "--mcp-stdio"},
                  app->environment());
    host_cpu = cpu_us(app->pid()) - before;
    if (found.contains("failure")) {
      state.SkipWithError(found["failure"].get<std::string>().c_str());
      return;
    }
    report(state, found, found.value("total_ms", 0.0) / 1000.0);
  }
  // The running Korvi's, for the whole run (its few set-up calls included).
  state.counters["host_cpu_us_per_call"] = host_cpu / std::max(1.0, found.value("calls", 1.0));
  state.counters["host_peak_rss_MiB"] = double(vm_hwm_kb(app->pid())) / 1024.0;
  if (g_echo_p50_ms > 0) {
    state.counters["p50_over_echo_ms"] = found.value("p50_ms", 0.0) - g_echo_p50_ms;
    state.counters["p50_echo_ratio"] = found.value("p50_ms", 0.0) / g_echo_p50_ms;
  }
  if (g_echo_p95_ms > 0) state.counters["p95_echo_ratio"] = found.value("p95_ms", 0.0) / g_echo_p95_ms;
}

void BM_MCPEcho1000Peer(benchmark::State& state) {
  if (!sdk_installed() || !fs::exists(everything_server())) {
    state.SkipWithError("server-everything is not installed (scripts/install-deps)");
    return;
  }
  for (auto _ : state) {
    const json found = drive({{"tool", "echo"}, {"arguments", {{"message", "korvi"}}}, {"count", 1000}},
                             {"node", everything_server().string(), "stdio"}, peer_environment());
    if (found.contains("failure")) {
      state.SkipWithError(found["failure"].get<std::string>().c_str());
      return;
    }
    report(state, found, found.value("total_ms", 0.0) / 1000.0);
    g_echo_p50_ms = found.value("p50_ms", 0.0);
    g_echo_p95_ms = found.value("p95_ms", 0.0);
  }
}

void BM_MCPDocumentInfo1000(benchmark::State& state) {
  calls_through_korvi(state, "bq_get_document_info", json::object());
}

void BM_MCPScript1000(benchmark::State& state) {
  calls_through_korvi(state, "run_script", {{"code", "'bench ' + (20 + 22)"}});
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A trivial script's calls into the running Korvi and the echo's, in turns
// (ours, echo, ours, echo ...) so that the machine's other load falls on
// both alike; the medians of the rounds' p50 and p90 (budget: p50 within
// 3 times the echo's).
void BM_MCPTrivialScriptAgainstEcho(benchmark::State& state) {
  if (!sdk_installed() || !fs::exists(everything_server())) {
    state.SkipWithError("the MCP SDK or server-everything is not installed (scripts/install-deps)");
    return;
  }
  RunningKorvi* app = korvi_app(state);
  if (!app) return;
  constexpr int kRounds = 7;
  constexpr int kCalls = 300;
  std::vector<double> ours_p50, ours_p90, echo_p50, echo_p90;
  double ours_kb = 0, echo_kb = 0;
  for (auto _ : state) {
    double seconds = 0;
    for (int round = 0; round < kRounds; ++round) {
      const json ours = drive({{"tool", "run_script"}, {"arguments", {{"code", "1+1"}}}, {"count", kCalls}},
                              {KORVI_EXECUTABLE, "--mcp-stdio"}, app->environment());
      const json echo = drive({{"tool", "echo"}, {"arguments", {{"message", "korvi"}}}, {"count", kCalls}},
                              {"node", everything_server().string(), "stdio"}, peer_environment());
      for (const json* found : {&ours, &echo}) {
        if (found->contains("failure")) {
          state.SkipWithError((*found)["failure"].get<std::string>().c_str());
          return;
        }
      }
      ours_p50.push_back(ours.value("p50_ms", 0.0));
      ours_p90.push_back(ours.value("p90_ms", 0.0));
      echo_p50.push_back(echo.value("p50_ms", 0.0));
      echo_p90.push_back(echo.value("p90_ms", 0.0));
      ours_kb = std::max(ours_kb, ours.value("server_peak_kb", 0.0));
      echo_kb = std::max(echo_kb, echo.value("server_peak_kb", 0.0));
      seconds += ours.value("total_ms", 0.0) / 1000.0;
    }
    state.SetIterationTime(seconds);
  }
  const double p50 = median(ours_p50), p90 = median(ours_p90);
  const double echo50 = median(echo_p50), echo90 = median(echo_p90);
  state.counters["p50_ms"] = p50;
  state.counters["p90_ms"] = p90;
  state.counters["echo_p50_ms"] = echo50;
  state.counters["echo_p90_ms"] = echo90;
  state.counters["p50_echo_ratio"] = echo50 > 0 ? p50 / echo50 : 0;
  state.counters["p90_echo_ratio"] = echo90 > 0 ? p90 / echo90 : 0;
  state.counters["server_peak_rss_MiB"] = ours_kb / 1024.0;
  state.counters["echo_peak_rss_MiB"] = echo_kb / 1024.0;
  state.counters["host_peak_rss_MiB"] = double(vm_hwm_kb(app->pid())) / 1024.0;
}

// Spawning the server to its first answered call, as the driver times it
// (node's own start is not counted).
void time_cold_start(benchmark::State& state, const json& spec, const std::vector<std::string>& server,
                     const std::vector<std::string>& env) {
  json found;
  for (auto _ : state) {
    found = drive(spec, server, env);
    if (found.contains("failure")) {
      state.SkipWithError(found["failure"].get<std::string>().c_str());
      return;
    }
    state.SetIterationTime(found.value("cold_ms", 0.0) / 1000.0);
  }
  state.counters["server_peak_rss_MiB"] = found.value("server_peak_kb", 0.0) / 1024.0;
}

void BM_MCPColdStart(benchmark::State& state) {
  if (!sdk_installed()) {
    state.SkipWithError("the MCP SDK is not installed (scripts/install-deps)");
    return;
  }
  RunningKorvi* app = korvi_app(state);
  if (!app) return;
  time_cold_start(state, {{"tool", "bq_get_document_info"}, {"arguments", {{"include_history", false}}}},
                  {KORVI_EXECUTABLE, "--mcp-stdio"}, app->environment());
}

void BM_MCPColdStartPeer(benchmark::State& state) {
  if (!sdk_installed() || !fs::exists(everything_server())) {
    state.SkipWithError("server-everything is not installed (scripts/install-deps)");
    return;
  }
  time_cold_start(state, {{"tool", "echo"}, {"arguments", {{"message", "korvi"}}}},
                  {"node", everything_server().string(), "stdio"}, peer_environment());
}

// The description of a 500-layer document with its history, as the answer's
// text (the tool's reply is that JSON).
void BM_MCPDescribe500Layers(benchmark::State& state) {
  platform::mark_main_thread();
  auto model = skiabridge::WexoDivuzModel::create();
  std::string error;
  if (!model->files().newDocumentWithWidth(256, 256, 72, 3, 0, 0xFFFFFF, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  while (model->layerCount() < 500) {
    if (model->layers().newLayer("Layer " + std::to_string(model->layerCount()), "normal", 200, &error) == 0) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  korvi::testing::reset_peak_rss();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = brenlow::mcp_describe_document(*model, {"Layers", ""}, json::object()).dump();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["layers"] = double(model->layerCount());
  state.counters["answer_KiB"] = double(bytes) / 1024.0;
  state.counters["peak_rss_MiB"] = double(korvi::testing::peak_rss_kb()) / 1024.0;
  platform::drain_main_queue();
}

}  // namespace

// The echo first, so the calls into Korvi can say how far their p50 is from it.
BENCHMARK(BM_MCPEcho1000Peer)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MCPDocumentInfo1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MCPScript1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MCPTrivialScriptAgainstEcho)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MCPColdStart)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MCPColdStartPeer)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MCPDescribe500Layers)->Unit(benchmark::kMillisecond);
