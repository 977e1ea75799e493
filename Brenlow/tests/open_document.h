#pragma once

// The application of a document test: open errors and notes silenced, a
// fake save panel that answers from a list, and the open of a file the way
// File ▸ Open does.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/AppDelegate.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/doc-manager/WexoSaveRoadUI.h"
#include "Brenlow/models/window-controller/WexoSwatchesVM.h"
#include "Brenlow/tests/qt_test_app.h"

namespace brenlow {

// Launched without showing any alert of an open.
inline std::unique_ptr<AppDelegate> quiet_test_delegate() {
  auto delegate = std::make_unique<AppDelegate>();
  delegate->doc_controller.present_open_error = [](const std::string&, const std::string&) {};
  delegate->doc_controller.present_open_note = [](Document*, const std::string&, const std::string&) {};
  delegate->doc_controller.present_open_warning = [](Document*, const std::string&, const std::string&) {};
  delegate->awakeFromNib();
  return delegate;
}

// The save panel from now on: each request is noted, and the answers are
// given in order (a cancel once they run out).
inline void answer_save_panels(std::vector<WexoSavePanelRequest>& requests, std::vector<WexoSavePanelChoice>& answers) {
  WexoSaveRoadUI::run_save_panel = [&requests, &answers](Document&, const WexoSavePanelRequest& request) {
    requests.push_back(request);
    std::optional<WexoSavePanelChoice> answer;
    if (!answers.empty()) {
      answer = answers.front();
      answers.erase(answers.begin());
    }
    return answer;
  };
}

// A vector window's swatch load ends with a quiet write of the document's
// links: tests that compare the saved text wait for it first.
inline bool swatches_settled(const WexoDocManager& window) {
  return window.has_raster_document() || !window.palettes().svg_swatches_vm() ||
         window.palettes().svg_swatches_vm()->load_completed();
}

// Waits until the opened window has booted and read its swatches; null when
// the open failed.
inline Document* open_booted_document(WexoNewDocumentController& controller, const std::filesystem::path& path) {
  using namespace std::chrono_literals;
  Document* opened = nullptr;
  controller.openDocumentWithContentsOfURL(path, true, [&](Document* d, bool, const std::string&) { opened = d; });
  if (opened) {
    run_events_until([&] { return opened->doc_gui->document().boot().editor_data_loaded; }, 5000ms);
    opened->end_boot_window();
    run_events_until([&] { return swatches_settled(*opened->doc_gui); }, 3000ms);
    run_events_for(20ms);
  }
  return opened;
}

}  // namespace brenlow
