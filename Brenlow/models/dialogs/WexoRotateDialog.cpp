/*
 * Keeps the angle as typed text and parses it afresh for each use, so the canvas line, the preview
 * and OK work from the same reading. Preview and OK both go through validatedAngle, which sets or
 * clears the message as a side effect. Editing the text withdraws a running preview instead of
 * updating it.
 */
#include "Brenlow/models/dialogs/WexoRotateDialog.h"

#include <cmath>

#include "Brenlow/models/dialogs/image_dialog_numbers.h"

namespace brenlow {

namespace {

constexpr const char* kOutOfRange = "The angle must be a number from -359.99 to 359.99.";
constexpr const char* kZero = "An angle of 0° would not rotate anything.";

}  // namespace

WexoRotateDialog::WexoRotateDialog(Callbacks callbacks) : callbacks_(std::move(callbacks)) {}

double WexoRotateDialog::parsedAngle() const {
  // Unreadable text counts as 0, which validatedAngle refuses, so it never reaches onPreview or
  // onApply.
  return read_finite_number(trimmed_blanks(angle_text_)).value_or(0);
}

std::optional<double> WexoRotateDialog::validatedAngle() {
  const double angle = parsedAngle();
  if (std::abs(angle) >= 360) {
    validationMessage_ = kOutOfRange;
    return std::nullopt;
  }
  if (angle == 0) {
    validationMessage_ = kZero;
    return std::nullopt;
  }
  validationMessage_.reset();
  return angle;
}

std::string WexoRotateDialog::canvasLine() const {
  const double angle = parsedAngle();
  if (!callbacks_.rotatedCanvas || !(std::abs(angle) < 360)) return {};
  const auto size = callbacks_.rotatedCanvas(angle);
  if (!size) return {};
  // The pair is (rows, cols), so the width comes from second: {600, 800} reads as 800 px × 600 px.
  return "New canvas: " + std::to_string(size->second) + " px × " + std::to_string(size->first) + " px";
}

void WexoRotateDialog::setAngleText(const std::string& text) {
  if (text == angle_text_) return;
  angle_text_ = text;
  if (preview_enabled_) {
    // The preview on show belongs to the old angle. The flag drops before the callback runs, so a
    // callback that reads previewEnabled() sees it off.
    preview_enabled_ = false;
    if (callbacks_.onResetPreview) callbacks_.onResetPreview();
  }
  notify();
}

void WexoRotateDialog::setPreviewEnabled(bool on) {
  if (!on) {
    preview_enabled_ = false;
    if (callbacks_.onResetPreview) callbacks_.onResetPreview();
    notify();
    return;
  }
  const std::optional<double> angle = validatedAngle();
  if (angle) {
    preview_enabled_ = true;
    if (callbacks_.onPreview) callbacks_.onPreview({*angle});
  }
  // Runs for a refused angle too: the flag is then unchanged, but the message is new.
  notify();
}

void WexoRotateDialog::ok() {
  const std::optional<double> angle = validatedAngle();
  if (!angle) {
    notify();
    return;
  }
  // The caller may close the window, and this dialog with it.
  if (callbacks_.onApply) callbacks_.onApply({*angle});
}

void WexoRotateDialog::cancelOrReset() {
  // With optionHeld_ set, the button resets the fields and the dialog stays open; onCancel is not
  // called.
  if (!optionHeld_) {
    if (callbacks_.onCancel) callbacks_.onCancel();
    return;
  }
  angle_text_ = "0";
  if (preview_enabled_) {
    preview_enabled_ = false;
    if (callbacks_.onResetPreview) callbacks_.onResetPreview();
  }
  validationMessage_.reset();
  notify();
}

}  // namespace brenlow
