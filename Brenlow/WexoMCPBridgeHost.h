#pragma once

// The running application's side of the MCP folder bridge: the folder's
// host lock, held from the first start for the process's life (or waited
// for while another Korvi holds it), a heartbeat every 5 s on a thread of
// its own, a watch on the folder (inotify) with a rescan every 3 s, and the
// requests taken one at a time in name order, each deleted before it runs
// and answered with a reply file, or stopped and left unanswered once its
// caller lets go of it. Raster requests go to the raster-tool entry,
// everything else to the external script runner. Main thread only.

#include <QPointer>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "Brenlow/models/mcp/WexoMCPHeartbeat.h"
#include "Brenlow/models/mcp/WexoMCPLockWatch.h"
#include "Brenlow/models/mcp/mcp_bridge_files.h"
#include "platform/timer.h"

class QSocketNotifier;

namespace brenlow {

class WexoMCPBridgeHost {
 public:
  static WexoMCPBridgeHost& shared();

  // Does nothing when running or when the folder is refused (not private to
  // this user). When another process holds its host lock, waits for that
  // process to let go of it and then starts.
  void start();
  // Stops the watch and the timers, or the wait for the lock, and removes
  // the heartbeat.
  void stop();
  bool running() const { return running_; }

  // Removes request, reply and temporary files older than 300 s.
  static void sweepStaleFiles(const std::filesystem::path& folder);
  // Lists the folder and takes its requests in name order; while a batch
  // runs, only notes that the folder is to be listed after it.
  void scan();
  // How many times the folder was listed for requests since the process
  // started.
  std::size_t listings() const { return listings_; }
  // The listing of the folder for requests, kept open while running.
  const BridgeFolderListing& requestListing() const { return requests_; }
  // The tool name and arguments of a raster request ("//!BQ1 {...}"). None
  // too when its JSON holds more than the reader takes; `refusal` then
  // gets the sentence that names the limit.
  static std::optional<std::pair<std::string, nlohmann::json>> parseRasterRequest(const std::string& text,
                                                                                  std::string* refusal = nullptr);
  // Hands the request to its road; `reply` gets the reply text once.
  static void handle(const std::string& text, std::function<void(const std::string&)> reply);

  // A request file name the host takes: an upper-case UUID and ".req".
  static bool isRequestName(const std::string& name);
  // The file the replies are written on, one after another.
  BridgeSpareFile& replySpare() { return reply_spare_; }
  // Writes the reply of a request taken.
  void writeReply(const std::filesystem::path& reply_file, const std::string& reply);
  // A request taken is settled: `next` takes the next request of its batch
  // in a turn of its own; none ends the batch.
  void requestDone(std::function<void()> next);
  // How many times the folder watch woke the host since the process started.
  std::size_t watchWakes() const { return watch_wakes_; }

 private:
  WexoMCPBridgeHost() = default;
  void process_next(std::vector<std::string> names, std::size_t index);
  void finish_batch();
  // Reads what the folder watch saw and scans when a request may have landed.
  void take_arrivals();
  // The lock waited for is this process's now.
  void lock_freed();

  std::optional<std::filesystem::path> dir_;
  int watch_fd_ = -1;
  QPointer<QSocketNotifier> watch_;
  platform::Timer safety_timer_;
  WexoMCPHeartbeat heartbeat_;
  int lock_fd_ = -1;
  // The lock file while another process holds its lock, and the wait on it.
  int lock_wait_fd_ = -1;
  WexoMCPLockWatch lock_wait_;
  BridgeSpareFile reply_spare_;
  BridgeFolderListing requests_;
  bool busy_ = false;
  // A scan came while busy: list the folder after the batch.
  bool missed_ = false;
  std::size_t listings_ = 0;
  std::size_t watch_wakes_ = 0;
  bool running_ = false;
};

}  // namespace brenlow
