#pragma once

// What the vector Layers palette asks of its window's editor engine: four
// reads of the document and the layer, element and selection commands.
// Commands answer whether they ran; a refusal is never shown, and the
// palette reads the document again whatever the answer. Every requirement
// not overridden answers its empty result. Main thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/palettes/WexoLayer.h"

namespace brenlow {

class WexoLayersEngine {
 public:
  virtual ~WexoLayersEngine() = default;

  // ---- Reads ----

  // Top layer first, the guides layer left out, without objects or
  // thumbnails.
  virtual std::vector<WexoLayer> js_get_layers_a() { return {}; }
  // Element id to SVG markup picturing its mesh gradient.
  virtual std::map<std::string, std::string> js_mesh_previews_a() { return {}; }
  virtual std::optional<std::string> js_get_svg_string_a() { return std::nullopt; }
  // Element id to [x, y, width, height] in document units.
  virtual std::map<std::string, std::vector<double>> js_layer_bboxes_a() { return {}; }

  // ---- Commands ----

  // toggle false: the selection becomes exactly these elements; true: each
  // is added when not selected, removed when selected.
  virtual bool js_select_element_ids_a(const std::vector<std::string>& /*ids*/, bool /*toggle*/) { return false; }
  virtual bool js_layer_select_a(std::string_view /*name*/) { return false; }
  virtual bool js_layer_select_all_a(std::string_view /*name*/) { return false; }
  virtual bool js_layer_set_visible_a(std::string_view /*name*/, bool /*visible*/) { return false; }
  virtual bool js_layer_set_locked_a(std::string_view /*name*/, bool /*locked*/) { return false; }
  virtual bool js_element_set_visible_a(const std::vector<std::string>& /*ids*/, bool /*visible*/) { return false; }
  virtual bool js_element_set_locked_a(const std::vector<std::string>& /*ids*/, bool /*locked*/) { return false; }
  virtual bool js_deselect_all_a() { return false; }
  // An empty name lets the engine choose one.
  virtual bool js_layer_create_a(std::string_view /*name*/) { return false; }
  virtual bool js_layer_delete_a(std::string_view /*name*/) { return false; }
  // delta 1 one place up, -1 one place down.
  virtual bool js_layer_move_a(std::string_view /*name*/, std::int64_t /*delta*/) { return false; }
  virtual bool js_layer_clone_a(std::string_view /*name*/, std::string_view /*new_name*/) { return false; }
  virtual bool js_layer_merge_down_a(std::string_view /*name*/) { return false; }
  virtual bool js_layer_merge_all_a() { return false; }
  virtual bool js_layers_reverse_a() { return false; }
  virtual bool js_layer_set_options_a(std::string_view /*name*/, std::string_view /*new_name*/,
                                      std::string_view /*color*/, bool /*visible*/, bool /*locked*/) {
    return false;
  }
  virtual bool js_move_up_a() { return false; }
  virtual bool js_move_down_a() { return false; }
  // direction "Up" or "Down"; true when that element moved.
  virtual bool js_reorder_element_a(std::string_view /*element_id*/, std::string_view /*direction*/,
                                    std::int64_t /*steps*/) {
    return false;
  }
  virtual bool js_reorder_a(std::string_view /*direction*/, std::int64_t /*steps*/) { return false; }
};

}  // namespace brenlow
