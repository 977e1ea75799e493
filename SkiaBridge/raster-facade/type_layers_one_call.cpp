// Type layers made and edited in one call, for scripts and outside clients.
// The element is measured in a scene of its own, so the paths scene never
// holds it: each call is one History step, and an edited layer stays where
// it was in the layer tree.

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string_view>

#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/type_layer_form.h"
#include "SkiaBridge/raster-facade/type_layers_job.h"
#include "platform/set_error.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/active_layer_change.h"
#include "raster-engine/history/layer_structure_changes.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/layers/layer_routines.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/text/text_preparation.h"

namespace skiabridge {

using svgscene::Node;

namespace {

// Outside input is bounded before it is laid out.
constexpr std::size_t kMaxTextBytes = 100000;
// Counted in bytes, not characters, and the limit itself is allowed: a value of 1024 bytes passes
// and one of 1025 is refused.
constexpr std::size_t kMaxValueBytes = 1024;
// Inclusive upper bound for the leading number of "font-size". The refusal sentence casts it to
// int, so a limit with a fraction would be shown cut off.
constexpr double kMaxFontSize = 1296;

// The presentation attributes of text a caller may set.
constexpr std::string_view kTypeAttributes[] = {
    "fill",           "fill-opacity",   "stroke",         "stroke-width", "stroke-opacity",
    "opacity",        "font-family",    "font-size",      "font-style",   "font-weight",
    "font-stretch",   "font-variant",   "letter-spacing", "word-spacing", "text-anchor",
    "text-decoration", "baseline-shift", "font-kerning",
};

// Names come out in table order, so the refusal sentence stays in step with what isTypeAttribute
// accepts.
std::string allowed_list() {
  std::string out;
  for (const std::string_view name : kTypeAttributes) {
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

// Lets a command fail in one return statement: 0 is never a new layer's id here, so callers read
// it as "nothing was done".
std::uint64_t refuse(std::string* error, const std::string& message) {
  platform::set_error(error, message);
  return 0;
}

// A sentence for the first attribute that cannot be set; empty when all can.
std::string attribute_refusal(const WexoTypeAttributes& attributes) {
  for (const auto& [key, value] : attributes) {
    // An empty key is ignored rather than refused. apply_attributes skips it too and editTypeLayer
    // does not count it as a change; the three must agree.
    if (key.empty()) continue;
    if (!TypeLayersJob::isTypeAttribute(key))
      return "the attribute \"" + key + "\" is not a text presentation attribute; use " + allowed_list() + ".";
    if (value.size() > kMaxValueBytes)
      return "the value of \"" + key + "\" is longer than " + std::to_string(kMaxValueBytes) + " bytes.";
    // The one attribute whose content is checked; the others are bounded only by name and length.
    if (key == "font-size") {
      double size = 0;
      std::size_t used = 0;
      // The range test is written as a negated "inside" so that a NaN, which fails every
      // comparison, is refused as well. 0 is refused, 1296 passes, 1297 is refused.
      if (!svgscene::parse_leading_number(value, &size, &used) || !(size > 0 && size <= kMaxFontSize))
        return "font-size must be a number above 0 and at most " + std::to_string(static_cast<int>(kMaxFontSize)) +
               ".";
    }
  }
  return {};
}

// Checks nothing itself: both commands run attribute_refusal over the same list first and stop on
// any sentence it returns.
void apply_attributes(Node& element, const WexoTypeAttributes& attributes) {
  for (const auto& [key, value] : attributes) {
    if (!key.empty()) typeform::put_attr(element, key, value);
  }
}

// The element's ink box in document pixels, measured in a scene holding
// only the element.
bool measure_alone(const Node& element, svgscene::Rect* ink) {
  // The viewBox 0 0 1 1 is only a filler, since the real box is what is being measured. Going
  // through XML gives the scratch scene its own copy, so neither the paths scene nor the document
  // is touched.
  svgscene::Scene scratch(svgscene::parse_svg(wexo_type_layer_svg(svgscene::to_xml(element), 0, 0, 1, 1)));
  const Node* text = typeform::first_text_in_svg(scratch.root);
  return text != nullptr && typeform::freeze_box(scratch.root, *text, ink);
}

// Character data below `node`; a tspan that places itself on a line of its
// own starts a new line.
void read_characters(const Node& node, std::string& out) {
  // Depth-first in document order, with `out` shared by all levels, so nested tspans add their
  // characters where they are read.
  for (const Node& child : node.children) {
    if (child.type == svgscene::NodeType::text) {
      out += svgscene::decode_char_refs(child.text);
    } else if (child.type == svgscene::NodeType::element) {
      // Two tspans "one" and "two" that both carry a y give "one\rtwo": the first finds `out`
      // still empty and adds no break. A tspan without y carries on the current line.
      if (child.kind == svgscene::ElementKind::tspan && !child.attr("y").empty() && !out.empty()) out += '\r';
      read_characters(child, out);
    }
  }
}

}  // namespace

// The marker test needs no parsing, so it comes first and turns other smart objects away before
// their source is reopened.
std::optional<WexoTypeLayerText> wexo_type_layer_text(const photodoc::SmartObjectLayer& layer, double dpi) {
  if (!wexo_is_type_layer_svg(layer.source_bytes)) return std::nullopt;
  const std::optional<Node> element = typeform::reopened_element(layer, dpi);
  if (!element) return std::nullopt;
  WexoTypeLayerText out;
  read_characters(*element, out.text);
  // x and y are in the element's own coordinates and must go through its transform to become
  // document pixels: x 10, y 20 under a shift of (5, 5) reads as (15, 25). A missing one counts as
  // 0.
  const svgscene::Point start = element->transform().apply({element->num_attr("x", 0), element->num_attr("y", 0)});
  out.x = start.x;
  out.y = start.y;
  // Walks the table instead of the element, which fixes the order of the result and leaves out
  // internal attributes such as "data-wexo-nid". An empty value counts as not set.
  for (const std::string_view name : kTypeAttributes) {
    const std::string value(element->attr(name));
    if (!value.empty()) out.attributes.emplace_back(std::string(name), value);
  }
  out.area = !element->attr("data-wexo-area").empty();
  return out;
}

std::optional<WexoTypeLayerText> TypeLayersJob::typeLayerText(std::uint64_t layerId) const {
  const photodoc::DivuzDocument* doc = session_.document();
  const photodoc::Layer* found = doc != nullptr ? doc->layers.find(layerId) : nullptr;
  // The kind must be tested before the static_cast below, which does no check at run time.
  if (found == nullptr || found->kind() != photodoc::kSmartObjectLayer) return std::nullopt;
  return wexo_type_layer_text(static_cast<const photodoc::SmartObjectLayer&>(*found), doc->dpi);
}

// Exact match, so case matters: "fill" is accepted and "Fill" is not.
bool TypeLayersJob::isTypeAttribute(const std::string& name) {
  return std::find(std::begin(kTypeAttributes), std::end(kTypeAttributes), name) != std::end(kTypeAttributes);
}

// All checks, the measuring and the freezing come before the transaction opens, so a refusal up to
// that point leaves the document and the History untouched. The paths scene is only consulted, for
// fresh ids and the insert place.
std::uint64_t TypeLayersJob::createTypeLayerWithText(const std::string& text, double x, double y,
                                                     const WexoTypeAttributes& attributes, std::string* error) {
  photodoc::DivuzDocument* doc = session_.document();
  PathsJob& paths = session_.pathsJob();
  svgscene::Scene* scene = paths.scene();
  if (doc == nullptr || scene == nullptr) return refuse(error, "there is no raster document.");
  if (doc->mode == photodoc::Mode::Bitmap || doc->mode == photodoc::Mode::Indexed)
    return refuse(error, "this colour mode holds a single flat Background \u2014 a type layer needs a layered mode.");
  if (session_.history().open) return refuse(error, "another editing gesture is in progress.");
  if (text.empty()) return refuse(error, "the text is empty.");
  if (text.size() > kMaxTextBytes)
    return refuse(error, "the text is longer than " + std::to_string(kMaxTextBytes) + " bytes.");
  // The position is written into the x and y attributes as text, where NaN or infinity would be no
  // usable coordinate.
  if (!std::isfinite(x) || !std::isfinite(y)) return refuse(error, "the position is not a finite number.");
  if (paths.rootNodeId() == 0) return refuse(error, "the paths scene is not available.");
  if (const std::string why = attribute_refusal(attributes); !why.empty()) return refuse(error, why);

  svgscene::IdAllocator ids(*scene);
  Node element = svgscene::make_container_element(
      "text", {{"x", typeform::number(x)},
               {"y", typeform::number(y)},
               {"id", ids.next()},
               {"fill", "#000000"},
               {"font-size", "24"},
               {"font-family", "Helvetica"},
               {"text-anchor", "start"},
               {"xml:space", "preserve"},
               {"opacity", "1"},
               {"data-wexo-nid", std::to_string(wexo_paths_next_nid(*scene))}});
  // Runs after the defaults so that a caller's value wins: "font-size" 36 takes the place of 24.
  // Position and ids stay out of reach, as they are not in kTypeAttributes.
  apply_attributes(element, attributes);
  // Escaped because the element is written out as XML and parsed again: a bare "<" in the text
  // would be read as markup. read_characters decodes it on the way back.
  element.children.push_back(svgscene::make_text_node(typeform::escape_text(text)));

  svgscene::Rect ink;
  if (!measure_alone(element, &ink))
    return refuse(error, "the text could not be measured (text engine unavailable in this process).");
  std::unique_ptr<photodoc::SmartObjectLayer> layer = typeform::make_type_layer(*doc, element, ink);
  if (!layer) return refuse(error, "the measured text could not become a type layer.");

  std::uint64_t parent = 0;
  std::int32_t index = -1;
  paths.placeInsertParent(&parent, &index);
  photodoc::PixelTx tx(session_.history(), *doc, "Type");
  if (!tx.is_open()) return refuse(error, "another editing gesture is in progress.");
  const std::uint64_t id = photodoc::layer_ops::insert_in_tx(tx, std::move(layer), parent, index);
  // Rolling back drops the open step, so a failed insert leaves no "Type" entry behind.
  if (id == 0) {
    tx.rollback();
    return refuse(error, "the measured text could not become a type layer.");
  }
  // Inside the same transaction as the insert, so one undo takes back both the layer and its
  // activation.
  photodoc::layer_ops::activate_in_tx(tx, *doc, id);
  tx.commit();
  paths.placeRecomposite();
  return id;
}

// Builds a new layer from the old one's element and swaps the two in a single step. The id
// changes, so a caller must go on with the returned one.
std::uint64_t TypeLayersJob::editTypeLayer(std::uint64_t layerId, const std::string& text,
                                           const WexoTypeAttributes& attributes, std::string* error) {
  photodoc::DivuzDocument* doc = session_.document();
  PathsJob& paths = session_.pathsJob();
  if (doc == nullptr || paths.scene() == nullptr) return refuse(error, "there is no raster document.");
  // Only named attributes count: empty text with a list of nothing but empty keys is refused as no
  // change.
  const bool anyAttribute = std::any_of(attributes.begin(), attributes.end(),
                                        [](const auto& entry) { return !entry.first.empty(); });
  if (text.empty() && !anyAttribute) return refuse(error, "nothing to change: pass text and/or attributes.");
  if (session_.history().open) return refuse(error, "another editing gesture is in progress.");
  if (text.size() > kMaxTextBytes)
    return refuse(error, "the text is longer than " + std::to_string(kMaxTextBytes) + " bytes.");
  if (const std::string why = attribute_refusal(attributes); !why.empty()) return refuse(error, why);
  photodoc::Layer* found = doc->layers.find(layerId);
  // Stays empty for an unknown id, another kind of layer, a locked layer or a source without the
  // marker; one refusal below answers them all.
  std::optional<Node> element;
  if (found != nullptr && found->kind() == photodoc::kSmartObjectLayer && !found->locked) {
    const auto& smart = static_cast<const photodoc::SmartObjectLayer&>(*found);
    if (wexo_is_type_layer_svg(smart.source_bytes)) element = typeform::reopened_element(smart, doc->dpi);
  }
  if (!element) return refuse(error, "this layer is not an editable type layer (or it is locked).");

  // Empty text keeps the present children, so an attribute-only edit preserves its runs and lines.
  // New text replaces them all, tspans included, with one plain text node.
  if (!text.empty()) {
    element->children.clear();
    element->children.push_back(svgscene::make_text_node(typeform::escape_text(text)));
  }
  apply_attributes(*element, attributes);
  svgscene::Rect ink;
  if (!measure_alone(*element, &ink))
    return refuse(error, "the edited text could not be measured (text engine unavailable).");
  std::unique_ptr<photodoc::SmartObjectLayer> layer = typeform::make_type_layer(*doc, *element, ink);
  if (!layer) return refuse(error, "the edited text could not become a type layer again.");
  // How the layer blends is not the text's to change.
  layer->visible = found->visible;
  // Copied while the old layer is still in the document; `found` must not be read once the removal
  // below has been applied.
  layer->clipToBelow = found->clipToBelow;
  layer->opacity = found->opacity;
  layer->fill = found->fill;
  layer->blend = found->blend;

  // The place has to be looked up before the removal, after which the id is no longer in the
  // stack. A layer without a parent is passed on as parent 0.
  const photodoc::LayerStack::Location where = doc->layers.locate(layerId);
  const std::uint64_t parent = where.parent != nullptr ? where.parent->id : 0;
  const std::int32_t index = where.index;
  const bool wasActive = doc->active_layer == layerId;
  photodoc::PixelTx tx(session_.history(), *doc, "Edit Type");
  if (!tx.is_open()) return refuse(error, "another editing gesture is in progress.");
  // Removal goes first, so the index taken above names the slot just vacated: a layer at index 2
  // is replaced at index 2.
  tx.apply(std::make_unique<photodoc::LayerRemoveChange>(*doc, layerId));
  const std::uint64_t id = photodoc::layer_ops::insert_in_tx(tx, std::move(layer), parent, index);
  // The rollback also undoes the removal, so the old layer is back where it was.
  if (id == 0) {
    tx.rollback();
    return refuse(error, "the edited text could not become a type layer again.");
  }
  // Activation moves to the new id only if the old layer held it; editing an inactive layer leaves
  // the user's active layer alone.
  if (wasActive) tx.apply(std::make_unique<photodoc::ActiveLayerChange>(layerId, id));
  tx.commit();
  paths.placeRecomposite();
  return id;
}

}  // namespace skiabridge
