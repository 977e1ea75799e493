// The Layer Style dialog on screen: list rows follow the model, their check
// boxes switch effects, a row moved in the list rewrites the stacking order,
// the Add and Delete Filter Effect controls act on the selection, and a
// number field writes what is typed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>

#include "Brenlow/controls/WexoAppColorWell.h"
#include "Brenlow/dialogs/layers/WexoLayerStyleDialogWidget.h"
#include "Brenlow/tests/qt_test_app.h"

namespace brenlow {
namespace {

using View = WexoLayerStyleDialogView;

// Shows a dialog over a model that starts with one filter effect and the Drop Shadow section
// selected, and counts the previews the model asks for. The tests act on the list, buttons, fields
// or colour picker and then read the model's keyed values, or check that the controls followed the
// model. The preview callback holds this object's address, so a Shown has to stay where it was
// built, as the tests' local variables do. The widget is declared after the model and so is
// destroyed first.
struct Shown {
  Shown() {
    ensure_qt_test_application();
    model = std::make_shared<View>("Layer 1", View::Effects{{"flt.n", std::int32_t{1}}}, View::Section::dropShadow,
                                   nullptr, nullptr, 100, [this](const View::Effects&) { ++previews; }, nullptr);
    widget = std::make_unique<WexoLayerStyleDialogWidget>(model);
    widget->show();
  }
  QToolButton* button(const char* name) { return widget->findChild<QToolButton*>(name); }
  std::shared_ptr<View> model;
  std::unique_ptr<WexoLayerStyleDialogWidget> widget;
  int previews = 0;
};

TEST(LayerStyleDialogWidget, list_rows_switch_and_move_the_effects) {
  Shown s;
  QListWidget* list = s.widget->list();
  // Nine section rows come first and the single filter effect is last, at index 9; Drop Shadow is
  // at index 8.
  ASSERT_EQ(list->count(), 10);
  EXPECT_EQ(list->item(8)->text(), "Drop Shadow");
  EXPECT_TRUE(list->item(8)->isSelected());
  list->item(0)->setCheckState(Qt::Checked);
  EXPECT_TRUE(s.model->boolValue("be.on"));
  // One switch of a check box asks for exactly one preview.
  EXPECT_EQ(s.previews, 1);

  // The filter row dragged to the top.
  ASSERT_TRUE(list->model()->moveRow(QModelIndex(), 9, QModelIndex(), 0));
  // Runs queued events first, so that a reorder the widget takes up later has reached the model
  // before it is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(s.model->rows().front(), View::FxRow::filterAt(0));
  EXPECT_EQ(s.model->intValue("ord.0"), 100);
  EXPECT_EQ(s.model->intValue("ord.10"), 9);
  EXPECT_EQ(list->item(0)->text().toStdString(), s.model->rowTitle(View::FxRow::filterAt(0)));
  // The filter row now at the top pushes this row from 0 to 1, and its check mark has to move with
  // it.
  EXPECT_EQ(list->item(1)->checkState(), Qt::Checked) << "Bevel & Emboss keeps its switch after the move";
}

TEST(LayerStyleDialogWidget, filter_controls_add_and_delete_the_selected_effect) {
  Shown s;
  QToolButton* add = s.button("wexo.layerstyle.addfilter");
  QToolButton* remove = s.button("wexo.layerstyle.removefilter");
  ASSERT_TRUE(add && remove);
  EXPECT_FALSE(remove->isEnabled()) << "a section row is selected";
  ASSERT_FALSE(add->menu()->actions().isEmpty());
  // The first menu entry appends an effect: the count goes from 1 to 2, the new one at index 1
  // becomes the selection, and the list grows from 10 rows to 11.
  add->menu()->actions().front()->trigger();
  EXPECT_EQ(s.model->intValue("flt.n"), 2);
  EXPECT_EQ(s.model->selection(), View::FxRow::filterAt(1));
  EXPECT_EQ(s.widget->list()->count(), 11);
  EXPECT_TRUE(remove->isEnabled());
  remove->click();
  EXPECT_EQ(s.model->intValue("flt.n"), 1);
  EXPECT_EQ(s.widget->list()->count(), 10);
}

TEST(LayerStyleDialogWidget, a_typed_size_is_stored_in_range) {
  Shown s;
  // The Drop Shadow panel: distance, then size.
  QList<QLineEdit*> fields = s.widget->findChildren<QLineEdit*>();
  QLineEdit* size = nullptr;
  // There is no break, so the last match wins. The visibility test leaves out fields on panels
  // that are not showing, and works because the dialog was shown.
  for (QLineEdit* f : fields)
    if (f->text() == "5" && f->isVisible()) size = f;  // the last "5" of the panel is Size
  ASSERT_TRUE(size);
  size->setText("999");
  emit size->textEdited("999");
  // 999 is over the limit and is stored as 250.
  EXPECT_EQ(s.model->doubleValue("ds.size"), 250);
  // Only the signal is sent, with no setText before it, so the field itself does not hold 12.5;
  // the stored size stays at 250.
  emit size->textEdited("12.5");
  EXPECT_EQ(s.model->doubleValue("ds.size"), 250);
}

TEST(LayerStyleDialogWidget, the_colour_well_opens_the_picker_and_cancel_restores_the_colour) {
  Shown s;
  WexoAppColorWell* well = nullptr;
  // Several wells may share this object name, so visibility picks the one on the open panel.
  for (WexoAppColorWell* w : s.widget->findChildren<WexoAppColorWell*>("wexo.layerstyle.colorwell"))
    if (w->isVisible()) well = w;  // the Drop Shadow panel's
  ASSERT_TRUE(well);
  const std::string before = well->hexText();
  well->click();
  ASSERT_TRUE(well->picker());
  EXPECT_EQ(well->picker()->model().currentHex(), before);
  // Taken after the picker opens, so only previews caused by the pick itself count.
  const int previews = s.previews;
  well->picker()->model().commitHex("336699");
  EXPECT_GT(s.previews, previews) << "a live pick previews the style";
  EXPECT_EQ(well->hexText(), "#336699");
  well->picker()->model().cancel();
  // Flushes pending deleteLater requests, which no running event loop would carry out here, before
  // the well is read again.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(well->hexText(), before);
}

}  // namespace
}  // namespace brenlow
