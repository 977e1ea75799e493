#include "Brenlow/models/mcp/WexoMCPBridgeClient.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <utility>

#include "Brenlow/models/mcp/mcp_bridge_files.h"
#include "platform/folder_events.h"
#include "platform/uuid.h"

namespace brenlow {

namespace {

std::size_t& reply_looks() {
  thread_local std::size_t looks = 0;
  return looks;
}

std::size_t& reply_sleeps() {
  thread_local std::size_t sleeps = 0;
  return sleeps;
}

std::function<void()>& launcher() {
  static std::function<void()> replacement;
  return replacement;
}

void detach_and_exec() {
  // The grandchild belongs to no terminal and holds none of the client's
  // pipes, so the client's end of standard input and output closes when
  // this process ends.
  ::setsid();
  const pid_t grandchild = ::fork();
  if (grandchild != 0) ::_exit(0);
  const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_fd >= 0) {
    ::dup2(null_fd, 0);
    ::dup2(null_fd, 1);
    ::dup2(null_fd, 2);
  }
  ::close_range(3, ~0U, 0);
  ::execl("/proc/self/exe", "Korvi", static_cast<char*>(nullptr));
  ::_exit(127);
}

// Wakes when the reply lands in the bridge folder; without inotify every
// wait is the plain sleep. One watch per thread, kept from call to call:
// closing an inotify instance waits for the kernel to retire it, which cost
// each call a good part of its time.
class FolderArrivals {
 public:
  // The calling thread's watch on `folder`, with what arrived before the
  // call dropped; set up before the request is written, so that no reply
  // can slip past.
  static FolderArrivals& of(const std::filesystem::path& folder, const BridgeFolderId& id) {
    FolderArrivals& arrivals = mine();
    arrivals.let_go();
    // A spare that cannot carry the next request goes first: one removed
    // with its folder would keep the folder, and so its watch, alive.
    arrivals.spare_.dropUnlessReusable();
    arrivals.drain();
    // A folder removed while another process still holds it open (the
    // application keeps its handle) ends the watch only once that handle
    // goes: until then a folder made again at the same place would be
    // deaf to the watch.
    if (arrivals.folder_ != folder || arrivals.id_ != id) arrivals.watch(folder, id);
    return arrivals;
  }
  static FolderArrivals& mine() {
    thread_local FolderArrivals arrivals;
    return arrivals;
  }
  ~FolderArrivals() {
    let_go();
    if (fd_ >= 0) ::close(fd_);
  }

  // The request and the reply of the call just answered, held until the
  // answer has gone on: closing them frees both files (a request written
  // on the spare is unlocked instead), work the answer need not wait for.
  void keep_answered(int held, int reply) {
    let_go();
    answered_ = held;
    answered_reply_ = reply;
  }
  void let_go() {
    if (answered_ == spare_.fd() && answered_ >= 0) {
      spare_.unlock();
      answered_ = -1;
    }
    for (int* fd : {&answered_, &answered_reply_}) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
    }
  }
  // The file this thread's requests are written on, one after another.
  BridgeSpareFile& spare() { return spare_; }
  FolderArrivals(const FolderArrivals&) = delete;
  FolderArrivals& operator=(const FolderArrivals&) = delete;

  // Drops what arrived; a watch the folder's removal ended is made afresh.
  // True when that may have been `name` landing (or when nothing tells).
  bool drain(std::string_view name = {}) {
    if (fd_ < 0) return true;
    bool landed = false;
    platform::read_folder_events(fd_, [&](std::uint32_t mask, std::string_view file) {
      if (mask & IN_IGNORED) folder_.clear();
      if ((mask & (IN_Q_OVERFLOW | IN_IGNORED)) || (!name.empty() && file == name)) landed = true;
    });
    return landed;
  }

  // Returns once a file called `name` is renamed into the folder, or after
  // `longest`, whichever comes first; looks without sleeping for the first
  // `spin` of it.
  void wait_for(const std::string& name, std::chrono::milliseconds longest, std::chrono::microseconds spin) {
    if (fd_ < 0) {
      ++reply_sleeps();
      std::this_thread::sleep_for(longest);
      return;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = Clock::now();
    const Clock::time_point until = started + longest;
    for (const Clock::time_point spun = started + std::min<Clock::duration>(spin, longest); Clock::now() < spun;) {
      if (drain(name)) return;
      // Whatever else waits for this processor (the application among
      // them) goes first.
      ::sched_yield();
    }
    for (;;) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
      pollfd entry{fd_, POLLIN, 0};
      if (left <= 0) return;
      ++reply_sleeps();
      if (::poll(&entry, 1, static_cast<int>(left)) <= 0) return;
      if (drain(name)) return;
    }
  }

 private:
  FolderArrivals() = default;

  // `id` was taken before the watch: a folder replaced in between reads as
  // not watched at the next call, which only makes the watch again.
  void watch(const std::filesystem::path& folder, const BridgeFolderId& id) {
    if (fd_ >= 0) ::close(fd_);
    folder_.clear();
    id_ = id;
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Replies land by rename only: the writes of temporaries and requests
    // (ours, the host's, other clients') need not wake the wait.
    if (fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_ONLYDIR | IN_DONT_FOLLOW) < 0) {
      ::close(fd_);
      fd_ = -1;
    }
    if (fd_ >= 0) folder_ = folder;
  }

  int fd_ = -1;
  BridgeFolderId id_;
  int answered_ = -1;
  int answered_reply_ = -1;
  BridgeSpareFile spare_;
  std::filesystem::path folder_;
};

}  // namespace

std::string WexoMCPBridgeError::text() const {
  switch (kind) {
    case Case::timedOut:
      return "the editor did not answer within " + std::to_string(std::llround(seconds)) + "s.";
    case Case::failed:
      return message;
    case Case::appNotRunning:
      return "Korvi is not running. Open the app (with a document window) and try again \u2014 the MCP server drives the "
             "running editor.";
    case Case::containerUnreachable:
      return message.empty() ? "the app container is not reachable, so the MCP bridge cannot be opened." : message;
    case Case::callerGone:
      return "the MCP client went away before the editor answered, so the request was withdrawn.";
  }
  return message;
}

void WexoMCPBridgeClient::letGoOfAnsweredRequest() { FolderArrivals::mine().let_go(); }

std::size_t WexoMCPBridgeClient::replyLooks() { return reply_looks(); }

std::size_t WexoMCPBridgeClient::replySleeps() { return reply_sleeps(); }

void WexoMCPBridgeClient::setLauncher(std::function<void()> replacement) { launcher() = std::move(replacement); }

namespace {

bool heartbeat_fresh(const std::filesystem::path& folder) {
  const std::optional<double> modified = bridgeFileModified(folder / kMCPHeartbeatName);
  return modified && std::fabs(bridgeNow() - *modified) <= WexoMCPBridgeClient::kHeartbeatFreshSeconds;
}

}  // namespace

bool WexoMCPBridgeClient::hostIsAlive() {
  const std::optional<std::filesystem::path> folder = bridgeFolderURL();
  return folder && heartbeat_fresh(*folder);
}

void WexoMCPBridgeClient::launchApplication() {
  if (launcher()) {
    launcher()();
    return;
  }
  const pid_t child = ::fork();
  if (child < 0) return;
  if (child == 0) detach_and_exec();
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

std::variant<std::string, WexoMCPBridgeError> WexoMCPBridgeClient::send(const std::string& request,
                                                                        const Timing& timing,
                                                                        const std::function<bool()>& callerGone) {
  using Clock = std::chrono::steady_clock;
  std::string folder_error;
  BridgeFolderId folder_id;
  const std::optional<std::filesystem::path> folder = bridgeFolderURL(&folder_error, &folder_id);
  if (!folder) return WexoMCPBridgeError{WexoMCPBridgeError::Case::containerUnreachable, 0, folder_error};
  // The folder just resolved is the one the heartbeat lies in.
  if (!heartbeat_fresh(*folder)) {
    launchApplication();
    const Clock::time_point give_up = Clock::now() + timing.heartbeat;
    while (!hostIsAlive() && Clock::now() < give_up) std::this_thread::sleep_for(timing.heartbeatPoll);
    if (!hostIsAlive()) return WexoMCPBridgeError{WexoMCPBridgeError::Case::appNotRunning, 0, {}};
  }
  const std::string id = platform::random_uuid_text();
  const std::filesystem::path request_file = *folder / (id + ".req");
  const std::filesystem::path reply_file = *folder / (id + ".res");
  FolderArrivals& arrivals = FolderArrivals::of(*folder, folder_id);
  // The request goes on the thread's spare, held by its lock, when it can.
  const bool on_spare = arrivals.spare().publish(request, request_file, true);
  const int held = on_spare ? arrivals.spare().fd() : writeHeldFileAtomically(request, request_file);
  if (held < 0) {
    return WexoMCPBridgeError{WexoMCPBridgeError::Case::failed, 0,
                              "could not write the request into " + folder->string() + "."};
  }
  // Letting go of the lock, however the wait ends, tells the application
  // that nobody waits for this request any more. A request on the spare
  // that was not answered may still be read: the spare goes with it.
  struct Release {
    int fd;
    BridgeSpareFile* spare;
    ~Release() {
      if (fd < 0) return;
      if (spare) {
        spare->drop();
      } else {
        ::close(fd);
      }
    }
  } release{held, on_spare ? &arrivals.spare() : nullptr};
  // The request's own landing is no news to the wait; the reply's, should
  // it be that quick, is.
  const std::string reply_name = reply_file.filename().string();
  bool landed = arrivals.drain(reply_name);
  const Clock::time_point give_up = Clock::now() + timing.reply;
  // A caller that went away is not waited for even while the reply wait
  // itself sleeps on a long look.
  const std::chrono::milliseconds look = callerGone ? std::min(timing.replyPoll, std::chrono::milliseconds(50))
                                                    : timing.replyPoll;
  std::chrono::microseconds spin = timing.replySpin;
  while (Clock::now() < give_up) {
    // The reply is looked for once it may be there: a look before the
    // first wait could only fail.
    if (!landed) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - Clock::now()) +
                        std::chrono::milliseconds(1);
      arrivals.wait_for(reply_name, std::min(look, left), std::exchange(spin, std::chrono::microseconds(0)));
    }
    landed = false;
    std::string reply;
    int reply_fd = -1;
    ++reply_looks();
    if (readBridgeFile(reply_file, &reply, &reply_fd)) {
      // Removed while still open, so the removal only takes the name.
      ::unlink(reply_file.c_str());
      arrivals.keep_answered(std::exchange(release.fd, -1), reply_fd);
      return reply;
    }
    // Asked only of a wait that brought no reply: a call answered within
    // its first wait spends nothing on it.
    if (callerGone && callerGone()) {
      ::unlink(request_file.c_str());
      return WexoMCPBridgeError{WexoMCPBridgeError::Case::callerGone, 0, {}};
    }
  }
  ::unlink(request_file.c_str());
  return WexoMCPBridgeError{WexoMCPBridgeError::Case::timedOut,
                            std::chrono::duration<double>(timing.reply).count(), {}};
}

}  // namespace brenlow
