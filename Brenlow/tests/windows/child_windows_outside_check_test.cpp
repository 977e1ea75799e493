// Attached windows as the X11 window manager sees them: a palette already on
// screen when it is attached to a document window names that window in
// WM_TRANSIENT_FOR, read back with xprop, so the window manager keeps it in
// front when a click raises the document window. Without it a click on the
// document's tab strip or canvas buried every palette. The check runs in a
// child of this program on an X server of its own (testing/xvfb-exec), since
// the offscreen platform of the other tests has no window manager relation.
// The X server's stacking order, read with a query of the window tree, shows
// where a palette attached again (as Tab brings it back) lands among the
// document window's other children.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/windowing/WexoChildWindows.h"
#include "Brenlow/windowing/window_levels.h"
#include "korvi_build_paths.h"
#include "testing/programs.h"

namespace brenlow {
namespace {

constexpr const char* kChildSwitch = "KORVI_CHILD_WINDOWS_ON_X";

std::string transient_for(const QWidget& window) {
  std::string output;
  const bool read = korvi::testing::run_program_output(
      {"xprop", "-id", std::to_string(window.winId()), "WM_TRANSIENT_FOR"}, &output);
  return read ? output : "xprop failed";
}

// The given windows as the X server stacks them, bottom first.
std::vector<const QWidget*> stacking_of(const std::vector<const QWidget*>& windows) {
  std::vector<const QWidget*> order;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return order;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
  if (!tree) return order;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
    for (const QWidget* window : windows) {
      if (static_cast<xcb_window_t>(window->winId()) == children[i]) order.push_back(window);
    }
  }
  std::free(tree);
  return order;
}

std::string window_id_text(const QWidget& window) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(window.winId()));
  return text;
}

TEST(ChildWindowsOutsideCheck, window_manager_learns_the_parent_of_a_shown_palette) {
  for (const char* program : {"xprop", "Xvfb"}) {
    if (!korvi::testing::program_on_path(program)) GTEST_SKIP() << program << " is not installed";
  }
  std::string output, error;
  const bool passed = korvi::testing::run_program_output(
      {std::string(KORVI_SOURCE_DIR) + "/testing/xvfb-exec", "env", std::string(kChildSwitch) + "=1",
       "KORVI_TEST_ON_SCREEN=1", "QT_QPA_PLATFORM=xcb", std::filesystem::read_symlink("/proc/self/exe").string(),
       "--gtest_filter=ChildWindowsOnX.*"},
      &output, {}, &error);
  EXPECT_TRUE(passed) << error << output;
  // A check the child skipped would pass as well.
  EXPECT_NE(output.find("[  PASSED  ] 2 tests."), std::string::npos) << output;
}

TEST(ChildWindowsOnX, attaching_and_moving_a_shown_palette_rewrites_its_transient_parent) {
  if (std::getenv(kChildSwitch) == nullptr) GTEST_SKIP() << "runs on an X server of its own";
  ensure_qt_test_application();
  QWidget first, second;
  for (QWidget* document : {&first, &second}) {
    document->resize(400, 300);
    document->show();
  }
  WexoPalettePanel palette("Tools");
  palette.show();
  ASSERT_TRUE(run_events_until([&] { return palette.windowHandle() && palette.windowHandle()->isExposed(); },
                               std::chrono::seconds(5)));
  WexoChildWindows& children = WexoChildWindows::shared();

  // Shown unattached, Qt points it at its hidden leader window; each attach
  // after that must reach the window manager too.
  for (QWidget* document : {&first, &second}) {
    children.add_child(document, &palette);
    run_events_for(std::chrono::milliseconds(50));
    EXPECT_NE(transient_for(palette).find(window_id_text(*document)), std::string::npos)
        << transient_for(palette) << " should name " << window_id_text(*document);
  }
  children.remove_child(&palette);
}

TEST(ChildWindowsOnX, a_palette_attached_again_goes_in_front_of_its_level_under_a_dialog) {
  if (std::getenv(kChildSwitch) == nullptr) GTEST_SKIP() << "runs on an X server of its own";
  ensure_qt_test_application();
  QWidget document;
  document.resize(400, 300);
  document.show();
  WexoPalettePanel layers("Layers"), swatches("Swatches"), info("Info");
  QWidget dialog(nullptr, Qt::Tool);
  set_window_level(&dialog, wexo_level::dialog);
  WexoChildWindows& children = WexoChildWindows::shared();
  for (QWidget* window : std::vector<QWidget*>{&layers, &swatches, &dialog, &info}) {
    window->resize(120, 80);
    window->show();
    children.add_child(&document, window);
  }
  const std::vector<const QWidget*> all{&document, &layers, &swatches, &info, &dialog};
  ASSERT_TRUE(run_events_until([&] { return stacking_of(all).size() == all.size(); }, std::chrono::seconds(5)));
  run_events_for(std::chrono::milliseconds(50));
  // Added after the dialog, Info still stays under it.
  EXPECT_EQ(stacking_of(all), all);

  // Hidden and shown again as Tab does: the palette comes back in front of
  // the others of its level, still under the dialog.
  children.remove_child(&layers);
  layers.hide();
  run_events_for(std::chrono::milliseconds(50));
  layers.show();
  children.add_child(&document, &layers);
  run_events_for(std::chrono::milliseconds(50));
  EXPECT_EQ(stacking_of(all), (std::vector<const QWidget*>{&document, &swatches, &info, &layers, &dialog}));
  for (QWidget* window : std::vector<QWidget*>{&layers, &swatches, &dialog, &info}) children.remove_child(window);
}

}  // namespace
}  // namespace brenlow
