/*
 * Runs a raw file through a develop view and settles the outcome with its caller exactly once.
 * Confirming captures the chosen output profile, hides the window, starts the asynchronous develop
 * and offers the pixels to the handler; a refusal or an empty result brings the editor back. The
 * ways out meet in windowWillClose, where developSettled_, developHandler_ and closed_ keep the
 * handler from being told of a cancel twice or after an accepted develop. Output profiles are
 * tracked by name in openChosenProfileName_, which ties together filling the list, saving the
 * preference and restoring the selection after a failure. The curve and scope editors are overlays
 * placed over frames that the view reports.
 */
#include "Brenlow/camera-raw/WexoCameraRawWindowController.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QPointer>
#include <QMessageBox>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

#include "Brenlow/camera-raw/HeskCurveNanoVGView.h"
#include "Brenlow/camera-raw/HeskDevelopControls.h"
#include "Brenlow/camera-raw/HeskScopeNanoVGView.h"
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"
#include "Brenlow/camera-raw/WexoOpeningProgressPanel.h"
#include "Brenlow/dialogs/image/profile_name_order.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/installed_profiles.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "platform/atomic_file.h"
#include "platform/log.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/user_defaults.h"
#include "platform/uuid.h"
#include "raster-engine/compositor/look_tables.h"
#include "raw/decode/korvi_raw.h"
#include "raw/raw_engine.h"

namespace brenlow {

namespace {

// This label is also an identifier: profiles are selected and compared by name, so another entry
// carrying the same text could not be told apart from the default. The code that fills the list
// therefore refuses such names.
constexpr const char* kDefaultProfile = "sRGB (default)";
constexpr const char* kOpenProfileKey = "WexoCameraRawOpenProfile";
constexpr const char* kHostLUTKey = "WexoCameraRawHostLUT";
constexpr const char* kHideProfileRowKey = "WexoCameraRawHideProfileRow";
constexpr int kLatticePoints = 65;
// 65 × 65 × 65 nodes with three channels make 823,875 floats, or 3,295,500 bytes with four-byte
// floats. A display lattice of another length is refused.
constexpr std::size_t kLatticeFloats = std::size_t(kLatticePoints) * kLatticePoints * kLatticePoints * 3;

void log_line(const std::string& text) { platform::log(platform::LogLevel::Info, "", "[Brenlow][Camera Raw] " + text); }

}  // namespace

bool WexoCameraRawWindowController::canDevelopURL(const std::filesystem::path& url) {
  return !url.empty() && korvi_raw_can_decode(url.c_str()) != 0;
}

// The caller gets a raw pointer to a window that deletes itself on close, so a pointer kept longer
// needs a guard such as QPointer. An empty confirm title becomes "OK".
WexoCameraRawWindowController* WexoCameraRawWindowController::developURL(const std::filesystem::path& url,
                                                                         const std::string& confirmTitle,
                                                                         DevelopHandler handler, QWidget* parent) {
  if (url.empty() || !handler) return nullptr;
  return new WexoCameraRawWindowController(url, confirmTitle.empty() ? "OK" : confirmTitle, std::move(handler),
                                           parent);
}

WexoCameraRawWindowController* WexoCameraRawWindowController::openURL(
    const std::filesystem::path& url, const std::shared_ptr<skiabridge::RasterSession>& model, QWidget* parent) {
  if (url.empty()) return nullptr;
  // With no handler, confirmDevelop returns at once and closing reports to nobody; the develop
  // leaves this window through importDevelopedPixelsWithCompletion instead.
  auto* window = new WexoCameraRawWindowController(url, {}, nullptr, parent, false);
  window->model_ = model;
  window->setWindowTitle(QString::fromStdString(url.filename().string()));
  window->setModal(false);
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

void WexoCameraRawWindowController::setOpeningProgress(double fraction, const std::string& status) {
  WexoOpeningProgressPanel::setProgress(fraction, status);
}

void WexoCameraRawWindowController::dismissOpeningProgress() { WexoOpeningProgressPanel::dismiss(); }

WexoCameraRawWindowController::WexoCameraRawWindowController(const std::filesystem::path& url,
                                                             const std::string& confirmTitle, DevelopHandler handler,
                                                             QWidget* parent, bool withFooter)
    : QDialog(parent), url_(url), developHandler_(std::move(handler)) {
  setWindowTitle(QString::fromStdString("Camera Raw — " + url.filename().string()));
  setModal(true);
  // Closing destroys the object, which is why the asynchronous callbacks in confirmDevelop hold a
  // QPointer rather than a bare this.
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumSize(760, 576);
  QPalette dark = palette();
  dark.setColor(QPalette::Window, QColor(18, 18, 18));
  dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
  setPalette(dark);
  setAutoFillBackground(true);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen) {
    const QRect visible = screen->availableGeometry();
    // Takes 84 percent of the available screen area with a lower bound: 1920 × 1080 gives 1613 ×
    // 907, while a width of 800 would give 672 and is raised to 760.
    const int w = std::max(760, std::min(int(std::lround(0.84 * visible.width())), visible.width()));
    const int h = std::max(520, std::min(int(std::lround(0.84 * visible.height())), visible.height()));
    resize(w, h);
  } else {
    resize(1400, 900);
  }

  editView_ = new HeskZoriVedEditView(url, this);
  // The wheels and the HSL graphs have no room in this window.
  editView_->setPanelRowsHidden(true);
  // The window saves and closes with its own buttons.
  editView_->setSaveFooterHidden(true);
  // Both overlays are children of the edit view, so the frames it reports can be used directly as
  // their geometry.
  scopeView_ = new HeskScopeNanoVGView(editView_);
  curveView_ = new HeskCurveNanoVGView(editView_);
  // A list with fewer than two values is not passed on, and the curve editor keeps the curve it
  // started with.
  if (editView_->toneCurvePoints().size() >= 2) curveView_->setCurvePoints(editView_->toneCurvePoints());
  // Intermediate drag steps reach the view with the second argument true, the finished edit with
  // false. The profile choice is looked at only on the finished edit, not on each step of the
  // drag.
  curveView_->onChanged = [this](const std::vector<float>& xy, bool final) {
    editView_->setToneCurvePoints(xy, !final);
    if (final) rememberOpenRoadProfileChoice();
  };
  editView_->setHost(this);
  // Once the develop is settled the message is dropped, so a late failure neither opens a warning
  // nor closes the window again. Otherwise the cancel after the warning gives the handler its call
  // without pixels.
  editView_->onUnreadable = [this](const std::string& sentence) {
    if (developSettled_) return;
    log_line(sentence);
    QMessageBox::warning(this, "Camera Raw", QString::fromStdString(sentence));
    cancelDevelop();
  };
  // The default route to the pixels; setDeveloper replaces it, and confirmDevelop goes through
  // this member without knowing which one is installed.
  developer_ = [this](std::function<void(float)> progress, std::function<void(HeskDevelopedPixels)> completion) {
    editView_->developedPixelsWithProgress(std::move(progress), std::move(completion));
  };

  auto* footer = new QWidget(this);
  footer->setFixedHeight(56);
  auto* row = new QHBoxLayout(footer);
  row->setContentsMargins(20, 0, 20, 0);
  doneButton_ = new QPushButton(QString::fromStdString(confirmTitle), footer);
  cancelButton_ = new QPushButton("Cancel", footer);
  // Both buttons share the width of the wider one plus 24, and at least 96: hints of 80 and 70
  // give 104 for both.
  const int w = std::max(96, std::max(doneButton_->sizeHint().width(), cancelButton_->sizeHint().width()) + 24);
  doneButton_->setFixedWidth(w);
  cancelButton_->setFixedWidth(w);
  doneButton_->setDefault(true);
  doneButton_->setAutoDefault(true);
  connect(doneButton_, &QPushButton::clicked, this, [this] { confirmDevelop(); });
  connect(cancelButton_, &QPushButton::clicked, this, [this] { cancelDevelop(); });
  row->addStretch(1);
  row->addWidget(cancelButton_);
  row->addSpacing(12);
  row->addWidget(doneButton_);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(editView_, 1);
  column->addWidget(footer);
  footer_ = footer;
  // The window bound to a document has no develop road to confirm.
  footer->setVisible(withFooter);
  editView_->setFocus();
  layoutScopeOverlay();
  warmLensMenu();
}

WexoCameraRawWindowController::~WexoCameraRawWindowController() {
  // The view outlives this body as a child widget: it must not reach a
  // half-destroyed host.
  editView_->setHost(nullptr);
  // Covers a window deleted without being closed: a handler still waiting gets its cancel call
  // here. After a normal close, closed_ makes this do nothing.
  windowWillClose();
  clearStagedProfile();
}

// Lists the host calls this window answers. A newly overridden host method needs its case here
// too, since the default answer is false.
bool WexoCameraRawWindowController::implements(Method method) const {
  switch (method) {
    case Method::didClose:
    case Method::adjustmentsChanged:
    case Method::chooseLens:
    case Method::chooseLUT:
    case Method::choosePreset:
    case Method::curveFrameChanged:
    case Method::scopeFrameChanged:
    case Method::curveHistograms:
    case Method::scopeHistogram:
      return true;
    default:
      return false;
  }
}

void WexoCameraRawWindowController::editViewAdjustmentsChanged(HeskZoriVedEditView&) {
  // A curve point being dragged is left alone, as replacing the points under the pointer would
  // disturb the drag. The comparison also skips the update when the editor already holds the
  // view's curve, as after its own edits.
  if (curveView_ && curveView_->dragPoint() < 0 && curveView_->curvePoints() != editView_->toneCurvePoints())
    curveView_->setCurvePoints(editView_->toneCurvePoints());
  rememberOpenRoadProfileChoice();
}

void WexoCameraRawWindowController::editViewCurveHistograms(HeskZoriVedEditView&, const std::vector<float>& before,
                                                            const std::vector<float>& after) {
  if (curveView_) curveView_->updateHistogramBefore(before, after);
}

void WexoCameraRawWindowController::editViewScopeHistogram(HeskZoriVedEditView&,
                                                           const std::vector<std::uint8_t>& bitmap, int count) {
  if (!scopeView_) return;
  // The bitmap must hold count × count pixels of four bytes, so a count of 128 needs at least
  // 65,536 bytes. Anything shorter, or a count of zero or less, clears the scope instead of
  // reading past the data.
  if (!bitmap.empty() && count > 0 && bitmap.size() >= std::size_t(count) * count * 4) {
    scopeView_->updateHistogram(bitmap.data(), count, count);
    const auto [u, v] = editView_->cameraWBMarkerUV();
    scopeView_->setWBMarker(float(u), float(v), true);
  } else {
    scopeView_->updateHistogram(nullptr, 0, 0);
  }
}

void WexoCameraRawWindowController::setEditorHeaderTitle(const std::string& title) { editView_->setHeaderTitle(title); }

// The file goes first because the non-recursive remove can delete its folder only once that is
// empty. Errors are ignored, and emptying the path turns a second call into a no-op.
void WexoCameraRawWindowController::clearStagedProfile() {
  if (documentICCFile_.empty()) return;
  std::error_code ec;
  std::filesystem::remove(documentICCFile_, ec);
  std::filesystem::remove(documentICCFile_.parent_path(), ec);
  documentICCFile_.clear();
}

void WexoCameraRawWindowController::setOutputProfileRowHidden(bool hidden) {
  editView_->setOutputProfileRowHidden(hidden);
}

bool WexoCameraRawWindowController::outputProfileRowHidden() const { return editView_->outputProfileRowHidden(); }

void WexoCameraRawWindowController::setDocumentColorProfile(const std::vector<std::uint8_t>& icc,
                                                            const std::string& name) {
  if (icc.size() < 128) return;
  const std::string label = name.empty() ? std::string("Document profile") : name;
  // An entry named like the default could not be selected apart from it, so such a profile is not
  // staged.
  if (label == kDefaultProfile) return;
  std::filesystem::path folder;
  std::string why;
  const std::filesystem::path file =
      platform::make_private_temp_dir("korvi-camera-raw", &folder, &why)
          ? folder / ("BrenlowCameraRaw-" + platform::random_uuid_text() + ".icc")
          : std::filesystem::path();
  if (file.empty() ||
      !platform::write_file_atomically(file, std::string_view(reinterpret_cast<const char*>(icc.data()), icc.size()),
                                       &why)) {
    // A failed staging removes its own new folder and returns before the earlier profile is
    // touched, so an entry offered before stays usable.
    if (!folder.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    }
    log_line("the document's profile could not be staged for the module");
    return;
  }
  // The old file is removed only after the new one is completely written; documentICCFile_ then
  // owns the new file until the next staging or the destructor.
  clearStagedProfile();
  documentICCFile_ = file;
  // Turns off the open-road bookkeeping: a document's profile is then neither stored as the
  // preference for later opens nor taken as a separate assignment on confirm.
  openProfilesOffered_ = false;
  // Names and paths are parallel lists, and an empty path marks the default entry.
  editView_->outputProfiles().setColorProfileNames({kDefaultProfile, label}, {"", file.string()});
}

// Checks the lattice before the view gets it. Each refusal hands the view an empty table, which
// also clears a lattice set earlier, so a bad update cannot leave a stale transform in place.
void WexoCameraRawWindowController::setDocumentDisplayLattice(const std::vector<float>* lattice) {
  const bool useLUT = platform::UserDefaults::shared().get_bool(kHostLUTKey, true);
  const bool hideRow = platform::UserDefaults::shared().get_bool(kHideProfileRowKey, true);
  const std::size_t bytes = lattice ? lattice->size() * sizeof(float) : 0;
  log_line(std::string("filter display: host LUT ") + (useLUT ? "ON" : "off") + ", Output ▸ Profile row " +
           (hideRow ? "hidden" : "shown") + " (" + std::to_string(bytes) + " lattice bytes, " +
           std::to_string(kLatticeFloats * sizeof(float)) + " expected)");
  // The row's visibility is applied before the lattice is judged, so it follows the preference
  // even when the lattice is refused.
  setOutputProfileRowHidden(hideRow);
  if (!useLUT || !lattice) {
    editView_->setHostDisplayLUT({}, 0);
    return;
  }
  if (lattice->size() != kLatticeFloats) {
    log_line("the canvas's display lattice is " + std::to_string(bytes) + " bytes, not " +
             std::to_string(kLatticeFloats * sizeof(float)) + " — the preview shows the develop untransformed");
    editView_->setHostDisplayLUT({}, 0);
    return;
  }
  // The first sample seeds both bounds, so a range of 0.2 to 0.9 is logged as such and not as
  // starting from the initial 0. A NaN or infinity ends the scan and resets both to 0, keeping it
  // out of the figures.
  float low = 0, high = 0;
  bool finite = true;
  for (std::size_t i = 0; i < lattice->size(); ++i) {
    const float v = (*lattice)[i];
    if (!std::isfinite(v)) {
      finite = false;
      low = high = 0;
      break;
    }
    low = i == 0 ? v : std::min(low, v);
    high = i == 0 ? v : std::max(high, v);
  }
  log_line("display lattice 65³: samples " + platform::format_fixed(low, 4) + " … " + platform::format_fixed(high, 4) +
           (finite ? "" : " (NOT FINITE)"));
  // A largest sample of 1/255, about 0.0039, or less would paint the preview practically black. A
  // lattice peaking at 0.003 is refused, one peaking at 0.5 is accepted.
  if (!finite || high <= 1.0f / 255.0f) {
    log_line("that lattice maps everything to black (or is not a number) — REFUSED; the preview shows the develop "
             "untransformed");
    editView_->setHostDisplayLUT({}, 0);
    return;
  }
  editView_->setHostDisplayLUT(*lattice, kLatticePoints);
}

// Builds the lattice from the profile and passes it through setDocumentDisplayLattice, failures
// included (as null), so the preferences and the row's visibility are applied on each path.
void WexoCameraRawWindowController::setDocumentDisplayProfile(const std::vector<std::uint8_t>& icc) {
  if (icc.size() <= 131) {
    setDocumentDisplayLattice(nullptr);
    return;
  }
  photodoc::Lut3D lut;
  std::string why;
  // The cube must span exactly 0 to 1 on each axis: only its samples are passed on, so another
  // domain would be lost and the samples read at the wrong positions.
  if (!photodoc::display_profile_transform(icc.data(), icc.size(), nullptr, kLatticePoints, "", &lut, &why) ||
      lut.size != std::uint32_t(kLatticePoints) || lut.data.size() != kLatticeFloats || lut.domain_min[0] != 0 ||
      lut.domain_min[1] != 0 || lut.domain_min[2] != 0 || lut.domain_max[0] != 1 || lut.domain_max[1] != 1 ||
      lut.domain_max[2] != 1) {
    log_line("the document's display profile could not be turned into a display lattice (" + why +
             ") — the preview shows the develop untransformed");
    setDocumentDisplayLattice(nullptr);
    return;
  }
  setDocumentDisplayLattice(&lut.data);
}

// The completion can run before this returns, when the document is already gone. Otherwise it runs
// when the develop ends, and the callback captures copies rather than this, so it does not depend
// on the window still existing.
void WexoCameraRawWindowController::importDevelopedPixelsWithCompletion(
    std::function<void(bool, const std::string&)> completion) {
  if (!completion) return;
  if (!model_.lock()) {
    completion(false, "There is no document to import into.");
    return;
  }
  const std::weak_ptr<skiabridge::RasterSession> model = model_;
  const std::string name = url_.filename().empty() ? std::string("Camera Raw") : url_.filename().string();
  editView_->developedPixelsWithCompletion([model, name, completion](HeskDevelopedPixels developed) {
    if (!developed.pixels || developed.width <= 0 || developed.height <= 0) {
      completion(false, "The develop could not be completed.");
      return;
    }
    // The document is locked again because it may have been closed during the develop; the strong
    // pointer then keeps it alive through the import.
    const std::shared_ptr<skiabridge::RasterSession> target = model.lock();
    if (!target) {
      completion(false, "There is no document to import into.");
      return;
    }
    std::string why;
    const std::uint64_t layer = target->smartObjects().importCameraRawPixels(
        *developed.pixels, developed.width, developed.height, developed.rowBytes, developed.icc, &name, &why);
    // Layer id 0 means failure. The importer's reason is passed on when it gave one, otherwise a
    // general sentence.
    completion(layer != 0, layer != 0 ? std::string() : why.empty() ? "The develop could not be imported." : why);
  });
}

void WexoCameraRawWindowController::layoutScopeOverlay() {
  if (scopeView_ && editView_) {
    const QRect frame = editView_->scopeFrame();
    // A frame whose shorter side is under 16 pixels hides the scope: 200 × 15 is hidden, 200 × 16
    // is shown.
    scopeView_->setVisible(std::min(frame.width(), frame.height()) >= 16);
    scopeView_->setGeometry(frame);
  }
  layoutCurveOverlay();
}

void WexoCameraRawWindowController::layoutCurveOverlay() {
  if (!curveView_ || !editView_) return;
  const QRect frame = editView_->curveFrame(), shown = editView_->curveShownPart();
  curveView_->setVisible(std::min(frame.width(), frame.height()) >= 16 && !shown.isEmpty());
  // The overlay keeps its full frame even when partly scrolled away, so its curve is not rescaled,
  // and a mask cuts it to the visible part. Masks use the overlay's own coordinates: with the
  // frame at (10, 100) and the visible part starting at (10, 140), the mask starts at (0, 40).
  curveView_->setGeometry(frame);
  // Partly scrolled into view, the editor shows only the part in the panel.
  if (shown == frame) curveView_->clearMask();
  else if (!shown.isEmpty()) curveView_->setMask(QRegion(shown.translated(-frame.topLeft())));
}

std::string WexoCameraRawWindowController::offerColorProfilesForOpen() {
  const std::vector<skiabridge::WexoDivuzICCProfileInfo> installed = skiabridge::installed_rgb_profiles(profile_name_order());
  std::vector<std::string> names{kDefaultProfile}, paths{""};
  // The system's profiles, then the user's, each group after a separator
  // (an empty name over the path "-").
  std::size_t counts[2] = {0, 0};
  // Two passes over the same list keep its order within each group; the flag doubles as the index
  // into counts, 0 for system and 1 for user.
  for (bool user : {false, true}) {
    for (const auto& p : installed) {
      // Entries with an empty name or path are skipped because those values carry meaning in the
      // lists: an empty path is the default and an empty name a separator.
      if (p.user != user || p.name.empty() || p.path.empty() || p.name == kDefaultProfile) continue;
      // The separator is added with the first entry of a group, so a group without profiles leaves
      // no stray line.
      if (counts[user] == 0) {
        names.emplace_back();
        paths.emplace_back("-");
      }
      names.push_back(p.name);
      paths.push_back(p.path);
      ++counts[user];
    }
  }
  HeskOutputProfiles& profiles = editView_->outputProfiles();
  profiles.setColorProfileNames(names, paths);
  openProfilesOffered_ = true;
  openChosenProfileName_.clear();
  std::string starting = kDefaultProfile;
  const std::string remembered = platform::UserDefaults::shared().get_string(kOpenProfileKey, "");
  // A camera-raw XMP's profile, byte for byte, names the file's own output
  // profile; one not offered leaves the remembered choice.
  const std::optional<std::string>& named = editView_->controls().initialCameraProfile();
  // The search starts after the default entry. Callers rule out empty names first, since an empty
  // one would match a separator.
  const auto offered = [&](const std::string& name) {
    return name != kDefaultProfile && std::find(names.begin() + 1, names.end(), name) != names.end();
  };
  // The file's own profile wins over the remembered one. Recording it in openChosenProfileName_
  // without writing the preference means the next change check sees nothing new, so merely opening
  // this file does not alter the choice for later files.
  if (named && !named->empty() && offered(*named) && profiles.selectProfileNamed(*named)) {
    starting = *named;
    openChosenProfileName_ = *named;
  } else if (!remembered.empty() && remembered != kDefaultProfile) {
    if (offered(remembered) && profiles.selectProfileNamed(remembered)) {
      starting = remembered;
      openChosenProfileName_ = remembered;
    } else {
      log_line("the remembered Output ▸ Profile “" + remembered +
               "” is not installed any more — the popup starts on “sRGB (default)”");
    }
  }
  const std::string summary = std::to_string(counts[0] + counts[1]) + " profile(s) offered (" +
                              std::to_string(counts[0]) + " system, 0 bundled, " + std::to_string(counts[1]) +
                              " user), starting on “" + starting + "”";
  log_line("Output ▸ Profile: " + summary);
  return summary;
}

// Called after edits and before a confirm, so it compares with the last known choice and writes
// only on a difference. It stays out while the row is hidden or the list was not filled by
// offerColorProfilesForOpen.
void WexoCameraRawWindowController::rememberOpenRoadProfileChoice() {
  if (!editView_ || !openProfilesOffered_ || editView_->outputProfileRowHidden()) return;
  const HeskOutputProfiles& profiles = editView_->outputProfiles();
  const std::string path = profiles.selectedProfilePath(), name = profiles.selectedProfileName();
  // The default has an empty path and is represented by an empty string; choosing it removes the
  // stored preference below.
  const std::string choice = !path.empty() && !name.empty() ? name : std::string();
  if (choice == openChosenProfileName_) return;
  openChosenProfileName_ = choice;
  if (!choice.empty()) {
    platform::UserDefaults::shared().set(kOpenProfileKey, choice);
  } else {
    platform::UserDefaults::shared().remove(kOpenProfileKey);
  }
  log_line("Output ▸ Profile is now “" + (choice.empty() ? std::string(kDefaultProfile) : choice) +
           "” — remembered for the next open");
}

// Undoes the switch to the default made by takeOpenRoadProfileAssignment, so a failed or refused
// develop leaves the user's choice selected.
void WexoCameraRawWindowController::restoreOpenRoadProfileSelection() {
  if (!openProfilesOffered_ || !editView_ || openChosenProfileName_.empty()) return;
  editView_->outputProfiles().selectProfileNamed(openChosenProfileName_);
}

// Returns the chosen profile's bytes and moves the selection to the default before the develop
// starts. An empty result means no separate assignment, and developLanded then uses the profile
// delivered with the pixels.
std::vector<std::uint8_t> WexoCameraRawWindowController::takeOpenRoadProfileAssignment() {
  if (!openProfilesOffered_ || !editView_ || editView_->outputProfileRowHidden()) return {};
  // Records the choice before the selection moves below; restoreOpenRoadProfileSelection needs
  // that name later.
  rememberOpenRoadProfileChoice();
  HeskOutputProfiles& profiles = editView_->outputProfiles();
  const std::string path = profiles.selectedProfilePath(), name = profiles.selectedProfileName();
  if (path.empty()) return {};
  std::vector<std::uint8_t> bytes;
  // The read is capped at kHeskOutputProfileMaxBytes, and fewer than 132 bytes count as
  // unreadable. On failure the selection is left on the chosen profile.
  if (!platform::read_file(path, &bytes, nullptr, kHeskOutputProfileMaxBytes) || bytes.size() <= 131) {
    log_line("the chosen profile “" + name + "” could not be read (" + path +
             ") — the document is tagged the way the module tags the develop");
    return {};
  }
  // The develop comes out in its own default space, only tagged with the
  // chosen profile.
  profiles.selectProfileNamed(kDefaultProfile);
  log_line("the develop will be tagged “" + name + "” (" + std::to_string(bytes.size()) +
           " ICC bytes); the module hands over its own numbers, unconverted");
  return bytes;
}

namespace {

// The chosen output profile's name travels as its UTF-8 bytes, a list like
// the others, so that a re-edited effect develops into the same profile.
constexpr const char* kProfileNameKey = "cr.profileName.";

}  // namespace

std::map<std::string, double> WexoCameraRawWindowController::developSettings() const {
  if (!editView_) return {};
  std::map<std::string, double> out = editView_->controls().settings();
  const HeskOutputProfiles& profiles = editView_->outputProfiles();
  // Index 0 is the default and is written as an empty name, which applyDevelopSettings maps back
  // to index 0.
  const std::string name = profiles.selectedIndex() > 0 ? profiles.selectedProfileName() : std::string();
  HeskWriteSettingsText(out, kProfileNameKey, name);
  return out;
}

// A missing profile entry leaves the current selection alone, while an empty stored name selects
// the default. The remaining settings are applied even when the profile cannot be.
void WexoCameraRawWindowController::applyDevelopSettings(const std::map<std::string, double>& settings) {
  if (!editView_ || settings.empty()) return;
  editView_->controls().applySettings(settings);
  const std::optional<std::string> stored = HeskReadSettingsText(settings, kProfileNameKey);
  if (!stored || editView_->outputProfileRowHidden()) return;
  HeskOutputProfiles& profiles = editView_->outputProfiles();
  const std::string& name = *stored;
  const std::vector<std::string>& names = profiles.names();
  // A name no longer in the list keeps the present selection and is only logged.
  if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
    log_line("the effect's output profile “" + name + "” is not offered any more — the develop stays in “" +
             profiles.selectedProfileName() + "”");
    return;
  }
  if (name.empty())
    profiles.selectProfileIndex(0);
  else
    profiles.selectProfileNamed(name);
  rememberOpenRoadProfileChoice();
}

// Starts the develop and returns; the result arrives in developLanded. A second press during a
// develop, or one after the window has settled, does nothing.
void WexoCameraRawWindowController::confirmDevelop() {
  if (developSettled_ || developInFlight_ || !developHandler_) return;
  developInFlight_ = true;
  // Must come before developer_ is called, because it switches the view to the default profile
  // that the develop is to use.
  const std::vector<std::uint8_t> assigned = takeOpenRoadProfileAssignment();
  doneButton_->setEnabled(false);
  cancelButton_->setEnabled(false);
  editView_->showTransientStatus("Developing…");
  log_line("confirm: asking the module for the full-resolution develop");
  // The window can be cancelled and destroyed from the progress panel while the develop still
  // runs; the callbacks then find a null pointer and do nothing.
  QPointer<WexoCameraRawWindowController> weak(this);
  WexoOpeningProgressPanel::showForFilename(
      openingProgressName_.empty() ? url_.filename().string() : openingProgressName_, [weak] {
    if (weak) weak->cancelDevelop();
  });
  WexoOpeningProgressPanel::setProgress(0.02, "Developing…");
  hide();
  developer_(
      [weak](float fraction) {
        // The develop fills the bar from 0.02 to 0.70, so a fraction of 0.5 shows 0.36;
        // developLanded continues at 0.72. After settling, progress is ignored so that it cannot
        // touch a panel already dismissed or in use by someone else.
        if (weak && !weak->developSettled_) WexoOpeningProgressPanel::setProgress(0.02 + 0.68 * fraction, "Developing…");
      },
      [weak, assigned](HeskDevelopedPixels developed) {
        if (weak) weak->developLanded(developed, assigned);
      });
}

void WexoCameraRawWindowController::developLanded(const HeskDevelopedPixels& developed,
                                                  const std::vector<std::uint8_t>& assigned) {
  // The flag and the buttons are reset before the outcome is examined, so the editor is usable
  // again on the paths that bring it back.
  developInFlight_ = false;
  doneButton_->setEnabled(true);
  cancelButton_->setEnabled(true);
  if (developSettled_ || !developHandler_) {
    log_line("confirm: the develop landed after the window was closed — dropped");
    return;
  }
  if (!developed.pixels || developed.width <= 0 || developed.height <= 0) {
    log_line("confirm: the module returned no pixels");
    // The editor comes back before the warning opens, so the message has a visible parent instead
    // of the hidden window.
    returnAfterFailedDevelop();
    log_line("The develop could not be completed.");
    QMessageBox::warning(this, "Camera Raw", "The develop could not be completed.");
    return;
  }
  log_line("confirm: " + std::to_string(developed.width) + " × " + std::to_string(developed.height) + " px, " +
           std::to_string(developed.rowBytes) + " bytes/row — offering it to the host");
  WexoOpeningProgressPanel::setProgress(0.72, "Preparing document…");
  // Without a chosen profile the develop's own, sRGB.
  const std::vector<std::uint8_t>& icc = assigned.empty() ? developed.icc : assigned;
  // Calling a copy keeps the callable alive until it returns, even if developHandler_ is emptied
  // in the meantime.
  DevelopHandler handler = developHandler_;
  if (handler(developed.pixels, developed.width, developed.height, developed.rowBytes, icc)) {
    // Settling before close() keeps windowWillClose from following the accepted pixels with a
    // cancel call.
    developSettled_ = true;
    developHandler_ = nullptr;
    if (!keepsOpeningProgress_) WexoOpeningProgressPanel::dismiss();
    close();
  } else {
    // The handler is kept after a refusal, so the user can change something and confirm again.
    log_line("confirm: the host REFUSED the develop — the editor stays open");
    returnAfterFailedDevelop();
  }
}

void WexoCameraRawWindowController::returnAfterFailedDevelop() {
  WexoOpeningProgressPanel::dismiss();
  restoreOpenRoadProfileSelection();
  editView_->showTransientStatus({});
  show();
  raise();
  activateWindow();
}

// Closes without the discard question, because closeEvent sets closed_ before the base class
// reaches reject. A develop in flight is not stopped; its result is dropped when it arrives.
void WexoCameraRawWindowController::cancelDevelop() {
  if (developInFlight_) log_line("cancel pressed while a develop was in flight — leaving anyway");
  close();
}

std::function<bool(QWidget* window)> WexoCameraRawWindowController::confirm_discard;

void WexoCameraRawWindowController::reject() {
  // The question appears only for a window that is still open, unsettled and has changed controls.
  // The closed_ test matters because QDialog::closeEvent itself calls reject, which would
  // otherwise ask in the middle of closing.
  if (!closed_ && !developSettled_ && editView_ && !editView_->controls().atRest()) {
    // An installed confirm_discard replaces the message box. In the box Cancel is the default
    // button, so pressing Return keeps the edits.
    const bool discard =
        confirm_discard ? confirm_discard(this)
                        : QMessageBox::question(this, "Camera Raw", "Discard the changes to this develop?",
                                                QMessageBox::Discard | QMessageBox::Cancel,
                                                QMessageBox::Cancel) == QMessageBox::Discard;
    if (!discard) return;
  }
  QDialog::reject();
}

void WexoCameraRawWindowController::done(int result) {
  // Escape (reject) and Return go through the road, not straight to a close.
  if (result == QDialog::Rejected && !closed_) {
    // Settles with the handler before the base class hides the dialog, since a rejection by Escape
    // does not start from closeEvent.
    windowWillClose();
  }
  QDialog::done(result);
}

void WexoCameraRawWindowController::closeEvent(QCloseEvent* event) {
  windowWillClose();
  QDialog::closeEvent(event);
}

// The single place where an unanswered handler learns of a cancel. It is reached from closeEvent,
// done and the destructor, and closed_ is set first so that repeated or nested calls return at
// once.
void WexoCameraRawWindowController::windowWillClose() {
  if (closed_) return;
  closed_ = true;
  if (!developSettled_ && developHandler_) {
    WexoOpeningProgressPanel::dismiss();
    // The handler is moved out and the window marked settled before the call, so code running
    // inside it finds nothing left to confirm. The explicit null is needed because a moved-from
    // std::function has an unspecified state.
    DevelopHandler handler = std::move(developHandler_);
    developHandler_ = nullptr;
    developSettled_ = true;
    handler(nullptr, 0, 0, 0, {});
  }
  developSettled_ = true;
  developHandler_ = nullptr;
  // After an accepted develop with keepsOpeningProgress_ set, the panel stays up for the caller to
  // update or dismiss; a cancel has already dismissed it above.
  if (!keepsOpeningProgress_) WexoOpeningProgressPanel::dismiss();
}

}  // namespace brenlow
