/*
 * Sends log records to the systemd journal and reads this process's own records back. A plain
 * single line goes over one shared stream connection; a line that the stream would split or cut,
 * or that it fails to deliver, goes as a separate record instead. Reading opens its own journal
 * handle, narrows it to this process and this boot, and shares no state with the writing side.
 */
#include "platform/journal.h"

#include <errno.h>
#include <sys/socket.h>
#include <systemd/sd-id128.h>
#include <systemd/sd-journal.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>

#include <syslog.h>

#include "platform/numbers.h"
#include "platform/set_error.h"

namespace platform {

namespace {

constexpr const char* kJournalSocket = "/run/systemd/journal/socket";
// Longer messages are cut when read back; the journal itself keeps them whole.
constexpr std::size_t kMaxMessageBytes = std::size_t(1) << 20;

// The journal returns a field as "NAME=value", so "PRIORITY=6" gives "6". The view points into
// memory the journal library owns and may reuse on the next read, so callers copy or parse it
// before asking for another field.
bool field(sd_journal* j, const char* name, std::string_view* out) {
  const void* data = nullptr;
  std::size_t length = 0;
  if (sd_journal_get_data(j, name, &data, &length) < 0) return false;
  std::string_view text(static_cast<const char*>(data), length);
  std::size_t eq = text.find('=');
  if (eq == std::string_view::npos) return false;
  *out = text.substr(eq + 1);
  return true;
}


}  // namespace

bool journal_running() { return ::access(kJournalSocket, W_OK) == 0; }

namespace {

// Lines go over one stream connection, as a program's output does: the
// journal reads the sender's metadata once per connection instead of once
// per record. Each line starts with its "<priority>".
class JournalStream {
 public:
  // False when the line must go as a record of its own.
  bool send(int priority, std::string_view line) {
    // Held through sending and reconnecting, so lines from several threads do not mix in the
    // stream and the descriptor is not replaced in the middle of a line.
    std::lock_guard lock(mutex_);
    std::string text = "<" + std::to_string(priority) + ">";
    text += line;
    text += '\n';
    for (int attempt = 0; attempt < 2; ++attempt) {
      // The last argument makes the journal read the "<6>" in front of a line as its priority;
      // LOG_INFO applies only to lines without one. A failed connect leaves a negative value, so
      // the next line tries again.
      if (fd_ < 0 && journal_running()) fd_ = sd_journal_stream_fd(program_invocation_short_name, LOG_INFO, 1);
      if (fd_ < 0) return false;
      if (send_all(text)) return true;
      // The journal went away (restarted): connect again once.
      ::close(fd_);
      fd_ = -1;
    }
    return false;
  }

 private:
  bool send_all(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
      ssize_t n = ::send(fd_, text.data() + done, text.size() - done, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  std::mutex mutex_;
  // Negative while there is no connection; guarded by mutex_.
  int fd_ = -1;
};

// A stream line ends at a line feed and is cut at the journal's line limit.
constexpr std::size_t kMaxStreamLine = 16 * 1024;

}  // namespace

bool journal_print(int priority, std::string_view line) {
  // Never deleted, so code that logs while static objects are being destroyed still finds a
  // working stream.
  static JournalStream* stream = new JournalStream();
  // The explicit length 2 keeps the zero byte in the search set; a plain literal would end before
  // it. A line of 16384 bytes still passes, one of 16385 does not.
  bool one_line = line.size() <= kMaxStreamLine && line.find_first_of(std::string_view("\n\0", 2)) == std::string_view::npos;
  if (one_line && stream->send(priority, line)) return true;
  if (!journal_running()) return false;
  std::string text(line);
  return sd_journal_print(priority, "%s", text.c_str()) >= 0;
}

bool read_process_journal(std::optional<std::chrono::system_clock::time_point> since,
                          std::vector<JournalEntry>* out, std::string* err, std::size_t max_entries) {
  out->clear();
  if (!journal_running()) {
    set_error(err, "The system journal is not running, so this process's log records cannot be read back.");
    return false;
  }
  sd_journal* j = nullptr;
  int rc = sd_journal_open(&j, SD_JOURNAL_LOCAL_ONLY);
  if (rc < 0) {
    set_error(err, std::string("The system journal could not be opened: ") + std::strerror(-rc) + ".");
    return false;
  }
  // Process ids are reused after a restart, so the boot id is matched too. Matches on different
  // fields must both hold.
  std::string pid_match = "_PID=" + std::to_string(::getpid());
  rc = sd_journal_add_match(j, pid_match.data(), pid_match.size());
  sd_id128_t boot;
  if (rc >= 0 && sd_id128_get_boot(&boot) >= 0) {
    char id[SD_ID128_STRING_MAX];
    std::string boot_match = std::string("_BOOT_ID=") + sd_id128_to_string(boot, id);
    rc = sd_journal_add_match(j, boot_match.data(), boot_match.size());
  }
  if (rc >= 0) {
    if (since) {
      auto usec = std::chrono::duration_cast<std::chrono::microseconds>(since->time_since_epoch()).count();
      // The journal takes unsigned microseconds, so a time before 1970 is clamped to 0 instead of
      // wrapping to a huge value.
      rc = sd_journal_seek_realtime_usec(j, usec < 0 ? 0 : static_cast<std::uint64_t>(usec));
    } else {
      rc = sd_journal_seek_head(j);
    }
  }
  while (rc >= 0 && out->size() < max_entries) {
    rc = sd_journal_next(j);
    // 0 means the end and a negative value an error. Both leave the loop, and the test after
    // closing tells them apart; records read before an error stay in the output.
    if (rc <= 0) break;
    JournalEntry entry;
    std::uint64_t usec = 0;
    if (sd_journal_get_realtime_usec(j, &usec) >= 0) {
      entry.time = std::chrono::system_clock::time_point(std::chrono::microseconds(usec));
    }
    // The seek drops fractions of a microsecond: a start of 1500 ns seeks to 1 µs, and a record
    // stamped 1 µs is skipped here as too early.
    if (since && entry.time < *since) continue;
    std::string_view text;
    if (field(j, "MESSAGE", &text)) entry.message.assign(text.substr(0, kMaxMessageBytes));
    long long priority = 0;
    if (field(j, "PRIORITY", &text) && parse_int(text, &priority)) entry.priority = static_cast<int>(priority);
    out->push_back(std::move(entry));
  }
  sd_journal_close(j);
  if (rc < 0) {
    set_error(err, std::string("The system journal could not be read: ") + std::strerror(-rc) + ".");
    return false;
  }
  return true;
}

}  // namespace platform
