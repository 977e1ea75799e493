// The Tools palette under Xvfb (Brenlow/tests/outside/tools_palette_look.sh):
// the column for a raster window in the light and the dark scheme with the
// Paintbrush group's flyout open, and the column for a vector window; a
// screenshot of the screen after each.
//   tools_palette_look <folder for the screenshots>

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/windowing/app_appearance.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/tools/WexoToolsPaletteRoot.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "screen_look.h"

namespace {

void shoot(const std::filesystem::path& folder, const char* name) {
  brenlow::shoot_screen("tools_palette_look", folder, name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tools_palette_look <folder>\n");
    return 2;
  }
  QApplication app(argc, argv);
  platform::mark_main_thread();
  if (QStyle* fusion = QStyleFactory::create("Fusion")) QApplication::setStyle(fusion);
  const std::filesystem::path folder = argv[1];
  // The look script points the settings at a private folder of its own.
  platform::UserDefaults& defaults = platform::UserDefaults::shared();
  brenlow::WexoToolOptionsModel options(defaults, nullptr);
  auto manager = std::make_unique<brenlow::WexoPaletteManager>(defaults);
  auto controller = std::make_shared<brenlow::WexoDocManager>();
  std::string error;
  if (!controller->raster().ensure_divuz_model().files().newDocumentWithWidth(64, 64, 72, 3, 1, 0xFFFFFF, &error)) {
    std::fprintf(stderr, "tools_palette_look: %s\n", error.c_str());
    return 1;
  }
  // The document is made active and its tool chosen before the columns are built, so they have
  // both from the start.
  manager->setActiveDoc(controller);
  controller->tools().select_tool(brenlow::wexo_tool::tool_paintbrush);

  // Builds one palette column in its own window. The colours are set on the window and inherited
  // by its children, which lets a light and a dark column stand side by side in one application.
  // The caller deletes the window, and the root goes with it as its child.
  auto show_column = [&](const QPalette& colours, const char* title, int x) {
    auto* window = new QWidget();
    window->setWindowTitle(title);
    window->setPalette(colours);
    window->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* root = new brenlow::WexoToolsPaletteRoot(*manager, &options, window);
    layout->addWidget(root);
    window->move(x, 40);
    window->show();
    brenlow::settle_look(400);
    return std::make_pair(window, root);
  };
  auto open_paintbrush = [&](brenlow::WexoToolsPaletteRoot* root) {
    // Without a Paintbrush cell nothing opens, and the screenshot is still taken.
    if (brenlow::WexoToolCell* cell = root->grid()->cell_for(brenlow::wexo_tool::tool_paintbrush)) cell->open_flyout();
    brenlow::settle_look(400);
  };

  QPalette light = QApplication::style()->standardPalette();
  auto [light_window, light_root] = show_column(light, "Tools (light)", 40);
  open_paintbrush(light_root);
  shoot(folder, "tools-palette-light-flyout.png");
  // The flyout is closed before the next shot because the whole screen is captured. The light
  // window itself stays open, so it also appears in the later pictures.
  if (auto* cell = light_root->grid()->cell_for(brenlow::wexo_tool::tool_paintbrush); cell && cell->flyout()) {
    cell->flyout()->close();
  }
  brenlow::settle_look(200);

  auto [dark_window, dark_root] = show_column(brenlow::wexo_dark_palette(), "Tools (dark)", 340);
  open_paintbrush(dark_root);
  shoot(folder, "tools-palette-dark-flyout.png");
  if (auto* cell = dark_root->grid()->cell_for(brenlow::wexo_tool::tool_paintbrush); cell && cell->flyout()) {
    cell->flyout()->close();
  }
  brenlow::settle_look(200);

  // Switches the existing columns to the vector tools through the document's palette model,
  // without building new windows; the wait lets them redraw before the shot.
  controller->palettes().svg_tool_sui_vm()->svg_is_divuz.set(false);
  brenlow::settle_look(400);
  shoot(folder, "tools-palette-vector.png");

  // The palette roots were given the manager by reference and the options by pointer, so the
  // windows go first, then the manager, and the options at the end of main().
  delete light_window;
  delete dark_window;
  manager.reset();
  return 0;
}
