/*
 * Holds the New Document dialog's settings between the user defaults they start from and the
 * record the dialog answers. The constructor loads them, with a clipboard image's size taking
 * precedence. Size stays in whole pixels and resolution in pixels per inch; the text methods
 * derive what a field shows from these two, and the typing methods parse a text and convert it
 * back. Conversions go through points, 72 to the inch, using one table of units. accept runs the
 * closing sequence: commit the texts, check the size, build the record, then store it for the next
 * dialog.
 */
#include "Brenlow/models/window-controller/WexoNewDivuzDocument.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <limits>

#include "platform/numbers.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

// `raw` is the word stored in the user defaults, so changing one makes a remembered unit fall back
// to pixels.
struct UnitRow {
  WexoNewDivuzUnit unit;
  const char* raw;
  const char* label;
  double points;
};

// Rows must follow the enum's order, because row_of uses the enum value as the index. The 0 for
// pixels must not reach a division; display_value and pixel_count handle pixels first.
constexpr std::array<UnitRow, 6> kUnits{{
    {WexoNewDivuzUnit::pixels, "px", "Pixels", 0},
    {WexoNewDivuzUnit::inches, "in", "Inches", 72},
    {WexoNewDivuzUnit::centimeters, "cm", "Centimeters", 72 / 2.54},
    {WexoNewDivuzUnit::millimeters, "mm", "Millimeters", 72 / 25.4},
    {WexoNewDivuzUnit::points, "pt", "Points", 1},
    {WexoNewDivuzUnit::picas, "picas", "Picas", 12},
}};

constexpr std::array<WexoNewDivuzUnit, 6> kUnitOrder{WexoNewDivuzUnit::pixels,      WexoNewDivuzUnit::inches,
                                                     WexoNewDivuzUnit::centimeters, WexoNewDivuzUnit::millimeters,
                                                     WexoNewDivuzUnit::points,      WexoNewDivuzUnit::picas};

const UnitRow& row_of(WexoNewDivuzUnit unit) { return kUnits[static_cast<std::size_t>(unit)]; }

constexpr int kResolutionFraction = 2;

int length_fraction(WexoNewDivuzUnit unit) { return unit == WexoNewDivuzUnit::pixels ? 0 : 3; }

// The separator is a string and may be longer than one byte, so callers replace it as text. An
// empty one falls back to a point.
std::string decimal_point() {
  const std::lconv* conv = std::localeconv();
  return conv && conv->decimal_point && *conv->decimal_point ? conv->decimal_point : ".";
}

// The search resumes after the inserted text, so a `to` that contains `from` cannot loop forever.
// An empty `from` would match everywhere and is returned unchanged.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  if (from.empty() || from == to) return text;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The field formatter's reading: the locale's separator, digits, an
// optional sign; no grouping and no exponent.
std::optional<double> read_localised(std::string_view text) {
  // The plain point stays readable in a comma locale: "1.5" and "1,5" both give 1.5. "1.234,5"
  // becomes "1.234.5" and is refused at its second point.
  const std::string point = decimal_point();
  std::string plain = replace_all(std::string(text), point, ".");
  if (plain.empty()) return std::nullopt;
  std::size_t start = plain[0] == '-' || plain[0] == '+' ? 1 : 0;
  bool digit = false;
  bool seen_point = false;
  for (std::size_t i = start; i < plain.size(); ++i) {
    if (plain[i] >= '0' && plain[i] <= '9') {
      digit = true;
    } else if (plain[i] == '.' && !seen_point) {
      seen_point = true;
    } else {
      return std::nullopt;
    }
  }
  // Refuses a lone sign or separator, such as "-" or ".".
  if (!digit) return std::nullopt;
  if (plain[0] == '+') plain.erase(0, 1);
  double value = 0;
  if (!platform::parse_double(plain, &value)) return std::nullopt;
  return value;
}

std::int64_t remembered_size(const char* key, std::int64_t fallback) {
  // A missing key reads as 0 and so takes the fallback, as does a stored size below 1.
  const std::int64_t value = platform::UserDefaults::shared().get_int(key, 0);
  return value < 1 ? fallback : value;
}

}  // namespace

std::span<const WexoNewDivuzUnit> all_new_divuz_units() { return kUnitOrder; }

std::string_view raw_value(WexoNewDivuzUnit unit) { return row_of(unit).raw; }

std::optional<WexoNewDivuzUnit> new_divuz_unit_from_raw(std::string_view raw) {
  for (const UnitRow& row : kUnits) {
    if (raw == row.raw) return row.unit;
  }
  return std::nullopt;
}

std::string_view label(WexoNewDivuzUnit unit) { return row_of(unit).label; }

double points_per_unit(WexoNewDivuzUnit unit) { return row_of(unit).points; }

// At 150 ppi, 300 pixels are 2 inches, or 144 points, shown as 5.08 centimeters. A `ppi` that is
// not a number also counts as 1, since the comparison fails.
double display_value(WexoNewDivuzUnit unit, std::int64_t pixels, double ppi) {
  if (unit == WexoNewDivuzUnit::pixels) return static_cast<double>(pixels);
  const double r = ppi > 1 ? ppi : 1;
  return static_cast<double>(pixels) / r * 72 / points_per_unit(unit);
}

// The inverse of display_value: 5.08 centimeters at 150 ppi are 144 points, or 300 pixels.
std::optional<std::int64_t> pixel_count(WexoNewDivuzUnit unit, double value, double ppi) {
  const double r = ppi > 1 ? ppi : 1;
  const double count = unit == WexoNewDivuzUnit::pixels ? value : value * points_per_unit(unit) / 72 * r;
  // Must come before the cast, which is undefined for such values. A finite count that is too
  // large is capped further down instead, and isSizeInvalid then refuses it.
  if (!std::isfinite(count)) return std::nullopt;
  const double rounded = std::round(count);
  if (rounded <= 0) return 0;
  // 2^63 is the first double past the 64-bit range.
  if (rounded >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(rounded);
}

WexoColorMode color_mode_from_defaults() {
  return platform::UserDefaults::shared().get_string("WexoNewDocColorMode", "") == "cmyk" ? WexoColorMode::cmyk
                                                                                          : WexoColorMode::rgb;
}

int remembered_divuz_mode() {
  // The type is tested rather than the value, because 0 is a mode of its own and must survive.
  const nlohmann::json mode = platform::UserDefaults::shared().get_json("WexoNewDivuzMode");
  return mode.is_number_integer() ? mode.get<int>() : 3;
}

std::string format_field_number(double value, int max_fraction) {
  return replace_all(platform::format_trimmed(value, max_fraction), ".", decimal_point());
}

std::optional<double> read_field_number(std::string_view text) {
  const std::string_view body = trimmed(text);
  if (body.empty()) return std::nullopt;
  // The locale's form goes first; the comma fallback serves locales with another separator. With a
  // point locale "1,5" gives 1.5, and "1,234" gives 1.234, not a thousand.
  if (std::optional<double> value = read_localised(body)) return value;
  double value = 0;
  if (platform::parse_double(replace_all(std::string(body), ",", "."), &value)) return value;
  return std::nullopt;
}

WexoNewDivuzDocument::WexoNewDivuzDocument(std::string name_, const std::optional<WexoClipboardImageSize>& clipboard)
    : name(std::move(name_)) {
  platform::UserDefaults& defaults = platform::UserDefaults::shared();
  if (clipboard) {
    pxWidth = clipboard->width;
    pxHeight = clipboard->height;
  } else {
    pxWidth = remembered_size("WexoNewDivuzWidth", 800);
    pxHeight = remembered_size("WexoNewDivuzHeight", 600);
  }
  unit = new_divuz_unit_from_raw(defaults.get_string("WexoNewDivuzUnit", "px")).value_or(WexoNewDivuzUnit::pixels);
  // A clipboard image without a resolution keeps its own size but takes the remembered resolution.
  if (clipboard && clipboard->ppi) {
    ppi = *clipboard->ppi;
  } else {
    const double stored = defaults.get_double("WexoNewDivuzResolution", 0);
    ppi = stored > 0 ? stored : 72;
  }
  resolutionPerCM = defaults.get_bool("WexoNewDivuzResolutionPerCM", false);
  mode = remembered_divuz_mode();
  contents = static_cast<int>(defaults.get_int("WexoNewDivuzContents", 0));
}

// With the per-centimetre setting on, a typed 100 is stored as 254 per inch.
void WexoNewDivuzDocument::setResolutionShown(double value) {
  ppi = resolutionPerCM ? value * 2.54 : value;
  // Written as a negated comparison so that a value that is not a number also becomes 1.
  if (!(ppi >= 1)) ppi = 1;
}

double WexoNewDivuzDocument::resolutionShown() const { return resolutionPerCM ? ppi / 2.54 : ppi; }

void WexoNewDivuzDocument::setMode(int mode_code) {
  mode = mode_code;
  // Contents 2 is not available in these two modes. Going back to another mode does not restore
  // it.
  if ((mode == 0 || mode == 2) && contents == 2) contents = 0;
}

std::string WexoNewDivuzDocument::resolutionText() const {
  return format_field_number(resolutionShown(), kResolutionFraction);
}

std::string WexoNewDivuzDocument::lengthText(std::int64_t pixels) const {
  return format_field_number(display_value(unit, pixels, ppi), length_fraction(unit));
}

// Shown lengths are rounded, so reading one back can shift the count. 800 pixels at 2400 ppi show
// as 0.333 inches, which would convert to 799; the comparison below prevents this when the field
// was not edited.
void WexoNewDivuzDocument::typeLength(std::string_view text, std::int64_t* pixels) {
  const std::optional<double> value = read_field_number(text);
  if (!value) return;
  // A text that still shows the stored value leaves the exact count alone.
  if (lengthText(*pixels) == text) return;
  if (std::optional<std::int64_t> count = pixel_count(unit, *value, ppi)) *pixels = *count;
}

void WexoNewDivuzDocument::typeWidth(std::string_view text) { typeLength(text, &pxWidth); }

void WexoNewDivuzDocument::typeHeight(std::string_view text) { typeLength(text, &pxHeight); }

void WexoNewDivuzDocument::typeResolution(std::string_view text) {
  const std::optional<double> value = read_field_number(text);
  // The same protection for the resolution: 300 per inch shows as 118.11 per centimetre, which
  // would come back as 299.9994.
  if (!value || resolutionText() == text) return;
  // Without this, setResolutionShown would turn the value into 1 instead of leaving the resolution
  // alone.
  if (std::isnan(*value)) return;
  setResolutionShown(*value);
}

bool WexoNewDivuzDocument::isSizeInvalid() const {
  return pxWidth < 1 || pxHeight < 1 || pxWidth > kMaxWidth || pxHeight > kMaxHeight;
}

// A size below 1 is invalid too but has no message, so an empty text does not mean the size is
// valid; isSizeInvalid decides that.
std::string WexoNewDivuzDocument::sizeMessage() const {
  if (pxWidth > kMaxWidth) return "The width cannot exceed " + std::to_string(kMaxWidth) + " pixels.";
  if (pxHeight > kMaxHeight) return "The height cannot exceed " + std::to_string(kMaxHeight) + " pixels.";
  return {};
}

// Counts one byte per channel. The product is taken in doubles because a typed size can be as
// large as the 64-bit maximum, which would overflow integers.
double WexoNewDivuzDocument::estimatedBytes() const {
  const int channels = mode == 0 || mode == 1 || mode == 2 ? 1 : mode == 4 ? 4 : 3;
  return static_cast<double>(pxWidth) * static_cast<double>(pxHeight) * channels;
}

// Units change at 1000 although each step divides by 1024. 800 × 600 in mode 3 is 1,440,000 bytes,
// or 1406.25K, and so shows as "1.4M".
std::string WexoNewDivuzDocument::estimatedSizeText() const {
  const double k = estimatedBytes() / 1024;
  if (k < 1000) return platform::format_fixed(k, 1) + "K";
  const double m = k / 1024;
  if (m < 1000) return platform::format_fixed(m, 1) + "M";
  return platform::format_fixed(m / 1024, 2) + "G";
}

std::string WexoNewDivuzDocument::sizeLine() const {
  return estimatedSizeText() + "  —  " + std::to_string(pxWidth) + " px × " + std::to_string(pxHeight) + " px";
}

std::optional<WexoNewDocModel> WexoNewDivuzDocument::accept(std::string_view name_text, std::string_view width_text,
                                                           std::string_view height_text,
                                                           std::string_view resolution_text) {
  if (name_text != name) name = std::string(name_text);
  typeResolution(resolution_text);
  typeWidth(width_text);
  typeHeight(height_text);
  // A refused size leaves the typed values in this object, so the dialog can show them with
  // sizeMessage; nothing is remembered.
  if (isSizeInvalid()) return std::nullopt;
  WexoNewDocModel record = result();
  remember(record);
  return record;
}

// The page takes the pixel counts as its size whatever the resolution. The colour mode comes from
// the user defaults, not from `mode`.
WexoNewDocModel WexoNewDivuzDocument::result() const {
  WexoNewDocModel record;
  record.name = name.empty() ? std::string("Untitled") : name;
  record.colorMode = color_mode_from_defaults();
  record.pageWidth = static_cast<double>(pxWidth);
  record.pageHeight = static_cast<double>(pxHeight);
  record.isDivuz = true;
  record.pixelWidth = pxWidth;
  record.pixelHeight = pxHeight;
  record.resolution = ppi;
  record.divuzMode = mode;
  record.contents = contents;
  return record;
}

// The keys must match those the constructor, remembered_divuz_mode and color_mode_from_defaults
// read. The unit and the per-centimetre setting come from this object because the record does not
// carry them.
void WexoNewDivuzDocument::remember(const WexoNewDocModel& record) const {
  platform::UserDefaults& defaults = platform::UserDefaults::shared();
  defaults.set("WexoNewDivuzUnit", std::string(raw_value(unit)));
  defaults.set("WexoNewDivuzResolutionPerCM", resolutionPerCM);
  defaults.set("WexoNewDocColorMode", record.colorMode == WexoColorMode::cmyk ? "cmyk" : "rgb");
  defaults.set("WexoNewDivuzWidth", record.pixelWidth);
  defaults.set("WexoNewDivuzHeight", record.pixelHeight);
  defaults.set("WexoNewDivuzMode", record.divuzMode);
  defaults.set("WexoNewDivuzContents", record.contents);
  defaults.set("WexoNewDivuzResolution", record.resolution);
}

}  // namespace brenlow
