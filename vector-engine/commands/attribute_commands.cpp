/*
 * Turns attribute changes on chosen elements into single labelled steps. The commands first narrow
 * the ids to the elements they apply to, except set_attr_on_nodes, which takes its list as it is;
 * with none left they return an empty result and open no transaction. They write through one
 * transaction and end in commit_step, which reports what changed. set_text_attr and
 * set_opacity_into write into a caller's transaction and leave the commit to the caller.
 */
#include "vector-engine/commands/attribute_commands.h"

#include <algorithm>

#include "vector-engine/commands/attribute_values.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/attribute_labels.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/style_declarations.h"
#include "vector-engine/geometry/number_format.h"

namespace svgscene {

namespace {

// Keeps order and duplicates. Callers dereference scene.find(id) unchecked for the ids returned
// here.
std::vector<std::uint64_t> found_ids(Scene& scene, const std::vector<std::uint64_t>& ids) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t id : ids) {
    if (scene.find(id) != nullptr) out.push_back(id);
  }
  return out;
}

ApplyResult commit_step(Scene& scene, Transaction& tx) {
  // Compacted before counting, so the flag and the count describe the changes as they are
  // committed.
  tx.compact();
  ApplyResult result{true, !tx.changes.changes.empty(), tx.changes.changes.size()};
  scene.commit(tx);
  return result;
}

// Rewrites "style" from the list, or removes it when the list is empty.
void write_style(Transaction& tx, std::uint64_t id, const std::vector<StyleDeclaration>& declarations) {
  if (declarations.empty()) {
    tx.set_attr(id, "style", std::nullopt);
  } else {
    tx.set_attr(id, "style", write_style_declarations(declarations));
  }
}

// Each id must be in the scene, since the result of find is dereferenced. An empty list would give
// true, so callers return before asking.
bool every_opacity_is(Scene& scene, const std::vector<std::uint64_t>& ids, double value) {
  return std::all_of(ids.begin(), ids.end(), [&](std::uint64_t id) { return effective_opacity(*scene.find(id)) == value; });
}

// A group stands for the elements inside it that are not groups; anything else stands for itself.
// Choosing a group and its child lists the child twice, which does no harm because both writes set
// the same value.
std::vector<std::uint64_t> stroke_targets(Scene& scene, const std::vector<std::uint64_t>& ids) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t id : ids) {
    const Node* node = scene.find(id);
    if (node == nullptr) continue;
    if (local_name(node->tag) == "g") {
      collect_stroke_targets(*node, out);
    } else {
      out.push_back(id);
    }
  }
  return out;
}

}  // namespace

// The ids are not looked up here, so callers pass ones they have found. A missing value removes
// the attribute.
ApplyResult set_attr_on_nodes(Scene& scene, const std::vector<std::uint64_t>& ids, std::string_view name,
                              std::optional<std::string_view> value, const std::string& label) {
  if (ids.empty()) return {};
  Transaction tx = scene.begin(label);
  for (std::uint64_t id : ids) tx.set_attr(id, name, value);
  return commit_step(scene, tx);
}

void set_text_attr(Transaction& tx, std::uint64_t id, std::string_view name, std::optional<std::string_view> value) {
  tx.set_attr(id, name, value);
  // In CSS a declaration in "style" wins over the presentation attribute of the same name, so one
  // left there would hide the new value.
  remove_style_property(tx, id, name);
}

ApplyResult change_attribute_number(Scene& scene, const std::vector<std::uint64_t>& ids, std::string_view name,
                                    std::optional<std::string_view> value) {
  const std::vector<std::uint64_t> kept = found_ids(scene, ids);
  if (kept.empty()) return {};
  if (name == "opacity" && value) {
    double number = 0;
    // Elements were found but already show this opacity, so no transaction is opened and no empty
    // step is made. A value that does not parse as a number goes on and is written as given.
    if (parse_leading_number(*value, &number) && every_opacity_is(scene, kept, number)) return {true, false, 0};
  }
  return set_attr_on_nodes(scene, kept, name, value, attr_undo_label(name));
}

ApplyResult set_text_attr_step(Scene& scene, const std::vector<std::uint64_t>& ids, std::string_view name,
                               std::optional<std::string_view> value) {
  const std::vector<std::uint64_t> kept = found_ids(scene, ids);
  if (kept.empty()) return {};
  Transaction tx = scene.begin(attr_undo_label(name));
  for (std::uint64_t id : kept) set_text_attr(tx, id, name, value);
  return commit_step(scene, tx);
}

ApplyResult set_stroke_attr(Scene& scene, const std::vector<std::uint64_t>& ids, std::string_view name,
                            std::string_view value) {
  return set_attr_on_nodes(scene, stroke_targets(scene, ids), name, value, attr_undo_label(name));
}

void collect_stroke_targets(const Node& node, std::vector<std::uint64_t>& out) {
  if (node.type != NodeType::element) return;
  if (local_name(node.tag) != "g") out.push_back(node.id);
  // Descends into elements that are not groups too, so a tspan is listed along with the text that
  // holds it.
  for (const Node& child : node.children) collect_stroke_targets(child, out);
}

ApplyResult set_knockout(Scene& scene, const std::vector<std::uint64_t>& ids, bool on) {
  std::vector<std::uint64_t> groups;
  for (std::uint64_t id : ids) {
    const Node* node = scene.find(id);
    // Elements other than groups are passed over; if no group is left, nothing is opened.
    if (node != nullptr && local_name(node->tag) == "g") groups.push_back(id);
  }
  if (groups.empty()) return {};
  Transaction tx = scene.begin("Knockout Group");
  for (std::uint64_t id : groups) {
    // Off is stored as a missing attribute, not as "0".
    tx.set_attr(id, "data-wexo-knockout", on ? std::optional<std::string_view>("1") : std::nullopt);
    // Removed whether knockout is turned on or off, so that data-wexo-knockout alone holds the
    // state. The test spares elements without it a needless change.
    if (!scene.find(id)->attr("data-knockout").empty()) tx.set_attr(id, "data-knockout", std::nullopt);
  }
  return commit_step(scene, tx);
}

ApplyResult set_stroke_align(Scene& scene, const std::vector<std::uint64_t>& ids, std::string_view mode) {
  const std::string align = trim_lower(mode);
  if (align != "center" && align != "inside" && align != "outside") return {};
  std::optional<std::string_view> value;
  // Centre is stored as no attribute at all. Otherwise the value is a view into `align`, which has
  // to outlive the call below.
  if (align != "center") value = align;
  return set_attr_on_nodes(scene, stroke_targets(scene, ids), "data-wexo-stroke-align", value, "Stroke Align");
}

ApplyResult set_blend_mode(Scene& scene, const std::vector<std::uint64_t>& ids, std::string_view mode) {
  const std::string keyword = trim_lower(mode);
  const bool compositing = is_porter_duff_mode(keyword);
  // An unknown keyword is refused before anything is opened.
  if (!compositing && !is_css_blend_mode(keyword)) return {};
  const std::vector<std::uint64_t> kept = found_ids(scene, ids);
  if (kept.empty()) return {};
  Transaction tx = scene.begin("Blend Mode");
  for (std::uint64_t id : kept) {
    const Node& node = *scene.find(id);
    // Elements that already have the mode are skipped; if all do, the step reports no change.
    if (effective_blend_mode(node) == keyword) continue;
    std::vector<StyleDeclaration> declarations;
    if (node.find_attr("style") != nullptr) declarations = parse_style_declarations(node.attr("style"));
    // The mode may sit in the style, in the attribute or in data-wexo-blend, so all three are
    // settled here and no old value can compete. Going from multiply to a Porter-Duff mode drops
    // the declaration and sets data-wexo-blend; "normal" leaves none of the three. Other style
    // declarations are kept.
    std::erase_if(declarations, [](const StyleDeclaration& d) { return d.name == "mix-blend-mode"; });
    if (!compositing && keyword != "normal") declarations.push_back({"mix-blend-mode", keyword});
    write_style(tx, id, declarations);
    tx.set_attr(id, "mix-blend-mode", std::nullopt);
    tx.set_attr(id, "data-wexo-blend", compositing ? std::optional<std::string_view>(keyword) : std::nullopt);
  }
  return commit_step(scene, tx);
}

namespace {

// A percentage as the opacity fraction: divided, not multiplied by 0.01, so
// that 70 gives 0.7 and not 0.7000000000000001.
std::string opacity_text(double percent) { return format_number(percent / 100); }

}  // namespace

ApplyResult set_opacity(Scene& scene, const std::vector<std::uint64_t>& ids, double percent) {
  const std::string text = opacity_text(percent);
  const std::vector<std::uint64_t> kept = found_ids(scene, ids);
  if (kept.empty()) return {};
  double value = 0;
  // Compares with the number read back from the text that would be written, so rounding in
  // format_number cannot make setting the same percentage twice look like a change.
  if (parse_leading_number(text, &value) && every_opacity_is(scene, kept, value)) return {true, false, 0};
  Transaction tx = scene.begin(attr_undo_label("opacity"));
  set_opacity_into(scene, tx, kept, percent);
  return commit_step(scene, tx);
}

// Returns how many of the ids were found, not how many elements changed. The caller begins and
// commits the transaction, so opacity can share a step with other edits.
std::size_t set_opacity_into(Scene& scene, Transaction& tx, const std::vector<std::uint64_t>& ids, double percent) {
  const std::string text = opacity_text(percent);
  const std::vector<std::uint64_t> kept = found_ids(scene, ids);
  for (std::uint64_t id : kept) set_text_attr(tx, id, "opacity", text);
  return kept.size();
}

}  // namespace svgscene
