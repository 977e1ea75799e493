/*
 * Converts between typed text and a bounded number, with the binding holding the real number and
 * `text_` only what is shown. `read` turns text into a clamped number and `format` does the
 * reverse. Return, ordinary focus loss, Escape and the arrows end in `set_number`, which also
 * rewrites the text, while typing and the confirm broadcast call `write` directly and leave the
 * text as it stands.
 */
#include "Brenlow/models/dialogs/WexoStdNumberField.h"

#include <algorithm>
#include <cmath>

#include "Brenlow/models/dialogs/WexoAdjustDialogFooter.h"
#include "platform/numbers.h"

namespace brenlow {

namespace {

constexpr std::string_view kMinusSign = "\xE2\x88\x92";  // U+2212
// Trimmed at both ends: space, tab, U+00A0, "%", "°".
constexpr std::string_view kTrimmed[] = {" ", "\t", "\xC2\xA0", "%", "\xC2\xB0"};

// Removes one piece per call, so the caller loops until it returns false: the end of "50 % " loses
// a space, "%" and a space in three calls. Whole pieces are compared, so a two-byte character is
// never cut in half.
bool strip_one(std::string_view& text, bool front) {
  for (std::string_view piece : kTrimmed) {
    if (front && text.starts_with(piece)) {
      text.remove_prefix(piece.size());
      return true;
    }
    if (!front && text.ends_with(piece)) {
      text.remove_suffix(piece.size());
      return true;
    }
  }
  return false;
}

}  // namespace

WexoStdNumberField::WexoStdNumberField(Config config) : config_(std::move(config)) {
  confirm_observer_ = platform::NotificationCenter::shared().add_observer(
      kWexoStdDialogWillConfirm, [this](const platform::Notification&) { willConfirm(); });
}

void WexoStdNumberField::reconfigure(Config config) { config_ = std::move(config); }

double WexoStdNumberField::clamped(double x) const {
  // NaN compares false with both bounds and would pass through std::clamp.
  if (std::isnan(x)) return config_.lower;
  return std::clamp(x, config_.lower, config_.upper);
}

std::string WexoStdNumberField::format(double x) const {
  std::string text = platform::format_fixed(x, std::max(config_.decimals, 0));
  if (config_.isSigned && x > 0) text.insert(text.begin(), '+');
  return text;
}

// Out-of-range text still counts as a number: in a field from 0 to 100, "250" reads as 100. None
// means that the text is no number at all.
std::optional<double> WexoStdNumberField::read(std::string_view text) const {
  std::string replaced;
  for (std::size_t at = 0; at < text.size();) {
    if (text.substr(at).starts_with(kMinusSign)) {
      replaced += '-';
      at += kMinusSign.size();
    } else {
      replaced += text[at++];
    }
  }
  std::string_view rest = replaced;
  while (strip_one(rest, true)) {
  }
  while (strip_one(rest, false)) {
  }
  if (rest.starts_with('+')) rest.remove_prefix(1);
  double x = 0;
  if (!platform::parse_double(rest, &x) || std::isnan(x)) return std::nullopt;
  return clamped(x);
}

std::string WexoStdNumberField::live_text() const {
  if (config_.liveEditorText)
    if (auto live = config_.liveEditorText()) return *live;
  return text_;
}

void WexoStdNumberField::write(double x) {
  config_.value(x);
  if (config_.onCommit) config_.onCommit();
}

void WexoStdNumberField::set_number(double x) {
  // The text is rewritten even when the number stays, which is how unreadable text disappears on
  // Return.
  double c = clamped(x);
  text_ = format(c);
  if (c != bound()) write(c);
}

void WexoStdNumberField::appeared() { text_ = format(bound()); }

void WexoStdNumberField::boundValueChanged() {
  // Typing "250" into a field that ends at 100 writes 100; reformatting on that change would
  // replace the text under the user's cursor.
  if (!editing_) text_ = format(bound());
}

void WexoStdNumberField::externalEdit() { text_ = format(bound()); }

void WexoStdNumberField::textChanged(std::string text) {
  text_ = std::move(text);
  auto x = read(text_);
  if (x && *x != bound()) write(*x);
}

void WexoStdNumberField::submit() {
  auto x = read(live_text());
  set_number(x ? *x : bound());
}

void WexoStdNumberField::focusGained() {
  if (config_.onFocusChange) config_.onFocusChange(true);
  entry_value_ = bound();
  editing_ = true;
  text_ = format(bound());
}

void WexoStdNumberField::focusLost() {
  if (config_.onFocusChange) config_.onFocusChange(false);
  if (reverting_) {
    reverting_ = false;
    editing_ = false;
    return;
  }
  editing_ = false;
  submit();
}

void WexoStdNumberField::escape(const std::function<void()>& resignFocus) {
  // Read before the focus goes, because `focusLost` clears `editing_`. `reverting_` must also be
  // set first, or that focus loss would submit the typed text. Typing has already written its
  // numbers, so `set_number` has to write the entry value back.
  double x = editing_ ? entry_value_ : bound();
  reverting_ = true;
  if (resignFocus) resignFocus();
  set_number(x);
}

void WexoStdNumberField::arrow(bool up, bool shift, bool alt) {
  // Steps from what is typed, or from the bound number if that is unreadable. With two decimals a
  // step is 0.1, with Shift 1, with Alt 0.01; both keys together cancel out.
  auto base = read(live_text());
  double step = config_.decimals < 1 ? 1 : 0.1;
  if (shift) step *= 10;
  if (alt) step /= 10;
  double from = base ? *base : bound();
  set_number(up ? from + step : from - step);
}

void WexoStdNumberField::willConfirm() {
  // The broadcast is shared by all listening fields, so one outside the key window must not
  // commit; without the callback the field counts as outside.
  if (!config_.inKeyWindow || !config_.inKeyWindow()) return;
  auto x = read(live_text());
  if (x && *x != bound()) write(*x);
}

}  // namespace brenlow
