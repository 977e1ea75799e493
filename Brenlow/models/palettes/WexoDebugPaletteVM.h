#pragma once

// What the Debug palette shows of the debug log: its rows (every line, or
// the error lines only), the number of lines and of error lines. The rows
// follow the log by appending new lines and dropping rolled-off ones, never
// by rebuilding, so the list stays cheap while the log fills at 500 lines.
// Main thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace utilities {
class WexoDebugLog;
}

namespace brenlow {

// A line that holds "JSERR", "INIT fail" or "  ERROR " (the form every line
// of the tag "ERROR" has); case-sensitive.
bool is_error_line(std::string_view line);

class WexoDebugPaletteVM {
 public:
  // How the rows change; a list view is told before and after each change.
  struct RowChange {
    enum class Kind { reset, drop_front, append };
    Kind kind;
    // The rows dropped or appended; 0 for a reset.
    std::size_t count;
  };

  explicit WexoDebugPaletteVM(utilities::WexoDebugLog& log);
  ~WexoDebugPaletteVM();
  WexoDebugPaletteVM(const WexoDebugPaletteVM&) = delete;
  WexoDebugPaletteVM& operator=(const WexoDebugPaletteVM&) = delete;

  bool errors_only() const { return errors_only_; }
  void set_errors_only(bool on);
  void toggle_errors_only() { set_errors_only(!errors_only_); }

  std::size_t row_count() const { return rows_.size(); }
  const std::string& row_text(std::size_t row) const;
  bool row_is_error(std::size_t row) const { return is_error_line(row_text(row)); }
  // Every line of the log, and every error line, whatever is shown.
  std::size_t line_count() const;
  std::size_t error_count() const { return errors_.size(); }
  // Empties the log for every observer.
  void clear();

  // Called with done = false before the rows change and done = true after.
  std::function<void(const RowChange& change, bool done)> on_rows_change;
  // Called after every change of the log or of the filter (the counters).
  std::function<void()> on_change;

 private:
  void follow_log();
  void rebuild();
  void announce(const RowChange& change, bool done);
  const std::string& line(std::uint64_t number) const;

  utilities::WexoDebugLog& log_;
  std::uint64_t observer_ = 0;
  bool errors_only_ = false;
  // Line numbers (see WexoDebugLog::appended_count) of the rows, and of the
  // error lines in the log, oldest first.
  std::deque<std::uint64_t> rows_;
  std::deque<std::uint64_t> errors_;
  // One past the newest line seen.
  std::uint64_t seen_end_ = 0;
};

}  // namespace brenlow
