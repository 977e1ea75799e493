#pragma once

// The plain-text debug log file. Any thread appends a categorised line without
// waiting for the disk; one serial queue writes every line to this launch's
// file, to "latest.log" beside it, and to a second "latest.log" in a private
// folder of the user's runtime directory that can be found without knowing
// the data folders. Runs of identical lines fold into one line and a repeat
// count. Lines that arrive together are written together and made durable
// with one flush per file.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <initializer_list>
#include <vector>

#include "platform/serial_queue.h"

namespace utilities {

class WexoLogFile {
 public:
  struct Folders {
    // Launch files and "latest.log"; created with missing parents (0700).
    std::filesystem::path log_folder;
    // The private folder of the second "latest.log"; none for no second file.
    std::optional<std::filesystem::path> external_folder;
  };

  // <Application Support>/logs, and $XDG_RUNTIME_DIR/korvi-debug when that
  // variable names an absolute folder.
  static Folders default_folders();
  // Made on first use with the default folders; the first caller waits for
  // the files to be set up. Never destroyed.
  static WexoLogFile& shared();
  // Appends a line to the shared log: "[" category "] " message.
  static void log(std::string_view category, std::string_view message);

  // Sets up the files of a launch: empties and opens them, prunes old launch
  // files to 20 and writes the header first. Failures leave a file out.
  explicit WexoLogFile(const Folders& folders);
  // Writes what is queued, then closes the files.
  ~WexoLogFile();
  WexoLogFile(const WexoLogFile&) = delete;
  WexoLogFile& operator=(const WexoLogFile&) = delete;

  // Full path of "latest.log" in the log folder; fixed after creation.
  const std::string& latest_path() const { return latest_path_; }
  const std::string& launch_path() const { return launch_path_; }
  // Empty when there is no second file.
  const std::string& external_latest_path() const { return external_path_; }

  // The log operation of this instance; any thread, never fails.
  void add(std::string_view category, std::string_view message);
  // Queues text to go to every file unchanged, outside the folding.
  void write_raw(std::string text);
  // Returns once every line queued before the call is written.
  void wait_until_written();

  // "yyyyMMdd-HHmmss" of now, local time.
  static std::string launch_stamp();
  // "HH:mm:ss.SSS" of a time, local time.
  static std::string line_stamp(std::chrono::system_clock::time_point time);
  // Deletes all but the `keep` newest "launch-*.log" files of `folder`.
  static void prune_launch_logs(const std::filesystem::path& folder, std::size_t keep);

 private:
  // Queued entries are packed one after another into one buffer: a kind
  // byte, the text's length (4 bytes), the 12-byte stamp of a line, the text.
  enum class EntryKind : char { line, raw };
  static constexpr std::size_t kStampBytes = 12;

  void enqueue(EntryKind kind, std::string_view stamp, std::initializer_list<std::string_view> text);
  void drain();
  void fold_entry(std::string_view stamp, std::string_view text, std::string* out);
  void write_all(const std::string& bytes);

  std::string latest_path_;
  std::string launch_path_;
  std::string external_path_;
  int launch_fd_ = -1;
  int latest_fd_ = -1;
  int external_fd_ = -1;

  std::mutex pending_mutex_;
  std::string pending_;
  bool drain_posted_ = false;

  // Touched on the queue only.
  std::optional<std::string> dedupe_last_;
  std::int64_t dedupe_count_ = 0;

  platform::SerialQueue queue_{"com.wexo.logfile"};
};

}  // namespace utilities
