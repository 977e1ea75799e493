/*
 * Writes log lines to up to three files, on queue_ so that callers do not wait for the disk. add
 * and write_raw go through enqueue, which packs each entry into the byte buffer pending_ and posts
 * drain if none is under way; drain unpacks the entries, folds repeated lines and hands the result
 * to write_all. pending_mutex_ guards pending_ and drain_posted_, while the dedupe state has no
 * lock and is used only from drain. The constructor opens the files before it queues the first
 * entry.
 */
#include "packages/utilities/logging/WexoLogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

#include "packages/utilities/foundation/build_info.h"
#include "platform/log.h"
#include "platform/paths.h"

namespace utilities {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kKeptLaunchFiles = 20;

// Fills from the right, pads with zeros and drops digits beyond width: 7 with width 3 gives "007".
// value must not be negative, and width may be at most 8, the size of buf.
void append_digits(std::string* out, long value, int width) {
  char buf[8];
  for (int i = width - 1; i >= 0; --i) {
    buf[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out->append(buf, static_cast<std::size_t>(width));
}

// Empties the file, or makes it, and opens it for writing; never through a link.
int open_fresh(const fs::path& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// The folder of the second latest.log must be a real folder of this user that
// nobody else can enter; anything else is left alone and the file is skipped.
bool private_folder_ready(const fs::path& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  // lstat looks at the entry itself, so a link to a folder fails the S_ISDIR test.
  if (::lstat(folder.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return false;
  return true;
}

void write_whole(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may take only part: if 6 of 10 bytes go out, the next turn starts at offset 6 with 4
    // left. An interrupted call is retried, and any other failure abandons the rest.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

WexoLogFile::Folders WexoLogFile::default_folders() {
  Folders folders;
  folders.log_folder = platform::application_support_dir() / "logs";
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') folders.external_folder = fs::path(runtime) / "korvi-debug";
  return folders;
}

WexoLogFile& WexoLogFile::shared() {
  // Never deleted, so the destructor does not run for it; wait_until_written is the way to wait
  // for its queued lines.
  static WexoLogFile* log = new WexoLogFile(default_folders());
  return *log;
}

void WexoLogFile::log(std::string_view category, std::string_view message) { shared().add(category, message); }

std::string WexoLogFile::launch_stamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  std::string s;
  append_digits(&s, tm.tm_year + 1900, 4);
  append_digits(&s, tm.tm_mon + 1, 2);
  append_digits(&s, tm.tm_mday, 2);
  s += '-';
  append_digits(&s, tm.tm_hour, 2);
  append_digits(&s, tm.tm_min, 2);
  append_digits(&s, tm.tm_sec, 2);
  return s;
}

std::string WexoLogFile::line_stamp(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  auto since_epoch = time.time_since_epoch();
  std::time_t seconds = static_cast<std::time_t>(floor<std::chrono::seconds>(since_epoch).count());
  // floor keeps this between 0 and 999. At 12.345 s the seconds are 12, and 12345 - 12000 leaves
  // 345.
  long millis = static_cast<long>(floor<milliseconds>(since_epoch).count() - std::int64_t(seconds) * 1000);
  // The local time of a second changes rarely: keep the last one per thread.
  thread_local std::time_t cached_second = -1;
  thread_local std::string cached_text;
  if (seconds != cached_second) {
    std::tm tm{};
    localtime_r(&seconds, &tm);
    cached_text.clear();
    append_digits(&cached_text, tm.tm_hour, 2);
    cached_text += ':';
    append_digits(&cached_text, tm.tm_min, 2);
    cached_text += ':';
    append_digits(&cached_text, tm.tm_sec, 2);
    cached_second = seconds;
  }
  std::string s = cached_text;
  s += '.';
  append_digits(&s, millis, 3);
  return s;
}

void WexoLogFile::prune_launch_logs(const fs::path& folder, std::size_t keep) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  std::vector<std::pair<fs::file_time_type, fs::path>> candidates;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    const fs::path& path = it->path();
    std::string name = path.filename().string();
    if (name.empty() || name[0] == '.') continue;
    if (name.rfind("launch-", 0) != 0 || path.extension() != ".log") continue;
    std::error_code date_ec;
    fs::file_time_type date = fs::last_write_time(path, date_ec);
    // A file whose date cannot be read counts as the oldest and is among the first to go.
    candidates.emplace_back(date_ec ? fs::file_time_type::min() : date, path);
  }
  if (candidates.size() <= keep) return;
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  // Sorted newest first, so with 23 files and keep 20 the entries 20 to 22 are removed. latest.log
  // is not a candidate, as its name lacks the launch- prefix.
  for (std::size_t i = keep; i < candidates.size(); ++i) {
    std::error_code remove_ec;
    fs::remove(candidates[i].second, remove_ec);
  }
}

WexoLogFile::WexoLogFile(const Folders& folders) {
  platform::ensure_private_dir(folders.log_folder);
  std::string stamp = launch_stamp();
  launch_path_ = (folders.log_folder / ("launch-" + stamp + ".log")).string();
  latest_path_ = (folders.log_folder / "latest.log").string();
  launch_fd_ = open_fresh(launch_path_);
  latest_fd_ = open_fresh(latest_path_);
  if (folders.external_folder && private_folder_ready(*folders.external_folder)) {
    fs::path external = *folders.external_folder / "latest.log";
    external_fd_ = open_fresh(external);
    if (external_fd_ >= 0) external_path_ = external.string();
  }
  // Runs after the new launch file is opened, so that file counts towards the number kept.
  prune_launch_logs(folders.log_folder, kKeptLaunchFiles);

  std::string version(build_info_value("CFBundleShortVersionString").value_or("?"));
  std::string build(build_info_value("CFBundleVersion").value_or("?"));
  write_raw("=== BrenlowMac launch " + stamp + " \u2014 v" + version + " (" + build + ") ===\n");

  platform::log(platform::LogLevel::Default, "", "WexoLogFile latest.log: " + latest_path_);
  if (external_fd_ >= 0) platform::log(platform::LogLevel::Default, "", "WexoLogFile external latest.log: " + external_path_);
}

WexoLogFile::~WexoLogFile() {
  // drain uses this object and the descriptors, so it must finish before they are closed.
  wait_until_written();
  for (int fd : {launch_fd_, latest_fd_, external_fd_})
    if (fd >= 0) ::close(fd);
}

void WexoLogFile::add(std::string_view category, std::string_view message) {
  std::string stamp = line_stamp(std::chrono::system_clock::now());
  enqueue(EntryKind::line, stamp, {"[", category, "] ", message});
}

void WexoLogFile::write_raw(std::string text) { enqueue(EntryKind::raw, {}, {text}); }

void WexoLogFile::enqueue(EntryKind kind, std::string_view stamp, std::initializer_list<std::string_view> text) {
  std::size_t length = 0;
  for (std::string_view piece : text) length += piece.size();
  // Longer texts are cut; a log line of 4 GiB is no line.
  length = std::min<std::size_t>(length, UINT32_MAX);
  auto length32 = static_cast<std::uint32_t>(length);
  bool post;
  {
    std::lock_guard lock(pending_mutex_);
    // An entry is one kind byte, four length bytes, the stamp for a line, then the text. drain
    // reads back in this order; length leaves out the stamp, which must supply kStampBytes bytes
    // or the entries after it are misread.
    pending_.push_back(static_cast<char>(kind));
    pending_.append(reinterpret_cast<const char*>(&length32), sizeof length32);
    if (kind == EntryKind::line) pending_.append(stamp.substr(0, kStampBytes));
    std::size_t left = length;
    for (std::string_view piece : text) {
      pending_.append(piece.substr(0, left));
      left -= std::min(left, piece.size());
    }
    // Decided under the lock: a drain already posted will find this entry, so a second one is not
    // needed.
    post = !drain_posted_;
    drain_posted_ = true;
  }
  if (post) queue_.async([this] { drain(); });
}

void WexoLogFile::wait_until_written() {
  // The empty task waits its turn behind a drain already queued; this relies on queue_ running
  // tasks in order.
  queue_.sync([] {});
}

void WexoLogFile::drain() {
  std::string batch;
  std::string out;
  for (;;) {
    batch.clear();
    {
      std::lock_guard lock(pending_mutex_);
      if (pending_.empty()) {
        // Cleared under the same lock as the emptiness test, so an entry added just after posts a
        // new drain instead of being left behind.
        drain_posted_ = false;
        return;
      }
      batch.swap(pending_);
    }
    out.clear();
    std::string_view rest = batch;
    while (!rest.empty()) {
      auto kind = static_cast<EntryKind>(rest[0]);
      std::uint32_t length = 0;
      std::memcpy(&length, rest.data() + 1, sizeof length);
      rest.remove_prefix(1 + sizeof length);
      std::string_view stamp;
      if (kind == EntryKind::line) {
        stamp = rest.substr(0, kStampBytes);
        rest.remove_prefix(stamp.size());
      }
      std::string_view text = rest.substr(0, length);
      rest.remove_prefix(text.size());
      if (kind == EntryKind::raw) {
        out += text;
      } else {
        fold_entry(stamp, text, &out);
      }
    }
    write_all(out);
  }
}

void WexoLogFile::fold_entry(std::string_view stamp, std::string_view text, std::string* out) {
  if (dedupe_last_ && *dedupe_last_ == text) {
    ++dedupe_count_;
    return;
  }
  // Three equal texts A and then B give A, then "A (x3)" with B's stamp, then B: the first A is
  // written at once, dedupe_count_ reaches 2, and the summary waits for a different text.
  if (dedupe_count_ > 0 && dedupe_last_) {
    *out += stamp;
    *out += ' ';
    *out += *dedupe_last_;
    *out += " (x";
    *out += std::to_string(dedupe_count_ + 1);
    *out += ")\n";
    dedupe_count_ = 0;
  }
  dedupe_last_ = std::string(text);
  *out += stamp;
  *out += ' ';
  *out += text;
  *out += '\n';
}

void WexoLogFile::write_all(const std::string& bytes) {
  if (bytes.empty()) return;
  for (int fd : {launch_fd_, latest_fd_, external_fd_})
    if (fd >= 0) write_whole(fd, bytes);
  // Syncing only after each open file has been written to means a slow sync does not hold up the
  // other writes.
  for (int fd : {launch_fd_, latest_fd_, external_fd_})
    if (fd >= 0) ::fdatasync(fd);
}

}  // namespace utilities
