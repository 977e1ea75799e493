#pragma once

// The Selective Color dialog's state and rules: a table of nine colour
// families (Reds … Magentas, Whites, Neutrals, Blacks) by four inks (cyan,
// magenta, yellow, black), each −100…100 %, the Relative or Absolute
// method, the family shown, the preset mapping, the preview on every
// committed edit, OK, Cancel and Alt's Reset; and the signed ink field's
// text rules. It hands values to its opener's closures and never touches a
// document. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/dialogs/WexoAdjustDialogFlow.h"
#include "Brenlow/models/dialogs/dialog_presets.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

using WexoSelectiveColorTable = std::vector<std::vector<std::int64_t>>;

struct WexoSelectiveColorValues {
  WexoSelectiveColorTable adjust = WexoSelectiveColorTable(9, std::vector<std::int64_t>(4, 0));
  bool relative = true;
  bool operator==(const WexoSelectiveColorValues&) const = default;
};

// "Reds" … "Blacks", in table order.
const std::vector<std::string>& selectiveColorFamilyNames();
// "Cyan:", "Magenta:", "Yellow:", "Black:".
const std::vector<std::string>& selectiveColorInkLabels();
// The table row after row as 32-bit numbers: 36 for a well-formed table.
std::vector<std::int32_t> int32Rows(const WexoSelectiveColorTable& adjust);
// "relative" and "f<family>.<ink letter>" for every cell.
WexoPresetValues selectiveColorPresetDictionary(const WexoSelectiveColorTable& adjust, bool relative);

// The signed ink field of one row: what it shows, how it reads a typed
// text, and the value a commit, an arrow step or Escape gives. The value
// itself lives in the dialog's table.
class WexoSelectiveColorInkField {
 public:
  static constexpr std::int64_t kMin = -100, kMax = 100;
  // "+30", "0", "-7".
  static std::string shownText(std::int64_t value);
  // U+2212 read as "-", blanks, no-break spaces and "%" trimmed, one "+"
  // dropped, then a signed decimal integer clamped to the range.
  static std::optional<std::int64_t> parseEntry(std::string_view text);
  // Up or Down: 10 with Shift, else 1 (Alt keeps it at least 1).
  static std::int64_t step(std::int64_t base, bool up, bool shift, bool alt);
};

// The drawn ink slider: the value under `x` of a slider `width` wide
// (8-point margins, −100 at the left end, 100 at the right).
std::int64_t selectiveColorSliderValue(double x, double width);

class WexoSelectiveColorDialog {
 public:
  using Closures = WexoAdjustDialogClosures<WexoSelectiveColorValues>;
  static constexpr const char* kPresetControl = "selective-color";

  // `title` is the opener's window title; the dialog never reads it.
  explicit WexoSelectiveColorDialog(Closures closures, std::string title = "Selective Color");
  const std::string& title() const { return title_; }

  // Before the dialog shows: the opening table (used as given) and method.
  void seedAdjust(const std::optional<WexoSelectiveColorTable>& adjust);
  void seedRelative(std::optional<bool> relative);

  const WexoSelectiveColorTable& adjust() const { return values_.adjust; }
  bool relative() const { return values_.relative; }
  const WexoSelectiveColorValues& values() const { return values_; }
  int family() const { return family_; }
  bool previewEnabled() const { return previewEnabled_; }
  bool optionHeld() const { return optionHeld_; }

  // The shown family's cell of ink 0…3.
  std::int64_t cell(int ink) const;
  // Clamped and stored; a change previews. False when nothing changed.
  bool setCell(int ink, std::int64_t value);
  // No preview: no value changed.
  void setFamily(int family);
  void setRelative(bool relative);
  void setPreviewEnabled(bool on);
  void setOptionHeld(bool held) { optionHeld_ = held; }

  WexoPresetValues factoryPresetValues() const;
  WexoPresetValues presetValues() const { return selectiveColorPresetDictionary(values_.adjust, values_.relative); }
  void applyPreset(const WexoPresetValues& values);
  void appear(const platform::UserDefaults& defaults);

  void ok();
  void cancelOrReset();

 private:
  void previewIfEnabled();

  Closures closures_;
  std::string title_;
  WexoSelectiveColorValues values_;
  int family_ = 0;
  bool previewEnabled_ = true;
  bool optionHeld_ = false;
};

}  // namespace brenlow
