#pragma once

// A palette manager of its own over fresh user defaults, document windows
// made as the open road makes them, and Korvi held active: what the
// palette, dialog and Settings tests start from.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>

#include <chrono>
#include <memory>
#include <vector>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/windowing/WexoAppActivation.h"
#include "Brenlow/windowing/window_order.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {

class PaletteFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    WexoAppActivation::shared().set_active_for_testing(true);
    defaults_ = std::make_unique<platform::UserDefaults>(dir_.path() / "defaults.json");
    manager_ = std::make_unique<WexoPaletteManager>(*defaults_);
  }

  void TearDown() override {
    for (QPointer<Document>& doc : docs_) {
      if (doc && !doc->isClosed()) doc->close();
    }
    settle();
    manager_.reset();
    WexoAppActivation::shared().set_active_for_testing(true);
    settle();
  }

  // A shown document window of 500 × 400 at (100, 100), made active.
  Document* open_document(QRect geometry = QRect(100, 100, 500, 400)) {
    auto* doc = new Document();
    doc->makeWindowControllers();
    WexoDocWindowController* window = doc->windowController();
    window->setWindowState(Qt::WindowNoState);
    window->setMinimumSize(100, 100);
    window->setGeometry(geometry);
    doc->showWindows();
    docs_.emplace_back(doc);
    make_key(window);
    return doc;
  }

  void make_key(QWidget* window) {
    window->activateWindow();
    // The window system activates asynchronously: on a busy machine an
    // earlier window's activation can arrive after this call. Wait (bounded)
    // until this window is the active one so no late event undoes it.
    run_events_until([window] { return QApplication::activeWindow() == window; }, std::chrono::seconds(3));
    wexo_note_window_activated(window);
    manager_->windowDidBecomeKey(window);
    settle();
  }

  // Until the event loop and the main queue have nothing left to run.
  static void settle() { drain_events_until_quiet(); }

  korvi::testing::TempDir dir_;
  std::unique_ptr<platform::UserDefaults> defaults_;
  std::unique_ptr<WexoPaletteManager> manager_;
  std::vector<QPointer<Document>> docs_;
};

}  // namespace brenlow
