#pragma once

// A menu-row test over booted vector document windows made from SVG text as
// the open road makes them: rows as the menu model builds them, the
// selection set as the canvas sets it, and the alerts on screen read back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/AppDelegate.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoAutoRecovery.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoQuitReview.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/visibility.h"
#include "platform/atomic_file.h"
#include "testing/temp_dir.h"
#include "vector-engine/scene/scene.h"

namespace brenlow {

class VectorMenuRowsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    WexoQuitReview::reset();
    delegate_ = quiet_test_delegate();
  }
  void TearDown() override {
    using namespace std::chrono_literals;
    shown_messages();
    WexoAutoRecovery::shared().reset();
    delegate_.reset();
    run_events_for(20ms);
    WexoQuitReview::reset();
  }

  // A row as the menu model makes it, titled by its action.
  static WexoMenuBarItem row(const char* action, const char* variant = "") {
    WexoMenuBarItem item;
    item.title = action;
    item.action = action;
    item.row_id = variant;
    return item;
  }

  // The texts of the alerts on screen, each closed once read.
  static std::vector<std::string> shown_messages() {
    std::vector<std::string> found;
    for (QWidget* w : QApplication::allWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        found.push_back(box->text().toStdString());
        box->close();
      }
    }
    return found;
  }

  // Opens `text` as the file `name`, or a fresh name when none is given.
  Document* open_svg(const std::string& text, std::string name = {}) {
    if (name.empty()) name = "doc" + std::to_string(++opened_) + ".svg";
    const std::filesystem::path path = dir_ / name;
    EXPECT_TRUE(platform::write_file_atomically(path, text));
    return open_booted_document(delegate_->doc_controller, path);
  }

  // Selects the page's objects `first` to `first + count` as the canvas
  // does, and waits for the window's menu flags to follow.
  static void select(Document* document, std::size_t count, std::size_t first = 0) {
    using namespace std::chrono_literals;
    skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
    const std::vector<std::string> nids = master.masterSelectAllNids(std::nullopt);
    std::vector<std::string> chosen;
    for (std::size_t i = first; i < nids.size() && chosen.size() < count; ++i) chosen.push_back(nids[i]);
    master.masterScene()->selection = master.masterNodeIdsForNids(chosen);
    document->doc_gui->vector().native_engine().selectedPanel(chosen);
    run_events_for(WexoDocManager::kAvailabilityDebounce + 60ms);
  }

  // Selects the elements of these ids as the canvas does, and waits for
  // the window's menu flags to follow.
  static void select_ids(Document* document, const std::vector<std::string>& ids) {
    using namespace std::chrono_literals;
    skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
    const std::vector<std::string> nids = master.visibility().nidsForElementIds(ids);
    master.masterScene()->selection = master.masterNodeIdsForNids(nids);
    document->doc_gui->vector().native_engine().selectedPanel(nids);
    run_events_for(WexoDocManager::kAvailabilityDebounce + 60ms);
  }

  korvi::testing::TempDir dir_;
  std::unique_ptr<AppDelegate> delegate_;
  int opened_ = 0;
};

}  // namespace brenlow
