// The dialog kit on screen: an adjustment dialog with its preset bar, slider
// rows, validation line and footer; the number field's keys; and the vector
// dialogs presented over a document window. With KORVI_TEST_ON_SCREEN=1 and
// KORVI_DIALOGS_LOOK_MS set, the dialogs stay up that long to be looked at
// (KORVI_DIALOGS_HOLD_ALT=1 holds Alt meanwhile).
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/dialogs/WexoAuxDialogWindow.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/WexoModalDialogSession.h"
#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/dialogs/kit/WexoAdjustValidationText.h"
#include "Brenlow/dialogs/kit/WexoControlPresetBarWidget.h"
#include "Brenlow/dialogs/kit/WexoOptionKeyTracker.h"
#include "Brenlow/dialogs/kit/WexoStdNumberFieldWidget.h"
#include "Brenlow/dialogs/kit/WexoStdSliderRow.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"
#include "Brenlow/dialogs/vector/WexoAverageAxisDialogWidget.h"
#include "Brenlow/dialogs/vector/WexoRoundCornersDialogWidget.h"
#include "Brenlow/dialogs/vector/WexoSheetBox.h"
#include "Brenlow/models/adjustments/adjustment_records.h"
#include "Brenlow/models/dialogs/WexoAdjustDialogFlow.h"
#include "Brenlow/tests/palette_fixture.h"
#include "packages/utilities/settings/CRPrefUIObj.h"

namespace brenlow {

namespace {

using namespace std::chrono_literals;

// Sends one key event straight to the target, whichever widget has focus. sendEvent delivers
// synchronously, so what the handlers did can be checked as soon as this returns, and the event
// can live on the stack.
void key(QWidget* target, QEvent::Type type, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent event(type, k, mods);
  QApplication::sendEvent(target, &event);
}

// Does nothing unless the variable is set. Text that isn't a number becomes 0 through atoi, so it
// gives no real pause.
void look() {
  if (const char* ms = std::getenv("KORVI_DIALOGS_LOOK_MS")) run_events_for(std::chrono::milliseconds(std::atoi(ms)));
}

// A Brightness/Contrast dialog as the colour adjustments build theirs.
struct BrightnessContrast {
  // The flow's callbacks append here in the order they run, so tests can check both what happened
  // and when. Entries carry the brightness alone: a changed contrast has to be read from
  // flow.values().
  std::vector<std::string> calls;
  // The callbacks capture this, so the struct must stay at its address and outlive the widgets
  // built from it. Tests declare it before the floating dialog, which is therefore destroyed
  // first.
  WexoAdjustDialogFlow<WexoBrightnessContrastConfiguration> flow{
      WexoBrightnessContrastConfiguration{},
      [](const WexoBrightnessContrastConfiguration& c, std::string* err) { return c.validate(err); },
      {[this](const auto& c) { calls.push_back("preview " + std::to_string(c.brightnessLevel)); },
       [this] { calls.push_back("resetPreview"); },
       [this](const auto& c) { calls.push_back("apply " + std::to_string(c.brightnessLevel)); },
       [this] { calls.push_back("cancel"); }}};
  // Null until build() runs. The widgets go into Qt layouts and belong to the widget tree, so
  // these pointers must not be used once the dialog is gone.
  WexoStdSliderRow* brightness = nullptr;
  WexoStdSliderRow* contrast = nullptr;
  WexoAdjustValidationText* message = nullptr;
  WexoAdjustDialogFooterWidget* footer = nullptr;
  WexoControlPresetBarWidget* presets = nullptr;

  // Builds the whole dialog body and fills the pointers above. It must run before refresh() or
  // after_change(), which use those pointers unchecked.
  QWidget* build() {
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    presets = new WexoControlPresetBarWidget(
        {"brightness-contrast",
         {{"brightness", 0}, {"contrast", 0}},
         [this] {
           return WexoPresetValues{{"brightness", double(flow.values().brightnessLevel)},
                                   {"contrast", double(flow.values().contrastLevel)}};
         },
         [this](const WexoPresetValues& v) {
           // Stored presets may hold any number, so each value is clamped to the sliders' range
           // before it reaches the flow: 250 would become 100. A missing entry counts as 0.
           flow.edit().brightnessLevel = std::clamp<std::int64_t>(v.intValue("brightness", 0), -100, 100);
           flow.edit().contrastLevel = std::clamp<std::int64_t>(v.intValue("contrast", 0), -100, 100);
           // The preset wrote to the flow behind the rows' backs, so they are told to reread it
           // before the flow reports the change.
           refresh();
           flow.changed();
         },
         WexoPresetBarVariant::system,
         WexoControlSize::regular,
         104,
         {}});
    column->addWidget(presets);
    // The member pointer lets one builder serve both rows. The inner lambdas copy it, because the
    // parameter is gone by the time the slider calls them.
    auto row = [this](const char* title, std::int64_t WexoBrightnessContrastConfiguration::*field) {
      return new WexoStdSliderRow({title,
                                   {[this, field] { return flow.values().*field; },
                                    [this, field](std::int64_t v) { flow.edit().*field = v; }},
                                   -100,
                                   100,
                                   true,
                                   104,
                                   [this] { after_change(); }});
    };
    brightness = row("Brightness:", &WexoBrightnessContrastConfiguration::brightnessLevel);
    contrast = row("Contrast:", &WexoBrightnessContrastConfiguration::contrastLevel);
    column->addWidget(sectionBox(brightness));
    column->addWidget(contrast);
    message = new WexoAdjustValidationText();
    column->addWidget(message);
    // Takes the flow's own footer wiring and replaces just the Cancel/Reset action, since the flow
    // has no knowledge of the rows that must be redrawn after a reset.
    WexoAdjustDialogFooter::Config footer_config = flow.footerConfig();
    footer_config.onCancelOrReset = [this] {
      // The Alt state is read before the call, so the refresh depends on what the button meant
      // when it was pressed. After a plain cancel the rows are left alone.
      bool reset = flow.optionHeld();
      flow.cancelOrReset();
      if (reset) refresh();
    };
    footer = new WexoAdjustDialogFooterWidget(footer_config);
    column->addWidget(footer);
    QWidget* body = dialogBody(content, 420, 20);
    // Both sides need the Alt state: the flow uses it to choose between cancel and reset, the
    // footer to choose the button's text. Updating one alone would make the label disagree with
    // the action.
    new WexoOptionKeyTracker(body, [this](bool held) {
      flow.setOptionHeld(held);
      footer->setOptionHeld(held);
    });
    return body;
  }
  void refresh() {
    brightness->refresh();
    contrast->refresh();
  }
  // Runs after a row edit. The flow handles the change first, and its validation message is then
  // copied to the text line.
  void after_change() {
    flow.changed();
    message->setMessage(flow.validationMessage());
  }
};

class DialogKit : public PaletteFixture {};

TEST_F(DialogKit, an_adjustment_dialog_previews_resets_with_alt_and_confirms_typed_numbers_first) {
  Document* doc = open_document();
  (void)doc;
  // Stored under the same key the preset bar is built with, and before build(), so the bar can
  // list it from the start.
  storePresetValues({{"brightness", 25}, {"contrast", -10}}, "brightness-contrast", "Warm", platform::UserDefaults::shared());
  BrightnessContrast dialog;
  auto floating = WexoFloatingDialog::make(dialog.build(), {.title = "Brightness/Contrast"});
  floating->show();
  settle();
  WexoAuxDialogWindow* window = floating->window();
  ASSERT_TRUE(window->isVisible());
  EXPECT_GE(window->width(), 420);
  EXPECT_EQ(dialog.footer->secondButton()->text(), "Cancel");
  EXPECT_TRUE(dialog.footer->previewBox()->isChecked());

  // Alt held: Reset, and pressing it restores the opening values.
  key(window, QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
  EXPECT_EQ(dialog.footer->secondButton()->text(), "Reset");
  if (std::getenv("KORVI_DIALOGS_HOLD_ALT")) look();
  dialog.brightness->field()->setFocus();
  settle();
  // QLineEdit emits textEdited for user typing but not for setText, so the signal is emitted by
  // hand to act as typing. The slider row then writes 40 to the flow without waiting for Return.
  dialog.brightness->field()->setText("40");
  Q_EMIT dialog.brightness->field()->textEdited("40");
  EXPECT_EQ(dialog.flow.values().brightnessLevel, 40);
  // Alt still counts as held, so this click resets: brightness goes from 40 back to the opening 0,
  // and the window stays open.
  dialog.footer->secondButton()->click();
  EXPECT_EQ(dialog.flow.values().brightnessLevel, 0);
  EXPECT_EQ(dialog.brightness->field()->text(), "0");
  EXPECT_TRUE(window->isVisible());
  key(window, QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
  EXPECT_EQ(dialog.footer->secondButton()->text(), "Cancel");

  // The preset bar lists the stored preset and applies it.
  QComboBox* popup = dialog.presets->popup();
  ASSERT_EQ(popup->count(), 3);  // Custom, divider, Warm
  EXPECT_EQ(popup->itemText(2), "Warm");
  // Changing the index from code does not emit activated, so the next line sends it as a user's
  // choice would.
  popup->setCurrentIndex(2);
  Q_EMIT popup->activated(2);
  EXPECT_EQ(dialog.flow.values().brightnessLevel, 25);
  EXPECT_EQ(dialog.brightness->field()->text(), "+25");  // shown even while focused
  EXPECT_TRUE(dialog.presets->deleteAction()->isEnabled());
  if (!std::getenv("KORVI_DIALOGS_HOLD_ALT")) look();

  // Typed but uncommitted text reaches the values before OK reads them.
  dialog.calls.clear();
  dialog.contrast->field()->setFocus();
  settle();
  dialog.contrast->field()->setText("33");  // no edit signal: only the live text holds it
  window->activateWindow();
  settle();
  ASSERT_TRUE(window->isActiveWindow());
  // Return goes to the field, yet it has to end in the window's confirm action, with the field's
  // 33 committed on the way.
  key(dialog.contrast->field(), QEvent::KeyPress, Qt::Key_Return);
  EXPECT_EQ(dialog.flow.values().contrastLevel, 33);
  ASSERT_FALSE(dialog.calls.empty());
  // The 25 is the brightness left by the preset. The log has no contrast, which is why 33 is
  // checked separately above.
  EXPECT_EQ(dialog.calls.back(), "apply 25");

  // OK disabled: Return passes the window by.
  dialog.footer->setOkDisabled(true);
  // Disabling OK also removes the window's confirm handler, so Return has nothing to trigger.
  // Enabling it puts the handler back.
  EXPECT_FALSE(window->has_on_confirm());
  EXPECT_FALSE(dialog.footer->okButton()->isEnabled());
  dialog.footer->setOkDisabled(false);
  EXPECT_TRUE(window->has_on_confirm());

  dialog.calls.clear();
  // The box was checked, so this click turns the preview off. The exact comparison also proves
  // that no new preview is requested.
  dialog.footer->previewBox()->click();
  EXPECT_EQ(dialog.calls, std::vector<std::string>{"resetPreview"});
  floating->close();
  settle();
}

TEST_F(DialogKit, the_save_popover_saves_a_trimmed_name_and_selects_it) {
  open_document();
  BrightnessContrast dialog;
  auto floating = WexoFloatingDialog::make(dialog.build(), {.title = "Brightness/Contrast"});
  floating->show();
  settle();
  // Writes to the flow directly, without a change notice, so the rows need the explicit refresh.
  // Saving must pick up this 12 from the flow.
  dialog.flow.edit().brightnessLevel = 12;
  dialog.refresh();
  dialog.presets->model().savePresetRequested();
  settle();
  ASSERT_TRUE(dialog.presets->savePopover());
  EXPECT_TRUE(dialog.presets->savePopover()->isVisible());
  EXPECT_FALSE(dialog.presets->saveButton()->isEnabled());
  // A name of spaces alone is empty after trimming, so Save has to stay disabled just as it is for
  // no text.
  dialog.presets->saveNameField()->setText("   ");
  Q_EMIT dialog.presets->saveNameField()->textEdited("   ");
  EXPECT_FALSE(dialog.presets->saveButton()->isEnabled());
  // The outer spaces must go, while the dot, slash and backslash must survive as plain characters
  // of the name instead of splitting the storage key. The doubled backslash is a single one in the
  // string.
  dialog.presets->saveNameField()->setText("  a.b/c\\d  ");
  Q_EMIT dialog.presets->saveNameField()->textEdited("  a.b/c\\d  ");
  ASSERT_TRUE(dialog.presets->saveButton()->isEnabled());
  dialog.presets->saveButton()->click();
  settle();
  EXPECT_FALSE(dialog.presets->savePopover());
  EXPECT_EQ(dialog.presets->popup()->currentText(), "a.b/c\\d");
  // Reads the preset back from storage, so the check does not rest on what the popup shows.
  auto stored = loadPresetValues("brightness-contrast", "a.b/c\\d", platform::UserDefaults::shared());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->intValue("brightness", 0), 12);
  floating->close();
  settle();
}

TEST_F(DialogKit, a_number_field_reverts_on_escape_and_steps_with_the_arrows) {
  open_document();
  double bound = 10;
  int commits = 0;
  // The field reads and writes bound through the two lambdas, so each accepted edit shows up in
  // the local variable at once.
  auto* field = new WexoStdNumberFieldWidget({.value = {[&] { return bound; }, [&](double x) { bound = x; }},
                                              .lower = 0,
                                              .upper = 100,
                                              .decimals = 1,
                                              .onCommit = [&] { ++commits; }});
  auto floating = WexoFloatingDialog::make(dialogBody(field, std::nullopt), {.title = "Field"});
  floating->show();
  settle();
  field->setFocus();
  settle();
  field->setText("55");
  Q_EMIT field->textEdited("55");
  EXPECT_EQ(bound, 55);
  bool window_closed = false;
  // The flag replaces the window's cancel action. If the field let Escape through, the flag would
  // be set.
  floating->window()->set_on_cancel([&] { window_closed = true; });
  // For a real key press Qt first sends ShortcutOverride, which lets the focused widget claim the
  // key ahead of shortcuts. Events sent by hand skip that step, so both are sent here.
  key(field, QEvent::ShortcutOverride, Qt::Key_Escape);
  key(field, QEvent::KeyPress, Qt::Key_Escape);
  EXPECT_EQ(bound, 10);
  EXPECT_EQ(field->text(), "10.0");
  EXPECT_FALSE(window_closed);
  key(field, QEvent::KeyPress, Qt::Key_Up);
  // With one decimal an arrow steps by 0.1, from 10 to 10.1. Shift makes the step ten times
  // larger, so Down then gives 9.1.
  EXPECT_DOUBLE_EQ(bound, 10.1);
  key(field, QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_DOUBLE_EQ(bound, 9.1);
  // One commit for each change of the value: 55 typed, 10 restored, then 10.1 and 9.1.
  EXPECT_EQ(commits, 4);
  floating->close();
  settle();
}

TEST_F(DialogKit, vector_dialogs_open_side_by_side_and_close_only_their_own_window) {
  open_document();
  platform::UserDefaults defaults(dir_.path() / "settings.json");
  utilities::CRPrefUIObj pref(defaults);
  std::vector<double> radii;
  // Weak pointers let the test see the box and dialog being freed without keeping them alive
  // itself.
  std::weak_ptr<WexoSheetBox> weak_first;
  std::weak_ptr<WexoFloatingDialog> first_dialog;
  {
    auto box = std::make_shared<WexoSheetBox>();
    std::weak_ptr<WexoSheetBox> weak = box;
    // The view's callbacks hold the box strongly, and the box holds the dialog that shows the
    // view. After the inner scope ends this ring alone keeps the box alive, until closeDialog()
    // breaks it.
    auto* view = new WexoRoundCornersDialogWidget([box] { box->closeDialog(); },
                                                  [box, &radii](double r) {
                                                    radii.push_back(r);
                                                    box->closeDialog();
                                                  },
                                                  pref);
    presentVectorDialog(box, view, "Round Corners");
    weak_first = box;
    first_dialog = box->dialog;
  }
  settle();
  look();
  auto second = std::make_shared<WexoSheetBox>();
  std::vector<std::string> axes;
  presentVectorDialog(second,
                      new WexoAverageAxisDialogWidget([second] { second->closeDialog(); },
                                                      [&axes](std::string axis) { axes.push_back(axis); }),
                      "Average");
  settle();
  auto first = weak_first.lock();
  ASSERT_TRUE(first && first->dialog && second->dialog);
  WexoAuxDialogWindow* round = first->dialog->window();
  EXPECT_EQ(round->windowTitle(), "Round Corners");
  EXPECT_FALSE(first->dialog->resizable());
  auto* radius = round->findChild<QLineEdit*>("wexo.roundcorners.radius");
  ASSERT_TRUE(radius);
  EXPECT_EQ(radius->text(), "10");
  EXPECT_EQ(second->dialog->window()->findChild<QRadioButton*>("both")->isChecked(), true);
  // Drops the temporary strong reference. If it were kept, weak_first could not expire after the
  // close below.
  first.reset();

  // Return confirms through the view's OK; the command's close frees the box.
  radius->setText("12.5");
  round->confirm();
  settle();
  EXPECT_EQ(radii, std::vector<double>{12.5});
  EXPECT_EQ(pref.settings().round_corners_radius, 12.5);
  EXPECT_TRUE(first_dialog.expired());
  EXPECT_TRUE(weak_first.expired());
  ASSERT_TRUE(second->dialog);
  EXPECT_TRUE(second->dialog->window()->isVisible());

  // Escape closes without OK; a second close does nothing.
  second->dialog->window()->cancel_operation();
  settle();
  EXPECT_TRUE(axes.empty());
  EXPECT_FALSE(second->dialog);
  // The test's own reference keeps this box alive after its dialog is gone, so closing again with
  // an empty dialog can be tried.
  second->closeDialog();
  EXPECT_TRUE(WexoFloatingDialog::openDialogs().empty());
}

// Each round runs a fresh modal dialog, types 42 without committing it, and ends the dialog in one
// of four ways. The log then shows which callbacks ran.
TEST_F(DialogKit, a_blocking_kit_dialog_ends_once_by_ok_cancel_escape_or_close_and_ok_commits_typing_first) {
  enum class Ending { ok_by_return, cancel_button, escape, close_button };
  for (Ending ending : {Ending::ok_by_return, Ending::cancel_button, Ending::escape, Ending::close_button}) {
    double bound = 3;
    std::vector<std::string> calls;
    WexoStdNumberFieldWidget* field = nullptr;
    WexoAdjustDialogFooterWidget* footer = nullptr;
    // Stays at -1 if the ending step never runs, which the check for exactly one stop would catch.
    int stops = -1;
    // Declared outside the hook because it schedules itself again by timer and must still exist
    // after the hook has returned.
    std::function<void()> act;
    int tries = 0;
    WexoModalDialogSession::on_shown_for_testing() = [&](WexoAuxDialogWindow* window, WexoModalDialogSession* session) {
      window->activateWindow();
      // Ends the run once the window is the key window, as a user's key press would find it.
      act = [&, window, session, ending] {
        // Activation can take a while, so this retries every 5 ms, up to 99 times or about half a
        // second. After that it goes on anyway: the check below fails, but the dialog still gets
        // ended instead of blocking the run.
        if (!window->isActiveWindow() && ++tries < 100) {
          QTimer::singleShot(5, act);
          return;
        }
        EXPECT_TRUE(window->isActiveWindow());
        field->setFocus();
        field->setText("42");  // typed, not yet committed
        switch (ending) {
          case Ending::ok_by_return: window->confirm(); break;
          case Ending::cancel_button: footer->secondButton()->click(); break;
          case Ending::escape: window->cancel_operation(); break;
          case Ending::close_button: window->close(); break;
        }
        stops = session->stops();
      };
      // Deferred to the event loop, so the hook returns before anything tries to end the dialog.
      QTimer::singleShot(0, act);
    };
    WexoFloatingDialog::runModal("Threshold", true, [&](std::function<void()> end) {
      auto* content = new QWidget();
      auto* column = new QVBoxLayout(content);
      field = new WexoStdNumberFieldWidget({.value = {[&] { return bound; }, [&](double x) { bound = x; }},
                                            .lower = 1,
                                            .upper = 255,
                                            .onCommit = [&] { calls.push_back("commit"); }});
      column->addWidget(field);
      // end is copied because the builder's parameter is gone by the time a button is pressed. The
      // log entry includes bound, so "ok 42" shows that the typed text was committed first;
      // otherwise it would read "ok 3".
      footer = new WexoAdjustDialogFooterWidget({.onOK = [&, end] { calls.push_back("ok " + std::to_string(int(bound))); end(); },
                                                 .onCancelOrReset = [&, end] { calls.push_back("cancel"); end(); }});
      column->addWidget(footer);
      return dialogBody(content, 400);
    });
    // The hook captures this round's locals by reference, so it is cleared before they go out of
    // scope.
    WexoModalDialogSession::on_shown_for_testing() = nullptr;
    EXPECT_EQ(stops, 1) << static_cast<int>(ending);
    switch (ending) {
      case Ending::ok_by_return: EXPECT_EQ(calls, (std::vector<std::string>{"commit", "ok 42"})); break;
      // Cancel drops the typed 42: no commit is logged.
      case Ending::cancel_button: EXPECT_EQ(calls, std::vector<std::string>{"cancel"}); break;
      // Escape and the close button end the session without going through the footer, so neither
      // its callbacks nor a commit may appear.
      default: EXPECT_EQ(calls, std::vector<std::string>{}) << static_cast<int>(ending);
    }
    settle();
  }
}

}  // namespace

}  // namespace brenlow
