#pragma once

// The Levels palette's model, one for the process. It edits the active
// layer of the bound window: a Levels adjustment layer previews live and
// stores its bands at the end of each gesture (one "Levels Layer" step when
// they changed); a pixel layer previews live and takes the Levels command at
// the end of each gesture, after which the palette is back at identity. The
// target is chosen afresh by every refresh; refreshes are dropped during a
// drag and skipped while the palette is hidden. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Brenlow/doc-manager/WexoRasterPaletteVM.h"
#include "Brenlow/models/adjustments/adjustment_records.h"
#include "Brenlow/models/dialogs/WexoLevelsDialog.h"

namespace brenlow {

// One level moved as the palette's handles and fields move it: black stays
// two below white, gray strictly between them, low at most high; gray
// follows gamma when black or white moves, gamma follows gray.
WexoAdjLevelsBandValue levelsBandWithLevel(WexoAdjLevelsBandValue band, LevelsControlField field, std::int32_t value);
// A stored band brought inside the palette's rules the same way, field by
// field, keeping its gamma where it is in range.
WexoAdjLevelsBandValue clampedLevelsBand(const WexoAdjLevelsBandValue& band);

class WexoLevelsVM : public WexoRasterPaletteVM {
 public:
  struct Target {
    enum class Kind { adjustment, none, pixel } kind = Kind::none;
    std::uint64_t layer = 0;
    bool operator==(const Target&) const = default;
  };

  static WexoLevelsVM& shared();
  WexoLevelsVM();

  WexoPublished<Target> target{*this, {}};
  WexoPublished<std::vector<std::string>> channelTitles{*this, {"Gray"}};
  WexoPublished<std::vector<std::vector<std::uint32_t>>> histograms{*this, {std::vector<std::uint32_t>(256, 0)}};
  WexoPublished<std::vector<WexoAdjLevelsBandValue>> bands{*this, {WexoAdjLevelsBandValue{}}};
  WexoPublished<std::int64_t> selectedBand{*this, 0};
  WexoPublished<std::string> targetLabel{*this, ""};
  bool hasMasterRow = false;
  bool isEditing = false;

  std::int64_t selectedIndex() const;
  WexoAdjLevelsBandValue displayedBand() const;
  std::vector<std::uint32_t> displayedHistogram() const;
  WexoLevelsValues currentValues() const;
  void selectBand(std::int64_t band);

  void setDoc(const std::shared_ptr<WexoWindowSession>& controller) override;
  void refresh() override;
  void refreshForced();
  bool stale() const { return stale_; }
  void clear();

  void setLevel(std::int32_t value, LevelsControlField field);
  void setGamma(std::int32_t hundredths);
  void preview();
  void commit();
  void reset();
  void newLayer();
  // A strip reported a position (the drag goes on) or its end. With
  // `showClipping` (Alt held) a black or white drag shows, instead of the
  // result, the pixels it clips.
  void dragChanged(LevelsControlField field, std::int32_t value, bool showClipping = false);
  bool clipPreviewShown() const { return clipping_; }
  void dragEnded();
  // Typed into a level or the gamma field; text that does not parse is ignored.
  void commitLevelText(LevelsControlField field, const std::string& text);
  void commitGammaText(const std::string& text);

  std::function<bool()> paletteVisible;
  std::function<void()> handKeyboardToDocument;

 private:
  void endClipPreview();
  bool stale_ = false;
  bool clipping_ = false;
};

}  // namespace brenlow
