#include "platform/user_defaults.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/folder_events.h"
#include "platform/log.h"
#include "platform/notification_center.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/set_error.h"

namespace platform {

namespace {

constexpr std::size_t kMaxFileBytes = std::size_t(64) << 20;

bool parse_object(const std::filesystem::path& file, nlohmann::json* out, std::string* err) {
  std::string text;
  if (!read_file(file, &text, err, kMaxFileBytes)) return false;
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    set_error(err, "it is not a JSON object");
    return false;
  }
  *out = std::move(parsed);
  return true;
}

// Builds the top-level object of a damaged file up to the damage: every
// member whose value ended before it is kept.
class SalvagingReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  nlohmann::json kept = nlohmann::json::object();

  bool null() override { return value(nullptr); }
  bool boolean(bool v) override { return value(v); }
  bool number_integer(number_integer_t v) override { return value(v); }
  bool number_unsigned(number_unsigned_t v) override { return value(v); }
  bool number_float(number_float_t v, const string_t&) override { return value(v); }
  bool string(string_t& v) override { return value(v); }
  bool binary(binary_t& v) override { return value(nlohmann::json::binary(v)); }
  bool start_object(std::size_t) override { return open(nlohmann::json::object()); }
  bool start_array(std::size_t) override { return open(nlohmann::json::array()); }
  bool key(string_t& k) override {
    keys_.push_back(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  // Containers being read, outermost first; the first is the file's object.
  std::vector<nlohmann::json> open_;
  std::vector<std::string> keys_;

  bool open(nlohmann::json container) {
    if (open_.empty() && !container.is_object()) return false;
    open_.push_back(std::move(container));
    return true;
  }
  bool close() {
    if (open_.empty()) return false;
    nlohmann::json done = std::move(open_.back());
    open_.pop_back();
    return open_.empty() || value(std::move(done));
  }
  bool value(nlohmann::json v) {
    if (open_.empty()) return false;
    nlohmann::json& into = open_.back();
    if (into.is_array()) {
      into.push_back(std::move(v));
      return true;
    }
    if (keys_.empty()) return false;
    std::string k = std::move(keys_.back());
    keys_.pop_back();
    if (open_.size() == 1) kept[k] = v;
    into[std::move(k)] = std::move(v);
    return true;
  }
};

nlohmann::json salvaged_members(const std::filesystem::path& file) {
  std::string text;
  if (!read_file(file, &text, nullptr, kMaxFileBytes)) return nlohmann::json::object();
  SalvagingReader reader;
  nlohmann::json::sax_parse(text, &reader);
  return std::move(reader.kept);
}

// Holds an exclusive advisory lock on "<file>.lock" while it lives.
class FileLock {
 public:
  explicit FileLock(const std::filesystem::path& file) {
    std::filesystem::path lock = file;
    lock += ".lock";
    fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ >= 0) {
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

// NSString-style switch reading of a text.
bool text_reads_on(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && text[i] == '0') ++i;
  if (i >= text.size()) return false;
  char c = text[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// NSString-style number reading of a text: the number at its start after
// blanks, 0 when none starts there.
double text_number(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  double value = 0;
  if (!parse_double_prefix(text.data() + i, text.data() + text.size(), &value)) return 0;
  return value;
}

double number_reading(const nlohmann::json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (v.is_string()) return text_number(v.get_ref<const std::string&>());
  return 0;
}

}  // namespace

bool UserDefaults::Stamp::operator==(const Stamp& o) const {
  return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
         mtime.tv_nsec == o.mtime.tv_nsec;
}

UserDefaults& UserDefaults::shared() {
  static UserDefaults* defaults = new UserDefaults(user_defaults_file());
  return *defaults;
}

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) { load(); }

UserDefaults::~UserDefaults() {
  flush_timer_.cancel();
  flush();
  unwatch_locked();
}

void UserDefaults::unwatch_locked() const {
  if (watch_fd_ >= 0) ::close(watch_fd_);
  watch_fd_ = -1;
}

bool UserDefaults::may_have_changed_locked() const {
  if (watch_fd_ < 0) {
    if (watch_refused_) return true;
    // Made before the look that follows, so no change can slip between them.
    // A file that is a link may change where the folder's watch cannot see.
    struct stat st {};
    const bool link = ::lstat(file_.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    watch_fd_ = link ? -1 : ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_fd_ >= 0 &&
        ::inotify_add_watch(watch_fd_, file_.parent_path().c_str(),
                            IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE |
                                IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR) < 0) {
      unwatch_locked();
    }
    watch_refused_ = watch_fd_ < 0;
    return true;
  }
  const std::string name = file_.filename().string();
  bool changed = false;
  bool lost = false;
  read_folder_events(watch_fd_, [&](std::uint32_t mask, std::string_view file) {
    if (mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) lost = true;
    if (!file.empty() && file == name) changed = true;
  });
  if (lost) {
    // The folder went, or events were dropped: watched afresh at the next read.
    unwatch_locked();
    return true;
  }
  if (changed) {
    // Whatever now has the name may be a link: looked at again.
    struct stat st {};
    if (::lstat(file_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      unwatch_locked();
      watch_refused_ = true;
    }
  }
  return changed;
}

UserDefaults::Stamp UserDefaults::stamp_now() const {
  Stamp s;
  struct stat st {};
  if (::stat(file_.c_str(), &st) != 0) return s;
  s.exists = true;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  s.mtime = st.st_mtim;
  return s;
}

void UserDefaults::load() {
  if (const int removed = remove_stale_temporaries(file_); removed > 0) {
    log(LogLevel::Info, "Settings",
        "Removed " + std::to_string(removed) + " unfinished user defaults file(s) left by an interrupted save.");
  }
  stamp_ = stamp_now();
  if (!stamp_.exists) return;
  std::string text, err;
  if (!read_file(file_, &text, &err, kMaxFileBytes)) {
    // What cannot be read may still be whole: it stays where it is, and is
    // not written over while it cannot be read.
    unreadable_ = err;
    log(LogLevel::Warn, "Settings",
        "The user defaults file " + file_.string() + " cannot be read (" + err +
            "); it is left as it is, and settings changed now are not saved until it can be read.");
    return;
  }
  nlohmann::json parsed;
  if (parse_object(file_, &parsed, &err)) {
    values_ = std::move(parsed);
    return;
  }
  values_ = salvaged_members(file_);
  const std::filesystem::path aside = move_damaged_aside(file_);
  stamp_ = stamp_now();
  const std::string kept = values_.empty() ? std::string("the defaults start empty")
                                           : "the " + std::to_string(values_.size()) +
                                                 " settings before the damage were kept";
  log(LogLevel::Warn, "Settings",
      "The user defaults file " + file_.string() + " is damaged (" + err + "); " +
          (aside.empty() ? std::string("it could not be moved aside") : "it was kept as " + aside.string()) +
          " and " + kept + ".");
  // The kept members take the damaged file's place at once: a quit before
  // the next change must not leave the store empty.
  if (!values_.empty() && !aside.empty()) {
    FileLock file_lock(file_);
    std::string why;
    if (!write_locked(&why)) log(LogLevel::Err, "Settings", "Saving the user defaults failed: " + why);
  }
}

bool UserDefaults::readable_locked(std::string* err) const {
  if (!unreadable_) return true;
  std::string why;
  struct stat st {};
  if (::stat(file_.c_str(), &st) != 0 && errno == ENOENT) {
    unreadable_.reset();
    return true;
  }
  if (!read_file(file_, static_cast<std::string*>(nullptr), &why, kMaxFileBytes)) {
    set_error(err, "The user defaults file " + file_.string() + " cannot be read (" + why + "), so it is not replaced.");
    return false;
  }
  // Readable again: take it in under our changes.
  unreadable_.reset();
  stamp_ = Stamp{};
  must_look_ = true;
  refresh_locked();
  return true;
}

void UserDefaults::refresh_locked() const {
  if (!may_have_changed_locked() && !must_look_) return;
  must_look_ = false;
  ++file_looks_;
  Stamp now = stamp_now();
  if (now == stamp_) return;
  stamp_ = now;
  // A watch refused while the file was missing or a link may be had now.
  if (watch_fd_ < 0) {
    struct stat st {};
    watch_refused_ = ::lstat(file_.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  }
  if (!now.exists) return;
  // A file another process left damaged is not taken in; our values stay.
  nlohmann::json parsed;
  if (parse_object(file_, &parsed, nullptr)) {
    values_ = std::move(parsed);
    apply_unwritten_locked();
  }
}

void UserDefaults::apply_unwritten_locked() const {
  for (const auto& [key, value] : unwritten_) apply_locked(key, value ? &*value : nullptr);
}

bool UserDefaults::apply_locked(std::string_view key, const nlohmann::json* value) const {
  if (value) {
    values_[std::string(key)] = *value;
    return true;
  }
  auto it = values_.find(key);
  if (it == values_.end()) return false;
  values_.erase(it);
  return true;
}

bool UserDefaults::write_locked(std::string* err) const {
  std::string why;
  if (!ensure_private_dir(file_.parent_path(), &why) ||
      !write_file_atomically(file_, values_.dump(1, '\t'), &why)) {
    set_error(err, why);
    return false;
  }
  stamp_ = stamp_now();
  ++file_writes_;
  unwritten_.clear();
  return true;
}

bool UserDefaults::write_through_locked(std::string* err) const {
  std::string why;
  if (!ensure_private_dir(file_.parent_path(), &why)) {
    set_error(err, why);
    return false;
  }
  FileLock file_lock(file_);
  if (!readable_locked(err)) return false;
  refresh_locked();
  return write_locked(err);
}

bool UserDefaults::save(std::string* err) const {
  std::lock_guard lock(mutex_);
  return write_through_locked(err);
}

bool UserDefaults::change(std::string_view key, const nlohmann::json* value) {
  std::string err;
  bool ok = true;
  {
    std::lock_guard lock(mutex_);
    if (write_behind_.count() > 0 || write_holds_ > 0) {
      refresh_locked();
      if (!apply_locked(key, value)) return false;
      bool first = unwritten_.empty();
      unwritten_[std::string(key)] = value ? std::optional<nlohmann::json>(*value) : std::nullopt;
      if (first && write_behind_.count() > 0) flush_timer_ = Timer::once(write_behind_, [this] { flush(); });
      return true;
    }
    std::string why;
    bool have_dir = ensure_private_dir(file_.parent_path(), &why);
    FileLock file_lock(file_);
    const bool readable = readable_locked(&err);
    refresh_locked();
    if (!apply_locked(key, value)) return false;
    if (!readable) {
      // Kept in memory and written with the next change once the file reads.
      unwritten_[std::string(key)] = value ? std::optional<nlohmann::json>(*value) : std::nullopt;
      if (unreadable_reported_) return true;
      unreadable_reported_ = true;
      ok = false;
    } else if (!have_dir) {
      ok = false;
      err = why;
    } else {
      ok = write_locked(&err);
    }
  }
  if (!ok) log(LogLevel::Err, "Settings", "Saving the user defaults failed: " + err);
  return true;
}

void UserDefaults::set_write_behind(std::chrono::milliseconds interval) {
  {
    std::lock_guard lock(mutex_);
    write_behind_ = interval.count() > 0 ? interval : std::chrono::milliseconds(0);
    if (write_behind_.count() > 0) return;
  }
  flush();
}

bool UserDefaults::flush(std::string* err) {
  std::string why;
  {
    std::lock_guard lock(mutex_);
    flush_timer_.cancel();
    if (unwritten_.empty()) return true;
    if (write_through_locked(&why)) return true;
    if (unreadable_) {
      // Held until the file reads again; said once.
      set_error(err, why);
      if (unreadable_reported_) return false;
      unreadable_reported_ = true;
    } else if (write_behind_.count() > 0) {
      // Keep the changes for the next flush.
      flush_timer_ = Timer::once(write_behind_, [this] { flush(); });
    }
  }
  set_error(err, why);
  log(LogLevel::Err, "Settings", "Saving the user defaults failed: " + why);
  return false;
}

UserDefaults::WriteHold::WriteHold(UserDefaults& store) : store_(store) {
  std::lock_guard lock(store_.mutex_);
  ++store_.write_holds_;
}

UserDefaults::WriteHold::~WriteHold() {
  {
    std::lock_guard lock(store_.mutex_);
    if (--store_.write_holds_ > 0 || store_.write_behind_.count() > 0) return;
  }
  store_.flush();
}

bool UserDefaults::has_unwritten_changes() const {
  std::lock_guard lock(mutex_);
  return !unwritten_.empty();
}

std::uint64_t UserDefaults::file_writes() const {
  std::lock_guard lock(mutex_);
  return file_writes_;
}

std::uint64_t UserDefaults::file_looks() const {
  std::lock_guard lock(mutex_);
  return file_looks_;
}

void UserDefaults::set(std::string_view key, nlohmann::json value) {
  if (change(key, &value)) announce(key);
}

void UserDefaults::remove(std::string_view key) {
  if (change(key, nullptr)) announce(key);
}

void UserDefaults::announce(std::string_view key) const {
  // Observers hear of changes without polling the store; nothing is queued
  // while nobody listens.
  NotificationCenter& center = NotificationCenter::shared();
  if (center.has_observers(kUserDefaultsDidChange))
    center.post(std::string(kUserDefaultsDidChange), {{"key", std::string(key)}});
}

namespace {

const nlohmann::json* find(const nlohmann::json& values, std::string_view key) {
  auto it = values.find(key);
  return it == values.end() ? nullptr : &*it;
}

}  // namespace

bool UserDefaults::get_bool(std::string_view key, bool fallback) const {
  std::lock_guard lock(mutex_);
  refresh_locked();
  const nlohmann::json* v = find(values_, key);
  return v && v->is_boolean() ? v->get<bool>() : fallback;
}

bool UserDefaults::get_bool_reading(std::string_view key, bool fallback) const {
  std::lock_guard lock(mutex_);
  refresh_locked();
  const nlohmann::json* v = find(values_, key);
  if (!v) return fallback;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_number()) return v->get<double>() != 0;
  if (v->is_string()) return text_reads_on(v->get_ref<const std::string&>());
  return false;
}

std::int64_t UserDefaults::get_int(std::string_view key, std::int64_t fallback) const {
  std::lock_guard lock(mutex_);
  refresh_locked();
  const nlohmann::json* v = find(values_, key);
  if (!v) return fallback;
  if (v->is_number_integer()) return v->get<std::int64_t>();
  if (v->is_number_float()) {
    double d = v->get<double>();
    if (d >= -9.2e18 && d <= 9.2e18) return static_cast<std::int64_t>(d);
  }
  return fallback;
}

double UserDefaults::get_double(std::string_view key, double fallback) const {
  std::lock_guard lock(mutex_);
  refresh_locked();
  const nlohmann::json* v = find(values_, key);
  return v && v->is_number() ? v->get<double>() : fallback;
}

double UserDefaults::get_double_reading(std::string_view key, double fallback) const {
  std::lock_guard lock(mutex_);
  refresh_locked();
  const nlohmann::json* v = find(values_, key);
  return v ? number_reading(*v) : fallback;
}

std::int64_t UserDefaults::get_int_reading(std::string_view key, std::int64_t fallback) const {
  std::lock_guard lock(mutex_);
  refresh_locked();
  const nlohmann::json* v = find(values_, key);
  if (!v) return fallback;
  if (v->is_number_unsigned()) return static_cast<std::int64_t>(std::min<std::uint64_t>(v->get<std::uint64_t>(), INT64_MAX));
  if (v->is_number_integer()) return v->get<std::int64_t>();
  double d = number_reading(*v);
  if (std::isnan(d)) return 0;
  if (d >= 9223372036854775807.0) return INT64_MAX;
  if (d <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<std::int64_t>(d);
}

std::string UserDefaults::get_string(std::string_view key, std::string_view fallback) const {
  std::lock_guard lock(mutex_);
  refresh_locked();
  const nlohmann::json* v = find(values_, key);
  return v && v->is_string() ? v->get<std::string>() : std::string(fallback);
}

std::vector<std::string> UserDefaults::get_string_list(std::string_view key,
                                                       const std::vector<std::string>& fallback) const {
  std::lock_guard lock(mutex_);
  refresh_locked();
  const nlohmann::json* v = find(values_, key);
  if (!v || !v->is_array()) return fallback;
  std::vector<std::string> out;
  for (const auto& item : *v) {
    if (!item.is_string()) return fallback;
    out.push_back(item.get<std::string>());
  }
  return out;
}

nlohmann::json UserDefaults::get_json(std::string_view key, const nlohmann::json& fallback) const {
  std::lock_guard lock(mutex_);
  refresh_locked();
  const nlohmann::json* v = find(values_, key);
  return v ? *v : fallback;
}

bool UserDefaults::contains(std::string_view key) const {
  std::lock_guard lock(mutex_);
  refresh_locked();
  return find(values_, key) != nullptr;
}

std::vector<std::string> UserDefaults::keys_with_prefix(std::string_view prefix) const {
  std::lock_guard lock(mutex_);
  refresh_locked();
  std::vector<std::string> keys;
  for (auto it = values_.begin(); it != values_.end(); ++it)
    if (std::string_view(it.key()).substr(0, prefix.size()) == prefix) keys.push_back(it.key());
  return keys;
}

}  // namespace platform
