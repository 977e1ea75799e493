#pragma once

// A palette test over one booted vector document window, made from SVG text
// as the open road makes it and active in the fixture's palette manager,
// with its selection set by element ids.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/models/selection/SVGSelectedPanel.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/palette_fixture.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/visibility.h"
#include "platform/atomic_file.h"
#include "vector-engine/commands/selection_state.h"
#include "vector-engine/scene/scene.h"

namespace brenlow {

class VectorPaletteFixture : public PaletteFixture {
 protected:
  // Opens `svg` as the file `name` and makes its window the active document.
  void open_vector_document(const char* svg, const char* name) {
    delegate_ = quiet_test_delegate();
    const std::filesystem::path path = dir_.path() / name;
    ASSERT_TRUE(platform::write_file_atomically(path, svg));
    document_ = open_booted_document(delegate_->doc_controller, path);
    ASSERT_TRUE(document_);
    docs_.emplace_back(document_);
    manager_->setActiveDoc(document_->doc_gui);
  }
  void TearDown() override {
    PaletteFixture::TearDown();
    delegate_.reset();
  }

  WexoDocManager& controller() { return *document_->doc_gui; }
  skiabridge::WexoSkiaModel& master() { return *controller().vector().skia_model(); }
  // The master's selection only, with no record published.
  void select_without_record(const std::vector<std::string>& ids) {
    const std::vector<std::string> nids = master().visibility().nidsForElementIds(ids);
    master().masterScene()->selection = master().masterNodeIdsForNids(nids);
  }
  // Selects and publishes the record, as a click on the canvas does.
  void select(const std::vector<std::string>& ids) {
    select_without_record(ids);
    controller().palettes().svg_info_panel_sui_vm()->set_svg_panel(described());
    settle();
  }
  SVGSelectedPanel described() {
    svgscene::Scene& scene = *master().masterScene();
    return *SVGSelectedPanel::from_json_text(svgscene::selected_panel_json(scene, scene.selection, false));
  }

  std::unique_ptr<AppDelegate> delegate_;
  Document* document_ = nullptr;
};

}  // namespace brenlow
