#include "Brenlow/WexoMCPBridgeHost.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <memory>
#include <string_view>
#include <vector>

#include "Brenlow/WexoExternalScriptRunner.h"
#include "Brenlow/doc-manager/WexoSplashWindow.h"
#include "Brenlow/mcp_bq_entry.h"
#include "Brenlow/models/mcp/WexoMCPLockWatch.h"
#include "Brenlow/models/mcp/mcp_bridge_files.h"
#include "Brenlow/models/mcp/mcp_json_out.h"
#include "Brenlow/models/mcp/mcp_json_reader.h"
#include "packages/utilities/foundation/extensions.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "packages/utilities/settings/preference_accessors.h"
#include "platform/folder_events.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

using json = nlohmann::json;

constexpr double kStaleSeconds = 300;

bool ends_with(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// One request handed on: the descriptor of its file, the watch on its
// caller, and the step to the next request (none after the batch's last).
// Exactly one of the reply and the caller's leaving settles it (main thread
// only); the next request starts in a turn of its own.
struct InFlight {
  InFlight(int fd, std::filesystem::path reply_file, std::function<void()> next)
      : fd(fd), reply_file(std::move(reply_file)), next(std::move(next)) {}
  ~InFlight() { release(); }
  InFlight(const InFlight&) = delete;
  InFlight& operator=(const InFlight&) = delete;

  static void settle(const std::shared_ptr<InFlight>& call, const std::string* reply) {
    if (call->settled) return;
    call->settled = true;
    WexoMCPBridgeHost& host = WexoMCPBridgeHost::shared();
    // The reply goes out first: letting go of the request (its file and
    // the watch on its caller) need not keep the caller waiting.
    if (reply) host.writeReply(call->reply_file, *reply);
    call->release();
    host.requestDone(std::move(call->next));
  }
  void release() {
    watch.stop();
    if (fd >= 0) ::close(fd);
    fd = -1;
  }

  int fd;
  std::filesystem::path reply_file;
  std::function<void()> next;
  std::shared_ptr<std::atomic<bool>> gone = std::make_shared<std::atomic<bool>>(false);
  WexoMCPLockWatch watch;
  bool settled = false;
};

// Reads the folder's pending events: true when one may be a request. The
// host's own replies and temporary files wake it too, and need no scan; nor
// does a caller closing the request it is done with (its name is gone).
// Names are looked up from `folder_fd`, the folder's open handle, or by
// the folder's path without one.
bool requestArrived(int fd, const std::filesystem::path& folder, int folder_fd) {
  bool request = false;
  platform::read_folder_events(fd, [&](std::uint32_t mask, std::string_view name) {
    if (request || !((mask & IN_Q_OVERFLOW) || name.ends_with(".req"))) return;
    struct stat st {};
    request = !(mask & IN_CLOSE_WRITE) ||
              (folder_fd >= 0 ? ::fstatat(folder_fd, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW)
                              : ::fstatat(AT_FDCWD, (folder / name).c_str(), &st, AT_SYMLINK_NOFOLLOW)) == 0;
  });
  return request;
}

}  // namespace

WexoMCPBridgeHost& WexoMCPBridgeHost::shared() {
  static WexoMCPBridgeHost* host = new WexoMCPBridgeHost();
  return *host;
}

bool WexoMCPBridgeHost::isRequestName(const std::string& name) {
  // Canonical upper-case UUIDs only: a name that could start with a dot or
  // reach out of the folder is never taken.
  if (name.size() != 40 || !ends_with(name, ".req")) return false;
  for (std::size_t i = 0; i < 36; ++i) {
    const char c = name[i];
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen ? c != '-' : !(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

void WexoMCPBridgeHost::start() {
  if (running_) return;
  std::string why;
  std::optional<std::filesystem::path> folder = bridgeFolderURL(&why);
  if (!folder) {
    utilities::QiroLogger::shared().warning("MCP bridge: not started \u2014 " + why);
    return;
  }
  // Taken once and kept until the process ends: a second Korvi started on
  // this folder, by a client or by hand, leaves the bridge to this one
  // until that one quits, and then takes it over.
  if (lock_fd_ < 0) {
    if (lock_wait_fd_ >= 0) return;
    lock_fd_ = takeBridgeHostLock(*folder, &why, &lock_wait_fd_);
  }
  if (lock_fd_ < 0) {
    utilities::QiroLogger::shared().warning("MCP bridge: not started \u2014 " + why);
    if (lock_wait_fd_ >= 0) {
      lock_wait_.start(lock_wait_fd_, std::chrono::milliseconds(250), [] {
        platform::main_queue_post([] { WexoMCPBridgeHost::shared().lock_freed(); });
      });
    }
    return;
  }
  dir_ = *folder;
  running_ = true;
  sweepStaleFiles(*dir_);
  heartbeat_.start(*dir_, std::chrono::seconds(5));
  watch_fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch_fd_ >= 0 &&
      ::inotify_add_watch(watch_fd_, dir_->c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR | IN_DONT_FOLLOW) >= 0) {
    watch_ = new QSocketNotifier(watch_fd_, QSocketNotifier::Read);
    QObject::connect(watch_, &QSocketNotifier::activated, watch_, [] {
      WexoMCPBridgeHost& host = WexoMCPBridgeHost::shared();
      ++host.watch_wakes_;
      host.take_arrivals();
    });
  } else {
    if (watch_fd_ >= 0) ::close(watch_fd_);
    watch_fd_ = -1;
    utilities::QiroLogger::shared().warning("MCP bridge: cannot watch " + dir_->string());
  }
  safety_timer_ = platform::Timer::repeating(std::chrono::seconds(3), [] { WexoMCPBridgeHost::shared().scan(); });
  utilities::QiroLogger::shared().debug("MCP bridge listening: " + dir_->string());
  scan();
}

void WexoMCPBridgeHost::lock_freed() {
  if (lock_wait_fd_ < 0) return;
  lock_wait_.stop();
  lock_fd_ = lock_wait_fd_;
  lock_wait_fd_ = -1;
  utilities::QiroLogger::shared().info("MCP bridge: the Korvi that served the folder has quit; this one serves it now.");
  start();
}

void WexoMCPBridgeHost::stop() {
  // A Korvi still waiting for the lock waits no more.
  lock_wait_.stop();
  if (lock_wait_fd_ >= 0) ::close(lock_wait_fd_);
  lock_wait_fd_ = -1;
  running_ = false;
  reply_spare_.drop();
  requests_.close();
  delete watch_.data();
  if (watch_fd_ >= 0) ::close(watch_fd_);
  watch_fd_ = -1;
  safety_timer_.cancel();
  heartbeat_.stop();
}

void WexoMCPBridgeHost::sweepStaleFiles(const std::filesystem::path& folder) {
  const double now = bridgeNow();
  for (const char* suffix : {".req", ".res", ".tmp"}) {
    for (const std::string& name : bridgeFileNames(folder, suffix)) {
      const std::optional<double> modified = bridgeFileModified(folder / name);
      if (modified && now - *modified > kStaleSeconds) ::unlink((folder / name).c_str());
    }
  }
}

void WexoMCPBridgeHost::scan() {
  if (!running_ || !dir_) return;
  if (busy_) {
    missed_ = true;
    return;
  }
  missed_ = false;
  ++listings_;
  std::vector<std::string> names;
  for (std::string& name : requests_.names(*dir_, ".req")) {
    if (isRequestName(name)) names.push_back(std::move(name));
  }
  if (names.empty()) return;
  busy_ = true;
  process_next(std::move(names), 0);
}

void WexoMCPBridgeHost::take_arrivals() {
  if (watch_fd_ >= 0 && dir_ && requestArrived(watch_fd_, *dir_, requests_.fd())) scan();
}

void WexoMCPBridgeHost::writeReply(const std::filesystem::path& reply_file, const std::string& reply) {
  // Replies go on the host's spare, made afresh only while its last reply
  // is still there to be read.
  // The folder's names are found from the listing's handle, as the
  // request's were.
  if (!reply_spare_.publish(reply, reply_file, false, requests_.fd())) writeFileAtomically(reply, reply_file);
  // The reply's own landing is read at once, so it wakes nobody here; a
  // request that landed meanwhile is noted for after the batch.
  take_arrivals();
}

void WexoMCPBridgeHost::requestDone(std::function<void()> next) {
  if (next) {
    platform::main_queue_post(std::move(next));
  } else if (missed_ || watch_fd_ < 0) {
    platform::main_queue_post([this] { finish_batch(); });
  } else {
    // The batch's last request, and nothing came meanwhile: the batch
    // ends here, with no turn of its own.
    busy_ = false;
  }
}

void WexoMCPBridgeHost::process_next(std::vector<std::string> names, std::size_t index) {
  if (index >= names.size() || !dir_) {
    finish_batch();
    return;
  }
  const std::filesystem::path folder = *dir_;
  const std::string name = names[index];
  std::string text;
  // Read only as a regular file of this user, without following a link, and
  // taken by removing its name before anything runs: of two running copies
  // of Korvi only the one whose removal succeeded runs it, and a planted
  // link goes too. No name is renamed into the folder, so the take wakes no
  // caller that waits for its reply. The file stays open: its writer's lock
  // on it tells whether anybody still waits for the reply.
  // The names came from the listing's folder handle, and are found from it.
  const int folder_fd = requests_.fd();
  const std::filesystem::path request = folder_fd >= 0 ? std::filesystem::path(name) : folder / name;
  int open_fd = -1;
  const bool read = readBridgeFile(request, &text, &open_fd, folder_fd >= 0 ? folder_fd : AT_FDCWD);
  const bool taken = ::unlinkat(folder_fd >= 0 ? folder_fd : AT_FDCWD, request.c_str(), 0) == 0;
  const bool last = index + 1 >= names.size();
  std::function<void()> next;
  if (!last) next = [this, names = std::move(names), index]() mutable { process_next(std::move(names), index + 1); };
  if (!read || !taken || text.empty()) {
    if (open_fd >= 0) ::close(open_fd);
    if (next) {
      next();
    } else {
      finish_batch();
    }
    return;
  }
  WexoSplashWindow::dismiss("MCP request " + name);
  const std::filesystem::path reply_file = folder / (name.substr(0, name.size() - 4) + ".res");
  auto call = std::make_shared<InFlight>(open_fd, reply_file, std::move(next));
  if (bridgeFileLockHeld(open_fd)) {
    // The caller waits for this one: once it lets go (it went away or gave
    // up), the script stops at once and the reply is no longer awaited.
    std::weak_ptr<InFlight> weak = call;
    call->watch.start(open_fd, std::chrono::milliseconds(20), [weak, gone = call->gone] {
      gone->store(true);
      platform::main_queue_post([weak] {
        if (std::shared_ptr<InFlight> left = weak.lock()) InFlight::settle(left, nullptr);
      });
    });
  } else {
    // Every waiting caller holds its request's lock: a free one was let go
    // before the request was taken (or never held, a request written by
    // hand). Nobody waits for a script it asks for, so it stops at once;
    // what is answered without running is still answered.
    call->gone->store(true);
  }
  const WexoExternalScriptRunner::StopScope stopping(call->gone);
  handle(text, [call](const std::string& reply) { InFlight::settle(call, &reply); });
}

void WexoMCPBridgeHost::finish_batch() {
  busy_ = false;
  // Only what arrived meanwhile needs a look at the folder (without a
  // watch, nothing tells: always look); the safety rescan still lists it
  // every few seconds.
  if (missed_ || watch_fd_ < 0) scan();
}

std::optional<std::pair<std::string, json>> WexoMCPBridgeHost::parseRasterRequest(const std::string& text,
                                                                                   std::string* refusal) {
  const std::string_view trimmed = utilities::trimmed_view(text);
  if (trimmed.substr(0, 6) != kMCPRasterMarker) return std::nullopt;
  const std::optional<MCPJsonRead> read = readMCPJson(utilities::trimmed_view(trimmed.substr(6)));
  if (read && !read->overLimit.empty() && refusal) {
    *refusal = "the request holds more than " + read->overLimit + ", the most one request may hold.";
  }
  if (!read || read->tooDeep || !read->overLimit.empty()) return std::nullopt;
  const json& parsed = read->value;
  if (!parsed.is_object() || !parsed.contains("tool") || !parsed["tool"].is_string()) return std::nullopt;
  std::string tool = parsed["tool"].get<std::string>();
  if (tool.empty()) return std::nullopt;
  json args = parsed.contains("args") && parsed["args"].is_object() ? parsed["args"] : json::object();
  return std::make_pair(std::move(tool), std::move(args));
}

void WexoMCPBridgeHost::handle(const std::string& text, std::function<void(const std::string&)> reply) {
  std::string refusal;
  std::optional<std::pair<std::string, json>> raster = parseRasterRequest(text, &refusal);
  // A raster request past the reader's limits is answered, never run as a script.
  if (!refusal.empty()) {
    reply(mcp_compact_json({{"ok", false}, {"error", refusal}}));
    return;
  }
  if (raster) {
    if (!utilities::mcpExternalControlEnabled()) {
      reply(mcp_compact_json({{"ok", false}, {"error", "external control is disabled in Settings \u25b8 MCP Server."}}));
      return;
    }
    mcp_bq_dispatch_text_async(raster->first, raster->second, std::move(reply));
    return;
  }
  WexoExternalScriptRunner::run(text, std::move(reply));
}

}  // namespace brenlow
