/*
 * Shows the log as rows that store line numbers rather than text, because a line's number stays
 * fixed while its index shifts as older lines roll off. The constructor fills the rows and the
 * error list, then subscribes to the log; each notification trims numbers from the front and adds
 * the new lines at the back. Changing the filter rebuilds both lists instead.
 */
#include "Brenlow/models/palettes/WexoDebugPaletteVM.h"

#include "packages/utilities/logging/WexoDebugLog.h"

namespace brenlow {

namespace {

void drop_below(std::deque<std::uint64_t>& numbers, std::uint64_t first) {
  while (!numbers.empty() && numbers.front() < first) numbers.pop_front();
}

std::size_t count_below(const std::deque<std::uint64_t>& numbers, std::uint64_t first) {
  // The numbers ascend, so counting stops at the first one still in the log; nothing is removed
  // yet, because the drop has to be announced first.
  std::size_t n = 0;
  while (n < numbers.size() && numbers[n] < first) ++n;
  return n;
}

}  // namespace

bool is_error_line(std::string_view line) {
  return line.find("JSERR") != std::string_view::npos || line.find("INIT fail") != std::string_view::npos ||
         line.find("  ERROR ") != std::string_view::npos;
}

WexoDebugPaletteVM::WexoDebugPaletteVM(utilities::WexoDebugLog& log) : log_(log) {
  rebuild();
  observer_ = log_.add_observer([this] { follow_log(); });
}

WexoDebugPaletteVM::~WexoDebugPaletteVM() { log_.remove_observer(observer_); }

void WexoDebugPaletteVM::set_errors_only(bool on) {
  if (on == errors_only_) return;
  announce({RowChange::Kind::reset, 0}, false);
  errors_only_ = on;
  rebuild();
  announce({RowChange::Kind::reset, 0}, true);
  if (on_change) on_change();
}

const std::string& WexoDebugPaletteVM::row_text(std::size_t row) const { return line(rows_.at(row)); }

std::size_t WexoDebugPaletteVM::line_count() const { return log_.lines().size(); }

void WexoDebugPaletteVM::clear() { log_.clear(); }

const std::string& WexoDebugPaletteVM::line(std::uint64_t number) const {
  // With 620 lines appended and 500 kept, the oldest line is number 120, so number 130 is at index
  // 10. A number below the oldest would wrap around.
  return log_.lines()[static_cast<std::size_t>(number - (log_.appended_count() - log_.lines().size()))];
}

void WexoDebugPaletteVM::rebuild() {
  rows_.clear();
  errors_.clear();
  const std::uint64_t end = log_.appended_count();
  for (std::uint64_t n = end - log_.lines().size(); n < end; ++n) {
    const bool error = is_error_line(line(n));
    if (error) errors_.push_back(n);
    if (!errors_only_ || error) rows_.push_back(n);
  }
  seen_end_ = end;
}

void WexoDebugPaletteVM::follow_log() {
  const std::uint64_t end = log_.appended_count();
  const std::uint64_t first = end - log_.lines().size();
  drop_below(errors_, first);
  if (std::size_t dropped = count_below(rows_, first)) {
    announce({RowChange::Kind::drop_front, dropped}, false);
    rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(dropped));
    announce({RowChange::Kind::drop_front, dropped}, true);
  }
  std::deque<std::uint64_t> added;
  // Lines that came and rolled off since the last call are skipped: with `seen_end_` 100 and
  // `first` 120, reading starts at 120.
  for (std::uint64_t n = std::max(seen_end_, first); n < end; ++n) {
    const bool error = is_error_line(line(n));
    if (error) errors_.push_back(n);
    if (!errors_only_ || error) added.push_back(n);
  }
  seen_end_ = end;
  if (!added.empty()) {
    announce({RowChange::Kind::append, added.size()}, false);
    rows_.insert(rows_.end(), added.begin(), added.end());
    announce({RowChange::Kind::append, added.size()}, true);
  }
  if (on_change) on_change();
}

void WexoDebugPaletteVM::announce(const RowChange& change, bool done) {
  if (on_rows_change) on_rows_change(change, done);
}

}  // namespace brenlow
