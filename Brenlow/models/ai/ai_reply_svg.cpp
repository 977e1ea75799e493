/*
 * Cleans a model's SVG by parsing it, editing the tree and writing it out again, so the result
 * comes from the cleaned tree and not from the input text. Markup nested too deeply is refused
 * before any editing. Scripts and disallowed hrefs go next, and only then is the tree checked for
 * artwork, so nothing that was stripped can count as a drawing.
 */
#include "Brenlow/models/ai/ai_reply_svg.h"

#include <algorithm>
#include <vector>

#include "SkiaBridge/vector-facade/clipboard.h"
#include "packages/utilities/foundation/extensions.h"
#include "platform/set_error.h"
#include "vector-engine/scene/node.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/scene/svg_writer.h"

namespace brenlow::ai {

namespace {

// Looks at direct children only: text does not count, while an empty group does.
bool has_element(const svgscene::Node& node) {
  return std::any_of(node.children.begin(), node.children.end(),
                     [](const svgscene::Node& child) { return child.type == svgscene::NodeType::element; });
}

// Artwork: an element inside the first svg element, or at the top level
// when there is no svg element.
bool has_artwork(const svgscene::Node& document) {
  // The first svg element decides alone: an empty svg followed by a rect beside it is no artwork.
  for (const svgscene::Node& child : document.children) {
    if (child.type == svgscene::NodeType::element && svgscene::local_name(child.tag) == "svg") return has_element(child);
  }
  return has_element(document);
}

// Walks with its own stack instead of recursion. The stored pointers stay valid because only
// attributes are erased; no child list changes during the walk.
void drop_outside_hrefs(svgscene::Node& node) {
  std::vector<svgscene::Node*> stack{&node};
  while (!stack.empty()) {
    svgscene::Node* current = stack.back();
    stack.pop_back();
    current->attrs.erase(std::remove_if(current->attrs.begin(), current->attrs.end(),
                                        [](const svgscene::Attr& a) {
                                          return svgscene::local_name(a.qname) == "href" &&
                                                 !reply_href_allowed(a.value);
                                        }),
                         current->attrs.end());
    for (svgscene::Node& child : current->children) stack.push_back(&child);
  }
}

}  // namespace

bool reply_href_allowed(std::string_view href) {
  const std::string value = utilities::trimmed(href);
  if (value.starts_with("#")) return true;
  // An SVG picture inside a data: URL would bring references of its own.
  const std::string head = utilities::ascii_lowercased(value.substr(0, 32));
  // Only the first 32 characters are lowercased, enough for both prefixes without copying a long
  // payload; "DATA:image/PNG" passes as its lowercase form does.
  return head.starts_with("data:") && !head.starts_with("data:image/svg");
}

std::optional<std::string> reply_svg_for_document(std::string_view svg, std::string* error) {
  svgscene::Document parsed = svgscene::parse_svg(svg);
  if (parsed.report.depth_limited) {
    platform::set_error(error, "The model's SVG nests its elements too deeply to be read.");
    return std::nullopt;
  }
  skiabridge::wexo_strip_scripts(parsed.root);
  drop_outside_hrefs(parsed.root);
  if (!has_artwork(parsed.root)) {
    platform::set_error(error, "The model's SVG holds no artwork.");
    return std::nullopt;
  }
  return svgscene::to_xml(parsed.root);
}

}  // namespace brenlow::ai
