/*
 * Lays out a grid of page cells and keeps the selection, its primary page and the anchor for
 * ranges. Clicks and arrow keys go through choose(), which works out the new set; that set, like
 * Select All's, goes to apply(), which stores it and then calls the hooks. With at least one page,
 * the selection starts at page 0 and never becomes empty.
 */
#include "Brenlow/models/dialogs/WexoPDFPagePickerModel.h"

#include <algorithm>
#include <cmath>

namespace brenlow {

WexoPDFPagePickerModel::WexoPDFPagePickerModel(std::int32_t page_count, bool allows_multiple_selection)
    : page_count_(std::max(page_count, 0)), allows_multiple_(allows_multiple_selection) {
  layout_ = layout_for(page_count_, kWidth);
  if (page_count_ > 0) apply({0}, 0, false);
}

WexoPDFPickerLayout WexoPDFPagePickerModel::layout_for(std::int32_t page_count, double width) {
  WexoPDFPickerLayout l;
  // n columns need n cells but only n - 1 gaps, so one gap is added to the width before dividing.
  // At least one column remains however narrow the view, which keeps the divisions by columns
  // valid.
  l.columns = std::max(1, static_cast<std::int32_t>(std::floor((width - 24 + kGap) / (kCellWidth + kGap))));
  // Rounds up: 10 pages in 4 columns give (10 + 3) / 4 = 3 rows.
  l.rows = page_count > 0 ? (page_count + l.columns - 1) / l.columns : 0;
  const double gw = kCellWidth * l.columns + kGap * (l.columns - 1);
  const double gh = l.rows > 0 ? kCellHeight * l.rows + kGap * (l.rows - 1) : 0;
  l.document = {0, 0, std::max(width - 24, gw + 16), gh + 16};
  l.grid = {8, 8, gw, gh};
  return l;
}

WexoPDFPickerRect WexoPDFPagePickerModel::cellFrame(std::int32_t index) const {
  return {static_cast<double>(index % layout_.columns) * (kCellWidth + kGap),
          static_cast<double>(index / layout_.columns) * (kCellHeight + kGap), kCellWidth, kCellHeight};
}

void WexoPDFPagePickerModel::select(std::int32_t index, bool shift, bool command) { choose(index, shift, command, false); }

void WexoPDFPagePickerModel::choose(std::int32_t index, bool shift, bool command, bool scroll) {
  if (index < 0 || index >= page_count_) return;
  std::set<std::int32_t> next;
  if (allows_multiple_ && shift) {
    // The anchor stays where it is, so a further Shift-click spans from the same page: with anchor
    // 2, clicking 5 selects 2 to 5, then clicking 1 selects 1 to 2.
    anchor_index_ = std::clamp(anchor_index_, 0, page_count_ - 1);
    for (std::int32_t i = std::min(index, anchor_index_); i <= std::max(index, anchor_index_); ++i) next.insert(i);
  } else if (allows_multiple_ && command) {
    next = selected_;
    if (!next.contains(index)) {
      // Command toggles the page, but the last selected one stays.
      next.insert(index);
    } else if (next.size() > 1) {
      next.erase(index);
    }
    anchor_index_ = index;
  } else {
    next = {index};
    anchor_index_ = index;
  }
  apply(std::move(next), index, scroll);
}

void WexoPDFPagePickerModel::selectAll() {
  if (!allows_multiple_ || page_count_ < 1) return;
  std::set<std::int32_t> all;
  for (std::int32_t i = 0; i < page_count_; ++i) all.insert(i);
  apply(std::move(all), selected_index_, false);
}

std::optional<std::int32_t> WexoPDFPagePickerModel::arrow(std::int32_t dx, std::int32_t dy, bool shift) {
  // Counted in page order, so a step right from a row's end reaches the next row's first page. A
  // target outside the pages is refused, not clamped. The sum is 64-bit so it can't overflow.
  const std::int64_t target = static_cast<std::int64_t>(selected_index_) + dx + static_cast<std::int64_t>(dy) * layout_.columns;
  if (target < 0 || target >= page_count_) return std::nullopt;
  const auto index = static_cast<std::int32_t>(target);
  choose(index, shift, false, true);
  return index;
}

void WexoPDFPagePickerModel::apply(std::set<std::int32_t> selection, std::int32_t primary, bool scroll) {
  // Collects the pages whose mark differs, before selected_ is replaced, so only those need
  // redrawing.
  std::set<std::int32_t> changed;
  for (std::int32_t i : selected_)
    if (!selection.contains(i)) changed.insert(i);
  for (std::int32_t i : selection)
    if (!selected_.contains(i)) changed.insert(i);
  selected_ = std::move(selection);
  // When the primary page was just deselected, the lowest selected page takes over: removing 4
  // from {2, 4, 7} gives 2.
  selected_index_ = selected_.contains(primary) ? primary : selected_.empty() ? primary : *selected_.begin();
  if (onMarksChanged && !changed.empty()) onMarksChanged(changed);
  if (scroll && onScrollTo) onScrollTo(primary);
  // Called even if the selection is unchanged, unlike onMarksChanged.
  if (onPageChange) onPageChange(selected_index_);
}

std::string WexoPDFPagePickerModel::countText() const {
  if (!allows_multiple_) return {};
  return std::to_string(selected_.size()) + " of " + std::to_string(page_count_) + " pages selected";
}

}  // namespace brenlow
