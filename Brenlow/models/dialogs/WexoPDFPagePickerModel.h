#pragma once

// The page picker's state without Qt: which pages are selected, the anchor
// of range selection, the grid's geometry, and what a click, an arrow key or
// Select All does to them. Page indexes are 0-based here; the prompts turn
// them into 1-based page numbers. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace brenlow {

// Cell and grid geometry in points, origin top-left.
struct WexoPDFPickerRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const WexoPDFPickerRect&) const = default;
};

struct WexoPDFPickerLayout {
  std::int32_t columns = 1;
  std::int32_t rows = 0;
  WexoPDFPickerRect document;  // the scrolled view
  WexoPDFPickerRect grid;      // inside `document`
};

class WexoPDFPagePickerModel {
 public:
  static constexpr double kWidth = 480;
  static constexpr double kScrollHeight = 360;
  static constexpr double kFooterHeight = 30;
  static constexpr double kCellWidth = 140;
  static constexpr double kCellHeight = 180;
  static constexpr double kGap = 10;

  // Page 0 is selected (without calling `onPageChange`) when there is one.
  WexoPDFPagePickerModel(std::int32_t page_count, bool allows_multiple_selection);

  std::int32_t pageCount() const { return page_count_; }
  bool allowsMultipleSelection() const { return allows_multiple_; }
  const std::set<std::int32_t>& selected() const { return selected_; }
  std::int32_t selectedIndex() const { return selected_index_; }
  std::int32_t anchorIndex() const { return anchor_index_; }
  std::int32_t columns() const { return layout_.columns; }

  // The grid for a container `width` wide (480 gives 3 columns).
  static WexoPDFPickerLayout layout_for(std::int32_t page_count, double width);
  const WexoPDFPickerLayout& layout() const { return layout_; }
  // Cell `index` inside the grid.
  WexoPDFPickerRect cellFrame(std::int32_t index) const;

  // A click on page `index` with Shift or Ctrl (the add-or-remove key) held.
  void select(std::int32_t index, bool shift, bool command);
  // Every page (multiple selection only); the anchor stays.
  void selectAll();
  // The page an arrow key moves to from `selectedIndex`, already selected
  // (Shift extends the range); none when it would leave the grid.
  std::optional<std::int32_t> arrow(std::int32_t dx, std::int32_t dy, bool shift);

  // "3 of 7 pages selected"; empty with single selection.
  std::string countText() const;

  // Called with `selectedIndex` whenever a selection is applied.
  std::function<void(std::int32_t)> onPageChange;
  // Called with the indexes whose mark changed, before `onPageChange`.
  std::function<void(const std::set<std::int32_t>& changed)> onMarksChanged;
  // Asks the view to scroll the cell of the index into view.
  std::function<void(std::int32_t)> onScrollTo;

 private:
  void choose(std::int32_t index, bool shift, bool command, bool scroll);
  void apply(std::set<std::int32_t> selection, std::int32_t primary, bool scroll);

  std::int32_t page_count_ = 0;
  bool allows_multiple_ = false;
  std::set<std::int32_t> selected_;
  std::int32_t selected_index_ = 0;
  std::int32_t anchor_index_ = 0;
  WexoPDFPickerLayout layout_;
};

}  // namespace brenlow
