// The dialog footer and the closures an adjustment dialog calls through it:
// Preview, Cancel, Reset, OK with invalid values, and the confirm broadcast
// that commits typed numbers before OK reads them.
#include "Brenlow/models/dialogs/WexoAdjustDialogFooter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Brenlow/models/adjustments/adjustment_validation.h"
#include "Brenlow/models/dialogs/WexoAdjustDialogFlow.h"
#include "Brenlow/models/dialogs/WexoStdNumberField.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

// A Posterize-like dialog: one whole number, checked 2…255, whose field is
// the kit's number field, recording every closure its opener receives.
struct PosterizeDialog {
  // The closures of the flow and the field capture this and write here, so a dialog must stay
  // where it was built and not be copied or moved.
  std::vector<std::string> calls;
  // The four closures are, in order, preview, reset of the preview, apply and cancel. The flow
  // opens with 4, a valid value, which is also what Reset returns to.
  WexoAdjustDialogFlow<WexoPosterizeValues> flow{
      WexoPosterizeValues{4},
      [](const WexoPosterizeValues& v, std::string* err) {
        return validatePosterizeText(std::to_string(v.levels), nullptr, err);
      },
      {[this](const WexoPosterizeValues& v) { calls.push_back("preview " + std::to_string(v.levels)); },
       [this] { calls.push_back("resetPreview"); },
       [this](const WexoPosterizeValues& v) { calls.push_back("apply " + std::to_string(v.levels)); },
       [this] { calls.push_back("cancel"); }}};
  std::string typed;
  bool key_window = true;
  // The field's range of 0 to 1000 is wider than the valid 2 to 255, so a typed 300 reaches the
  // flow and is refused by the validation.
  WexoStdNumberField field{{.value = {[this] { return double(flow.values().levels); },
                                      [this](double x) {
                                        calls.push_back("field writes " + std::to_string(int(x)));
                                        flow.edit().levels = static_cast<std::int64_t>(x);
                                      }},
                            .lower = 0,
                            .upper = 1000,
                            .title = "Levels",
                            .onCommit = [this] { flow.changed(); },
                            .liveEditorText = [this] { return std::optional<std::string>(typed); },
                            .inKeyWindow = [this] { return key_window; }}};
  // Declared after the flow because its configuration comes from it, and members are initialized
  // in the order they are declared.
  WexoAdjustDialogFooter footer{flow.footerConfig()};

  // The flow and the footer each keep their own Option state: the flow's decides between cancel
  // and reset, the footer's sets the button title. Set both together, or the title and the action
  // could disagree.
  void hold_alt(bool held) {
    flow.setOptionHeld(held);
    footer.setOptionHeld(held);
  }
};

TEST(DialogFooter, closures_run_in_order_for_preview_cancel_reset_invalid_ok_and_confirm) {
  struct Case {
    const char* what;
    std::function<void(PosterizeDialog&)> act;
    std::vector<std::string> calls;
    std::optional<std::string> message;
  };
  const std::string bad = "Levels must be a whole number from 2 to 255.";
  const std::vector<Case> cases = {
      {"preview off", [](PosterizeDialog& d) { d.footer.config().previewEnabled(false); }, {"resetPreview"}, {}},
      {"preview back on",
       [](PosterizeDialog& d) {
         d.footer.config().previewEnabled(false);
         // Turning Preview on again shows the current value at once, without waiting for an edit.
         d.footer.config().previewEnabled(true);
       },
       {"resetPreview", "preview 4"},
       {}},
      {"cancel", [](PosterizeDialog& d) { d.footer.cancelOrReset(); }, {"resetPreview", "cancel"}, {}},
      {"reset with alt",
       [](PosterizeDialog& d) {
         d.field.textChanged("9");
         d.hold_alt(true);
         // With Alt held the dialog stays open: the value goes from 9 back to 4 and is previewed,
         // and neither resetPreview nor cancel is called.
         d.footer.cancelOrReset();
       },
       {"field writes 9", "preview 9", "preview 4"},
       {}},
      {"invalid ok",
       [](PosterizeDialog& d) {
         d.field.textChanged("300");
         // The editor text matches what was already written, so the commit on OK adds no second
         // write. The value 300 is kept in the flow but is neither previewed nor applied.
         d.typed = "300";
         d.footer.confirm();
       },
       {"field writes 300"},
       bad},
      {"ok commits typed text first",
       [](PosterizeDialog& d) {
         d.typed = "12";  // typed but not yet committed
         // The broadcast commits the field before OK reads the values, so 12 is applied and not
         // the opening 4.
         d.footer.confirm();
       },
       {"field writes 12", "preview 12", "apply 12"},
       {}},
      {"ok outside the key window keeps typing out",
       [](PosterizeDialog& d) {
         // A field outside the key window ignores the broadcast, so its text stays uncommitted and
         // OK applies 4.
         d.key_window = false;
         d.typed = "12";
         d.footer.confirm();
       },
       {"apply 4"},
       {}},
      {"ok disabled",
       [](PosterizeDialog& d) {
         d.typed = "12";
         d.footer.setOkDisabled(true);
         // A disabled OK does not even broadcast, so the typed 12 stays uncommitted. The hook
         // action is empty too, which leaves Return nothing to run.
         d.footer.confirm();
         EXPECT_FALSE(d.footer.confirmHookAction());
       },
       {},
       {}},
      {"return through the window hook",
       [](PosterizeDialog& d) {
         d.typed = "7";
         // The hook returns a callable that takes the same path as the button, committing the
         // typed 7 before it is applied.
         d.footer.confirmHookAction()();
       },
       {"field writes 7", "preview 7", "apply 7"},
       {}},
  };
  for (const auto& c : cases) {
    // Each case gets a new dialog, and its whole call list is compared, so an extra or misplaced
    // preview fails the case.
    PosterizeDialog dialog;
    c.act(dialog);
    EXPECT_EQ(dialog.calls, c.calls) << c.what;
    EXPECT_EQ(dialog.flow.validationMessage(), c.message) << c.what;
    EXPECT_EQ(platform::drain_main_queue(), 0) << c.what;  // nothing was left for later
  }
}

TEST(DialogFooter, the_second_button_reads_reset_while_alt_is_held_and_calls_the_same_closure) {
  int calls = 0;
  // Only one closure is given. Without a preview closure the footer reports that it has no
  // Preview.
  WexoAdjustDialogFooter footer({.onCancelOrReset = [&] { ++calls; }});
  EXPECT_FALSE(footer.hasPreview());
  EXPECT_EQ(footer.secondButtonTitle(), "Cancel");
  footer.setOptionHeld(true);
  EXPECT_EQ(footer.secondButtonTitle(), "Reset");
  // The footer calls one closure whether or not Alt is held and changes only the title. Telling
  // cancel from reset is left to the receiver, here a plain counter.
  footer.cancelOrReset();
  footer.setOptionHeld(false);
  EXPECT_EQ(footer.secondButtonTitle(), "Cancel");
  footer.cancelOrReset();
  EXPECT_EQ(calls, 2);
}

TEST(DialogFooter, the_broadcast_reaches_every_field_before_ok_reads) {
  double a = 1, b = 2;
  std::vector<std::string> order;
  // The bound number is captured by reference and has to outlive the field, while the typed text
  // is copied into the closure.
  auto field_over = [&](double& bound, std::string typed, const char* name) {
    return WexoStdNumberField::Config{.value = {[&bound] { return bound; }, [&bound](double x) { bound = x; }},
                                      .lower = -100,
                                      .upper = 100,
                                      .onCommit = [&order, name] { order.push_back(name); },
                                      .liveEditorText = [typed] { return std::optional<std::string>(typed); },
                                      .inKeyWindow = [] { return true; }};
  };
  // The bytes are the UTF-8 form of the minus sign U+2212, which the field must read like a
  // hyphen. The literal is split because a hex escape takes in all hex digits that follow and
  // would swallow the 12.
  WexoStdNumberField first(field_over(a, "\xE2\x88\x92" "12", "first"));
  WexoStdNumberField second(field_over(b, "abc", "second"));  // no number: left alone
  // Reads a and b only when OK runs, so the text "ok -12 2" proves that the first field had been
  // committed by then. The second field commits nothing, so its name is absent from the order.
  WexoAdjustDialogFooter footer({.onOK = [&] { order.push_back("ok " + std::to_string(int(a)) + " " + std::to_string(int(b))); }});
  footer.confirm();
  EXPECT_EQ(order, (std::vector<std::string>{"first", "ok -12 2"}));
}

}  // namespace

}  // namespace brenlow
