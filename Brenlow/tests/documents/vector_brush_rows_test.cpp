// Edit ▸ New Brush, Apply Brush to Selection and Define Brush from Selection
// of a vector window: on only while their operation can act, each saying
// why when off; applying is one undo step of the window's own master, and
// defining adds a selected brush to the store.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/WexoMenuBuilder.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/models/brushes/WexoBrushesStore.h"
#include "Brenlow/models/menus/vector_menus.h"
#include "Brenlow/palettes/brush/brush_menu_commands.h"
#include "Brenlow/tests/vector_menu_rows_fixture.h"
#include "SkiaBridge/WexoSkiaModel.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

const char* kShapes =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"200\">"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<path id=\"p\" d=\"M 20 100 L 280 100\" fill=\"none\" stroke=\"#000000\"/>"
    "<circle id=\"c\" cx=\"40\" cy=\"40\" r=\"10\" fill=\"#ff0000\"/>"
    "</g></svg>";

class VectorBrushRows : public VectorMenuRowsFixture {
 protected:
  void SetUp() override {
    VectorMenuRowsFixture::SetUp();
    WexoBrushesStore& store = WexoBrushesStore::shared();
    saved_alert_ = store.alert;
    saved_brushes_ = store.brushes;
    store.alert = [this](const std::string& message) { alerts_.push_back(message); };
    store.select(std::nullopt);
  }
  void TearDown() override {
    WexoBrushesStore& store = WexoBrushesStore::shared();
    store.select(std::nullopt);
    store.brushes = saved_brushes_;
    store.save();
    store.alert = saved_alert_;
    VectorMenuRowsFixture::TearDown();
  }

  // The row's tip as the menu shows it while the row is off.
  static std::optional<std::string> why_off(const char* action, QWidget* window) {
    const WexoMenuRowCommands commands = brush_menu_commands();
    const auto found = commands.find(action);
    if (found == commands.end() || !found->second.unavailableTip) return std::nullopt;
    return found->second.unavailableTip(window);
  }

  std::vector<std::string> alerts_;
  std::function<void(const std::string&)> saved_alert_;
  std::vector<WexoBrushDef> saved_brushes_;
};

TEST_F(VectorBrushRows, rows_are_on_only_while_their_operation_can_act) {
  Document* document = open_svg(kShapes);
  ASSERT_NE(document, nullptr);
  QWidget* window = document->windowController();
  const auto enabled = [&](const char* action) { return WexoMenuBuilder::validate_item(row(action), window); };
  struct State {
    bool selected;
    bool active_brush;
    bool new_brush, apply, define;
  };
  const State states[] = {
      {false, false, false, false, false},
      {true, false, true, false, true},
      {false, true, true, false, false},
      {true, true, true, true, true},
  };
  for (const State& s : states) {
    SCOPED_TRACE(std::to_string(s.selected) + std::to_string(s.active_brush));
    select(document, s.selected ? 1 : 0);
    if (s.active_brush)
      WexoBrushesStore::shared().select(WexoBrushDef::builtInPresets().front().id);
    else
      WexoBrushesStore::shared().select(std::nullopt);
    EXPECT_EQ(enabled("x_new_brush"), s.new_brush);
    EXPECT_EQ(enabled("x_apply_brush_to_selection"), s.apply);
    EXPECT_EQ(enabled("x_define_brush"), s.define);
    // An off row says what would turn it on.
    EXPECT_EQ(why_off("x_apply_brush_to_selection", window).has_value(), !s.apply);
  }
  select(document, 1);
  WexoBrushesStore::shared().select(std::nullopt);
  EXPECT_EQ(why_off("x_apply_brush_to_selection", window),
            std::optional<std::string>("Click a brush in the Brushes palette to make it the active one first."));
  // The rows stand in the Edit menu, before Edit Original, with Define Pattern… after them.
  const std::vector<WexoMenuBarItem> rows = vector_edit_brush_rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows.back().title, "Define Pattern\u2026");
  for (const WexoMenuBarItem& item : rows) EXPECT_TRUE(item.vector_only) << item.title;
}

TEST_F(VectorBrushRows, apply_is_one_step_and_define_adds_a_selected_brush) {
  Document* document = open_svg(kShapes);
  ASSERT_NE(document, nullptr);
  QWidget* window = document->windowController();
  skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
  WexoBrushesStore& store = WexoBrushesStore::shared();
  WexoMenuBuilder builder;

  // Define Brush from the circle: a new user brush, made active.
  select(document, 1, 1);
  const std::size_t before = store.brushes.size();
  builder.perform_item(row("x_define_brush"), window);
  run_events_for(100ms);
  ASSERT_EQ(store.brushes.size(), before + 1);
  EXPECT_FALSE(store.brushes.back().preset);
  EXPECT_EQ(store.active_id, store.brushes.back().id);
  EXPECT_TRUE(alerts_.empty());

  // Apply it along the path: one "Apply Brush" step.
  select(document, 1, 0);
  const std::int64_t cursor = master.undoCursor();
  builder.perform_item(row("x_apply_brush_to_selection"), window);
  run_events_for(100ms);
  EXPECT_EQ(master.undoCursor(), cursor + 1);
  EXPECT_EQ(master.undoLabel(), "Apply Brush");
  EXPECT_TRUE(alerts_.empty());

  // With nothing selected New Brush saves a copy of the active brush.
  select(document, 0);
  const std::string name = store.activeBrush()->name;
  builder.perform_item(row("x_new_brush"), window);
  run_events_for(50ms);
  ASSERT_EQ(store.brushes.size(), before + 2);
  EXPECT_EQ(store.brushes.back().name, name + " copy");
  EXPECT_EQ(store.active_id, store.brushes.back().id);
}

}  // namespace
}  // namespace brenlow
