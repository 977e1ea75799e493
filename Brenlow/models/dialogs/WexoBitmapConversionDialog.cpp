/*
 * Holds the entries as typed text and turns them into numbers only in ok(), so half-typed input is
 * never refused while editing. ok() either stores a message and stops, or clears the message and
 * passes a full set of values to on_apply_. Method and shape are indices into the title lists, so
 * the order of those lists must match the constants and the stored numbers.
 */
#include "Brenlow/models/dialogs/WexoBitmapConversionDialog.h"

#include "Brenlow/models/dialogs/mode_dialog_text.h"

namespace brenlow {

const std::array<const char*, 5>& WexoBitmapConversionDialog::methodTitles() {
  static const std::array<const char*, 5> titles = {"50% Threshold", "Pattern Dither", "Diffusion Dither",
                                                    "Halftone Screen\u2026", "Custom Pattern"};
  return titles;
}

const std::array<const char*, 5>& WexoBitmapConversionDialog::shapeTitles() {
  static const std::array<const char*, 5> titles = {"Round", "Ellipse", "Line", "Square", "Cross"};
  return titles;
}

WexoBitmapConversionDialog::WexoBitmapConversionDialog(double documentDpi, bool hasPattern,
                                                       std::function<void(const WexoBitmapConversionValues&)> onApply,
                                                       std::function<void()> onCancel)
    : has_pattern_(hasPattern), on_apply_(std::move(onApply)), on_cancel_(std::move(onCancel)) {
  // The test for above 0 also sends NaN to 72.
  input_text_ = output_text_ = formatNumber2(documentDpi > 0 ? documentDpi : 72);
}

void WexoBitmapConversionDialog::notify() {
  if (changed) changed();
}

void WexoBitmapConversionDialog::setMethod(std::int64_t method) {
  // Refused and unchanged choices return before notify(), so a widget that sets the same method
  // again while refreshing causes no further round.
  if (method < 0 || method > kCustomPattern || !methodEnabled(method) || method == method_) return;
  method_ = method;
  notify();
}

void WexoBitmapConversionDialog::setShape(std::int64_t shape) {
  if (shape < 0 || shape > 4 || shape == shape_) return;
  shape_ = shape;
  notify();
}

void WexoBitmapConversionDialog::ok() {
  // Returns nothing, so "return fail(...)" both shows the message and leaves ok().
  const auto fail = [this](const char* sentence) {
    validation_ = sentence;
    notify();
  };
  const std::optional<double> input = readModeDialogNumber(input_text_);
  if (!input || *input <= 0) return fail("Input resolution must be a positive number.");
  const std::optional<double> output = readModeDialogNumber(output_text_);
  if (!output || *output <= 0) return fail("Output resolution must be a positive number.");
  // The screen values 53 and 45 stand unless the method is Halftone Screen; for other methods the
  // frequency and angle texts are not read and cannot block OK.
  WexoBitmapConversionValues values{*input, *output, method_, 53, 45, shape_};
  if (method_ == kHalftoneScreen) {
    const std::optional<double> frequency = readModeDialogNumber(frequency_text_);
    if (!frequency || *frequency <= 0) return fail("Frequency must be a positive number.");
    const std::optional<double> angle = readModeDialogNumber(angle_text_);
    if (!angle) return fail("Angle must be a number.");
    values.frequency = *frequency;
    values.angle = *angle;
  }
  // setMethod already refuses this method without a pattern, so this repeats the rule at the last
  // point before the values go out.
  if (method_ == kCustomPattern && !has_pattern_)
    return fail("Custom Pattern requires Edit \u25b8 Define Pattern first.");
  // The callback comes last, so ok() uses no member after the caller's code has run.
  validation_.reset();
  notify();
  if (on_apply_) on_apply_(values);
}

void WexoBitmapConversionDialog::cancel() {
  if (on_cancel_) on_cancel_();
}

}  // namespace brenlow
