#pragma once

// How the develop view draws a frame on the CPU: the picture (the plug-in
// pass's bake while it runs, else the develop, else the embedded JPEG or a
// ready render) at the camera's place, through the output profile or the
// host's display lattice, the turn of a crop being dragged, the crop's and
// the straighten line's overlays, the status pill and the panel. It asks
// for a finer develop when the picture is shown past its developed size.
// Main thread.

#include <QFont>
#include <QImage>
#include <QRectF>

#include <memory>
#include <string>
#include <vector>

#include "Brenlow/camera-raw/HeskProfilePass.h"

class QPainter;

namespace brenlow {

class HeskZoriVedEditView;
struct HeskPanelPaintState;
struct HeskRawLayout;

// The status pill over the preview's lower left: its text ("Saving… N%"
// while saving), its rectangle and, while saving, the progress bar under it
// (empty rectangles when there is nothing to draw).
struct HeskRawStatusPill {
  std::string text;
  QRectF pill, progress;
};

class HeskRawViewPainter {
 public:
  void paint(HeskZoriVedEditView& view, QPainter& g);
  // The output profile changed: its surface and transform go.
  void dropProfile() { profilePass_.drop(); }
  // What the panel is drawn from now (the painter and the accessibility
  // items read it).
  static HeskPanelPaintState panelPaintState(const HeskZoriVedEditView& view);
  static HeskRawStatusPill statusPill(const HeskZoriVedEditView& view, const HeskRawLayout& layout);
  static QFont statusFont(const QFont& base);
  // The pill's text when no status, crop or save speaks: the picture's size,
  // then the camera line, the probed pixel and the display's depth, each
  // after a bullet when present.
  static std::string statusSummary(int width, int height, const std::string& cameraLine, const std::string& probe,
                                   bool deepColour, bool extendedRange);
  // What the first frame's log line says of the view.
  static std::string firstFrameLine(const HeskZoriVedEditView& view);

 private:
  // A picture shown undeveloped (the plug-in's bake, the embedded JPEG)
  // through the host's display lattice, as the develop applies it to its
  // own; kept for the last picture and lattice.
  const QImage& hostFiltered(const HeskZoriVedEditView& view, const QImage& picture);

  HeskProfilePass profilePass_;
  QImage hostFiltered_;
  qint64 hostFilteredKey_ = 0;
  std::shared_ptr<const std::vector<float>> hostFilteredLattice_;
};

}  // namespace brenlow
