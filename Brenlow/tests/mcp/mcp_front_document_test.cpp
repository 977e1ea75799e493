// The front document a call from outside drives: found among the windows
// brought to the front, without listing every window of the application
// (each menu and palette is one) on every call.

#include <gtest/gtest.h>

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/WexoExternalScriptRunner.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/windowing/window_order.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

const char* kDrawing =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"30\" viewBox=\"0 0 40 30\">"
    "<rect x=\"4\" y=\"4\" width=\"12\" height=\"8\" fill=\"#3b82f6\"/></svg>";

TEST(MCPFrontDocument, the_front_document_is_found_without_listing_the_applications_windows) {
  ensure_qt_test_application();
  // Windows that are no documents, as the menus and palettes are.
  std::vector<std::unique_ptr<QMenu>> menus;
  for (int i = 0; i < 4; ++i) menus.push_back(std::make_unique<QMenu>());
  QPointer<Document> document = new Document();
  std::string error;
  ASSERT_TRUE(document->readFromData(kDrawing, "front.svg", &error)) << error;
  document->makeWindowControllers();
  document->showWindows();
  QPointer<WexoDocWindowController> window = document->windowController();
  ASSERT_TRUE(window);
  wexo_note_window_activated(window);

  const std::size_t listed = wexo_window_listings();
  EXPECT_EQ(frontDocument(), document.data());
  // A plain window brought to the front after it is passed over.
  QWidget plain;
  plain.show();
  wexo_note_window_activated(&plain);
  EXPECT_EQ(frontDocument(), document.data());
  EXPECT_EQ(wexo_window_listings(), listed) << "a call listed every window of the application";

  // The same window as the whole front-to-back order gives.
  QWidget* first = nullptr;
  for (QWidget* w : wexo_windows_front_to_back()) {
    if (dynamic_cast<WexoDocWindowController*>(w)) {
      first = w;
      break;
    }
  }
  EXPECT_EQ(first, window.data());

  document->close();
  run_events_until([&] { return window.isNull(); }, 2000ms);
}

TEST(MCPFrontDocument, of_two_document_windows_the_one_brought_to_the_front_last_is_driven) {
  ensure_qt_test_application();
  std::string error;
  QPointer<Document> first = new Document();
  QPointer<Document> second = new Document();
  ASSERT_TRUE(first->readFromData(kDrawing, "first.svg", &error)) << error;
  ASSERT_TRUE(second->readFromData(kDrawing, "second.svg", &error)) << error;
  for (Document* document : {first.data(), second.data()}) {
    document->makeWindowControllers();
    document->showWindows();
  }
  QPointer<WexoDocWindowController> first_window = first->windowController();
  QPointer<WexoDocWindowController> second_window = second->windowController();
  ASSERT_TRUE(first_window && second_window);

  const std::size_t listed = wexo_window_listings();
  wexo_note_window_activated(first_window);
  EXPECT_EQ(frontDocument(), first.data());
  wexo_note_window_activated(second_window);
  EXPECT_EQ(frontDocument(), second.data());
  // A menu or palette brought to the front leaves the document in front.
  QMenu menu;
  wexo_note_window_activated(&menu);
  EXPECT_EQ(frontDocument(), second.data());
  wexo_note_window_activated(first_window);
  EXPECT_EQ(frontDocument(), first.data());
  EXPECT_EQ(wexo_window_listings(), listed) << "a call listed every window of the application";

  // Once the front one closes, the other is in front.
  first->close();
  run_events_until([&] { return first_window.isNull(); }, 2000ms);
  EXPECT_EQ(frontDocument(), second.data());
  second->close();
  run_events_until([&] { return second_window.isNull(); }, 2000ms);
}

}  // namespace
}  // namespace brenlow
