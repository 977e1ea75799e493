#include "vector-engine/effects/pattern_fills.h"

#include <algorithm>

#include "vector-engine/effects/definition_builders.h"
#include "vector-engine/scene/attribute_labels.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/svg_writer.h"

namespace svgscene {

namespace {

bool is_element(const Node* node) { return node != nullptr && node->type == NodeType::element; }

void collect_non_groups(const Node& node, std::vector<std::uint64_t>& out) {
  for (const Node& child : node.children) {
    if (child.type != NodeType::element) continue;
    if (child.kind != ElementKind::g) out.push_back(child.id);
    collect_non_groups(child, out);
  }
}

// An item's "xlink:href" needs the prefix declared on the document's svg
// element, or the saved file is not well-formed XML.
void declare_xlink_if_used(Scene& scene, Transaction& tx, const PatternContent& content) {
  bool used = false;
  for (const PatternItem& item : content.items) {
    for (const auto& attribute : item.attributes) used = used || attribute.first.rfind("xlink:", 0) == 0;
  }
  const Node* svg = root_svg_element(scene);
  if (!used || svg == nullptr) return;
  for (const Attr& attr : svg->attrs) {
    if (attr.qname == "xmlns:xlink") return;
  }
  tx.set_attr(svg->id, "xmlns:xlink", "http://www.w3.org/1999/xlink");
}

}  // namespace

Node pattern_element(const PatternContent& content) {
  std::vector<std::pair<std::string, std::string>> attrs{{"patternUnits", "userSpaceOnUse"}};
  if (content.x != 0) attrs.emplace_back("x", format_number_fixed4(content.x));
  if (content.y != 0) attrs.emplace_back("y", format_number_fixed4(content.y));
  attrs.emplace_back("width", format_number_fixed4(content.width));
  attrs.emplace_back("height", format_number_fixed4(content.height));
  if (!content.pattern_transform.empty()) attrs.emplace_back("patternTransform", content.pattern_transform);
  Node pattern = make_container_element("pattern", attrs);
  for (const PatternItem& item : content.items) {
    if (item.self_closing && item.text.empty()) {
      pattern.children.push_back(make_element(item.tag, item.attributes));
      continue;
    }
    Node child = make_container_element(item.tag, item.attributes);
    if (!item.text.empty()) {
      Node text;
      text.type = NodeType::text;
      text.text = item.text;
      child.children.push_back(std::move(text));
    }
    pattern.children.push_back(std::move(child));
  }
  return pattern;
}

std::vector<std::uint64_t> paint_targets(const Scene& scene, const std::vector<std::uint64_t>& ids,
                                         PaintTarget target) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t id : ids) {
    const Node* node = scene.find(id);
    if (!is_element(node)) continue;
    if (node->kind == ElementKind::g) {
      collect_non_groups(*node, out);
    } else if (target == PaintTarget::stroke ||
               (node->kind != ElementKind::line && node->kind != ElementKind::polyline)) {
      out.push_back(id);
    }
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> attribute_signature(const Node& node) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const Attr& attr : node.attrs) {
    const std::string_view name = local_name(attr.qname);
    if (name != "id") out.emplace_back(std::string(name), attr.value);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string children_markup(const Node& node) {
  std::string out;
  for (const Node& child : node.children) {
    if (child.type == NodeType::element) write_xml(child, out);
  }
  return out;
}

PatternFillResult set_pattern_children(Scene& scene, const std::vector<std::uint64_t>& ids, PaintTarget target,
                                       const PatternContent& content, const std::string& new_pattern_id,
                                       const std::vector<std::string>& remove_attributes) {
  PatternFillResult result;
  const std::vector<std::uint64_t> kept = element_ids(scene, ids);
  if (kept.empty()) {
    result.error = "empty selection";
    return result;
  }
  if (!(content.width > 0) || !(content.height > 0)) {
    result.error = "pattern needs width/height > 0";
    return result;
  }
  if (content.items.empty()) {
    result.error = "pattern needs content";
    return result;
  }
  Node candidate = pattern_element(content);
  const auto signature = attribute_signature(candidate);
  const std::string markup = children_markup(candidate);
  std::vector<std::uint64_t> patterns;
  collect_by_kind(scene.root, ElementKind::pattern, patterns);
  const Node* match = nullptr;
  for (std::uint64_t p : patterns) {
    const Node* node = scene.find(p);
    if (node != nullptr && attribute_signature(*node) == signature && children_markup(*node) == markup) {
      match = node;
      break;
    }
  }

  const std::string_view property = paint_target_name(target);
  Transaction tx = scene.begin(attr_undo_label(property));
  if (match != nullptr && !match->attr("id").empty()) {
    result.pattern = match->id;
    result.pattern_id = match->attr("id");
    result.reused = true;
  } else {
    declare_xlink_if_used(scene, tx, content);
    result.pattern = insert_def(scene, tx, std::move(candidate), new_pattern_id);
    result.pattern_id = new_pattern_id;
  }
  const std::string paint = "url(#" + result.pattern_id + ")";
  for (std::uint64_t id : paint_targets(scene, kept, target)) set_paint_attr(tx, scene, id, property, paint);
  for (std::uint64_t id : kept) {
    for (const std::string& name : remove_attributes) tx.set_attr(id, name, std::nullopt);
  }
  tx.set_selection(kept);
  scene.commit(tx);
  result.ok = true;
  return result;
}

}  // namespace svgscene
