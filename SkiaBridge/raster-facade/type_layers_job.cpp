// Type layers: the stored form, live text started in the paths scene, freezing
// it into a smart-object layer, the hit test, reopening and the reflow of
// area type. The one-call commands are in type_layers_one_call.cpp.

#include "SkiaBridge/raster-facade/type_layers_job.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/master/text_measure.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/type_layer_form.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-engine/history/active_layer_change.h"
#include "raster-engine/history/layer_structure_changes.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/history/smart_object_source_change.h"
#include "raster-engine/layers/layer_routines.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/scene/transaction.h"
#include "vector-engine/text/area_attrs.h"
#include "vector-engine/text/area_reflow.h"
#include "vector-engine/text/text_editor.h"

namespace skiabridge {

using svgscene::Node;
using typeform::number;

namespace {

// Used as the insert position for new text, to put it after the existing children of the root.
constexpr std::size_t kAppend = std::numeric_limits<std::size_t>::max();
// Holds no markup characters, so it can stand in an attribute and in a text node without escaping.
constexpr const char* kSample = "The quick brown fox jumps over the lazy dog";

// Checks the kind only; callers test the marker themselves before they treat the layer as type.
photodoc::SmartObjectLayer* smart_layer(photodoc::DivuzDocument* doc, std::uint64_t id) {
  photodoc::Layer* layer = doc != nullptr ? doc->layers.find(id) : nullptr;
  return layer != nullptr && layer->kind() == photodoc::kSmartObjectLayer
             ? static_cast<photodoc::SmartObjectLayer*>(layer)
             : nullptr;
}

bool finite_all(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Keeps stored coordinates short: 33.337 becomes 33.34.
double hundredths(double value) { return std::round(value * 100) / 100; }

// The element table shared by point and area text; the area's own
// attributes go in before the nid.
Node text_element(const svgscene::Scene& scene, double x, double y,
                  const std::vector<std::pair<std::string, std::string>>& area) {
  // Both the id and the nid are derived from what the scene holds now, so the element should be
  // inserted before anything else is added.
  svgscene::IdAllocator ids(scene);
  std::vector<std::pair<std::string, std::string>> attrs = {
      {"x", number(x)},          {"y", number(y)},
      {"id", ids.next()},        {"fill", "#000000"},
      {"font-size", "24"},       {"font-family", "Helvetica"},
      {"text-anchor", "start"},  {"xml:space", "preserve"},
      {"opacity", "1"}};
  attrs.insert(attrs.end(), area.begin(), area.end());
  attrs.emplace_back("data-wexo-nid", std::to_string(wexo_paths_next_nid(scene)));
  return svgscene::make_container_element("text", attrs);
}

// The layer's place among its siblings and the layer that becomes active
// when it goes: the sibling below, else the one above, else its group.
std::uint64_t successor_of(photodoc::DivuzDocument& doc, std::uint64_t id) {
  // With siblings A, B, C, removing B or C picks the one before it, and removing A picks B. An
  // only child gives its group, and the last layer at the top level gives 0. Ask before the
  // removal, while the layer can still be located.
  photodoc::LayerStack::Location where = doc.layers.locate(id);
  if (!where) return 0;
  const photodoc::LayerList& siblings = *where.list;
  if (where.index >= 1) return siblings[static_cast<std::size_t>(where.index - 1)]->id;
  if (static_cast<std::size_t>(where.index) + 1 < siblings.size())
    return siblings[static_cast<std::size_t>(where.index + 1)]->id;
  return where.parent != nullptr ? where.parent->id : 0;
}

}  // namespace

TypeLayersJob::TypeLayersJob(RasterSession& session) : session_(session) {}

// ---- live text in the paths scene ----

bool TypeLayersJob::createPointTextAt(double x, double y) {
  svgscene::Scene* scene = session_.pathsJob().scene();
  const std::uint64_t root = session_.pathsJob().rootNodeId();
  if (!session_.hasDocument() || scene == nullptr || root == 0 || !finite_all({x, y})) return false;
  Node text = text_element(*scene, x, y, {});
  text.children.push_back(svgscene::make_text_node(kSample));
  svgscene::Transaction txn = scene->begin("Type");
  const std::uint64_t made = txn.insert(root, kAppend, std::move(text));
  // A failed insert gives 0, which is passed on as the success flag, so the commit selects the new
  // text only if there is one.
  return scene->commit_selecting(txn, made != 0, {made});
}

bool TypeLayersJob::createAreaTextAt(double x, double y, double width, double height) {
  svgscene::Scene* scene = session_.pathsJob().scene();
  const std::uint64_t root = session_.pathsJob().rootNodeId();
  if (!session_.hasDocument() || !finite_all({x, y, width, height}) || scene == nullptr || root == 0) return false;
  // Sides below 1, negative ones included, become 1, so the frame never collapses.
  const double w = std::max(width, 1.0);
  const double h = std::max(height, 1.0);
  // The largest inset that still leaves one unit between both sides, capped at 4. A 6 by 20 frame
  // gives (6 - 1) / 2 = 2.5; from a shorter side of 9 on it is 4; a side of 1 gives 0.
  const double e = (std::min(w, h) - 1) * 0.5;
  const std::string inset = e >= 4 ? std::string("4") : number(hundredths(std::max(e, 0.0)));
  Node text = text_element(*scene, x, y,
                           {{"data-wexo-inset", inset},
                            {"data-wexo-area", number(hundredths(w)) + "," + number(hundredths(h))},
                            {"data-wexo-text", kSample},
                            {"data-wexo-align", "l"}});
  // These values repeat the font, size and alignment written as attributes above; the two must
  // agree, or the first layout would differ from a later one made from the element. The leading of
  // 28.8 is 1.2 times the size.
  svgscene::AreaAttrs area;
  area.font.family = "Helvetica";
  area.font.size = 24;
  area.leading = 28.8;
  area.leading_auto = true;
  area.align = "l";
  // Parsed from the string that was stored, so the layout uses the rounded inset that the element
  // carries.
  const svgscene::AreaInsets insets = svgscene::parse_area_inset(inset, w, h);
  area.inset_top = insets.top;
  area.inset_right = insets.right;
  area.inset_bottom = insets.bottom;
  area.inset_left = insets.left;
  const svgscene::AreaReflow reflow =
      svgscene::reflow_area_text(kSample, svgscene::AreaFrame{x, y, w, h}, area, wexo_area_measure(), nullptr);
  // Each laid-out line becomes a tspan with an absolute position. An empty line keeps its tspan,
  // without a text node, so the line is not lost.
  for (const svgscene::AreaLine& line : reflow.lines) {
    std::vector<std::pair<std::string, std::string>> attrs = {
        {"x", number(hundredths(line.x))}, {"y", number(hundredths(line.y))}, {"xml:space", "preserve"}};
    if (!line.anchor.empty()) attrs.emplace_back("text-anchor", line.anchor);
    Node tspan = svgscene::make_container_element("tspan", attrs);
    // Text nodes hold raw character data, so the line must be escaped here; the plain text stays
    // in its own attribute.
    if (!line.text.empty()) tspan.children.push_back(svgscene::make_text_node(typeform::escape_text(line.text)));
    text.children.push_back(std::move(tspan));
  }
  svgscene::Transaction txn = scene->begin("Type");
  const std::uint64_t made = txn.insert(root, kAppend, std::move(text));
  return scene->commit_selecting(txn, made != 0, {made});
}

// The box comes from the caller, in document pixels, and is taken as the ink box without measuring
// again. Returns the new layer's id, or 0 with the live text left in place.
std::uint64_t TypeLayersJob::createTypeLayerFromPathsText(std::uint64_t nodeId, double x0, double y0, double x1,
                                                          double y1) {
  photodoc::DivuzDocument* doc = session_.document();
  PathsJob& paths = session_.pathsJob();
  svgscene::Scene* scene = paths.scene();
  if (doc == nullptr || scene == nullptr || session_.history().open) return 0;
  // Type layers are not made in these two modes; the text stays live.
  if (doc->mode == photodoc::Mode::Bitmap || doc->mode == photodoc::Mode::Indexed) return 0;
  const Node* node = scene->find(nodeId);
  if (node == nullptr || node->type != svgscene::NodeType::element || node->kind != svgscene::ElementKind::text)
    return 0;
  // Written this way so that NaN fails too.
  if (!(x0 < x1) || !(y0 < y1)) return 0;
  // Built before the step opens, so a box that is too large or cannot be placed fails without
  // touching the history.
  std::unique_ptr<photodoc::SmartObjectLayer> layer =
      typeform::make_type_layer(*doc, *node, svgscene::Rect{x0, y0, x1, y1});
  if (!layer) return 0;
  std::uint64_t parent = 0;
  std::int32_t index = -1;
  paths.placeInsertParent(&parent, &index);
  std::uint64_t layerId = 0;
  // One step covers both sides: the first callback inserts and activates the layer, the second
  // removes the live text. Either one can return false to give the step up, so the text is not
  // meant to exist twice or vanish. The layer is moved into the first callback, which can
  // therefore run only once.
  const bool made = paths.runStep(
      "Type",
      [&](photodoc::PixelTx& tx) {
        layerId = photodoc::layer_ops::insert_in_tx(tx, std::move(layer), parent, index);
        if (layerId == 0) return false;
        photodoc::layer_ops::activate_in_tx(tx, *doc, layerId);
        return true;
      },
      [&](svgscene::Transaction& txn) {
        if (!txn.remove(nodeId)) return false;
        // The removed text must not stay selected.
        txn.set_selection({});
        return true;
      });
  if (!made) return 0;
  paths.placeRecomposite();
  return layerId;
}

// ---- type layers ----

std::uint64_t TypeLayersJob::typeLayerAt(double x, double y) const {
  // Tests the placement box rather than the glyphs, so a click between letters hits too.
  const photodoc::DivuzDocument* doc = session_.document();
  if (doc == nullptr || !finite_all({x, y})) return 0;
  // Flooring finds the pixel that holds the point, for negative positions as well: -0.5 lies in
  // pixel -1. The bounds are half open, so a box from 10 to 20 is hit by 19.9 but not by 20.
  const double row = std::floor(y);
  const double column = std::floor(x);
  std::uint64_t hit = 0;
  doc->layers.for_each([&](const photodoc::Layer& layer) {
    if (layer.kind() != photodoc::kSmartObjectLayer || !layer.visible) return;
    const auto& smart = static_cast<const photodoc::SmartObjectLayer&>(layer);
    const photodoc::IRect& b = smart.placement_bounds;
    if (row < b.top || row >= b.bottom || column < b.left || column >= b.right) return;
    // The byte search comes last, after the cheaper tests. A later match replaces an earlier one,
    // so of overlapping layers the last one visited wins.
    if (wexo_is_type_layer_svg(smart.source_bytes)) hit = layer.id;
  });
  return hit;
}

// The reverse of createTypeLayerFromPathsText: the layer goes and its element returns to the paths
// scene as live text, selected, in one step. Returns the new node's id, or 0.
std::uint64_t TypeLayersJob::reopenTypeLayerForEditing(std::uint64_t layerId) {
  photodoc::DivuzDocument* doc = session_.document();
  PathsJob& paths = session_.pathsJob();
  svgscene::Scene* scene = paths.scene();
  if (doc == nullptr || scene == nullptr || session_.history().open) return 0;
  try {
    const photodoc::SmartObjectLayer* smart = smart_layer(doc, layerId);
    if (smart == nullptr || smart->locked || !wexo_is_type_layer_svg(smart->source_bytes)) return 0;
    const std::uint64_t root = paths.rootNodeId();
    if (root == 0) return 0;
    // A copy that no longer depends on the layer, which the step below removes.
    std::optional<Node> copy = typeform::reopened_element(*smart, doc->dpi);
    if (!copy) return 0;
    // An nid the element already has is kept; only an element without one gets the next free
    // number.
    if (copy->find_attr("data-wexo-nid") == nullptr)
      typeform::put_attr(*copy, "data-wexo-nid", std::to_string(wexo_paths_next_nid(*scene)));
    const bool wasActive = doc->active_layer == layerId;
    // Worked out before the step, because the siblings can no longer be found from the layer once
    // it is gone.
    const std::uint64_t next = successor_of(*doc, layerId);
    std::uint64_t made = 0;
    const bool done = paths.runStep(
        "Edit Type",
        [&](photodoc::PixelTx& tx) {
          // The active layer changes before the removal, so the document does not point at a layer
          // that has left the stack.
          if (wasActive) tx.apply(std::make_unique<photodoc::ActiveLayerChange>(layerId, next));
          // From here on the pointer to the smart object must not be used.
          tx.apply(std::make_unique<photodoc::LayerRemoveChange>(*doc, layerId));
          return true;
        },
        [&](svgscene::Transaction& txn) {
          made = txn.insert(root, kAppend, std::move(*copy));
          if (made == 0) return false;
          txn.set_selection({made});
          return true;
        });
    if (!done) return 0;
    paths.placeRecomposite();
    return made;
  } catch (...) {
    // Something threw while the step was open; it is aborted so that the history can take further
    // steps.
    if (session_.history().open) session_.history().abort_step(*doc);
    return 0;
  }
}

// Resizes the frame of area type to a box in document pixels and breaks the lines anew, keeping
// the glyph scale instead of stretching the picture. Returns true without a step when nothing
// would change.
bool TypeLayersJob::reflowAreaTypeLayer(std::uint64_t layerId, const photodoc::IRect& box) {
  photodoc::DivuzDocument* doc = session_.document();
  if (doc == nullptr || box.top >= box.bottom || box.left >= box.right || session_.history().open) return false;
  try {
    photodoc::SmartObjectLayer* smart = smart_layer(doc, layerId);
    if (smart == nullptr || smart->locked || smart->placement_bounds.empty() ||
        !wexo_is_type_layer_svg(smart->source_bytes))
      return false;
    typeform::StoredText stored;
    if (!typeform::find_stored_text(*smart, &stored) || !stored.hasViewBox) return false;
    const Node* text = typeform::stored_text_node(stored);
    // Only untransformed area text can be reflowed, since its frame has to line up with the
    // upright box.
    if (text == nullptr || !text->find_attr("data-wexo-area") || !text->attr("transform").empty()) return false;
    const svgscene::Mat3 u = typeform::content_map(smart->placement_matrix, stored.viewBox[0], stored.viewBox[1],
                                                   doc->dpi);
    // The scales may differ between the axes but must be positive and free of rotation and skew;
    // both are divisors below.
    if (!(std::abs(u.b) < 1e-9 && std::abs(u.c) < 1e-9 && u.a > 1e-9 && u.d > 1e-9)) return false;
    const typeform::Area area = typeform::area_of(*text);
    const photodoc::IRect& bounds = smart->placement_bounds;
    const double lw = bounds.width(), lh = bounds.height();
    const double bw = box.width(), bh = box.height();
    // The layer is larger than its frame by the margin around it. That margin is measured in
    // pixels and kept, and the rest is divided by the scale. A 404-pixel layer with a 200-unit
    // frame at scale 2 has a margin of 4, so a 304-pixel box gives (304 - 4) / 2 = 150 units.
    const double w2 = std::max((bw - std::max(lw - area.w * u.a, 0.0)) / u.a, 1.0);
    const double h2 = std::max((bh - std::max(lh - area.h * u.d, 0.0)) / u.d, 1.0);
    // Same size to within a hundredth and same corner: reports success and leaves the history
    // alone.
    if (std::abs(w2 - area.w) < 0.01 && std::abs(h2 - area.h) < 0.01 && box.left == bounds.left &&
        box.top == bounds.top)
      return true;

    // The parsed tree moves into the scene, so the earlier text pointer and the stored path are
    // finished with; the element is searched for again. The frame was copied by value and stays
    // usable.
    svgscene::Scene scratch(std::move(stored.document));
    const Node* element = typeform::first_text_in_svg(scratch.root);
    if (element == nullptr) return false;
    const std::uint64_t textId = element->id;
    {
      // The block ends the editor's life before the scene is read again; flush writes its result
      // into the element first.
      svgscene::TextEditor editor(scratch, textId);
      if (!editor.editable || !editor.is_area) return false;
      // Set before the box, so that the new lines are broken with this measure.
      editor.area_measure = wexo_area_measure();
      editor.set_area_box(area.x, area.y, w2, h2);
      // If the text does not fit the requested box, the frame is fitted to the text, so the layer
      // may end up with another size than the box asked for.
      if (editor.area_overflow()) editor.fit_area_to_content();
      editor.flush();
    }
    const Node* after = scratch.find(textId);
    if (after == nullptr || !after->find_attr("data-wexo-area")) return false;
    // Read back from the element because the fit may have changed the frame.
    const typeform::Area laid = typeform::area_of(*after);
    // The same 2-unit margin and outward rounding as in make_type_layer, but around the frame
    // instead of the ink. A frame at x 10 and 150 wide gives X = 8 and a width of 162 - 8 = 154.
    const double X = std::floor(laid.x - 2), Y = std::floor(laid.y - 2);
    const double wv = std::ceil(laid.x + laid.w + 2) - X, hv = std::ceil(laid.y + laid.h + 2) - Y;
    if (!(wv > 0 && hv > 0)) return false;
    const std::string svg = wexo_type_layer_svg(svgscene::to_xml(*after), X, Y, wv, hv);

    const double dpi = doc->dpi > 0 ? doc->dpi : 72;
    const double unit = 72 / dpi;
    // Dividing the pixel scale by dpi / 72 gives the placement in points, so content_map returns
    // the same scale next time. The offset puts the viewBox origin at the box's corner: at 144 dpi
    // a left edge of 100 pixels is stored as 50 points.
    const photodoc::PlacementMatrix matrix{u.a * unit, 0, 0, u.d * unit, box.left * unit, box.top * unit};
    photodoc::IRect newBounds;
    // The last check before the layer is changed; up to here each failure leaves it as it was.
    if (!typeform::cover_irect(matrix, wv, hv, dpi, &newBounds)) return false;
    // The old source is saved first, since the next three lines overwrite the layer directly.
    photodoc::SmartObjectSource before = photodoc::smart_object_source_of(*smart);
    smart->source_bytes.assign(svg.begin(), svg.end());
    smart->placement_matrix = matrix;
    smart->placement_bounds = newBounds;
    photodoc::SmartObjectSource changed = photodoc::smart_object_source_of(*smart);
    photodoc::PixelTx tx(session_.history(), *doc, "Resize Type Box");
    if (!tx.is_open()) {
      // The layer was already changed before the step was asked for, so a refused step has to put
      // the old source back by hand.
      photodoc::apply_smart_object_source(before, *smart);
      return false;
    }
    // The layer already holds the new source; the record keeps both states, and either can be put
    // back.
    tx.add(std::make_unique<photodoc::SmartObjectSourceChange>(layerId, std::move(before), std::move(changed)));
    tx.commit();
    session_.pathsJob().placeRecomposite();
    return true;
  } catch (...) {
    if (session_.history().open) session_.history().abort_step(*doc);
    return false;
  }
}

}  // namespace skiabridge
