/*
 * Moves option values between callers and the user defaults, with the row of a generated table
 * deciding how. An accessor names an option, its row supplies the key, default and range, and the
 * readers by key apply the range again, so a number that was stored by other means is limited too.
 * Setters adjust the value, notify, then store, so an observer that reads during the notice still
 * gets the old value. The sampled tip and the shape id are stored outside the table and without a
 * notice, and setting a by_hand option clears both.
 */
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"

#include <cmath>

#include "platform/base64.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

// The views point into the kind's constexpr case table, so they stay valid for the whole run.
template <class Kind>
std::vector<std::string_view> stored_texts() {
  std::vector<std::string_view> texts;
  for (const auto& c : option_cases<Kind>()) texts.push_back(c.stored);
  return texts;
}

template <class Kind>
std::vector<std::string_view> case_titles() {
  std::vector<std::string_view> titles;
  for (const auto& c : option_cases<Kind>()) titles.push_back(c.title);
  return titles;
}

}  // namespace

// Built on the first call and kept from then on, so pointers to its rows stay valid. Each row
// macro ends in a comma because the list puts nothing between its rows.
const std::vector<WexoToolOptionSpec>& wexo_tool_option_specs() {
#define NUMBER_ROW(property, key, fallback, rule, low, high)                                                    \
  {WexoToolOption::property, #property, key, WexoToolOptionValue::number, fallback, false, "", WexoToolOptionRule::rule, \
   low, high, {}, {}},
#define FLAG_ROW(property, key, fallback) \
  {WexoToolOption::property, #property, key, WexoToolOptionValue::flag, 0, fallback, "", WexoToolOptionRule::kept, 0, 0, {}, {}},
#define TEXT_ROW(property, key, fallback) \
  {WexoToolOption::property, #property, key, WexoToolOptionValue::text, 0, false, fallback, WexoToolOptionRule::kept, 0, 0, {}, {}},
#define CHOICE_ROW(property, key, Kind, fallback)                                                        \
  {WexoToolOption::property, #property, key, WexoToolOptionValue::choice, 0, false, stored_text(Kind::fallback), \
   WexoToolOptionRule::kept, 0, 0, stored_texts<Kind>(), case_titles<Kind>()},
  static const std::vector<WexoToolOptionSpec> table = {
      WEXO_TOOL_OPTIONS(NUMBER_ROW, FLAG_ROW, TEXT_ROW, CHOICE_ROW)};
#undef NUMBER_ROW
#undef FLAG_ROW
#undef TEXT_ROW
#undef CHOICE_ROW
  return table;
}

// The enumeration and the table expand from one list in one order, so an option's value is its
// row's index. The index is not checked: `count` is no option and must not be passed.
const WexoToolOptionSpec& wexo_tool_option_spec(WexoToolOption option) {
  return wexo_tool_option_specs()[static_cast<std::size_t>(option)];
}

// The null result also tells the readers that no range applies, as for the brush tip keys.
const WexoToolOptionSpec* wexo_tool_option_spec(std::string_view key) {
  for (const WexoToolOptionSpec& spec : wexo_tool_option_specs())
    if (spec.key == key) return &spec;
  return nullptr;
}

// Both are held, not copied: the defaults must outlive the model, and so must a listener that is
// given.
WexoToolOptionsModel::WexoToolOptionsModel(platform::UserDefaults& defaults, WexoRoundTipListener* brushes)
    : defaults_(defaults), brushes_(brushes) {}

std::string WexoToolOptionsModel::read_string(std::string_view key, std::string_view fallback) const {
  return defaults_.get_string(key, fallback);
}

// Limits but does not round: a wandTolerance stored as 300 reads 255, one stored as 12.6 reads
// 12.6. The fallback is returned as given.
double WexoToolOptionsModel::read_double(std::string_view key, double fallback) const {
  if (!defaults_.contains(key)) return fallback;
  double value = defaults_.get_double_reading(key, fallback);
  // Comes before the limits, where an infinity would become an end of the range and NaN would pass
  // both comparisons.
  if (!std::isfinite(value)) return fallback;
  const WexoToolOptionSpec* spec = wexo_tool_option_spec(key);
  if (spec && spec->value == WexoToolOptionValue::number) {
    if (value < spec->low) value = spec->low;
    if (value > spec->high) value = spec->high;
  }
  return value;
}

bool WexoToolOptionsModel::read_bool(std::string_view key, bool fallback) const {
  return defaults_.get_bool_reading(key, fallback);
}

std::int64_t WexoToolOptionsModel::read_int(std::string_view key, std::int64_t fallback) const {
  if (!defaults_.contains(key)) return fallback;
  // Needed for keys outside the table; read_double makes the same test for the table's own.
  if (!std::isfinite(defaults_.get_double_reading(key, 0))) return fallback;
  const WexoToolOptionSpec* spec = wexo_tool_option_spec(key);
  // Limiting before truncating keeps the cast in range: under brushDiameter 1e30 becomes 999, and
  // 12.9 becomes 12.
  if (spec && spec->value == WexoToolOptionValue::number)
    return static_cast<std::int64_t>(std::trunc(read_double(key, static_cast<double>(fallback))));
  return defaults_.get_int_reading(key, fallback);
}

double WexoToolOptionsModel::number(WexoToolOption option) const {
  const WexoToolOptionSpec& spec = wexo_tool_option_spec(option);
  return read_double(spec.key, spec.number_default);
}

void WexoToolOptionsModel::set_number(WexoToolOption option, double value) {
  const WexoToolOptionSpec& spec = wexo_tool_option_spec(option);
  // NaN fails both range comparisons below and would be stored as it is.
  if (std::isnan(value)) value = spec.number_default;
  // With blurPressure 0.4 rounds to 0 and is then raised to 1, while 62.5 rounds to 63.
  if (spec.rule != WexoToolOptionRule::kept) value = std::round(value);
  // Equality is included so that a negative zero is replaced: -0.3 rounds to -0.0, which is stored
  // as plain 0 where `low` is 0.
  if (value <= spec.low) {
    value = spec.low;
  } else if (value > spec.high) {
    value = spec.high;
  }
  notify();
  defaults_.set(spec.key, value);
  // Runs after the store, so the brush listener finds the new diameter or hardness already in the
  // defaults.
  if (spec.rule == WexoToolOptionRule::by_hand) brushEditedByHand();
}

bool WexoToolOptionsModel::flag(WexoToolOption option) const {
  const WexoToolOptionSpec& spec = wexo_tool_option_spec(option);
  return read_bool(spec.key, spec.flag_default);
}

void WexoToolOptionsModel::set_flag(WexoToolOption option, bool value) {
  const WexoToolOptionSpec& spec = wexo_tool_option_spec(option);
  notify();
  defaults_.set(spec.key, value);
}

std::string WexoToolOptionsModel::text(WexoToolOption option) const {
  const WexoToolOptionSpec& spec = wexo_tool_option_spec(option);
  std::string stored = read_string(spec.key, spec.text_default);
  // A stored "7:5" under cropRatio names no case and reads as "free"; the stored text itself is
  // left alone.
  if (spec.value == WexoToolOptionValue::choice) {
    for (std::string_view choice : spec.choices)
      if (choice == stored) return stored;
    return std::string(spec.text_default);
  }
  return stored;
}

void WexoToolOptionsModel::set_text(WexoToolOption option, std::string_view value) {
  const WexoToolOptionSpec& spec = wexo_tool_option_spec(option);
  std::string stored(value);
  if (spec.value == WexoToolOptionValue::choice) {
    bool known = false;
    for (std::string_view choice : spec.choices) known = known || choice == value;
    if (!known) stored = spec.text_default;
  }
  notify();
  defaults_.set(spec.key, stored);
}

void WexoToolOptionsModel::set_brushShapeId(std::int64_t shape) {
  if (shape < 0) shape = 0;
  if (shape > 24) shape = 24;
  defaults_.set(kBrushShapeIdKey, shape);
}

void WexoToolOptionsModel::setBrushTip(std::int64_t rows, std::int64_t cols,
                                       const std::optional<std::vector<std::uint8_t>>& bytes) {
  // Only a whole tip is stored; anything else leaves the brush round.
  const bool whole = bytes && rows >= 1 && cols >= 1 && rows <= kMaxBrushTipSide && cols <= kMaxBrushTipSide &&
                     static_cast<std::int64_t>(bytes->size()) == rows * cols;
  // The three keys go together, since brushTip() finds no tip when one of them is missing.
  if (!whole) {
    defaults_.remove(kBrushTipRowsKey);
    defaults_.remove(kBrushTipColsKey);
    defaults_.remove(kBrushTipDataKey);
    return;
  }
  defaults_.set(kBrushTipRowsKey, rows);
  defaults_.set(kBrushTipColsKey, cols);
  defaults_.set(kBrushTipDataKey,
                platform::base64_encode(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())));
}

std::optional<WexoBrushTip> WexoToolOptionsModel::brushTip() const {
  WexoBrushTip tip;
  tip.rows = read_int(kBrushTipRowsKey, 0);
  tip.cols = read_int(kBrushTipColsKey, 0);
  // Checked before the sides are multiplied, so the product is at most 998001.
  if (tip.rows < 1 || tip.cols < 1 || tip.rows > kMaxBrushTipSide || tip.cols > kMaxBrushTipSide) return std::nullopt;
  if (!defaults_.contains(kBrushTipDataKey)) return std::nullopt;
  std::string text = read_string(kBrushTipDataKey, "");
  // Only a text of the one length that rows × cols bytes encode to is decoded.
  const std::int64_t count = tip.rows * tip.cols;
  // Every three bytes, or part of three, take four characters: 9 bytes need 12, 10 bytes need 16.
  if (static_cast<std::int64_t>(text.size()) != 4 * ((count + 2) / 3)) return std::nullopt;
  std::string decoded;
  if (!platform::base64_decode_strict(text, &decoded)) return std::nullopt;
  // The text length alone does not settle the count: 10, 11 and 12 bytes all encode to 16
  // characters.
  if (static_cast<std::int64_t>(decoded.size()) != tip.rows * tip.cols) return std::nullopt;
  tip.bytes.assign(decoded.begin(), decoded.end());
  return tip;
}

// Each store is tested first, so a brush that is already round causes no writes. The listener is
// told even then, but only from the main thread.
void WexoToolOptionsModel::brushEditedByHand() {
  if (read_int(kBrushShapeIdKey, 0) >= 1) defaults_.set(kBrushShapeIdKey, 0);
  if (brushTip()) setBrushTip(0, 0, std::nullopt);
  if (brushes_ && platform::is_main_thread()) brushes_->deselectUnlessRound();
}

std::uint64_t WexoToolOptionsModel::add_observer(std::function<void()> observer) {
  return observers_.add(std::move(observer));
}

void WexoToolOptionsModel::remove_observer(std::uint64_t id) { observers_.remove(id); }

void WexoToolOptionsModel::notify() const { observers_.notify(); }

}  // namespace brenlow
