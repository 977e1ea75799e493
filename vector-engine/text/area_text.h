#pragma once

// Area text: a text element laid out inside a box, with a frame rectangle
// beside it and optionally flowed around other elements. On every tracked
// commit the frame follows its text's box and transform, and area text whose
// wrap targets changed is laid out again, both inside the committing
// transaction so that their edits join the same undo step.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vector-engine/scene/node.h"

namespace svgscene {

class Scene;
class Transaction;

// One queued attribute edit; an absent value removes the attribute.
struct AttrEdit {
  std::uint64_t node_id = 0;
  std::string name;
  std::optional<std::string> value;
};

// Lays the area text with the given node id out again, recording its edits in
// the transaction. The result is not used.
using AreaTextReflowHook = std::function<bool(Scene&, Transaction&, std::uint64_t text_id)>;

// Process-wide; the canvas installs it once at start-up.
void set_area_text_reflow_hook(AreaTextReflowHook hook);
bool has_area_text_reflow_hook();

// A text element with both "data-wexo-area-shape" and "data-wexo-area".
bool is_framed_area_text(const Node& node);
// The node or any descendant is an area text.
bool has_framed_area_text(const Node& node);

// Queues setting `name` on the frame to `value` at hundredths ("12.5", "3"),
// unless its current value already reads within 1e-6 of it.
void area_edit_number(const Node& frame, const std::string& name, double value, std::vector<AttrEdit>& queue);

void sync_area_frames(Scene& scene, Transaction& txn);
void reflow_area_texts(Scene& scene, Transaction& txn);

}  // namespace svgscene
