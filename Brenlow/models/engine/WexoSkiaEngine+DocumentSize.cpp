// The page size set as one step, and the Links palette's records of the
// master's image elements, read from the scene itself.

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/guides.h"
#include "platform/numbers.h"
#include "vector-engine/scene/scene.h"

namespace brenlow {

namespace {

using Attributes = std::map<std::string, std::string>;

// Null means absent, while a present but empty attribute gives a pointer to an empty string. The
// pointer is into the map and must not outlive it.
const std::string* find(const Attributes& attributes, const char* name) {
  auto it = attributes.find(name);
  return it == attributes.end() ? nullptr : &it->second;
}

// The fallback is for an absent attribute only; a present empty value is returned as empty.
std::string value_or(const Attributes& attributes, const char* name, std::string fallback) {
  const std::string* value = find(attributes, name);
  return value ? *value : fallback;
}

// The whole text one C-locale number, truncated toward zero; 0 for
// anything else, infinities and numbers beyond the integer range included.
std::int64_t whole_dimension(const Attributes& attributes, const char* name) {
  // For example "640.9" gives 640 and "-3.7" gives -3.
  const std::string* text = find(attributes, name);
  double value = 0;
  if (!text || !platform::parse_double(*text, &value) || !std::isfinite(value)) return 0;
  const double whole = std::trunc(value);
  // The largest int64 rounds up to 2^63 as a double, which does not fit, so the test needs >= to
  // keep the cast defined. The lower test also turns exactly -2^63 into 0.
  if (whole <= static_cast<double>(std::numeric_limits<std::int64_t>::min()) ||
      whole >= static_cast<double>(std::numeric_limits<std::int64_t>::max())) {
    return 0;
  }
  return static_cast<std::int64_t>(whole);
}

// Image elements in document order, their attributes by qualified name
// (the first of repeats).
void collect_images(const svgscene::Node& node, nlohmann::json& records) {
  for (const svgscene::Node& child : node.children) {
    if (child.type != svgscene::NodeType::element) continue;
    // Comparing the local name lets an image tag with a namespace prefix count too.
    if (svgscene::local_name(child.tag) == "image") {
      Attributes attributes;
      for (const svgscene::Attr& attr : child.attrs) attributes.emplace(attr.qname, attr.value);
      records.push_back(WexoSkiaEngine::imageLinkRecord(attributes));
    }
    // Each element is searched after its own record is added, images included, which keeps the
    // records in document order.
    collect_images(child, records);
  }
}

}  // namespace

nlohmann::json WexoSkiaEngine::imageLinkRecord(const std::map<std::string, std::string>& attributes) {
  const std::string* link = find(attributes, "se:link-href");
  // "xlink:href" wins over "href". With only href "a.png", both "href" and "orig" become "a.png",
  // "link" is empty and "linked" is false. "preview" depends on the attribute being there, not on
  // its value.
  const std::string href = value_or(attributes, "xlink:href", value_or(attributes, "href", ""));
  return {
      {"id", value_or(attributes, "id", "")},
      {"name", value_or(attributes, "se:link-name", "image")},
      {"linked", link != nullptr && !link->empty()},
      {"link", link ? *link : std::string()},
      {"href", href},
      {"orig", value_or(attributes, "se:orig-href", href)},
      {"w", whole_dimension(attributes, "width")},
      {"h", whole_dimension(attributes, "height")},
      {"preview", find(attributes, "se:preview-scaled") != nullptr},
  };
}

void WexoSkiaEngine::refreshLinksPalette() {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  nlohmann::json records = nlohmann::json::array();
  // Without a master the array stays empty and is still sent to the controller.
  if (const svgscene::Scene* scene = native_model->masterScene()) collect_images(scene->root, records);
  if (std::shared_ptr<WexoDocManagerProtocol> controller = gui_delegatex()) controller->update_links_palette(records);
}

void WexoSkiaEngine::setDocumentSize(double width, double height) {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return;
  const bool changed = native_model->guides().setPageSize(width, height);
  // The controller is told the size even when the page already had it; only a real change is
  // mirrored to the page.
  if (std::shared_ptr<WexoDocManagerProtocol> controller = gui_delegatex()) controller->note_canvas_size(width, height);
  if (changed) mirrorMasterAndSelectionToPage("commit");
}

}  // namespace brenlow
