#pragma once

// The Arbitrary Map dialog's state and rules: the maps being drawn (the
// opening configuration kept for Reset), the selected band, the X/Y
// readout, Smooth, the band's Reset, Load and Save of map files, the
// Preview switch and the validation sentence. It hands maps to its opener's
// closures and never touches a document. Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/adjustments/adjustment_records.h"

namespace brenlow {

class WexoArbitraryMapDialog {
 public:
  struct Closures {
    std::function<void(const WexoArbitraryMapValues&)> onPreview;
    std::function<void()> onResetPreview;
    std::function<void(const WexoArbitraryMapValues&)> onApply;
    std::function<void()> onCancel;
  };
  // Map files read no further than this: a 1,024-byte file and one more
  // byte, so that a longer file is refused by its length before it is read.
  static constexpr std::size_t kMaxMapFileBytes = 1025;

  WexoArbitraryMapDialog(WexoArbitraryMapConfiguration configuration, Closures closures);

  const WexoArbitraryMapConfiguration& configuration() const { return configuration_; }
  const WexoArbitraryMapConfiguration& current() const { return current_; }
  const std::vector<std::uint8_t>& selectedMap() const { return current_.maps.map(current_.selectedBand); }
  bool previewEnabled() const { return previewEnabled_; }
  const std::optional<std::string>& validationMessage() const { return validationMessage_; }
  bool optionHeld() const { return optionHeld_; }
  void setOptionHeld(bool held) { optionHeld_ = held; }

  // "Master", then "Red", "Green", "Blue" with colour bands.
  std::vector<std::string> channelTitles() const;
  std::int64_t selectedBandIndex() const { return static_cast<std::int64_t>(current_.selectedBand); }
  // 0…3; other indexes are ignored.
  void selectBandIndex(std::int64_t index);
  void selectBand(ArbitraryMapPanelBand band);

  // The pointer over the editor: the readout only, no preview.
  void updateLevels(std::optional<ArbitraryMapPoint> point);
  // One pencil segment, then the preview.
  void drawCanvasLine(ArbitraryMapCanvasPoint from, ArbitraryMapCanvasPoint to);
  void setPreviewEnabled(bool enabled);
  // OK: the maps to onApply when they are valid.
  void apply();
  // Cancel, or with Alt held Reset to the opening state.
  void cancelOrReset();
  // The footer's "Reset": the selected band back to identity.
  void resetSelectedBand();
  void smoothSelectedBand();
  // Load... and Save... on a chosen file; a failure's sentence shows in place.
  void loadMapFile(const std::filesystem::path& path);
  void saveMapFile(const std::filesystem::path& path);

  // The extra footer buttons, in order.
  static const std::vector<std::string>& footerButtons();

 private:
  bool validateCurrent();
  void pushPreview();
  void fail(const std::string& sentence) { validationMessage_ = sentence; }

  WexoArbitraryMapConfiguration configuration_;
  Closures closures_;
  WexoArbitraryMapConfiguration current_;
  bool previewEnabled_ = true;
  std::optional<std::string> validationMessage_;
  bool optionHeld_ = false;
};

}  // namespace brenlow
