#pragma once

// The one owner of the persistent raster tool options. Nothing is cached:
// every read looks its key up in the user defaults and every write stores at
// once, so all windows share one set of options and they survive a relaunch.
// Writes tell the observers first (the options bar redraws from the model),
// then store. Reads keep numbers in the option's range and read a stored
// value that is not finite as the default. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/tool-options/tool_option_kinds.h"
#include "Brenlow/models/tool-options/tool_option_table.h"
#include "platform/observer_list.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

// Told on the main thread after a hand-set diameter or hardness made the
// brush round again: the raster brush presets drop a shaped selection.
class WexoRoundTipListener {
 public:
  virtual void deselectUnlessRound() = 0;

 protected:
  ~WexoRoundTipListener() = default;
};

#define WEXO_OPTION_ID(property, ...) property,
enum class WexoToolOption {
  WEXO_TOOL_OPTIONS(WEXO_OPTION_ID, WEXO_OPTION_ID, WEXO_OPTION_ID, WEXO_OPTION_ID) count
};
#undef WEXO_OPTION_ID

enum class WexoToolOptionValue { number, flag, text, choice };
enum class WexoToolOptionRule { kept, rounded, by_hand };

// One row of the table, as the code reads it at run time.
struct WexoToolOptionSpec {
  WexoToolOption option;
  std::string_view property;
  std::string_view key;
  WexoToolOptionValue value;
  double number_default;
  bool flag_default;
  // Text options and choices (the default case's stored text).
  std::string_view text_default;
  WexoToolOptionRule rule;
  double low;
  double high;
  // Stored texts of a choice's cases, in order; empty for other kinds.
  std::vector<std::string_view> choices;
  // The cases' titles, in the same order.
  std::vector<std::string_view> choice_titles;
};

const std::vector<WexoToolOptionSpec>& wexo_tool_option_specs();
const WexoToolOptionSpec& wexo_tool_option_spec(WexoToolOption option);
// Row of a full key; null for a key outside the table.
const WexoToolOptionSpec* wexo_tool_option_spec(std::string_view key);

// A sampled brush tip: rows × cols coverage bytes, one per tip pixel.
struct WexoBrushTip {
  std::int64_t rows = 0;
  std::int64_t cols = 0;
  std::vector<std::uint8_t> bytes;
};
// Sides of a sampled tip are 1…999 pixels.
inline constexpr std::int64_t kMaxBrushTipSide = 999;

class WexoToolOptionsModel {
 public:
  // Over the process's user defaults and brush presets store (made with the
  // store, which sits above the options).
  static WexoToolOptionsModel& shared();

  // `brushes` is told when a hand edit drops a shaped tip; it may be null.
  WexoToolOptionsModel(platform::UserDefaults& defaults, WexoRoundTipListener* brushes);
  WexoToolOptionsModel(const WexoToolOptionsModel&) = delete;
  WexoToolOptionsModel& operator=(const WexoToolOptionsModel&) = delete;

  // One read and one write per option, named after the option:
  // `wandTolerance()` and `set_wandTolerance(12.5)`.
#define WEXO_NUMBER_ACCESSORS(property, ...)                                  \
  double property() const { return number(WexoToolOption::property); }        \
  void set_##property(double v) { set_number(WexoToolOption::property, v); }
#define WEXO_FLAG_ACCESSORS(property, ...)                                    \
  bool property() const { return flag(WexoToolOption::property); }           \
  void set_##property(bool v) { set_flag(WexoToolOption::property, v); }
#define WEXO_TEXT_ACCESSORS(property, ...)                                    \
  std::string property() const { return text(WexoToolOption::property); }    \
  void set_##property(std::string_view v) { set_text(WexoToolOption::property, v); }
#define WEXO_CHOICE_ACCESSORS(property, key, Kind, fallback)                                   \
  Kind property() const { return parse_option<Kind>(text(WexoToolOption::property)).value_or(Kind::fallback); } \
  void set_##property(Kind v) { set_text(WexoToolOption::property, stored_text(v)); }
  WEXO_TOOL_OPTIONS(WEXO_NUMBER_ACCESSORS, WEXO_FLAG_ACCESSORS, WEXO_TEXT_ACCESSORS, WEXO_CHOICE_ACCESSORS)
#undef WEXO_NUMBER_ACCESSORS
#undef WEXO_FLAG_ACCESSORS
#undef WEXO_TEXT_ACCESSORS
#undef WEXO_CHOICE_ACCESSORS

  // By option, for bindings and tools that hold an option rather than a name.
  // A choice's text is its stored text; a text that names no case reads as
  // the default case's text, and writing one that names no case stores the
  // default case.
  double number(WexoToolOption option) const;
  void set_number(WexoToolOption option, double value);
  bool flag(WexoToolOption option) const;
  void set_flag(WexoToolOption option, bool value);
  std::string text(WexoToolOption option) const;
  void set_text(WexoToolOption option, std::string_view value);

  // The 0…24 tip shape of the raster brush presets (0 the round tip); stored
  // limited to that range, without a change notice.
  void set_brushShapeId(std::int64_t shape);
  // Stores the sampled tip (standard base64) or, without bytes, removes it;
  // no change notice. A tip whose sides are not 1…999 or whose bytes are not
  // rows × cols removes it too.
  void setBrushTip(std::int64_t rows, std::int64_t cols, const std::optional<std::vector<std::uint8_t>>& bytes);
  // The stored tip when its sides are 1…999 and its text decodes to exactly
  // rows × cols bytes.
  std::optional<WexoBrushTip> brushTip() const;
  // A hand-set diameter or hardness makes the brush the plain round tip again.
  void brushEditedByHand();

  // Readers by full key. Absent keys read the default; numbers and integers
  // read leniently (text "12" is 12, other text 0) and, for a key of the
  // table, stay in its range, a non-finite value reading the default.
  std::string read_string(std::string_view key, std::string_view fallback) const;
  double read_double(std::string_view key, double fallback) const;
  bool read_bool(std::string_view key, bool fallback) const;
  std::int64_t read_int(std::string_view key, std::int64_t fallback) const;

  // The change notice, sent before a value is stored.
  std::uint64_t add_observer(std::function<void()> observer);
  void remove_observer(std::uint64_t id);

 private:
  void notify() const;

  platform::UserDefaults& defaults_;
  WexoRoundTipListener* brushes_;
  platform::ObserverList<> observers_;
};

}  // namespace brenlow
