/*
 * Filters messages by level, passes them to the platform log and can read the process's records
 * back to make a support file. The shared instance keeps its level in the platform and the others
 * in own_level_, so set_env must write to the one that logLevel reads. write_support_log ties the
 * parts together: it logs test lines, reads through entries and the replaceable store, then writes
 * the collected text.
 */
#include "packages/utilities/logging/QiroLogger.h"

#include <ctime>

#include "packages/utilities/foundation/extensions.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"

namespace utilities {

namespace {

void append_two(std::string* out, int value) {
  out->push_back(static_cast<char>('0' + value / 10 % 10));
  out->push_back(static_cast<char>('0' + value % 10));
}

// "MMddyyyy-HHmmss" in local time.
std::string folder_stamp(std::time_t now) {
  std::tm tm{};
  localtime_r(&now, &tm);
  std::string s;
  // tm_mon counts from 0 and tm_year from 1900: 5 March 2024, 14:07:09 gives "03052024-140709".
  append_two(&s, tm.tm_mon + 1);
  append_two(&s, tm.tm_mday);
  s += std::to_string(tm.tm_year + 1900);
  s += '-';
  append_two(&s, tm.tm_hour);
  append_two(&s, tm.tm_min);
  append_two(&s, tm.tm_sec);
  return s;
}

}  // namespace

std::optional<qirolog_level> qirolog_level_from_raw(long long raw) {
  if (raw < 0 || raw > 6) return std::nullopt;
  return static_cast<qirolog_level>(raw);
}

std::optional<qiroapp_env> qiroapp_env_from_text(std::string_view text) {
  if (text == "dev") return qiroapp_env::dev;
  if (text == "prd") return qiroapp_env::prd;
  return std::nullopt;
}

std::string_view qiroapp_env_text(qiroapp_env env) { return env == qiroapp_env::prd ? "prd" : "dev"; }

QiroLogger& QiroLogger::shared() {
  // Allocated and never deleted, so code running during static destruction can still log.
  static QiroLogger* logger = new QiroLogger(true);
  return *logger;
}

QiroLogger::QiroLogger() : QiroLogger(false) {}

QiroLogger::QiroLogger(bool process_wide)
    : store([](std::optional<Clock::time_point> since, std::vector<platform::JournalEntry>* out, std::string* err) {
        return platform::read_process_journal(since, out, err);
      }),
      process_wide_(process_wide) {}

void QiroLogger::set_env(qiroapp_env env) {
  env_.store(env);
  qirolog_level level = env == qiroapp_env::prd ? qirolog_level::Default : qirolog_level::Debug;
  if (process_wide_) {
    platform::set_min_log_level(level);
  } else {
    own_level_.store(level, std::memory_order_relaxed);
  }
}

void QiroLogger::log(std::string_view message, int level) const {
  // 9 becomes Fault and -3 Debug. The result is of the enum type, so this calls the other overload
  // and not itself.
  log(message, level < 0 ? qirolog_level::Debug : level > 6 ? qirolog_level::Fault : static_cast<qirolog_level>(level));
}

bool QiroLogger::entries(std::optional<Clock::time_point> since, const EntryFilter& predicate,
                         std::vector<platform::JournalEntry>* out, std::string* err) const {
  if (!store(since, out, err)) return false;
  // An empty std::function throws when called, hence the test; without a predicate the records
  // stay as the store gave them.
  if (predicate) std::erase_if(*out, [&](const platform::JournalEntry& e) { return !predicate(e); });
  return true;
}

std::optional<std::filesystem::path> QiroLogger::write_support_log() const {
  QiroLogger& logger = shared();
  // These go out before the read so that they can appear in the file. Under prd the minimum is
  // Default, 2, so the info and debug lines are dropped.
  logger.error("Testing Error");
  logger.info("Testing normal");
  logger.debug("Testing debug");
  Clock::time_point now = Clock::now();
  std::filesystem::path folder =
      platform::application_support_dir() / "supportLogs" / folder_stamp(Clock::to_time_t(now));
  std::vector<platform::JournalEntry> found;
  std::string err;
  if (!entries(now - std::chrono::seconds(3600), nullptr, &found, &err)) {
    logger.error("Error! " + err);
    return std::nullopt;
  }
  std::string text;
  for (const platform::JournalEntry& e : found) {
    text += e.message;
    text += " \n\n";
  }
  std::filesystem::path file = folder / "log.txt";
  if (!platform::ensure_private_dir(folder, &err) || !platform::write_file_atomically(file, text, &err, 0600)) {
    logger.error("Error! " + err);
    return std::nullopt;
  }
  // Slashes are kept so that the path still reads as one: "/a b/log.txt" becomes "/a%20b/log.txt".
  logger.info(std::string("Log created at: file://") + percent_encoded(std::filesystem::absolute(file).string(), "/"));
  return file;
}

}  // namespace utilities
