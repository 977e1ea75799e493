/*
 * Keeps a clamped number and the text of its field side by side for two layer dialogs. Slider
 * setters clamp the number and rewrite the text; text setters keep the text and move the number
 * only when it parses. Both finish by calling the optional changed hook, after the state is
 * complete. OK hands on the numbers, not the text, and needs at least two layers.
 */
#include "Brenlow/models/dialogs/WexoOpticsDialogs.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace brenlow {

namespace {

std::string optics_trimmed(const std::string& text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  std::size_t first = 0, last = text.size();
  while (first < last && blank(text[first])) ++first;
  while (last > first && blank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

}  // namespace

std::optional<std::int64_t> optics_whole_number(const std::string& text) {
  std::string s = optics_trimmed(text);
  // from_chars accepts a leading minus but no plus, so the plus has to go first.
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  const std::size_t digits = !s.empty() && s[0] == '-' ? 1 : 0;
  // Leaves out empty text and a lone sign, which would otherwise pass the digit test below, as
  // all_of is true for an empty range.
  if (s.size() <= digits) return std::nullopt;
  if (!std::all_of(s.begin() + static_cast<std::ptrdiff_t>(digits), s.end(),
                   [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The digits are known to be good by now, so this catches numbers beyond 64 bits, such as
  // 9223372036854775808.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

WexoAutoAlignDialog::WexoAutoAlignDialog(std::int64_t frameCount,
                                         std::function<void(const WexoAutoAlignValues&)> onApply,
                                         std::function<void()> onCancel)
    : frame_count_(frameCount), on_apply_(std::move(onApply)), on_cancel_(std::move(onCancel)) {}

std::string WexoAutoAlignDialog::message() const {
  if (frame_count_ < 2) return "Select at least two pixel layers.";
  return std::to_string(frame_count_) + " layers will be aligned onto the bottom one.";
}

void WexoAutoAlignDialog::setMaxShiftPercent(std::int64_t value) {
  max_shift_ = std::clamp<std::int64_t>(value, 1, 50);
  // Written from the clamped number: a call with 80 leaves 50 in both the slider and the field.
  shift_text_ = std::to_string(max_shift_);
  if (changed) changed();
}

void WexoAutoAlignDialog::setShiftText(const std::string& text) {
  shift_text_ = text;
  // The text isn't rewritten here, so typing is left undisturbed: "80" stays in the field while
  // the value becomes 50. Empty or unreadable text keeps the last value.
  if (const auto n = optics_whole_number(text)) max_shift_ = std::clamp<std::int64_t>(*n, 1, 50);
  if (changed) changed();
}

void WexoAutoAlignDialog::ok() {
  // Checked here as well as through okDisabled(), so a direct call with fewer than two layers
  // hands on nothing.
  if (okDisabled()) return;
  if (on_apply_) on_apply_(WexoAutoAlignValues{max_shift_});
}

void WexoAutoAlignDialog::cancel() {
  if (on_cancel_) on_cancel_();
}

WexoFocusStackDialog::WexoFocusStackDialog(std::int64_t frameCount,
                                           std::function<void(const WexoFocusStackValues&)> onApply,
                                           std::function<void()> onCancel)
    : frame_count_(frameCount), on_apply_(std::move(onApply)), on_cancel_(std::move(onCancel)) {}

std::string WexoFocusStackDialog::message() const {
  if (frame_count_ < 2) return "Select at least two pixel layers.";
  return std::to_string(frame_count_) + " frames will be fused into one new layer.";
}

std::string WexoFocusStackDialog::contrastText() const { return std::to_string(contrast_percent_) + " %"; }

void WexoFocusStackDialog::notify() {
  if (changed) changed();
}

void WexoFocusStackDialog::setAlign(bool on) {
  align_ = on;
  notify();
}

void WexoFocusStackDialog::setRadius(std::int64_t value) {
  radius_ = std::clamp<std::int64_t>(value, 1, 32);
  radius_text_ = std::to_string(radius_);
  notify();
}

void WexoFocusStackDialog::setRadiusText(const std::string& text) {
  radius_text_ = text;
  // As with the shift field, "50" stays as typed while the radius becomes 32.
  if (const auto n = optics_whole_number(text)) radius_ = std::clamp<std::int64_t>(*n, 1, 32);
  notify();
}

void WexoFocusStackDialog::setContrastPercent(std::int64_t value) {
  contrast_percent_ = std::clamp<std::int64_t>(value, 25, 400);
  notify();
}

void WexoFocusStackDialog::ok() {
  if (okDisabled()) return;
  // The percentage becomes a factor: 25 to 400 gives 0.25 to 4.0, and 150 gives 1.5.
  if (on_apply_) on_apply_(WexoFocusStackValues{align_, radius_, static_cast<double>(contrast_percent_) / 100.0});
}

void WexoFocusStackDialog::cancel() {
  if (on_cancel_) on_cancel_();
}

}  // namespace brenlow
