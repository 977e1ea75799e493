/*
 * Turns a request and the SVG that answered it into artwork in a raster document. The request
 * yields a one-line layer name, and the SVG is given the canvas's size where it states none.
 * Placement then takes two steps, place and commit; when either fails, the SVG goes to the paths
 * overlay, and an exception is thrown only if that refuses too. An empty returned name stands for
 * the overlay, and the note built from an empty name is empty as well.
 */
#include "Brenlow/models/ai/ai_raster_artwork.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "Brenlow/models/ai/WexoAIError.h"
#include "Brenlow/models/ai/ai_prompt_fragments.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "packages/utilities/foundation/extensions.h"
#include "vector-engine/scene/node.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/scene/svg_writer.h"

namespace brenlow::ai {

namespace {

constexpr std::size_t kLayerNameCharacters = 40;

// The cut at 40 characters can fall just behind a space, which would leave a gap before the
// ellipsis.
std::string without_spaces_at_ends(std::string text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The model drew in the canvas's pixels (the overlay it was shown is sized
// so): a reply that states no size of its own is given the canvas's, so the
// placed layer lands where it was drawn instead of being centred.
std::string sized_to_canvas(const std::string& svg, const skiabridge::RasterSession& model) {
  if (svgPixelSize(svg) || model.cols() < 1 || model.rows() < 1) return svg;
  svgscene::Document parsed = svgscene::parse_svg(svg);
  svgscene::Node* root = nullptr;
  for (svgscene::Node& child : parsed.root.children) {
    if (child.type == svgscene::NodeType::element && svgscene::local_name(child.tag) == "svg") {
      root = &child;
      break;
    }
  }
  // A viewBox without a readable size means the drawing has its own coordinates; replacing it
  // would shift or scale them, so the markup stays untouched.
  if (root == nullptr || root->find_attr("viewBox") != nullptr) return svg;
  const std::string w = std::to_string(model.cols()), h = std::to_string(model.rows());
  // An 800 by 600 canvas gives width 800, height 600 and viewBox "0 0 800 600", so one SVG unit is
  // one canvas pixel.
  for (const auto& [name, value] : {std::pair{"width", w}, std::pair{"height", h}, std::pair{"viewBox", "0 0 " + w + " " + h}}) {
    if (svgscene::Attr* old = root->find_attr(name)) {
      *old = svgscene::make_attr(name, value);
    } else {
      root->attrs.push_back(svgscene::make_attr(name, value));
    }
  }
  return svgscene::to_xml(parsed.root);
}

}  // namespace

std::string ai_layer_name_for_request(std::string_view request) {
  std::string line(request);
  // Slashes go as well as line breaks, because the layer name later becomes a file name ending in
  // ".svg".
  for (char& c : line)
    if (c == '\n' || c == '\r' || c == '/' || c == '\\') c = ' ';
  line = utilities::trimmed(line);
  if (utilities::user_character_count(line) > kLayerNameCharacters)
    line = without_spaces_at_ends(utilities::first_characters(line, kLayerNameCharacters)) + "\u2026";
  return line.empty() ? utilities::localized("AI Generation") : "AI: " + line;
}

std::string place_ai_svg_in(skiabridge::RasterSession& model, const std::string& svg, const std::string& layerName) {
  const std::string sized = sized_to_canvas(svg, model);
  const std::vector<std::uint8_t> bytes(sized.begin(), sized.end());
  std::string failure;
  skiabridge::SmartObjects& smart = model.smartObjects();
  const std::uint64_t token = smart.placeSmartObjectData(bytes, layerName + ".svg", nullptr, &failure);
  if (token != 0) {
    if (smart.commitPlacedSmartObject(token, &failure)) return model.activeLayerName();
    std::string ignored;
    // The cancel writes to its own string, so the commit's message in failure survives for the
    // exception below.
    smart.cancelPlacedSmartObject(token, &ignored);
  }
  if (model.pathsJob().applyAISVG(svg, false, "AI: Insert")) return {};
  throw WexoAIError::api(!failure.empty() ? failure
                                          : utilities::localized("This document has no paths overlay for the AI to draw on."));
}

std::string added_layer_note(std::string_view layerName) {
  if (layerName.empty()) return {};
  return utilities::localized("Added as a new layer \u201c") + std::string(layerName) +
         utilities::localized("\u201d \u2014 see the Layers palette.");
}

}  // namespace brenlow::ai
