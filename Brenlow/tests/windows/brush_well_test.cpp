// The brush well and its popover on screen: the face follows the shared brush
// options, the well opens and closes the one popover, and the popover closes
// on Escape, on a press away from the well and when its well goes away.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <memory>

#include "Brenlow/controls/WexoNumberBoxWidget.h"
#include "Brenlow/controls/WexoOptSliderWidget.h"
#include "Brenlow/controls/WexoSliderWidget.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "Brenlow/palettes/brush/WexoBrushPopoverContent.h"
#include "Brenlow/palettes/brush/brush_prompt.h"
#include "Brenlow/palettes/brush/WexoBrushPopoverHost.h"
#include "Brenlow/palettes/brush/WexoBrushWell.h"
#include "Brenlow/tests/controls_sandbox.h"
#include "Brenlow/tests/palette_fixture.h"

namespace brenlow {

namespace {

WexoBrushPopoverHost& host() { return WexoBrushPopoverHost::shared(); }

// A window holding one options row that starts with a well.
struct Row : ControlsSandbox {
  WexoToolOptionsModel opts{defaults, nullptr};
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  QHBoxLayout* layout = new QHBoxLayout(window.get());
  WexoBrushWell* well = new WexoBrushWell(opts, window.get());
  QWidget* other = new QWidget(window.get());

  Row() {
    layout->addWidget(well);
    layout->addWidget(other);
    other->setFixedSize(200, 22);
    window->move(300, 40);  // room for the popover on both sides of the well
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  ~Row() {
    host().close();
    window.reset();
    QCoreApplication::processEvents();
  }
  // Lets the queued reads after a change, and one-turn decisions, run.
  static void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  WexoBrushPopoverContent* content() const {
    return host().popover() ? host().popover()->findChild<WexoBrushPopoverContent*>() : nullptr;
  }
};

// Alpha of the face's pixel `dx` points right of its centre.
int alpha_right_of_centre(WexoBrushWell* well, double dx) {
  const QImage face = well->grab().toImage();
  const double scale = face.devicePixelRatio();
  const QPoint at(int((well->width() / 2.0 + dx) * scale), int(well->height() / 2.0 * scale));
  return qGray(face.pixel(at));
}

TEST(BrushWell, the_face_tooltip_and_value_follow_the_brush_options) {
  Row row;
  EXPECT_EQ(row.well->size(), QSize(38, 22));
  EXPECT_EQ(row.well->objectName(), "wexo.opt.brush.well");
  EXPECT_EQ(row.well->accessibleName(), "Brush");
  EXPECT_EQ(row.well->toolTip(), "Brush: 13 px, hardness 100 %, spacing 25 %");
  EXPECT_EQ(row.well->accessibleDescription(), "13 px");
  ASSERT_EQ(row.well->anchor()->geometry(), row.well->rect());
  EXPECT_TRUE(row.well->anchor()->testAttribute(Qt::WA_TransparentForMouseEvents));

  // A small dot leaves the face light 6 points out; a 999 px brush's dot of
  // about 18 points covers it.
  row.opts.set_brushDiameter(1);
  Row::settle();
  const int small = alpha_right_of_centre(row.well, 6);
  row.opts.set_brushDiameter(999);
  Row::settle();
  const int large = alpha_right_of_centre(row.well, 6);
  EXPECT_GT(small - large, 100) << small << " " << large;

  // 6 points out on an 18-point dot lies in its outer half: dark when the
  // brush is hard, fading when it is softer than 99 %.
  row.opts.set_brushHardness(98);
  Row::settle();
  const int soft = alpha_right_of_centre(row.well, 6);
  EXPECT_GT(soft - large, 40) << soft << " " << large;
  row.opts.set_brushHardness(100);

  row.opts.set_brushDiameter(40);
  Row::settle();
  EXPECT_EQ(row.well->toolTip(), "Brush: 40 px, hardness 100 %, spacing 25 %");
  EXPECT_EQ(row.well->accessibleDescription(), "40 px");
}

TEST(BrushWell, pressing_the_well_opens_the_popover_below_it_and_pressing_again_closes_it) {
  Row row;
  QTest::mouseClick(row.well, Qt::LeftButton);
  ASSERT_TRUE(host().isShown());
  EXPECT_EQ(host().shownAnchor(), row.well->anchor());
  const QRect popover = host().popover()->frameGeometry();
  const QRect well(row.well->mapToGlobal(QPoint(0, 0)), row.well->size());
  EXPECT_GE(popover.top(), well.bottom());
  EXPECT_NEAR(popover.center().x(), well.center().x(), 2);
  ASSERT_NE(row.content(), nullptr);
  EXPECT_EQ(row.content()->width(), 268);
  // The wrapped note gets the height its width needs, not one line's.
  for (QLabel* label : row.content()->findChildren<QLabel*>()) {
    if (label->wordWrap()) {
      EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
    }
  }

  // The press reaches the application's filter first and then the well: it
  // must close once, not close and open again.
  QTest::mouseClick(row.well, Qt::LeftButton);
  Row::settle();
  EXPECT_FALSE(host().isShown());
  EXPECT_EQ(host().popover(), nullptr);
}

TEST(BrushWell, escape_closes_and_is_taken_other_keys_and_inside_presses_leave_it_open) {
  Row row;
  QTest::mouseClick(row.well, Qt::LeftButton);
  ASSERT_TRUE(host().isShown());
  WexoBrushPopoverContent* content = row.content();
  ASSERT_NE(content, nullptr);
  QTest::mouseClick(content->diameter()->slider(), Qt::LeftButton);
  EXPECT_TRUE(host().isShown());

  struct KeyCounter : QObject {
    int escapes = 0, others = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::KeyPress) (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape ? escapes : others)++;
      return false;
    }
  } counter;
  row.other->installEventFilter(&counter);
  QTest::keyClick(row.other, Qt::Key_A);
  EXPECT_TRUE(host().isShown());
  EXPECT_EQ(counter.others, 1);
  QTest::keyClick(row.other, Qt::Key_Escape);
  EXPECT_FALSE(host().isShown());
  EXPECT_EQ(counter.escapes, 0);
}

TEST(BrushWell, a_press_away_from_the_well_closes_it_but_one_within_two_points_does_not) {
  Row row;
  QTest::mouseClick(row.well, Qt::LeftButton);
  ASSERT_TRUE(host().isShown());
  // 1 point right of the well lies in the neighbour but within the slop.
  QTest::mousePress(row.other, Qt::LeftButton, {}, row.other->mapFrom(row.window.get(), row.well->geometry().topRight() + QPoint(2, 5)));
  EXPECT_TRUE(host().isShown());
  QTest::mousePress(row.other, Qt::LeftButton, {}, QPoint(150, 10));
  EXPECT_FALSE(host().isShown());
}

TEST(BrushWell, a_rebuilt_row_keeps_the_popover_at_its_new_well_and_a_row_without_one_closes_it) {
  Row row;
  QTest::mouseClick(row.well, Qt::LeftButton);
  ASSERT_TRUE(host().isShown());
  QWidget* popover = host().popover();

  // The bar replaces its row: the old well leaves, a new one arrives.
  delete row.well;
  auto* replacement = new WexoBrushWell(row.opts, row.window.get());
  row.layout->insertWidget(0, replacement);
  replacement->show();
  Row::settle();
  EXPECT_TRUE(host().isShown());
  EXPECT_EQ(host().popover(), popover);
  EXPECT_EQ(host().shownAnchor(), replacement->anchor());

  // A tool whose row has no well.
  delete replacement;
  EXPECT_TRUE(host().isShown());
  Row::settle();
  EXPECT_FALSE(host().isShown());
}

TEST(BrushWell, closing_the_wells_window_or_opening_without_a_well_on_screen_shows_nothing) {
  Row row;
  QTest::mouseClick(row.well, Qt::LeftButton);
  ASSERT_TRUE(host().isShown());
  row.window->close();
  Row::settle();
  EXPECT_FALSE(host().isShown());
  host().open();
  EXPECT_FALSE(host().isShown());
}

TEST(BrushWell, the_popover_sliders_write_the_shared_brush_and_the_well_follows) {
  Row row;
  QTest::mouseClick(row.well, Qt::LeftButton);
  WexoBrushPopoverContent* content = row.content();
  ASSERT_NE(content, nullptr);
  struct Expect {
    WexoOptSliderWidget* row;
    const char* id;
    const char* typed;
    double (WexoToolOptionsModel::*read)() const;
    double stored;
  };
  for (const Expect& e : {Expect{content->diameter(), "wexo.opt.brush.diameter", "40", &WexoToolOptionsModel::brushDiameter, 40},
                          Expect{content->hardness(), "wexo.opt.brush.hardness", "150", &WexoToolOptionsModel::brushHardness, 100},
                          Expect{content->spacing(), "wexo.opt.brush.spacing", "0", &WexoToolOptionsModel::brushSpacing, 1}}) {
    SCOPED_TRACE(e.id);
    EXPECT_EQ(e.row->box()->objectName(), e.id);
    QLineEdit* field = e.row->box()->textField();
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
    QTest::keyClicks(field, e.typed);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ((row.opts.*e.read)(), e.stored);
    EXPECT_TRUE(host().isShown());
  }
  Row::settle();
  EXPECT_EQ(row.well->toolTip(), "Brush: 40 px, hardness 100 %, spacing 1 %");
  EXPECT_EQ(content->hardness()->box()->textField()->text(), "100");
  // No Brushes palette is registered here: its way stays disabled.
  EXPECT_EQ(content->brushesButton()->objectName(), "wexo.opt.brush.brushespalette");
  EXPECT_FALSE(content->brushesButton()->isEnabled());
}

TEST(BrushPrompt, ok_gives_the_trimmed_text_or_the_first_value_and_cancel_none) {
  ControlsSandbox sandbox;
  struct Case {
    const char* typed;
    const char* button;
    std::optional<std::string> answer;
  };
  for (const Case& c : {Case{"  Inks \t", "OK", "Inks"}, Case{"   ", "OK", "Group 1"}, Case{"", "OK", "Group 1"},
                        Case{"Pens", "Cancel", std::nullopt}}) {
    SCOPED_TRACE(c.typed);
    QTimer::singleShot(50, [&c] {
      auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_TRUE(alert);
      auto* field = alert->findChild<QLineEdit*>("wexo.prompt.field");
      ASSERT_TRUE(field);
      EXPECT_EQ(field->text(), "Group 1");
      EXPECT_EQ(field->placeholderText(), "Name");
      field->setText(QString::fromUtf8(c.typed));
      for (QAbstractButton* b : alert->buttons())
        if (b->text() == c.button) b->click();
    });
    EXPECT_EQ(promptForText("New Group", "Name the group.", "Group 1", "Name"), c.answer);
  }
}

class BrushWellWithPalettes : public PaletteFixture {};

TEST_F(BrushWellWithPalettes, the_brushes_button_closes_the_popover_and_shows_the_brushes_palette) {
  WexoToolOptionsModel opts{*defaults_, nullptr};
  QWidget brushes;
  manager_->registerSelfManaged("Brushes", {[&] { return &brushes; }, [&] { brushes.show(); }, [&] { brushes.hide(); }});
  QWidget window;
  window.move(300, 40);
  auto* well = new WexoBrushWell(opts, &window);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTest::mouseClick(well, Qt::LeftButton);
  ASSERT_TRUE(host().isShown());
  auto* content = host().popover()->findChild<WexoBrushPopoverContent*>();
  ASSERT_TRUE(content);
  QPushButton* button = content->brushesButton();
  EXPECT_TRUE(button->isEnabled());
  EXPECT_EQ(button->toolTip().toStdString(),
            "Open the Brushes palette (⌘5) — presets plus the same Diameter / Hardness / Spacing.");
  button->click();
  settle();
  EXPECT_FALSE(host().isShown());
  EXPECT_TRUE(brushes.isVisible());
  host().close();
}

}  // namespace

}  // namespace brenlow
