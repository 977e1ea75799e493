#pragma once

// A developer log file of the process in the private log folder
// (<Application Support>/logs, made 0700 when missing): opened once, at the
// first line, never through a link, and written a whole line at a time.
// Any thread.

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {

class PrivateLogFile {
 public:
  // `truncate`: the file holds this launch only; otherwise lines are
  // appended after `header` (may be empty), written once when it opens.
  PrivateLogFile(std::string file_name, bool truncate, std::string header = {});
  ~PrivateLogFile();
  PrivateLogFile(const PrivateLogFile&) = delete;
  PrivateLogFile& operator=(const PrivateLogFile&) = delete;

  // Another folder, before the first line (tests).
  void set_folder(const std::filesystem::path& folder);
  std::filesystem::path path() const;
  // Writes the text as it is; nothing when the file cannot be opened.
  void write(std::string_view text);

 private:
  mutable std::mutex lock_;
  std::string file_name_;
  bool truncate_;
  std::string header_;
  std::filesystem::path folder_;
  bool opened_ = false;
  int fd_ = -1;
};

}  // namespace platform
