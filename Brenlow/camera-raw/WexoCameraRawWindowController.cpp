#include "Brenlow/camera-raw/WexoCameraRawWindowController.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Brenlow/camera-raw/HeskCurveNanoVGView.h"
#include "Brenlow/camera-raw/HeskScopeNanoVGView.h"
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"
#include "Brenlow/camera-raw/WexoOpeningProgressPanel.h"
#include "SkiaBridge/raster-facade/installed_profiles.h"
#include "platform/atomic_file.h"
#include "platform/log.h"
#include "platform/user_defaults.h"
#include "raw/decode/korvi_raw.h"

namespace brenlow {

namespace {

constexpr const char* kDefaultProfile = "sRGB (default)";
constexpr const char* kOpenProfileKey = "WexoCameraRawOpenProfile";

void log_line(const std::string& text) { platform::log(platform::LogLevel::Info, "", "[Brenlow][Camera Raw] " + text); }

}  // namespace

bool WexoCameraRawWindowController::canDevelopURL(const std::filesystem::path& url) {
  return !url.empty() && korvi_raw_can_decode(url.c_str()) != 0;
}

WexoCameraRawWindowController* WexoCameraRawWindowController::developURL(const std::filesystem::path& url,
                                                                         const std::string& confirmTitle,
                                                                         DevelopHandler handler, QWidget* parent) {
  if (url.empty() || !handler) return nullptr;
  return new WexoCameraRawWindowController(url, confirmTitle.empty() ? "OK" : confirmTitle, std::move(handler),
                                           parent);
}

void WexoCameraRawWindowController::setOpeningProgress(double fraction, const std::string& status) {
  WexoOpeningProgressPanel::setProgress(fraction, status);
}

void WexoCameraRawWindowController::dismissOpeningProgress() { WexoOpeningProgressPanel::dismiss(); }

WexoCameraRawWindowController::WexoCameraRawWindowController(const std::filesystem::path& url,
                                                             const std::string& confirmTitle, DevelopHandler handler,
                                                             QWidget* parent)
    : QDialog(parent), url_(url), developHandler_(std::move(handler)) {
  setWindowTitle(QString::fromStdString("Camera Raw — " + url.filename().string()));
  setModal(true);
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
    const int w = std::max(760, std::min(int(std::lround(0.84 * visible.width())), visible.width()));
    const int h = std::max(520, std::min(int(std::lround(0.84 * visible.height())), visible.height()));
    resize(w, h);
  } else {
    resize(1400, 900);
  }

  editView_ = new HeskZoriVedEditView(url, this);
  scopeView_ = new HeskScopeNanoVGView(editView_);
  editView_->onScopeHistogram = [this](const std::vector<std::uint8_t>& bitmap, int count) {
    if (!bitmap.empty() && count > 0 && bitmap.size() >= std::size_t(count) * count * 4) {
      scopeView_->updateHistogram(bitmap.data(), count, count);
      const auto [u, v] = editView_->cameraWBMarkerUV();
      scopeView_->setWBMarker(float(u), float(v), true);
    } else {
      scopeView_->updateHistogram(nullptr, 0, 0);
    }
  };
  curveView_ = new HeskCurveNanoVGView(editView_);
  if (editView_->toneCurvePoints().size() >= 2) curveView_->setCurvePoints(editView_->toneCurvePoints());
  curveView_->onChanged = [this](const std::vector<float>& xy, bool final) {
    editView_->setToneCurvePoints(xy, !final);
    if (final) rememberOpenRoadProfileChoice();
  };
  editView_->onLayoutChanged = [this] { layoutScopeOverlay(); };
  // A reset or an undo brings the curve editor along.
  editView_->onAdjustmentsChanged = [this] {
    if (curveView_->dragPoint() < 0 && curveView_->curvePoints() != editView_->toneCurvePoints())
      curveView_->setCurvePoints(editView_->toneCurvePoints());
  };
  editView_->onCurveHistograms = [this](const std::vector<float>& before, const std::vector<float>& after) {
    curveView_->updateHistogramBefore(before, after);
  };
  editView_->onUnreadable = [this](const std::string& sentence) {
    if (developSettled_) return;
    log_line(sentence);
    QMessageBox::warning(this, "Camera Raw", QString::fromStdString(sentence));
    cancelDevelop();
  };
  developer_ = [this](std::function<void(float)> progress, std::function<void(HeskDevelopedPixels)> completion) {
    editView_->developedPixelsWithProgress(std::move(progress), std::move(completion));
  };

  auto* footer = new QWidget(this);
  footer->setFixedHeight(56);
  auto* row = new QHBoxLayout(footer);
  row->setContentsMargins(20, 0, 20, 0);
  auto* profileLabel = new QLabel("Output ▸ Profile", footer);
  profiles_ = new QComboBox(footer);
  profiles_->addItem(kDefaultProfile);
  profilePaths_.push_back({});
  profiles_->setMinimumWidth(240);
  connect(profiles_, &QComboBox::currentIndexChanged, this, [this](int) { rememberOpenRoadProfileChoice(); });
  doneButton_ = new QPushButton(QString::fromStdString(confirmTitle), footer);
  cancelButton_ = new QPushButton("Cancel", footer);
  const int w = std::max(96, std::max(doneButton_->sizeHint().width(), cancelButton_->sizeHint().width()) + 24);
  doneButton_->setFixedWidth(w);
  cancelButton_->setFixedWidth(w);
  doneButton_->setDefault(true);
  doneButton_->setAutoDefault(true);
  connect(doneButton_, &QPushButton::clicked, this, [this] { confirmDevelop(); });
  connect(cancelButton_, &QPushButton::clicked, this, [this] { cancelDevelop(); });
  row->addWidget(profileLabel);
  row->addWidget(profiles_);
  row->addStretch(1);
  row->addWidget(cancelButton_);
  row->addSpacing(12);
  row->addWidget(doneButton_);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(editView_, 1);
  column->addWidget(footer);
  editView_->setFocus();
  layoutScopeOverlay();
}

WexoCameraRawWindowController::~WexoCameraRawWindowController() { windowWillClose(); }

void WexoCameraRawWindowController::layoutScopeOverlay() {
  if (scopeView_ && editView_) {
    const QRect frame = editView_->scopeFrame();
    scopeView_->setVisible(std::min(frame.width(), frame.height()) >= 16);
    scopeView_->setGeometry(frame);
  }
  layoutCurveOverlay();
}

void WexoCameraRawWindowController::layoutCurveOverlay() {
  if (!curveView_ || !editView_) return;
  const QRect frame = editView_->curveFrame();
  curveView_->setVisible(std::min(frame.width(), frame.height()) >= 16 && frame.bottom() <= editView_->height());
  curveView_->setGeometry(frame);
}

std::string WexoCameraRawWindowController::offerColorProfilesForOpen() {
  const std::vector<skiabridge::WexoDivuzICCProfileInfo> installed = skiabridge::installed_rgb_profiles();
  QSignalBlocker quiet(profiles_);
  profiles_->clear();
  profilePaths_.clear();
  profiles_->addItem(kDefaultProfile);
  profilePaths_.push_back({});
  // The system's profiles, then the user's, each group after a separator.
  std::size_t counts[2] = {0, 0};
  for (bool user : {false, true}) {
    for (const auto& p : installed) {
      if (p.user != user || p.name.empty() || p.path.empty() || p.name == kDefaultProfile) continue;
      if (counts[user] == 0) {
        profiles_->insertSeparator(profiles_->count());
        profilePaths_.push_back("-");
      }
      profiles_->addItem(QString::fromStdString(p.name));
      profilePaths_.push_back(p.path);
      ++counts[user];
    }
  }
  std::string starting = kDefaultProfile;
  const std::string remembered = platform::UserDefaults::shared().get_string(kOpenProfileKey, "");
  if (!remembered.empty() && remembered != kDefaultProfile) {
    const int at = profiles_->findText(QString::fromStdString(remembered));
    if (at > 0) {
      profiles_->setCurrentIndex(at);
      starting = remembered;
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

void WexoCameraRawWindowController::rememberOpenRoadProfileChoice() {
  if (!profiles_) return;
  const int at = profiles_->currentIndex();
  const bool chosen = at > 0 && std::size_t(at) < profilePaths_.size() && !profilePaths_[std::size_t(at)].empty() &&
                      profilePaths_[std::size_t(at)] != "-";
  if (chosen) {
    platform::UserDefaults::shared().set(kOpenProfileKey, profiles_->currentText().toStdString());
  } else {
    platform::UserDefaults::shared().remove(kOpenProfileKey);
  }
}

std::vector<std::uint8_t> WexoCameraRawWindowController::takeOpenRoadProfileAssignment() {
  rememberOpenRoadProfileChoice();
  const int at = profiles_ ? profiles_->currentIndex() : 0;
  if (at <= 0 || std::size_t(at) >= profilePaths_.size()) return {};
  std::vector<std::uint8_t> bytes;
  if (!platform::read_file(profilePaths_[std::size_t(at)], &bytes) || bytes.size() <= 131) {
    log_line("the chosen profile “" + profiles_->currentText().toStdString() +
             "” could not be read — the document is tagged the way the module tags the develop");
    return {};
  }
  log_line("the develop will be tagged “" + profiles_->currentText().toStdString() + "” (" +
           std::to_string(bytes.size()) + " ICC bytes); the module hands over its own numbers, unconverted");
  return bytes;
}

void WexoCameraRawWindowController::confirmDevelop() {
  if (developSettled_ || developInFlight_ || !developHandler_) return;
  developInFlight_ = true;
  const std::vector<std::uint8_t> assigned = takeOpenRoadProfileAssignment();
  doneButton_->setEnabled(false);
  cancelButton_->setEnabled(false);
  editView_->showTransientStatus("Developing…");
  log_line("confirm: asking the module for the full-resolution develop");
  QPointer<WexoCameraRawWindowController> weak(this);
  WexoOpeningProgressPanel::showForFilename(url_.filename().string(), [weak] {
    if (weak) weak->cancelDevelop();
  });
  WexoOpeningProgressPanel::setProgress(0.02, "Developing…");
  hide();
  developer_(
      [weak](float fraction) {
        if (weak && !weak->developSettled_) WexoOpeningProgressPanel::setProgress(0.02 + 0.68 * fraction, "Developing…");
      },
      [weak, assigned](HeskDevelopedPixels developed) {
        if (weak) weak->developLanded(developed, assigned);
      });
}

void WexoCameraRawWindowController::developLanded(const HeskDevelopedPixels& developed,
                                                  const std::vector<std::uint8_t>& assigned) {
  developInFlight_ = false;
  doneButton_->setEnabled(true);
  cancelButton_->setEnabled(true);
  if (developSettled_ || !developHandler_) {
    log_line("confirm: the develop landed after the window was closed — dropped");
    return;
  }
  if (!developed.pixels || developed.width <= 0 || developed.height <= 0) {
    log_line("confirm: the module returned no pixels");
    WexoOpeningProgressPanel::dismiss();
    editView_->showTransientStatus({});
    show();
    raise();
    activateWindow();
    log_line("The develop could not be completed.");
    QMessageBox::warning(this, "Camera Raw", "The develop could not be completed.");
    return;
  }
  log_line("confirm: " + std::to_string(developed.width) + " × " + std::to_string(developed.height) + " px, " +
           std::to_string(developed.rowBytes) + " bytes/row — offering it to the host");
  WexoOpeningProgressPanel::setProgress(0.72, "Preparing document…");
  // Without a chosen profile the develop's own, sRGB.
  const std::vector<std::uint8_t>& icc = assigned.empty() ? developed.icc : assigned;
  DevelopHandler handler = developHandler_;
  if (handler(developed.pixels, developed.width, developed.height, developed.rowBytes, icc)) {
    developSettled_ = true;
    developHandler_ = nullptr;
    if (!keepsOpeningProgress_) WexoOpeningProgressPanel::dismiss();
    close();
  } else {
    log_line("confirm: the host REFUSED the develop — the editor stays open");
    WexoOpeningProgressPanel::dismiss();
    editView_->showTransientStatus({});
    show();
    raise();
    activateWindow();
  }
}

void WexoCameraRawWindowController::cancelDevelop() {
  if (developInFlight_) log_line("cancel pressed while a develop was in flight — leaving anyway");
  close();
}

void WexoCameraRawWindowController::done(int result) {
  // Escape (reject) and Return go through the road, not straight to a close.
  if (result == QDialog::Rejected && !closed_) {
    windowWillClose();
  }
  QDialog::done(result);
}

void WexoCameraRawWindowController::closeEvent(QCloseEvent* event) {
  windowWillClose();
  QDialog::closeEvent(event);
}

void WexoCameraRawWindowController::windowWillClose() {
  if (closed_) return;
  closed_ = true;
  if (!developSettled_ && developHandler_) {
    WexoOpeningProgressPanel::dismiss();
    DevelopHandler handler = std::move(developHandler_);
    developHandler_ = nullptr;
    developSettled_ = true;
    handler(nullptr, 0, 0, 0, {});
  }
  developSettled_ = true;
  developHandler_ = nullptr;
  if (!keepsOpeningProgress_) WexoOpeningProgressPanel::dismiss();
}

}  // namespace brenlow
