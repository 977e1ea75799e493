#pragma once

// What the window models ask of a document's editor engine. The info-panel
// model holds its engine weakly as an `SVGInfoPanelVMProtocol` and treats it
// as a `WexoEditorEngine` only for the paint target.

#include "Brenlow/models/window-state/window_state_records.h"

namespace brenlow {

class SVGInfoPanelVMProtocol {
 public:
  virtual ~SVGInfoPanelVMProtocol() = default;
};

class WexoEditorEngine {
 public:
  virtual ~WexoEditorEngine() = default;
  // The paint the engine's colour commands address from now on.
  virtual void setActivePaintTarget(SVGPanelEnumColorType target) = 0;
};

// The window controller as its models see it.
class WexoDocManagerProtocol {
 public:
  virtual ~WexoDocManagerProtocol() = default;
  virtual void refresh_workarea_scroll() = 0;
};

}  // namespace brenlow
