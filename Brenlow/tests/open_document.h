#pragma once

// Opens a file the way File ▸ Open does and waits until its window has
// booted; null when the open failed.

#include <chrono>
#include <filesystem>
#include <string>

#include "Brenlow/Document.h"
#include "Brenlow/WexoDocManager.h"
#include "Brenlow/WexoNewDocumentController.h"
#include "Brenlow/tests/qt_test_app.h"

namespace brenlow {

inline Document* open_booted_document(WexoNewDocumentController& controller, const std::filesystem::path& path) {
  using namespace std::chrono_literals;
  Document* opened = nullptr;
  controller.openDocumentWithContentsOfURL(path, true, [&](Document* d, bool, const std::string&) { opened = d; });
  if (opened) {
    run_events_until([&] { return opened->doc_gui->editor_data_loaded; }, 5000ms);
    opened->end_boot_window();
    run_events_for(20ms);
  }
  return opened;
}

}  // namespace brenlow
