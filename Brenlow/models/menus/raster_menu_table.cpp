#include "Brenlow/models/menus/WexoMenuEntry.h"
#include "Brenlow/models/menus/raster_menu_rows.h"

namespace brenlow {

const std::vector<std::pair<std::string_view, const std::vector<WexoMenuEntry>*>>& WexoMenuGate::menus() {
  static const std::vector<std::pair<std::string_view, const std::vector<WexoMenuEntry>*>> root = {
      {"File", &raster_file_rows()},     {"Edit", &raster_edit_rows()},     {"Mode", &raster_mode_rows()},
      {"Image", &raster_image_rows()},   {"Layer", &raster_layer_rows()},   {"Select", &raster_select_rows()},
      {"Filter", &raster_filter_rows()}, {"View", &raster_view_rows()},     {"Window", &raster_window_rows()},
  };
  return root;
}

std::vector<const WexoMenuEntry*> WexoMenuGate::all_entries() {
  std::vector<const WexoMenuEntry*> out;
  for (const auto& [title, rows] : menus()) {
    for (const WexoMenuEntry& row : *rows) {
      std::vector<const WexoMenuEntry*> flat = row.flattened();
      out.insert(out.end(), flat.begin(), flat.end());
    }
  }
  return out;
}

const WexoMenuEntry* WexoMenuGate::entry_with_id(std::string_view id) {
  for (const auto& [title, rows] : menus()) {
    for (const WexoMenuEntry& row : *rows) {
      for (const WexoMenuEntry* entry : row.flattened()) {
        if (entry->id == id) return entry;
      }
    }
  }
  return nullptr;
}

}  // namespace brenlow
