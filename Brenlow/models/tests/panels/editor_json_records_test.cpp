// The editor's JSON exchange records: strict decoding, field-order encoding
// with optional fields left out, the context menu from a page dictionary
// and the labels without their shortcuts.
#include "Brenlow/models/window-state/editor_json_records.h"

#include <gtest/gtest.h>

namespace brenlow {

namespace {

using nlohmann::json;

// Covers a full round trip: decoding, writing and decoding again must give an equal box.
TEST(EditorJsonRecords, a_paint_box_writes_back_only_what_it_holds) {
  std::optional<WexoPaintBoxModel> box =
      WexoPaintBoxModel::decode(R"({"fill": {"type": "solid", "paint": {"alpha": 50, "solidColor": "FF0000"}}})");
  ASSERT_TRUE(box);
  ASSERT_TRUE(box->fill && box->fill->paint);
  // The input has "type" beside "paint" and not inside it, so the inner type stays absent and is
  // not inherited from the fill.
  EXPECT_FALSE(box->fill->paint->type);
  const std::string text = json_string(*box);
  // Comparing parsed values ignores key order, so this line checks content alone.
  EXPECT_EQ(json::parse(text), json::parse(R"({"fill": {"paint": {"alpha": 50, "solidColor": "FF0000"}, "type": "solid"}})"));
  // The search covers the raw text, so a key written with a null value would fail here as well.
  for (const char* absent : {"stroke", "canvas", "rect", "defs", "grad"}) {
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  }
  EXPECT_EQ(WexoPaintBoxModel::decode(text), box);
  // A fault inside the nested fill fails the whole box instead of leaving the fill absent.
  EXPECT_FALSE(WexoPaintBoxModel::decode(R"({"fill": {"paint": {}}})"));
}

TEST(EditorJsonRecords, required_keys_fail_the_record_and_optional_nulls_read_as_absent) {
  // The unknown key "x" is ignored; strictness covers missing keys and wrong types, not extra
  // ones.
  EXPECT_EQ(SVGSinglePaintBoxAssignModel::from_json(R"({"type": "fill", "newColor": "00FF00", "x": 1})"),
            (SVGSinglePaintBoxAssignModel{"fill", "00FF00"}));
  EXPECT_FALSE(SVGSinglePaintBoxAssignModel::from_json(R"({"type": "fill"})"));
  // A number held in a string is not converted, so "2" fails the whole record.
  EXPECT_FALSE(WexoUndoRedoModel::from_json(R"({"redo": 1, "undo": "2"})"));
  EXPECT_EQ(WexoUndoRedoModel::from_json(R"({"redo": 1, "undo": 2})"), (WexoUndoRedoModel{1, 2}));
  std::optional<WexoColorPickModel> pick = WexoColorPickModel::from_json(R"({"alpha": null})");
  ASSERT_TRUE(pick);
  // An explicit null clears alpha. The default of 100, checked below, belongs to a freshly made
  // model and does not stand in for a null.
  EXPECT_FALSE(pick->alpha);
  EXPECT_FALSE(pick->solidColor);
  EXPECT_FALSE(pick->type);
  EXPECT_EQ(WexoColorPickModel{}.alpha, 100);
  std::optional<WexoColorPickContainerModel> container =
      WexoColorPickContainerModel::from_json(R"({"paint": {"solidColor": "ABCDEF"}, "type": "stroke"})");
  ASSERT_TRUE(container && container->paint);
  EXPECT_EQ(container->paint->solidColor, "ABCDEF");
  EXPECT_FALSE(container->newColor);
  // Compared as text because the order of the keys and the two-space indent are part of the
  // result, which a parsed comparison would not see.
  EXPECT_EQ(json_string(SVGSinglePaintBoxAssignModel{"fill", "00FF00"}),
            "{\n  \"type\": \"fill\",\n  \"newColor\": \"00FF00\"\n}");
}

// The list and the lookup by id treat a repeated id differently: the list keeps both rows, while
// the later row replaces the earlier one in the dictionary.
TEST(EditorJsonRecords, the_context_menu_reads_its_items_and_keeps_the_later_of_one_id) {
  std::optional<WexoMenuModel> menu = wexo_menu_model_from_dictionary(
      json{{"menu", json::array({json{{"text", "Copy ⌘C"}, {"id", "copy"}}, json{{"text", 5}},
                                 json{{"text", "Copy again"}, {"id", "copy"}, {"disabled", 1}}})},
           {"wireframe", 1}});
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->wireframe, 1);
  EXPECT_EQ(menu->rulers, 0);
  const std::vector<WexoSingleMenuModel> items = wexo_menu_items(*menu);
  ASSERT_EQ(items.size(), 3u);
  // The second entry has a number for its text and no id. It becomes a default row and keeps its
  // place, so the rows after it do not shift.
  EXPECT_EQ(items[1], WexoSingleMenuModel{});
  EXPECT_EQ(WexoSingleMenuModel::from_dictionary(menu->menu_items_dict.at("copy")).text, "Copy again");
  std::optional<WexoMenuModel> empty = wexo_menu_model_from_dictionary(json{{"menu", json::array()}});
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->rulers, 0);
  // The "menu" key is what makes a dictionary a menu: an empty array is accepted above, but other
  // keys without it are not.
  EXPECT_FALSE(wexo_menu_model_from_dictionary(json{{"wireframe", 1}}));
  EXPECT_FALSE(wexo_menu_model_from_dictionary(json::object()));
}

// The cut leaves the space before the shortcut in place, so "Copy ⌘C" gives "Copy " with its
// trailing blank.
TEST(EditorJsonRecords, display_titles_drop_the_shortcut) {
  struct Case {
    const char* text;
    const char* title;
  };
  const Case cases[] = {
      {"Paste", "Paste"},     {"Copy ⌘C", "Copy "},       {"Delete ⌫", "Delete "},
      {"Zoom Ctrl+1", "Zoom "},  // cut at "+" first, then at "Ctrl"
      {"Group Ctrl G", "Group "},
  };
  for (const Case& c : cases) EXPECT_EQ((WexoSingleMenuModel{c.text, "", 0}.display_title()), c.title) << c.text;
}

}  // namespace

}  // namespace brenlow
