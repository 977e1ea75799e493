/*
 * Tracks the background choice and the typed colour, and hands one colour text to on_ok_. Both
 * setters clear the refusal, which ok() sets when the typed text can't be normalised.
 */
#include "Brenlow/models/dialogs/WexoFlattenTransparencyDialog.h"

namespace brenlow {

const std::array<WexoFlattenTransparencyDialog::BackgroundRow, 3>& WexoFlattenTransparencyDialog::backgrounds() {
  static const std::array<BackgroundRow, 3> rows{{
      {Background::white, "white", "White (page background)", "#FFFFFF"},
      {Background::black, "black", "Black", "#000000"},
      {Background::custom, "custom", "Other", ""},
  }};
  return rows;
}

void WexoFlattenTransparencyDialog::setBackground(Background background) {
  background_ = background;
  refusal_.reset();
}

void WexoFlattenTransparencyDialog::setCustomHex(std::string text) {
  custom_hex_ = std::move(text);
  refusal_.reset();
}

std::string WexoFlattenTransparencyDialog::chosenColour() const {
  // The custom row is passed over, so that choice falls through to the text as typed, which may
  // not be a valid colour yet; ok() checks it.
  for (const auto& row : backgrounds())
    if (row.background == background_ && row.background != Background::custom) return std::string(row.colour);
  return custom_hex_;
}

bool WexoFlattenTransparencyDialog::ok() {
  std::string colour = chosenColour();
  if (background_ == Background::custom) {
    // The engine reads the colour as paint; anything but #RRGGBB would be
    // read as some other colour or none, so it never leaves the dialog.
    std::optional<std::string> hex = normalized_hex_color(colour);
    if (!hex) {
      refusal_ = kRefusal;
      return false;
    }
    // The normalised form goes out, while the field keeps the text as typed.
    colour = *hex;
  }
  if (on_ok_) on_ok_(std::move(colour));
  return true;
}

void WexoFlattenTransparencyDialog::cancel() const {
  if (on_cancel_) on_cancel_();
}

}  // namespace brenlow
