/*
 * Joins the row lists of the nine menus into one table and offers two views of it: a flat list of
 * entries and a lookup by id. Both go through menus(), whose order therefore sets the order of the
 * flat list and decides which of two equal ids is found. Results are pointers into the static
 * lists, not copies, so callers must not free them.
 */
#include "Brenlow/models/menus/WexoMenuEntry.h"
#include "Brenlow/models/menus/raster_menu_rows.h"

#include <unordered_map>

namespace brenlow {

// Building the table calls all nine row functions. None of them may call menus() while building
// its list, since re-entering a static's initialization is undefined.
const std::vector<std::pair<std::string_view, const std::vector<WexoMenuEntry>*>>& WexoMenuGate::menus() {
  static const std::vector<std::pair<std::string_view, const std::vector<WexoMenuEntry>*>> root = {
      {"File", &raster_file_rows()},     {"Edit", &raster_edit_rows()},     {"Mode", &raster_mode_rows()},
      {"Image", &raster_image_rows()},   {"Layer", &raster_layer_rows()},   {"Select", &raster_select_rows()},
      {"Filter", &raster_filter_rows()}, {"View", &raster_view_rows()},     {"Window", &raster_window_rows()},
  };
  return root;
}

// Makes a new vector on each call, placing what flattened() returns for a row before that of the
// next.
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
  // The rows never change, so the index is built once; the first row of an
  // id wins.
  static const std::unordered_map<std::string_view, const WexoMenuEntry*> index = [] {
    std::unordered_map<std::string_view, const WexoMenuEntry*> map;
    // emplace() leaves an existing key alone, so a File row would win over an Image row with the
    // same id. The keys are views of the ids inside the entries, which must therefore outlive the
    // index.
    for (const WexoMenuEntry* entry : all_entries()) map.emplace(entry->id, entry);
    return map;
  }();
  auto found = index.find(id);
  return found == index.end() ? nullptr : found->second;
}

}  // namespace brenlow
