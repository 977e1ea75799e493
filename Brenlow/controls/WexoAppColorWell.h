#pragma once

// The colour swatch button of the application's dialogs: a 44 × 18 rounded
// swatch of the bound colour that opens the application's colour picker in
// a popup under it. Live picks and OK write the binding; Cancel restores the
// colour the swatch had when the popup opened; a click elsewhere closes the
// popup and keeps the last pick. Colours cross the well as opaque sRGB
// ("#RRGGBB"). Main thread.

#include <QAbstractButton>
#include <QPointer>

#include <functional>
#include <string>

#include "Brenlow/controls/WexoColorPickerWidget.h"
#include "Brenlow/models/controls/colour_values.h"

namespace brenlow {

class WexoAppColorWell : public QAbstractButton {
 public:
  WexoAppColorWell(const QString& title, const QString& accessibilityId, QWidget* parent = nullptr);

  // The bound colour; each component is clamped to 0…1.
  WexoColorValue color() const { return color_; }
  // From the binding: redraws, reports nothing.
  void setColor(const WexoColorValue& colour);
  // The binding takes every colour the picker writes.
  std::function<void(const WexoColorValue&)> onColorChanged;

  // What a click does: the popup opens on the swatch's colour.
  void openPicker();
  // The open popup's picker; none when closed.
  WexoColorPickerWidget* picker() const { return picker_; }
  QWidget* popover() const { return popover_; }
  // "#RRGGBB" of the bound colour.
  std::string hexText() const;
  QSize sizeHint() const override { return {44, 18}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void write(const std::string& hex);
  void closePopover();

  WexoColorValue color_;
  std::string seed_hex_;
  QPointer<QWidget> popover_;
  QPointer<WexoColorPickerWidget> picker_;
};

}  // namespace brenlow
