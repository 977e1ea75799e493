#pragma once

// The user defaults store: typed values under string keys, persisted as one
// JSON object written atomically after every change. A missing key, or a value
// of another type, reads as the caller's default.
//
// Other processes (the MCP server) share the file: a write holds an exclusive
// lock on "<file>.lock" and first takes in what they wrote, so changes of
// different keys never undo each other; reads take in a newer file first.
//
// With write-behind on, changes are kept in memory and written together once
// the interval has passed (on the main queue) or at `flush`, so a control that
// changes a value many times a second does not write the file each time.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/timer.h"

namespace platform {

// Posted (payload {"key"}) after a set or a removal changed a store, on the
// main queue; the AI settings post it too when a provider key changes.
inline constexpr std::string_view kUserDefaultsDidChange = "UserDefaultsDidChange";

class UserDefaults {
 public:
  // The process's store, in platform::user_defaults_file().
  static UserDefaults& shared();

  // Loads `file`, first removing temporary files that saves interrupted by a
  // crash or kill left beside it. A damaged file is moved aside to the first
  // free ".damaged", ".damaged-2", … name and the store keeps the members read
  // before the damage, with a log line. A file that cannot be read (no
  // permission) is left in place and never written over while it cannot be
  // read: changes stay in memory, and a log line says so.
  explicit UserDefaults(std::filesystem::path file);
  // Writes what write-behind still holds.
  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  bool get_bool(std::string_view key, bool fallback) const;
  // The lenient reading of a stored value as a switch: booleans as they are,
  // numbers as non-zero, texts that begin (after blanks and zeros) with Y, T
  // or a digit 1 to 9 as on; any other value, or none, as `fallback` when
  // absent and off otherwise.
  bool get_bool_reading(std::string_view key, bool fallback) const;
  std::int64_t get_int(std::string_view key, std::int64_t fallback) const;
  double get_double(std::string_view key, double fallback) const;
  // The lenient readings of a stored value as a number: numbers as they are,
  // booleans as 1 or 0, a text by the number at its start after blanks ("12"
  // and "12px" read 12, "1e3" 1000) and 0 when none starts there; any other
  // value reads 0. Absent: `fallback`. The integer reading truncates towards
  // zero and saturates at the 64-bit limits (NaN reads 0).
  double get_double_reading(std::string_view key, double fallback) const;
  std::int64_t get_int_reading(std::string_view key, std::int64_t fallback) const;
  std::string get_string(std::string_view key, std::string_view fallback) const;
  std::vector<std::string> get_string_list(std::string_view key, const std::vector<std::string>& fallback = {}) const;
  nlohmann::json get_json(std::string_view key, const nlohmann::json& fallback = nullptr) const;
  bool contains(std::string_view key) const;

  // Each change is written to disk at once (or, with write-behind, at the
  // next flush); a failed write is logged and the value stays in memory.
  void set(std::string_view key, nlohmann::json value);
  void remove(std::string_view key);

  // Zero (the default) writes every change at once. A positive interval holds
  // changes and writes them together that long after the first one, from a
  // timer on the main queue. Turning it off flushes.
  void set_write_behind(std::chrono::milliseconds interval);
  // Writes the held changes now, if any; true when nothing was left unwritten.
  bool flush(std::string* err = nullptr);
  // While one lives, changes are held as with write-behind; when the last one
  // ends they are written together (at once without write-behind, else when
  // its interval ends), so a pass that changes many keys writes the file once.
  class WriteHold {
   public:
    explicit WriteHold(UserDefaults& store);
    ~WriteHold();
    WriteHold(const WriteHold&) = delete;
    WriteHold& operator=(const WriteHold&) = delete;

   private:
    UserDefaults& store_;
  };
  bool has_unwritten_changes() const;
  // How many times the file has been written by this store.
  std::uint64_t file_writes() const;
  // How many times a read looked at the file for another process's change.
  // A watch on its folder tells when one may have come, so reads in between
  // look at nothing; without a watch every read looks.
  std::uint64_t file_looks() const;

  std::vector<std::string> keys_with_prefix(std::string_view prefix) const;

  const std::filesystem::path& file() const { return file_; }
  bool save(std::string* err = nullptr) const;

 private:
  // Identity of the file as last read or written; a difference means another
  // process replaced it.
  struct Stamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    std::timespec mtime{};
    bool operator==(const Stamp&) const;
  };

  void load();
  Stamp stamp_now() const;
  // Takes in the file when another process changed it, with our unwritten
  // changes laid over it. Holds mutex_.
  void refresh_locked() const;
  // False only when the folder's watch tells the file is as last looked at.
  bool may_have_changed_locked() const;
  void unwatch_locked() const;
  bool write_locked(std::string* err) const;
  // False with a sentence while the file exists but cannot be read; takes it
  // in once it reads again. Holds mutex_.
  bool readable_locked(std::string* err) const;
  // Locks the file, takes in other processes' changes and writes. Holds mutex_.
  bool write_through_locked(std::string* err) const;
  // False when nothing changed (a removal of a missing key).
  bool change(std::string_view key, const nlohmann::json* value);
  void announce(std::string_view key) const;
  void apply_unwritten_locked() const;
  // Sets or (null) removes a key in memory; false when there was nothing to remove.
  bool apply_locked(std::string_view key, const nlohmann::json* value) const;

  std::filesystem::path file_;
  mutable std::mutex mutex_;
  mutable nlohmann::json values_ = nlohmann::json::object();
  mutable Stamp stamp_;
  mutable std::uint64_t file_writes_ = 0;
  mutable std::uint64_t file_looks_ = 0;
  // The inotify watch on the file's folder; -1 without one.
  mutable int watch_fd_ = -1;
  // No watch can be had (or the file is a link) until the file changes.
  mutable bool watch_refused_ = false;
  // The next read looks at the file whatever the watch says.
  mutable bool must_look_ = true;
  // Why the file could not be read at load; none once it reads.
  mutable std::optional<std::string> unreadable_;
  mutable bool unreadable_reported_ = false;
  std::chrono::milliseconds write_behind_{0};
  int write_holds_ = 0;
  // Keys changed since the last write: the new value, or none for a removal.
  mutable std::map<std::string, std::optional<nlohmann::json>, std::less<>> unwritten_;
  Timer flush_timer_;
};

}  // namespace platform
