// The Trap, Calculations, Merge Channels and Channel Options dialogs on
// screen (offscreen): their controls follow their models and type into
// them. With KORVI_DIALOGS_SHOTS naming a folder, each dialog is saved
// there as a picture to be looked at.
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "Brenlow/controls/WexoAppColorWell.h"
#include "Brenlow/dialogs/image/WexoApplyImageDialogWidget.h"
#include "Brenlow/dialogs/image/WexoCalculateDialogWidget.h"
#include "Brenlow/dialogs/image/WexoTrapDialogWidget.h"
#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/dialogs/modes/WexoChannelOptionsDialogWidget.h"
#include "Brenlow/dialogs/modes/WexoMergeChannelsDialogWidget.h"
#include "Brenlow/tests/qt_test_app.h"

namespace brenlow {

namespace {

// Drives each dialog through its own controls and checks what reaches the model or the closure.
// The helpers find controls by exact text or name. Typed text and popup choices need two steps,
// because Qt emits textEdited and activated for user input only, not for setText or
// setCurrentIndex; leave out the emit and the model hears nothing from that signal. Where a test
// keeps an `applied` optional, it stays empty until OK is accepted, which tells a refusal from a
// success. The pictures are taken midway, while the state worth seeing is on screen.
void shoot(QWidget& widget, const char* name) {
  const char* folder = std::getenv("KORVI_DIALOGS_SHOTS");
  if (!folder) return;
  // These dialogs are never shown, so the size hint is applied here before the grab.
  widget.adjustSize();
  widget.grab().save(QString::fromStdString((std::filesystem::path(folder) / name).string()));
}

// The match is exact, colon included: "Width" and "Offset:" are found by different spellings.
// Returns the first match, or null when the dialog has no such field, which some tests rely on to
// show that a field is absent.
QLineEdit* field(QWidget& dialog, const QString& name) {
  for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
    if (edit->accessibleName() == name || edit->placeholderText() == name) return edit;
  return nullptr;
}

// setText alone emits only textChanged, so textEdited is sent by hand to pass for a keystroke. The
// edit must not be null.
void type(QLineEdit* edit, const QString& text) {
  edit->setText(text);
  emit edit->textEdited(text);
}

// Gives null when no caption matches, and the callers click the result unchecked, so the title
// must be the button's exact text.
QPushButton* button(QWidget& dialog, const QString& title) {
  for (QPushButton* b : dialog.findChildren<QPushButton*>())
    if (b->text() == title) return b;
  return nullptr;
}

// isVisibleTo asks whether the label would show if the dialog were shown; isVisible would be false
// for every label here, as the dialogs stay hidden.
bool shows_label(QWidget& dialog, const QString& text) {
  for (QLabel* label : dialog.findChildren<QLabel*>())
    if (label->text() == text && label->isVisibleTo(&dialog)) return true;
  return false;
}

TEST(ChannelDialogWidgets, trap_types_its_width_and_shows_the_refusal) {
  ensure_qt_test_application();
  std::optional<WexoTrapValues> applied;
  auto model = std::make_shared<WexoTrapDialog>([&](const WexoTrapValues& v) { applied = v; }, nullptr);
  WexoTrapDialogWidget widget(model);
  QLineEdit* width = field(widget, "Width");
  ASSERT_TRUE(width);
  EXPECT_EQ(width->text(), "1");
  EXPECT_TRUE(shows_label(widget, "pixels (1\u202610)"));
  // 12 is above the limit of 10, so OK must leave `applied` empty and put up the message instead.
  type(width, "12");
  button(widget, "OK")->click();
  EXPECT_FALSE(applied);
  EXPECT_TRUE(shows_label(widget, "Width must be a whole number from 1 to 10 pixels."));
  shoot(widget, "trap.png");
  // The blanks around the 4 are accepted and dropped, and the earlier refusal does not stop a
  // second OK.
  type(width, " 4 ");
  button(widget, "OK")->click();
  ASSERT_TRUE(applied);
  EXPECT_EQ(applied->width, 4);
}

TEST(ChannelDialogWidgets, calculations_show_the_rows_of_the_kind_and_the_chosen_documents_channels) {
  ensure_qt_test_application();
  std::vector<WexoCalculateDoc> docs = {{0, "Beach.jpg", {"Red", "Green", "Blue", "Alpha 1"}}, {1, "Gray.tif", {"Gray"}}};
  std::optional<WexoCalculateRequest> applied;
  // The source {0, 3} means document 0 and its channel at index 3, which is why the first channel
  // popup opens on "Alpha 1".
  auto add = std::make_shared<WexoCalculateDialog>(WexoCalculateKind::add, docs, WexoCalculateSource{0, 3},
                                                   [&](const auto& r) { applied = r; }, nullptr);
  WexoCalculateDialogWidget widget(add);
  // Popups come in row order: 0 and 1 are the first source's document and channel, 2 and 3 the
  // second's.
  const QList<QComboBox*> popups = widget.findChildren<QComboBox*>();
  ASSERT_EQ(popups.size(), 4);  // two rows of document and channel
  EXPECT_EQ(popups[1]->count(), 4);
  EXPECT_EQ(popups[1]->currentText(), "Alpha 1");
  ASSERT_TRUE(field(widget, "Scale:") && field(widget, "Offset:"));
  // For this kind the Percent field is not built at all, so the search itself comes back null.
  EXPECT_FALSE(field(widget, "Percent:"));
  EXPECT_TRUE(shows_label(widget, "New (Grayscale)"));
  // Moving the second source to Gray.tif refills its channel popup with that document's single
  // channel, and the source becomes document 1, channel 0.
  popups[2]->setCurrentIndex(1);
  emit popups[2]->activated(1);
  EXPECT_EQ(popups[3]->count(), 1);
  EXPECT_EQ(add->source(WexoCalculateDialog::Slot::source2), (WexoCalculateSource{1, 0}));
  // 300 lies outside -255 to 255, so OK shows the message; -20 further down is inside and goes
  // through.
  type(field(widget, "Offset:"), "300");
  button(widget, "OK")->click();
  EXPECT_TRUE(shows_label(widget, "Offset must be a whole number from -255 to 255."));
  shoot(widget, "calculate_add.png");
  type(field(widget, "Offset:"), "-20");
  button(widget, "OK")->click();
  ASSERT_TRUE(applied);
  EXPECT_EQ(applied->offset, -20);

  // Duplicate has one source row, hence two popups, plus a checkbox that sets invert. OK is not
  // pressed on this dialog, so both closures can be null.
  auto duplicate = std::make_shared<WexoCalculateDialog>(WexoCalculateKind::duplicate, docs, WexoCalculateSource{},
                                                         nullptr, nullptr);
  WexoCalculateDialogWidget dup(duplicate);
  EXPECT_EQ(dup.findChildren<QComboBox*>().size(), 2);
  ASSERT_EQ(dup.findChildren<QCheckBox*>().size(), 1);
  dup.findChildren<QCheckBox*>().front()->click();
  EXPECT_TRUE(duplicate->invert);
  shoot(dup, "calculate_duplicate.png");
}

TEST(ChannelDialogWidgets, merge_channels_rebuilds_its_rows_when_the_mode_changes) {
  ensure_qt_test_application();
  std::optional<WexoMergeChannelsValues> applied;
  auto model = std::make_shared<WexoMergeChannelsDialog>(
      std::vector<WexoMergeChannelSource>{{0, "shot.Cyan"}, {1, "shot.Magenta"}, {2, "shot.Yellow"}, {3, "shot.Black"}},
      [&](const auto& v) { applied = v; }, nullptr);
  // Called before the widget is built, so the popups read below start from the state it leaves in
  // the model.
  model->appear();
  WexoMergeChannelsDialogWidget widget(model);
  QList<QComboBox*> popups = widget.findChildren<QComboBox*>();
  // One popup for the mode and one for each of the four CMYK channels, so popups[4] is Black.
  ASSERT_EQ(popups.size(), 5);
  EXPECT_EQ(popups[0]->currentText(), "CMYK Color");
  EXPECT_EQ(popups[4]->currentText(), "shot.Black");
  EXPECT_TRUE(shows_label(widget, "Magenta:"));
  shoot(widget, "merge_channels.png");
  popups[0]->setCurrentIndex(0);
  // Changing the mode replaces the channel rows, so the old pointers in `popups` past the mode
  // popup must not be used from here on. The fresh search gives 1 + 3 = 4. No events are processed
  // in between, so the old rows must leave the widget at once rather than through a deferred
  // delete.
  emit popups[0]->activated(0);
  EXPECT_EQ(widget.findChildren<QComboBox*>().size(), 4) << "RGB has three channels";
  EXPECT_TRUE(shows_label(widget, "Red:"));
  button(widget, "OK")->click();
  ASSERT_TRUE(applied);
  EXPECT_EQ(applied->mode, 3);
}

TEST(ChannelDialogWidgets, channel_options_edit_the_name_and_opacity) {
  ensure_qt_test_application();
  std::optional<WexoChannelOptionsValues> applied;
  auto model = std::make_shared<WexoChannelOptionsDialog>(WexoChannelOptionsValues{"Alpha 1", "#ff0000", 50},
                                                          [&](const auto& v) { applied = v; }, nullptr);
  WexoChannelOptionsDialogWidget widget(model);
  ASSERT_TRUE(field(widget, "Name") && field(widget, "Opacity"));
  EXPECT_EQ(field(widget, "Name")->text(), "Alpha 1");
  EXPECT_EQ(field(widget, "Opacity")->text(), "50");
  auto* well = widget.findChild<WexoAppColorWell*>("wexo.channelopts.colorwell");
  ASSERT_TRUE(well);
  // The model was given "#ff0000"; the well shows the hex digits in upper case.
  EXPECT_EQ(well->hexText(), "#FF0000");
  shoot(widget, "channel_options.png");
  well->click();
  ASSERT_TRUE(well->picker());
  // The picker takes the hex without its "#"; the applied values below carry it as "#336699".
  well->picker()->model().commitHex("336699");
  well->picker()->model().ok();
  // No event loop runs here, so objects released with deleteLater would stay alive. This delivers
  // those deletions before the popover is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(well->popover(), nullptr);
  type(field(widget, "Name"), "Sky");
  // Unlike Trap's width, an opacity out of range is not refused: 120 is applied as 100.
  type(field(widget, "Opacity"), "120");
  button(widget, "OK")->click();
  ASSERT_TRUE(applied);
  EXPECT_EQ(*applied, (WexoChannelOptionsValues{"Sky", "#336699", 100}));
}

TEST(ChannelDialogWidgets, apply_image_follows_the_chosen_document_and_shows_the_blendings_numbers) {
  ensure_qt_test_application();
  // The last two lists of a document run in parallel, a channel's name and its code at the same
  // index: "Red" goes with 0, "Selection" with -2.
  std::vector<WexoApplyImageDoc> docs = {
      {0, "Beach.jpg", {{0, "Merged"}, {4, "Layer 1"}}, {"RGB", "Red", "Green", "Blue"}, {-1, 0, 1, 2}},
      {1, "Gray.tif", {{0, "Merged"}}, {"Gray", "Selection"}, {-1, -2}}};
  std::vector<WexoApplyImageRequest> previews;
  WexoApplyImageDialog::Closures closures;
  // Each change appends a request, so previews.back() is the state after the latest edit, without
  // OK being pressed.
  closures.onPreview = [&](const WexoApplyImageRequest& r) { previews.push_back(r); };
  auto model = std::make_shared<WexoApplyImageDialog>(docs, "Layer 1", true, 0, closures);
  WexoApplyImageDialogWidget widget(model);
  // In order: document, layer, channel, blending.
  const QList<QComboBox*> popups = widget.findChildren<QComboBox*>();
  ASSERT_EQ(popups.size(), 4);
  EXPECT_EQ(popups[2]->count(), 4);
  EXPECT_EQ(popups[3]->count(), 21);
  // Here the Percent field exists from the start and is only hidden, so visibility is checked
  // rather than null.
  EXPECT_FALSE(field(widget, "Percent:")->isVisibleTo(&widget));
  ASSERT_TRUE(widget.findChild<QCheckBox*>());
  // The popup's index is not the blending code: entry 9 is sent as code 8.
  popups[3]->setCurrentIndex(9);
  emit popups[3]->activated(9);
  ASSERT_FALSE(previews.empty());
  EXPECT_EQ(previews.back().blendingCode(), 8) << "Overlay";
  EXPECT_TRUE(shows_label(widget, "Layer 1"));
  type(field(widget, "Opacity:"), "60");
  EXPECT_EQ(previews.back().opacity, 60);
  shoot(widget, "apply_image_overlay.png");
  popups[3]->setCurrentIndex(1);
  emit popups[3]->activated(1);
  EXPECT_TRUE(field(widget, "Percent:")->isVisibleTo(&widget));
  // The same popups are refilled in place, so the pointers stay good: channels go from 4 to 2 and
  // layers from 2 to 1.
  popups[0]->setCurrentIndex(1);
  emit popups[0]->activated(1);
  EXPECT_EQ(popups[2]->count(), 2);
  EXPECT_EQ(popups[1]->count(), 1);
}

}  // namespace
}  // namespace brenlow
