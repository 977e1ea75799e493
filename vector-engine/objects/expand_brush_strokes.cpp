/*
 * Turns brush stroke groups into plain artwork by dropping their brush markers and swapping the
 * uses inside for groups that hold real copies. expand_brush_strokes gathers the stroke groups and
 * owns the transaction, and expand_stroke_groups makes the edits in it. expand_use builds one
 * replacement as a detached node and calls expand_nested_uses, which calls back into expand_use
 * for the uses inside the copy. One ExpandBudget is shared by all groups of a command; once it is
 * exceeded, each level backs out until the caller rolls everything back.
 */
#include "vector-engine/objects/expand_brush_strokes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <utility>

#include "vector-engine/effects/brush_stroke_groups.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/class_tokens.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/transaction.h"

namespace svgscene {

namespace {

constexpr std::array<std::string_view, 3> kBrushAttrs = {"data-wexo-brush-spine", "data-wexo-brush-id",
                                                         "data-wexo-brush-def"};

bool in(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A refusal sticks: after one request that is too large, smaller ones fail too. Comparing before
// subtracting keeps the unsigned count from wrapping.
bool spend(ExpandBudget& budget, std::size_t nodes) {
  if (budget.exceeded || nodes > budget.nodes_left) {
    budget.exceeded = true;
    return false;
  }
  budget.nodes_left -= nodes;
  return true;
}

// Three decimals, with halves going up: 2.0625 gives 2.063 and -2.0625 gives -2.062.
double rounded(double v) { return std::floor(v * 1000 + 0.5) / 1000; }

std::string translate_text(double x, double y) {
  return "translate(" + format_coord(rounded(x)) + "," + format_coord(rounded(y)) + ")";
}

Attr copied_attr(const Attr& source) {
  Attr attr = make_attr(source.qname, source.value);
  attr.has_value = source.has_value;
  return attr;
}

double align_part(std::string_view part) {
  if (part == "Min") return 0;
  if (part == "Max") return 1;
  return 0.5;
}

std::vector<std::string_view> split_blank(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_ascii_space(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !is_ascii_space(text[i])) ++i;
    if (i > start) tokens.push_back(text.substr(start, i - start));
  }
  return tokens;
}

}  // namespace

UseAspectRatio parse_preserve_aspect_ratio(std::string_view text) {
  UseAspectRatio ar;
  // The tokens are views into this string, so it has to live as long as they are read.
  const std::string trimmed = trim(text);
  const std::vector<std::string_view> tokens = split_blank(trimmed);
  std::size_t i = 0;
  if (i < tokens.size() && tokens[i] == "defer") ++i;
  if (i < tokens.size()) {
    const std::string_view align = tokens[i++];
    if (align == "none") {
      ar.none = true;
    } else if (align.size() >= 4) {
      // In "xMidYMax" the Y is at 4, so "Mid" gives align_x 0.5 and "Max" gives align_y 1. Without
      // a Y both keep the centred default.
      const std::size_t y = align.find('Y');
      if (y != std::string_view::npos) {
        ar.align_x = align_part(align.substr(1, y >= 1 ? y - 1 : 0));
        ar.align_y = align_part(align.substr(y + 1));
      }
    }
  }
  if (i < tokens.size() && tokens[i] == "slice") ar.slice = true;
  return ar;
}

void append_transform(std::string& transform, std::string_view part) {
  if (!transform.empty()) transform += ' ';
  transform += part;
}

void collect_brush_strokes(const Node& node, std::vector<std::uint64_t>& ids) {
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* current = stack.back();
    stack.pop_back();
    if (current->type == NodeType::element && is_brush_stroke(*current)) {
      ids.push_back(current->id);
      continue;
    }
    // Pushed in reverse so that the first child is popped first, which keeps the ids in document
    // order.
    for (auto it = current->children.rbegin(); it != current->children.rend(); ++it) stack.push_back(&*it);
  }
}

void collect_uses(const Node& node, std::vector<std::uint64_t>& ids) {
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* current = stack.back();
    stack.pop_back();
    if (current->type != NodeType::element) continue;
    if (local_name(current->tag) == "use") {
      ids.push_back(current->id);
      continue;
    }
    for (auto it = current->children.rbegin(); it != current->children.rend(); ++it) stack.push_back(&*it);
  }
}

// The tree is only read here, and out is assigned at the very end. The counter can already include
// nested uses when the budget stops a call, so the count of a failed call must be ignored.
bool expand_use(const Node& use, const Node& root, int depth, Node& out, std::int32_t& counter,
                ExpandBudget& budget) {
  if (depth <= 0 || budget.exceeded) return false;
  const std::string ref = trim(use.href());
  if (ref.size() < 2 || ref[0] != '#') return false;
  const Node* target = find_element_by_id(root, std::string_view(ref).substr(1));
  if (target == nullptr || target->type != NodeType::element) return false;
  // Two nodes with id 0 are not taken for the same one; the address check below covers them. Only
  // a direct self-reference stops here, while a loop through other elements ends when depth
  // reaches 0 or the budget runs out.
  if (target->id != 0 && target->id == use.id) return false;
  if (target == &use) return false;

  std::vector<std::pair<std::string, std::string>> none;
  Node group = make_container_element("g", none);
  for (const Attr& attr : use.attrs) {
    // What is left out is either worked into the group's transform below or, like the reference,
    // has no meaning on a "g".
    if (in(local_name(attr.qname), {"x", "y", "href", "width", "height", "transform"})) continue;
    group.attrs.push_back(copied_attr(attr));
  }
  std::string transform = use.attr("transform");
  const double x = use.num_attr("x", 0);
  const double y = use.num_attr("y", 0);
  if (x != 0 || y != 0) append_transform(transform, translate_text(x, y));

  const std::string_view target_name = local_name(target->tag);
  const bool viewport = target_name == "symbol" || target_name == "svg";
  if (viewport) {
    const double use_w = use.num_attr("width", 0);
    const double use_h = use.num_attr("height", 0);
    const double w = use_w > 0 ? use_w : target->num_attr("width", 0);
    const double h = use_h > 0 ? use_h : target->num_attr("height", 0);
    const std::vector<double> vb = parse_number_list(target->attr("viewBox"));
    if (w > 0 && h > 0 && vb.size() == 4 && vb[2] > 0 && vb[3] > 0) {
      const UseAspectRatio ar = parse_preserve_aspect_ratio(target->attr("preserveAspectRatio"));
      double sx = w / vb[2];
      double sy = h / vb[3];
      if (!ar.none) sx = sy = ar.slice ? std::max(sx, sy) : std::min(sx, sy);
      // A 200 by 200 viewport with viewBox "0 0 100 50" and default alignment has scales 2 and 4.
      // Fitting takes the smaller for both, so tx is 0 and ty is (200 - 50 * 2) * 0.5 = 50. The
      // last term moves the viewBox origin to 0.
      const double tx = (w - vb[2] * sx) * ar.align_x - sx * vb[0];
      const double ty = (h - vb[3] * sy) * ar.align_y - sy * vb[1];
      if (tx != 0 || ty != 0) append_transform(transform, translate_text(tx, ty));
      if (sx == sy && sx != 1) {
        append_transform(transform, "scale(" + format_coord(rounded(sx)) + ")");
      } else if (sx != sy) {
        append_transform(transform, "scale(" + format_coord(rounded(sx)) + "," + format_coord(rounded(sy)) + ")");
      }
    }
  }
  if (!transform.empty()) group.attrs.push_back(make_attr("transform", transform));

  if (viewport) {
    Node inner = make_container_element("g", none);
    for (const Attr& attr : target->attrs) {
      if (in(local_name(attr.qname), {"id", "viewBox", "width", "height", "preserveAspectRatio", "overflow"})) {
        continue;
      }
      inner.attrs.push_back(copied_attr(attr));
    }
    for (const Node& child : target->children) {
      if (child.type != NodeType::element) continue;
      const std::string_view name = local_name(child.tag);
      if (name == "desc" || name == "title") continue;
      // Charged before copying, so a copy that does not fit is never built.
      if (!spend(budget, subtree_size(child))) return false;
      inner.children.push_back(fresh_copy(child));
    }
    // A symbol with nothing but titles and descriptions counts as empty, and its use stays as it
    // was.
    if (inner.children.empty()) return false;
    // Two for the outer and the inner group, charged even when the inner one is dropped just
    // below.
    if (!spend(budget, 2)) return false;
    if (inner.attrs.empty()) {
      group.children = std::move(inner.children);
    } else {
      group.children.push_back(std::move(inner));
    }
  } else {
    if (!spend(budget, subtree_size(*target) + 1)) return false;
    group.children.push_back(fresh_copy(*target));
  }
  // Each reference followed takes one from depth. A nested use that cannot be expanded stays in
  // the copy without failing this one, unless the budget is the cause.
  expand_nested_uses(group, root, depth - 1, counter, budget);
  if (budget.exceeded) return false;
  ++counter;
  out = std::move(group);
  return true;
}

// Depth is handed down unchanged because it counts references followed, not tree levels. A
// replaced child is not walked again, since expand_use has already dealt with the uses in its
// copy.
void expand_nested_uses(Node& node, const Node& root, int depth, std::int32_t& counter, ExpandBudget& budget) {
  for (Node& child : node.children) {
    if (budget.exceeded) return;
    if (child.type != NodeType::element) continue;
    Node replaced;
    if (local_name(child.tag) == "use" && expand_use(child, root, depth, replaced, counter, budget)) {
      child = std::move(replaced);
    } else {
      expand_nested_uses(child, root, depth, counter, budget);
    }
  }
}

// When the budget runs out, edits already made to earlier groups stay in the transaction, so the
// caller must roll back on a result that is not ok.
ExpandBrushResult expand_stroke_groups(const Node& root, Transaction& tx, const std::vector<std::uint64_t>& groups) {
  ExpandBrushResult result;
  Scene& scene = *tx.scene;
  ExpandBudget budget;
  for (const std::uint64_t id : groups) {
    const Node* group = scene.find(id);
    if (group == nullptr || group->type != NodeType::element) continue;
    std::vector<std::string_view> present;
    for (std::string_view name : kBrushAttrs) {
      if (group->find_attr(name) != nullptr) present.push_back(name);
    }
    const bool token = has_class(*group, kBrushStrokeClass);
    const std::string new_class = token ? without_class(group->attr("class"), kBrushStrokeClass) : std::string();
    for (std::string_view name : present) tx.set_attr(id, name, std::nullopt);
    if (token) {
      tx.set_attr(id, "class", new_class.empty() ? std::nullopt : std::optional<std::string_view>(new_class));
    }
    std::vector<std::uint64_t> uses;
    if (const Node* now = scene.find(id)) collect_uses(*now, uses);
    // Ids rather than pointers, since each replacement changes the tree the uses were found in.
    for (const std::uint64_t use_id : uses) {
      const Node* use = scene.find(use_id);
      if (use == nullptr) continue;
      std::int32_t counter = 0;
      Node expanded;
      if (!expand_use(*use, root, kExpandUseDepth, expanded, counter, budget)) {
        if (budget.exceeded) {
          result.error = "Expanding would create more than " + std::to_string(kMaxExpandNodes) +
                         " elements; the references nest or repeat too much.";
          result.ok = false;
          result.groups.clear();
          return result;
        }
        continue;
      }
      // In the use's place, so that the stamps after it do not move.
      if (tx.replace(use_id, std::move(expanded)) == 0) continue;
      result.uses += counter;
    }
    result.groups.push_back(id);
    ++result.count;
  }
  result.ok = result.count > 0;
  return result;
}

ExpandBrushResult expand_brush_strokes(Scene& scene, const std::vector<std::uint64_t>& ids, const std::string& label) {
  ExpandBrushResult result;
  std::vector<std::uint64_t> groups;
  for (const std::uint64_t id : ids) {
    if (const Node* node = scene.find(id)) collect_brush_strokes(*node, groups);
  }
  if (groups.empty()) return result;
  const std::string step = label.empty() ? "Expand" : label;
  Transaction tx = scene.begin(step);
  result = expand_stroke_groups(scene.root, tx, groups);
  // The error text survives this path, so a refusal by the budget reaches the caller with its
  // reason. The label is filled in only after a commit.
  if (!result.ok || tx.changes.changes.empty()) {
    tx.rollback();
    result.ok = false;
    result.groups.clear();
    return result;
  }
  tx.set_selection(result.groups);
  scene.commit(tx);
  result.label = step;
  return result;
}

}  // namespace svgscene
