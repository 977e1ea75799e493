#pragma once

// A window's Layer menu and Edit clipboard roads: the layer commands with
// their dialogs, questions, alerts and file panels over the window, and the
// clipboard commands with the canvas's visible rectangle and the
// clipboard's placeable artwork. The command types are made on first use.
// Main thread only; the hooks hold the window's controller weakly.

#include <memory>
#include "Brenlow/doc-manager/WexoMenuRowCommand.h"

namespace brenlow {

class WexoWindowSession;
class WexoEditCommands;
class WexoLayerMaskCommands;
class WexoLayerMenuCommands;
class WexoLayerStyleCommands;
class WexoSmartObjectEditor;

class WexoLayerRoads {
 public:
  // The menu rows this job answers, by action.
  static WexoMenuRowCommands menuCommands();

  explicit WexoLayerRoads(WexoWindowSession& manager);
  ~WexoLayerRoads();
  WexoLayerRoads(const WexoLayerRoads&) = delete;
  WexoLayerRoads& operator=(const WexoLayerRoads&) = delete;

  WexoLayerMenuCommands& layerCommands();
  WexoEditCommands& editCommands();
  // Layer Style and its clipboard; the Layer Mask and Vector Mask rows.
  WexoLayerStyleCommands& layerStyleCommands();
  WexoLayerMaskCommands& layerMaskCommands();
  // Edit Contents and Show in File Manager of the window's smart objects.
  WexoSmartObjectEditor& smartObjectEditor();
  // The window closes: its working files are no longer watched.
  void stopEditing();
  // Rasterize ▸ Layer of a vector window: the artwork at 72 dpi, without
  // its guides, as a new raster window. Runs after the menu returns;
  // failures go to the error window.
  void rasterizeVectorDocument();

 private:
  WexoWindowSession& manager_;
  std::shared_ptr<WexoLayerMenuCommands> layerCommands_;
  std::shared_ptr<WexoEditCommands> editCommands_;
  std::shared_ptr<WexoLayerStyleCommands> layerStyleCommands_;
  std::unique_ptr<WexoLayerMaskCommands> layerMaskCommands_;
  std::unique_ptr<WexoSmartObjectEditor> smartObjectEditor_;
};

}  // namespace brenlow
