// Controls must read at a glance in the light and the dark appearance: the
// checks render real widgets and measure contrast against their background.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Brenlow/controls/WexoTranscriptView.h"
#include "Brenlow/dialogs/WexoSaveChangesDialogView.h"
#include "Brenlow/dialogs/WexoTIFFOptionsDialog.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"
#include "Brenlow/tests/contrast_probe.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/windowing/app_appearance.h"
#include "Brenlow/windowing/system_symbol_icons.h"

namespace brenlow {

namespace {

using Appearance = utilities::WexoAppAppearance;

double contrast(QColor a, QColor b) { return contrast_between(a, b); }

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

// The theme's own monochrome pictures (dark grey glyphs made for light
// backgrounds) are inked like symbolic ones, so every symbol of one ink
// reads on the dark palette.
TEST_F(AppTheme, every_monochrome_symbol_reads_on_the_dark_palette) {
  setAppAppearance(Appearance::dark);
  run_events_for(std::chrono::milliseconds(5));
  for (const auto& [symbol, name] : system_symbol_rows()) {
    const QIcon icon = system_symbol_icon(symbol);
    if (icon.isNull()) continue;
    QToolButton button;
    button.setAutoRaise(true);
    button.setIcon(icon);
    button.setIconSize(QSize(16, 16));
    button.resize(28, 28);
    const QImage image = shot(button);
    // Pictures in colour keep their own; one grey or one ink must read.
    bool coloured = false;
    for (int y = 0; y < image.height() && !coloured; ++y)
      for (int x = 0; x < image.width() && !coloured; ++x) {
        const QColor c = image.pixelColor(x, y);
        coloured = std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 40;
      }
    if (coloured) continue;
    const QColor background = button.palette().color(QPalette::Button);
    EXPECT_GE(ink_contrast(image, image.rect(), background, 12), 4.5)
        << std::string(symbol) << " (" << std::string(name) << ")";
  }
}

// The marks of the TIFF Options dialog's radio buttons and check boxes on
// their cards: an empty mark's outline stands 3:1 off the card, a chosen
// one's dot or tick reads as text does, and a disabled one at 3:1.
TEST_F(AppTheme, the_tiff_options_marks_read_on_their_cards) {
  setAppAppearance(Appearance::dark);
  WexoTIFFOptions options;
  options.imagePyramid = true;
  WexoTIFFOptionsDialog dialog(false, false, options, {}, {});
  dialog.show();
  run_events_until([&] { return dialog.isVisible(); }, std::chrono::milliseconds(2000));
  run_events_for(std::chrono::milliseconds(20));
  const QImage image = shot(dialog);
  int checked_enabled = 0, checked_disabled = 0, empty_enabled = 0;
  for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
    const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
    if (!radio && !qobject_cast<QCheckBox*>(button)) continue;
    SCOPED_TRACE(button->text().toStdString());
    QStyleOptionButton option;
    option.initFrom(button);
    option.rect = button->rect();
    const QRect mark = button->style()
                           ->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator,
                                            &option, button)
                           .translated(button->mapTo(&dialog, QPoint(0, 0)));
    // What the mark sits on: the card (or the window) just left of it.
    const QColor card = image.pixelColor(mark.left() - 2, mark.center().y());
    if (!button->isChecked()) {
      if (!button->isEnabled()) continue;
      ++empty_enabled;
      EXPECT_GE(ink_contrast(image, mark, card, 12), 3.0) << "outline on " << card.name().toStdString();
      continue;
    }
    const QRect centre(mark.center() - QPoint(1, 1), QSize(3, 3));
    const double ratio = ink_contrast(image, radio ? centre : mark, card, radio ? 4 : 8);
    if (button->isEnabled()) {
      ++checked_enabled;
      EXPECT_GE(ratio, 4.5) << "mark on " << card.name().toStdString();
    } else {
      ++checked_disabled;
      EXPECT_GE(ratio, 3.0) << "disabled mark on " << card.name().toStdString();
    }
  }
  EXPECT_GE(checked_enabled, 4);
  EXPECT_GE(checked_disabled, 1);
  EXPECT_GE(empty_enabled, 4);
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

// The dashed outlines (the Transform palette's symbol, Outline and the
// template rows) are hollow frames broken into dashes, not a checked circle.
TEST_F(AppTheme, dashed_outlines_draw_a_hollow_broken_frame) {
  for (const char* symbol : {"square.dashed", "rectangle.dashed"}) {
    SCOPED_TRACE(symbol);
    const QImage picture =
        system_symbol_icon(symbol).pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(picture.isNull());
    auto inked = [&picture](int x, int y) { return picture.pixelColor(x, y).alpha() > 128; };
    EXPECT_FALSE(inked(16, 16)) << "the middle is filled";
    // Along the frame's top edge the ink stops and starts again.
    const int top = std::string_view(symbol) == "square.dashed" ? 5 : 8;
    int runs = 0;
    for (int x = 1; x < 31; ++x) runs += inked(x, top) && !inked(x - 1, top);
    EXPECT_GE(runs, 3) << "the top edge is not dashed";
  }
}

// Text, secondary labels and hints (placeholder text) read at 4.5:1 on
// every background of the dark palette; disabled text may be fainter, 3:1.
TEST_F(AppTheme, every_text_of_the_dark_palette_reads_at_4_5_to_1_on_its_backgrounds) {
  const QPalette dark = wexo_dark_palette();
  for (const QPalette::ColorRole text : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                         QPalette::PlaceholderText, QPalette::Link}) {
    for (const QPalette::ColorRole background : {QPalette::Window, QPalette::Base, QPalette::Button}) {
      SCOPED_TRACE(std::to_string(text) + " on " + std::to_string(background));
      EXPECT_GE(contrast(dark.color(QPalette::Active, text), dark.color(QPalette::Active, background)), 4.5);
      if (text != QPalette::Link)
        EXPECT_GE(contrast(dark.color(QPalette::Disabled, text), dark.color(QPalette::Disabled, background)), 3.0)
            << "disabled";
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

// The busy row is a hint: it stays quieter than the lines, yet reads.
TEST_F(AppTheme, the_transcripts_busy_row_reads_on_the_dark_field) {
  setAppAppearance(Appearance::dark);
  WexoTranscriptView view(6, 10, 0);
  view.resize(420, 300);
  view.show({ai::WexoAIConsoleLine::make(ai::WexoAIConsoleLine::Role::user, "Make a star")}, "Thinking…");
  view.QWidget::show();
  run_events_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(view.busyRow()->isVisible());
  const QImage image = shot(*view.busyRow());
  const QColor field = dominant_colour(image, image.rect());
  EXPECT_GE(ink_contrast(image, image.rect(), field), 4.5) << "on " << field.name().toStdString();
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
