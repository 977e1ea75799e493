/*
 * Moves the text pencil's settings between user defaults, the canvas and a set of editable drafts.
 * WexoTextPencilPrefs::load reads each key defensively, giving a default for a wrong type or an
 * unusable number, and push_to copies the result into the canvas settings. WexoTextPencilDrafts
 * starts from the same load, but its fields may then hold anything the user enters; commit limits
 * them, saves them and puts the limited values back. Colours pass through normalized_hex both when
 * loaded and when saved.
 */
#include "Brenlow/models/tool-options/WexoTextPencilPrefs.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "SkiaBridge/canvas-tools/text_pencil_settings.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

// Loading and committing share these keys; changing one drops the setting users have already saved
// under it.
constexpr std::string_view kText = "WexoTextPencilText";
constexpr std::string_view kFamily = "WexoTextPencilFamily";
constexpr std::string_view kSize = "WexoTextPencilSize";
constexpr std::string_view kPerWord = "WexoTextPencilPerWord";
constexpr std::string_view kNatural = "WexoTextPencilNatural";
constexpr std::string_view kStart = "WexoTextPencilStart";
constexpr std::string_view kAuto = "WexoTextPencilAutoAdvance";
constexpr std::string_view kBySpeed = "WexoTextPencilSizeBySpeed";
constexpr std::string_view kSpeedMin = "WexoTextPencilSpeedMin";
constexpr std::string_view kSpeedMax = "WexoTextPencilSpeedMax";
constexpr std::string_view kSpeedRef = "WexoTextPencilSpeedRef";
constexpr std::string_view kByColor = "WexoTextPencilColorBySpeed";
constexpr std::string_view kSlow = "WexoTextPencilSlowColor";
constexpr std::string_view kFast = "WexoTextPencilFastColor";

// Nothing for a missing key or another type, which lets load keep the struct's initial text or
// family.
std::optional<std::string> read_text(const platform::UserDefaults& d, std::string_view key) {
  const nlohmann::json v = d.get_json(key);
  if (!v.is_string()) return std::nullopt;
  return v.get<std::string>();
}

// A number not above 0 (or not a number at all) reads as the default.
double read_positive(const platform::UserDefaults& d, std::string_view key, double fallback) {
  const nlohmann::json v = d.get_json(key);
  if (!v.is_number()) return fallback;
  const double x = v.get<double>();
  return std::isfinite(x) && x > 0 ? x : fallback;
}

bool read_flag(const platform::UserDefaults& d, std::string_view key, bool fallback) {
  const nlohmann::json v = d.get_json(key);
  if (v.is_boolean()) return v.get<bool>();
  // A number stored as 0 or 1 is the flag it stands for.
  if (v.is_number()) {
    const double x = v.get<double>();
    // Other numbers, such as 2, say nothing clear and give the fallback.
    if (x == 0 || x == 1) return x == 1;
  }
  return fallback;
}

// The index of the first character to write, never negative. Whole floats are accepted: 3.0 gives
// 3, while 3.5, -2 and text give 0.
std::int64_t read_start(const platform::UserDefaults& d) {
  const nlohmann::json v = d.get_json(kStart);
  std::int64_t start = 0;
  if (v.is_number_integer()) {
    // The JSON library keeps unsigned integers as a type of their own. One above the int64 maximum
    // is cut to that maximum, since a plain cast would turn it negative.
    start = v.is_number_unsigned() ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                                         v.get<std::uint64_t>(), std::numeric_limits<std::int64_t>::max()))
                                   : v.get<std::int64_t>();
  } else if (v.is_number_float()) {
    const double x = v.get<double>();
    // Converting a double outside the int64 range is undefined; 9.0e18 lies just inside it.
    if (!std::isfinite(x) || x != std::trunc(x) || std::fabs(x) > 9.0e18) return 0;
    start = static_cast<std::int64_t>(x);
  }
  return std::max<std::int64_t>(start, 0);
}

bool hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Characters as the user sees them: grapheme clusters.
std::int64_t characters(const std::string& text) {
  if (text.empty()) return 0;
  const icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  // Without a break iterator, code points are the nearest count available.
  if (U_FAILURE(status) || !it) return u.countChar32();
  it->setText(u);
  std::int64_t n = 0;
  // Each boundary after the start closes one cluster, so the number of steps is the number of
  // characters.
  for (int32_t end = it->next(); end != icu::BreakIterator::DONE; end = it->next()) ++n;
  return n;
}

// Halves away from zero, as the number fields round.
double rounded(double x) { return std::round(x); }

}  // namespace

// Accepts three or six hex digits with or without "#", and keeps their count and letter case: "
// abc " gives "#abc", and "ff0000" gives "#ff0000". Anything else, such as "12345", gives the
// fallback as passed.
std::string WexoTextPencilPrefs::normalized_hex(std::optional<std::string_view> value, std::string_view fallback) {
  std::string_view v = value.value_or("");
  constexpr std::string_view blank = " \t\n\r\v\f";
  const std::size_t first = v.find_first_not_of(blank);
  // Blank text has no first character to start from, so it becomes an empty view and ends in the
  // fallback.
  v = first == std::string_view::npos ? std::string_view() : v.substr(first, v.find_last_not_of(blank) - first + 1);
  // Only one "#" is taken off, so "##fff" is refused.
  if (!v.empty() && v.front() == '#') v.remove_prefix(1);
  if ((v.size() == 3 || v.size() == 6) && std::all_of(v.begin(), v.end(), hex_digit)) return "#" + std::string(v);
  return std::string(fallback);
}

// Only reads: a repaired value is not written back to the defaults. The numeric fallbacks for size
// and speed are repeated in WexoTextPencilDrafts::commit and have to agree with it.
WexoTextPencilPrefs WexoTextPencilPrefs::load(const platform::UserDefaults& d) {
  WexoTextPencilPrefs p;
  if (std::optional<std::string> text = read_text(d, kText)) p.text = std::move(*text);
  if (std::optional<std::string> family = read_text(d, kFamily)) p.family = std::move(*family);
  p.size = read_positive(d, kSize, 24);
  p.per_word = read_flag(d, kPerWord, false);
  p.natural_spacing = read_flag(d, kNatural, false);
  p.start = read_start(d);
  p.auto_advance = read_flag(d, kAuto, true);
  p.size_by_speed = read_flag(d, kBySpeed, false);
  p.speed_min = read_positive(d, kSpeedMin, 0.6);
  p.speed_max = read_positive(d, kSpeedMax, 2.5);
  p.speed_ref = read_positive(d, kSpeedRef, 400);
  p.color_by_speed = read_flag(d, kByColor, false);
  const std::optional<std::string> slow = read_text(d, kSlow);
  const std::optional<std::string> fast = read_text(d, kFast);
  // The view borrows from `slow`, which lives until the function returns; normalized_hex hands
  // back a string of its own.
  p.slow_color = normalized_hex(slow ? std::optional<std::string_view>(*slow) : std::nullopt, "#000000");
  p.fast_color = normalized_hex(fast ? std::optional<std::string_view>(*fast) : std::nullopt, "#FF3B30");
  return p;
}

void WexoTextPencilPrefs::push_to(skiabridge::TextPencilSettings& canvas, bool reset_cursor) const {
  canvas.fontFamily = family;
  canvas.fontSize = size;
  canvas.perWord = per_word;
  canvas.naturalSpacing = natural_spacing;
  canvas.setStart(start);
  canvas.autoAdvance = auto_advance;
  canvas.sizeBySpeed = size_by_speed;
  canvas.speedMinScale = speed_min;
  canvas.speedMaxScale = speed_max;
  canvas.speedRef = speed_ref;
  canvas.colorBySpeed = color_by_speed;
  canvas.slowColorHex = slow_color;
  canvas.fastColorHex = fast_color;
  canvas.setText(text);
  // Comes last so that the cursor is reset with the new start and text already in place.
  if (reset_cursor) canvas.resetCursor();
}

// Fills the fields from the saved settings, then makes sure the family can be used. `has_family`
// may be null; then only the list decides.
void WexoTextPencilDrafts::load(const platform::UserDefaults& defaults, const std::vector<std::string>& installed,
                                bool (*has_family)(const std::string&)) {
  const WexoTextPencilPrefs p = WexoTextPencilPrefs::load(defaults);
  text = p.text;
  family = p.family;
  size = p.size;
  per_word = p.per_word;
  natural = p.natural_spacing;
  start = static_cast<double>(p.start);
  auto_advance = p.auto_advance;
  by_speed = p.size_by_speed;
  speed_min = p.speed_min;
  speed_max = p.speed_max;
  speed_ref = p.speed_ref;
  by_color = p.color_by_speed;
  slow_hex = p.slow_color;
  fast_hex = p.fast_color;
  const bool listed = std::find(installed.begin(), installed.end(), family) != installed.end();
  // The lookup runs only for a family missing from the list. If it fails too, the first listed
  // family is used, or Helvetica for an empty list, and the saved family stays as it was until
  // commit.
  if (!listed && !(has_family != nullptr && has_family(family))) {
    family = installed.empty() ? "Helvetica" : installed.front();
  }
}

// Starts count from 0, so "abc" allows 0 to 2; empty text gives 0 and not -1.
std::int64_t WexoTextPencilDrafts::last_start() const { return std::max<std::int64_t>(characters(text) - 1, 0); }

// Each number is limited first, then saved and put back in its field, so the drafts end up showing
// what was stored.
void WexoTextPencilDrafts::commit(platform::UserDefaults& d) {
  d.set(kText, text);
  d.set(kFamily, family);
  // 12.5 is saved as 13, 0 as 1 and 1000 as 720. NaN and infinity are caught first and give 24.
  const double stored_size = std::isfinite(size) ? std::clamp(rounded(size), 1.0, 720.0) : 24.0;
  d.set(kSize, stored_size);
  d.set(kPerWord, per_word);
  d.set(kNatural, natural);
  // A start that is not a number stores the first character.
  std::int64_t stored_start = 0;
  if (std::isfinite(start)) {
    const double r = rounded(start);
    // The inner limit keeps the cast within int64, and the outer one keeps the start inside the
    // text: for "hello", 9 becomes 4 and -2 becomes 0.
    stored_start = r < 0 ? 0 : std::min(static_cast<std::int64_t>(std::min(r, 9.0e18)), last_start());
  }
  d.set(kStart, stored_start);
  d.set(kAuto, auto_advance);
  d.set(kBySpeed, by_speed);
  const double min = std::isfinite(speed_min) ? std::clamp(speed_min, 0.05, 4.0) : 0.6;
  // Needs the limited minimum from the line above, so that the maximum never falls below it: 3 and
  // 2 are saved as 3 and 3. The minimum is at most 4, so the cap of 10 cannot break that order.
  const double max = std::min(std::max(std::isfinite(speed_max) ? speed_max : 2.5, min), 10.0);
  // Rounded before the limits: 400.4 becomes 400, and 5 becomes 10.
  const double ref = std::isfinite(speed_ref) ? std::clamp(rounded(speed_ref), 10.0, 20000.0) : 400.0;
  d.set(kSpeedMin, min);
  d.set(kSpeedMax, max);
  d.set(kSpeedRef, ref);
  speed_min = min;
  speed_max = max;
  speed_ref = ref;
  d.set(kByColor, by_color);
  // An invalid entry is replaced by the default colour and not by the one saved before.
  slow_hex = WexoTextPencilPrefs::normalized_hex(slow_hex, "#000000");
  fast_hex = WexoTextPencilPrefs::normalized_hex(fast_hex, "#FF3B30");
  d.set(kSlow, slow_hex);
  d.set(kFast, fast_hex);
  size = stored_size;
  start = static_cast<double>(stored_start);
}

}  // namespace brenlow
