#pragma once

// The menu roads of one document window, each a type of its own in
// doc-manager/, made with the window's controller, which owns them, and
// reached through the session's roads(). Main thread only.

#include <memory>

namespace brenlow {

class WexoArtworkExportRoads;
class WexoArtworkPasteRoad;
class WexoCameraRawFilterCommand;
class WexoColorProofRoad;
class WexoExportRoads;
class WexoFilterRoads;
class WexoLayerRoads;
class WexoMCPToolRoads;
class WexoPathfinderRoads;
class WexoPlaceRoads;
class WexoPrintRoads;
class WexoQuickSaveRoad;
class WexoRasterCommandRoads;
class WexoRasterExportRoads;
class WexoSelectCriteriaRoad;
class WexoVectorEditRoads;
class WexoVectorObjectRoads;
class WexoVectorPlaceRoads;
class WexoWindowSession;

class WexoWindowRoads {
 public:
  explicit WexoWindowRoads(WexoWindowSession& session);
  ~WexoWindowRoads();
  WexoWindowRoads(const WexoWindowRoads&) = delete;
  WexoWindowRoads& operator=(const WexoWindowRoads&) = delete;

  WexoFilterRoads& filter_roads() const { return *filter_roads_; }
  WexoRasterCommandRoads& raster_command_roads() const { return *raster_command_roads_; }
  // View ▸ Color Proof of this window and the proof its canvas draws.
  WexoColorProofRoad& color_proof() const { return *color_proof_; }
  // File ▸ Place, dropped files and the clipboard's placeable content.
  WexoPlaceRoads& place_roads() const { return *place_roads_; }
  // Filter ▸ Camera Raw… on the active layer.
  WexoCameraRawFilterCommand& camera_raw_filter() const { return *camera_raw_filter_; }
  // The Layer menu and the Edit menu's clipboard.
  WexoLayerRoads& layer_roads() const { return *layer_roads_; }
  // File ▸ Print, Page Setup, Halftone Screen and Transfer.
  WexoPrintRoads& print_roads() const { return *print_roads_; }
  // File ▸ Export of vector windows.
  WexoExportRoads& export_roads() const { return *export_roads_; }
  // A vector window's PNG, TIFF and PSD exports, its TIFF and Illustrator
  // saves, and Create Outlines.
  WexoArtworkExportRoads& artwork_export_roads() const { return *artwork_export_roads_; }
  // The raster tools of outside requests.
  WexoMCPToolRoads& mcp_tool_roads() const { return *mcp_tool_roads_; }
  // File ▸ Export of raster windows: PNG, TIFF and PSD copies, Export As.
  WexoRasterExportRoads& raster_export_roads() const { return *raster_export_roads_; }
  // File ▸ Quick Save.
  WexoQuickSaveRoad& quick_save_road() const { return *quick_save_road_; }
  // The Edit and View menu commands of vector windows.
  WexoVectorEditRoads& vector_edit_roads() const { return *vector_edit_roads_; }
  // The Object menu commands of vector windows.
  WexoVectorObjectRoads& vector_object_roads() const { return *vector_object_roads_; }
  // Edit ▸ Select ▸ criteria of vector windows.
  WexoSelectCriteriaRoad& select_criteria() const { return *select_criteria_; }
  // Edit ▸ Paste Artwork of vector windows.
  WexoArtworkPasteRoad& artwork_paste() const { return *artwork_paste_; }
  // File ▸ Place and Place Image… of vector windows.
  WexoVectorPlaceRoads& vector_place_roads() const { return *vector_place_roads_; }
  WexoPathfinderRoads& pathfinder_roads() const { return *pathfinder_roads_; }

 private:
  const std::unique_ptr<WexoFilterRoads> filter_roads_;
  const std::unique_ptr<WexoRasterCommandRoads> raster_command_roads_;
  const std::unique_ptr<WexoColorProofRoad> color_proof_;
  const std::unique_ptr<WexoPlaceRoads> place_roads_;
  const std::unique_ptr<WexoCameraRawFilterCommand> camera_raw_filter_;
  const std::unique_ptr<WexoLayerRoads> layer_roads_;
  const std::unique_ptr<WexoPrintRoads> print_roads_;
  const std::unique_ptr<WexoExportRoads> export_roads_;
  const std::unique_ptr<WexoArtworkExportRoads> artwork_export_roads_;
  const std::unique_ptr<WexoMCPToolRoads> mcp_tool_roads_;
  const std::unique_ptr<WexoRasterExportRoads> raster_export_roads_;
  const std::unique_ptr<WexoQuickSaveRoad> quick_save_road_;
  const std::unique_ptr<WexoVectorEditRoads> vector_edit_roads_;
  const std::unique_ptr<WexoVectorObjectRoads> vector_object_roads_;
  const std::unique_ptr<WexoSelectCriteriaRoad> select_criteria_;
  const std::unique_ptr<WexoArtworkPasteRoad> artwork_paste_;
  const std::unique_ptr<WexoVectorPlaceRoads> vector_place_roads_;
  const std::unique_ptr<WexoPathfinderRoads> pathfinder_roads_;
};

}  // namespace brenlow
