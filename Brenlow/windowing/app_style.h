#pragma once

// The application's style: the chosen base style, with checked buttons
// filled in the highlight colour, disabled default buttons drawn as plain
// disabled ones, and symbolic icons inked from the palette being drawn with.
// On Fusion, Korvi's own looks, radio and check marks and arrows are drawn
// to read on the dark palette's fields.

#include <QProxyStyle>

namespace brenlow {

// A push button with this property set true is the prominent (default) one
// of its dialog: highlight-filled while enabled, plain when disabled.
inline constexpr char kProminentButtonProperty[] = "wexoProminentButton";

class WexoAppStyle : public QProxyStyle {
 public:
  // Takes ownership of `base`.
  explicit WexoAppStyle(QStyle* base);

  // The base style's name ("fusion", the desktop's), which the proxy lacks.
  QString baseName() const;

  void polish(QApplication* app) override;
  using QProxyStyle::polish;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;

 private:
  bool fusion_;
};

// The name of the application style's base, or of the style itself.
QString app_style_name();

}  // namespace brenlow
