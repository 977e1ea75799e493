// The document description, Undo/Redo, History and the one-step edit runner
// on a real raster model.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>

#include "Brenlow/models/mcp/mcp_bq_step.h"
#include "Brenlow/models/mcp/mcp_document_tools.h"
#include "Brenlow/models/tests/mcp/mcp_allocation_count.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/main_queue.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

using mcp_testing::allocation_counter;
using mcp_testing::allocations_of;

// Drives the document description, undo and redo, history jumps and the one-step edit runner on a
// live 40 by 30 RGB raster model and pins their JSON replies. Tests that need a history call
// make_steps, which leaves the undo cursor at 3, then go through `run`, which picks the tool by
// name and counts its callback in `syncs` or `changes`. Replies are checked beside the model's own
// cursor, so a reply claiming a move the model did not make fails. The description exists as a
// JSON tree and as directly written text; the two are compared, and the allocations of each are
// bounded.
class DocumentTools : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes googletest skip the test body, so the tests can use `model`
  // without checking it again.
  void SetUp() override {
    platform::mark_main_thread();
    model = skiabridge::WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model->files().newDocumentWithWidth(40, 30, 144, 3, 0, 0xFFFFFF, &error)) << error;
    // The log is shared across tests, so it is emptied here; a line found later in a test was
    // written after this point.
    utilities::WexoDebugLog::shared().clear();
  }
  // The queue is emptied while `model` is still held, because the fixture's members are destroyed
  // after TearDown.
  void TearDown() override { platform::drain_main_queue(); }

  // Three labelled steps: two renames and a selection.
  void make_steps() {
    std::string error;
    // ASSERT_ macros return from this helper alone, not from the calling test, and they need it to
    // return void. The second rename wins, so later checks look for "Two".
    ASSERT_TRUE(model->layers().renameLayer(model->layers().activeLayerId(), "One", &error)) << error;
    ASSERT_TRUE(model->layers().renameLayer(model->layers().activeLayerId(), "Two", &error)) << error;
    ASSERT_TRUE(model->selection().selectRect({2, 3, 10, 5}, 0, 0, false, &error)) << error;
    // Later numbers rest on this 3: the history size, the redo count and the range that goto
    // accepts.
    ASSERT_EQ(model->undoCursor(), 3);
  }
  // The bool handed to mcp_undo_redo selects redo. A name that is neither bq_undo nor bq_redo goes
  // to the history tool, which has its own counter so the two callbacks cannot be confused.
  json run(const char* tool, const json& args) {
    if (std::string(tool) == "bq_undo") return mcp_undo_redo(*model, args, false, [this] { ++syncs; });
    if (std::string(tool) == "bq_redo") return mcp_undo_redo(*model, args, true, [this] { ++syncs; });
    return mcp_history_tool(*model, args, [this] { ++changes; });
  }

  std::shared_ptr<skiabridge::WexoDivuzModel> model;
  int syncs = 0;
  int changes = 0;
};

TEST_F(DocumentTools, description_holds_every_fact_and_history_unless_left_out) {
  make_steps();
  const json info = mcp_describe_document(*model, {"Poster", "/tmp/p.tif"}, json::object());
  EXPECT_EQ(info["name"], "Poster");
  EXPECT_EQ(info["path"], "/tmp/p.tif");
  EXPECT_EQ(info["mode"], "rgb");
  EXPECT_EQ(info["mode_name"], "RGB");
  EXPECT_EQ(info["mode_depth"], "RGB/8");
  EXPECT_EQ(info["width"], 40);
  EXPECT_EQ(info["cols"], 40);
  EXPECT_EQ(info["height"], 30);
  EXPECT_EQ(info["dpi"], 144.0);
  EXPECT_EQ(info["layers"].size(), std::size_t(model->layerCount()));
  EXPECT_EQ(info["layers"][0]["name"], "Two");
  EXPECT_EQ(info["active_layer_name"], "Two");
  EXPECT_EQ(info["active_layer_kind"], "pixel");
  EXPECT_EQ(info["selection_bounds"], (json{{"x", 2.0}, {"y", 3.0}, {"width", 10.0}, {"height", 5.0}}));
  EXPECT_EQ(info["history"].size(), 3u);
  EXPECT_EQ(info["undo_cursor"], 3);
  // The member count pins the whole shape: a member added or dropped fails here even if no line
  // above names it. Leaving out the history gives 37 - 1 = 36 below.
  EXPECT_EQ(info.size(), 37u);

  // No selection is null, not an empty rectangle; include_history false
  // (or 0) leaves the list out, a string "false" does not.
  std::string error;
  ASSERT_TRUE(model->selection().deselect(&error)) << error;
  EXPECT_TRUE(mcp_describe_document(*model, {}, json::object())["selection_bounds"].is_null());
  for (const json& flag : {json(false), json(0)}) {
    const json brief = mcp_describe_document(*model, {}, {{"include_history", flag}});
    EXPECT_FALSE(brief.contains("history"));
    EXPECT_EQ(brief.size(), 36u);
    // Empty facts show the fallbacks: the name becomes "Untitled", while the path stays an empty
    // string and is still present.
    EXPECT_EQ(brief["name"], "Untitled");
    EXPECT_EQ(brief["path"], "");
  }
  EXPECT_TRUE(mcp_describe_document(*model, {}, {{"include_history", "false"}}).contains("history"));
}

// Each layer's record costs the allocations of its members and no more: a
// record built from a braced list made each member a temporary array first.
TEST_F(DocumentTools, a_description_allocates_only_what_each_layers_record_holds) {
  if (!allocation_counter()) GTEST_SKIP() << "allocations are counted under AddressSanitizer only";
  // History is left out so that the steps made by adding layers do not add to the count.
  const auto allocations = [&] {
    return allocations_of([&] { const json info = mcp_describe_document(*model, {}, {{"include_history", false}}); });
  };
  // Measured before any layer is added, so subtracting it later cancels the fixed cost of a
  // description.
  const std::size_t one = allocations();
  std::string error;
  for (int i = 0; i < 10; ++i) ASSERT_NE(model->layers().newLayer("Layer " + std::to_string(i), "normal", 200, &error), 0u);
  // The growth from ten new layers is shared out over ten. If the total rose by 455 allocations,
  // integer division would give 45 a layer.
  const std::size_t per_layer = (allocations() - one) / 10;
  // Its 17 members and its bounds, the texts among them and the layer's own
  // snapshot come to about 45; built from braced lists they came to 111.
  EXPECT_LE(per_layer, 60u);
}

// The text the bridge sends is the tree's compact dump, byte for byte,
// whatever the names hold and whichever members are there.
TEST_F(DocumentTools, description_text_is_the_trees_compact_dump) {
  std::string error;
  // A lambda may use ASSERT_ here because it returns void; a refused layer ends the lambda, not
  // the test.
  const auto add_layer = [&](const std::string& name) {
    ASSERT_NE(model->layers().newLayer(name, "multiply", 128, &error), 0u) << error;
  };
  // `change` alters the model before the description is taken; `facts` and `args` then go
  // unchanged to both the tree and the text.
  struct Case {
    const char* what;
    std::function<void()> change;
    WexoMCPDocumentFacts facts;
    json args;
  };
  // The cases share one model and build on each other, so the layers with odd names are still
  // there in the last one. In the broken name, \xC3 opens a two-byte UTF-8 sequence that \x28
  // cannot continue. The space after \x07 ends the hex escape, which would otherwise swallow the
  // letters of "caf".
  const Case cases[] = {
      {"a new document", [] {}, {}, json::object()},
      {"steps and a selection", [&] { make_steps(); }, {"Poster", "/tmp/p.tif"}, json::object()},
      {"names to escape", [&] { add_layer("quote \" back \\ tab \t bell \x07 caf\u00e9 \xF0\x9F\x8E\xA8"); },
       {"na\u00efve \"one\"", "/tmp/a b/\u00e4.tif"}, json::object()},
      {"a broken UTF-8 name", [&] { add_layer("bad \xC3\x28 end"); }, {"\xFF", ""}, {{"include_history", false}}},
      {"many layers, no history", [&] { for (int i = 0; i < 5; ++i) add_layer("Layer " + std::to_string(i)); },
       {}, {{"include_history", 0}}},
  };
  for (const Case& c : cases) {
    c.change();
    const json tree = mcp_describe_document(*model, c.facts, c.args);
    // Both forms are taken from the same state with the same arguments, so a difference can come
    // only from the writers. The dump below asks for `replace` because the default handler throws
    // on invalid UTF-8.
    const std::string text = mcp_describe_document_text(*model, c.facts, c.args);
    // Broken UTF-8 is replaced as the dump replaces it, so the text still reads.
    EXPECT_EQ(text, tree.dump(-1, ' ', false, json::error_handler_t::replace)) << c.what;
    EXPECT_TRUE(json::accept(text)) << c.what;
  }
}

// Written as text, a layer's record costs only the snapshot of the layer it
// reads: no member becomes a node of a tree first.
TEST_F(DocumentTools, description_text_allocates_no_tree) {
  if (!allocation_counter()) GTEST_SKIP() << "allocations are counted under AddressSanitizer only";
  const auto allocations = [&] {
    return allocations_of([&] { const std::string text = mcp_describe_document_text(*model, {}, {{"include_history", false}}); });
  };
  // Kept for two checks: the base for the cost of a layer, and the bound on a whole one-layer
  // description.
  const std::size_t one = allocations();
  std::string error;
  for (int i = 0; i < 10; ++i) ASSERT_NE(model->layers().newLayer("Layer " + std::to_string(i), "normal", 200, &error), 0u);
  const std::size_t per_layer = (allocations() - one) / 10;
  // The snapshot's own few and the text's growth; the tree's records made
  // about 45 each.
  EXPECT_LE(per_layer, 6u);
  // The whole of a one-layer description: its texts, not its ~120 nodes.
  EXPECT_LE(one, 60u);
}

TEST_F(DocumentTools, undo_and_redo_clamp_their_count_and_stop_at_the_end) {
  make_steps();
  // The second value is the expected count, with 0 standing for "all that are left". A missing,
  // zero, negative or non-numeric `times` counts as 1.
  const std::pair<json, std::int64_t> undo_cases[] = {{json::object(), 1}, {{{"times", 0}}, 1}, {{{"times", -5}}, 1},
                                                       {{{"times", "2"}}, 1}, {{{"times", 10}}, 0}};
  std::int64_t cursor = model->undoCursor();
  for (const auto& [args, expected] : undo_cases) {
    const json reply = run("bq_undo", args);
    // Starting at 3, the first three cases undo one step each, giving 2, 1 and 0. The last two
    // then find nothing left, so min(1, 0) and min(0, 0) both expect 0.
    const std::int64_t done = std::min<std::int64_t>(expected == 0 ? cursor : expected, cursor);
    EXPECT_EQ(reply["count"], done) << args.dump();
    cursor -= done;
    EXPECT_EQ(model->undoCursor(), cursor);
    EXPECT_EQ(reply["ok"], true);
  }
  EXPECT_EQ(model->undoCursor(), 0);
  EXPECT_EQ(run("bq_undo", json::object())["count"], 0) << "nothing left is still ok";
  // 500 is far more than the history holds, so the redo stops after the three steps that were
  // undone.
  const json redo = run("bq_redo", {{"times", 500}});
  EXPECT_EQ(redo["count"], 3);
  EXPECT_EQ(redo["steps"].size(), 3u);
  EXPECT_EQ(redo["can_redo"], false);
  EXPECT_EQ(redo["width"], 40);
  // Five cases, one more undo and one redo make 7: the callback runs on each call, even when no
  // step was moved.
  EXPECT_EQ(syncs, 7);
}

TEST_F(DocumentTools, history_lists_and_jumps_within_range) {
  make_steps();
  const json listed = run("bq_history", json::object());
  EXPECT_EQ(listed["cursor"], 3);
  EXPECT_EQ(listed["count"], 3);
  EXPECT_TRUE(listed.contains("note"));

  // `error` is empty where the jump should succeed; `cursor` is where the document must stand
  // afterwards in either case.
  struct Case {
    json args;
    std::optional<std::string> error;
    std::int64_t cursor;
  };
  // The order matters, since each case starts where the last one stopped: 3 to 1, back to 3, four
  // refusals that stay at 3, then 0. With three steps the valid indexes are 0 to 3, because 0 is
  // the state before the first step. The action is matched without regard to case, and "Jump" is
  // quoted back in lower case.
  const Case cases[] = {
      {{{"action", "GOTO"}, {"index", 1}}, std::nullopt, 1},
      {{{"action", "goto"}, {"index", 3}}, std::nullopt, 3},
      {{{"action", "goto"}, {"index", 4}}, "bq_history goto: index 4 is out of range (0\u20263).", 3},
      {{{"action", "goto"}, {"index", -1}}, "bq_history goto: index -1 is out of range (0\u20263).", 3},
      {{{"action", "goto"}}, "bq_history goto: `index` is required \u2014 0 = the initial state, n = after the n-th "
                             "step (see action:'get').", 3},
      {{{"action", "Jump"}}, "bq_history: unknown action 'jump' \u2014 get or goto.", 3},
      {{{"action", "goto"}, {"index", 0}}, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const json reply = run("bq_history", c.args);
    if (c.error) {
      // Comparing the whole object also proves that a refusal carries nothing but `ok` and
      // `error`.
      EXPECT_EQ(reply, (json{{"ok", false}, {"error", *c.error}})) << c.args.dump();
    } else {
      EXPECT_EQ(reply["step"], "Jump") << c.args.dump();
      EXPECT_EQ(reply["cursor"], c.cursor);
    }
    EXPECT_EQ(model->undoCursor(), c.cursor) << c.args.dump();
  }
  // Three of the seven cases jump; the four refusals must not announce a change.
  EXPECT_EQ(changes, 3);
  // A jump to where the document already is makes no step.
  const json still = run("bq_history", {{"action", "goto"}, {"index", 0}});
  EXPECT_EQ(still["ok"], true);
  EXPECT_FALSE(still.contains("step"));
  EXPECT_EQ(changes, 3);
}

TEST_F(DocumentTools, step_reports_the_step_or_the_composed_refusal) {
  // Builds an edit in the form the runner takes: it returns success and fills `error` on failure.
  // The name is captured by value because the returned lambda outlives the argument it came from.
  const auto rename = [](const std::string& name) {
    return [name](skiabridge::RasterSession& m, std::optional<std::string>* error) {
      std::string why;
      const bool ok = m.layers().renameLayer(m.layers().activeLayerId(), name, &why);
      if (!ok) *error = why;
      return ok;
    };
  };
  // The extras clash with the reply on purpose: `step` from the extras replaces the label, while
  // `undo_label` is overridden by the model.
  const json done = mcp_bq_step("Rename Layer", *model, {{"layer_id", 5}, {"undo_label", "mine"}, {"step", "Mine"}},
                                rename("Sky"));
  EXPECT_EQ(done["ok"], true);
  EXPECT_EQ(done["step"], "Mine") << "an extra entry replaces the step";
  EXPECT_EQ(done["layer_id"], 5);
  EXPECT_EQ(done["undo_label"], model->undoLabel()) << "the model's label always wins";
  EXPECT_NE(done["undo_label"], "mine");
  EXPECT_EQ(done["can_undo"], true);
  EXPECT_FALSE(done.contains("changed"));
  ASSERT_FALSE(utilities::WexoDebugLog::shared().lines().empty());

  // Each row is label, message and expected text. No message gives a stock phrase after the label,
  // and a plain message gets the label in front. One that already begins with the label is left
  // alone, so "Layer Style failed." is not doubled.
  const std::tuple<std::string, std::optional<std::string>, std::string> refusals[] = {
      {"Clear Layer Style", std::nullopt, "Clear Layer Style: the operation was refused"},
      {"Clear Layer Style", "Unknown layer.", "Clear Layer Style: Unknown layer."},
      {"Layer Style", "Layer Style failed.", "Layer Style failed."},
      {"Fill", "Fill: nothing to fill.", "Fill: nothing to fill."},
  };
  const std::int64_t cursor = model->undoCursor();
  for (const auto& [label, message, error] : refusals) {
    // The extra `layer_id` must not show up in a refusal. `message` needs an init-capture because
    // C++17 does not let a lambda capture a structured binding directly.
    const json reply = mcp_bq_step(label, *model, {{"layer_id", 1}},
                                   [message = message](skiabridge::RasterSession&, std::optional<std::string>* out) {
                                     *out = message;
                                     return false;
                                   });
    EXPECT_EQ(reply, (json{{"ok", false}, {"error", error}}));
  }
  // A refused edit must leave the history where it was.
  EXPECT_EQ(model->undoCursor(), cursor);

  // An edit that succeeds without changing anything reports no step.
  const json nothing = mcp_bq_step("Nothing", *model, json::object(),
                                   [](skiabridge::RasterSession&, std::optional<std::string>*) { return true; });
  EXPECT_EQ(nothing["ok"], true);
  EXPECT_FALSE(nothing.contains("step"));
  EXPECT_EQ(nothing["changed"], false);
}

}  // namespace
}  // namespace brenlow
