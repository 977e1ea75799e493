/*
 * Opens a Krita archive by reading two of its entries: the XML description, for the resolution and
 * a layer count, and the merged PNG, which becomes the document's picture through the caller's
 * `open_embedded`. The facts are gathered first and applied once the picture has decoded. Missing
 * or unusable facts fall back to defaults, whereas a missing entry ends the read with a sentence
 * in `error`.
 */
#include "raster-formats/krita/kra_reader.h"

#include <string_view>
#include <vector>

#include "platform/numbers.h"
#include "raster-decode/image_properties.h"
#include "raster-decode/system_formats.h"
#include "raster-formats/assembly/document_assembly.h"
#include "raster-formats/openraster/ora_format.h"
#include "raster-formats/zip/zip_reader.h"
#include "vector-engine/scene/svg_reader.h"

namespace photodoc {

namespace {

// What maindoc.xml tells the reader.
struct MaindocFacts {
  double resolution = 72;  // x-res of DOC/IMAGE when strictly between 0 and 10000
  std::int64_t layers = 0;  // layer elements in the image's tree, groups included
};

// Descends into elements of any name, so layers inside a group's own wrapper element count too: a
// group holding two layers gives 3.
std::int64_t count_layers(const svgscene::Node& node) {
  std::int64_t count = 0;
  for (const svgscene::Node& child : node.children) {
    if (xml_local_name_is(child, "layer")) ++count;
    count += count_layers(child);
  }
  return count;
}

MaindocFacts maindoc_facts(const svgscene::Document& tree) {
  MaindocFacts facts;
  for (const svgscene::Node& node : tree.root.children) {
    if (!xml_local_name_is(node, "DOC")) continue;
    const svgscene::Node* image = xml_child_element(node, "IMAGE");
    if (!image) break;
    // Parsed into a local, so an unreadable or out-of-range value leaves the default of 72 in the
    // facts.
    double resolution = 0;
    if (ora_decimal_real(image->attr("x-res"), &resolution) && usable_resolution(resolution) && resolution < 10000) {
      facts.resolution = resolution;
    }
    if (const svgscene::Node* layers = xml_child_element(*image, "layers")) facts.layers = count_layers(*layers);
    // The first DOC element decides; later ones are not looked at.
    break;
  }
  return facts;
}

}  // namespace

bool is_kra(const std::uint8_t* bytes, std::uint64_t length) {
  return format_signature_holds("org.krita.kra", bytes, length);
}

std::unique_ptr<DivuzDocument> decode_kra(const std::uint8_t* bytes, std::uint64_t length,
                                          EmbeddedImageOpener open_embedded, std::string* error) {
  ZipReader zip;
  if (!zip.open(bytes, length, error)) return nullptr;
  std::uint64_t allowance = archive_memory_allowance(length);
  MaindocFacts facts;
  {
    // The tree lives in this block alone, so its memory is released before the merged image is
    // extracted and decoded.
    svgscene::Document tree;
    if (!read_xml_entry(zip, "maindoc.xml", "not a Krita document (no maindoc.xml)", &allowance, &tree, error)) {
      return nullptr;
    }
    facts = maindoc_facts(tree);
  }
  std::vector<std::uint8_t> entry;
  if (!zip.extract("mergedimage.png", &entry)) {
    set_error(error,
                   "this Krita document has no merged image (mergedimage.png); re-save it in Krita with the merged "
                   "image enabled");
    return nullptr;
  }
  std::string why;
  std::unique_ptr<DivuzDocument> document = open_embedded(entry.data(), entry.size(), "mergedimage.png", &why);
  if (!document) {
    set_error(error, "the Krita merged image could not be decoded: " + why);
    return nullptr;
  }
  document->dpi = facts.resolution;
  // A single pixel layer gets a telling name, unless it is the background, which keeps the name it
  // has.
  if (document->layers.roots.size() == 1 && document->layers.roots.front()->is_pixel()) {
    auto& only = static_cast<PixelLayer&>(*document->layers.roots.front());
    if (!only.background) only.name = "Merged image";
  }
  // Krita's own layers are not read: the user is told what the merged image stands for.
  if (facts.layers > 1) {
    // Reached from two counted layers upwards; with one or none, flattening needs no note.
    document->open_note = "Krita layers are not read: the " +
                          platform::format_shortest(static_cast<double>(facts.layers)) +
                          " layers open flattened, as the document's merged image";
  }
  return document;
}

}  // namespace photodoc
