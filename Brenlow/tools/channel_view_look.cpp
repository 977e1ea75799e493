// Three canvases of one picture side by side, for looking at the channel
// views under Xvfb (tests/outside/channel_view_look.sh): the composite, the
// red channel alone, and a saved selection shown as an alpha overlay, each
// set through the raster facade as the Channels palette sets it.
//   channel_view_look <image>
// Prints "READY" once shown.

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/WexoMainQueueDriver.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "raster-engine/selection/saved_selections.h"

using namespace brenlow;
using skiabridge::WexoDivuzModel;
using skiabridge::WexoSkiaViewWidget;

namespace {

struct Pane {
  std::shared_ptr<WexoDivuzModel> model;
  WexoSkiaViewWidget* canvas = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  install_qt_main_queue_driver();
  if (argc < 2) {
    std::fprintf(stderr, "channel_view_look: give an image\n");
    return 2;
  }
  QWidget window;
  window.setWindowTitle("Channels");
  auto* row = new QHBoxLayout(&window);
  const char* titles[] = {"Composite", "Red alone", "Alpha 1 shown"};
  std::vector<Pane> panes;
  for (int i = 0; i < 3; ++i) {
    Pane pane;
    pane.model = WexoDivuzModel::create();
    std::string error;
    if (!pane.model->files().openImageAtPath(argv[1], &error)) {
      std::fprintf(stderr, "channel_view_look: %s\n", error.c_str());
      return 1;
    }
    auto* column = new QVBoxLayout;
    column->addWidget(new QLabel(titles[i]));
    pane.canvas = new WexoSkiaViewWidget;
    pane.canvas->setMinimumSize(400, 400);
    column->addWidget(pane.canvas, 1);
    row->addLayout(column);
    pane.model->bindToSkiaView(pane.canvas->canvasPtr());
    panes.push_back(pane);
  }
  // Red is row 1, after the composite. The middle of the picture saved as a
  // channel becomes row 4 of an RGB document.
  panes[1].model->channelsAndMasks().setActiveChannel(1);
  photodoc::DivuzDocument& doc = *panes[2].model->divuzDocument();
  doc.selection.bounds = {doc.height / 4, doc.width / 4, doc.height * 3 / 4, doc.width * 3 / 4};
  std::string error;
  if (!photodoc::selection_ops::save_to_channel(doc, panes[2].model->history(), "", &error))
    std::fprintf(stderr, "channel_view_look: %s\n", error.c_str());
  panes[2].model->channelsAndMasks().setChannelVisible(4, true);

  window.resize(1290, 470);
  window.show();
  QTimer::singleShot(300, [&] {
    for (Pane& pane : panes) {
      pane.canvas->canvas().navigation().zoomToDocumentRect(0, 0, static_cast<double>(pane.model->cols()),
                                                            static_cast<double>(pane.model->rows()));
    }
    QTimer::singleShot(500, [] {
      std::printf("READY\n");
      std::fflush(stdout);
    });
  });
  return QApplication::exec();
}
