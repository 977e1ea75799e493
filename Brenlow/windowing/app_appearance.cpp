#include "Brenlow/windowing/app_appearance.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include "Brenlow/windowing/app_style.h"

namespace brenlow {

namespace {

// The style and palette the desktop gave the application, for "system".
struct SystemLook {
  QString style;
  QPalette palette;
  bool stated = false;
};

const SystemLook& system_look() {
  static const SystemLook look = [] {
    SystemLook l;
    l.style = app_style_name();
    l.palette = QApplication::palette();
    l.stated = QApplication::style() && desktop_states_a_look(l.palette, QApplication::style()->standardPalette());
    return l;
  }();
  return look;
}

// The named base style under Korvi's own, unless it is there already.
void use_style(const QString& name) {
  if (name.isEmpty()) return;
  if (dynamic_cast<WexoAppStyle*>(QApplication::style()) && app_style_name().compare(name, Qt::CaseInsensitive) == 0)
    return;
  if (QStyle* base = QStyleFactory::create(name)) QApplication::setStyle(new WexoAppStyle(base));
}

}  // namespace

bool desktop_states_a_look(const QPalette& desktop, const QPalette& bare_style) {
  for (QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
                                   QPalette::Button, QPalette::ButtonText, QPalette::Highlight}) {
    if (desktop.color(QPalette::Active, role) != bare_style.color(QPalette::Active, role)) return true;
  }
  return false;
}

QPalette wexo_dark_palette() {
  QPalette p;
  const QColor window(45, 45, 48);
  const QColor base(30, 30, 32);
  const QColor text(230, 230, 230);
  // Disabled text: 3:1 on the window, the fields and the palettes'
  // backdrops, small antialiased type included.
  const QColor disabled(140, 140, 140);
  // Secondary labels and hints: 4.5:1 there too, with the headroom small
  // type needs, whose thin strokes never reach their full colour.
  const QColor secondary(175, 175, 178);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, window);
  p.setColor(QPalette::ToolTipBase, base);
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::PlaceholderText, secondary);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, window);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::BrightText, QColor(255, 90, 90));
  p.setColor(QPalette::Light, QColor(70, 70, 74));
  p.setColor(QPalette::Midlight, QColor(58, 58, 62));
  p.setColor(QPalette::Mid, QColor(38, 38, 40));
  p.setColor(QPalette::Dark, QColor(22, 22, 24));
  p.setColor(QPalette::Shadow, QColor(0, 0, 0));
  p.setColor(QPalette::Highlight, QColor(42, 130, 218));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Link, QColor(90, 160, 240));
  // Disabled text and hints alike: fainter, still 3:1 on the window and the fields.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
    p.setColor(QPalette::Disabled, role, disabled);
  return p;
}

void applyAppAppearance() {
  const SystemLook& look = system_look();
  switch (utilities::appAppearance()) {
    case utilities::WexoAppAppearance::system:
      // A desktop that states no look of its own leaves Korvi's, the dark
      // one its palettes and dialogs wear, so its windows match them.
      if (!look.stated) {
        use_style("Fusion");
        QApplication::setPalette(wexo_dark_palette());
        break;
      }
      use_style(look.style);
      QApplication::setPalette(look.palette);
      break;
    case utilities::WexoAppAppearance::light:
      use_style("Fusion");
      QApplication::setPalette(QApplication::style()->standardPalette());
      break;
    case utilities::WexoAppAppearance::dark:
      use_style("Fusion");
      QApplication::setPalette(wexo_dark_palette());
      break;
  }
}

void setAppAppearance(utilities::WexoAppAppearance appearance) {
  utilities::store_app_appearance(appearance);
  applyAppAppearance();
}

}  // namespace brenlow
