// Guides, colour mode and ruler origin of the master.

#include "SkiaBridge/vector-facade/guides.h"

#include <cmath>
#include <functional>

#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "SkiaBridge/vector-facade/vector_session.h"
#include "platform/numbers.h"
#include "vector-engine/commands/guides.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

// setRulerOrigin writes this attribute as "x,y" and rulerOrigin reads it back through read_origin,
// so a change to the text form has to be made on both sides.
constexpr std::string_view kRulerOrigin = "data-wexo-ruler-origin";

// Compares against fixed characters, so the answer depends on no locale, and a char with a
// negative value is simply not blank.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// "%lf , %lf": blanks around the comma, anything after the second number.
bool read_origin(std::string_view text, double* x, double* y) {
  // The scan is bounded by end because a string_view need not be null-terminated.
  const char* p = text.data();
  const char* end = p + text.size();
  auto skip = [&] {
    while (p < end && is_blank(*p)) ++p;
  };
  skip();
  // The call answers the position behind the number, or null when there is none. For "12.5 , 7" p
  // stops behind 12.5, skip passes the blank, the comma is stepped over and 7 goes to y.
  p = platform::parse_double_prefix(p, end, x);
  if (p == nullptr) return false;
  skip();
  if (p == end || *p != ',') return false;
  ++p;
  skip();
  // When this second read fails, *x has already been written, so a caller must use neither value
  // after false.
  return platform::parse_double_prefix(p, end, y) != nullptr;
}

}  // namespace

svgscene::Scene* VectorGuides::master() const { return session_.masterScene(); }

bool VectorGuides::createGuide(std::string_view orientation, double coord) {
  svgscene::Scene* scene = master();
  if (!scene) return false;
  const svgscene::Node* root = scene->svg_root();
  if (!root) return false;
  // A root without a usable width or height counts as 640 by 480 for guides; setPageSize reads the
  // same attributes with 0 as the fallback.
  const double width = root->num_attr("width", 640), height = root->num_attr("height", 480);
  const svgscene::IdSource ids = svgscene::id_source(svgscene::make_id_allocator(*scene));
  return svgscene::create_guide(*scene, orientation, ids, coord, width, height) != 0;
}

bool VectorGuides::moveGuide(std::string_view id, double coord) {
  svgscene::Scene* scene = master();
  if (!scene || id.empty()) return false;
  // The caller's id is the "id" attribute, while the command wants the engine's own node->id,
  // hence the lookup first.
  const svgscene::Node* guide = svgscene::find_element_by_id(scene->root, id);
  return guide != nullptr && svgscene::move_guide(*scene, guide->id, coord);
}

std::int64_t VectorGuides::makeGuidesFromSelection(const std::vector<std::string>& nids) {
  svgscene::Scene* scene = master();
  if (!scene) return 0;
  const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*scene, nids);
  const svgscene::Node* root = scene->svg_root();
  if (ids.empty() || !root) return 0;
  const double width = root->num_attr("width", 640), height = root->num_attr("height", 480);
  const svgscene::IdSource make_id = svgscene::id_source(svgscene::make_id_allocator(*scene));
  return static_cast<std::int64_t>(svgscene::make_guides_from_selection(*scene, ids, make_id, width, height));
}

bool VectorGuides::clearGuides() {
  svgscene::Scene* scene = master();
  return scene != nullptr && svgscene::guide_clear(*scene);
}

bool VectorGuides::setPageSize(double width, double height) {
  svgscene::Scene* scene = master();
  if (!scene) return false;
  // Comes before the root is looked up and its size compared, so both see the scene as it stands
  // once the preview is closed. The preview is closed even when the call then answers false.
  session_.transforms().closePreview();
  const svgscene::Node* root = scene->svg_root();
  if (!root) return false;
  // With 0 as the fallback, a root that states no size never equals a positive page size, so its
  // attributes do get written.
  if (root->num_attr("width", 0) == width && root->num_attr("height", 0) == height) return false;
  const std::string w = svgscene::format_number(width);
  const std::string h = svgscene::format_number(height);
  svgscene::Transaction tx = scene->begin("Change Image Dimensions");
  tx.set_attr(root->id, "width", w);
  tx.set_attr(root->id, "height", h);
  // 800 by 600 gives "0 0 800 600": the viewBox has the same numbers as the size, so one user unit
  // stays one page unit and the content is not scaled.
  tx.set_attr(root->id, "viewBox", "0 0 " + w + " " + h);
  // A transaction that recorded nothing is rolled back, so the history gets no empty step.
  if (tx.changes.changes.empty()) {
    tx.rollback();
    return false;
  }
  scene->commit(tx);
  return true;
}

bool VectorGuides::setColorMode(std::string_view mode) {
  svgscene::Scene* scene = master();
  svgscene::Node* root = scene ? scene->svg_root() : nullptr;
  if (!root) return false;
  const std::string value = mode == "cmyk" ? "cmyk" : "rgb";
  // The saved text changes without a step: the document is edited.
  if (root->attr_opt("data-wexo-color-mode") != value) scene->clean_position = -1;
  // The attribute is edited in place and not through a Transaction, which is what keeps it out of
  // undo. The other fields are set with the value because an attribute read from a file may have
  // had another quote or no value at all.
  if (svgscene::Attr* attr = root->find_attr("data-wexo-color-mode")) {
    attr->value = value;
    attr->quote = '"';
    attr->has_value = true;
    attr->dirty = true;
  } else {
    root->attrs.push_back(svgscene::make_attr("data-wexo-color-mode", value));
  }
  return true;
}

bool VectorGuides::setRulerOrigin(double x, double y) {
  svgscene::Scene* scene = master();
  if (!scene) return false;
  session_.transforms().closePreview();
  // NaN and infinities are refused before any text is built, since rulerOrigin would not accept
  // them when reading back.
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  svgscene::Node* root = scene->svg_root();
  if (!root) return false;
  const std::string value = svgscene::format_number(x) + "," + svgscene::format_number(y);
  // Compares text, not numbers: coordinates that format alike count as unchanged, while a stored
  // "10 , 20" differs from "10,20" and is rewritten.
  if (root->attr_opt(kRulerOrigin) == value) return false;
  svgscene::Transaction tx = scene->begin("Ruler Origin");
  tx.set_attr(root->id, kRulerOrigin, value);
  if (tx.changes.changes.empty()) {
    tx.rollback();
    return false;
  }
  scene->commit(tx);
  return true;
}

VectorGuides::Point VectorGuides::rulerOrigin() const {
  const svgscene::Scene* scene = master();
  const svgscene::Node* root = scene ? scene->svg_root() : nullptr;
  if (!root) return {};
  const std::optional<std::string> text = root->attr_opt(kRulerOrigin);
  double x = 0, y = 0;
  // Both numbers must be read and finite, or neither is used. A caller cannot tell this fallback
  // from a stored "0,0".
  if (!text || !read_origin(*text, &x, &y) || !std::isfinite(x) || !std::isfinite(y)) return {};
  return {x, y};
}

}  // namespace skiabridge
