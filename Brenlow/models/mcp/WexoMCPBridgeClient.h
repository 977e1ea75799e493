#pragma once

// The stdio process's side of the folder bridge: one request file per tool
// call, then a wait for its reply; when the application's heartbeat is stale
// the application is started first. Blocks its caller: the reply wait wakes
// on the folder's arrivals (inotify), the other waits are plain sleeps;
// keeps nothing between calls but each thread's watch of the folder.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <variant>

namespace brenlow {

struct WexoMCPBridgeError {
  enum class Case { timedOut, failed, appNotRunning, containerUnreachable, callerGone };
  Case kind = Case::failed;
  double seconds = 0;   // timedOut
  std::string message;  // failed
  std::string text() const;
};

class WexoMCPBridgeClient {
 public:
  // How long each wait lasts; tests shorten them.
  struct Timing {
    std::chrono::milliseconds reply{90'000};
    // The longest wait between looks for the reply; the whole wait when
    // the folder cannot be watched.
    std::chrono::milliseconds replyPoll{15};
    // How long the first wait for the reply looks without sleeping: most
    // replies land within it, and a processor that never went idle takes
    // them without a wake (which costs the waker too). Spent only while a
    // call waits.
    std::chrono::microseconds replySpin{200};
    std::chrono::milliseconds heartbeat{8'000};
    std::chrono::milliseconds heartbeatPoll{100};
  };

  // A heartbeat is fresh while its date lies within 20 s of now, either way.
  static constexpr double kHeartbeatFreshSeconds = 20;

  static bool hostIsAlive();
  // Starts this executable as the application, detached (its own session,
  // no standard streams of ours); returns once it is on its way.
  static void launchApplication();
  // The reply text of one request, or the failure. The request file is
  // locked for as long as the call waits, so the application stops a
  // request nobody waits for; `callerGone`, asked between looks, ends the
  // wait at once (the request is withdrawn when still untaken).
  static std::variant<std::string, WexoMCPBridgeError> send(const std::string& request, const Timing& timing,
                                                            const std::function<bool()>& callerGone = {});
  static std::variant<std::string, WexoMCPBridgeError> send(const std::string& request) { return send(request, {}); }
  // An answered call keeps its (unlinked) request and reply open until
  // this, the thread's next call or the thread's end: letting go of them
  // wakes the application and frees the files, work that need not delay
  // the answer.
  static void letGoOfAnsweredRequest();
  // How many times this thread's calls looked for their reply file.
  static std::size_t replyLooks();
  // How many times this thread's calls slept waiting for their reply.
  static std::size_t replySleeps();

  // Replaces the launch (tests); empty restores it.
  static void setLauncher(std::function<void()> launcher);
};

}  // namespace brenlow
