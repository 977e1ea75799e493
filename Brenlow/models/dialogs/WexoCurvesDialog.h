#pragma once

// The Curves dialog's state and rules: one curve per band, the knot and
// pencil edits of the grid, the Input and Output fields, Smooth, Auto,
// presets, .acv files, an undo history of its own and the live preview,
// OK, Cancel and Alt's Reset. It hands values to its opener's closures and
// never touches a document. Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/adjustments/adjustment_records.h"
#include "Brenlow/models/adjustments/curve_tables.h"
#include "Brenlow/models/dialogs/WexoAdjustDialogFlow.h"
#include "Brenlow/models/dialogs/WexoLevelsDialog.h"
#include "Brenlow/models/dialogs/dialog_presets.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

enum class WexoCurvesTool { curve = 0, pencil = 1 };

struct WexoCurvesEditSnapshot {
  std::vector<WexoCurve> bands;
  std::int64_t band = 0;
  bool operator==(const WexoCurvesEditSnapshot&) const = default;
};

class WexoCurvesDialog {
 public:
  using Closures = WexoAdjustDialogClosures<WexoCurvesValues>;
  static constexpr const char* kPresetControl = "curves";
  static constexpr std::size_t kUndoLimit = 64;

  WexoCurvesDialog(WexoCurvesConfiguration configuration, Closures closures,
                   std::optional<WexoLevelsCanvasPicker> canvasPicker = std::nullopt);

  const WexoCurvesConfiguration& configuration() const { return configuration_; }
  const std::vector<WexoCurve>& bands() const { return bands_; }
  const std::vector<WexoLevelsBand>& bandRows() const { return bandRows_; }
  const WexoLevelsBand& selectedBand() const { return selectedBand_; }
  WexoCurvesTool tool() const { return tool_; }
  std::optional<std::size_t> selectedKnot() const { return selectedKnot_; }
  bool previewEnabled() const { return previewEnabled_; }
  bool optionHeld() const { return optionHeld_; }
  const std::optional<std::string>& validationMessage() const { return validationMessage_; }
  WexoCurvesValues values() const { return {bands_, selectedBand_.index}; }

  // What the grid shows.
  WexoCurve currentKnots() const;
  WexoToneTable table() const { return curveTable(currentKnots()); }
  WexoToneTable beforeTable() const;
  std::vector<std::uint32_t> histogram() const;
  std::optional<WexoCurvePoint> readoutPoint() const;

  // Once, when first shown: the stored default preset over identity
  // curves, then a preview when the curves are not neutral.
  void appear(const platform::UserDefaults& defaults);

  // The grid's edits; the grid calls pushUndo once before each gesture.
  void pushUndo();
  void select(std::optional<std::size_t> knot);
  std::int64_t addKnot(std::int64_t input, std::int64_t output);
  std::int64_t moveKnot(std::size_t index, std::int64_t input, std::int64_t output);
  void removeKnot(std::size_t index);
  // The whole 256-entry table drawn so far.
  void applyPencil(const std::vector<std::uint8_t>& table);
  void setTool(WexoCurvesTool tool) { tool_ = tool; }

  // A field's text committed (Return or leaving it): a whole number, spaces
  // around it allowed; anything else is ignored.
  enum class Field { input, output };
  void commitNumberText(std::string_view text, Field field);
  void setSelectedInput(std::int64_t level);
  void setSelectedOutput(std::int64_t level);

  void smoothCurve();
  void autoCurve();
  void selectBand(std::int64_t index);
  void setPreviewEnabled(bool on);
  void setOptionHeld(bool held) { optionHeld_ = held; }

  bool canUndo() const;
  bool canRedo() const;
  void undo();
  void redo();

  static WexoPresetValues presetValues(const std::vector<WexoCurve>& bands);
  void applyPreset(const WexoPresetValues& values, bool recordUndo);

  // Load and Save on a chosen file; a failure's sentence shows under the grid.
  void loadCurves(const std::filesystem::path& path);
  void saveCurves(const std::filesystem::path& path);

  void confirm();
  void cancelOrReset();

  // The eyedroppers pick on the host's canvas: a pick adds to each colour
  // band (each band but a composite) a knot from the pixel's value in that
  // band's channel to 0 (black), 255 (white) or the mean of those values
  // (gray), as one undoable edit.
  bool hasCanvasPicker() const { return eyedroppers_.hasPicker(); }
  const std::optional<LevelsEyedropper>& armedEyedropper() const { return eyedroppers_.armed(); }
  // Arms `e`, or disarms it when it is the armed one; nothing without a picker.
  void selectEyedropper(LevelsEyedropper e);
  // False, with the alert sound, where nothing could be read.
  bool pick(LevelsEyedropper e, std::int64_t x, std::int64_t y);
  // When the dialog goes away: an armed eyedropper is disarmed.
  void disappear();
  // Told after every pick that changed the curves.
  void setPickObserver(std::function<void()> observer) { pickObserver_ = std::move(observer); }

 private:
  bool validate();
  void preview();
  void setCurrentKnots(const WexoCurve& knots);
  void restore(const WexoCurvesEditSnapshot& snapshot);
  bool bandIndexValid() const;

  WexoCurvesConfiguration configuration_;
  Closures closures_;
  std::vector<WexoCurve> bands_;
  std::vector<WexoLevelsBand> bandRows_;
  WexoLevelsBand selectedBand_;
  WexoCurvesTool tool_ = WexoCurvesTool::curve;
  std::optional<std::size_t> selectedKnot_;
  bool previewEnabled_ = true;
  bool optionHeld_ = false;
  std::optional<std::string> validationMessage_;
  std::vector<WexoCurvesEditSnapshot> undoStack_;
  std::vector<WexoCurvesEditSnapshot> redoStack_;
  WexoLevelsEyedroppers eyedroppers_;
  std::function<void()> pickObserver_;
  // The handler the picker holds; it checks the dialog is still there.
  std::shared_ptr<WexoCurvesDialog*> self_ = std::make_shared<WexoCurvesDialog*>(this);
};

}  // namespace brenlow
