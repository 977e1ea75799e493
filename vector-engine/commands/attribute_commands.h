#pragma once

// Commands that set presentation attributes on selected nodes: a numeric or
// text attribute of any name, stroke attributes, the knockout flag of groups,
// stroke alignment, blend mode and opacity. Each is one undo step; a refused
// command opens no transaction and a value already in place leaves no step.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/transaction.h"

namespace svgscene {

struct ApplyResult {
  bool ok = false;           // the arguments were accepted and some node was found
  bool changed = false;      // the step recorded a change
  std::uint64_t changes = 0; // change records of the step just before its commit
};

// One step labelled `label` setting (or, without a value, removing) the
// attribute on every node; refused for an empty list.
ApplyResult set_attr_on_nodes(Scene& scene, const std::vector<std::uint64_t>& ids, std::string_view name,
                              std::optional<std::string_view> value, const std::string& label);

// Sets or removes the attribute and drops the declarations of the same
// property from the node's inline style (the style goes when nothing is left).
void set_text_attr(Transaction& tx, std::uint64_t id, std::string_view name, std::optional<std::string_view> value);

// The attribute alone; a declaration of the same name in "style" stays. An
// "opacity" value that every node already shows changes nothing.
ApplyResult change_attribute_number(Scene& scene, const std::vector<std::uint64_t>& ids, std::string_view name,
                                    std::optional<std::string_view> value);

// set_text_attr on every found node, as one step.
ApplyResult set_text_attr_step(Scene& scene, const std::vector<std::uint64_t>& ids, std::string_view name,
                               std::optional<std::string_view> value);

// Groups pass the attribute on to the elements below them
// (collect_stroke_targets); other nodes take it themselves.
ApplyResult set_stroke_attr(Scene& scene, const std::vector<std::uint64_t>& ids, std::string_view name,
                            std::string_view value);

// Appends the targets of a stroke attribute: a group's children's targets; any
// other element itself, then its children's targets.
void collect_stroke_targets(const Node& node, std::vector<std::uint64_t>& out);

// Writes "data-wexo-knockout" on the selected groups (and drops the older
// "data-knockout"); refused when no group is selected.
ApplyResult set_knockout(Scene& scene, const std::vector<std::uint64_t>& ids, bool on);

// "center" (removes the attribute), "inside" or "outside", in any case.
ApplyResult set_stroke_align(Scene& scene, const std::vector<std::uint64_t>& ids, std::string_view mode);

// A blend keyword goes into the "mix-blend-mode" style declaration, a
// Porter-Duff keyword into "data-wexo-blend", "normal" leaves neither.
ApplyResult set_blend_mode(Scene& scene, const std::vector<std::uint64_t>& ids, std::string_view mode);

// "opacity" = percent × 0.01, unclamped, replacing any style declaration.
ApplyResult set_opacity(Scene& scene, const std::vector<std::uint64_t>& ids, double percent);
// The same writes into an open transaction (a live preview); the count of
// found nodes.
std::size_t set_opacity_into(Scene& scene, Transaction& tx, const std::vector<std::uint64_t>& ids, double percent);

}  // namespace svgscene
