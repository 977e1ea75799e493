/*
 * Holds two separate process-wide hooks, one for ink boxes and one for layout boxes, and answers
 * both queries through measured_by, which applies one set of checks to either.
 */
#include "vector-engine/geometry/text_bounds.h"

#include <utility>

namespace svgscene {

namespace {

// A function-local static is built on first use, so installing a hook does not depend on static
// initialisation order.
TextMeasureHook& measure_hook() {
  static TextMeasureHook hook;
  return hook;
}

TextMeasureHook& layout_hook() {
  static TextMeasureHook hook;
  return hook;
}

bool measured_by(const TextMeasureHook& hook, const Node& root, const Node& node, Rect* out) {
  if (!hook || node.type != NodeType::element) return false;
  if (node.kind != ElementKind::text && local_name(node.tag) != "text") return false;
  Rect box;
  if (!hook(root, node, box) || box.empty()) return false;
  if (out) *out = box;
  return true;
}

}  // namespace

void set_text_measure_hook(TextMeasureHook hook) { measure_hook() = std::move(hook); }

bool text_ink_bounds(const Node& root, const Node& node, Rect* out) { return measured_by(measure_hook(), root, node, out); }

void set_text_layout_hook(TextMeasureHook hook) { layout_hook() = std::move(hook); }

bool text_layout_bounds(const Node& root, const Node& node, Rect* out) {
  return measured_by(layout_hook(), root, node, out);
}

}  // namespace svgscene
