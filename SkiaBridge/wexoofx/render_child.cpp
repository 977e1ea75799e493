#include "SkiaBridge/wexoofx/render_child.h"

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include <nlohmann/json.hpp>

#include "SkiaBridge/wexoofx/effect.h"
#include "SkiaBridge/wexoofx/message_store.h"
#include "SkiaBridge/wexoofx/registry.h"
#include "SkiaBridge/wexoofx/trace.h"
#include "platform/worker_pool.h"

namespace wexoofx {

namespace {

// What the child says back (its sentence, log lines and the plug-in's
// messages) fits in this; longer reports lose their log lines first.
constexpr std::size_t kReportBytes = std::size_t{1} << 20;

struct Report {
  // 1 once the report and the pixels are written.
  std::atomic<std::uint32_t> finished;
  // The parent's cancel flag, which the child's abortRender answers from.
  std::atomic<bool> cancelled;
  std::uint32_t size;
  char text[kReportBytes];
};

constexpr std::size_t kPixelOffset = (sizeof(Report) + 63) / 64 * 64;

// One shared anonymous mapping: the report, then the pixels.
class SharedBlock {
 public:
  explicit SharedBlock(std::size_t floats) : bytes_(kPixelOffset + floats * sizeof(float)) {
    void* at = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    base_ = at == MAP_FAILED ? nullptr : static_cast<char*>(at);
    if (base_) new (base_) Report{};
  }
  ~SharedBlock() {
    if (base_) ::munmap(base_, bytes_);
  }
  SharedBlock(const SharedBlock&) = delete;
  SharedBlock& operator=(const SharedBlock&) = delete;

  bool ok() const { return base_ != nullptr; }
  Report& report() { return *reinterpret_cast<Report*>(base_); }
  float* pixels() { return reinterpret_cast<float*>(base_ + kPixelOffset); }

 private:
  std::size_t bytes_;
  char* base_ = nullptr;
};

// The child has only the forking thread, whose locks now carry a thread id
// that no longer exists, and possibly locks other threads held: every host
// lock starts afresh there.
void renew_host_locks() {
  new (&instance_mutex) std::recursive_mutex();
  new (&registry_mutex) std::recursive_mutex();
  new (&trace_mutex) std::recursive_mutex();
  new (&message_mutex) std::mutex();
}

[[noreturn]] void run_child(Report& report, float* pixels, const std::string& plugin_id,
                            const std::function<std::string(float*, RenderOutcome&)>& render) {
  renew_host_locks();
  platform::SerialBandsScope serial;
  RenderCancelScope cancel(&report.cancelled);
  // Nobody can be asked from a copy of the process.
  set_question_hook(nullptr);
  nlohmann::json log = nlohmann::json::array();
  set_host_log([&log](const std::string& line) { log.push_back(line); });
  std::uint64_t serial_before = 0;
  {
    std::lock_guard lock(message_mutex);
    serial_before = message_serial;
  }
  RenderOutcome outcome;
  std::string error;
  try {
    error = render(pixels, outcome);
  } catch (const std::exception& e) {
    error = std::string("the render failed: ") + e.what();
  } catch (...) {
    error = "the render failed";
  }
  nlohmann::json messages = nlohmann::json::array();
  for (const MessageRecord& m : messages_since(plugin_id, serial_before))
    messages.push_back({m.plugin_id, m.type, m.message_id, m.text, m.persistent});
  const PixelRect& d = outcome.defined;
  nlohmann::json said = {{"error", error},
                         {"defined", {d.x1, d.y1, d.x2, d.y2}},
                         {"refused_create", outcome.refused_create},
                         {"frame_counter", frame_counter.load()},
                         {"messages", messages},
                         {"log", log}};
  auto text = [&] { return said.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); };
  std::string written = text();
  if (written.size() > kReportBytes) {
    said["log"] = nlohmann::json::array({"(the render's log lines were too long to keep)"});
    written = text();
  }
  if (written.size() > kReportBytes) {
    said["messages"] = nlohmann::json::array();
    said["error"] = error.substr(0, 4096);
    written = text();
  }
  if (written.size() <= kReportBytes) {
    std::memcpy(report.text, written.data(), written.size());
    report.size = static_cast<std::uint32_t>(written.size());
    report.finished.store(1, std::memory_order_release);
  }
  // No exit handlers and no flushing of buffers the parent also holds.
  ::_exit(0);
}

// A child that has used no CPU for this long sleeps on a lock another
// thread held at the fork (a copy can inherit one halfway through): it will
// never go on, so it is ended and the render tried once more.
constexpr int kStalledMs = 5000;

// The child's CPU time so far (every thread), in clock ticks; -1 unknown.
long long cpu_ticks(pid_t pid) {
  std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (!f) return -1;
  char buffer[1024];
  const std::size_t n = std::fread(buffer, 1, sizeof(buffer) - 1, f);
  std::fclose(f);
  buffer[n] = '\0';
  // Fields after the command name, which ends at the last ')'.
  const char* p = std::strrchr(buffer, ')');
  if (!p) return -1;
  long long utime = 0, stime = 0;
  int field = 2;
  for (const char* c = p + 1; *c && field < 15; ++c) {
    if (*c != ' ') continue;
    ++field;
    if (field == 14) utime = std::strtoll(c + 1, nullptr, 10);
    if (field == 15) stime = std::strtoll(c + 1, nullptr, 10);
  }
  return utime + stime;
}

// Waits for the child, passing the cancel flag on: the plug-in decides, as
// it would in this process, whether it stops. True when the child stalled
// and was ended.
bool wait_for(pid_t pid, int* status, Report& report) {
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  long long last_ticks = -1;
  auto last_progress = std::chrono::steady_clock::now();
  bool stalled = false;
  for (;;) {
    const pid_t done = ::waitpid(pid, status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) break;
    if (render_cancelled()) report.cancelled.store(true);
    const long long ticks = cpu_ticks(pid);
    const auto now = std::chrono::steady_clock::now();
    if (ticks != last_ticks) {
      last_ticks = ticks;
      last_progress = now;
    } else if (!stalled && now - last_progress > std::chrono::milliseconds(kStalledMs)) {
      stalled = true;
      ::kill(pid, SIGKILL);
    }
    if (pidfd >= 0) {
      pollfd watch{pidfd, POLLIN, 0};
      ::poll(&watch, 1, 20);
    } else {
      ::usleep(2000);
    }
  }
  if (pidfd >= 0) ::close(pidfd);
  return stalled;
}

}  // namespace

std::string render_apart(const std::string& plugin_id, const std::string& plugin_label, float* pixels,
                         std::size_t floats, RenderOutcome& outcome,
                         const std::function<std::string(float* pixels, RenderOutcome& outcome)>& render) {
  if (!fits_in_memory(static_cast<std::uint64_t>(floats) * sizeof(float) + kPixelOffset))
    return "not enough memory for the OpenFX pixel buffers";
  SharedBlock block(floats);
  if (!block.ok()) return "not enough memory for the OpenFX pixel buffers";
  std::memcpy(block.pixels(), pixels, floats * sizeof(float));
  block.report().cancelled.store(render_cancelled());
  Report& report = block.report();
  int status = 0;
  for (int attempt = 0;; ++attempt) {
    pid_t pid = -1;
    {
      // Held across the fork so that no other thread is halfway through what
      // they guard when the copy is taken.
      std::lock_guard traces(trace_mutex);
      std::lock_guard messages(message_mutex);
      pid = ::fork();
      if (pid == 0) run_child(block.report(), block.pixels(), plugin_id, render);
    }
    if (pid < 0) return std::string("The plug-in's render could not be started (") + std::strerror(errno) + ").";
    if (!wait_for(pid, &status, report)) break;
    if (attempt == 1) {
      return "The plug-in \u201C" + plugin_label + "\u201D stopped responding while it rendered; the picture is unchanged.";
    }
    // The pixels are still the caller's: the stalled copy wrote nothing back.
    std::memcpy(block.pixels(), pixels, floats * sizeof(float));
  }
  const bool finished = report.finished.load(std::memory_order_acquire) == 1 && WIFEXITED(status) &&
                        WEXITSTATUS(status) == 0;
  if (!finished) {
    // A sanitizer or the plug-in itself may end the child instead of a signal.
    const std::string how = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                : "exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    const std::string sentence =
        "The plug-in \u201C" + plugin_label + "\u201D crashed while it rendered (" + how + "); the picture is unchanged.";
    host_log("render " + plugin_id + ": " + sentence);
    return sentence;
  }
  const nlohmann::json said = nlohmann::json::parse(std::string_view(report.text, report.size), nullptr, false);
  if (!said.is_object()) return "The plug-in's render sent back no report; the picture is unchanged.";
  if (auto log = said.find("log"); log != said.end() && log->is_array())
    for (const auto& line : *log)
      if (line.is_string()) host_log(line.get<std::string>());
  if (auto messages = said.find("messages"); messages != said.end() && messages->is_array())
    for (const auto& m : *messages)
      if (m.is_array() && m.size() == 5 && m[0].is_string() && m[1].is_string() && m[2].is_string() &&
          m[3].is_string() && m[4].is_boolean())
        store_message(m[0].get<std::string>(), m[1].get<std::string>(), m[2].get<std::string>(),
                      m[3].get<std::string>(), m[4].get<bool>());
  if (auto d = said.find("defined"); d != said.end() && d->is_array() && d->size() == 4 && (*d)[0].is_number_integer())
    outcome.defined = {(*d)[0].get<int>(), (*d)[1].get<int>(), (*d)[2].get<int>(), (*d)[3].get<int>()};
  // The diagnostic frame clock advances here as it did there.
  if (auto frames = said.find("frame_counter"); frames != said.end() && frames->is_number_unsigned())
    frame_counter.store(frames->get<std::uint64_t>());
  if (auto refused = said.find("refused_create"); refused != said.end() && refused->is_number_integer())
    outcome.refused_create = refused->get<int>();
  std::memcpy(pixels, block.pixels(), floats * sizeof(float));
  auto error = said.find("error");
  return error != said.end() && error->is_string() ? error->get<std::string>() : std::string();
}

}  // namespace wexoofx
