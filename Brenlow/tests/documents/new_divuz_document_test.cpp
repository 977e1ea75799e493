// New pixel documents of a window: pending settings, the last settings in
// the user defaults, the session colours and the raster status.

#include <gtest/gtest.h>

#include "Brenlow/Document.h"
#include "Brenlow/WexoDocManager.h"
#include "Brenlow/WexoDocWindowController.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"

namespace brenlow {
namespace {

class NewDivuzDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    for (const char* key : {"WexoNewDivuzWidth", "WexoNewDivuzHeight", "WexoNewDivuzResolution", "WexoNewDivuzMode",
                            "WexoNewDivuzContents", "WexoDivuzSessionForeground", "WexoDivuzSessionBackground"}) {
      platform::UserDefaults::shared().remove(key);
    }
    reset_divuz_session_colours();
    set_pending_new_document(std::nullopt);
    controller_ = std::make_shared<WexoDocManager>();
  }
  void TearDown() override {
    set_pending_new_document(std::nullopt);
    platform::drain_main_queue();
  }
  std::shared_ptr<WexoDocManager> controller_;
};

TEST_F(NewDivuzDocument, a_pending_vector_record_is_left_for_the_vector_seeding) {
  WexoNewDocModel vector;
  vector.isDivuz = false;
  set_pending_new_document(vector);
  controller_->boot_new_divuz_document();
  EXPECT_FALSE(controller_->has_raster_document());
  EXPECT_TRUE(pending_new_document()) << "still there for the vector window";

  WexoNewDocModel raster;
  raster.isDivuz = true;
  raster.pixelWidth = 40;
  raster.pixelHeight = 30;
  raster.divuzMode = 1;
  set_pending_new_document(raster);
  controller_->boot_new_divuz_document();
  ASSERT_TRUE(controller_->has_raster_document());
  EXPECT_EQ(controller_->divuz_model->cols(), 40);
  EXPECT_EQ(controller_->divuz_model->mode(), 1);
  EXPECT_FALSE(pending_new_document()) << "taken once for every window";
}

TEST_F(NewDivuzDocument, the_last_settings_fill_in_what_is_missing) {
  platform::UserDefaults::shared().set("WexoNewDivuzWidth", 0);
  platform::UserDefaults::shared().set("WexoNewDivuzHeight", 50);
  platform::UserDefaults::shared().set("WexoNewDivuzResolution", -3);
  WexoNewDocModel settings = new_divuz_settings_from_defaults("Sketch");
  EXPECT_EQ(settings.pixelWidth, 800);
  EXPECT_EQ(settings.pixelHeight, 50);
  EXPECT_EQ(settings.resolution, 72);
  EXPECT_EQ(settings.divuzMode, 3);
  EXPECT_TRUE(settings.isDivuz);
  EXPECT_EQ(settings.name, "Sketch");

  controller_->native_boot_svg = "<svg/>";
  controller_->boot_new_divuz_document();
  EXPECT_FALSE(controller_->has_raster_document()) << "vector text waits to seed the window";
  controller_->native_boot_svg.reset();
  controller_->boot_new_divuz_document();
  ASSERT_TRUE(controller_->has_raster_document());
  EXPECT_EQ(controller_->divuz_model->rows(), 50);
}

TEST_F(NewDivuzDocument, session_colours_persist_and_paint_the_background) {
  EXPECT_EQ(divuz_session_background(), std::nullopt);
  set_divuz_session_background("#102030");
  reset_divuz_session_colours();
  EXPECT_EQ(divuz_session_background(), "#102030") << "read back from the user defaults";
  set_divuz_session_foreground(std::nullopt);
  EXPECT_FALSE(platform::UserDefaults::shared().contains("WexoDivuzSessionForeground"));
  platform::UserDefaults::shared().set("WexoDivuzSessionForeground", "red");
  reset_divuz_session_colours();
  EXPECT_EQ(divuz_session_foreground(), std::nullopt) << "an invalid stored colour is none";

  WexoNewDocModel settings = new_divuz_settings_from_defaults("");
  settings.pixelWidth = 4;
  settings.pixelHeight = 4;
  settings.contents = 1;  // the background colour
  ASSERT_TRUE(controller_->create_new_divuz_document(settings));
  const photodoc::PixelLayer* background = controller_->divuz_model->divuzDocument()->background_layer();
  ASSERT_TRUE(background);
  EXPECT_EQ(background->planes[0].row(0)[0], 0x10);
  EXPECT_EQ(background->planes[2].row(0)[0], 0x30);

  controller_->divuz_status_text();
  std::optional<WexoDivuzStatus> status = controller_->svg_bottom_panel_sui_vm->svg_divuz_status();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->dimensions, "4 px × 4 px (72 ppi)");
  EXPECT_EQ(status->sizes, "0.0K/0.0K");
}

TEST_F(NewDivuzDocument, a_refused_size_falls_back_to_the_built_in_document) {
  WexoNewDocModel settings;
  settings.isDivuz = true;
  settings.pixelWidth = 1'000'000;
  settings.pixelHeight = 10;
  ASSERT_TRUE(controller_->create_new_divuz_document(settings));
  EXPECT_EQ(controller_->divuz_model->cols(), 800);
  EXPECT_EQ(controller_->divuz_model->rows(), 600);
}

}  // namespace
}  // namespace brenlow
