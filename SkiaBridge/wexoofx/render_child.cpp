#include "SkiaBridge/wexoofx/render_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SkiaBridge/wexoofx/effect.h"
#include "SkiaBridge/wexoofx/message_store.h"
#include "SkiaBridge/wexoofx/plugin_scan.h"
#include "SkiaBridge/wexoofx/render_stage.h"
#include "SkiaBridge/wexoofx/trace.h"
#include "platform/numbers.h"

extern char** environ;

namespace wexoofx {

namespace {

// What the child says back (its sentence, log lines and the plug-in's
// messages) fits in this; longer reports lose their log lines first.
constexpr std::size_t kReportBytes = std::size_t{1} << 20;
// The request carries the caller's values; more than this is no request.
constexpr std::size_t kRequestBytes = std::size_t{64} << 20;
constexpr std::uint32_t kBlockMagic = 0x4b4f4652;  // "KOFR"
// The block's descriptor in the child.
constexpr int kChildBlockFd = 3;

struct Header {
  std::uint32_t magic;
  // 1 once the child runs its render; a program without the child mode
  // never sets it.
  std::atomic<std::uint32_t> started;
  // 1 once the report and the pixels are written.
  std::atomic<std::uint32_t> finished;
  // The parent's cancel flag, which the child's abortRender answers from.
  std::atomic<bool> cancelled;
  // The RenderStage the child has reached.
  std::atomic<std::uint32_t> stage;
  std::uint64_t text_capacity;
  // The request's bytes, then the report's.
  std::uint64_t text_size;
  std::uint64_t floats;
};

constexpr std::size_t kTextOffset = (sizeof(Header) + 63) / 64 * 64;

std::size_t pixel_offset(std::uint64_t text_capacity) { return (kTextOffset + text_capacity + 63) / 64 * 64; }

// One shared memory file: the header, the request (then the report) and the
// pixels. The parent makes it; the child maps the one it was given.
class SharedBlock {
 public:
  SharedBlock() = default;
  ~SharedBlock() {
    if (base_) ::munmap(base_, bytes_);
    if (fd_ >= 0) ::close(fd_);
  }
  SharedBlock(const SharedBlock&) = delete;
  SharedBlock& operator=(const SharedBlock&) = delete;

  bool make(std::uint64_t text_capacity, std::uint64_t floats) {
    bytes_ = pixel_offset(text_capacity) + floats * sizeof(float);
    fd_ = static_cast<int>(::syscall(SYS_memfd_create, "korvi-ofx-render", MFD_CLOEXEC));
    // The child finds the block at kChildBlockFd, so the standard streams
    // and that number itself stay free.
    if (fd_ >= 0 && fd_ <= kChildBlockFd) {
      const int moved = ::fcntl(fd_, F_DUPFD_CLOEXEC, kChildBlockFd + 1);
      ::close(fd_);
      fd_ = moved;
    }
    if (fd_ < 0 || ::ftruncate(fd_, static_cast<off_t>(bytes_)) != 0 || !map()) return false;
    new (base_) Header{kBlockMagic, {0}, {0}, {false}, {0}, text_capacity, 0, floats};
    return true;
  }

  // The child's side: the block its parent made, checked before it is read.
  // Only the mapping is kept: what a plug-in writes to its descriptors
  // never reaches the block.
  bool adopt(int fd) {
    fd_ = fd;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || st.st_size < static_cast<off_t>(kTextOffset)) return false;
    bytes_ = static_cast<std::size_t>(st.st_size);
    const bool mapped = map();
    ::close(fd_);
    fd_ = -1;
    if (!mapped) return false;
    const Header& h = header();
    if (h.magic != kBlockMagic || h.text_capacity > bytes_ || h.text_size > h.text_capacity) return false;
    const std::size_t pixels_at = pixel_offset(h.text_capacity);
    return pixels_at <= bytes_ && h.floats <= (bytes_ - pixels_at) / sizeof(float);
  }

  int fd() const { return fd_; }
  Header& header() { return *reinterpret_cast<Header*>(base_); }
  char* text() { return base_ + kTextOffset; }
  std::string_view text_view() { return {text(), static_cast<std::size_t>(header().text_size)}; }
  float* pixels() { return reinterpret_cast<float*>(base_ + pixel_offset(header().text_capacity)); }

 private:
  bool map() {
    void* at = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    base_ = at == MAP_FAILED ? nullptr : static_cast<char*>(at);
    return base_ != nullptr;
  }

  int fd_ = -1;
  std::size_t bytes_ = 0;
  char* base_ = nullptr;
};

nlohmann::json view_json(const std::optional<RenderView>& view) {
  if (!view) return nullptr;
  return {view->full_width, view->full_height, view->origin_x, view->origin_y, view->scale};
}

std::optional<RenderView> view_from(const nlohmann::json& json) {
  if (!json.is_array() || json.size() != 5) return std::nullopt;
  for (const auto& v : json)
    if (!v.is_number()) return std::nullopt;
  return RenderView{json[0].get<double>(), json[1].get<double>(), json[2].get<double>(), json[3].get<double>(),
                    json[4].get<double>()};
}

// Writes the report into the block; the pixels are already there.
void write_report(SharedBlock& block, const std::string& error, const RenderOutcome& outcome,
                  const std::string& plugin_id, std::uint64_t serial_before, const nlohmann::json& log) {
  nlohmann::json messages = nlohmann::json::array();
  for (const MessageRecord& m : messages_since(plugin_id, serial_before))
    messages.push_back({m.plugin_id, m.type, m.message_id, m.text, m.persistent});
  // The trace's answers and missing features, which the probe reads there.
  nlohmann::json actions = nlohmann::json::object();
  nlohmann::json features = nlohmann::json::array();
  {
    std::lock_guard lock(trace_mutex);
    if (auto answers = action_status_log.find(plugin_id); answers != action_status_log.end())
      for (const auto& [action, answer] : answers->second) actions[action] = answer;
  }
  for (const auto& [feature, action] : missing_features(plugin_id)) features.push_back({feature, action});
  const PixelRect& d = outcome.defined;
  nlohmann::json said = {{"error", error},
                         {"defined", {d.x1, d.y1, d.x2, d.y2}},
                         {"refused_create", outcome.refused_create},
                         {"frame_counter", frame_counter.load()},
                         {"messages", messages},
                         {"actions", actions},
                         {"features", features},
                         {"log", log}};
  const std::size_t capacity = static_cast<std::size_t>(block.header().text_capacity);
  auto text = [&] { return said.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); };
  std::string written = text();
  if (written.size() > capacity) {
    said["log"] = nlohmann::json::array({"(the render's log lines were too long to keep)"});
    written = text();
  }
  if (written.size() > capacity) {
    said["messages"] = nlohmann::json::array();
    said["features"] = nlohmann::json::array();
    said["error"] = error.substr(0, 4096);
    written = text();
  }
  if (written.size() > capacity) return;
  std::memcpy(block.text(), written.data(), written.size());
  block.header().text_size = written.size();
  block.header().finished.store(1, std::memory_order_release);
}

[[noreturn]] void run_child(int fd) {
  // A child whose parent is gone has nobody to render for.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() == 1) ::_exit(3);
  SharedBlock block;
  if (!block.adopt(fd)) ::_exit(3);
  block.header().started.store(1, std::memory_order_release);
  publish_render_stages(&block.header().stage);
  const nlohmann::json request = nlohmann::json::parse(block.text_view(), nullptr, false);
  if (!request.is_object()) ::_exit(3);
  const std::string plugin_id = request.value("identifier", std::string());
  const std::string label = request.value("label", plugin_id);
  const int width = request.value("width", 0), height = request.value("height", 0);
  if (width < 1 || height < 1 ||
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4 != block.header().floats)
    ::_exit(3);
  read_trace_switch();
  if (const bool trace = request.value("trace", trace_enabled); trace != trace_enabled) set_trace_enabled(trace);
  pre_widening_mode = request.value("pre_widening", false);
  frame_counter.store(request.value("frame_counter", std::uint64_t{0}));
  RenderCancelScope cancel(&block.header().cancelled);
  // Nobody can be asked from the child.
  set_question_hook(nullptr);
  nlohmann::json log = nlohmann::json::array();
  RenderOutcome outcome;
  outcome.defined = {0, 0, width, height};
  std::string error;
  std::uint64_t serial_before = 0;
  try {
    std::string why;
    const FoundPlugin* found = describe_for_render(request.value("bundle", std::string()), plugin_id, &why);
    // What the plug-in said as it was described, the parent's scan heard already.
    {
      std::lock_guard lock(message_mutex);
      serial_before = message_serial;
    }
    set_host_log([&log](const std::string& line) { log.push_back(line); });
    if (!found) {
      error = "The plug-in \u201C" + label + "\u201D could not be made ready to render: " + why + ".";
    } else if (found->context != request.value("context", std::string())) {
      error = "The plug-in \u201C" + label + "\u201D describes itself differently than when it was scanned; scan "
              "the plug-ins again.";
    } else {
      const nlohmann::json params = request.contains("params") ? request["params"] : nlohmann::json::object();
      std::lock_guard instance_lock(instance_mutex);
      error = render_in_process(*found, block.pixels(), width, height, request.value("has_alpha", false), params,
                                view_from(request.contains("view") ? request["view"] : nlohmann::json()), outcome);
    }
  } catch (const std::exception& e) {
    error = std::string("the render failed: ") + e.what();
  } catch (...) {
    error = "the render failed";
  }
  write_report(block, error, outcome, plugin_id, serial_before, log);
  // No exit handlers: the plug-in is never unloaded here, and its statics
  // and the sanitizers' leak check have nothing to say about this render.
  ::_exit(0);
}

// A child that has used no CPU for this long waits on something that will
// not come: it is ended, so a hung plug-in cannot hold the host for ever.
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

// After a cancel, how long a plug-in has to stop by itself before its
// render is ended.
constexpr int kCancelGraceMs = 500;

enum class Wait { ended, stalled, cancelled };

// Ends the child and everything it started.
void end_group(pid_t pid) { ::kill(-pid, SIGKILL); }

// Waits for the child, passing the cancel flag on: the plug-in decides, as
// it would in this process, whether it stops, and one that has not stopped
// soon after is ended, as is a child that stalled.
Wait wait_for(pid_t pid, int* status, Header& header) {
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  long long last_ticks = -1;
  auto last_progress = std::chrono::steady_clock::now();
  std::optional<std::chrono::steady_clock::time_point> cancelled_at;
  Wait how = Wait::ended;
  for (;;) {
    // Seen ended but not yet reaped, the child keeps its group's id taken.
    siginfo_t ended{};
    const int seen = ::waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT);
    if ((seen == 0 && ended.si_pid == pid) || (seen < 0 && errno != EINTR)) break;
    const auto now = std::chrono::steady_clock::now();
    if (render_cancelled() && !cancelled_at) {
      header.cancelled.store(true);
      cancelled_at = now;
    }
    const long long ticks = cpu_ticks(pid);
    if (ticks != last_ticks) {
      last_ticks = ticks;
      last_progress = now;
    } else if (how == Wait::ended && now - last_progress > std::chrono::milliseconds(kStalledMs)) {
      how = Wait::stalled;
      end_group(pid);
    }
    if (how == Wait::ended && cancelled_at && now - *cancelled_at > std::chrono::milliseconds(kCancelGraceMs)) {
      how = Wait::cancelled;
      end_group(pid);
    }
    if (pidfd >= 0) {
      pollfd watch{pidfd, POLLIN, 0};
      ::poll(&watch, 1, 20);
    } else {
      ::usleep(2000);
    }
  }
  if (pidfd >= 0) ::close(pidfd);
  // Whatever the plug-in started in the child's group ends with it.
  end_group(pid);
  while (::waitpid(pid, status, 0) < 0 && errno == EINTR) {
  }
  return how;
}

// Starts this program as the render child of `block`: its standard input
// empty, its standard output on standard error (a parent's standard output
// may be a protocol), no other descriptor of ours, default signal handling,
// in a process group of its own, so that a plug-in signalling its group
// reaches no one but itself.
pid_t start_child(const SharedBlock& block, std::string* failure) {
  char self[4096];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
  self[length > 0 ? length : 0] = '\0';
  std::string fd_text = std::to_string(kChildBlockFd);
  std::string name = length > 0 ? std::string(self) : std::string("korvi");
  std::string mode = kRenderChildSwitch;
  char* argv[] = {name.data(), mode.data(), fd_text.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_adddup2(&actions, block.fd(), kChildBlockFd);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (::fcntl(STDERR_FILENO, F_GETFD) >= 0)
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, kChildBlockFd + 1);
  sigset_t none, fatal;
  sigemptyset(&none);
  sigemptyset(&fatal);
  for (int signal_number : {SIGABRT, SIGSEGV, SIGILL, SIGBUS, SIGFPE, SIGTRAP}) sigaddset(&fatal, signal_number);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &fatal);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  pid_t pid = -1;
  // The running program itself, even when its file was replaced since.
  const int result = ::posix_spawn(&pid, "/proc/self/exe", &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (result != 0) {
    *failure = std::strerror(result);
    return -1;
  }
  return pid;
}

}  // namespace

std::string render_apart(const FoundPlugin& found, float* pixels, int width, int height, bool has_alpha,
                         const nlohmann::json& params, const std::optional<RenderView>& view,
                         RenderOutcome& outcome) {
  const std::string& plugin_id = found.identifier;
  const std::string plugin_label = found.label.empty() ? found.identifier : found.label;
  const std::uint64_t floats = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4;
  const nlohmann::json request = {{"identifier", plugin_id},
                                  {"label", plugin_label},
                                  {"bundle", found.bundle_path},
                                  {"context", found.context},
                                  {"width", width},
                                  {"height", height},
                                  {"has_alpha", has_alpha},
                                  {"params", params.is_object() ? params : nlohmann::json::object()},
                                  {"view", view_json(view)},
                                  {"trace", trace_enabled},
                                  {"pre_widening", pre_widening_mode},
                                  {"frame_counter", frame_counter.load()}};
  const std::string request_text = request.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (request_text.size() > kRequestBytes) return "The plug-in's settings are too large to render.";
  const std::uint64_t capacity = std::max<std::uint64_t>(kReportBytes, request_text.size());
  if (!fits_in_memory(floats * sizeof(float) + pixel_offset(capacity)))
    return "not enough memory for the OpenFX pixel buffers";
  SharedBlock block;
  if (!block.make(capacity, floats)) return "not enough memory for the OpenFX pixel buffers";
  std::memcpy(block.text(), request_text.data(), request_text.size());
  block.header().text_size = request_text.size();
  std::memcpy(block.pixels(), pixels, floats * sizeof(float));
  Header& header = block.header();
  header.cancelled.store(render_cancelled());
  const std::string named = "The plug-in \u201C" + plugin_label + "\u201D";
  const auto failed = [&](const std::string& sentence) {
    host_log("render " + plugin_id + ": " + sentence);
    return sentence;
  };
  std::string failure;
  const pid_t pid = start_child(block, &failure);
  if (pid < 0) return failed(named + " could not be rendered: its render program could not be started (" + failure + ").");
  int status = 0;
  const Wait how = wait_for(pid, &status, header);
  if (how == Wait::cancelled) return "The plug-in's render was cancelled.";
  if (header.started.load(std::memory_order_acquire) != 1)
    return failed(named + " could not be rendered: its render program ended before it began.");
  const std::string stage = render_stage_words(render_stage_from(header.stage.load(std::memory_order_acquire)));
  if (how == Wait::stalled)
    return failed(named + " stopped responding while " + stage + "; the picture is unchanged.");
  const bool finished = header.finished.load(std::memory_order_acquire) == 1 && WIFEXITED(status) &&
                        WEXITSTATUS(status) == 0;
  if (!finished) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
      return failed(named + " ended its program while " + stage + ", before the render was done; the picture is "
                    "unchanged.");
    // A sanitizer may end the child with an exit status instead of a signal.
    const std::string why = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                : "exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return failed(named + " crashed while " + stage + " (" + why + "); the picture is unchanged.");
  }
  const nlohmann::json said = nlohmann::json::parse(block.text_view(), nullptr, false);
  if (!said.is_object()) return failed(named + " sent back no report of its render; the picture is unchanged.");
  if (auto log = said.find("log"); log != said.end() && log->is_array())
    for (const auto& line : *log)
      if (line.is_string()) host_log(line.get<std::string>());
  if (auto messages = said.find("messages"); messages != said.end() && messages->is_array())
    for (const auto& m : *messages)
      if (m.is_array() && m.size() == 5 && m[0].is_string() && m[1].is_string() && m[2].is_string() &&
          m[3].is_string() && m[4].is_boolean())
        store_message(m[0].get<std::string>(), m[1].get<std::string>(), m[2].get<std::string>(),
                      m[3].get<std::string>(), m[4].get<bool>());
  if (auto actions = said.find("actions"); actions != said.end() && actions->is_object()) {
    std::lock_guard lock(trace_mutex);
    for (auto it = actions->begin(); it != actions->end(); ++it)
      if (it->is_string()) action_status_log[plugin_id][it.key()] = it->get<std::string>();
  }
  if (auto features = said.find("features"); features != said.end() && features->is_array())
    for (const auto& f : *features)
      if (f.is_array() && f.size() == 2 && f[0].is_string() && f[1].is_string())
        record_missing_feature(plugin_id, f[0].get<std::string>(), f[1].get<std::string>());
  auto whole = [](const nlohmann::json& v) { return v.is_number_integer(); };
  if (auto d = said.find("defined");
      d != said.end() && d->is_array() && d->size() == 4 && std::all_of(d->begin(), d->end(), whole))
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

int run_render_child(int argc, char** argv) {
  if (argc < 2 || std::string_view(argv[1]) != kRenderChildSwitch) return -1;
  long long fd = -1;
  if (argc < 3 || !platform::parse_int(argv[2], &fd) || fd < 0 || fd > 1 << 20) ::_exit(3);
  run_child(static_cast<int>(fd));
}

}  // namespace wexoofx
