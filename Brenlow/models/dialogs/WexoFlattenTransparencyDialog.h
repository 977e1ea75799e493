#pragma once

// The Flatten Transparency dialog: the colour translucent paint is baked
// against, white, black or a typed "#RRGGBB". A typed colour that is not
// "#" and six hexadecimal digits once blanks around it are trimmed is
// refused in place: OK then hands nothing on and the dialog stays, saying
// why. WexoFlattenTransparencyDialogWidget shows it. Main thread only.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Brenlow/models/controls/paint_hex.h"

namespace brenlow {

class WexoFlattenTransparencyDialog {
 public:
  enum class Background { white, black, custom };
  struct BackgroundRow {
    Background background;
    std::string_view raw;
    std::string_view title;
    // The colour handed on; empty for the custom row, which reads the field.
    std::string_view colour;
  };
  static const std::array<BackgroundRow, 3>& backgrounds();
  static constexpr const char* kRefusal = "Type the colour as # and six hexadecimal digits, for example #FFFFFF.";

  WexoFlattenTransparencyDialog(std::function<void()> onCancel, std::function<void(std::string)> onOK)
      : on_cancel_(std::move(onCancel)), on_ok_(std::move(onOK)) {}

  Background background() const { return background_; }
  void setBackground(Background background);
  const std::string& customHex() const { return custom_hex_; }
  void setCustomHex(std::string text);
  bool customFieldEnabled() const { return background_ == Background::custom; }

  // The colour text the current choice stands for, the custom one as typed.
  std::string chosenColour() const;
  // What the swatch shows for it.
  WexoDisplayColor swatchColour() const { return colorFromHex(chosenColour()); }
  // Set by a refused OK, cleared by the next edit.
  const std::optional<std::string>& refusal() const { return refusal_; }

  // True when the colour was handed on.
  bool ok();
  void cancel() const;

 private:
  std::function<void()> on_cancel_;
  std::function<void(std::string)> on_ok_;
  Background background_ = Background::white;
  std::string custom_hex_ = "#FFFFFF";
  std::optional<std::string> refusal_;
};

}  // namespace brenlow
