// The window controller's title and the menu rows it enables.
#include <gtest/gtest.h>

#include <QMainWindow>

#include "Brenlow/Document.h"
#include "Brenlow/WexoDocManager.h"
#include "Brenlow/WexoDocWindowController.h"
#include "Brenlow/WexoMenuBuilder.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoDivuzModel.h"

namespace brenlow {

namespace {

// Checks a window controller's title text, then which menu commands are enabled for a document
// window, a plain main window and no window. The title test changes one controller step by step,
// so its expectations depend on their order.
TEST(WindowController, titles_name_the_document_zoom_layer_and_mode) {
  ensure_qt_test_application();
  auto controller = std::make_shared<WexoDocManager>();
  EXPECT_EQ(controller->document_title_detail("a.png", 50, false), "a.png @ 50%");
  std::string error;
  ASSERT_TRUE(controller->ensure_divuz_model().newDocumentWithWidth(10, 10, 72, 1, 0, 0, &error)) << error;
  // With a model present the layer and mode follow the zoom, which keeps one decimal here: 33.333
  // gives 33.3%, while 50 above gave 50%.
  EXPECT_EQ(controller->document_title_detail("a.png", 33.333, false), "a.png @ 33.3% (Background, Gray/8)");
  controller->current_zoom = 200;
  // The 0 passed in is not shown; the title takes 200 from current_zoom.
  EXPECT_EQ(controller->document_title_detail("a.png", 0, true), "a.png @ 200% (Background, Gray/8)");
  // An active_layer of 0 means no layer is named, so a dash replaces Background.
  controller->divuz_model->divuzDocument()->active_layer = 0;
  EXPECT_EQ(controller->document_title_detail("b", 100, false), "b @ 100% (—, Gray/8)");
}

TEST(WindowController, close_is_enabled_only_in_document_windows) {
  ensure_qt_test_application();
  Document document;
  WexoDocWindowController window(&document);
  QMainWindow other;
  EXPECT_TRUE(WexoMenuBuilder::validate(WexoMenuCommand::close_window, &window));
  EXPECT_FALSE(WexoMenuBuilder::validate(WexoMenuCommand::close_window, &other));
  EXPECT_TRUE(WexoMenuBuilder::validate(WexoMenuCommand::open_document, &other));
  EXPECT_TRUE(WexoMenuBuilder::validate(WexoMenuCommand::quit, nullptr));
  window.detachDocument();
}

}  // namespace

}  // namespace brenlow
