// Controls must read at a glance in the light and the dark appearance: the
// checks render real widgets and measure contrast against their background.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Brenlow/controls/WexoTranscriptView.h"
#include "Brenlow/dialogs/WexoSaveChangesDialogView.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/windowing/app_appearance.h"
#include "Brenlow/windowing/system_symbol_icons.h"

namespace brenlow {

namespace {

using Appearance = utilities::WexoAppAppearance;

double luminance(QColor c) {
  auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(QColor a, QColor b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QImage shot(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Pixels of `image` that stand out from `background` by at least `ratio`.
int pixels_standing_out(const QImage& image, QColor background, double ratio) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (contrast(image.pixelColor(x, y), background) >= ratio) ++count;
  return count;
}

struct Look {
  const char* name;
  Appearance appearance;
  bool panel_forced_dark;  // palettes and dialogs keep the dark palette
};

const Look kLooks[] = {
    {"dark", Appearance::dark, false},
    {"light", Appearance::light, false},
    {"dark panel in the light appearance", Appearance::light, true},
};

class AppTheme : public ::testing::Test {
 protected:
  void SetUp() override { ensure_qt_test_application(); }
  void TearDown() override { setAppAppearance(Appearance::system); }

  static void dress(QWidget& widget, const Look& look) {
    setAppAppearance(look.appearance);
    if (look.panel_forced_dark) widget.setPalette(wexo_dark_palette());
    run_events_for(std::chrono::milliseconds(5));
    widget.resize(widget.sizeHint().expandedTo(QSize(60, 28)));
  }
};

TEST_F(AppTheme, symbolic_icons_take_the_text_colour_of_what_they_sit_on_and_follow_a_theme_change) {
  for (const Look& look : kLooks) {
    SCOPED_TRACE(look.name);
    QToolButton button;
    button.setAutoRaise(true);
    button.setIcon(system_symbol_icon("eyedropper"));
    button.setIconSize(QSize(16, 16));
    dress(button, look);
    const QColor background = button.palette().color(QPalette::Button);
    EXPECT_GT(pixels_standing_out(shot(button), background, 4.5), 12) << "the icon must be legible";
  }
  // One button across a change of appearance: the same icon is inked anew.
  QToolButton button;
  button.setAutoRaise(true);
  button.setIcon(system_symbol_icon("eyedropper.full"));
  button.setIconSize(QSize(16, 16));
  for (Appearance appearance : {Appearance::light, Appearance::dark, Appearance::light}) {
    setAppAppearance(appearance);
    run_events_for(std::chrono::milliseconds(5));
    EXPECT_GT(pixels_standing_out(shot(button), button.palette().color(QPalette::Button), 4.5), 12);
  }
}

TEST_F(AppTheme, every_symbol_of_the_table_has_a_picture) {
  for (const auto& [symbol, name] : system_symbol_rows()) {
    const QIcon icon = system_symbol_icon(symbol);
    const QImage picture = icon.pixmap(QSize(16, 16)).toImage();
    int inked = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) inked += picture.pixelColor(x, y).alpha() > 128;
    EXPECT_GT(inked, 6) << std::string(symbol) << " (" << std::string(name) << ") draws nothing";
  }
}

TEST_F(AppTheme, symbols_that_mean_different_things_draw_different_pictures) {
  // The Levels and Curves eyedroppers (black, grey, white point) and the
  // Curves dialog's curve and pencil tools sit side by side.
  const std::pair<const char*, const char*> neighbours[] = {
      {"eyedropper", "eyedropper.halffull"},
      {"eyedropper.halffull", "eyedropper.full"},
      {"eyedropper", "eyedropper.full"},
      {"point.topleft.down.curvedto.point.bottomright.up", "pencil"},
  };
  for (const auto& [a, b] : neighbours) {
    const QImage first = system_symbol_icon(a).pixmap(QSize(16, 16)).toImage();
    const QImage second = system_symbol_icon(b).pixmap(QSize(16, 16)).toImage();
    EXPECT_FALSE(first.isNull()) << a;
    EXPECT_NE(first, second) << a << " and " << b << " look alike";
  }
}

// Text, secondary labels and hints (placeholder text) read at 4.5:1 on
// every background of the dark palette; disabled text may be fainter.
TEST_F(AppTheme, every_text_of_the_dark_palette_reads_at_4_5_to_1_on_its_backgrounds) {
  const QPalette dark = wexo_dark_palette();
  for (const QPalette::ColorRole text : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                         QPalette::PlaceholderText, QPalette::Link}) {
    for (const QPalette::ColorRole background : {QPalette::Window, QPalette::Base, QPalette::Button}) {
      SCOPED_TRACE(std::to_string(text) + " on " + std::to_string(background));
      EXPECT_GE(contrast(dark.color(QPalette::Active, text), dark.color(QPalette::Active, background)), 4.5);
    }
  }
}

TEST_F(AppTheme, dont_save_reads_at_4_5_to_1_on_its_button) {
  for (const Look& look : kLooks) {
    SCOPED_TRACE(look.name);
    setAppAppearance(look.appearance);
    QWidget host;
    if (look.panel_forced_dark) host.setPalette(wexo_dark_palette());
    WexoSaveChangesDialogView view("Untitled", {}, {}, {}, &host);
    const QPalette p = view.dontSaveButton()->palette();
    EXPECT_GE(contrast(p.color(QPalette::ButtonText), p.color(QPalette::Button)), 4.5)
        << p.color(QPalette::ButtonText).name().toStdString() << " on " << p.color(QPalette::Button).name().toStdString();
  }
}

// Every role of a console's transcript reads on its dark field: the
// darkest pixels of each row's text stand 4.5:1 off the field.
TEST_F(AppTheme, every_line_of_a_console_transcript_reads_on_the_dark_field) {
  using Role = ai::WexoAIConsoleLine::Role;
  setAppAppearance(Appearance::dark);
  WexoTranscriptView view(6, 10, 0);
  view.resize(420, 300);
  std::vector<ai::WexoAIConsoleLine> lines;
  for (const Role role : {Role::user, Role::assistant, Role::error, Role::info})
    lines.push_back(ai::WexoAIConsoleLine::make(role, "Describe a script for this app"));
  view.show(lines, {});
  view.QWidget::show();
  run_events_for(std::chrono::milliseconds(20));
  const QList<QLabel*> rows = view.findChildren<QLabel*>("line");
  ASSERT_EQ(rows.size(), 4);
  for (QLabel* row : rows) {
    SCOPED_TRACE(row->text().toStdString());
    const QImage image = shot(*row);
    const QColor field = image.pixelColor(0, 0);
    double best = 1;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) best = std::max(best, contrast(image.pixelColor(x, y), field));
    EXPECT_GE(best, 4.5) << "on " << field.name().toStdString();
  }
}

TEST_F(AppTheme, a_checked_button_stands_out_from_an_unchecked_one) {
  enum class Kind { tool, push };
  for (Kind kind : {Kind::tool, Kind::push}) {
    for (const Look& look : kLooks) {
      SCOPED_TRACE(std::string(look.name) + (kind == Kind::tool ? " tool button" : " push button"));
      auto make = [&](bool checked) -> std::unique_ptr<QAbstractButton> {
        std::unique_ptr<QAbstractButton> b;
        if (kind == Kind::tool) b = std::make_unique<QToolButton>();
        else b = std::make_unique<QPushButton>();
        b->setText("Fill");
        b->setCheckable(true);
        b->setChecked(checked);
        dress(*b, look);
        b->resize(80, 28);
        return b;
      };
      auto on = make(true), off = make(false);
      const QImage on_shot = shot(*on), off_shot = shot(*off);
      // The panel's colour beside the text, away from the border.
      const QColor on_fill = on_shot.pixelColor(6, on_shot.height() / 2);
      const QColor off_fill = off_shot.pixelColor(6, off_shot.height() / 2);
      EXPECT_GE(contrast(on_fill, off_fill), 1.8) << "checked fill " << on_fill.name().toStdString()
                                                  << " vs " << off_fill.name().toStdString();
      EXPECT_GT(pixels_standing_out(on_shot, on_fill, 3.0), 15) << "the checked title reads on its fill";
    }
  }
}

TEST_F(AppTheme, a_disabled_default_button_looks_like_any_disabled_button) {
  for (const Look& look : kLooks) {
    SCOPED_TRACE(look.name);
    QWidget dialog;
    dress(dialog, look);
    // Made inside the dialog, the way a dialog's buttons take its palette.
    QPushButton ok("OK", &dialog), plain("OK", &dialog);
    dialogDefaultButtonStyle(&ok, 80);
    dialogButtonStyle(&plain, 80);
    for (QPushButton* b : {&ok, &plain}) b->resize(90, 30);
    const QColor ok_fill = shot(ok).pixelColor(8, 15), plain_fill = shot(plain).pixelColor(8, 15);
    EXPECT_GE(contrast(ok_fill, plain_fill), 1.8) << "enabled, it stands out";
    for (QPushButton* b : {&ok, &plain}) b->setEnabled(false);
    EXPECT_EQ(shot(ok), shot(plain));
  }
}

}  // namespace

}  // namespace brenlow
