// The Merge Channels dialog: the mode and assignment it proposes from the
// documents' names, reassignment on a mode change, and the OK check.
#include <gtest/gtest.h>

#include <optional>

#include "Brenlow/models/dialogs/WexoMergeChannelsDialog.h"

namespace brenlow {
namespace {

// Builds source lists whose ids are their positions, so the expected picks can be read as indexes
// into the titles. The tests open the dialog with appear(), which proposes a mode and one document
// for each channel, then change the mode or single picks and press ok(). That call either sets a
// validation text or hands mode and picks to the closure.
std::vector<WexoMergeChannelSource> sources(std::initializer_list<const char*> titles) {
  std::vector<WexoMergeChannelSource> out;
  for (const char* t : titles) out.push_back({static_cast<std::int64_t>(out.size()), t});
  return out;
}

TEST(MergeChannelsDialog, names_propose_the_mode_and_put_each_document_on_its_channel) {
  struct Case {
    std::vector<WexoMergeChannelSource> sources;
    std::int64_t mode;
    // One source id for each channel, in the mode's channel order. In the first case Cyan is
    // source 1, Magenta 3, Yellow 2 and Black 0.
    std::vector<std::int64_t> picks;
  };
  const Case cases[] = {
      {sources({"shot.Black", "shot.Cyan", "shot.Yellow", "shot.Magenta"}), 4, {1, 3, 2, 0}},
      {sources({"img.GREEN.tif", "img.red.tif", "img.Blue"}), 3, {1, 0, 2}},
      {sources({"x.b", "x.Lightness", "x.a"}), 5, {1, 2, 0}},
      {sources({"first", "second"}), 3, {0, 1, 0}},
      {sources({"Red", "Red.tif", "x.Green"}), 3, {0, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sources.front().title);
    WexoMergeChannelsDialog dialog(c.sources, nullptr, nullptr);
    dialog.appear();
    EXPECT_EQ(dialog.mode(), c.mode);
    EXPECT_EQ(dialog.picks(), c.picks);
  }
  // The channel name must follow a dot, so a title that merely begins with it does not match. Case
  // is ignored and an extension may follow.
  EXPECT_FALSE(WexoMergeChannelsDialog::titleMatches("Red", "Red"));
  EXPECT_FALSE(WexoMergeChannelsDialog::titleMatches("Red.tif", "Red"));
  EXPECT_TRUE(WexoMergeChannelsDialog::titleMatches("a.b.RED.psd", "Red"));
}

TEST(MergeChannelsDialog, ok_refuses_a_document_twice_and_multichannel_takes_as_many_as_there_are) {
  std::optional<WexoMergeChannelsValues> applied;
  WexoMergeChannelsDialog dialog(sources({"first", "second"}), [&](const auto& v) { applied = v; }, nullptr);
  dialog.appear();
  dialog.ok();
  // Two documents for three channels are dealt out in turn as 0, 1, 0, so the proposal itself
  // repeats document 0.
  EXPECT_EQ(dialog.validation(), "A document is selected for more than one channel.");
  dialog.setMode(5);
  // Changes the picks to 0, 1, 1, which still repeats a document and is refused in Lab as well.
  dialog.pick(2, 1);
  dialog.ok();
  EXPECT_FALSE(applied);
  dialog.setMode(6);
  EXPECT_EQ(dialog.channelNames(), (std::vector<std::string>{"Channel 1", "Channel 2"}));
  dialog.ok();
  ASSERT_TRUE(applied);
  EXPECT_EQ(*applied, (WexoMergeChannelsValues{6, {0, 1}}));
  EXPECT_FALSE(dialog.validation());

  WexoMergeChannelsDialog six(sources({"a", "b", "c", "d", "e", "f"}), nullptr, nullptr);
  six.appear();
  six.setMode(6);
  // Multichannel follows the number of documents only up to four channels.
  EXPECT_EQ(six.picks(), (std::vector<std::int64_t>{0, 1, 2, 3}));
  // No source has the id 9. The pick is accepted as it stands and only ok() reports it.
  six.pick(0, 9);
  six.ok();
  EXPECT_EQ(six.validation(), "A chosen document is no longer open.");
  // The mode is 6 already; setting it again still deals the documents out afresh.
  six.setMode(6);
  EXPECT_EQ(six.picks(), (std::vector<std::int64_t>{0, 1, 2, 3})) << "a mode change replaces manual choices";
}

}  // namespace
}  // namespace brenlow
