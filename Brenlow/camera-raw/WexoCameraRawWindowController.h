#pragma once

// The camera-raw window: a modal dialog around the develop view, its tone
// curve editor and a footer with Cancel (Escape) and the confirm button
// (Return); it fills the view's Output ▸ Profile list. Confirm asks the view for the full-resolution
// develop behind the opening progress panel and hands it to the caller's
// develop handler; Cancel, Escape or closing the window give the handler
// one call without pixels, and a develop that lands after that is dropped.
// The same window opens without a footer, not modal, for a file bound to a
// raster document, into which it imports its develop as a new layer.

#include <QDialog>
#include <QImage>
#include <QPointer>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Brenlow/camera-raw/HeskCameraRawHost.h"

class QMenu;
class QPushButton;

namespace skiabridge {
class RasterSession;
}

namespace platform {
class SerialQueue;
}

namespace brenlow {

class HeskCurveNanoVGView;
class HeskScopeNanoVGView;
class HeskZoriVedEditView;
struct HeskDevelopState;
struct HeskDevelopedPixels;
struct HeskPresetEntry;

// The develop view's host: its close, choosers, develop changes, slots and
// histograms come here.
class WexoCameraRawWindowController : public QDialog, public HeskCameraRawHost {
 public:
  // Pixels null (and sizes 0) for a cancel, whose answer is ignored. True:
  // the develop is accepted and the window closes; false: it stays open.
  using DevelopHandler = std::function<bool(std::shared_ptr<const std::vector<std::uint8_t>> pixels,
                                            std::int64_t width, std::int64_t height, std::int64_t rowBytes,
                                            const std::vector<std::uint8_t>& icc)>;
  // How the window gets its full-resolution develop; the view's by default.
  using Developer = std::function<void(std::function<void(float)> progress,
                                       std::function<void(HeskDevelopedPixels)> completion)>;

  // Asked when Escape would discard a changed develop; true discards. A
  // question with Discard and Keep by default; tests answer it.
  static std::function<bool(QWidget* window)> confirm_discard;
  // Asked by the LUT menu's "Choose LUT…" for one .cube file; empty when
  // the user cancels. A file dialog by default; tests answer it.
  static std::function<std::string(QWidget* window)> choose_lut_file;
  // Asked by "Save Preset…" for the name, prefilled with `suggested`; none
  // when the user cancels. The Save Preset alert by default; tests answer it.
  static std::function<std::optional<std::string>(QWidget* window, const std::string& suggested)> ask_preset_name;

  static bool isAvailable() { return true; }
  static bool canDevelopURL(const std::filesystem::path& url);
  // The window for `url`, not shown yet; null for an empty URL or no handler.
  static WexoCameraRawWindowController* developURL(const std::filesystem::path& url, const std::string& confirmTitle,
                                                   DevelopHandler handler, QWidget* parent = nullptr);
  // Not modal and shown at once, bound to `model` (held weakly); null for
  // an empty URL.
  static WexoCameraRawWindowController* openURL(const std::filesystem::path& url,
                                                const std::shared_ptr<skiabridge::RasterSession>& model,
                                                QWidget* parent = nullptr);
  static void setOpeningProgress(double fraction, const std::string& status);
  static void dismissOpeningProgress();

  ~WexoCameraRawWindowController() override;

  // Fills Output ▸ Profile with sRGB and the installed RGB profiles and
  // starts on the one chosen last time; a summary for the log.
  std::string offerColorProfilesForOpen();
  void setKeepsOpeningProgressAfterConfirm(bool keep) { keepsOpeningProgress_ = keep; }
  void setDeveloper(Developer developer) { developer_ = std::move(developer); }
  // The name the opening progress panel shows instead of the file's.
  void setOpeningProgressName(const std::string& name) { openingProgressName_ = name; }
  void setEditorHeaderTitle(const std::string& title);

  // The filter road: the host document's profile as the one entry beside
  // the default (staged in a private temporary file), and its display
  // transform over the preview, as a 65-point lattice of N³ RGB floats or
  // built from the profile; an unusable lattice leaves the preview as it is.
  void setDocumentColorProfile(const std::vector<std::uint8_t>& icc, const std::string& name);
  void setDocumentDisplayLattice(const std::vector<float>* lattice);
  void setDocumentDisplayProfile(const std::vector<std::uint8_t>& icc);
  // Hiding the row selects the default entry.
  void setOutputProfileRowHidden(bool hidden);
  bool outputProfileRowHidden() const;
  const std::filesystem::path& stagedDocumentProfile() const { return documentICCFile_; }

  // The full develop as a new layer of the bound document; the completion
  // gets false and a sentence when there is none or the import failed.
  void importDevelopedPixelsWithCompletion(std::function<void(bool, const std::string&)> completion);

  // The develop view's settings dictionary, which a layer's non-destructive
  // effect keeps, and loading one back into the view.
  std::map<std::string, double> developSettings() const;
  void applyDevelopSettings(const std::map<std::string, double>& settings);

  void confirmDevelop();
  void cancelDevelop();

  bool implements(Method method) const override;
  // The view's close (Escape) is the window's Cancel: a changed develop asks first.
  void editViewDidClose(HeskZoriVedEditView&) override { reject(); }
  // A reset or an undo brings the curve editor along; a profile picked in
  // the panel is remembered for the next open.
  void editViewAdjustmentsChanged(HeskZoriVedEditView&) override;
  void editViewChooseLens(HeskZoriVedEditView&) override { chooseLens(); }
  void editViewChooseLUT(HeskZoriVedEditView&) override { chooseLUT(); }
  void editViewChoosePreset(HeskZoriVedEditView&) override { choosePreset(); }
  void editViewCurveFrameChanged(HeskZoriVedEditView&, QRect) override { layoutCurveOverlay(); }
  void editViewScopeFrameChanged(HeskZoriVedEditView&, QRect) override { layoutScopeOverlay(); }
  void editViewCurveHistograms(HeskZoriVedEditView&, const std::vector<float>& before,
                               const std::vector<float>& after) override;
  void editViewScopeHistogram(HeskZoriVedEditView&, const std::vector<std::uint8_t>& bitmap, int count) override;
  bool developInFlight() const { return developInFlight_; }
  bool developSettled() const { return developSettled_; }
  HeskZoriVedEditView* editView() const { return editView_; }
  HeskCurveNanoVGView* curveView() const { return curveView_; }
  HeskScopeNanoVGView* scopeView() const { return scopeView_; }
  QPushButton* doneButton() const { return doneButton_; }
  // The lens profile menu ("Automatic", then the catalogue's lenses by
  // maker), once built; null before.
  QMenu* lensMenu() const { return lensMenu_; }
  // What the lens profile button does: the menu, ticked for the current
  // choice, popped up over the view (built first when missing).
  void chooseLens();
  // What the LUT button does: "None", the recently applied tables whose
  // files exist and "Choose LUT…", ticked for the current table, popped up
  // over the view. The last menu built stays reachable until the next.
  void chooseLUT();
  QMenu* lutMenu() const { return lutMenu_; }
  // Gives the view the table at `path`; a table that loads goes to the
  // front of the recent list (at most 8, no duplicates), one that does not
  // beeps. A missing file beeps and changes nothing.
  void applyLUTAtPath(const std::string& path);
  // What the preset button does: the saved presets with thumbnails, newest
  // first (resting on one previews it after 120 ms; closing the menu puts
  // the develop back), "Save Preset…" and Manage ▸ Delete.
  void choosePreset();
  QMenu* presetMenu() const { return presetMenu_; }
  // The preset menu, built again (and the library warmed) only when the
  // preset folder's modification time moved since it was built.
  QMenu* presetMenuRebuildingIfStale();
  // Drops the menu so the next one is built afresh, and warms the library.
  void invalidatePresetMenu();
  // Reads the library on the preset queue, caching payloads and thumbnails;
  // each thumbnail reaches the menu's row for its file on the main thread,
  // while this window and its menu still exist.
  void warmPresetLibrary();
  // The queue the library is read on (tests wait for it).
  static platform::SerialQueue& presetLibraryQueue();
  // Saves the develop under a name (a preset of that name in any case is
  // replaced) with a 320-pixel develop as its thumbnail, once that is made
  // (at once, without one, before the full picture exists); false with a
  // beep when there is no name.
  bool savePreset(const std::string& name);

 protected:
  // Escape: with a changed develop, only after the user agrees to discard it.
  void reject() override;
  void done(int result) override;
  void closeEvent(QCloseEvent*) override;

 private:
  WexoCameraRawWindowController(const std::filesystem::path& url, const std::string& confirmTitle,
                                DevelopHandler handler, QWidget* parent, bool withFooter = true);
  void developLanded(const HeskDevelopedPixels& developed, const std::vector<std::uint8_t>& icc);
  // The editor back in front, as it was, after a develop that made no document.
  void returnAfterFailedDevelop();
  void windowWillClose();
  void layoutCurveOverlay();
  void layoutScopeOverlay();
  std::vector<std::uint8_t> takeOpenRoadProfileAssignment();
  void rememberOpenRoadProfileChoice();
  void restoreOpenRoadProfileSelection();
  void clearStagedProfile();
  // Builds the lens menu in the background unless it exists.
  void warmLensMenu();
  struct LensMenuData;
  void buildLensMenu(const LensMenuData& data);
  void refreshLensMenuTicks();
  void lensMenuItemPicked(const std::string& name);
  // Pops `menu` up at the pointer over the view, or at its centre when the
  // pointer is elsewhere.
  void popUpMenu(QMenu* menu);

  std::filesystem::path url_;
  DevelopHandler developHandler_;
  Developer developer_;
  HeskZoriVedEditView* editView_ = nullptr;
  HeskCurveNanoVGView* curveView_ = nullptr;
  HeskScopeNanoVGView* scopeView_ = nullptr;
  QPushButton* doneButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  bool developSettled_ = false;
  bool developInFlight_ = false;
  bool keepsOpeningProgress_ = false;
  bool closed_ = false;
  QWidget* footer_ = nullptr;
  bool openProfilesOffered_ = false;
  std::string openChosenProfileName_;
  std::string openingProgressName_;
  std::filesystem::path documentICCFile_;
  std::weak_ptr<skiabridge::RasterSession> model_;
  QMenu* lensMenu_ = nullptr;
  bool lensMenuShowWhenBuilt_ = false;
  QMenu* lutMenu_ = nullptr;
  QMenu* presetMenu_ = nullptr;
  // The preset folder's modification time when the menu was built; none
  // when it had none.
  std::optional<std::filesystem::file_time_type> presetMenuStamp_;
  // Writes the preset and its thumbnail (none when the snapshot is null);
  // false with a beep when the file cannot be written.
  bool writePreset(const std::string& name, const nlohmann::json& payload, const QImage& snapshot);
  QMenu* buildPresetMenuFromList(const std::vector<HeskPresetEntry>& list);
  void refreshPresetMenuTicks();
  void presetHovered(QAction* action);
  void presetMenuClosed();
  void applyPresetPicked(const std::filesystem::path& url, const std::string& name);
  // The develop and preset name from before the menu opened, while it is open.
  std::shared_ptr<const HeskDevelopState> presetHoverState_;
  std::string presetHoverName_;
  bool presetHoverActive_ = false;
  std::uint64_t presetHoverGeneration_ = 0;
};

}  // namespace brenlow
