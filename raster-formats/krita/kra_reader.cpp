#include "raster-formats/krita/kra_reader.h"

#include <string_view>
#include <vector>

#include "raster-formats/decode/system_formats.h"
#include "raster-formats/import/document_assembly.h"
#include "raster-formats/import/import_dispatcher.h"
#include "raster-formats/openraster/ora_format.h"
#include "raster-formats/zip/zip_reader.h"
#include "vector-engine/scene/svg_reader.h"

namespace photodoc {

namespace {

// x-res of DOC/IMAGE when it lies strictly between 0 and 10000, else 72.
double maindoc_resolution(const std::vector<std::uint8_t>& xml) {
  const svgscene::Document tree =
      svgscene::parse_svg(std::string_view(reinterpret_cast<const char*>(xml.data()), xml.size()));
  for (const svgscene::Node& node : tree.root.children) {
    if (!xml_local_name_is(node, "DOC")) continue;
    const svgscene::Node* image = xml_child_element(node, "IMAGE");
    double resolution = 0;
    if (image && ora_decimal_real(image->attr("x-res"), &resolution) && resolution > 0 && resolution < 10000) {
      return resolution;
    }
    break;
  }
  return 72;
}

}  // namespace

bool is_kra(const std::uint8_t* bytes, std::uint64_t length) {
  return format_signature_holds("org.krita.kra", bytes, length);
}

std::unique_ptr<DivuzDocument> decode_kra(const std::uint8_t* bytes, std::uint64_t length, std::string* error) {
  ZipReader zip;
  if (!zip.open(bytes, length, error)) return nullptr;
  std::vector<std::uint8_t> entry;
  if (!zip.extract("maindoc.xml", &entry)) {
    set_error(error, "not a Krita document (no maindoc.xml)");
    return nullptr;
  }
  const double resolution = maindoc_resolution(entry);
  if (!zip.extract("mergedimage.png", &entry)) {
    set_error(error,
                   "this Krita document has no merged image (mergedimage.png); re-save it in Krita with the merged "
                   "image enabled");
    return nullptr;
  }
  std::string why;
  std::unique_ptr<DivuzDocument> document = open_embedded_image(entry.data(), entry.size(), "mergedimage.png", &why);
  if (!document) {
    set_error(error, "the Krita merged image could not be decoded: " + why);
    return nullptr;
  }
  document->dpi = resolution;
  if (document->layers.roots.size() == 1 && document->layers.roots.front()->is_pixel()) {
    auto& only = static_cast<PixelLayer&>(*document->layers.roots.front());
    if (!only.background) only.name = "Merged image";
  }
  return document;
}

}  // namespace photodoc
