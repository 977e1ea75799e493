#pragma once

// Paints the develop panel from the layout record and the develop values:
// header, section headers with their eyes and veils, slider rows, check
// rows, reset boxes, the scrollbar and the footer's Reset all. The element
// being pressed is known only by its button code.

#include <QFont>
#include <QString>

#include <string>

#include "Brenlow/camera-raw/HeskDevelopControls.h"
#include "Brenlow/camera-raw/HeskRawLayout.h"

class QPainter;

namespace brenlow {

struct HeskPanelPaintState {
  const HeskDevelopState* develop = nullptr;
  int pressedButton = 0;
  int dragIndex = -1;
  bool cropMode = false;
  std::string title, cameraLine;
};

// Whether a section's name and eye show as changed.
bool HeskSectionModified(const HeskDevelopState& state, int section);
// Whether a reset box is active (its control is off its default).
bool HeskControlModified(const HeskDevelopState& state, int code);

void HeskDrawDevelopPanel(QPainter& g, const HeskRawLayout& layout, const HeskPanelPaintState& state,
                          const QFont& base);

}  // namespace brenlow
