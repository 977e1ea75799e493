// The Channel Options dialog: its starting entries and what OK hands back.
#include <gtest/gtest.h>

#include <optional>

#include "Brenlow/models/dialogs/WexoChannelOptionsDialog.h"

namespace brenlow {
namespace {

TEST(ChannelOptionsDialog, ok_reads_the_opacity_clamped_or_falls_back_and_never_refuses) {
  struct Case {
    const char* opacity;
    std::int64_t expected;
  };
  // Readable numbers are clamped to 0 to 100. Text that does not read as a number, including "50%"
  // and an empty entry, falls back to the 40 the dialog opened with.
  const Case cases[] = {{"150", 100}, {"-20", 0}, {"50%", 40}, {"", 40}, {" +75 ", 75}, {"abc", 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opacity);
    std::optional<WexoChannelOptionsValues> applied;
    WexoChannelOptionsDialog dialog({"Alpha 1", "#ff0000", 40}, [&](const auto& v) { applied = v; }, [] {});
    EXPECT_EQ(dialog.opacityText(), "40");
    dialog.setOpacityText(c.opacity);
    dialog.ok();
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->opacity, c.expected);
    EXPECT_EQ(applied->colorHex, "#ff0000");
  }
}

TEST(ChannelOptionsDialog, names_and_colours_come_back_as_edited_or_as_opened) {
  WexoChannelOptionsDialog dialog({"Mask", "nonsense", 50}, nullptr, nullptr);
  EXPECT_EQ(dialog.values().colorHex, "#000000") << "the lenient parser reads text that is no number as black";
  // An empty name returns the opening one, but a single space counts as a name.
  dialog.setName("");
  EXPECT_EQ(dialog.values().name, "Mask");
  dialog.setName(" ");
  EXPECT_EQ(dialog.values().name, " ");
  // The components are rounded to bytes, so 0.5 becomes 127.5 and then 0x80.
  dialog.setColor({0.0, 0.5, 1.0});
  EXPECT_EQ(dialog.values().colorHex, "#0080ff");
  EXPECT_EQ(WexoChannelOptionsDialog({"x", "#ABCDEF", 1}, nullptr, nullptr).values().colorHex, "#abcdef");
  // Opacity here runs from 0 to 255, and 128 / 255 is 50.2 percent, which rounds to 50.
  EXPECT_EQ(WexoChannelOptionsDialog::percentOfOpacity(128), 50);
  EXPECT_EQ(WexoChannelOptionsDialog::percentOfOpacity(255), 100);
  EXPECT_EQ(WexoChannelOptionsDialog::percentOfOpacity(0), 0);
}

}  // namespace
}  // namespace brenlow
