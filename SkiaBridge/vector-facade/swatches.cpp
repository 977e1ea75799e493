// The document swatch library: the facade's side of the swatch commands.

#include "SkiaBridge/vector-facade/swatches.h"

#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/vector-facade/command_guard.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "SkiaBridge/vector-facade/vector_session.h"
#include "vector-engine/commands/paint_application.h"
#include "vector-engine/commands/swatch_library.h"
#include "vector-engine/commands/swatch_sync.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

// Lets library() and tombs() give a JSON array even when the document stores no text yet, so a
// caller can parse the answer without a special case.
std::string stored_or_empty_list(std::string text) { return text.empty() ? std::string("[]") : text; }

}  // namespace

svgscene::Scene* VectorSwatches::master() const { return session_.masterScene(); }

// Needed only after a setter ran with undoable false: such a change adds no step, so the clean
// position has to be spoilt by hand or the edit would not show as unsaved.
void VectorSwatches::noteUntrackedChange() {
  if (master()) master()->clean_position = -1;
}

std::string VectorSwatches::library() const {
  if (!master()) return "[]";
  return stored_or_empty_list(svgscene::swatch_library(*master()));
}

std::string VectorSwatches::tombs() const {
  if (!master()) return "[]";
  return stored_or_empty_list(svgscene::swatch_tombs(*master()));
}

// A missing json is refused, while an empty text is passed on to the engine. The untracked mark
// depends on the engine's answer, so storing the same text again does not turn a clean document
// into an edited one.
bool VectorSwatches::setLibrary(std::optional<std::string_view> json, bool undoable) {
  if (!json || !master()) return false;
  return wexo_guarded(false, [&] {
    const bool changed = svgscene::set_swatch_library(*master(), *json, undoable);
    if (changed && !undoable) noteUntrackedChange();
    return changed;
  });
}

bool VectorSwatches::setTombs(std::optional<std::string_view> json, bool undoable) {
  if (!json || !master()) return false;
  return wexo_guarded(false, [&] {
    const bool changed = svgscene::set_swatch_tombs(*master(), *json, undoable);
    if (changed && !undoable) noteUntrackedChange();
    return changed;
  });
}

// An open preview is closed only when there are recolours; a change of the library or tombs alone
// leaves it in place.
bool VectorSwatches::change(const svgscene::SwatchChange& change) {
  if (!master()) return false;
  return wexo_guarded(false, [&] {
    // Recolours measure from the stored paints, never a preview's.
    if (!change.recolours.empty()) session_.transforms().closePreview();
    return svgscene::swatch_change(*master(), change);
  });
}

// Unlike the setters, this makes no call to noteUntrackedChange, because a load must not make the
// document look edited. The context lives for this one call.
std::int32_t VectorSwatches::adopt(const std::optional<std::string>& library, const std::optional<std::string>& tombs,
                                   bool link_used) {
  if (!master()) return 0;
  return wexo_guarded<std::int32_t>(0, [&] {
    svgscene::SwatchContext context;
    return svgscene::swatch_adopt(*master(), library, tombs, link_used, context);
  });
}

// Nids that resolve to no node end the call before the engine is reached. The target is compared
// exactly, so "Stroke" with a capital would paint the fill.
bool VectorSwatches::apply(const std::vector<std::string>& nids, std::optional<std::string_view> target,
                           std::optional<std::string_view> id, std::optional<std::string_view> hex) {
  if (!target || !id || !hex || !master()) return false;
  return wexo_guarded(false, [&] {
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    if (ids.empty()) return false;
    const auto side = *target == "stroke" ? svgscene::PaintTarget::stroke : svgscene::PaintTarget::fill;
    return svgscene::swatch_apply(*master(), ids, side, *id, *hex);
  });
}

std::int32_t VectorSwatches::update(std::optional<std::string_view> id, std::optional<std::string_view> hex,
                                    bool undoable) {
  if (!id || !hex || !master()) return 0;
  return wexo_guarded<std::int32_t>(0, [&]() -> std::int32_t {
    // The live colour is no part of the document: the step measures and
    // rewrites from the stored paints, not from the preview's.
    session_.transforms().closePreview();
    if (undoable) return svgscene::swatch_update(*master(), *id, *hex);
    // The ids are gathered first and each node is looked up again by id, so the walk over the tree
    // is finished before the transaction starts writing to it.
    std::vector<std::uint64_t> elements;
    for (const svgscene::Node& child : master()->root.children) {
      if (child.type != svgscene::NodeType::element) continue;
      elements.push_back(child.id);
      svgscene::collect_element_ids(child, elements);
    }
    svgscene::Transaction tx = master()->begin(std::string(kPreviewLabel), true);
    std::int32_t count = 0;
    // Each pass pairs a link attribute with the paint it governs, so an element linked on both
    // sides is met twice and adds 2 to the count.
    for (const auto& [link, paint] : {std::pair{"fill-swatch", "fill"}, std::pair{"stroke-swatch", "stroke"}}) {
      for (const std::uint64_t element : elements) {
        const svgscene::Node* node = master()->find(element);
        if (node == nullptr || node->attr_opt(link) != *id) continue;
        // Counting comes before the colour comparison: with two linked uses, one of them already
        // at the new hex, the answer is 2 but only one attribute is written.
        ++count;
        if (node->attr(paint) != *hex) tx.set_attr(element, paint, *hex);
      }
    }
    // The transaction is handed over open instead of being committed. The session then owns it,
    // and the closePreview call at the start of the next update ends it.
    session_.transforms().keepPreview(std::move(tx));
    return count;
  });
}

bool VectorSwatches::deleteRefs(std::optional<std::string_view> id) {
  if (!id || !master()) return false;
  return wexo_guarded(false, [&] { return svgscene::swatch_delete_refs(*master(), *id); });
}

std::map<std::string, std::int32_t> VectorSwatches::usage() const {
  if (!master()) return {};
  return wexo_guarded<std::map<std::string, std::int32_t>>({}, [&] { return svgscene::swatch_usage(*master()); });
}

std::int32_t VectorSwatches::autocreate() {
  if (!master()) return 0;
  return wexo_guarded<std::int32_t>(0, [&] {
    svgscene::SwatchContext context;
    return svgscene::swatch_autocreate(*master(), context).created;
  });
}

}  // namespace skiabridge
