/*
 * Collects messages as formatted text entries in a bounded queue. append takes the time from
 * clock_, compares the message with the last one shown, stores the stamped entry and then tells
 * the observers. text joins the notice of dropped entries with those still kept.
 */
#include "Brenlow/models/dialogs/WexoErrorLog.h"

#include <chrono>
#include <ctime>

namespace brenlow {

namespace {

// 24 em dashes.
const std::string kRule = [] {
  std::string rule;
  for (int i = 0; i < 24; ++i) rule += "\u2014";
  return rule;
}();

double now_seconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

WexoErrorLog::WexoErrorLog() : WexoErrorLog(now_seconds, local_stamp) {}

WexoErrorLog::WexoErrorLog(Clock clock, StampFormat stamp) : clock_(std::move(clock)), stamp_(std::move(stamp)) {}

bool WexoErrorLog::append(const std::string& message) {
  const double now = clock_();
  // Only the last shown message is compared, so A, B, A within a second gives three entries. For a
  // message repeated at 0, 0.4, 0.8 and 1.2 seconds, the middle two are refused and the last
  // shows, because a refusal leaves last_time_ alone.
  if (last_text_ && *last_text_ == message && now - last_time_ < kDedupeWindow) return false;
  last_text_ = message;
  last_time_ = now;
  entries_.push_back(entry_text(stamp_(now), message));
  if (entries_.size() > kMaxEntries) {
    entries_.pop_front();
    ++dropped_;
    // Sent instead of `appended`, so an observer must handle both the new last entry and the lost
    // first one.
    observers_.notify(Change::trimmed);
  } else {
    observers_.notify(Change::appended);
  }
  return true;
}

void WexoErrorLog::clear() {
  entries_.clear();
  dropped_ = 0;
  last_text_.reset();
  observers_.notify(Change::cleared);
}

std::string WexoErrorLog::text() const {
  std::string all;
  if (dropped_ > 0) all = dropped_notice(dropped_);
  for (const std::string& entry : entries_) all += entry;
  return all;
}

std::string WexoErrorLog::dropped_notice(std::uint64_t dropped) {
  return std::to_string(dropped) + (dropped == 1 ? " older entry was" : " older entries were") +
         " dropped; the newest " + std::to_string(kMaxEntries) + " are kept.\n";
}

std::string WexoErrorLog::entry_text(const std::string& stamp, const std::string& message) {
  return kRule + " " + stamp + " " + kRule + "\n" + message + "\n";
}

std::string WexoErrorLog::local_stamp(double seconds_since_1970) {
  const std::time_t t = static_cast<std::time_t>(seconds_since_1970);
  std::tm local{};
  localtime_r(&t, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
  return buffer;
}

}  // namespace brenlow
