// "bq_channels" on a real raster model: the palette's actions, the channel
// state of every answer, alpha edits as one History step each, and the
// refusals.

#include <gtest/gtest.h>

#include "Brenlow/models/mcp/mcp_arguments.h"
#include "Brenlow/models/mcp/mcp_channel_tools.h"
#include "Brenlow/models/tests/mcp/mcp_tool_fixture.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/layer_commands.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

class ChannelsTool : public testing::MCPToolFixture {
 protected:
  void SetUp() override {
    MCPToolFixture::SetUp();
    window.refreshChannels = [this] { ++refreshes; };
  }
  json channels(const json& args) { return mcp_channels_tool(*model, args, window); }
  int refreshes = 0;
};

TEST_F(ChannelsTool, targeting_and_showing_rows_answer_the_state) {
  const json composite = channels({{"action", "SELECT"}, {"row", 0}});
  EXPECT_EQ(composite["active_channel"], -1);
  for (const char* key : {"ok", "channels", "active_channel", "alpha_channel_count", "quick_mask"}) {
    EXPECT_TRUE(composite.contains(key)) << key;
  }
  EXPECT_EQ(composite["channels"].size(), 4u);
  const json red = channels({{"action", "select"}, {"row", 1}});
  EXPECT_EQ(red["active_channel"], 1);
  const json hidden = channels({{"action", "set_visible"}, {"row", 2}, {"visible", false}});
  EXPECT_EQ(hidden["channels"][2]["visible"], false);
  EXPECT_EQ(refreshes, 3);
  EXPECT_EQ(model->undoCursor(), 0);
}

TEST_F(ChannelsTool, alpha_edits_are_one_step_each) {
  std::string error;
  ASSERT_TRUE(model->selection().selectRect({2, 3, 10, 5}, 0, 0, false, &error)) << error;
  const json saved = one_step("Save Selection", [&] { return channels({{"action", "selection_to_alpha"}, {"name", "Keep"}}); });
  EXPECT_EQ(saved["alpha_channel_count"], 1);
  EXPECT_EQ(saved["channels"][4]["name"], "Keep");
  ASSERT_TRUE(model->selection().deselect(&error)) << error;

  const json loaded = one_step("Load Selection", [&] { return channels({{"action", "alpha_to_selection"}, {"index", 0}}); });
  EXPECT_EQ(loaded["has_selection"], true);
  EXPECT_EQ(loaded["selection_bounds"], mcp_rect_result(2, 3, 10, 5));
  ASSERT_TRUE(model->selection().selectRect({0, 0, 5, 5}, 0, 0, false, &error)) << error;
  const json intersected = channels({{"action", "alpha_to_selection"}, {"index", 0}, {"combine", "intersect"}});
  EXPECT_EQ(intersected["selection_bounds"], mcp_rect_result(2, 3, 3, 2));

  one_step("New Channel", [&] { return channels({{"action", "new_alpha"}}); });
  one_step("Duplicate Channel", [&] { return channels({{"action", "duplicate_alpha"}, {"index", 0}}); });
  one_step("Delete Channel", [&] { return channels({{"action", "delete_alpha"}, {"index", 1}}); });
  const json mask = one_step("Quick Mask", [&] { return channels({{"action", "quick_mask"}}); });
  EXPECT_EQ(mask["quick_mask"], true);
}

TEST_F(ChannelsTool, refusals_say_why_and_change_nothing) {
  struct Case {
    json args;
    std::string error;
  };
  const Case cases[] = {
      {json::object(), "bq_channels: unknown action ''."},
      {{{"action", "select"}}, "bq_channels select: `row` is required."},
      {{{"action", "select"}, {"row", 4}}, "bq_channels select: row 4 is out of range (0\u20263)."},
      {{{"action", "select"}, {"row", -1}}, "bq_channels select: row -1 is out of range (0\u20263)."},
      {{{"action", "set_visible"}, {"row", 1}}, "bq_channels set_visible: `row` and `visible` are required."},
      {{{"action", "set_visible"}, {"row", 9}, {"visible", true}}, "bq_channels set_visible: row 9 is out of range."},
      {{{"action", "delete_alpha"}}, "bq_channels delete_alpha: `index` is required."},
  };
  for (const Case& c : cases) refused(c.error, [&] { return channels(c.args); });
  const json missing = channels({{"action", "delete_alpha"}, {"index", 3}});
  EXPECT_EQ(missing["ok"], false);
  EXPECT_EQ(missing["error"].get<std::string>().rfind("bq_channels delete_alpha: ", 0), 0u) << missing.dump();
}

}  // namespace
}  // namespace brenlow

namespace brenlow {
namespace {

class SplitChannelsTool : public testing::MCPToolFixture {};

TEST_F(SplitChannelsTool, a_flat_document_splits_and_says_whether_the_source_closes) {
  std::int64_t splits = 0;
  window.splitChannels = [&] { return ++splits, model->channelsAndMasks().splitChannelCount(); };
  std::string error;
  ASSERT_TRUE(model->selection().selectAll(&error)) << error;
  ASSERT_TRUE(model->selection().selectionToAlphaChannel("Keep", &error)) << error;
  for (bool edited : {false, true}) {
    window.hasUnsavedChanges = [edited] { return edited; };
    const json reply = mcp_split_channels_tool(*model, window);
    EXPECT_EQ(reply["count"], 4) << reply.dump();
    EXPECT_EQ(reply["channels"], json::array({"Red", "Green", "Blue", "Keep"}));
    EXPECT_EQ(reply["bit_depth"], 8);
    EXPECT_EQ(reply["source_closed"], !edited);
    EXPECT_NE(reply["note"].get<std::string>().find("\"<document>.<channel>\""), std::string::npos);
  }
  EXPECT_EQ(splits, 2);

  window.splitChannels = [] { return std::int64_t(2); };
  refused("bq_split_channels: the split did not complete (the reason is in the Errors window); the source document "
          "was left open and untouched.",
          [&] { return mcp_split_channels_tool(*model, window); });
  ASSERT_NE(model->layers().newLayer("A", "normal", 255, &error), 0u) << error;
  refused("bq_split_channels: Split Channels needs a SINGLE flattened layer with at least two channels (this document "
          "offers 0). Flatten it first (bq_layers action:'flatten').",
          [&] { return mcp_split_channels_tool(*model, window); });
}

}  // namespace
}  // namespace brenlow
