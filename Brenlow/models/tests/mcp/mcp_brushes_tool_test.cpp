// "bq_brushes": the presets listed in the store's order, a preset chosen by
// id or name written into the brush options, the options set within their
// ranges, and every refusal sentence.
#include "Brenlow/models/mcp/mcp_brushes_tool.h"

#include <gtest/gtest.h>

#include <memory>

#include "Brenlow/models/brushes/WexoDivuzBrushesStore.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "platform/base64.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

// Hardness 70 and spacing 15 are the same for each preset and differ from the option defaults of
// 100 and 25, so preset values and defaults can't be confused. Shape stays 0 unless passed.
WexoDivuzBrush preset(const char* id, const char* name, std::int64_t diameter, std::int64_t shape = 0) {
  WexoDivuzBrush b;
  b.id = id;
  b.name = name;
  b.shapeId = shape;
  b.diameter = diameter;
  b.hardness = 70;
  b.spacing = 15;
  return b;
}

// Members are built in declaration order: the directory before the defaults file inside it, and
// the defaults before both models that use them. The store and the options point at each other,
// and the store comes first, so its constructor gets the address of an object not yet built.
class BqBrushes : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    store.builtIns = {preset("builtin-1", "Hard Round 1", 1, 1), preset("builtin-4", "Soft Round", 9, 4)};
    WexoDivuzBrush sampled = preset("u-1", "Leaf", 3);
    sampled.tipRows = 1;
    sampled.tipCols = 3;
    // The explicit length 3 is needed because the first byte is zero: a plain C string would end
    // there and give an empty tip. Three bytes fill 1 row by 3 columns.
    sampled.tipBase64 = platform::base64_encode(std::string("\x00\x80\xff", 3));
    // A user preset with a shape number is still no built-in.
    store.customs = {sampled, preset("u-2", "Shaped copy", 40, 7)};
  }

  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  WexoDivuzBrushesStore store{defaults, &opts};
  WexoToolOptionsModel opts{defaults, &store};
};

TEST_F(BqBrushes, list_and_get_describe_every_preset_in_order) {
  const json listed = mcp_bq_brushes(store, opts, json::object());
  // A missing action and "GET" in capitals must both give the full listing.
  EXPECT_EQ(listed, mcp_bq_brushes(store, opts, {{"action", "GET"}}));
  ASSERT_TRUE(listed["ok"].get<bool>());
  // Two built-ins plus two customs. This stops the test before the loop indexes a shorter array.
  ASSERT_EQ(listed["brushes"].size(), 4u);
  struct Row {
    const char* id;
    bool built_in, custom_tip;
  };
  const Row rows[] = {{"builtin-1", true, false}, {"builtin-4", true, false}, {"u-1", false, true}, {"u-2", false, false}};
  for (std::size_t i = 0; i < 4; ++i) {
    const json& b = listed["brushes"][i];
    EXPECT_EQ(b["id"], rows[i].id);
    EXPECT_EQ(b["built_in"], rows[i].built_in) << rows[i].id;
    EXPECT_EQ(b["custom_tip"], rows[i].custom_tip) << rows[i].id;
  }
  // No option stored yet: the defaults.
  EXPECT_EQ(listed["diameter"], 13);
  EXPECT_EQ(listed["hardness"], 100);
  EXPECT_EQ(listed["spacing"], 25);
}

TEST_F(BqBrushes, select_writes_the_first_match_by_id_or_name_into_the_options) {
  // Both given: the first preset in list order that matches either.
  json reply = mcp_bq_brushes(store, opts, {{"action", "select"}, {"id", "u-2"}, {"name", "soft ROUND"}});
  ASSERT_TRUE(reply["ok"].get<bool>()) << reply.dump();
  // The name matches the second preset, ignoring case, and the id matches the fourth, so the
  // earlier one wins although an id was given.
  EXPECT_EQ(reply["selected_id"], "builtin-4");
  EXPECT_EQ(reply["selected_name"], "Soft Round");
  EXPECT_EQ(reply["diameter"], 9);
  EXPECT_TRUE(reply.contains("note"));
  reply = mcp_bq_brushes(store, opts, {{"action", "select"}, {"id", "u-1"}});
  EXPECT_EQ(reply["selected_id"], "u-1");
  // Must hold before the tip is dereferenced below; its 3 columns come from the sampled preset.
  ASSERT_TRUE(opts.brushTip().has_value());
  EXPECT_EQ(opts.brushTip()->cols, 3);
  const json none = mcp_bq_brushes(store, opts, {{"action", "select"}, {"name", "Nope"}});
  EXPECT_EQ(none, json({{"ok", false}, {"error", "bq_brushes select: no brush with that id / name (action:'list' shows "
                                                 "them)."}}));
}

TEST_F(BqBrushes, set_clamps_each_given_value_and_names_what_it_applied) {
  struct Case {
    json args;
    json applied;
    double diameter, hardness, spacing;
  };
  // The rows share one options model, so order matters and values carry over. Diameter 0 becomes 1
  // and hardness 150 becomes 100, while spacing keeps its default 25. Next, spacing 5000 becomes
  // 999. Last, 40.0 is taken, but the string "7" is skipped: it is absent from the applied list
  // and spacing stays 999.
  const Case cases[] = {
      {{{"action", "set"}, {"diameter", 0}, {"hardness", 150}}, {"diameter", "hardness"}, 1, 100, 25},
      {{{"action", "set"}, {"spacing", 5000}}, {"spacing"}, 1, 100, 999},
      {{{"action", "set"}, {"diameter", 40.0}, {"spacing", "7"}}, {"diameter"}, 40, 100, 999},
  };
  for (const Case& c : cases) {
    const json reply = mcp_bq_brushes(store, opts, c.args);
    ASSERT_TRUE(reply["ok"].get<bool>()) << reply.dump();
    EXPECT_EQ(reply["applied"], c.applied);
    EXPECT_EQ(reply["diameter"].get<double>(), c.diameter);
    EXPECT_EQ(reply["hardness"].get<double>(), c.hardness);
    EXPECT_EQ(reply["spacing"].get<double>(), c.spacing);
  }
  EXPECT_EQ(mcp_bq_brushes(store, opts, {{"action", "set"}})["error"],
            "bq_brushes set: nothing to change (diameter / hardness / spacing).");
  // The action is echoed in lower case, so "Paint" comes back as 'paint'.
  EXPECT_EQ(mcp_bq_brushes(store, opts, {{"action", "Paint"}})["error"],
            "bq_brushes: unknown action 'paint' \u2014 list, select or set.");
}

}  // namespace
}  // namespace brenlow
