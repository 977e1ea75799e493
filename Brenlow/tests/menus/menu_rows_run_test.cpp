// Every row the menu bar enables runs without an error on Bitmap, Grayscale,
// Indexed and RGB documents (the press modes have a program of their own, so
// that neither whole run is the long pole); opening the menus writes no Qt
// warning.
#include "Brenlow/tests/menu_walk.h"

namespace brenlow {
namespace {

INSTANTIATE_TEST_SUITE_P(EveryMode, MenuRowsWalk, ::testing::ValuesIn(walk_states(0, 3)), walk_state_name);

TEST_F(MenuRowsRun, opening_any_menu_writes_no_qt_warning) {
  // The palettes watch every popup, as they do in the running application.
  WexoPaletteManager::shared();
  Document* document = open_document(3, true);
  QPointer<WexoDocWindowController> window(document->windowController());
  ASSERT_TRUE(window);
  take_qt_messages();
  std::vector<QMenu*> menus;
  for (QAction* top : window->menuBar()->actions()) {
    if (top->menu()) menus.push_back(top->menu());
  }
  for (std::size_t k = 0; k < menus.size(); ++k) {
    for (QAction* action : menus[k]->actions()) {
      if (action->menu()) menus.push_back(action->menu());
    }
  }
  for (QMenu* menu : menus) {
    menu->popup(window->mapToGlobal(QPoint(10, 10)));
    run_events_for(5ms);
    menu->hide();
    run_events_for(2ms);
  }
  EXPECT_EQ(take_qt_messages(), std::vector<std::string>{}) << "across " << menus.size() << " menus";
  document->close();
  run_events_until([&] { return window.isNull(); }, 2000ms);
}

}  // namespace
}  // namespace brenlow
