// The Paragraph palette's model: one key per send through the paragraph
// command, the re-read and the tick after every send, the guard that keeps
// a loaded record from going back, the ranges of the boxes, and the
// alignment buttons' selection.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/palettes/WexoTextEditState.h"
#include "Brenlow/models/tests/text_palette_fakes.h"
#include "Brenlow/models/text/WexoParagraphPaletteVM.h"
#include "platform/main_queue.h"

namespace brenlow {
namespace {

using nlohmann::json;

// Drains until a pass runs nothing, because a step may queue another one. A single drain would
// stop between a read and the delivery of its record.
void settle() {
  while (platform::drain_main_queue() > 0) {
  }
}

// Builds the model on a fake window whose engine records what is sent and counts the reads. The
// model is declared last and so destroyed first, while the edit state and window it was given
// still exist.
class ParagraphPalette : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    // Clears work left on the shared queue before the model exists. The edit state is then put
    // into the environment before the model is built from it.
    settle();
    env = window.environment();
    env.textEditState = &edit_state;
    vm = std::make_unique<WexoParagraphPaletteVM>(env);
  }
  // Runs the remaining steps while the model and window are still alive, so none is left for a
  // later test.
  void TearDown() override { settle(); }

  // load() leaves syncing set until the queue has run. The second settle() ends that phase, so
  // what the test does next counts as the user's edit.
  void loadSettled(const json& dictionary) {
    settle();
    vm->load(WexoTextAttrs(dictionary));
    settle();
  }

  WexoTextEditState edit_state;
  testing::TextPaletteWindow window;
  WexoTextPaletteEnvironment env;
  std::unique_ptr<WexoParagraphPaletteVM> vm;
};

// An empty sent means the control must stay silent: for NaN, infinity or a key the model does not
// know. Other values are held to their range: -5 after a paragraph becomes 0, and -1e9 as an
// indent becomes -10000. Hyphenation travels as 1 or 0, and in nlohmann::json a number never
// equals true or false.
TEST_F(ParagraphPalette, each_control_sends_one_key_then_reads_back_and_raises_the_tick) {
  struct Case {
    const char* what;
    std::function<void(WexoParagraphPaletteVM&)> act;
    std::optional<json> sent;
  } cases[] = {
      {"align jc", [](auto& m) { m.setAlign("jc"); }, json{{"align", "jc"}}},
      {"left -12", [](auto& m) { m.send("indentLeft", -12); }, json{{"indentLeft", -12.0}}},
      {"right 4.5", [](auto& m) { m.send("indentRight", 4.5); }, json{{"indentRight", 4.5}}},
      {"first -3", [](auto& m) { m.send("indentFirst", -3); }, json{{"indentFirst", -3.0}}},
      {"before 6", [](auto& m) { m.send("spaceBefore", 6); }, json{{"spaceBefore", 6.0}}},
      {"after -5", [](auto& m) { m.send("spaceAfter", -5); }, json{{"spaceAfter", 0.0}}},
      {"left huge", [](auto& m) { m.send("indentLeft", -1e9); }, json{{"indentLeft", -10000.0}}},
      {"first inf", [](auto& m) { m.send("indentFirst", std::numeric_limits<double>::infinity()); }, std::nullopt},
      {"after nan", [](auto& m) { m.send("spaceAfter", std::nan("")); }, std::nullopt},
      {"unknown key", [](auto& m) { m.send("leading", 3); }, std::nullopt},
      {"hyphenate on", [](auto& m) { m.setHyphenate(true); }, json{{"hyphenate", 1}}},
      {"hyphenate off", [](auto& m) { m.setHyphenate(false); }, json{{"hyphenate", 0}}},
  };
  for (const Case& c : cases) {
    window.engine->paras.clear();
    window.engine->reads = 0;
    // The engine's record deliberately disagrees with every edit below. Finding "c" and 7
    // afterwards proves that the model read the document again and did not keep its own value.
    window.engine->attributes = {{"isText", true}, {"align", "c"}, {"indentLeft", 7}};
    // The tick is read from the shared edit state, not from the fixture's own. It is taken before
    // the act because it only has to rise, by whatever amount.
    const long long tick = sharedTextEditState().text_sel_tick();
    c.act(*vm);
    settle();
    if (!c.sent) {
      EXPECT_TRUE(window.engine->paras.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(window.engine->paras.size(), 1u) << c.what;
    EXPECT_EQ(window.engine->paras[0], *c.sent) << c.what;
    EXPECT_EQ(window.engine->reads, 1) << c.what;
    EXPECT_GT(sharedTextEditState().text_sel_tick(), tick) << c.what;
    // What the document holds replaces the local edit.
    EXPECT_EQ(vm->attrs.align, "c") << c.what;
    EXPECT_DOUBLE_EQ(vm->attrs.indentLeft, 7) << c.what;
    EXPECT_FALSE(vm->syncing);
  }
  // No case may use the character command: all the sends went through the paragraph one.
  EXPECT_TRUE(window.engine->chars.empty());
}

// While syncing, a value equal to the loaded one is taken for a control's echo and dropped.
// setAlign has no such guard, so "r" is the one send recorded.
TEST_F(ParagraphPalette, a_loaded_record_sends_nothing_back_but_alignment_clicks_always_send) {
  vm->load(WexoTextAttrs(json{{"indentLeft", 20}, {"spaceBefore", 4}, {"hyphenate", true}}));
  ASSERT_TRUE(vm->syncing);
  vm->send("indentLeft", 20);
  vm->send("spaceBefore", 4);
  vm->setHyphenate(true);
  EXPECT_TRUE(vm->attrs.hyphenate);
  vm->setAlign("r");
  settle();
  EXPECT_EQ(window.engine->paras, (std::vector<json>{json{{"align", "r"}}}));
}

// The guard compares values and does not block everything. With 20 loaded, a typed 32 is sent even
// while syncing is set. The case from 4 to 0 shows that zero counts as a real edit.
TEST_F(ParagraphPalette, a_pick_made_while_a_load_settles_is_sent_and_kept) {
  const json record = {{"isText", true}, {"indentLeft", 20}, {"spaceBefore", 4}, {"hyphenate", false}};
  struct Case {
    const char* what;
    std::function<void(WexoParagraphPaletteVM&)> act;
    json sent;
  } cases[] = {
      {"typed left indent", [](auto& m) { m.send("indentLeft", 32); }, json{{"indentLeft", 32.0}}},
      {"typed space before", [](auto& m) { m.send("spaceBefore", 0); }, json{{"spaceBefore", 0.0}}},
      {"hyphenate", [](auto& m) { m.setHyphenate(true); }, json{{"hyphenate", 1}}},
  };
  for (const Case& c : cases) {
    settle();
    window.engine->paras.clear();
    window.engine->attributes = record;
    vm->load(WexoTextAttrs(record));
    ASSERT_TRUE(vm->syncing) << c.what;
    c.act(*vm);
    settle();
    EXPECT_EQ(window.engine->paras, std::vector<json>{c.sent}) << c.what;
  }
}

// Covers a late answer: the record read before the pick holds 0 and is delivered after the pick of
// 18. Applying it would make the field jump back.
TEST_F(ParagraphPalette, a_record_read_before_a_pick_does_not_take_the_pick_back) {
  window.engine->attributes = {{"isText", true}, {"indentLeft", 0}};
  loadSettled(window.engine->attributes);
  window.engine->reads = 0;
  vm->refresh();
  // The read runs; its record, still without the pick, waits on the queue.
  platform::drain_main_queue();
  ASSERT_EQ(window.engine->reads, 1);
  vm->send("indentLeft", 18);
  window.engine->attributes["indentLeft"] = 18;  // the document took the pick
  std::vector<double> shown;
  // The observer notes the field at every notification, so a brief return to 0 would be caught
  // even if the final value were right. It is removed before the local list it writes to goes
  // away.
  const std::uint64_t watch = vm->add_observer([&] { shown.push_back(vm->attrs.indentLeft); });
  settle();
  vm->remove_observer(watch);
  for (const double value : shown) EXPECT_DOUBLE_EQ(value, 18) << "the field never goes back to the old value";
  EXPECT_DOUBLE_EQ(vm->attrs.indentLeft, 18);
  EXPECT_EQ(window.engine->paras, (std::vector<json>{json{{"indentLeft", 18.0}}}));
}

// The record names "jl", but the mixed flag keeps every button unselected. A press clears that at
// once: "ja" is selected here before the queue has run.
TEST_F(ParagraphPalette, a_mixed_alignment_selects_no_button_until_one_is_pressed) {
  loadSettled({{"align", "jl"}, {"alignMixed", true}});
  for (const auto& entry : WexoParagraphPaletteVM::aligns()) EXPECT_FALSE(vm->alignSelected(entry.code));
  vm->setAlign("ja");
  EXPECT_TRUE(vm->alignSelected("ja"));
  EXPECT_FALSE(vm->alignSelected("jc"));
  // "jc" and "ja" share a symbol and differ only by their tips.
  const auto& aligns = WexoParagraphPaletteVM::aligns();
  // The indices 4 and 6 stand for the table's present order, so moving an entry of aligns() means
  // changing them here too.
  EXPECT_STREQ(aligns[4].symbol, aligns[6].symbol);
  EXPECT_STRNE(aligns[4].tip, aligns[6].tip);
}

// Spacing stops at 0, while an indent may be negative, so -4 becomes 0 but -25 stays. Too large a
// number is cut to 10000. Infinity is not cut like that: the value reads 0 afterwards.
TEST_F(ParagraphPalette, box_values_keep_to_their_ranges_and_finite_numbers) {
  vm->setValue("spaceBefore", -4);
  vm->setValue("indentLeft", -25);
  vm->setValue("indentRight", 1e12);
  vm->setValue("indentFirst", std::numeric_limits<double>::infinity());
  EXPECT_DOUBLE_EQ(vm->value("spaceBefore"), 0);
  EXPECT_DOUBLE_EQ(vm->value("indentLeft"), -25);
  EXPECT_DOUBLE_EQ(vm->value("indentRight"), 10000);
  EXPECT_DOUBLE_EQ(vm->value("indentFirst"), 0);
}

// The engine function returns null, so reading and sending must both cope without one. The model
// is built from the changed environment, and the window's engine is checked only to show that
// nothing reached it another way.
TEST_F(ParagraphPalette, without_an_engine_nothing_is_read_or_sent_and_without_text_it_is_inactive) {
  env.engine = [] { return std::shared_ptr<WexoEditorEngine>(); };
  env.selectionHasText = [] { return std::optional<bool>(); };
  WexoParagraphPaletteVM detached(env);
  detached.refresh();
  detached.setAlign("c");
  detached.setHyphenate(true);
  settle();
  EXPECT_EQ(window.engine->sent(), 0u);
  EXPECT_EQ(window.engine->reads, 0);
  EXPECT_FALSE(detached.isActive());
  // With the selection's answer unknown, activity follows the edit state. The model holds a
  // pointer to it, so the change shows without a refresh.
  edit_state.is_text_editing.set(true);
  EXPECT_TRUE(detached.isActive());
}

}  // namespace
}  // namespace brenlow
