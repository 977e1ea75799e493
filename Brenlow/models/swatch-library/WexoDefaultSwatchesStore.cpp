/*
 * Keeps one swatch set in memory in step with a JSON file on disk. The constructor loads the file
 * through decodeDefaultSwatchesFile, and a missing, oversized or unreadable file simply leaves no
 * saved set. save() and restoreFactoryDefaults() change the disk first, then saved_, then call
 * onChange, so a failure on disk leaves the memory copy as it was. Decoding is all or nothing: one
 * bad part refuses the whole file.
 */
#include "Brenlow/models/swatch-library/WexoDefaultSwatchesStore.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/set_error.h"

namespace brenlow {

namespace {

using nlohmann::json;

// Whole numbers are written without a fraction, as jq and other JSON tools
// print them, so the file reads back through them unchanged.
void wholeNumbersAsIntegers(json& value) {
  if (value.is_number_float()) {
    const double v = value.get<double>();
    // 3.0 becomes 3 while 0.5 stays a float. Below 1e15 a double holds whole numbers exactly and
    // the cast fits in 64 bits; larger values are left alone.
    if (std::isfinite(v) && std::trunc(v) == v && std::fabs(v) < 1e15) value = static_cast<std::int64_t>(v);
    return;
  }
  if (value.is_structured()) {
    for (json& child : value) wholeNumbersAsIntegers(child);
  }
}

// The set is a few hundred swatches; a file far past that is no saved set.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

// Takes a date and time, an optional fraction that is dropped, and then either Z or an offset that
// must end the text. The result is in UTC: 10:00:00+02:00 gives 08:00:00.
std::optional<std::chrono::sys_seconds> parseIsoDate(const std::string& text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
  // %2d also accepts a single digit, so the count from %n is checked too: only 19 characters mean
  // that the fields have their full width.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second, &used) !=
          6 ||
      used != 19) {
    return std::nullopt;
  }
  std::size_t at = 19;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  }
  long offset = 0;
  if (at < text.size() && text[at] == 'Z') {
    ++at;
  } else if (at + 6 == text.size() && (text[at] == '+' || text[at] == '-') && text[at + 3] == ':') {
    int oh = 0, om = 0;
    if (std::sscanf(text.c_str() + at + 1, "%2d:%2d", &oh, &om) != 2) return std::nullopt;
    offset = (text[at] == '-' ? -1 : 1) * (oh * 3600L + om * 60L);
    at += 6;
  } else {
    return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  // ok() refuses days that the month does not have, such as 30 February. Second 60 is let through
  // for leap seconds and rolls over into the next minute in the sum below.
  if (!date.ok() || hour > 23 || minute > 59 || second > 60) return std::nullopt;
  // The offset is how far local time runs ahead of UTC, so it is subtracted.
  return std::chrono::sys_days(date) + std::chrono::hours(hour) + std::chrono::minutes(minute) +
         std::chrono::seconds(second) - std::chrono::seconds(offset);
}

std::string isoDate(std::chrono::sys_seconds when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm parts{};
  // Converts in UTC, which the literal Z in the format promises. parseIsoDate reads this form
  // back.
  gmtime_r(&t, &parts);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return buffer;
}

std::optional<std::filesystem::path> defaultFile() {
  std::filesystem::path folder = platform::application_support_dir();
  // With no folder the store has no path, and both save() and restoreFactoryDefaults() report
  // noApplicationSupport.
  if (folder.empty()) return std::nullopt;
  return folder / "DefaultSwatches.json";
}

}  // namespace

std::optional<WexoDefaultSwatchesFile> decodeDefaultSwatchesFile(std::string_view text) {
  // With exceptions turned off, malformed text gives a discarded value, which is not an object and
  // fails the next test.
  const json parsed = json::parse(text, nullptr, false);
  if (!parsed.is_object()) return std::nullopt;
  // Presence is checked before any indexing, because operator[] on a const json object must not be
  // given a missing key.
  for (const char* key : {"version", "savedAt", "swatches", "tombs"}) {
    if (!parsed.contains(key)) return std::nullopt;
  }
  if (!parsed["version"].is_number_integer() || !parsed["savedAt"].is_string() || !parsed["tombs"].is_array()) {
    return std::nullopt;
  }
  WexoDefaultSwatchesFile file;
  file.version = parsed["version"].get<long long>();
  std::optional<std::chrono::sys_seconds> when = parseIsoDate(parsed["savedAt"].get<std::string>());
  if (!when) return std::nullopt;
  file.savedAt = *when;
  // The swatches go through the library's own reader, depth bound included.
  std::optional<std::vector<WexoSwatch>> swatches = decodeSwatchLibrary(parsed["swatches"].dump());
  if (!swatches) return std::nullopt;
  file.swatches = std::move(*swatches);
  for (const json& key : parsed["tombs"]) {
    // A single entry that is not a string refuses the file. The order of the entries is taken as
    // found.
    if (!key.is_string()) return std::nullopt;
    file.tombs.push_back(key.get<std::string>());
  }
  return file;
}

std::string encodeDefaultSwatchesFile(const WexoDefaultSwatchesFile& file) {
  json swatches = json::array();
  for (const WexoSwatch& swatch : file.swatches) swatches.push_back(swatchToJson(swatch));
  wholeNumbersAsIntegers(swatches);
  // nlohmann's object keeps its keys sorted.
  const json object = {{"version", file.version},
                       {"savedAt", isoDate(file.savedAt)},
                       {"swatches", std::move(swatches)},
                       {"tombs", file.tombs}};
  // The replace handler puts U+FFFD in place of invalid UTF-8 in a name. The default handler would
  // throw and the save would be lost.
  return object.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

const char* WexoDefaultSwatchesStore::sentence(StoreError error) {
  switch (error) {
    case StoreError::noApplicationSupport:
      return "The Application Support folder of your user account could not be found.";
    case StoreError::noLibrary:
      return "There is no swatch library to save: open a document and wait for its swatches to load.";
    case StoreError::system:
      break;
  }
  return "The default swatches could not be written.";
}

WexoDefaultSwatchesStore& WexoDefaultSwatchesStore::shared() {
  static WexoDefaultSwatchesStore store(defaultFile());
  return store;
}

WexoDefaultSwatchesStore::WexoDefaultSwatchesStore(std::optional<std::filesystem::path> file) : file_(std::move(file)) {
  if (!file_) return;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(*file_, ec);
  // A missing file sets ec, so a first run ends here with no set. The size is tested before the
  // content is loaded into memory.
  if (ec || size > kMaxFileBytes) return;
  std::ifstream in(*file_, std::ios::binary);
  if (!in) return;
  std::ostringstream text;
  text << in.rdbuf();
  std::optional<WexoDefaultSwatchesFile> loaded = decodeDefaultSwatchesFile(text.str());
  // save() refuses an empty list as well, so saved_ never holds a set without swatches.
  if (loaded && !loaded->swatches.empty()) saved_ = std::move(loaded);
}

bool WexoDefaultSwatchesStore::save(const std::vector<WexoSwatch>& swatches, const std::set<std::string>& tombs,
                                    StoreError* error, std::string* err) {
  // Shared failure exit: stores the kind if the caller asked for it, and prefers the system's
  // detail over the general sentence.
  auto fail = [&](StoreError why, std::string_view detail) {
    if (error) *error = why;
    platform::set_error(err, detail.empty() ? std::string_view(sentence(why)) : detail);
    return false;
  };
  // Both preconditions are tested before the disk is touched.
  if (swatches.empty()) return fail(StoreError::noLibrary, {});
  if (!file_) return fail(StoreError::noApplicationSupport, {});
  std::error_code ec;
  std::filesystem::create_directories(file_->parent_path(), ec);
  if (ec) return fail(StoreError::system, ec.message());
  WexoDefaultSwatchesFile file;
  // Cut to whole seconds because isoDate writes no fraction. The copy kept in saved_ then has the
  // same time as one read back from the file.
  file.savedAt = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  file.swatches = swatches;
  // std::set iterates in ascending order, which gives tombs the order the struct asks for.
  file.tombs.assign(tombs.begin(), tombs.end());
  std::string why;
  if (!platform::write_file_atomically(*file_, encodeDefaultSwatchesFile(file), &why)) {
    return fail(StoreError::system, why);
  }
  saved_ = std::move(file);
  // Runs inside the call and after saved_ is replaced, so a listener that reads saved() sees the
  // new set.
  if (onChange) onChange();
  return true;
}

bool WexoDefaultSwatchesStore::restoreFactoryDefaults(StoreError* error, std::string* err) {
  if (!file_) {
    if (error) *error = StoreError::noApplicationSupport;
    platform::set_error(err, sentence(StoreError::noApplicationSupport));
    return false;
  }
  std::error_code ec;
  // remove() reports a missing file through its return value, not through ec, so restoring twice
  // succeeds.
  std::filesystem::remove(*file_, ec);
  if (ec) {
    if (error) *error = StoreError::system;
    platform::set_error(err, ec.message());
    return false;
  }
  saved_.reset();
  if (onChange) onChange();
  return true;
}

}  // namespace brenlow
