#pragma once

// The option view below a raster save panel: the preview plate and the save
// information, the format pop-up and the chosen format's options (quality,
// lossless, gain map, bit depth, log transfer, Color Proof bake). Every
// change is stored in the user defaults at once, where the writer reads it
// when the panel is confirmed; cancelling the panel keeps the changes. The
// panel is the QFileDialog the view is installed in, found when needed: a
// view not (or no longer) in a panel skips the panel's part silently.
// Main thread only.

#include <QObject>
#include <QPointer>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzSaveFormat.h"
#include "SkiaBridge/divuz_save_options.h"

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QSlider;
class QWidget;

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

class WexoDivuzSavePreviewView;

class WexoDivuzQualityAccessory : public QObject {
 public:
  using FormatChange = std::function<void(const skiabridge::WexoDivuzSaveFormat&)>;

  WexoDivuzQualityAccessory(std::vector<skiabridge::WexoDivuzSaveFormat> formats,
                            const std::optional<std::string>& selectedType,
                            const std::shared_ptr<skiabridge::RasterSession>& model,
                            const std::filesystem::path& file, FormatChange onFormatChange);
  ~WexoDivuzQualityAccessory() override;

  // The root view; the caller hands it to the panel and keeps owning it.
  QWidget* view() const { return view_.get(); }
  const std::optional<skiabridge::WexoDivuzSaveFormat>& currentFormat() const { return current_; }
  bool proofChangesPixels() const { return proof_changes_pixels_; }

  void apply_format(const skiabridge::WexoDivuzSaveFormat& row, bool renameExtension);
  void refresh_readout();

  // The controls' actions.
  void format_changed();
  void quality_changed();
  void lossless_changed();
  void gain_map_changed();
  void depth_changed();
  void log_changed();
  void bake_changed();

  // The stored quality as a slider level (halves away from zero).
  static int stored_level();

  QComboBox* formatPopup = nullptr;
  QSlider* slider = nullptr;
  QLabel* readout = nullptr;
  QWidget* qualityRow = nullptr;
  QCheckBox* losslessCheck = nullptr;
  QWidget* losslessRow = nullptr;
  QCheckBox* gainMapCheck = nullptr;
  QLabel* gainMapNote = nullptr;
  QWidget* gainMapRow = nullptr;
  QComboBox* depthPopup = nullptr;
  QWidget* depthRow = nullptr;
  QCheckBox* logCheck = nullptr;
  QWidget* logRow = nullptr;
  QCheckBox* bakeCheck = nullptr;
  QLabel* bakeNote = nullptr;
  QWidget* bakeRow = nullptr;
  WexoDivuzSavePreviewView* previewPlate = nullptr;
  QLabel* infoLabel = nullptr;

 private:
  QFileDialog* panel() const;
  bool eventFilter(QObject* watched, class QEvent* event) override;

  std::unique_ptr<QWidget> view_;
  std::optional<skiabridge::WexoDivuzProofBake::Active> active_proof_;
  bool proof_changes_pixels_ = false;
  std::vector<skiabridge::WexoDivuzSaveFormat> formats_;
  FormatChange on_format_change_;
  std::optional<skiabridge::WexoDivuzSaveFormat> current_;
  std::weak_ptr<skiabridge::RasterSession> model_;
  bool filling_ = false;
  // The panel whose "Files of type" choice the format pop-up follows.
  QPointer<QFileDialog> followed_panel_;
};

}  // namespace brenlow
