// The Qt save panels of a raster window's icon, animation and historical
// exports, as the user meets them: the type box lists the formats of the
// panel's accessory with the chosen one selected, and a format chosen in
// either the accessory's pop-up or the type box moves the other and gives
// the name its extension.
#include "Brenlow/doc-manager/WexoRasterExportRoads.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/AppDelegate.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoSaveRoadUI.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "platform/atomic_file.h"
#include "platform/user_defaults.h"
#include "raster-formats/encode/png_encoder.h"
#include "testing/temp_dir.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"

namespace brenlow {

namespace {

using namespace std::chrono_literals;
using Road = void (WexoRasterExportRoads::*)(const std::shared_ptr<skiabridge::RasterSession>&);

// Runs three export roads with the panel function replaced by one that builds the real Qt dialog
// from the request but does not wait for a user. That function reads the dialog, picks a row in
// the accessory's pop-up, reads it again, picks a row in the type box and reads it a last time. It
// then answers with no choice, so the road ends as after a cancel. Animation choices are kept in
// the shared user defaults, so they are forgotten around each test and a remembered format cannot
// change what is selected at opening.
void forget_animation_choices() {
  for (const std::string& key : platform::UserDefaults::shared().keys_with_prefix("WexoDivuzAnimation"))
    platform::UserDefaults::shared().remove(key);
}

std::string grey_png() {
  // Three channels of 24 by 16 pixels make 1152 bytes, with 72 bytes to a row. There is no alpha
  // channel here.
  std::vector<std::uint8_t> pixels(24 * 16 * 3, 128);
  std::vector<std::uint8_t> encoded;
  EXPECT_TRUE(photodoc::encode_png(pixels.data(), 16, 24, 3, 24 * 3, photodoc::PngOptions{}, &encoded));
  return std::string(encoded.begin(), encoded.end());
}

// What the panel shows: its type box and the name field.
struct Shown {
  std::vector<std::string> entries;
  std::string selected;
  std::string name;
};

// The two controls are found by the object names Qt gives them inside its own dialog. A control
// that is missing leaves its part of the result empty, and the comparison then fails.
Shown shown(QFileDialog& panel) {
  Shown out;
  if (auto* box = panel.findChild<QComboBox*>("fileTypeCombo")) {
    for (int i = 0; i < box->count(); ++i) out.entries.push_back(box->itemText(i).toStdString());
  }
  // The selection is asked of the dialog rather than read from the box, so the test checks what
  // the panel itself would report.
  out.selected = panel.selectedNameFilter().toStdString();
  if (auto* field = panel.findChild<QLineEdit*>("fileNameEdit")) out.name = field->text().toStdString();
  return out;
}

class RasterExportPanels : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    forget_animation_choices();
    delegate_ = quiet_test_delegate();
  }
  void TearDown() override {
    // The delegate goes first, then its remaining events run, and the panel function is taken away
    // after that.
    delegate_.reset();
    run_events_for(20ms);
    WexoSaveRoadUI::reset();
    forget_animation_choices();
  }

  korvi::testing::TempDir dir_;
  std::unique_ptr<AppDelegate> delegate_;
};

TEST_F(RasterExportPanels, the_type_box_lists_the_formats_and_the_name_follows_either_control) {
  const std::filesystem::path picture = dir_.path() / "Beach.png";
  ASSERT_TRUE(platform::write_file_atomically(picture, grey_png()));
  Document* document = open_booted_document(delegate_->doc_controller, picture);
  ASSERT_NE(document, nullptr);
  WexoDocManager& controller = *document->doc_gui;

  // A case is a sequence: the name at opening, the name after the pop-up's row, then the name
  // after the box's row. The icon case goes from Beach.icns to Beach.ico with row 1 and back with
  // row 0.
  struct Case {
    const char* what;
    Road road;
    std::vector<std::string> entries;
    std::string opened_name;
    int pop_up_row;  // chosen in the accessory's pop-up
    std::string pop_up_name;
    int box_row;  // then chosen in the type box
    std::string box_name;
  };
  const Case cases[] = {
      {"icon", &WexoRasterExportRoads::runExportIcon, {"macOS Icon (*.icns)", "Windows Icon (*.ico)"}, "Beach.icns",
       1, "Beach.ico", 0, "Beach.icns"},
      {"animation", &WexoRasterExportRoads::runExportAnimation,
       {"GIF (*.gif)", "Animated WebP (*.webp)", "APNG (*.png)"}, "Beach.gif", 2, "Beach.png", 1, "Beach.webp"},
      {"historical", &WexoRasterExportRoads::runExportHistorical,
       {"Targa (TGA) (*.tga *.icb *.vda *.vst)", "Raw pixel data (headerless) (*.raw)", "PCX (ZSoft Paintbrush) (*.pcx)",
        "Sun Raster (*.ras *.sun *.im1 *.im8 *.im24 *.im32)", "X BitMap (XBM, 1-bit) (*.xbm)",
        "X PixMap (XPM, \u2264 256 colours) (*.xpm *.pm)", "Wireless Bitmap (WBMP, 1-bit) (*.wbmp)"},
       "Beach.tga", 2, "Beach.pcx", 1, "Beach.raw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool asked = false;
    // The function refers to this pass's case and flag, so it is valid just while the road runs.
    // The next pass replaces it, and TearDown removes the last one.
    WexoSaveRoadUI::run_save_panel = [&](Document&, const WexoSavePanelRequest& request) {
      asked = true;
      std::unique_ptr<QFileDialog> panel = make_save_panel(nullptr, request);
      auto* pop_up = request.accessory ? request.accessory->findChild<QComboBox*>() : nullptr;
      auto* box = panel->findChild<QComboBox*>("fileTypeCombo");
      EXPECT_NE(pop_up, nullptr);
      EXPECT_NE(box, nullptr);
      // A fatal assertion cannot be used in a function that returns a value, so missing controls
      // are recorded above and the steps are guarded here.
      if (pop_up != nullptr && box != nullptr) {
        const Shown opened = shown(*panel);
        EXPECT_EQ(opened.entries, c.entries);
        EXPECT_EQ(opened.selected, c.entries.front());
        EXPECT_EQ(opened.name, c.opened_name);

        pop_up->setCurrentIndex(c.pop_up_row);
        // Qt emits activated for a choice by the user, not for setCurrentIndex, so the signal is
        // sent by hand.
        emit pop_up->activated(c.pop_up_row);
        const Shown after_pop_up = shown(*panel);
        EXPECT_EQ(after_pop_up.selected, c.entries[static_cast<std::size_t>(c.pop_up_row)]);
        EXPECT_EQ(after_pop_up.name, c.pop_up_name);
        EXPECT_EQ(after_pop_up.entries, c.entries) << "the box keeps every format";

        // As a click in the box: the panel's own handling, then its signal.
        box->setCurrentIndex(c.box_row);
        emit box->activated(c.box_row);
        emit box->textActivated(box->itemText(c.box_row));
        const Shown after_box = shown(*panel);
        // This is the opposite direction: the pop-up still stood on its earlier row and has to
        // follow the box.
        EXPECT_EQ(pop_up->currentIndex(), c.box_row);
        EXPECT_EQ(after_box.selected, c.entries[static_cast<std::size_t>(c.box_row)]);
        EXPECT_EQ(after_box.name, c.box_name);
      }
      // The road owns its accessory, as with the real panel.
      if (request.accessory != nullptr && request.accessory->parent() == panel.get())
        request.accessory->setParent(nullptr);
      // An empty answer counts as a cancel, so the road has no file to write.
      return std::optional<WexoSavePanelChoice>();
    };
    (controller.roads().raster_export_roads().*c.road)(controller.raster().divuz_model());
    // The checks above live inside the panel function. Without this one, a road that opened no
    // panel would pass unnoticed.
    EXPECT_TRUE(asked);
  }
}

}  // namespace
}  // namespace brenlow
