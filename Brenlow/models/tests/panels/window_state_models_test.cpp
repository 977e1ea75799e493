// The document window's tool, status and paint models, and the models the
// palettes fall back to without a window.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "Brenlow/models/palettes/WexoTextEditState.h"
#include "Brenlow/models/palettes/palette_fallback_models.h"
#include "Brenlow/models/window-state/SVGBottomPanelVM.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/models/window-state/SVGToolVM.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

using namespace std::chrono_literals;
using Metrics = std::optional<WexoLiveGestureMetrics>;

// The previous tool is the last one left that was not the selection tool. Leaving the ellipse for
// the selection tool stores the ellipse. Leaving the selection tool for the path tool stores
// nothing, so the ellipse stays.
TEST(ToolVM, a_detour_through_the_selection_tool_keeps_the_previous_tool) {
  SVGToolVM vm;
  EXPECT_EQ(vm.svg_current_tool(), wexo_tool::tool_selection);
  EXPECT_EQ(vm.svg_prev_current_tool(), wexo_tool::tool_rect);
  vm.set_current_tool(wexo_tool::tool_rect);
  vm.set_current_tool(wexo_tool::tool_ellipse);
  EXPECT_EQ(vm.svg_prev_current_tool(), wexo_tool::tool_rect);
  vm.set_current_tool(wexo_tool::tool_selection);
  EXPECT_EQ(vm.svg_prev_current_tool(), wexo_tool::tool_ellipse);
  vm.set_current_tool(wexo_tool::tool_path);
  EXPECT_EQ(vm.svg_prev_current_tool(), wexo_tool::tool_ellipse);
  EXPECT_EQ(vm.svg_current_tool(), wexo_tool::tool_path);
}

TEST(ToolVM, observers_hear_before_every_published_write) {
  SVGBottomPanelVM vm;
  std::vector<float> seen;
  // The callback reads the zoom while the write is still to come, so it sees the old value: first
  // the starting 100, then 50. The second set writes an equal value and still notifies, so an
  // observer cannot take a call as proof of a change.
  vm.add_observer([&] { seen.push_back(vm.svg_zoom()); });
  vm.svg_zoom.set(50);
  vm.svg_zoom.set(50);
  EXPECT_EQ(seen, (std::vector<float>{100, 50}));
}

// Each value the model sends lands in sent_. An empty optional there is a clear that was sent, so
// the tests can tell it from a clear that found nothing to do.
class LiveMetrics : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    // Subscribing must not deliver the current value, as the tests count one entry after the first
    // publish.
    vm_.live_metrics_pub.subscribe([this](const Metrics& m) { sent_.push_back(m); });
  }
  SVGInfoPanelVM vm_;
  std::vector<Metrics> sent_;
};

// Dropping an equal value and cancelling the clear are separate steps. If the equality check
// returned before the cancel, a gesture held still would lose its readout.
TEST_F(LiveMetrics, equal_metrics_are_sent_once_and_still_cancel_a_pending_clear) {
  const WexoLiveGestureMetrics m{1, 2, 3, 4, std::nullopt};
  vm_.publish_live_metrics(m);
  vm_.publish_live_metrics(m);
  EXPECT_EQ(sent_.size(), 1u);
  vm_.schedule_live_metrics_clear();
  vm_.publish_live_metrics(m);
  // The extra 150 ms lets a clear that was still pending run. It would show as a second, empty
  // entry.
  platform::run_main_queue_for(SVGInfoPanelVM::kLiveMetricsClearDelay + 150ms);
  EXPECT_EQ(sent_.size(), 1u);
  EXPECT_EQ(vm_.live_metrics(), m);
}

TEST_F(LiveMetrics, a_scheduled_clear_sends_none_after_the_delay) {
  vm_.publish_live_metrics({1, 2, 3, 4, 30.0});
  vm_.schedule_live_metrics_clear();
  // This wait must stay shorter than kLiveMetricsClearDelay, or the readout would be gone before
  // the next check. The second wait ends as soon as the clear arrives, with 2 s as its limit.
  platform::run_main_queue_for(200ms);
  EXPECT_TRUE(vm_.live_metrics());
  EXPECT_TRUE(platform::run_main_queue_until([&] { return !vm_.live_metrics(); }, 2s));
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_FALSE(sent_.back());
}

TEST_F(LiveMetrics, a_new_selection_clears_the_readout_at_once) {
  vm_.publish_live_metrics({1, 2, 3, 4, std::nullopt});
  vm_.schedule_live_metrics_clear();
  // Setting a panel sends the clear inside the call, without the main queue. The two entries are
  // the metrics and the empty value.
  vm_.set_svg_panel(SVGSelectedPanel{});
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_FALSE(sent_.back());
  // The pending clear finds nothing to do.
  platform::run_main_queue_for(SVGInfoPanelVM::kLiveMetricsClearDelay + 150ms);
  EXPECT_EQ(sent_.size(), 2u);
  // Without a readout a new description sends nothing.
  vm_.set_svg_panel(std::nullopt);
  EXPECT_EQ(sent_.size(), 2u);
}

// The flag is compared along with the position. The second publish equals the first and is
// dropped; the third has the same 3, 4 but another flag, so it is sent, which makes two.
TEST(InfoPanelVM, the_raster_cursor_is_sent_only_when_it_moves) {
  SVGInfoPanelVM vm;
  int sent = 0;
  vm.divuz_cursor_pub.subscribe([&](const auto&) { ++sent; });
  vm.publish_divuz_cursor({true, 3, 4});
  vm.publish_divuz_cursor({true, 3, 4});
  vm.publish_divuz_cursor({false, 3, 4});
  EXPECT_EQ(sent, 2);
}

struct RecordingEngine : SVGInfoPanelVMProtocol, WexoEditorEngine {
  std::vector<SVGPanelEnumColorType> targets;
  void setActivePaintTarget(SVGPanelEnumColorType t) override { targets.push_back(t); }
};

TEST(InfoPanelVM, only_a_changed_paint_target_reaches_the_engine) {
  SVGInfoPanelVM vm;
  vm.set_active_paint(SVGPanelEnumColorType::stroke);  // no engine: views only
  auto engine = std::make_shared<RecordingEngine>();
  vm.svg_info_delegatex = engine;
  // The model already holds stroke from the call made without an engine, so this call changes
  // nothing and the engine is not told. The comparison is with the model's own value, not with
  // what the engine last received.
  vm.set_active_paint(SVGPanelEnumColorType::stroke);
  vm.set_active_paint(SVGPanelEnumColorType::fill);
  EXPECT_EQ(engine->targets, (std::vector<SVGPanelEnumColorType>{SVGPanelEnumColorType::fill}));
  EXPECT_EQ(svg_color_type_raw(SVGPanelEnumColorType::stroke), "stroke");
  // Raw names are matched by case.
  EXPECT_FALSE(svg_color_type_from_raw("Fill"));
}

TEST(TextEditState, ending_twice_raises_the_tick_twice) {
  WexoTextEditState& s = sharedTextEditState();
  s.text_has_selection.set(true);
  s.text_length.set(12);
  // The state is shared by the whole process, so the tick is compared with its value at the start
  // and not with a fixed number.
  const long long tick = s.text_sel_tick();
  s.endEditing();
  // The second call finds editing already ended and must still raise the tick.
  s.endEditing();
  EXPECT_EQ(s.text_sel_tick(), tick + 2);
  EXPECT_FALSE(s.text_has_selection());
  EXPECT_EQ(s.text_length(), 0);
  EXPECT_EQ(s.paint_family(), "shape");
}

// The fallback tool model differs from a fresh SVGToolVM, which starts on the selection tool.
TEST(FallbackModels, without_a_window_palettes_see_the_raster_marquee) {
  EXPECT_EQ(fallbackToolVM().svg_current_tool(), wexo_tool::tool_marquee_rect);
  EXPECT_EQ(fallbackToolVM().svg_prev_current_tool(), wexo_tool::tool_rect);
  EXPECT_TRUE(fallbackToolVM().svg_is_divuz());
  // Each call returns the same object, so whatever one caller writes to it is there for the next.
  EXPECT_EQ(&fallbackInfoPanelVM(), &fallbackInfoPanelVM());
  EXPECT_EQ(fallbackInfoPanelVM().active_paint(), SVGPanelEnumColorType::fill);
  EXPECT_FALSE(fallbackMeasureVM().measure());
  EXPECT_FALSE(fallbackLayersVM().parse_cache.has_value());
}

// The numbers pin positions in the enum, so a case put in before tool_selection breaks the test.
// The loop turns each case into its raw value and back, which also proves that no two cases share
// a raw value.
TEST(ToolCatalogue, cases_keep_their_catalogue_order_and_names) {
  EXPECT_EQ(static_cast<int>(wexo_tool::tool_selection), 23);
  EXPECT_EQ(static_cast<int>(wexo_tool::tool_marquee_rect), 30);
  EXPECT_EQ(static_cast<int>(wexo_tool::tool_straighten), wexo_tool_count - 1);
  for (int i = 0; i < wexo_tool_count; ++i) {
    const auto tool = static_cast<wexo_tool>(i);
    EXPECT_EQ(wexo_tool_from_raw(wexo_tool_raw_value(tool)), tool) << i;
  }
  EXPECT_EQ(wexo_tool_title(wexo_tool::tool_marquee_rect), "Rectangular Marquee");
}

}  // namespace

}  // namespace brenlow
