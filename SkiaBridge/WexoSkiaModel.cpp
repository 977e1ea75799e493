/*
 * Works directly on the master scene for loading, saving, history, selection answers and panel
 * data, and passes paint defaults, layers, guides and previews on to the job objects. Calls that
 * need the master test it for null first and give their empty answer. Whatever replaces the scene
 * or moves through its history closes the live preview beforehand, because the preview belongs to
 * the scene as it was. The undo position counts the applied steps, so history[position - 1] is the
 * next to undo and history[position] the next to redo.
 */
#include "SkiaBridge/WexoSkiaModel.h"

#include <cmath>
#include <mutex>
#include <utility>

#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/vector-facade/arrangement.h"
#include "SkiaBridge/vector-facade/attributes.h"
#include "SkiaBridge/vector-facade/brushes.h"
#include "SkiaBridge/vector-facade/clipboard.h"
#include "SkiaBridge/vector-facade/create.h"
#include "SkiaBridge/vector-facade/edit.h"
#include "SkiaBridge/vector-facade/geometry.h"
#include "SkiaBridge/vector-facade/guides.h"
#include "SkiaBridge/vector-facade/layers.h"
#include "SkiaBridge/vector-facade/paint.h"
#include "SkiaBridge/vector-facade/path_edits.h"
#include "SkiaBridge/vector-facade/pathfinder.h"
#include "SkiaBridge/vector-facade/strokes.h"
#include "SkiaBridge/vector-facade/structure.h"
#include "SkiaBridge/vector-facade/swatches.h"
#include "SkiaBridge/vector-facade/symbols.h"
#include "SkiaBridge/vector-facade/text.h"
#include "SkiaBridge/master/text_rules.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "SkiaBridge/vector-facade/visibility.h"
#include "vector-engine/commands/layers.h"
#include "vector-engine/commands/selection_state.h"
#include "vector-engine/geometry/path_commands.h"
#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/text/font_values.h"
#include "vector-engine/text/text_engine.h"
#include "vector-engine/text/typeface.h"
#include "vector-engine/text/webkit_compat_font_mgr.h"

namespace skiabridge {

using svgscene::Node;
using svgscene::NodeType;

namespace {

// Path data in relative form, for the saved text.
void normalize_saved_paths(Node& root) {
  // An explicit stack keeps deeply nested documents from using up the call stack. The stored
  // pointers stay valid because only attribute values change during the walk; adding or removing
  // children here would break that.
  std::vector<Node*> stack{&root};
  while (!stack.empty()) {
    Node* node = stack.back();
    stack.pop_back();
    if (node->type == NodeType::element) {
      for (svgscene::Attr& attr : node->attrs) {
        // The prefix is ignored and the element's own name is not looked at; the attribute name
        // alone decides.
        if (svgscene::local_name(attr.qname) != "d" || !attr.has_value || attr.value.empty()) continue;
        std::string relative = svgscene::relative_path_data(attr.value);
        // An empty result keeps the text as it was, so data that cannot be converted is not lost
        // from the saved file.
        if (relative.empty()) continue;
        wexo_assign_value(attr, relative);
      }
    }
    for (Node& child : node->children) stack.push_back(&child);
  }
}

}  // namespace

// ---- paint defaults ----

void WexoSkiaModel::setCurrentShapePaint(std::optional<std::string_view> fill, std::optional<std::string_view> stroke) {
  create_->setCurrentShapePaint(fill, stroke);
}

void WexoSkiaModel::setCurrentTextPaint(std::optional<std::string_view> fill, std::optional<std::string_view> stroke) {
  create_->setCurrentTextPaint(fill, stroke);
}

void WexoSkiaModel::setCurrentShapeStrokeWidth(double width) { create_->setCurrentShapeStrokeWidth(width); }

std::optional<double> WexoSkiaModel::currentShapeStrokeWidth() const { return create_->currentShapeStrokeWidth(); }

void WexoSkiaModel::setCurrentTextFontFamily(std::string_view family) { create_->setCurrentTextFontFamily(family); }

const std::string& WexoSkiaModel::currentTextFontFamily() const { return create_->currentTextFontFamily(); }

void WexoSkiaModel::setCurrentTextFontSize(double size) { create_->setCurrentTextFontSize(size); }

std::optional<double> WexoSkiaModel::currentTextFontSize() const { return create_->currentTextFontSize(); }

WexoSkiaModel::Paint WexoSkiaModel::currentPaintForFamily(std::optional<std::string_view> family) const {
  return create_->currentPaintForFamily(family);
}

// ---- documents ----

std::optional<std::string> WexoSkiaModel::roundTripSVG(std::optional<std::string_view> svg) {
  if (!svg) return std::nullopt;
  return svgscene::to_xml(svgscene::parse_svg(*svg).root);
}

bool WexoSkiaModel::ingestSVG(std::optional<std::string_view> svg) { return layers_->ingestSideDocument(svg); }

bool WexoSkiaModel::loadMasterSVG(std::optional<std::string_view> svg) {
  if (!svg) return false;
  // Parsed into a scene of its own before anything else changes, so the old master and its preview
  // are still whole up to this point.
  auto scene = std::make_unique<svgscene::Scene>(svgscene::parse_svg(*svg));
  // The preview belongs to the old scene: end it before that scene goes.
  transform_->closePreview();
  master_ = std::move(scene);
  // Goes up on discard as well as on load, so a number noted earlier no longer matches once the
  // master has been replaced or dropped.
  ++masterGeneration_;
  // Runs before reset_undo, so that nothing done to the layers on loading can be left as an undo
  // step.
  svgscene::identify_layers(*master_, svgscene::id_source(svgscene::make_id_allocator(*master_)));
  master_->reset_undo();
  // Taken after the reset, which makes isDirty answer false for a freshly loaded document.
  master_->clean_position = static_cast<std::int64_t>(master_->position);
  return true;
}

void WexoSkiaModel::discardMaster() {
  transform_->closePreview();
  master_.reset();
  ++masterGeneration_;
}

// Unlike serializeMasterForSave, this leaves a live preview in the text.
std::optional<std::string> WexoSkiaModel::serializeMaster() const {
  if (!master_) return std::nullopt;
  return master_->to_xml();
}

std::optional<std::string> WexoSkiaModel::serializeMasterForSave() {
  if (!master_) return std::nullopt;
  // A live preview is not part of the document. One that only changes
  // attributes is taken out of the copy, so a dialog's preview survives a
  // palette reading the document; any other is closed.
  if (!transform_->previewChangesAttributesOnly()) transform_->closePreview();
  // Copied only after a preview may have been closed, so its changes are not carried along. The
  // steps below alter the copy alone: the master keeps its nids, which callers go on using to name
  // elements after a save.
  Node copy = master_->root;
  transform_->removePreviewFrom(copy);
  wexo_strip_nids(copy);
  normalize_saved_paths(copy);
  return svgscene::to_xml(copy);
}

// ---- undo and dirty state ----

bool WexoSkiaModel::undo() {
  // Tested before the preview is closed, so an undo with nothing to undo leaves the preview open;
  // redo does the same at the other end.
  if (!master_ || master_->position == 0) return false;
  transform_->closePreview();
  master_->undo();
  return true;
}

bool WexoSkiaModel::redo() {
  // With three steps in the history, position 3 has nothing left to redo, while position 2 redoes
  // history[2].
  if (!master_ || master_->position >= master_->history.size()) return false;
  transform_->closePreview();
  master_->redo();
  return true;
}

bool WexoSkiaModel::canUndo() const { return master_ && master_->position > 0; }

bool WexoSkiaModel::canRedo() const { return master_ && master_->position < master_->history.size(); }

std::string WexoSkiaModel::undoLabel() const {
  if (!master_ || master_->position == 0) return {};
  // With steps A, B and C and position 2, this answers B, and redoLabel answers C.
  return master_->history[master_->position - 1].label;
}

std::string WexoSkiaModel::redoLabel() const {
  if (!master_ || master_->position >= master_->history.size()) return {};
  return master_->history[master_->position].label;
}

std::int64_t WexoSkiaModel::undoCursor() const { return master_ ? static_cast<std::int64_t>(master_->position) : 0; }

std::vector<std::string> WexoSkiaModel::undoStackLabels() const {
  std::vector<std::string> labels;
  if (!master_) return labels;
  // Lists undone steps too; undoCursor tells how many of the labels, from the front, are applied.
  for (const svgscene::ChangeSet& step : master_->history) labels.push_back(step.label);
  return labels;
}

bool WexoSkiaModel::isDirty() const {
  if (!master_) return false;
  // Saved at position 5, the document is dirty after an undo to 4 and clean again after the redo.
  // A negative clean position matches no position, so the document then counts as dirty wherever
  // the history stands.
  return master_->clean_position < 0 || master_->clean_position != static_cast<std::int64_t>(master_->position);
}

void WexoSkiaModel::markClean() {
  if (master_) master_->clean_position = static_cast<std::int64_t>(master_->position);
}

void WexoSkiaModel::resetUndo() {
  if (!master_) return;
  transform_->closePreview();
  master_->reset_undo();
}

// ---- previews ----

bool WexoSkiaModel::hasPreview() const { return transform_->hasPreview(); }

void WexoSkiaModel::masterTransformClearPreview() { transform_->closePreview(); }

// ---- scenes, selection ids, panel JSON, font axes ----

std::vector<std::string> WexoSkiaModel::masterSelectionNids() const {
  if (!master_) return {};
  return existingNids(master_->selection);
}

std::vector<std::uint64_t> WexoSkiaModel::masterNodeIdsForNids(const std::vector<std::string>& nids) const {
  if (!master_) return {};
  return wexo_node_ids_for_nids(*master_, nids);
}

std::optional<std::string> WexoSkiaModel::selectedPanelJSON(bool path_edit) const {
  if (!master_) return std::nullopt;
  return svgscene::selected_panel_json(*master_, master_->selection, path_edit);
}

std::optional<std::string> WexoSkiaModel::selectedPanelJSONForNids(const std::vector<std::string>& nids,
                                                                   bool path_edit) const {
  if (!master_) return std::nullopt;
  // An empty list goes on as an empty list; it does not fall back on the master's selection as
  // masterSelectAdvanced does.
  return svgscene::selected_panel_json(*master_, wexo_node_ids_for_nids(*master_, nids), path_edit);
}

std::vector<WexoSkiaModel::VariationAxis> WexoSkiaModel::fontVariationAxes(std::string_view family) {
  std::vector<VariationAxis> out;
  if (family.empty()) return out;
  svgscene::TextEngine* engine = wexo_shared_text_engine();
  // Without a text engine or a font manager the answer is an empty list, the same as for a family
  // with no axes.
  if (engine == nullptr || !engine->font_mgr) return out;
  // Only the family itself: fontconfig answers some face for any name, and
  // a family that is not installed has no axes of its own.
  const svgscene::TypefaceRef face = engine->font_mgr->match_family_style(family, wexofont::FontStyle{});
  if (!face) return out;
  const std::vector<svgscene::VariationAxis> axes = face->variation_axes();
  out.reserve(axes.size());
  for (const svgscene::VariationAxis& axis : axes) {
    std::string tag = svgscene::axis_tag_string(axis.tag);
    // Keeps the promise of VariationAxis that a tag has four characters, such as "wght"; an axis
    // with any other length is left out.
    if (tag.size() != 4) continue;
    out.push_back({std::move(tag), axis.min, axis.def, axis.max, axis.hidden});
  }
  return out;
}

bool WexoSkiaModel::masterCreateGuide(std::string_view orientation, double coord) {
  return guides_->createGuide(orientation, coord);
}
bool WexoSkiaModel::masterMoveGuideId(std::string_view id, double coord) { return guides_->moveGuide(id, coord); }
bool WexoSkiaModel::masterSetColorMode(std::string_view mode) { return guides_->setColorMode(mode); }
bool WexoSkiaModel::masterSetRulerOrigin(double x, double y) { return guides_->setRulerOrigin(x, y); }
std::pair<double, double> WexoSkiaModel::masterRulerOrigin() const {
  const VectorGuides::Point origin = guides_->rulerOrigin();
  return {origin.x, origin.y};
}

}  // namespace skiabridge
