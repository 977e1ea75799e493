#pragma once

// The levelled logger of the utility package. The shared instance is the
// process-wide logger of platform/log.h: its minimum level is the one every
// `platform::log` call tests. Other instances keep a level of their own and
// write through the same journal sink.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/journal.h"
#include "platform/log.h"

namespace utilities {

// debug 0, info 1, base 2 (`Default`), warning 3, error 4, critical 5, fault 6.
using qirolog_level = platform::LogLevel;
// The level of a raw value 0 to 6; none for any other value.
std::optional<qirolog_level> qirolog_level_from_raw(long long raw);

enum class qiroapp_env { dev, prd };
// Exactly "dev" or "prd", case-sensitive; none otherwise.
std::optional<qiroapp_env> qiroapp_env_from_text(std::string_view text);
std::string_view qiroapp_env_text(qiroapp_env env);

class QiroLogger final {
 public:
  using Clock = std::chrono::system_clock;
  using EntryFilter = std::function<bool(const platform::JournalEntry&)>;
  // Reads this process's records from a time on (the journal by default).
  using EntryStore = std::function<bool(std::optional<Clock::time_point>, std::vector<platform::JournalEntry>*,
                                        std::string*)>;

  // Made once, never destroyed; starts as `dev` with minimum `debug`.
  static QiroLogger& shared();

  // An independent logger: `dev`, minimum `debug`.
  QiroLogger();
  QiroLogger(const QiroLogger&) = delete;
  QiroLogger& operator=(const QiroLogger&) = delete;

  qiroapp_env env() const { return env_.load(); }
  // `dev` sets the minimum to `debug`, `prd` to `base`.
  void set_env(qiroapp_env env);
  qirolog_level logLevel() const {
    return process_wide_ ? platform::min_log_level() : own_level_.load(std::memory_order_relaxed);
  }

  // Any thread; never fails. The message is written as it is, never as a format.
  void log(std::string_view message, qirolog_level level) const {
    if (level < logLevel()) return;
    platform::write_log(level, "", message);
  }
  // Integer levels of outside callers: above 6 is `fault`, below 0 `debug`.
  void log(std::string_view message, int level) const;
  void debug(std::string_view message) const { log(message, qirolog_level::Debug); }
  void info(std::string_view message) const { log(message, qirolog_level::Info); }
  void base(std::string_view message) const { log(message, qirolog_level::Default); }
  void warning(std::string_view message) const { log(message, qirolog_level::Warn); }
  void error(std::string_view message) const { log(message, qirolog_level::Err); }
  void critical(std::string_view message) const { log(message, qirolog_level::Crit); }
  void fault(std::string_view message) const { log(message, qirolog_level::Fault); }

  // This process's records from `since` on (from the start when absent) that
  // pass `predicate` (all when empty). False with the store's sentence when it
  // cannot be read.
  bool entries(std::optional<Clock::time_point> since, const EntryFilter& predicate,
               std::vector<platform::JournalEntry>* out, std::string* err = nullptr) const;

  // Writes the last hour of this process's records to
  // <Application Support>/supportLogs/<MMddyyyy-HHmmss>/log.txt (folder 0700,
  // file 0600) and returns the file; none on failure, with an "Error! " line.
  std::optional<std::filesystem::path> write_support_log() const;

  EntryStore store;

 private:
  explicit QiroLogger(bool process_wide);

  bool process_wide_;
  std::atomic<qiroapp_env> env_{qiroapp_env::dev};
  std::atomic<qirolog_level> own_level_{qirolog_level::Debug};
};

}  // namespace utilities
