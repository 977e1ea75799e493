/*
 * Builds the command objects of one document window and owns them for as long as this object
 * lives. Each one receives the same session reference, so they all act on one window. They are
 * created eagerly, not on first use.
 */
#include "Brenlow/doc-manager/WexoWindowRoads.h"

#include "Brenlow/doc-manager/WexoArtworkExportRoads.h"
#include "Brenlow/doc-manager/WexoArtworkPasteRoad.h"
#include "Brenlow/doc-manager/WexoCameraRawFilterCommand.h"
#include "Brenlow/doc-manager/WexoColorProofRoad.h"
#include "Brenlow/doc-manager/WexoExportRoads.h"
#include "Brenlow/doc-manager/WexoFilterRoads.h"
#include "Brenlow/doc-manager/WexoLayerRoads.h"
#include "Brenlow/doc-manager/WexoMCPToolRoads.h"
#include "Brenlow/doc-manager/WexoPathfinderRoads.h"
#include "Brenlow/doc-manager/WexoPlaceRoads.h"
#include "Brenlow/doc-manager/WexoPrintRoads.h"
#include "Brenlow/doc-manager/WexoQuickSaveRoad.h"
#include "Brenlow/doc-manager/WexoRasterCommandRoads.h"
#include "Brenlow/doc-manager/WexoRasterExportRoads.h"
#include "Brenlow/doc-manager/WexoSelectCriteriaRoad.h"
#include "Brenlow/doc-manager/WexoVectorEditRoads.h"
#include "Brenlow/doc-manager/WexoVectorObjectRoads.h"
#include "Brenlow/doc-manager/WexoVectorPlaceRoads.h"

namespace brenlow {

// Every road's constructor runs here, and a new road needs an entry in this list or its pointer
// stays null. The actual order follows the member declarations in the class, not this list. If one
// constructor throws, the roads already built are destroyed again.
WexoWindowRoads::WexoWindowRoads(WexoWindowSession& session)
    : filter_roads_(std::make_unique<WexoFilterRoads>(session)),
      raster_command_roads_(std::make_unique<WexoRasterCommandRoads>(session)),
      color_proof_(std::make_unique<WexoColorProofRoad>(session)),
      place_roads_(std::make_unique<WexoPlaceRoads>(session)),
      camera_raw_filter_(std::make_unique<WexoCameraRawFilterCommand>(session)),
      layer_roads_(std::make_unique<WexoLayerRoads>(session)),
      print_roads_(std::make_unique<WexoPrintRoads>(session)),
      export_roads_(std::make_unique<WexoExportRoads>(session)),
      artwork_export_roads_(std::make_unique<WexoArtworkExportRoads>(session)),
      mcp_tool_roads_(std::make_unique<WexoMCPToolRoads>(session)),
      raster_export_roads_(std::make_unique<WexoRasterExportRoads>(session)),
      quick_save_road_(std::make_unique<WexoQuickSaveRoad>(session)),
      vector_edit_roads_(std::make_unique<WexoVectorEditRoads>(session)),
      vector_object_roads_(std::make_unique<WexoVectorObjectRoads>(session)),
      select_criteria_(std::make_unique<WexoSelectCriteriaRoad>(session)),
      artwork_paste_(std::make_unique<WexoArtworkPasteRoad>(session)),
      vector_place_roads_(std::make_unique<WexoVectorPlaceRoads>(session)),
      pathfinder_roads_(std::make_unique<WexoPathfinderRoads>(session)) {}

// Defaulted here, where the includes above make every road a complete type, because deleting
// through a unique_ptr needs the full definition.
WexoWindowRoads::~WexoWindowRoads() = default;

}  // namespace brenlow
