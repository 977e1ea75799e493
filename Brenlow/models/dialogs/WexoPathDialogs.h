#pragma once

// The Paths palette's six small dialogs: Make Selection, Make Work Path,
// Fill Path, Stroke Path, Save Path and Clipping Path. Each owns the texts
// and choices it shows, reads its numbers on OK by one locale-free rule
// with the fallbacks and clamps of its command, and hands the result to its
// closures; none knows the document or closes its window (the palette
// does). Only the Fill Path values outlive a dialog, in the user defaults.
// WexoPathDialogWidgets show them. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Brenlow/models/dialogs/WexoFillDialog.h"
#include "Brenlow/models/dialogs/fill_stroke_dialog_parts.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

// How a loaded selection meets the current one; the raster model's codes.
enum class WexoDivuzCombine : std::int64_t { replace = 0, add = 1, subtract = 2, intersect = 3 };

// "New Selection", "Add to Selection", "Subtract from Selection",
// "Intersect with Selection", in code order.
const std::vector<std::pair<WexoDivuzCombine, std::string>>& pathCombineOptions();
// The Use choices of Fill Path: the Fill dialog's without Content-Aware.
const std::vector<std::pair<WexoDivuzFillUse, std::string>>& pathFillUseOptions();

// The whole text as one number in C notation ("." decimal point, optional
// sign and exponent); a blank anywhere, an empty text, infinities and NaN
// read as nothing.
std::optional<double> pathDialogNumber(const std::string& text);
// A stored width or flatness as the opening text of its field: the nearest
// whole number when above 0, else `otherwise`.
std::string pathDialogWholeText(double value, const std::string& otherwise);

class WexoPathMakeSelectionDialog {
 public:
  using OK = std::function<void(double feather, bool antiAlias, WexoDivuzCombine combine)>;
  WexoPathMakeSelectionDialog(OK onOK, std::function<void()> onCancel);

  const std::string& featherText() const { return feather_; }
  void setFeatherText(std::string text) { feather_ = std::move(text); }
  bool antiAlias() const { return anti_alias_; }
  void setAntiAlias(bool on) { anti_alias_ = on; }
  std::int64_t operation() const { return operation_; }
  void setOperation(std::int64_t index) { operation_ = index; }
  // An unreadable feather is 0; a negative one is handed on as it is.
  void commit() const;
  void cancel() const;

 private:
  OK on_ok_;
  std::function<void()> on_cancel_;
  std::string feather_ = "0";
  bool anti_alias_ = true;
  std::int64_t operation_ = 0;
};

class WexoPathToleranceDialog {
 public:
  WexoPathToleranceDialog(std::function<void(double)> onOK, std::function<void()> onCancel);

  const std::string& toleranceText() const { return tolerance_; }
  void setToleranceText(std::string text) { tolerance_ = std::move(text); }
  // Unreadable is 2; the result lies in 0 … 10.
  double tolerance() const;
  void commit() const;
  void cancel() const;

 private:
  std::function<void(double)> on_ok_;
  std::function<void()> on_cancel_;
  std::string tolerance_ = "2.0";
};

class WexoPathStrokeDialog {
 public:
  WexoPathStrokeDialog(std::string widthText, std::function<void(double)> onOK, std::function<void()> onCancel);

  const std::string& widthText() const { return width_; }
  void setWidthText(std::string text) { width_ = std::move(text); }
  // Unreadable is 13; the result lies in 1 … 999.
  double width() const;
  void commit() const;
  void cancel() const;

 private:
  std::string width_;
  std::function<void(double)> on_ok_;
  std::function<void()> on_cancel_;
};

class WexoPathNameDialog {
 public:
  WexoPathNameDialog(std::string name, std::string title, std::function<void(const std::string&)> onOK,
                     std::function<void()> onCancel);

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& title() const { return title_; }
  // Blanks count as a name; only an empty field disables OK.
  bool okEnabled() const { return !name_.empty(); }
  void commit() const;
  void cancel() const;

 private:
  std::string name_;
  std::string title_;
  std::function<void(const std::string&)> on_ok_;
  std::function<void()> on_cancel_;
};

class WexoPathClippingDialog {
 public:
  using OK = std::function<void(const std::string& name, double flatness)>;
  WexoPathClippingDialog(std::vector<std::string> names, std::string name, std::string flatnessText, OK onOK,
                         std::function<void()> onNone, std::function<void()> onCancel);

  const std::vector<std::string>& names() const { return names_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& flatnessText() const { return flatness_; }
  void setFlatnessText(std::string text) { flatness_ = std::move(text); }
  bool okEnabled() const { return !name_.empty(); }
  // An empty or unreadable flatness is 0, the printer's default.
  void commit() const;
  void none() const;
  void cancel() const;

 private:
  std::vector<std::string> names_;
  std::string name_;
  std::string flatness_;
  OK on_ok_;
  std::function<void()> on_none_;
  std::function<void()> on_cancel_;
};

struct WexoPathFillDialogValues {
  WexoDivuzFillUse use = WexoDivuzFillUse::foreground;
  double opacity = 100;  // percent
  WexoDivuzFillMode mode = WexoDivuzFillMode::normal;
  bool preserveTransparency = false;
  bool antiAlias = true;

  bool operator==(const WexoPathFillDialogValues&) const = default;

  static constexpr const char* kUseKey = "bq.paths.fill.use";
  static constexpr const char* kOpacityKey = "bq.paths.fill.opacity";
  static constexpr const char* kModeKey = "bq.paths.fill.mode";
  static constexpr const char* kPreserveKey = "bq.paths.fill.preserveTransparency";
  static constexpr const char* kAntiAliasKey = "bq.paths.fill.antiAlias";

  // A remembered Pattern without a pattern, or Content-Aware, opens as
  // Foreground Color; only a missing anti-alias key opens it on.
  static WexoPathFillDialogValues load(const platform::UserDefaults& defaults, bool hasPattern);
  void store(platform::UserDefaults& defaults) const;
};

class WexoPathFillDialog {
 public:
  WexoPathFillDialog(bool hasPattern, std::string patternName, WexoPathFillDialogValues values,
                     std::function<void(const WexoPathFillDialogValues&)> onOK, std::function<void()> onCancel);

  bool hasPattern() const { return has_pattern_; }
  const WexoPathFillDialogValues& values() const { return values_; }
  void setUse(WexoDivuzFillUse use) { values_.use = use; }
  void setMode(WexoDivuzFillMode mode) { values_.mode = mode; }
  void setPreserveTransparency(bool on) { values_.preserveTransparency = on; }
  void setAntiAlias(bool on) { values_.antiAlias = on; }
  const std::string& opacityText() const { return opacity_text_; }
  // Typing keeps the first three numeric characters.
  void setOpacityText(const std::string& text) { opacity_text_ = filterDigits(text); }

  // The pattern line: the hint to define one, the pattern's name, or none;
  // it does not follow the Use choice.
  std::optional<std::string> patternLine() const;
  bool okEnabled() const { return values_.use != WexoDivuzFillUse::pattern || has_pattern_; }
  // A whole opacity of 1 to 100 goes to onOK with the values; otherwise
  // `alert` gets the sentence and the dialog stays.
  void commit(const WexoNumberAlert& alert) const;
  void cancel() const;

 private:
  bool has_pattern_;
  std::string pattern_name_;
  WexoPathFillDialogValues values_;
  std::string opacity_text_;
  std::function<void(const WexoPathFillDialogValues&)> on_ok_;
  std::function<void()> on_cancel_;
};

}  // namespace brenlow
