// The status row's readouts, the zoom field's entry and the scroll thumbs.
#include "Brenlow/models/window-state/status_bar_model.h"

#include <gtest/gtest.h>

#include <clocale>

#include "Brenlow/models/window-state/SVGBottomPanelVM.h"

namespace brenlow {

namespace {

TEST(StatusBarModel, readouts_follow_the_window_models) {
  SVGBottomPanelVM bottom;
  // The fractions are chosen to tell two rules apart: canvas sizes are cut down to whole pixels
  // (1023.9 shows 1023), while the zoom is rounded (33.5 shows 34).
  bottom.svg_canvas_size.set({1023.9, 767.2});
  bottom.svg_undo_stack.set(12);
  bottom.svg_zoom.set(33.5f);
  struct Case {
    WexoStatusMode mode;
    const char* text;
  } without_photo[] = {
      {WexoStatusMode::current_tool, "Rectangle"},
      {WexoStatusMode::canvas_size, "1023 x 767 px"},
      {WexoStatusMode::undo_count, "Undo Count: 12"},
      {WexoStatusMode::zoom_level, "Zoom: 34%"},
      {WexoStatusMode::document_sizes, "Doc: \u2014"},
      {WexoStatusMode::document_profile, "\u2014"},
      {WexoStatusMode::document_dimensions, "\u2014"},
  };
  for (const Case& c : without_photo) EXPECT_EQ(status_text(c.mode, bottom, "Rectangle"), c.text) << int(c.mode);
  // Until this record is set, the three document readouts show a dash. Afterwards its strings are
  // shown as given, with "Doc: " put before the sizes.
  bottom.svg_divuz_status.set(WexoDivuzStatus{"1.2M/3.4M", "sRGB IEC61966-2.1", "800 x 600 px (72 ppi)"});
  EXPECT_EQ(status_text(WexoStatusMode::document_sizes, bottom, ""), "Doc: 1.2M/3.4M");
  EXPECT_EQ(status_text(WexoStatusMode::document_profile, bottom, ""), "sRGB IEC61966-2.1");
  bottom.svg_zoom.set(33.4f);
  EXPECT_EQ(status_text(WexoStatusMode::zoom_level, bottom, ""), "Zoom: 33%");
}

TEST(StatusBarModel, mode_titles_walk_both_ways) {
  ASSERT_EQ(wexo_status_modes().size(), 7u);
  for (WexoStatusMode mode : wexo_status_modes()) {
    // Each title must lead back to its own mode, so two modes sharing a title would fail here.
    EXPECT_EQ(wexo_status_mode_named(wexo_status_mode_title(mode)), mode);
  }
  EXPECT_EQ(wexo_status_mode_title(wexo_status_modes().front()), "Current Tool");
  // The title lookup is case-sensitive and gives an empty optional for an unknown title.
  EXPECT_FALSE(wexo_status_mode_named("current tool"));
}

TEST(StatusBarModel, typed_zooms_are_read_in_c_syntax_and_clamped) {
  // The field reads the same under a comma-decimal locale.
  const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  struct Case {
    const char* text;
    std::optional<double> applied;
  } cases[] = {
      {" 150 % ", 150},
      {"150", 150},
      {"12.5%", 12.5},
      {"+200", 200},
      {"5000", 1600},
      {"2", 6},
      {"inf", 1600},
      {"-inf", 6},
      {"nan", std::nullopt},
      {"", std::nullopt},
      {"%", std::nullopt},
      {"abc", std::nullopt},
      {"12,5", std::nullopt},
      {"15 0", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<double> typed = parse_zoom_entry(c.text);
    // Clamping to 6 through 1600 applies to entries that could be read, so "inf" ends at 1600 and
    // "-inf" at 6, but "nan" and "12,5" give no value at all.
    EXPECT_EQ(typed ? std::optional<double>(clamp_zoom_percent(*typed)) : std::nullopt, c.applied);
  }
  // The numeric locale is process-wide, so it is put back before other tests format or read
  // numbers.
  if (previous) std::setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(zoom_field_text(33.5), "34%");
  EXPECT_EQ(zoom_field_text(33.4), "33%");
  EXPECT_EQ(zoom_field_text(66), "66%");
  EXPECT_EQ(zoom_presets()[2], 66);
}

TEST(StatusBarModel, scroll_thumbs_follow_the_scroll_record) {
  struct Case {
    const char* name;
    // An axis holds the content length, the view length and the scroll position, in that order.
    // The expected thumb holds its length, then its offset.
    std::optional<WexoScrollAxis> axis;
    double track;
    WexoScrollThumb thumb;
  } cases[] = {
      {"no record: the whole track", std::nullopt, 300, {300, 0}},
      {"content fits within a point", WexoScrollAxis{500.5, 500, 0}, 300, {300, 0}},
      {"half the content at the top", WexoScrollAxis{1000, 500, 0}, 300, {150, 0}},
      {"half the content at the bottom", WexoScrollAxis{1000, 500, 500}, 300, {150, 150}},
      {"a tiny view keeps 24 points", WexoScrollAxis{100000, 100, 99900}, 300, {24, 276}},
      {"scrolled past the end stays on the track", WexoScrollAxis{1000, 500, 900}, 300, {150, 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The thumb takes the view's share of the track: 300 * 500 / 1000 = 150. Its offset is the
    // scrolled share of the remaining track, so scroll 500 of a possible 500 gives 150. A view of
    // 100 in 100000 would give a thumb of 0.3, which is raised to 24 and leaves 276 to travel.
    const WexoScrollThumb thumb = scroll_thumb(c.track, c.axis);
    EXPECT_DOUBLE_EQ(thumb.length, c.thumb.length);
    EXPECT_DOUBLE_EQ(thumb.offset, c.thumb.offset);
  }
}

// The arguments are the track length, the axis, the scroll position when the drag began and the
// distance dragged. With a 24-point thumb, 276 points of travel cover 99900 of scrolling, about
// 362 per point.
TEST(StatusBarModel, a_thumb_drag_scrolls_exactly_through_the_room) {
  const WexoScrollAxis tiny{100000, 100, 0};
  // End to end of a 300-point track moves from 0 to C - V.
  EXPECT_DOUBLE_EQ(*thumb_drag_position(300, tiny, 0, 276), 99900);
  // Drags beyond either end of the track stop at the last or first scroll position.
  EXPECT_DOUBLE_EQ(*thumb_drag_position(300, tiny, 0, 1000), 99900);
  EXPECT_DOUBLE_EQ(*thumb_drag_position(300, tiny, 500, -1000), 0);
  // Content of 400 in a view of 500 has no room to scroll, so there is no position to return, just
  // as without an axis.
  EXPECT_FALSE(thumb_drag_position(300, WexoScrollAxis{400, 500, 0}, 0, 50));
  EXPECT_FALSE(thumb_drag_position(300, std::nullopt, 0, 50));
  WexoWorkareaScroll record{10, 20, 1000, 2000, 500, 400};
  // The flag picks the vertical axis when true: the record's second content length is 2000, and
  // its first scroll value is 10.
  EXPECT_DOUBLE_EQ(scroll_axis(record, true)->content, 2000);
  EXPECT_DOUBLE_EQ(scroll_axis(record, false)->scroll, 10);
}

}  // namespace

}  // namespace brenlow
