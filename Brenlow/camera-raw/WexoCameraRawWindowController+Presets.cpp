// The camera-raw window's presets: the menu of the preset library with its
// pictures, hovering for a look, applying and saving.

#include "Brenlow/camera-raw/WexoCameraRawWindowController.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QTimer>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "Brenlow/camera-raw/HeskDevelopControls.h"
#include "Brenlow/camera-raw/HeskDevelopPresets.h"
#include "Brenlow/camera-raw/HeskPresetThumbnails.h"
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"
#include "Brenlow/camera-raw/WexoSavePresetAlert.h"
#include "platform/log.h"
#include "platform/main_queue.h"
#include "platform/serial_queue.h"

namespace brenlow {

// No value means the question was cancelled, and nothing is saved.
std::function<std::optional<std::string>(QWidget*, const std::string&)>
    WexoCameraRawWindowController::ask_preset_name = [](QWidget* window, const std::string& suggested) {
      return WexoSavePresetAlert::ask(window, suggested);
    };

namespace {

// The folder's time of last change, or no value when it can't be read, for instance because the
// folder does not exist yet.
std::optional<std::filesystem::file_time_type> folder_stamp(const std::filesystem::path& folder) {
  std::error_code ec;
  const std::filesystem::file_time_type stamp = std::filesystem::last_write_time(folder, ec);
  if (ec) return std::nullopt;
  return stamp;
}

QIcon preset_icon(const QImage& image) { return QIcon(QPixmap::fromImage(image)); }

// Rows whose pictures are 40 points on their longer side, not the style's
// small icons.
class PresetMenuStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_SmallIconSize) return 40;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

}  // namespace

// One queue shared by every window, so their library readings run one after another.
platform::SerialQueue& WexoCameraRawWindowController::presetLibraryQueue() {
  static auto* queue = new platform::SerialQueue("camera-raw presets");
  return *queue;
}

// Gives the kept menu while the folder's stamp is unchanged, else builds a new one. Two missing
// stamps compare equal, so without a folder the menu with no presets is kept until the folder
// appears.
QMenu* WexoCameraRawWindowController::presetMenuRebuildingIfStale() {
  const std::optional<std::filesystem::file_time_type> stamp = folder_stamp(HeskPresetFolder());
  if (presetMenu_ && stamp == presetMenuStamp_) return presetMenu_;
  // The stamp was taken before the list is read. A preset added in between leaves the folder newer
  // than the stamp, and the next opening rebuilds.
  presetMenuStamp_ = stamp;
  if (presetMenu_) presetMenu_->deleteLater();
  presetMenu_ = buildPresetMenuFromList(HeskReadPresetList(HeskPresetFolder()));
  warmPresetLibrary();
  return presetMenu_;
}

QMenu* WexoCameraRawWindowController::buildPresetMenuFromList(const std::vector<HeskPresetEntry>& list) {
  auto* menu = new QMenu(this);
  auto* style = new PresetMenuStyle;
  // QWidget::setStyle does not take ownership, so the menu is made the style's parent and deletes
  // it along with itself.
  style->setParent(menu);
  menu->setStyle(style);
  for (const HeskPresetEntry& e : list) {
    // Only a thumbnail already in the cache is used here, so that opening the menu does not wait
    // for pictures; warmPresetLibrary replaces the placeholders later.
    QImage picture = HeskPresetPlaceholderImage();
    if (!e.thumbnail.empty())
      if (std::optional<QImage> cached = HeskCachedPresetThumbnail(e.thumbnail)) picture = *cached;
    QAction* item = menu->addAction(preset_icon(picture), QString::fromStdString(e.name));
    // The path does three jobs: it marks the row as a preset, since the other rows carry no data,
    // it tells the hover which file to load, and it lets a late picture find its row.
    item->setData(QString::fromStdString(e.url.string()));
    item->setCheckable(true);
    connect(item, &QAction::triggered, this, [this, url = e.url, name = e.name] { applyPresetPicked(url, name); });
  }
  if (list.empty()) menu->addAction("No saved presets")->setEnabled(false);
  menu->addSeparator();
  connect(menu->addAction("Save Preset…"), &QAction::triggered, this, [this] {
    if (!editView_ || !ask_preset_name) return;
    std::string suggested = editView_->appliedPresetName();
    // Without an applied preset the raw file's name without its extension is suggested: DSC01.RAF
    // gives DSC01.
    if (suggested.empty()) suggested = url_.stem().string();
    if (const std::optional<std::string> name = ask_preset_name(this, suggested)) savePreset(*name);
  });
  if (!list.empty()) {
    menu->addSeparator();
    QMenu* manage = menu->addMenu("Manage");
    for (const HeskPresetEntry& e : list)
      connect(manage->addAction(QString::fromStdString("Delete “" + e.name + "”")), &QAction::triggered, this,
              [this, url = e.url, name = e.name] {
                HeskDeletePreset(url);
                // The develop keeps its values when its preset is deleted; only the name goes, so
                // that the button does not name a preset that no longer exists.
                if (editView_ && !name.empty() && editView_->appliedPresetName() == name)
                  editView_->setAppliedPresetName({});
                invalidatePresetMenu();
              });
  }
  connect(menu, &QMenu::hovered, this, &WexoCameraRawWindowController::presetHovered);
  connect(menu, &QMenu::aboutToHide, this, &WexoCameraRawWindowController::presetMenuClosed);
  return menu;
}

void WexoCameraRawWindowController::refreshPresetMenuTicks() {
  if (!presetMenu_ || !editView_) return;
  const QString applied = QString::fromStdString(editView_->appliedPresetName());
  // Rows are matched by their text, not their path, because the view remembers only the name of
  // the applied preset.
  for (QAction* item : presetMenu_->actions())
    if (item->isCheckable() && item->data().isValid()) item->setChecked(!applied.isEmpty() && item->text() == applied);
}

void WexoCameraRawWindowController::invalidatePresetMenu() {
  // The menu may be the one whose row is being triggered.
  if (presetMenu_) presetMenu_->deleteLater();
  // With no menu, presetMenuRebuildingIfStale builds one at the next opening whatever the stamp
  // says.
  presetMenu_ = nullptr;
  presetMenuStamp_.reset();
  warmPresetLibrary();
}

// Reads the library in the background and posts each picture to the main queue as it is ready. The
// worker never looks into self, which may be destroyed at any time on the main thread.
void WexoCameraRawWindowController::warmPresetLibrary() {
  QPointer<WexoCameraRawWindowController> self(this);
  presetLibraryQueue().async([self, folder = HeskPresetFolder()] {
    for (const HeskPresetEntry& e : HeskReadPresetList(folder)) {
      const nlohmann::json payload = HeskLoadPresetPayload(e.url);
      // The preset's table parsed now, so resting on the row finds it cached.
      std::string lut;
      if (payload.is_object())
        if (const auto it = payload.find("lutPath"); it != payload.end() && it->is_string()) lut = it->get<std::string>();
      std::error_code ec;
      int n = 0;
      // The result is not used; the load is there for its cache. It comes before the thumbnail
      // test so that presets without a picture have their table parsed too.
      if (!lut.empty() && std::filesystem::is_regular_file(lut, ec)) korvi::raw::HeskLoadCubeLUT(lut, &n);
      if (e.thumbnail.empty()) continue;
      std::optional<QImage> picture = HeskPresetThumbnail(e.thumbnail);
      if (!picture) continue;
      // The picture crosses over as a QImage, since a QPixmap belongs to the main thread. The menu
      // may have been rebuilt or dropped by then, so the row is looked up by path, and a picture
      // without a row is let go.
      platform::main_queue_post([self, url = QString::fromStdString(e.url.string()), picture = *picture] {
        if (!self || !self->presetMenu_) return;
        for (QAction* item : self->presetMenu_->actions())
          if (item->data().isValid() && item->data().toString() == url) {
            item->setIcon(preset_icon(picture));
            break;
          }
      });
    }
  });
}

void WexoCameraRawWindowController::choosePreset() {
  if (!editView_) return;
  QMenu* menu = presetMenuRebuildingIfStale();
  // The develop from before the menu opened, to come back to.
  presetHoverState_ = std::make_shared<const HeskDevelopState>(editView_->controls().state());
  // Kept beside the state because applying a state does not bring the name back; both are restored
  // together.
  presetHoverName_ = editView_->appliedPresetName();
  presetHoverActive_ = false;
  // Makes any hover timer still running from an earlier showing stale.
  ++presetHoverGeneration_;
  refreshPresetMenuTicks();
  popUpMenu(menu);
}

// Shows a preset's look once the pointer has rested on its row for 120 ms. Each hover takes a new
// generation number and a timer acts only if its own is still current: sweeping over three rows
// with generations 5, 6 and 7 loads only the last, as the first two timers find 7 and return.
void WexoCameraRawWindowController::presetHovered(QAction* action) {
  if (!presetHoverState_ || !editView_) return;
  const std::uint64_t generation = ++presetHoverGeneration_;
  // Save Preset and the Manage rows carry no data, so resting on them ends a look instead of
  // starting one.
  const bool preset = action && action->data().isValid() && action->isCheckable();
  if (preset) {
    const std::filesystem::path url = action->data().toString().toStdString();
    QPointer<WexoCameraRawWindowController> self(this);
    QTimer::singleShot(120, this, [self, generation, url] {
      if (!self || !self->editView_ || self->presetHoverGeneration_ != generation || !self->presetHoverState_) return;
      const nlohmann::json payload = HeskLoadPresetPayload(url);
      // A preset that can't be read is passed over without a beep, since the user has only pointed
      // at it; applyPresetPicked does beep.
      if (payload.is_null()) return;
      self->presetHoverActive_ = true;
      HeskDevelopControls& controls = self->editView_->controls();
      controls.applyState(HeskStateWithPresetPayload(controls.state(), payload, true), {});
    });
  } else if (presetHoverActive_) {
    // Leaving the presets for another row puts the develop back, but presetHoverState_ stays so
    // that a later hover in the same showing works.
    presetHoverActive_ = false;
    editView_->controls().applyState(*presetHoverState_, {});
    editView_->setAppliedPresetName(presetHoverName_);
  }
}

// Ends the showing and takes back a look that was only hovered. Running it twice is harmless: the
// first run drops the saved state, so the second has nothing to restore.
void WexoCameraRawWindowController::presetMenuClosed() {
  // A timer may still be pending when the menu closes; without this step its generation would be
  // current.
  ++presetHoverGeneration_;
  if (presetHoverState_ && presetHoverActive_ && editView_) {
    editView_->controls().applyState(*presetHoverState_, {});
    editView_->setAppliedPresetName(presetHoverName_);
  }
  presetHoverActive_ = false;
  presetHoverState_.reset();
}

void WexoCameraRawWindowController::applyPresetPicked(const std::filesystem::path& url, const std::string& name) {
  if (!editView_) return;
  // A pick follows the menu's closing, which put the develop back first.
  presetMenuClosed();
  // Loaded only after the look was taken back, so an unreadable preset leaves the develop as it
  // was before the menu opened.
  const nlohmann::json payload = HeskLoadPresetPayload(url);
  if (payload.is_null()) {
    QApplication::beep();
    return;
  }
  HeskDevelopControls& controls = editView_->controls();
  // Applied to the state from before the hovering and under a step name, where the hovered looks
  // pass an empty one.
  controls.applyState(HeskStateWithPresetPayload(controls.state(), payload, false), "Apply Preset");
  // Set after applyState, because a change of the develop may clear the applied name.
  editView_->setAppliedPresetName(name);
  // The preset's output profile by its exact name; one not offered here
  // takes the default entry.
  const auto profile = payload.find("profileName");
  // The profile is touched only when the preset names one and the Output section is shown with
  // entries in it; otherwise the present choice stays.
  if (profile != payload.end() && profile->is_string() && !profile->get<std::string>().empty() &&
      !editView_->outputProfileRowHidden() && editView_->outputProfiles().count() > 0) {
    editView_->outputProfiles().selectProfileNamed(profile->get<std::string>());
    rememberOpenRoadProfileChoice();
  }
}

// True means only that the name was usable and the snapshot was asked for. The file is written
// later by writePreset, which beeps if that fails.
bool WexoCameraRawWindowController::savePreset(const std::string& name) {
  if (!editView_) return false;
  const QString trimmed = QString::fromStdString(name).trimmed();
  if (trimmed.isEmpty()) {
    QApplication::beep();
    return false;
  }
  // The values are taken now and handed on by copy, so edits made while the snapshot renders do
  // not get into the preset.
  nlohmann::json payload = HeskPresetPayload(editView_->controls().state());
  if (!editView_->outputProfileRowHidden() && !editView_->outputProfiles().selectedProfileName().empty())
    payload["profileName"] = editView_->outputProfiles().selectedProfileName();
  // The thumbnail is the develop itself at 320 pixels, framed as it is
  // saved, whatever the view shows meanwhile.
  QPointer<WexoCameraRawWindowController> self(this);
  editView_->develop().developedSnapshotWithLongEdge(
      320, [self, payload, name = trimmed.toStdString()](QImage snapshot) {
        if (!self) return;
        self->writePreset(name, payload, snapshot);
      });
  return true;
}

bool WexoCameraRawWindowController::writePreset(const std::string& name, const nlohmann::json& payload,
                                                const QImage& snapshot) {
  std::vector<std::uint8_t> png;
  // A missing snapshot or a failed encoding leaves png empty, and the preset is written all the
  // same, without a picture.
  if (!snapshot.isNull()) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (snapshot.save(&buffer, "PNG")) png.assign(bytes.begin(), bytes.end());
  }
  std::string why;
  const std::filesystem::path file = HeskWritePreset(HeskPresetFolder(), name, payload, png, &why);
  // An empty path is the sign of failure. The reason is logged when one was given, and the applied
  // name and the menu stay as they were.
  if (file.empty()) {
    if (!why.empty()) platform::log(platform::LogLevel::Info, "", "[Brenlow][Camera Raw] preset not saved: " + why);
    QApplication::beep();
    return false;
  }
  // The name is read back from the library by the file just written, so that the applied name is
  // the one the menu lists and its row gets the tick.
  if (editView_)
    for (const HeskPresetEntry& e : HeskReadPresetList(HeskPresetFolder()))
      if (e.url == file) editView_->setAppliedPresetName(e.name);
  // Done outright rather than left to the stamp, since overwriting a file in place need not change
  // its folder's time.
  invalidatePresetMenu();
  return true;
}

}  // namespace brenlow
