#pragma once

// Where the Layers list reports gestures: one callback per request, layers
// named by id. An empty callback is one the owner does not implement; the
// list then skips it or falls back as its gesture says.

#include <cstdint>
#include <functional>
#include <string>

#include "Brenlow/views/panel_drawing.h"

class QMenu;

namespace brenlow {

struct WexoDivuzLayersListDelegate {
  using Id = std::uint64_t;
  std::function<void(Id)> selectLayer;
  std::function<void(Id, bool extendRange, bool toggle)> selectLayerExtend;
  std::function<void(bool visible, Id)> setVisible;
  std::function<void(bool locked, Id)> setLocked;
  std::function<void(Id)> toggleCollapsed;
  std::function<void(Id)> targetMask;
  std::function<void(Id)> toggleMaskView;
  std::function<void(Id)> toggleMaskLink;
  std::function<void(Id)> toggleClippingForLayer;
  std::function<void(Id)> targetLayerPixels;
  std::function<void(Id)> loadSelectionFromLayer;
  std::function<void(Id)> loadSelectionFromMask;
  std::function<void(Id)> openEditorForLayer;
  std::function<void(Id)> openSmartObjectExternallyForLayer;
  std::function<void(Id)> editAdjustmentForLayer;
  std::function<void(Id)> openBlendingOptionsForLayer;
  std::function<void(Id)> openLayerStyleForLayer;
  std::function<void(Id, const std::string&)> renameLayer;
  std::function<void(Id dragged, Id target)> reorderLayerOntoLayer;
  std::function<void(Id dragged, Id group)> reorderLayerIntoGroup;
  // The trash button's frame in window coordinates; empty for none.
  std::function<PanelRect()> deleteDropZoneInWindow;
  std::function<void(bool over)> hoverDeleteDropZone;
  std::function<void(Id)> dropOnDeleteZoneLayer;
  // The menu to show, owned by the caller; null shows none.
  std::function<QMenu*(Id)> contextMenuForLayer;
  std::function<void()> didEndInlineEditing;
};

}  // namespace brenlow
