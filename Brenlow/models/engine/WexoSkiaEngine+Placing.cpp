// The engine's placing commands: a picture as one image element centred on
// the page (or a given point), and SVG markup as it is.

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/engine/engine_host_services.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/clipboard.h"
#include "packages/utilities/foundation/extensions.h"
#include "vector-engine/scene/scene.h"

namespace brenlow {

namespace {

using Nids = std::vector<std::string>;

// The temporary id of the placed image; the paste gives it a fresh one.
constexpr const char* kPlaceTemporaryId = "wexo_place_tmp";

void add_attribute(std::string& markup, std::string_view name, std::string_view value) {
  markup += ' ';
  markup += name;
  markup += "=\"";
  markup += value;
  markup += '"';
}

void add_optional_attribute(std::string& markup, std::string_view name, const std::optional<std::string>& value) {
  if (value && !value->empty()) add_attribute(markup, name, markupAttributeText(*value));
}

}  // namespace

std::string WexoSkiaEngine::placeImageMarkup(const PlaceRequest& request, std::pair<double, double> page) {
  const double w = request.width > 0 ? request.width : 100;
  const double h = request.height > 0 ? request.height : 100;
  const DocumentPoint centre = request.center.value_or(DocumentPoint{page.first * 0.5, page.second * 0.5});
  std::string markup =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns:se=\"" +
      std::string(svgscene::kEditorNamespaceUri) + "\"><image";
  add_attribute(markup, "x", svgNumberString(centre.x - w * 0.5));
  add_attribute(markup, "y", svgNumberString(centre.y - h * 0.5));
  add_attribute(markup, "width", svgNumberString(w));
  add_attribute(markup, "height", svgNumberString(h));
  add_attribute(markup, "id", kPlaceTemporaryId);
  add_attribute(markup, "preserveAspectRatio", "none");
  add_attribute(markup, "style", "pointer-events:inherit");
  add_attribute(markup, "xlink:href", markupAttributeText(request.href));
  add_optional_attribute(markup, "se:link-href", request.linkHref);
  add_optional_attribute(markup, "se:link-name", request.linkName);
  // An original is kept only beside a stand-in: the picture itself is not
  // stored a second time.
  if (request.origHref != request.href) add_optional_attribute(markup, "se:orig-href", request.origHref);
  if (request.previewScaled) add_attribute(markup, "se:preview-scaled", "1");
  markup += "/></svg>";
  return markup;
}

void WexoSkiaEngine::js_place_linked_image_a(const PlaceRequest& request) {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return;
  const std::pair<double, double> page = masterDocumentSize();
  const std::string markup = placeImageMarkup(request, page);
  const std::string label = utilities::localized("Place Image");
  // The paste centres the image on the point in document space too: a layer
  // with its own transform (as in many drawings from other programs) would
  // otherwise carry it off the page.
  const DocumentPoint centre = request.center.value_or(DocumentPoint{page.first * 0.5, page.second * 0.5});
  const Nids placed = native_model->clipboard().pasteSVG(markup, std::nullopt, "top", std::nullopt,
                                                         svgscene::Point{centre.x, centre.y}, label);
  // The commit tail refreshes the Links palette with the others.
  if (!placed.empty()) mirrorMasterAndSelectionToPage("commit");
}

bool WexoSkiaEngine::js_import_svg_a(std::string_view markup) {
  if (markup.empty()) return false;
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return false;
  const std::string label = utilities::localized("Import SVG");
  const Nids imported =
      native_model->clipboard().pasteSVG(markup, std::nullopt, "top", std::nullopt, std::nullopt, label);
  if (imported.empty()) return false;
  mirrorMasterAndSelectionToPage("commit");
  return true;
}

bool WexoSkiaEngine::js_replace_document_a(std::string_view markup, double width, double height,
                                           std::string_view label) {
  if (markup.empty()) return false;
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return false;
  if (native_model->clipboard().replaceDocumentWithSVG(markup, width, height, label).empty()) return false;
  if (std::shared_ptr<WexoDocManagerProtocol> controller = gui_delegatex()) controller->note_canvas_size(width, height);
  mirrorMasterAndSelectionToPage("commit");
  return true;
}

}  // namespace brenlow
