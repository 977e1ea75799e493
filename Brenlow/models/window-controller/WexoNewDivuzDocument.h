#pragma once

// The New Document dialog's settings and rules: a name, a size held in
// pixels, the unit it is shown and typed in, a resolution held per inch, a
// colour mode and the initial contents. Lengths in other units and a
// resolution per centimetre are computed when shown and converted back
// when typed, so switching units never changes the stored numbers.
// WexoNewDocumentDialog shows it. Main thread only.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Brenlow/models/window-controller/new_divuz_document.h"

namespace brenlow {

enum class WexoNewDivuzUnit { pixels, inches, centimeters, millimeters, points, picas };

// Every unit in the order of the unit pop-up.
std::span<const WexoNewDivuzUnit> all_new_divuz_units();
// "px", "in", "cm", "mm", "pt", "picas".
std::string_view raw_value(WexoNewDivuzUnit unit);
std::optional<WexoNewDivuzUnit> new_divuz_unit_from_raw(std::string_view raw);
// "Pixels", "Inches", …
std::string_view label(WexoNewDivuzUnit unit);
// Points per unit; 0 for pixels, which are shown unchanged.
double points_per_unit(WexoNewDivuzUnit unit);
// The length shown for a pixel count at `ppi` (below 1 counts as 1).
double display_value(WexoNewDivuzUnit unit, std::int64_t pixels, double ppi);
// The pixel count of a typed length, rounded half away from zero; negative
// lengths give 0, and a count that is not finite or leaves 64 bits is none.
std::optional<std::int64_t> pixel_count(WexoNewDivuzUnit unit, double value, double ppi);

// "cmyk" under "WexoNewDocColorMode" gives cmyk; anything else rgb.
WexoColorMode color_mode_from_defaults();
// The remembered raster mode; RGB when absent or not an integer.
int remembered_divuz_mode();

// Numbers as the dialog's fields show them: the current locale's decimal
// separator, no grouping, up to `max_fraction` digits.
std::string format_field_number(double value, int max_fraction);
// Typed text: trimmed of blanks and tabs, read in the locale's form, else
// with every comma as a point; none when it is neither.
std::optional<double> read_field_number(std::string_view text);

// The image size an image on the clipboard suggests.
struct WexoClipboardImageSize {
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::optional<double> ppi;
};

class WexoNewDivuzDocument {
 public:
  static constexpr std::int64_t kMaxWidth = 30720;
  static constexpr std::int64_t kMaxHeight = 32767;

  // The starting settings: the clipboard image's size (and resolution) when
  // there is one, else the remembered settings.
  WexoNewDivuzDocument(std::string name, const std::optional<WexoClipboardImageSize>& clipboard);

  std::string name;
  std::int64_t pxWidth = 800;
  std::int64_t pxHeight = 600;
  WexoNewDivuzUnit unit = WexoNewDivuzUnit::pixels;
  double ppi = 72;
  bool resolutionPerCM = false;
  int mode = 3;
  int contents = 0;

  // Raises `ppi` to 1 when smaller.
  void setResolutionShown(double value);
  double resolutionShown() const;
  void setMode(int mode_code);
  // Bitmap and Indexed have no transparent contents.
  bool contentsEnabled() const { return mode != 0 && mode != 2; }

  std::string widthText() const { return lengthText(pxWidth); }
  std::string heightText() const { return lengthText(pxHeight); }
  std::string resolutionText() const;
  std::string lengthText(std::int64_t pixels) const;
  // Typed texts; a text that cannot be read changes nothing.
  void typeWidth(std::string_view text);
  void typeHeight(std::string_view text);
  void typeResolution(std::string_view text);

  bool isSizeInvalid() const;
  // The width message, else the height message, else empty.
  std::string sizeMessage() const;
  double estimatedBytes() const;
  std::string estimatedSizeText() const;
  // "1.4M  —  800 px × 600 px".
  std::string sizeLine() const;

  // Commits the typed texts (resolution first, so lengths convert at the
  // new resolution); a text that still shows the stored value changes
  // nothing. Then, when the size is valid, remembers the settings and
  // answers the record; none while the size is invalid.
  std::optional<WexoNewDocModel> accept(std::string_view name_text, std::string_view width_text,
                                        std::string_view height_text, std::string_view resolution_text);
  WexoNewDocModel result() const;
  void remember(const WexoNewDocModel& record) const;

 private:
  void typeLength(std::string_view text, std::int64_t* pixels);
};

}  // namespace brenlow
