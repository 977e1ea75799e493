// The camera-raw window's pop-up menus: the lens profiles of the catalogue
// and the 3D LUTs, recent ones first.

#include "Brenlow/camera-raw/WexoCameraRawWindowController.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QMenu>
#include <QPointer>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Brenlow/camera-raw/HeskDevelopControls.h"
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"
#include "platform/main_queue.h"
#include "platform/serial_queue.h"
#include "platform/user_defaults.h"
#include "raw/raw_engine.h"

namespace brenlow {

// The catalogue's makers with their lenses, makers without lenses left out.
struct WexoCameraRawWindowController::LensMenuData {
  // The two vectors run in parallel: lenses[m] holds the lenses of makers[m], so a maker and its
  // lenses must be added together.
  std::vector<std::string> makers;
  std::vector<std::vector<korvi::raw::HeskLensCatalogLens>> lenses;
};

namespace {

constexpr const char* kRecentLUTsKey = "WexoCameraRawRecentLUTs";
// Applying a ninth table drops the one used longest ago.
constexpr std::size_t kRecentLUTs = 8;

// Reading the catalogue loads the lens database the first time: off the
// main thread, one gathering at a time for every window.
platform::SerialQueue& lens_menu_queue() {
  // Made on first use and deliberately not deleted, so no static destructor ends the queue while
  // work may still be on it.
  static auto* queue = new platform::SerialQueue("camera-raw lens menu");
  return *queue;
}

}  // namespace

// Gathers the catalogue off the main thread, then builds the menu on it. Calling again before the
// menu exists queues another gathering, whose result is dropped once a menu is there.
void WexoCameraRawWindowController::warmLensMenu() {
  if (lensMenu_) return;
  QPointer<WexoCameraRawWindowController> self(this);
  lens_menu_queue().async([self] {
    auto data = std::make_shared<LensMenuData>();
    for (const std::string& maker : korvi::raw::HeskLensCatalog::makers()) {
      std::vector<korvi::raw::HeskLensCatalogLens> lenses = korvi::raw::HeskLensCatalog::lensesForMaker(maker);
      // The name is what a pick hands to the develop, so a lens without one could not be chosen. A
      // maker left with no lenses gets no submenu.
      std::erase_if(lenses, [](const korvi::raw::HeskLensCatalogLens& l) { return l.name.empty(); });
      if (lenses.empty()) continue;
      data->makers.push_back(maker);
      data->lenses.push_back(std::move(lenses));
    }
    // Widgets may only be made on the main thread, so just the plain data crosses over. The window
    // can close meanwhile, which is why self is tested here and not on the worker.
    platform::main_queue_post([self, data] {
      if (!self || self->lensMenu_) return;
      self->buildLensMenu(*data);
      // Someone asked for the menu before it was ready. With lensMenu_ now set, chooseLens goes
      // straight on to showing it and clears the flag.
      if (self->lensMenuShowWhenBuilt_) self->chooseLens();
    });
  });
}

void WexoCameraRawWindowController::buildLensMenu(const LensMenuData& data) {
  lensMenu_ = new QMenu(this);
  QAction* automatic = lensMenu_->addAction("Automatic");
  automatic->setCheckable(true);
  // An empty name stands for Automatic; the lens rows below pass names that are never empty.
  connect(automatic, &QAction::triggered, this, [this] { lensMenuItemPicked({}); });
  lensMenu_->addSeparator();
  if (data.makers.empty()) lensMenu_->addAction("Lens database not available")->setEnabled(false);
  // Lens names hold '&' ("… & compatibles"), which a menu would take for a
  // mnemonic and hide.
  const auto row_text = [](const std::string& text) { return QString::fromStdString(text).replace("&", "&&"); };
  for (std::size_t m = 0; m < data.makers.size(); ++m) {
    QMenu* sub = lensMenu_->addMenu(row_text(data.makers[m]));
    for (const korvi::raw::HeskLensCatalogLens& lens : data.lenses[m]) {
      QAction* item = sub->addAction(row_text(lens.display.empty() ? lens.name : lens.display));
      item->setCheckable(true);
      // The row's text may be the display name and has its ampersands doubled, so the catalogue
      // name is kept as data for refreshLensMenuTicks to compare.
      item->setData(QString::fromStdString(lens.name));
      // The name is copied into the handler because the gathered data is gone by the time a row is
      // clicked.
      connect(item, &QAction::triggered, this, [this, name = lens.name] { lensMenuItemPicked(name); });
    }
  }
}

// Sets every tick from the develop state before the menu shows. Qt toggles a checkable row by
// itself when it is clicked, so the ticks left from the last showing can't be relied on.
void WexoCameraRawWindowController::refreshLensMenuTicks() {
  if (!lensMenu_ || !editView_) return;
  const HeskDevelopState& s = editView_->controls().state();
  const QString name = QString::fromStdString(s.lensProfileName);
  for (QAction* item : lensMenu_->actions()) {
    if (item->isSeparator()) continue;
    if (QMenu* sub = item->menu()) {
      // While the lens is automatic no lens row is ticked, even if the state still holds a profile
      // name.
      for (QAction* lens : sub->actions()) lens->setChecked(!s.lensAuto && !name.isEmpty() && lens->data() == name);
    } else if (item->isCheckable()) {
      // Automatic is the only checkable row at the top level; the disabled notice about the
      // database is passed over.
      item->setChecked(s.lensAuto);
    }
  }
}

void WexoCameraRawWindowController::chooseLens() {
  if (!editView_) return;
  if (!lensMenu_) {
    // Still gathering: the menu comes up once it is built.
    lensMenuShowWhenBuilt_ = true;
    warmLensMenu();
    return;
  }
  lensMenuShowWhenBuilt_ = false;
  refreshLensMenuTicks();
  popUpMenu(lensMenu_);
}

void WexoCameraRawWindowController::popUpMenu(QMenu* menu) {
  // A lens menu can finish building after the view was hidden, and then nothing should pop up.
  if (!menu || !editView_ || !editView_->isVisible()) return;
  QPoint at = editView_->mapFromGlobal(QCursor::pos());
  // The pointer may have left the view while the menu was being gathered; the menu then opens at
  // the centre.
  if (!editView_->rect().contains(at)) at = editView_->rect().center();
  // popup returns at once, so the menu has to outlive this call; the callers keep theirs in
  // members.
  menu->popup(editView_->mapToGlobal(at));
}

// Held in a variable so that the dialog can be replaced. A cancelled dialog gives an empty string,
// which chooseLUT takes as no choice.
std::function<std::string(QWidget*)> WexoCameraRawWindowController::choose_lut_file = [](QWidget* window) {
  return QFileDialog::getOpenFileName(window, "Choose a 3D LUT (.cube) for the develop.", QString(),
                                      "3D LUT (*.cube)")
      .toStdString();
};

void WexoCameraRawWindowController::chooseLUT() {
  if (!editView_) return;
  const HeskDevelopState& s = editView_->controls().state();
  const std::string current = s.lutResolvedPath.empty() ? s.lutPath : s.lutResolvedPath;
  // Rebuilt at each opening, since both the recent list and the files on disk may have changed
  // since the last one.
  delete lutMenu_;
  lutMenu_ = new QMenu(this);
  QAction* none = lutMenu_->addAction("None");
  none->setCheckable(true);
  none->setChecked(current.empty());
  connect(none, &QAction::triggered, this, [this] {
    if (editView_) editView_->controls().setLUT({}, {}, {});
  });
  bool first = true;
  for (const std::string& path : platform::UserDefaults::shared().get_string_list(kRecentLUTsKey)) {
    // A table whose file went away is not offered but keeps its place.
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) continue;
    // The separator comes with the first table that is offered, so None is not followed by two
    // separators when there is none.
    if (first) lutMenu_->addSeparator(), first = false;
    QAction* item = lutMenu_->addAction(QString::fromStdString(std::filesystem::path(path).stem().string()));
    item->setData(QString::fromStdString(path));
    item->setToolTip(QString::fromStdString(path));
    item->setCheckable(true);
    item->setChecked(path == current);
    // applyLUTAtPath tests the file again, as it may vanish while the menu is open.
    connect(item, &QAction::triggered, this, [this, path] { applyLUTAtPath(path); });
  }
  lutMenu_->setToolTipsVisible(true);
  lutMenu_->addSeparator();
  connect(lutMenu_->addAction("Choose LUT…"), &QAction::triggered, this, [this] {
    const std::string path = choose_lut_file ? choose_lut_file(this) : std::string();
    if (!path.empty()) applyLUTAtPath(path);
  });
  popUpMenu(lutMenu_);
}

void WexoCameraRawWindowController::applyLUTAtPath(const std::string& path) {
  if (!editView_ || path.empty()) return;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    QApplication::beep();
    return;
  }
  HeskDevelopControls& controls = editView_->controls();
  controls.setLUT(path, std::filesystem::path(path).stem().string(), path);
  // An empty resolved path after setLUT counts as a failed load: it beeps and leaves the recent
  // list as it was.
  if (controls.state().lutResolvedPath.empty()) {
    QApplication::beep();
    return;
  }
  std::vector<std::string> recent = platform::UserDefaults::shared().get_string_list(kRecentLUTsKey);
  std::erase(recent, path);
  recent.insert(recent.begin(), path);
  if (recent.size() > kRecentLUTs) recent.resize(kRecentLUTs);
  platform::UserDefaults::shared().set(kRecentLUTsKey, nlohmann::json(recent));
}

void WexoCameraRawWindowController::lensMenuItemPicked(const std::string& name) {
  if (!editView_) return;
  editView_->controls().chooseLensProfileAsStep(name, true);
}

}  // namespace brenlow
