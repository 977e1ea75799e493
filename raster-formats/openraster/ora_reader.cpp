/*
 * Builds a layered RGB document from an OpenRaster archive. The description is parsed and checked
 * first; then the stack is walked recursively, with groups and layers inserted into the document
 * as they are met. One context travels through the recursion and carries the shared memory
 * allowance, the pictures already placed, the selected layer and the first failure's sentence. Any
 * failure unwinds the recursion through false returns, and the partly built document is discarded.
 * Only a document that passes its own validation is handed out.
 */
#include "raster-formats/openraster/ora_reader.h"

#include <map>
#include <string_view>
#include <vector>

#include "platform/numbers.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-decode/decode_limits.h"
#include "raster-decode/image_properties.h"
#include "raster-formats/assembly/document_assembly.h"
#include "raster-formats/assembly/layer_tree_assembly.h"
#include "raster-formats/openraster/ora_format.h"
#include "raster-formats/zip/zip_reader.h"
#include "vector-engine/scene/svg_reader.h"

namespace photodoc {

namespace {

// The state of one read, handed down the recursion.
struct OraReadContext {
  // The archive and the document are held by reference, so both must outlive the context.
  ZipReader& zip;
  EmbeddedImageOpener open_embedded;
  DivuzDocument& document;
  std::uint64_t archive_length = 0;
  // Bytes the description and the layers may still take (archive_memory_allowance).
  std::uint64_t allowance_left = 0;
  // The first layer that placed each picture: a picture several layers
  // place is decoded once and copied from there.
  std::map<std::string, const PixelLayer*> placed;
  // 0 means that no layer was marked, as the tree uses 0 for a failed insert and not for a layer.
  std::uint64_t selected = 0;
  std::string error;
};

// Returns false so that a caller can record the sentence and leave in one statement.
bool fail(OraReadContext& context, std::string sentence) {
  context.error = std::move(sentence);
  return false;
}

void read_common(const svgscene::Node& element, Layer& layer, std::string_view default_name) {
  layer.name = attribute_with_references(element, "name");
  if (layer.name.empty()) layer.name = default_name;
  // Any value other than "hidden", or no value, leaves the layer visible.
  layer.visible = element.attr("visibility") != "hidden";
  layer.opacity = ora_opacity(element.attr("opacity"));
  layer.blend = static_cast<LayerBlend>(ora_blend_mode(element.attr("composite-op")));
}

// The three RGB planes of a decoded layer image of any mode the import gives.
bool rgb_planes(const DivuzDocument& decoded, PixelLayer& image, const std::string& src, std::vector<Plane8>* rgb,
                std::string* error) {
  const std::int32_t rows = image.bounds.height(), cols = image.bounds.width();
  switch (decoded.mode) {
    case Mode::Grayscale: {
      if (image.planes.empty()) break;
      // Both copies are made before the original plane is moved away, since cloning afterwards
      // would find it emptied.
      Plane8 green = image.planes[0].clone(), blue = image.planes[0].clone();
      if (!green.has_data() || !blue.has_data()) return refuse(error, "allocation failed");
      rgb->push_back(std::move(image.planes[0]));
      rgb->push_back(std::move(green));
      rgb->push_back(std::move(blue));
      return true;
    }
    case Mode::Indexed: {
      if (image.planes.empty()) break;
      const ColorTable& table = decoded.color_table;
      // Each pass looks the indices up in one column of the table, giving the red, green and blue
      // planes in that order.
      for (const std::uint8_t* entries : {table.r, table.g, table.b}) {
        Plane8 plane = Plane8::allocate(rows, cols);
        if (!plane.has_data()) return refuse(error, "allocation failed");
        for (std::int32_t y = 0; y < rows; ++y) {
          const std::uint8_t* index = image.planes[0].row(y);
          std::uint8_t* out = plane.row(y);
          for (std::int32_t x = 0; x < cols; ++x) out[x] = entries[index[x]];
        }
        rgb->push_back(std::move(plane));
      }
      return true;
    }
    case Mode::RGB:
      // The planes are moved on without copying, so the count must be right here: later code takes
      // three planes for granted.
      if (image.planes.size() != 3) return refuse(error, "bad RGB plane count in '" + src + "'");
      *rgb = std::move(image.planes);
      return true;
    default:
      break;
  }
  *error = "layer image '" + src + "' has an unsupported colour mode";
  return false;
}

// Takes the bytes of a layer of rows × cols pixels, with or without alpha,
// from what the file may still hold; false with the context's sentence.
bool charge_layer(OraReadContext& context, std::int32_t rows, std::int32_t cols, bool alpha) {
  const std::uint64_t bytes =
      static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(cols) * (alpha ? 4u : 3u);
  // Comparing before subtracting matters because the allowance is unsigned and would wrap to a
  // huge number. A layer of 1000 × 2000 pixels costs 8,000,000 bytes with alpha and 6,000,000
  // without.
  if (bytes > context.allowance_left) {
    return fail(context, "the layers of this OpenRaster file need more memory than its " +
                             platform::format_shortest(static_cast<double>(context.archive_length)) +
                             " bytes can hold");
  }
  context.allowance_left -= bytes;
  return true;
}

// The layer image `src` decoded into a new layer's planes, alpha and size.
bool decode_picture(OraReadContext& context, const std::string& src, PixelLayer& layer) {
  std::vector<std::uint8_t> bytes;
  // The remaining allowance also limits how far the entry may unpack, but the unpacked bytes are
  // not deducted from it, as they are released after decoding.
  if (!context.zip.extract(src, &bytes, &context.error, context.allowance_left)) return false;
  std::string why;
  std::unique_ptr<DivuzDocument> decoded = context.open_embedded(bytes.data(), bytes.size(), src, &why);
  bytes = {};
  if (!decoded) return fail(context, "layer image '" + src + "' could not be decoded: " + why);
  // One <layer> stands for one picture, so an image that decodes to several layers or none is
  // refused.
  if (decoded->layers.roots.size() != 1) {
    return fail(context, "layer image '" + src + "' decoded to an unexpected layer count");
  }
  Layer& only = *decoded->layers.roots.front();
  if (!only.is_pixel() || static_cast<PixelLayer&>(only).planes.empty()) {
    return fail(context, "layer image '" + src + "' decoded to no pixels");
  }
  auto& image = static_cast<PixelLayer&>(only);
  image.drop_deep_planes();
  const bool alpha = image.alpha && image.alpha->has_data();
  // Charged as soon as the decoded size is known and before the planes move into the layer, so a
  // layer beyond the allowance never reaches the document.
  if (!charge_layer(context, image.bounds.height(), image.bounds.width(), alpha)) return false;
  if (!rgb_planes(*decoded, image, src, &layer.planes, &context.error)) return false;
  if (alpha) layer.alpha = std::move(image.alpha);
  // The bounds start at the origin and carry only the size; read_layer moves them to their place
  // on the canvas.
  layer.bounds = IRect{0, 0, image.bounds.height(), image.bounds.width()};
  return true;
}

// Another placement of a picture an earlier layer holds: a copy of its pixels.
bool copy_picture(OraReadContext& context, const PixelLayer& first, PixelLayer& layer) {
  const std::int32_t rows = first.bounds.height(), cols = first.bounds.width();
  const bool alpha = first.alpha && first.alpha->has_data();
  if (!charge_layer(context, rows, cols, alpha)) return false;
  std::string why;
  // Copying allocates pixels without going through the image decoder, so they are reserved here
  // explicitly, on top of the charge to this file's allowance.
  if (!reserve_import_pixels(cols, rows, 1, context.archive_length, &why)) return fail(context, why);
  for (const Plane8& plane : first.planes) {
    // A clone that could not get memory comes back without data, hence the test after each one.
    layer.planes.push_back(plane.clone());
    if (!layer.planes.back().has_data()) return fail(context, "allocation failed");
  }
  if (alpha) {
    layer.alpha = first.alpha->clone();
    if (!layer.alpha->has_data()) return fail(context, "allocation failed");
  }
  layer.bounds = IRect{0, 0, rows, cols};
  return true;
}

bool read_layer(OraReadContext& context, const svgscene::Node& element, std::uint64_t parent) {
  const std::string src = attribute_with_references(element, "src");
  if (src.empty()) return fail(context, "a <layer> has no src attribute");
  auto layer = std::make_unique<PixelLayer>();
  const auto first = context.placed.find(src);
  // Both branches are negated, so the condition is true when the chosen way of getting the pixels
  // failed. The sentence is already in the context by then.
  if (first != context.placed.end() ? !copy_picture(context, *first->second, *layer)
                                    : !decode_picture(context, src, *layer)) {
    return false;
  }
  // Missing or unreadable offsets read as 0 and put the picture at the canvas origin. Widening to
  // 64 bits leaves room for adding the size.
  const std::int64_t x = ora_decimal_integer(element.attr("x"));
  const std::int64_t y = ora_decimal_integer(element.attr("y"));
  if (!placed_layer_bounds(x, y, layer->bounds.width(), layer->bounds.height(), &layer->bounds)) {
    return fail(context, "layer image '" + src + "' lies too far outside the canvas");
  }
  read_common(element, *layer, "Layer");
  const bool selected = element.attr("selected") == "true";
  // The plain pointer is taken before ownership moves into the tree, because `layer` is null
  // afterwards. It stays usable as long as the tree keeps the layer, and nothing is removed during
  // the walk.
  const PixelLayer* placed = layer.get();
  const std::uint64_t id = context.document.layers.insert(std::unique_ptr<Layer>(std::move(layer)), parent, -1);
  if (id == 0) return fail(context, "layer tree install failed");
  // emplace does not replace an existing entry, so the map keeps pointing at the first layer that
  // placed the picture.
  context.placed.emplace(src, placed);
  // A later match overwrites an earlier one. As the walk runs from the bottom up, the uppermost
  // marked layer wins.
  if (selected) context.selected = id;
  return true;
}

// Children are listed top first; the document keeps its lists bottom first,
// so they are visited last to first and each appended at the top.
bool build_ora_stack(OraReadContext& context, const svgscene::Node& stack, std::uint64_t parent) {
  for (auto it = stack.children.rbegin(); it != stack.children.rend(); ++it) {
    const svgscene::Node& child = *it;
    if (xml_local_name_is(child, "stack")) {
      auto group = std::make_unique<GroupLayer>();
      read_common(child, *group, "Group");
      // Pass-through needs an explicit "auto"; a group without the attribute is isolated.
      group->passThrough = child.attr("isolation") == "auto";
      // The group goes in before its children, because they need its id as their parent.
      const std::uint64_t id = context.document.layers.insert(std::unique_ptr<Layer>(std::move(group)), parent, -1);
      if (id == 0) return fail(context, "layer tree install failed");
      if (!build_ora_stack(context, child, id)) return false;
    } else if (xml_local_name_is(child, "layer")) {
      if (!read_layer(context, child, parent)) return false;
    }
  }
  return true;
}

}  // namespace

std::unique_ptr<DivuzDocument> decode_ora(const std::uint8_t* bytes, std::uint64_t length,
                                          EmbeddedImageOpener open_embedded, std::string* error) {
  ZipReader zip;
  if (!zip.open(bytes, length, error)) return nullptr;
  std::uint64_t allowance = archive_memory_allowance(length);
  // `image` and `root` below point into this tree, so it has to stay alive until the stack has
  // been built.
  svgscene::Document tree;
  if (!read_xml_entry(zip, "stack.xml", "not an OpenRaster file (no stack.xml)", &allowance, &tree, error)) {
    return nullptr;
  }
  const svgscene::Node* image = nullptr;
  for (const svgscene::Node& node : tree.root.children) {
    if (xml_local_name_is(node, "image")) {
      image = &node;
      break;
    }
  }
  if (!image) {
    set_error(error, "stack.xml has no <image> element");
    return nullptr;
  }
  const std::int32_t width = ora_decimal_integer(image->attr("w"));
  const std::int32_t height = ora_decimal_integer(image->attr("h"));
  // Text without digits reads as 0, so a missing size is refused here together with sizes that are
  // too large.
  if (height < 1 || height > kMaxDocumentHeight || width < 1 || width > kMaxDocumentWidth) {
    set_error(error, "OpenRaster image size out of range");
    return nullptr;
  }
  double resolution = 72;
  // A failed or out-of-range reading may have overwritten the variable, so the default is set
  // again.
  if (!ora_decimal_real(image->attr("xres"), &resolution) || !(usable_resolution(resolution) && resolution <= 10000)) {
    resolution = 72;
  }
  const svgscene::Node* root = xml_child_element(*image, "stack");
  if (!root) {
    set_error(error, "stack.xml has no root <stack>");
    return nullptr;
  }

  auto document = std::make_unique<DivuzDocument>();
  document->mode = Mode::RGB;
  document->height = height;
  document->width = width;
  document->depth = 8;
  document->dpi = resolution;
  ColorTable::identity(&document->color_table);
  // Filled in member order. The allowance passed on is what the description left over, so
  // description and layers together stay within one limit.
  OraReadContext context{zip, open_embedded, *document, length, allowance, {}, 0, {}};
  // Parent 0 is the top level. The root stack does not become a group itself: its children are
  // read, but its own attributes are not.
  if (!build_ora_stack(context, *root, 0)) {
    set_error(error, context.error.empty() ? "OpenRaster stack could not be built" : context.error);
    return nullptr;
  }
  // A stack that holds no layer or group builds without failing, so emptiness is tested
  // separately.
  if (document->layers.roots.empty()) {
    set_error(error, "OpenRaster file has no layers");
    return nullptr;
  }
  flag_covering_background(*document);
  // Follows the background step, so the default choice sees the finished list. A layer marked in
  // the file takes precedence.
  document->active_layer = context.selected ? context.selected : default_active_layer(document->layers.roots);
  std::string reason;
  // Comes last, when size, layers and active layer are all in place for the check.
  if (!document->validate(&reason)) {
    set_error(error, "OpenRaster document failed validation: " + reason);
    return nullptr;
  }
  return document;
}

}  // namespace photodoc
