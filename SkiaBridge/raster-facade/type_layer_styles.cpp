// The styles of a type layer's text, read and changed without reopening the
// layer: its element is laid out in a scene of its own, styled there with
// the vector facade's text edits, measured and stored back into the same
// layer as one step.

#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/type_layer_form.h"
#include "SkiaBridge/raster-facade/type_layers_job.h"
#include "SkiaBridge/master/text_options.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/history/smart_object_source_change.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/scene/transaction.h"
#include "vector-engine/text/char_styles.h"

namespace skiabridge {

namespace {

// The kind is checked before the cast, and the marker after it, so other smart objects give null
// just like a missing document or layer.
photodoc::SmartObjectLayer* type_layer_of(photodoc::DivuzDocument* doc, std::uint64_t id) {
  photodoc::Layer* layer = doc != nullptr ? doc->layers.find(id) : nullptr;
  if (layer == nullptr || layer->kind() != photodoc::kSmartObjectLayer) return nullptr;
  auto* smart = static_cast<photodoc::SmartObjectLayer*>(layer);
  return wexo_is_type_layer_svg(smart->source_bytes) ? smart : nullptr;
}

// The layer's element, in document pixels, alone in a scene; the id of the
// element there (0 when the layer holds no readable text).
std::uint64_t text_scene_of(const photodoc::SmartObjectLayer& layer, double dpi, std::unique_ptr<svgscene::Scene>* out) {
  // The element is serialised and parsed again so that it gets an id in a scene of its own, which
  // edits can change without touching the layer. The 1 by 1 wrapper is a placeholder;
  // make_type_layer writes a real one when the text is stored.
  const std::optional<svgscene::Node> element = typeform::reopened_element(layer, dpi);
  if (!element) return 0;
  *out = std::make_unique<svgscene::Scene>(
      svgscene::parse_svg(wexo_type_layer_svg(svgscene::to_xml(*element), 0, 0, 1, 1)));
  const svgscene::Node* text = typeform::first_text_in_svg((*out)->root);
  return text != nullptr ? text->id : 0;
}

}  // namespace

// Reads from a temporary scene that is dropped on return, so nothing in the document or its
// history changes. The id passed to the queries is valid in that scene only.
std::optional<WexoTypeLayerStyle> TypeLayersJob::typeLayerStyle(std::uint64_t layerId) const {
  photodoc::DivuzDocument* doc = session_.document();
  const photodoc::SmartObjectLayer* smart = type_layer_of(doc, layerId);
  if (smart == nullptr) return std::nullopt;
  std::unique_ptr<svgscene::Scene> scene;
  const std::uint64_t text = text_scene_of(*smart, doc->dpi, &scene);
  if (text == 0) return std::nullopt;
  WexoTypeLayerStyle style;
  style.attributes = wexo_text_attrs(scene.get(), {text});
  const svgscene::StyleMap report = svgscene::text_char_report(*scene->find(text));
  style.characters = std::map<std::string, std::string>(report.begin(), report.end());
  return style;
}

// Runs the edit on the scratch scene, measures the outcome, builds a new stored form from it and
// puts that into the existing layer. The layer stays untouched until the history step is open, so
// each earlier return leaves the document as it was.
bool TypeLayersJob::restyleTypeLayer(
    std::uint64_t layerId,
    const std::function<void(svgscene::Scene&, svgscene::Transaction&, std::uint64_t text)>& edit) {
  photodoc::DivuzDocument* doc = session_.document();
  // An open history step belongs to someone else; this change needs a step of its own.
  if (doc == nullptr || session_.history().open) return false;
  photodoc::SmartObjectLayer* smart = type_layer_of(doc, layerId);
  if (smart == nullptr || smart->locked) return false;
  try {
    std::unique_ptr<svgscene::Scene> scene;
    const std::uint64_t text = text_scene_of(*smart, doc->dpi, &scene);
    if (text == 0) return false;
    // Begun without a label so that the edit can set one; the step's name is taken from it below.
    svgscene::Transaction tx = scene->begin("");
    edit(*scene, tx, text);
    // A change that sets what the text already has records nothing, and
    // makes no step.
    if (tx.changes.changes.empty()) {
      tx.rollback();
      return false;
    }
    const std::string label = tx.changes.label.empty() ? std::string("Text character") : tx.changes.label;
    scene->commit(tx);
    // Looked up again by id, since the edit and the commit may have replaced the node.
    const svgscene::Node* after = scene->find(text);
    svgscene::Rect ink;
    if (after == nullptr || !typeform::freeze_box(scene->root, *after, &ink)) return false;
    // A whole layer is built, but only its source and placement are taken over, so the target
    // keeps its id and name. Scale or rotation of the old placement is already in the element,
    // through reopened_element, which is why the plain new matrix does not lose it.
    std::unique_ptr<photodoc::SmartObjectLayer> made = typeform::make_type_layer(*doc, *after, ink);
    if (!made) return false;
    photodoc::SmartObjectSource before = photodoc::smart_object_source_of(*smart);
    // Starting from a copy keeps the source fields that are not replaced below.
    photodoc::SmartObjectSource changed = before;
    changed.source_bytes = std::move(made->source_bytes);
    changed.placement_matrix = made->placement_matrix;
    changed.placement_bounds = made->placement_bounds;
    photodoc::PixelTx step(session_.history(), *doc, label);
    if (!step.is_open()) return false;
    // Applied before the record is made, because the next line moves the new source away.
    photodoc::apply_smart_object_source(changed, *smart);
    step.add(std::make_unique<photodoc::SmartObjectSourceChange>(layerId, std::move(before), std::move(changed)));
    step.commit();
    session_.pathsJob().placeRecomposite();
    return true;
  } catch (const std::exception&) {
    // An exception can leave the step open; aborting it keeps later commands from being refused by
    // the open-step check.
    if (session_.history().open) session_.history().abort_step(*doc);
    return false;
  }
}

// An empty set of options is refused before any scene is built.
bool TypeLayersJob::setTypeLayerCharacter(std::uint64_t layerId, const nlohmann::json& options) {
  if (!options.is_object() || options.empty()) return false;
  // The captures are by reference, which holds because the edit runs before restyleTypeLayer
  // returns.
  return restyleTypeLayer(layerId, [&](svgscene::Scene& scene, svgscene::Transaction& tx, std::uint64_t text) {
    tx.changes.label = "Text character";
    wexo_apply_text_char(scene, tx, {text}, options);
  });
}

bool TypeLayersJob::setTypeLayerAttributes(
    std::uint64_t layerId, const std::vector<std::pair<std::string, std::optional<std::string>>>& values) {
  if (values.empty()) return false;
  // No label is set here, so the step is called "Text character" unless the edit itself names it.
  return restyleTypeLayer(layerId, [&](svgscene::Scene& scene, svgscene::Transaction& tx, std::uint64_t text) {
    wexo_apply_text_attrs(scene, tx, {text}, {text}, values);
  });
}

bool TypeLayersJob::setTypeLayerAlignment(std::uint64_t layerId, const std::string& code) {
  // An empty code is refused here, before the layer is parsed.
  if (code.empty()) return false;
  return restyleTypeLayer(layerId, [&](svgscene::Scene& scene, svgscene::Transaction& tx, std::uint64_t text) {
    tx.changes.label = "Alignment";
    wexo_apply_text_align(scene, tx, {text}, code);
  });
}

}  // namespace skiabridge
