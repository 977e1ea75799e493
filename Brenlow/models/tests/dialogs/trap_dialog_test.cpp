// The Trap dialog's width entry, its one sentence and Alt's Reset.
#include <gtest/gtest.h>

#include <optional>

#include "Brenlow/models/dialogs/WexoTrapDialog.h"

namespace brenlow {
namespace {

// Types a width into the dialog, presses its buttons and watches the callbacks and the message. A
// good entry reaches the apply callback as a number and leaves no message; a refused one leaves
// the callback uncalled and the text untouched. Ordinary, em and no-break spaces around the digits
// are ignored, but a fullwidth digit, a decimal point or a number one past the 64-bit range is
// refused.
TEST(TrapDialog, ok_passes_whole_widths_from_1_to_10_and_refuses_everything_else) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> width;
  };
  const Case cases[] = {{"1", 1},        {"10", 10},      {" 4 ", 4},          {"+4", 4},    {"\u20034\u00a0", 4},
                        {"0", {}},       {"11", {}},      {"-3", {}},          {"4.0", {}},  {"4 px", {}},
                        {"", {}},        {"9223372036854775808", {}}, {"\uff14", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<WexoTrapValues> applied;
    WexoTrapDialog dialog([&](const WexoTrapValues& v) { applied = v; }, [] {});
    dialog.setWidthText(c.text);
    dialog.ok();
    if (c.width) {
      ASSERT_TRUE(applied);
      EXPECT_EQ(applied->width, *c.width);
      EXPECT_FALSE(dialog.validationMessage());
    } else {
      EXPECT_FALSE(applied);
      EXPECT_EQ(dialog.validationMessage(), "Width must be a whole number from 1 to 10 pixels.");
      EXPECT_EQ(dialog.widthText(), c.text) << "the entry stays as typed";
    }
  }
}

// Only the next OK or a reset takes the message away, not typing a good value.
TEST(TrapDialog, the_sentence_stays_while_typing_and_reset_with_alt_puts_back_1) {
  int cancels = 0;
  WexoTrapDialog dialog([](const WexoTrapValues&) {}, [&] { ++cancels; });
  dialog.setWidthText("12");
  dialog.ok();
  dialog.setWidthText("3");
  EXPECT_TRUE(dialog.validationMessage());
  dialog.setOptionHeld(true);
  // One button does both jobs: with the option key held it resets and must not call cancel.
  dialog.cancelOrReset();
  EXPECT_EQ(dialog.widthText(), "1");
  EXPECT_FALSE(dialog.validationMessage());
  EXPECT_EQ(cancels, 0);
  dialog.setOptionHeld(false);
  dialog.cancelOrReset();
  EXPECT_EQ(cancels, 1);
}

}  // namespace
}  // namespace brenlow
