/*
 * Builds a document from the bytes of an XCF file. decode_xcf reads the header, the image's
 * properties and the lists of layer and channel pointers, then calls read_layer for each layer in
 * file order. That decodes pixels and mask, notes drawing differences and hangs the layer in a
 * temporary tree; once all are read, install moves the tree into the document and the extra
 * channels follow. XcfRead carries the state shared by these steps: version, precision and
 * compression must be set before any pixels are decoded, and its claims keep two items from using
 * the same bytes.
 */
#include "raster-formats/xcf/xcf_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "raster-decode/image_properties.h"
#include "raster-decode/system_formats.h"
#include "raster-engine/compositor/layer_blend.h"
#include "raster-formats/assembly/document_assembly.h"
#include "raster-formats/assembly/layer_tree_assembly.h"
#include "raster-formats/xcf/xcf_layer_modes.h"
#include "raster-formats/xcf/xcf_pixels.h"

namespace photodoc {

namespace {

// Property types.
enum : std::uint32_t {
  kPropEnd = 0,
  kPropColormap = 1,
  kPropActiveLayer = 2,
  kPropOpacity = 6,
  kPropMode = 7,
  kPropVisible = 8,
  kPropApplyMask = 11,
  kPropOffsets = 15,
  kPropColor = 16,
  kPropCompression = 17,
  kPropResolution = 19,
  kPropGroupItem = 29,
  kPropItemPath = 30,
  kPropGroupItemFlags = 31,
  kPropFloatOpacity = 33,
  kPropCompositeSpace = 36,
  kPropBlendSpace = 37,
};

// What one property list says of a layer, a mask or a channel.
struct XcfItemProps {
  std::uint8_t opacity = 255;
  bool has_float_opacity = false;
  // Kept as stored, out of range or NaN included; layer_opacity clamps it.
  double float_opacity = 1.0;
  bool visible = true;
  std::uint32_t mode = 0;
  bool apply_mask = true;
  std::int32_t x = 0, y = 0;
  bool group = false;
  bool expanded = true;
  bool active = false;
  // Indexes from the root down to the item, so the path without its last entry names the parent
  // group. Empty when the list has none.
  std::vector<std::uint32_t> item_path;
  std::uint8_t color[3] = {255, 0, 0};
  // As stored; 0 is Auto (see xcf_space).
  std::int32_t composite_space = 0, blend_space = 0;
};

// What the image's own list says.
struct XcfImageProps {
  int compression = 0;
  double resolution = 72;
  std::vector<std::uint8_t> colormap;  // RGB triples
};

std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Returns false so that callers can report and leave in one statement.
bool fail(std::string* error, const std::string& sentence) {
  set_error(error, sentence);
  return false;
}

// Gives 0 for a position past the end, where a plain subtraction would wrap to a huge number and
// let later size checks pass.
std::uint64_t left(const XcfFile& file, std::uint64_t position) {
  return position >= file.length ? 0 : file.length - position;
}

// A 32-bit length, then that many bytes, with trailing NULs dropped from the result. A length of 4
// holding "abc" and a NUL gives "abc" and moves the position by 8. A length of 0 is an empty name,
// and on failure the position stays put.
bool read_xcf_string(const XcfFile& file, std::uint64_t* position, std::string* out, std::string* error) {
  if (left(file, *position) < 4) return fail(error, "XCF: string truncated");
  const std::uint32_t n = be32(file.bytes + *position);
  if (left(file, *position + 4) < n) return fail(error, "XCF: string truncated");
  const char* text = reinterpret_cast<const char*>(file.bytes + *position + 4);
  std::size_t size = n;
  while (size > 0 && text[size - 1] == '\0') --size;
  out->assign(text, size);
  *position += 4 + std::uint64_t(n);
  return true;
}

// Reads one list up to its end entry; `item` for layers, masks and channels,
// `image` for the image's own list.
bool read_xcf_properties(const XcfFile& file, std::uint64_t* position, XcfItemProps* item, XcfImageProps* image,
                         std::string* error) {
  for (;;) {
    if (left(file, *position) < 8) return fail(error, "XCF: property list truncated");
    const std::uint32_t type = be32(file.bytes + *position);
    const std::uint32_t size = be32(file.bytes + *position + 4);
    *position += 8;
    if (type == kPropEnd) return true;
    // Checked once for every type, so the cases below only have to compare `size` with what they
    // read.
    if (left(file, *position) < size) return fail(error, "XCF: property payload truncated");
    const std::uint8_t* p = file.bytes + *position;
    // Reads the payload's first number, or leaves `v` alone and returns false when it is too
    // short; the property is then ignored and the default stands.
    const auto u32 = [&](std::uint32_t* v) {
      if (size < 4) return false;
      *v = be32(p);
      return true;
    };
    std::uint32_t v = 0;
    if (image) {
      // The count must agree with the payload: 2 colours need 4 + 6 = 10 bytes. A map that fails
      // this is ignored as a whole.
      if (type == kPropColormap && u32(&v) && v <= 256 && size >= 4 + 3 * std::uint64_t(v)) {
        image->colormap.assign(p + 4, p + 4 + 3 * v);
      } else if (type == kPropCompression && size >= 1) {
        image->compression = p[0];
      } else if (type == kPropResolution && size >= 8) {
        float horizontal = 0;
        // The number is a big-endian float, so its bits are put in host order first and then
        // copied. Only the first of the two stored resolutions is used, and an unusable one leaves
        // 72 in place.
        const std::uint32_t bits = be32(p);
        std::memcpy(&horizontal, &bits, 4);
        if (usable_resolution(horizontal) && horizontal < 10000) image->resolution = horizontal;
      }
    } else if (item) {
      switch (type) {
        case kPropActiveLayer: item->active = true; break;
        case kPropOpacity:
          // Clamped before narrowing; a stored 256 would otherwise turn into 0.
          if (u32(&v)) item->opacity = static_cast<std::uint8_t>(std::min<std::uint32_t>(v, 255));
          break;
        case kPropMode:
          if (u32(&v)) item->mode = v;
          break;
        case kPropVisible:
          if (u32(&v)) item->visible = v != 0;
          break;
        case kPropApplyMask:
          if (u32(&v)) item->apply_mask = v != 0;
          break;
        case kPropOffsets:
          if (size >= 8) {
            // Offsets are signed, since a layer may start left of or above the canvas: 0xFFFFFFF6
            // is -10.
            item->x = static_cast<std::int32_t>(be32(p));
            item->y = static_cast<std::int32_t>(be32(p + 4));
          }
          break;
        case kPropColor:
          if (size >= 3) std::memcpy(item->color, p, 3);
          break;
        case kPropGroupItem: item->group = true; break;
        case kPropItemPath:
          // Cleared first, so a repeated path replaces the earlier one instead of extending it.
          // Spare bytes at the end are ignored: a payload of 10 gives two entries.
          item->item_path.clear();
          for (std::uint32_t i = 0; i + 4 <= size; i += 4) item->item_path.push_back(be32(p + i));
          break;
        case kPropGroupItemFlags:
          // Bit 0 alone says whether the group is shown open.
          if (u32(&v)) item->expanded = (v & 1u) != 0;
          break;
        case kPropCompositeSpace:
          if (u32(&v)) item->composite_space = static_cast<std::int32_t>(v);
          break;
        case kPropBlendSpace:
          if (u32(&v)) item->blend_space = static_cast<std::int32_t>(v);
          break;
        case kPropFloatOpacity:
          if (u32(&v)) {
            float f = 0;
            std::memcpy(&f, &v, 4);
            item->has_float_opacity = true;
            item->float_opacity = f;
          }
          break;
        default: break;
      }
    }
    *position += size;
  }
}

// The float value wins over the 8-bit one wherever a list has it, in whichever order they came.
// NaN and negative values become 0, and 0.5 becomes floor(127.5 + 0.5) = 128.
std::uint8_t layer_opacity(const XcfItemProps& props) {
  if (!props.has_float_opacity) return props.opacity;
  double v = props.float_opacity;
  if (!(v >= 0)) v = 0;
  if (v > 1) v = 1;
  return static_cast<std::uint8_t>(std::floor(v * 255 + 0.5));
}

// A node of the tree being built: the layer until it is installed, then a
// pointer that stays valid.
struct TreeNode {
  std::unique_ptr<Layer> owned;
  Layer* layer = nullptr;
  std::vector<TreeNode*> children;
};

// The visible layers Korvi draws otherwise than GIMP, for the open note.
struct XcfDrawingNote {
  std::vector<std::string> linear;  // GIMP mixes them with the backdrop in linear light
  // By mode: layers in a mode whose formula Korvi does not have.
  std::vector<std::pair<const XcfLayerMode*, std::vector<std::string>>> nearest;
  std::vector<std::pair<std::uint32_t, std::string>> unknown;  // mode value, layer
};

// `nodes` owns the tree, while `top`, `groups` and each node's children point into it. The nodes
// are allocated one by one, so those pointers survive when the vector grows.
struct XcfRead {
  XcfFile file;
  XcfClaims claims;
  XcfDrawingNote note;
  std::int64_t version = 0;
  std::uint32_t base_type = 0;
  std::int32_t width = 0, height = 0;
  XcfPrecision precision;
  XcfImageProps image;
  std::vector<std::unique_ptr<TreeNode>> nodes;
  std::vector<TreeNode*> top;
  // Groups read so far, keyed by item path, so that later items can find their parent.
  std::map<std::vector<std::uint32_t>, TreeNode*> groups;
  Layer* active = nullptr;
};

// The colour planes (and twins) of a non-indexed layer, the three RGB planes
// of an indexed one, and the alpha plane.
bool fill_pixel_layer(const XcfRead& read, std::vector<std::vector<std::uint16_t>>& samples, bool indexed,
                      bool with_alpha, PixelLayer& layer, std::string* error) {
  const std::int32_t rows = layer.bounds.height(), cols = layer.bounds.width();
  const bool deep = read.precision.depth == 16;
  // Alpha, when there is one, is the last buffer; the colours come before it.
  const std::size_t colours = samples.size() - (with_alpha ? 1 : 0);
  if (indexed) {
    const std::vector<std::uint8_t>& map = read.image.colormap;
    for (int c = 0; c < 3; ++c) {
      Plane8 plane = Plane8::allocate(rows, cols);
      if (!plane.has_data()) return fail(error, "allocation failed");
      for (std::int32_t y = 0; y < rows; ++y) {
        const std::uint16_t* in = samples[0].data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(cols);
        std::uint8_t* out = plane.row(y);
        for (std::int32_t x = 0; x < cols; ++x) {
          // The high byte is the colour index, since an 8-bit code was widened to i · 257. An
          // index beyond the map gives black: with 2 colours the map has 6 bytes, and index 2
          // would need byte 8.
          const std::size_t entry = static_cast<std::size_t>(in[x] >> 8) * 3;
          out[x] = entry + 2 < map.size() ? map[entry + static_cast<std::size_t>(c)] : 0;
        }
      }
      layer.planes.push_back(std::move(plane));
    }
  } else {
    for (std::size_t c = 0; c < colours; ++c) {
      Plane8 plane = plane8_from_samples16(samples[c], rows, cols);
      if (!plane.has_data()) return fail(error, "allocation failed");
      layer.planes.push_back(std::move(plane));
      if (deep) {
        Plane16 twin = plane16_from_samples16(samples[c], rows, cols);
        if (!twin.has_data()) return fail(error, "allocation failed");
        layer.deep_planes.push_back(std::move(twin));
      }
      samples[c] = {};
    }
  }
  if (with_alpha) {
    Plane8 alpha = plane8_from_samples16(samples.back(), rows, cols);
    if (!alpha.has_data()) return fail(error, "allocation failed");
    layer.alpha = std::move(alpha);
    if (deep && !indexed) {
      Plane16 twin = plane16_from_samples16(samples.back(), rows, cols);
      if (!twin.has_data()) return fail(error, "allocation failed");
      layer.deep_alpha = std::move(twin);
    }
  }
  // An indexed layer can be deep because 8-bit linear precision counts as depth 16. No twins were
  // made for it above, as its colours come from the 8-bit map.
  if (deep && indexed && !layer.promote_to_deep()) return fail(error, "allocation failed");
  return true;
}

// A mask of the layer's size becomes its LayerMask; any other is left out.
bool read_layer_mask(XcfRead& read, std::uint64_t pointer, const XcfItemProps& layer_props, PixelLayer& layer,
                     std::string* error) {
  const XcfFile& file = read.file;
  // A layer without a mask has a zero pointer. That and a pointer with no room for a size both
  // leave the layer unmasked instead of failing the file.
  if (pointer == 0 || pointer >= file.length || left(file, pointer) < 8) return true;
  const std::int32_t rows = layer.bounds.height(), cols = layer.bounds.width();
  if (be32(file.bytes + pointer) != static_cast<std::uint32_t>(cols) ||
      be32(file.bytes + pointer + 4) != static_cast<std::uint32_t>(rows)) {
    return true;
  }
  std::uint64_t position = pointer + 8;
  std::string name;
  XcfItemProps props;
  std::uint64_t hierarchy = 0;
  if (!read_xcf_string(file, &position, &name, nullptr) ||
      !read_xcf_properties(file, &position, &props, nullptr, nullptr) ||
      !read_xcf_pointer(file, position, &hierarchy) || hierarchy == 0) {
    return fail(error, "XCF: layer mask corrupt");
  }
  // The record's end is known only after its property list has been read, so the claim comes here.
  // It runs up to and including the single hierarchy pointer.
  if (!read.claims.take(pointer, position + static_cast<std::uint64_t>(file.pointer_width))) {
    return fail(error, "XCF: two items share one record");
  }
  std::vector<std::vector<std::uint16_t>> samples;
  // The conversion flags are 0, so mask values stay as stored even in a linear file; they are
  // coverage, not colour.
  if (!read_xcf_hierarchy(file, read.claims, hierarchy, read.precision, read.image.compression, rows, cols, 1, 0,
                          &samples, error)) {
    return false;
  }
  LayerMask mask;
  mask.plane = plane8_from_samples16(samples[0], rows, cols);
  if (!mask.plane.has_data()) return true;
  mask.bounds = layer.bounds;
  // Whether the mask applies is said in the layer's own property list, not in the mask's.
  mask.enabled = layer_props.apply_mask;
  mask.linked = true;
  mask.default_value = 255;
  layer.mask = std::move(mask);
  return true;
}

// Puts a read node under the group its item path names, or at the top.
bool place(XcfRead& read, std::unique_ptr<TreeNode> node, const XcfItemProps& props, std::string* error) {
  // Besides limiting the document, this bounds the recursion in install, whose depth follows the
  // length of the paths.
  if (props.item_path.size() > static_cast<std::size_t>(kMaxLayerNesting)) {
    return fail(error, "XCF: layer groups nested too deeply");
  }
  // If several layers are marked active, the last one read wins. `node->layer` must be set before
  // this call.
  if (props.active) read.active = node->layer;
  TreeNode* raw = node.get();
  read.nodes.push_back(std::move(node));
  TreeNode* parent = nullptr;
  // The parent must have been read already. An item with path {2, 0} looks for the group {2}; if
  // there is none, it goes to the top level rather than being lost.
  if (props.item_path.size() > 1) {
    const std::vector<std::uint32_t> shorter(props.item_path.begin(), props.item_path.end() - 1);
    if (const auto it = read.groups.find(shorter); it != read.groups.end()) parent = it->second;
  }
  // GIMP writes no path for root items: theirs is their place among the root
  // items read so far, which the paths of their children name.
  std::vector<std::uint32_t> own_path = props.item_path;
  // Has to be worked out before the push below changes the count: with two root items read, this
  // one becomes {2}.
  if (own_path.empty()) own_path = {static_cast<std::uint32_t>(read.top.size())};
  (parent ? parent->children : read.top).push_back(raw);
  // Stored under the full path, so a group {2, 1} can in turn be found by its child {2, 1, 0}.
  if (raw->layer->is_group()) read.groups[own_path] = raw;
  return true;
}

// True when some sample lies strictly between clear and opaque.
bool has_partial_values(const Plane8& plane) {
  for (std::int32_t y = 0; y < plane.rows; ++y) {
    const std::uint8_t* row = plane.row(y);
    for (std::int32_t x = 0; x < plane.cols; ++x) {
      if (row[x] != 0 && row[x] != 255) return true;
    }
  }
  return false;
}

// Where GIMP would mix the layer with what lies beneath it only partly.
bool partly_covering(const Layer& layer) {
  if (layer.opacity < 255) return true;
  if (!layer.is_pixel()) return false;
  const auto& pixels = static_cast<const PixelLayer&>(layer);
  if (pixels.alpha && pixels.alpha->has_data() && has_partial_values(*pixels.alpha)) return true;
  return pixels.mask && pixels.mask->enabled && pixels.mask->plane.has_data() && has_partial_values(pixels.mask->plane);
}

// Notes a visible layer that Korvi cannot draw as GIMP does: in a mode
// without its formula here, or blended or composited by GIMP in linear
// light (or Lab) where Korvi's modes work on sRGB values.
void note_drawing(XcfDrawingNote& note, const Layer& layer, const XcfItemProps& props) {
  if (!layer.visible) return;
  const XcfLayerMode* mode = xcf_layer_mode(props.mode);
  if (!mode) {
    note.unknown.emplace_back(props.mode, layer.name);
    return;
  }
  // Some modes differ only where coverage is partial, so for these the layer's pixels decide.
  if (mode->formula == XcfFormula::Nearest ||
      (mode->formula == XcfFormula::AlikeWhenCovering && partly_covering(layer))) {
    // Layers are gathered per mode, in the order the modes first appear, so note_text can write
    // one sentence for each. Rows are compared by address.
    auto same = std::find_if(note.nearest.begin(), note.nearest.end(),
                             [&](const auto& entry) { return entry.first == mode; });
    // insert returns the new element's place, so the iterator stays usable even if the vector had
    // to reallocate.
    if (same == note.nearest.end()) same = note.nearest.insert(note.nearest.end(), {mode, {}});
    same->second.push_back(layer.name);
    return;
  }
  const bool blend_not_perceptual =
      mode->blend_space != XcfSpace::None && xcf_space(props.blend_space, mode->blend_space) != XcfSpace::Perceptual;
  const bool composite_not_perceptual = mode->composite_space != XcfSpace::None &&
                                        xcf_space(props.composite_space, mode->composite_space) != XcfSpace::Perceptual;
  // A different blend space shows even under full cover, since the formula itself gives other
  // colours. A different composite space matters only where the layer is mixed with its backdrop.
  if (blend_not_perceptual || (composite_not_perceptual && partly_covering(layer))) note.linear.push_back(layer.name);
}

// "Layer \"A\"", "layers \"A\" and \"B\"", "layers \"A\", \"B\", \"C\" and 4 more".
std::string layer_list(const std::vector<std::string>& names) {
  constexpr std::size_t kNamed = 3;
  std::string text = names.size() == 1 ? "layer" : "layers";
  // Four names are still written out, so the text never ends in "and 1 more"; five give three
  // names and "and 2 more".
  const std::size_t shown = names.size() > kNamed + 1 ? kNamed : names.size();
  for (std::size_t i = 0; i < shown; ++i) {
    // "and" joins the last name only when every name is shown; otherwise the tail below supplies
    // it.
    text += i == 0 ? " " : (i + 1 == shown && shown == names.size()) ? " and " : ", ";
    text += "\"" + names[i] + "\"";
  }
  if (shown < names.size()) text += " and " + std::to_string(names.size() - shown) + " more";
  return text;
}

// Changes only an ASCII letter, and only the first one, so layer names inside the text are left
// alone.
std::string capitalised(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

// The open note: one sentence per way the drawing differs, empty when none does.
std::string note_text(const XcfDrawingNote& note) {
  std::vector<std::string> sentences;
  for (const auto& [mode, names] : note.nearest) {
    sentences.push_back(capitalised(layer_list(names)) + (names.size() == 1 ? " uses" : " use") + " GIMP's " +
                        mode->title + " mode, which Korvi draws as " +
                        std::string(layer_blend_entry(mode->blend).title) + ".");
  }
  for (const auto& [value, name] : note.unknown) {
    sentences.push_back("Layer \"" + name + "\" uses a mode GIMP does not define (" + std::to_string(value) +
                        "), which Korvi draws as Normal.");
  }
  if (!note.linear.empty()) {
    const bool one = note.linear.size() == 1;
    sentences.push_back("GIMP mixes " + layer_list(note.linear) +
                        " with what lies beneath in linear light, Korvi in sRGB, so " + (one ? "it looks" : "they look") +
                        " different.");
  }
  std::string text;
  for (const std::string& sentence : sentences) text += (text.empty() ? "" : " ") + sentence;
  return text;
}

// Reads the record, claims it, decodes the content and hands the finished node to place. An error
// here ends the import, so nothing half-built reaches the document.
bool read_layer(XcfRead& read, std::uint64_t pointer, std::string* error) {
  const XcfFile& file = read.file;
  if (pointer >= file.length) return fail(error, "XCF: layer pointer out of range");
  if (left(file, pointer) < 12) return fail(error, "XCF: layer header truncated");
  const std::uint32_t width = be32(file.bytes + pointer);
  const std::uint32_t height = be32(file.bytes + pointer + 4);
  const std::uint32_t type = be32(file.bytes + pointer + 8);
  std::uint64_t position = pointer + 12;
  std::string name;
  XcfItemProps props;
  if (!read_xcf_string(file, &position, &name, error) || !read_xcf_properties(file, &position, &props, nullptr, error)) {
    return false;
  }
  std::uint64_t hierarchy = 0, mask_pointer = 0;
  if (!read_xcf_pointer(file, position, &hierarchy) ||
      !read_xcf_pointer(file, position + static_cast<std::uint64_t>(file.pointer_width), &mask_pointer)) {
    return fail(error, "XCF: layer pointers truncated");
  }
  // Covers the record from its size to its second pointer. Claiming before decoding means a
  // pointer listed twice fails here, before its pixels are unpacked again.
  if (!read.claims.take(pointer, position + 2 * static_cast<std::uint64_t>(file.pointer_width))) {
    return fail(error, "XCF: two items share one record");
  }
  bool pass_through = false;
  const std::uint8_t blend = xcf_blend_mode(props.mode, &pass_through);
  auto node = std::make_unique<TreeNode>();
  // For a group the stored size, type, hierarchy and mask pointer are not used; its content comes
  // from its children.
  if (props.group) {
    auto group = std::make_unique<GroupLayer>();
    group->groupOpen = props.expanded;
    group->passThrough = pass_through;
    node->owned = std::move(group);
  } else {
    if (width < 1 || width > static_cast<std::uint32_t>(kMaxDocumentWidth) || height < 1 ||
        height > static_cast<std::uint32_t>(kMaxDocumentHeight)) {
      return fail(error, "XCF: layer '" + name + "' size out of range");
    }
    if (type > 5) return fail(error, "XCF: unknown layer type");
    // Types come in pairs, without and with alpha: 0 and 1 are RGB, 2 and 3 gray, 4 and 5 indexed.
    // So type 3 halves to base 1 and, being odd, has alpha.
    const std::uint32_t needed_base = type / 2;
    if (needed_base != read.base_type) return fail(error, "XCF: layer type does not match the image type");
    const bool indexed = type >= 4;
    // An index can only be recovered from the high byte when it was stored in 8 bits.
    if (indexed && read.precision.bytes_per_sample != 1) return fail(error, "XCF: indexed images must be 8-bit");
    const bool with_alpha = type % 2 == 1;
    const int colours = type <= 1 ? 3 : 1;
    const int channels = colours + (with_alpha ? 1 : 0);
    // One bit per colour channel, so a linear file's colours go onto the sRGB curve but its alpha
    // does not: RGB with alpha gives binary 0111. Indexes must never be converted, hence 0.
    const std::uint32_t flags = indexed ? 0u : (1u << colours) - 1u;
    if (hierarchy == 0) return fail(error, "XCF: layer '" + name + "' has no pixels");
    auto layer = std::make_unique<PixelLayer>();
    // Bounds come before the pixels, because fill_pixel_layer and read_layer_mask take their sizes
    // from them.
    if (!placed_layer_bounds(props.x, props.y, width, height, &layer->bounds)) {
      return fail(error, "XCF: layer '" + name + "' lies too far outside the canvas");
    }
    std::vector<std::vector<std::uint16_t>> samples;
    if (!read_xcf_hierarchy(file, read.claims, hierarchy, read.precision, read.image.compression,
                            static_cast<std::int32_t>(height), static_cast<std::int32_t>(width), channels, flags,
                            &samples, error) ||
        !fill_pixel_layer(read, samples, indexed, with_alpha, *layer, error)) {
      return false;
    }
    samples = {};
    if (!read_layer_mask(read, mask_pointer, props, *layer, error)) return false;
    node->owned = std::move(layer);
  }
  // Refers to the layer itself, so it remains valid when the node is moved into the tree.
  Layer& layer = *node->owned;
  layer.name = name.empty() ? (props.group ? "Group" : "Layer") : name;
  layer.visible = props.visible;
  layer.opacity = layer_opacity(props);
  layer.blend = static_cast<LayerBlend>(blend);
  // place reads this pointer, both for the active layer and to see whether the node is a group.
  node->layer = &layer;
  note_drawing(read.note, layer, props);
  return place(read, std::move(node), props, error);
}

// Each list in file order, the file's first layer on top and ids handed out
// as inserting each at the bottom would, without moving the layers already
// there on every insertion.
void install(LayerStack& stack, const std::vector<TreeNode*>& list, LayerList& target) {
  // Ids go from top to bottom, a group before its children. For A, group B holding C, then D, and
  // a last id of 0, they are 1, 2, 3 and 4.
  for (TreeNode* node : list) {
    node->layer->id = ++stack.last_id;
    // The cast holds because only groups are entered in XcfRead's map, so only they can have been
    // given children.
    if (!node->children.empty()) install(stack, node->children, static_cast<GroupLayer*>(node->layer)->children);
  }
  target.reserve(target.size() + list.size());
  // Walks backwards because the document keeps the bottom layer first: A, B, D in the file become
  // D, B, A.
  for (auto it = list.rbegin(); it != list.rend(); ++it) target.push_back(std::move((*it)->owned));
}

// Extra channels are treated more leniently than layers. A bad pointer ends the list and keeps
// what was read, and a channel of another size or with unusable pixels is left out. Only a broken
// name or property list sets `failed` and stops the import.
void read_channels(XcfRead& read, const std::vector<std::uint64_t>& pointers, DivuzDocument& document,
                   bool* failed, std::string* error) {
  const XcfFile& file = read.file;
  for (const std::uint64_t pointer : pointers) {
    if (pointer >= file.length || left(file, pointer) < 8) return;
    if (be32(file.bytes + pointer) != static_cast<std::uint32_t>(read.width) ||
        be32(file.bytes + pointer + 4) != static_cast<std::uint32_t>(read.height)) {
      continue;
    }
    std::uint64_t position = pointer + 8;
    std::string name;
    XcfItemProps props;
    if (!read_xcf_string(file, &position, &name, error) ||
        !read_xcf_properties(file, &position, &props, nullptr, error)) {
      *failed = true;
      return;
    }
    std::uint64_t hierarchy = 0;
    std::vector<std::vector<std::uint16_t>> samples;
    // The null error fits the leniency: these failures drop one channel and need no sentence.
    // Layers were claimed earlier, so a channel that shares bytes with one is the item that gives
    // way.
    if (!read_xcf_pointer(file, position, &hierarchy) || hierarchy == 0 ||
        !read.claims.take(pointer, position + static_cast<std::uint64_t>(file.pointer_width)) ||
        !read_xcf_hierarchy(file, read.claims, hierarchy, read.precision, read.image.compression, read.height,
                            read.width, 1, 0, &samples, nullptr)) {
      continue;
    }
    AlphaChannel channel;
    channel.plane = plane8_from_samples16(samples[0], read.height, read.width);
    if (!channel.plane.has_data()) continue;
    channel.name = name.empty() ? "Channel" : name;
    // Packed as red, green, blue and a full alpha byte: the default colour 255, 0, 0 becomes
    // 0xFF0000FF.
    channel.overlayRGBA = std::uint32_t(props.color[0]) << 24 | std::uint32_t(props.color[1]) << 16 |
                          std::uint32_t(props.color[2]) << 8 | 0xFFu;
    channel.overlayOpacity = props.opacity;
    document.alpha_channels.push_back(std::move(channel));
  }
}

}  // namespace

std::uint8_t xcf_blend_mode(std::uint32_t mode, bool* pass_through) {
  const XcfLayerMode* row = xcf_layer_mode(mode);
  // Pass-through is a property of a group here and not a blend, so it is reported by the flag
  // while the blend returned is Normal. A mode not in the table also gives Normal, with the flag
  // false.
  const bool through = row && row->blend == kBlendPassThrough;
  if (pass_through) *pass_through = through;
  return row && !through ? row->blend : std::uint8_t{kBlendNormal};
}

bool is_xcf(const std::uint8_t* bytes, std::uint64_t length) {
  return format_signature_holds("org.gimp.xcf", bytes, length);
}

// Returns null with a sentence on failure. The order matters: version before pointers, precision
// and compression before pixels, and all layers before install.
std::unique_ptr<DivuzDocument> decode_xcf(const std::uint8_t* bytes, std::uint64_t length, std::string* error) {
  if (!is_xcf(bytes, length)) {
    set_error(error, "not an XCF file");
    return nullptr;
  }
  XcfRead read;
  read.file = {bytes, length, 4};
  // The version field is either "file", which leaves the version at 0, or "v" and digits.
  if (std::memcmp(bytes + 9, "file", 4) != 0) {
    if (bytes[9] != 'v') {
      set_error(error, "XCF: unknown version tag");
      return nullptr;
    }
    // The cap keeps a long row of digits from overflowing. A number that reaches byte 13 is
    // refused by the next check, so an accepted version has at most three digits: "v011" gives 11
    // and 8-byte pointers.
    for (std::uint64_t i = 10; i < length && bytes[i] >= '0' && bytes[i] <= '9' && read.version < 1000000; ++i) {
      read.version = read.version * 10 + (bytes[i] - '0');
    }
  }
  if (bytes[13] != 0) {
    set_error(error, "XCF: malformed header");
    return nullptr;
  }
  if (read.version >= 11) read.file.pointer_width = 8;
  if (length < 26) {
    set_error(error, "XCF: header truncated");
    return nullptr;
  }
  const std::uint32_t width = be32(bytes + 14), height = be32(bytes + 18);
  read.base_type = be32(bytes + 22);
  if (read.base_type > 2) {
    set_error(error, "XCF: unknown base type");
    return nullptr;
  }
  if (width < 1 || width > static_cast<std::uint32_t>(kMaxDocumentWidth) || height < 1 ||
      height > static_cast<std::uint32_t>(kMaxDocumentHeight)) {
    set_error(error, "XCF: image size out of range");
    return nullptr;
  }
  read.width = static_cast<std::int32_t>(width);
  read.height = static_cast<std::int32_t>(height);
  std::uint64_t position = 26;
  // Older versions have no precision field; their properties start at byte 26 and the default of
  // 8-bit sRGB samples stands.
  if (read.version >= 4) {
    if (length < 30) {
      set_error(error, "XCF: header truncated");
      return nullptr;
    }
    const std::uint32_t code = be32(bytes + 26);
    if (!xcf_precision(read.version, code, &read.precision)) {
      set_error(error, "XCF: unsupported precision " + std::to_string(code));
      return nullptr;
    }
    position = 30;
  }
  if (!read_xcf_properties(read.file, &position, nullptr, &read.image, error)) return nullptr;

  // Each layer's record holds its size and type, a name, an ended property
  // list and two pointers, besides its place in the list.
  const auto pointer_width = static_cast<std::uint64_t>(read.file.pointer_width);
  // The least a layer can take is 12 bytes of header, 4 of name length and 8 of end entry, with
  // three pointers: 36 bytes with 4-byte pointers. A file of 3600 bytes can thus list 100 at most,
  // which bounds the vector before any record is read.
  const std::uint64_t most_layers = length / (24 + 3 * pointer_width);
  std::vector<std::uint64_t> layers, channels;
  for (;;) {
    std::uint64_t pointer = 0;
    if (!read_xcf_pointer(read.file, position, &pointer)) {
      set_error(error, "XCF: layer list truncated");
      return nullptr;
    }
    // Moves past the closing zero as well, so the channel list begins at this position.
    position += pointer_width;
    if (pointer == 0) break;
    if (layers.size() == most_layers) {
      set_error(error, "XCF: the file lists more layers than it can hold");
      return nullptr;
    }
    layers.push_back(pointer);
  }
  // A channel's least is 8 + 4 + 8 bytes and two pointers. Unlike the layer list, one that is cut
  // short or too long simply ends here without an error.
  const std::uint64_t most_channels = length / (20 + 2 * pointer_width);
  for (std::uint64_t pointer = 0; channels.size() < most_channels && read_xcf_pointer(read.file, position, &pointer) &&
                                  pointer != 0;) {
    channels.push_back(pointer);
    position += pointer_width;
  }
  if (layers.empty()) {
    set_error(error, "XCF: no layers");
    return nullptr;
  }

  auto document = std::make_unique<DivuzDocument>();
  // Indexed images become RGB, since fill_pixel_layer replaces each index with its colour.
  document->mode = read.base_type == 1 ? Mode::Grayscale : Mode::RGB;
  document->height = read.height;
  document->width = read.width;
  document->depth = read.precision.depth;
  document->dpi = read.image.resolution;
  ColorTable::identity(&document->color_table);
  // File order is needed: a child finds its group only if that was read first, and a root item's
  // path is its count among the roots.
  for (const std::uint64_t pointer : layers) {
    if (!read_layer(read, pointer, error)) return nullptr;
  }
  // Waits until every layer is placed, because it moves each group's finished list of children.
  // Layers have no id before this.
  install(document->layers, read.top, document->layers.roots);
  bool failed = false;
  read_channels(read, channels, *document, &failed, error);
  if (failed) return nullptr;
  flag_covering_background(*document);
  // Reads the id only now that install has given it; with no layer marked active the default is
  // used.
  document->active_layer = read.active && read.active->id ? read.active->id : default_active_layer(document->layers.roots);
  std::string reason;
  if (!document->validate(&reason)) {
    set_error(error, "XCF document failed validation: " + reason);
    return nullptr;
  }
  // Written last, from the notes that all the read_layer calls gathered; it is empty when nothing
  // is drawn differently.
  document->open_remark = note_text(read.note);
  return document;
}

}  // namespace photodoc
