// The Arbitrary Map, Histogram and Color Table dialogs shown for a look
// under Xvfb (tests/outside/map_histogram_table_look.sh), each opened by the
// window's command on a photo:
//   map_histogram_table_look map <image>        a red map drawn, previewing on the canvas
//   map_histogram_table_look histogram <image>  the pointer over level 96
//   map_histogram_table_look table <image>      an Indexed copy, entries 40…120 waiting for a range
// Prints "READY" once shown.

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>

#include "Brenlow/WexoMainQueueDriver.h"
#include "Brenlow/dialogs/adjust/WexoArbitraryMapDialogWidget.h"
#include "Brenlow/dialogs/adjust/WexoHistogramDialogWidget.h"
#include "Brenlow/dialogs/modes/WexoColorTableDialogWidget.h"
#include "Brenlow/models/window-controller/WexoAdjustCommands.h"
#include "Brenlow/models/window-controller/WexoModeCommands.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "SkiaBridge/values/WexoDivuzConvertOptions.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"

using namespace brenlow;
using skiabridge::WexoDivuzModel;
using skiabridge::WexoSkiaViewWidget;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  install_qt_main_queue_driver();
  // QApplication has already taken its own options out of argc and argv here, so argv[1] is the
  // look even when a Qt option such as -platform was given. Exit code 2 means missing arguments; 1
  // means the image or the dialog did not open.
  if (argc < 3) {
    std::fprintf(stderr, "map_histogram_table_look: give map, histogram or table, and an image\n");
    return 2;
  }
  const std::string look = argv[1];
  std::shared_ptr<WexoDivuzModel> model = WexoDivuzModel::create();
  std::string error;
  if (!model->files().openImageAtPath(argv[2], &error)) {
    std::fprintf(stderr, "map_histogram_table_look: %s\n", error.c_str());
    return 1;
  }
  auto* canvas = new WexoSkiaViewWidget;
  canvas->setWindowTitle("Photo");
  canvas->resize(760, 520);
  canvas->move(0, 0);
  model->bindToSkiaView(canvas->canvasPtr());
  canvas->show();

  QWidget* dialog = nullptr;
  WexoAdjustCommands::Hooks hooks;
  hooks.frame.model = [model] { return model; };
  // The present hooks stand in for the window's own way of showing a dialog: they set the state to
  // be looked at, wrap the dialog in its widget and leave it in `dialog`. Each drawn line starts
  // where the one before ended, so the map has no gap from 0 to 255.
  hooks.presentArbitraryMap = [&](std::shared_ptr<WexoArbitraryMapDialog> d, auto) {
    d->selectBandIndex(1);
    // A red map that lifts the shadows and cuts the highlights.
    d->drawCanvasLine({0, 120}, {90, 40});
    d->drawCanvasLine({90, 40}, {200, 20});
    d->drawCanvasLine({200, 20}, {255, 160});
    d->updateLevels(ArbitraryMapPoint{200, 235});
    dialog = new WexoArbitraryMapDialogWidget(std::move(d));
    return true;
  };
  hooks.presentHistogram = [&](std::shared_ptr<WexoHistogramDialog> d, auto) {
    d->selectBand(1);
    d->setHoveredLevel(96);
    dialog = new WexoHistogramDialogWidget(std::move(d));
    return true;
  };
  hooks.previewShown = [canvas](bool) { canvas->update(); };
  auto commands = std::make_shared<WexoAdjustCommands>(std::move(hooks));
  std::shared_ptr<WexoModeCommands> modes;
  if (look == "map") {
    commands->showArbitraryMap();
  } else if (look == "histogram") {
    commands->showHistogram();
  } else {
    // Any word other than map and histogram lands here. A failed conversion is only printed; the
    // command is still tried, and the check on `dialog` below decides the exit code.
    skiabridge::WexoDivuzConvertOptions options;
    if (!model->modes().convertToMode(2, options, &error))
      std::fprintf(stderr, "map_histogram_table_look: %s\n", error.c_str());
    WexoModeCommands::Hooks modeHooks;
    modeHooks.frame.model = [model] { return model; };
    modeHooks.presentColorTable = [&](std::shared_ptr<WexoColorTableDialog> d) {
      // Centre of entry i in a grid of 16 columns with 22-pixel cells; the integer division gives
      // the row. Entry 40 is column 8, row 2, so (187, 55); entry 120 is column 8, row 7, so (187,
      // 165).
      const auto centre = [](int i) { return std::pair<double, double>{i % 16 * 22 + 11.0, i / 16 * 22 + 11.0}; };
      d->gestureChanged(centre(40).first, centre(40).second, centre(120).first, centre(120).second);
      d->gestureEnded(centre(40).first, centre(40).second, centre(120).first, centre(120).second);
      dialog = new WexoColorTableDialogWidget(std::move(d));
      return true;
    };
    modes = WexoModeCommands::create(std::move(modeHooks));
    modes->colorTableCommand("color-table-edit");
  }
  // The commands have to call their present hook before they return, because `dialog` is read
  // straight after them.
  if (!dialog) {
    std::fprintf(stderr, "map_histogram_table_look: the dialog did not open\n");
    return 1;
  }
  dialog->move(780, 0);
  dialog->show();
  // The zoom waits until the event loop has run for 300 ms with the windows shown, and READY
  // follows 800 ms after it. The flush matters because stdout is buffered when a script reads it
  // through a pipe.
  QTimer::singleShot(300, [&] {
    canvas->canvas().navigation().zoomToDocumentRect(0, 0, static_cast<double>(model->cols()),
                                                     static_cast<double>(model->rows()));
    QTimer::singleShot(800, [] {
      std::printf("READY\n");
      std::fflush(stdout);
    });
  });
  return QApplication::exec();
}
