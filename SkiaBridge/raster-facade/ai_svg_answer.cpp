#include "SkiaBridge/raster-facade/ai_svg_answer.h"

#include <string>
#include <string_view>
#include <unordered_set>

#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

void collect_ids(const svgscene::Node& node, std::unordered_set<std::string>& ids) {
  if (node.type == svgscene::NodeType::element) {
    if (const svgscene::Attr* id = node.find_attr("id"); id != nullptr && !id->value.empty()) ids.insert(id->value);
  }
  for (const svgscene::Node& child : node.children) collect_ids(child, ids);
}

// Attribute names the writer can put back as they are: XML names in ASCII.
bool plain_name(std::string_view name) {
  if (name.empty()) return false;
  const auto start = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'; };
  if (!start(name.front())) return false;
  for (char c : name) {
    if (!start(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') return false;
  }
  return true;
}

bool unsafe_attr(const svgscene::Attr& attr) {
  if (!plain_name(attr.qname) || !attr.has_value) return true;
  // Event handlers: the overlay runs no script.
  const std::string_view name = svgscene::local_name(attr.qname);
  return name.size() > 2 && (name[0] == 'o' || name[0] == 'O') && (name[1] == 'n' || name[1] == 'N');
}

// Markup the overlay never keeps: scripts, and what the reader could not
// read as markup (stray end tags, start tags that never close), which would
// be written back verbatim and break the document.
bool dropped(const svgscene::Node& node) {
  if (node.type == svgscene::NodeType::stray_end_tag || node.type == svgscene::NodeType::unparsed) return true;
  return node.type == svgscene::NodeType::element && svgscene::local_name(node.tag) == "script";
}

void sanitise(svgscene::Node& node, std::unordered_set<std::string>& taken, svgscene::IdAllocator& fresh) {
  if (node.type != svgscene::NodeType::element) return;
  std::erase_if(node.attrs, unsafe_attr);
  std::erase_if(node.children, dropped);
  // Tags are written again in their plain form: what the reader kept of a
  // start tag after its attributes, or of an end tag, is not trusted, and an
  // element the answer never closed is closed where its content ends.
  node.start_tag.clear();
  node.tail = node.self_closing ? "/>" : ">";
  node.end_tag = node.self_closing ? std::string() : "</" + node.tag + ">";
  for (svgscene::Attr& attr : node.attrs) {
    // Written again from name and value, escaped, not from the source text.
    attr.lead = " ";
    attr.quote = '"';
    attr.raw.clear();
    attr.dirty = true;
    if (attr.qname == "data-bq-kind" && (attr.value == "clipping" || attr.value.rfind("vectorMask", 0) == 0)) {
      attr.value = "saved";
    } else if (attr.qname == "id" && !attr.value.empty() && !taken.insert(attr.value).second) {
      std::string id = fresh.next();
      while (!taken.insert(id).second) id = fresh.next();
      attr.value = std::move(id);
    }
  }
  for (svgscene::Node& child : node.children) sanitise(child, taken, fresh);
}

}  // namespace

void sanitise_ai_elements(std::vector<svgscene::Node>& elements, const svgscene::Scene& scene) {
  std::erase_if(elements, dropped);
  std::unordered_set<std::string> taken;
  collect_ids(scene.root, taken);
  svgscene::IdAllocator fresh(scene);
  for (svgscene::Node& element : elements) sanitise(element, taken, fresh);
}

}  // namespace skiabridge
