#pragma once

// The Layer Style dialog's value model: one layer's effects dictionary (the
// ten effects, the stacking order and up to 32 filter effects), the list of
// effect rows in stacking order, the selected row, the Preview switch and
// the panels' rows as data. Every edit writes one key of `fx` in the number
// kind the raster model expects (switches Boolean, choices, colours,
// opacities and order entries integer, slider values double) and reaches
// onPreview while Preview is on. The dialog never touches the document;
// WexoLayerStyleDialogWidget shows it. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SkiaBridge/raster-facade/layer_effects_dictionary.h"

namespace brenlow {

class WexoLayerStyleDialogView {
 public:
  using Effects = skiabridge::WexoLayerEffectsDictionary;

  // Declaration order is the order of the list's unordered rows.
  enum class Section {
    bevel,
    stroke,
    innerShadow,
    innerGlow,
    satin,
    colorOverlay,
    gradientOverlay,
    outerGlow,
    dropShadow,
    cornerRadius,
  };

  struct SectionFacts {
    Section section;
    const char* rawValue;   // the English title
    const char* enableKey;  // "ds.on", ...
    std::int32_t orderCode;
  };
  static const std::vector<SectionFacts>& sections();
  static const SectionFacts& facts(Section section);
  static std::optional<Section> sectionFromRawValue(std::string_view raw);

  struct FxRow {
    enum class Kind { style, filter };
    Kind kind = Kind::style;
    Section section = Section::dropShadow;
    std::int32_t filter = 0;

    static FxRow style(Section s) { return {Kind::style, s, 0}; }
    static FxRow filterAt(std::int32_t i) { return {Kind::filter, Section::dropShadow, i}; }
    bool isFilter() const { return kind == Kind::filter; }
    bool operator==(const FxRow& other) const {
      return kind == other.kind && (kind == Kind::style ? section == other.section : filter == other.filter);
    }
  };

  struct FilterSpec {
    struct Param {
      std::string key;
      std::string label;
      double min = 0;
      double max = 100;
      double def = 0;
      double step = 1;
      std::string unit;
      bool isAngle = false;
    };
    std::int32_t ps = 0;
    std::string id;
    std::string title;
    std::vector<Param> params;
  };
  // The model's filter-effect catalogue as the dialog reads it, converted
  // once: entries without an id or title are left out, parameters without
  // a key too; a parameter whose ends are reversed is read with them swapped.
  static std::vector<FilterSpec> readFilterCatalog(const std::vector<skiabridge::WexoFilterEffectEntry>& entries);
  static const std::vector<FilterSpec>& filterCatalog();
  // The catalogue's entries with at least one parameter.
  static const std::vector<FilterSpec>& addableFilters();
  static const FilterSpec* catalogEntry(std::int32_t ps);

  // The 91 keys a dialog starts from before the layer's own are laid over.
  static const Effects& defaultEffects();
  // The list rows of a merged dictionary: the order entries first, then the
  // sections they did not name, then the filter effects they did not name.
  static std::vector<FxRow> rowOrder(const Effects& fx);
  // The corner-radius limit: rounded half away from zero, at least 1.
  static double cornerRadiusLimit(double bound);

  // The number under `key` in the three views a control reads.
  static bool boolOf(const Effects& fx, const std::string& key, bool missing = false);
  static std::int64_t intOf(const Effects& fx, const std::string& key, std::int64_t missing = 0);
  static double doubleOf(const Effects& fx, const std::string& key, double missing = 0);

  WexoLayerStyleDialogView(std::string layerName, const Effects& layerFx, Section selection,
                           std::function<void(const Effects&)> onOK, std::function<void()> onCancel,
                           double maxCornerRadius, std::function<void(const Effects&)> onPreview,
                           std::function<void(bool, const Effects&)> onPreviewToggle);

  const std::string layerName;
  const double maxCornerRadius;

  const Effects& fx() const { return fx_; }
  const std::vector<FxRow>& rows() const { return rows_; }
  const FxRow& selection() const { return selection_; }
  bool previewOn() const { return preview_on_; }

  // Value bindings, each writing one key (or three for a colour).
  bool boolValue(const std::string& key) const { return boolOf(fx_, key); }
  void setBool(const std::string& key, bool value);
  std::int64_t intValue(const std::string& key) const { return intOf(fx_, key); }
  void setInt(const std::string& key, std::int64_t value);
  double doubleValue(const std::string& key) const { return doubleOf(fx_, key); }
  void setDouble(const std::string& key, double value);
  // An opacity 0 … 255 shown in whole percent; 100 when missing.
  std::int64_t percentValue(const std::string& key) const;
  void setPercent(const std::string& key, double percent);
  struct Rgb {
    int r = 0, g = 0, b = 0;
  };
  Rgb colorValue(const std::string& r, const std::string& g, const std::string& b) const;
  // sRGB components 0 … 1.
  void setColor(const std::string& r, const std::string& g, const std::string& b, double red, double green,
                double blue);

  // Number fields: the text shown, and an edit read back (text that is no
  // whole number, or no decimal number for a fine step, changes nothing).
  static std::string integerText(double value);
  static std::string decimalText(double value);
  static std::optional<std::int64_t> readInteger(std::string_view text);
  static std::optional<double> readDecimal(std::string_view text);
  // Into (−180, 180].
  static double wrapAngle(std::int64_t degrees);
  void editNumber(const std::string& key, std::string_view text, double lo, double hi);
  void editPercent(const std::string& key, std::string_view text);
  void editAngle(const std::string& key, std::string_view text);
  void editDecimal(const std::string& key, std::string_view text, double lo, double hi);

  // Rows.
  std::string enableKey(const FxRow& row) const;
  std::string rowTitle(const FxRow& row) const;
  std::string rowIdentifierSuffix(const FxRow& row) const;
  void select(const FxRow& row);
  bool rowEnabled(const FxRow& row) const { return boolValue(enableKey(row)); }
  void setRowEnabled(const FxRow& row, bool on) { setBool(enableKey(row), on); }
  // Moves the rows at `offsets` to before the row at `destination`
  // (positions before the move; rows().size() is the end).
  void moveRows(const std::vector<std::size_t>& offsets, std::size_t destination);
  void writeOrder();

  // Filter effects.
  std::vector<std::string> filterKeys(std::int32_t index) const;
  void addFilter(const FilterSpec& entry);
  void removeFilter(std::int32_t index);
  void deleteSelectedFilter();
  bool canDeleteSelectedFilter() const { return selection_.isFilter(); }

  // Footer.
  void setPreviewOn(bool on);
  void ok() const;
  void cancel() const;

  // The panels as data: what the widget builds for the selected row.
  enum class RowKind { choice, number, opacity, angle, color, invert, note, decimal, text };
  struct PanelRow {
    RowKind kind = RowKind::note;
    std::string label;
    std::vector<std::string> keys;     // one, or three for a colour
    double lo = 0, hi = 0, step = 1;   // number and decimal rows
    std::string unit;
    std::vector<std::string> options;  // choice rows
    std::string text;                  // notes and texts
  };
  std::vector<PanelRow> panel(const FxRow& row) const;

  // Called after every change, so the widget can show it again.
  std::function<void()> changed;

 private:
  void edited();

  std::function<void(const Effects&)> on_ok_;
  std::function<void()> on_cancel_;
  std::function<void(const Effects&)> on_preview_;
  std::function<void(bool, const Effects&)> on_preview_toggle_;
  Effects fx_;
  std::vector<FxRow> rows_;
  FxRow selection_;
  bool preview_on_ = true;
};

}  // namespace brenlow
