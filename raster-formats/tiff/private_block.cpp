/*
 * Packs what a layered document holds into one binary block, a JSON header followed by numbered
 * blobs, and reads such a block back onto a document. The encoder lets each layer record append
 * its blobs to a shared list, adds the selection mask last, and the JSON refers to them by index.
 * Applying works as a transaction: the block is parsed in full and its size and mode are checked
 * before anything changes, then layers, document fields, selection and active layer are set, the
 * document is validated, and the depth is converted last. A failure along the way undoes the layer
 * steps and restores the saved fields.
 */
#include "raster-formats/tiff/private_block.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "platform/byte_order.h"
#include "platform/set_error.h"
#include "raster-engine/document/bit_depth.h"
#include "raster-engine/document/group_layer.h"
#include "raster-engine/document/mode.h"
#include "raster-decode/image_properties.h"
#include "raster-formats/bytes/byte_reader.h"
#include "raster-formats/tiff/layer_records.h"

namespace phototiff {

namespace {

constexpr const char* kTimes = " \xC3\x97 ";  // " × "

JsonValue block_number(double v) { return JsonValue::of(v); }

// Lists ids in the order of the file's layer records: a group gives 0 for its divider, then its
// children, then its own id. Roots 3 and a group 7 holding 4 and 5 come out as 3, 0, 4, 5, 7. Null
// layers take no place in the list.
void append_order(const photodoc::LayerList& layers, std::vector<std::uint64_t>& out) {
  for (const auto& layer : layers) {
    if (!layer) continue;
    if (layer->is_group()) {
      out.push_back(0);
      append_order(static_cast<const photodoc::GroupLayer&>(*layer).children, out);
    }
    out.push_back(layer->id);
  }
}

// The document fields an apply may change besides its layers and selection,
// as they were before it.
struct DocumentFields {
  double dpi;
  std::uint64_t active_layer;
  std::uint64_t last_id;
  // The four alpha vectors run in parallel, with index i standing for channel i. Only these
  // properties are saved, not the channel's pixels, because the apply changes nothing else in a
  // channel.
  std::vector<std::string> alpha_names;
  std::vector<std::uint32_t> alpha_overlays;
  std::vector<std::uint8_t> alpha_opacities;
  std::vector<bool> alpha_quick_masks;
  std::string paths_svg;
  std::string clipping_path;
  double clipping_flatness;
  std::vector<photodoc::Guide> guides;
  std::string proof_preset;
  std::string proof_profile_path;
  bool proof_enabled;

  explicit DocumentFields(const photodoc::DivuzDocument& d)
      : dpi(d.dpi),
        active_layer(d.active_layer),
        last_id(d.layers.last_id),
        paths_svg(d.paths_svg),
        clipping_path(d.clipping_path),
        clipping_flatness(d.clipping_flatness),
        guides(d.guides),
        proof_preset(d.proof_preset),
        proof_profile_path(d.proof_profile_path),
        proof_enabled(d.proof_enabled) {
    for (const photodoc::AlphaChannel& a : d.alpha_channels) {
      alpha_names.push_back(a.name);
      alpha_overlays.push_back(a.overlayRGBA);
      alpha_opacities.push_back(a.overlayOpacity);
      alpha_quick_masks.push_back(a.quick_mask);
    }
  }

  void restore(photodoc::DivuzDocument& d) const {
    d.dpi = dpi;
    d.active_layer = active_layer;
    d.layers.last_id = last_id;
    // Bounded by both lengths, so a differing number of channels cannot index outside the saved
    // vectors.
    for (std::size_t i = 0; i < d.alpha_channels.size() && i < alpha_names.size(); ++i) {
      d.alpha_channels[i].name = alpha_names[i];
      d.alpha_channels[i].overlayRGBA = alpha_overlays[i];
      d.alpha_channels[i].overlayOpacity = alpha_opacities[i];
      d.alpha_channels[i].quick_mask = alpha_quick_masks[i];
    }
    d.paths_svg = paths_svg;
    d.clipping_path = clipping_path;
    d.clipping_flatness = clipping_flatness;
    d.guides = guides;
    d.proof_preset = proof_preset;
    d.proof_profile_path = proof_profile_path;
    d.proof_enabled = proof_enabled;
  }
};

// Records pair with channels by position, not by name. Surplus records or channels are left alone,
// and a key that is missing or of the wrong type keeps the channel's present value.
void apply_alphas(const JsonValue& alphas, photodoc::DivuzDocument& d) {
  if (!alphas.is_array()) return;
  for (std::size_t i = 0; i < d.alpha_channels.size() && i < alphas.items.size(); ++i) {
    const JsonValue& a = alphas.items[i];
    photodoc::AlphaChannel& channel = d.alpha_channels[i];
    // An empty name does not erase the one the channel already has.
    if (const JsonValue& v = a.find("name"); v.is_string() && !v.text.empty()) channel.name = v.text;
    if (const JsonValue& v = a.find("overlayRGBA"); v.is_real())
      channel.overlayRGBA = static_cast<std::uint32_t>(static_cast<std::uint64_t>(v.int_or(0)));
    // Only the low eight bits survive the narrowing, so 300 would become 44; the encoder writes
    // values that fit.
    if (const JsonValue& v = a.find("overlayOpacity"); v.is_real())
      channel.overlayOpacity = static_cast<std::uint8_t>(static_cast<std::uint64_t>(v.int_or(0)));
    // Saved in Quick Mask mode, the document opens in it again.
    if (const JsonValue& v = a.find("quickMask"); v.is_bool()) channel.quick_mask = v.boolean;
  }
}

// Takes only records of kind "document"; if there are several, the last one wins. With no such
// record the document's paths stay as they are, and the encoder writes none when the SVG is empty.
void apply_paths(const JsonValue& paths, photodoc::DivuzDocument& d) {
  if (!paths.is_array()) return;
  for (const JsonValue& p : paths.items) {
    if (p.find("kind").text_or_empty() != "document" || !p.find("kind").is_string()) continue;
    d.paths_svg = json_string(p, "svg", std::string());
    d.clipping_path = json_string(p, "clippingPathName", std::string());
    const JsonValue& flatness = p.find("clippingFlatness");
    // A missing or non-finite flatness becomes 0, so no NaN or infinity reaches the document.
    d.clipping_flatness = flatness.is_number() && std::isfinite(flatness.number) ? flatness.number : 0;
  }
}

void apply_guides(const JsonValue& guides, photodoc::DivuzDocument& d) {
  // The list is replaced as a whole, and cleared even when the value is not an array. The caller
  // therefore calls this only if the header has the key.
  d.guides.clear();
  if (!guides.is_array()) return;
  for (const JsonValue& g : guides.items) {
    photodoc::Guide guide;
    // Every axis other than "v" means horizontal. A malformed entry still yields a guide, with
    // position 0 if that cannot be read.
    guide.vertical = g.find("axis").is_string() && g.find("axis").text == "v";
    const JsonValue& pos = g.find("pos");
    guide.pos = pos.is_number() && std::isfinite(pos.number) ? pos.number : 0;
    d.guides.push_back(guide);
  }
}

// The selection the record describes; none when its rectangle is invalid.
std::optional<photodoc::Selection> read_selection(const JsonValue& s, const photodoc::DivuzDocument& d,
                                                  const std::vector<Bytes>& blobs) {
  if (!s.is_object()) return std::nullopt;
  const JsonValue& rect = s.find("rect");
  if (!rect.is_array() || rect.items.size() != 4) return std::nullopt;
  std::int64_t c[4];
  // The order is top, left, bottom, right, as rect_json writes it. An element that is not a number
  // counts as 0 and must then pass the range test like any other.
  for (std::size_t i = 0; i < 4; ++i) c[i] = rect.items[i].is_real() ? rect.items[i].int_or(0) : 0;
  const std::int64_t top = c[0], left = c[1], bottom = c[2], right = c[3];
  // The rectangle must be non-empty and lie within the document, with bottom and right exclusive.
  // The comparison is made in 64 bits, so the narrowing to 32 bits below cannot cut off a value.
  if (!(top < bottom && left < right && top >= 0 && left >= 0 && bottom <= d.height && right <= d.width))
    return std::nullopt;
  photodoc::Selection selection;
  selection.bounds = {static_cast<std::int32_t>(top), static_cast<std::int32_t>(left),
                      static_cast<std::int32_t>(bottom), static_cast<std::int32_t>(right)};
  selection.hidden = json_bool(s, "hidden", false);
  const JsonValue& blob = s.find("maskBlob");
  if (blob.is_real()) {
    const std::int64_t index = blob.int_or(-1);
    const auto rows = static_cast<std::int32_t>(bottom - top), cols = static_cast<std::int32_t>(right - left);
    // The blob must hold exactly one byte per pixel of the rectangle: [10, 20, 30, 60] has 20 rows
    // and 40 columns and needs 800 bytes. With a bad index, a wrong size or a failed allocation
    // the selection is still returned, just without a mask.
    if (index >= 0 && static_cast<std::uint64_t>(index) < blobs.size() &&
        blobs[static_cast<std::size_t>(index)].size() == static_cast<std::uint64_t>(rows) * cols) {
      photodoc::Plane8 plane = photodoc::Plane8::allocate(rows, cols, 0);
      if (plane.has_data()) {
        const std::uint8_t* from = blobs[static_cast<std::size_t>(index)].data();
        // Copied row by row because the blob is packed, while the plane's rows may be spaced wider
        // than their width.
        for (std::int32_t r = 0; r < rows; ++r)
          std::memcpy(plane.row(r), from + static_cast<std::size_t>(r) * cols, static_cast<std::size_t>(cols));
        selection.mask = std::move(plane);
      }
    }
  }
  return selection;
}

}  // namespace

// This order must be taken before an apply, as it ties each record of the file to a layer by
// position.
std::vector<std::uint64_t> layer_record_order(const photodoc::LayerList& layers) {
  std::vector<std::uint64_t> out;
  append_order(layers, out);
  return out;
}

Bytes encode_private_block(const photodoc::DivuzDocument& document, const std::vector<std::uint64_t>& record_ids,
                           int depth) {
  // The position in this list is the number that the JSON refers to, so blobs may only be
  // appended, never reordered or removed.
  std::vector<Bytes> blobs;
  JsonValue header = JsonValue::object();
  header.set("version", block_number(kPrivateBlockVersion));
  header.set("mode", JsonValue::of(photodoc::mode_name(document.mode)));
  header.set("rows", block_number(document.height));
  header.set("cols", block_number(document.width));
  header.set("dpi", block_number(document.dpi));
  // A depth argument of 16 or 8 is written as given. Any other value falls back to the document's
  // own depth, where all but 16 counts as 8.
  header.set("depth", block_number(depth == 16 ? 16 : depth == 8 ? 8 : document.depth == 16 ? 16 : 8));
  header.set("active", block_number(static_cast<double>(document.active_layer)));
  JsonValue layers = JsonValue::array();
  for (const auto& layer : document.layers.roots)
    if (layer) layers.push(layer_record_json(*layer, record_ids, blobs));
  header.set("layers", std::move(layers));

  JsonValue alphas = JsonValue::array();
  for (const photodoc::AlphaChannel& a : document.alpha_channels) {
    JsonValue record = JsonValue::object();
    record.set("name", JsonValue::of(a.name));
    record.set("overlayRGBA", block_number(a.overlayRGBA));
    record.set("overlayOpacity", block_number(a.overlayOpacity));
    // Written only when set; on reading, a missing key leaves the channel's flag alone.
    if (a.quick_mask) record.set("quickMask", JsonValue::of(true));
    alphas.push(std::move(record));
  }
  header.set("alphas", std::move(alphas));

  JsonValue paths = JsonValue::array();
  if (!document.paths_svg.empty()) {
    JsonValue record = JsonValue::object();
    record.set("id", JsonValue::of("document"));
    record.set("name", JsonValue::of(""));
    record.set("kind", JsonValue::of("document"));
    record.set("svg", JsonValue::of(document.paths_svg));
    record.set("clippingPathName", JsonValue::of(document.clipping_path));
    record.set("clippingFlatness", block_number(document.clipping_flatness));
    paths.push(std::move(record));
  }
  header.set("paths", std::move(paths));

  JsonValue guides = JsonValue::array();
  for (const photodoc::Guide& g : document.guides) {
    JsonValue record = JsonValue::object();
    record.set("axis", JsonValue::of(g.vertical ? "v" : "h"));
    record.set("pos", block_number(g.pos));
    guides.push(std::move(record));
  }
  // Written even when empty, so that applying the block removes guides the document had. A missing
  // key would keep them.
  header.set("guides", std::move(guides));

  // Left out when no proof setting is in use, in which case an apply keeps the document's present
  // settings.
  if (!document.proof_preset.empty() || !document.proof_profile_path.empty() || document.proof_enabled) {
    JsonValue proof = JsonValue::object();
    proof.set("preset", JsonValue::of(document.proof_preset));
    if (!document.proof_profile_path.empty()) proof.set("path", JsonValue::of(document.proof_profile_path));
    proof.set("enabled", JsonValue::of(document.proof_enabled));
    header.set("colorProof", std::move(proof));
  }

  const photodoc::IRect& bounds = document.selection.bounds;
  // With empty bounds no selection is written, and the reader then leaves the document's selection
  // as it is.
  if (bounds.bottom > bounds.top && bounds.right > bounds.left) {
    JsonValue selection = JsonValue::object();
    selection.set("rect", rect_json(bounds));
    selection.set("hidden", JsonValue::of(document.selection.hidden));
    const std::optional<photodoc::Plane8>& mask = document.selection.mask;
    if (mask && mask->has_data()) {
      Bytes plane;
      // The mask is packed to rows times columns, without the stride's padding, since the reader
      // compares the blob's size with the area of the rectangle.
      const auto rows = static_cast<std::size_t>(mask->rows), cols = static_cast<std::size_t>(mask->cols);
      plane.resize(rows * cols);
      for (std::size_t r = 0; r < rows; ++r)
        std::memcpy(plane.data() + r * cols, mask->data + r * static_cast<std::size_t>(mask->stride), cols);
      blobs.push_back(std::move(plane));
      selection.set("maskBlob", block_number(static_cast<double>(blobs.size() - 1)));
    }
    header.set("selection", std::move(selection));
  }

  const std::string text = json_to_string(header);
  Bytes out;
  // The fixed 16 bytes are the signature, version, JSON length and blob count, 4 each, and every
  // blob adds a 4-byte size. JSON of 100 bytes with blobs of 10 and 20 gives 16 + 100 + 8 + 30 =
  // 154.
  std::uint64_t total = 16 + text.size() + 4 * blobs.size();
  for (const Bytes& b : blobs) total += b.size();
  out.reserve(static_cast<std::size_t>(total));
  put_signature(out, "BQPR");
  platform::append_be32(&out, kPrivateBlockVersion);
  platform::append_be32(&out, static_cast<std::uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
  platform::append_be32(&out, static_cast<std::uint32_t>(blobs.size()));
  // All sizes come before the first blob's bytes, and the blobs follow with no padding, so the
  // reader finds each one by adding up the sizes before it. The numbers of the block are
  // big-endian whatever the byte order of the TIFF.
  for (const Bytes& b : blobs) platform::append_be32(&out, static_cast<std::uint32_t>(b.size()));
  for (const Bytes& b : blobs) out.insert(out.end(), b.begin(), b.end());
  return out;
}

// Reads the header and, if `blobs` is given, copies the blobs out, so `data` need not outlive the
// call. With a null `blobs` it stops after the JSON and does not look at the blob table. After a
// failure the outputs may be partly filled and should not be used.
bool parse_private_block(const std::uint8_t* data, std::uint64_t size, JsonValue& header, std::vector<Bytes>* blobs,
                         std::string* error) {
  // The 12 bytes are the signature, version and JSON length. The size is tested before memcmp
  // reads the signature.
  if (data == nullptr || size < 12 || std::memcmp(data, "BQPR", 4) != 0)
    return platform::refuse(error, "not a BQPR block");
  ByteReader reader(data, size, true);
  reader.skip(4);
  const std::uint32_t version = reader.read_u32();
  // Both versions are read in the same way from here on.
  if (version != 1 && version != 2)
    return platform::refuse(error, "unsupported BQPR version " + std::to_string(version));
  const std::uint32_t length = reader.read_u32();
  const std::uint8_t* text = reader.take_span(length);
  if (text == nullptr && length > 0) return platform::refuse(error, "BQPR header truncated");
  std::string why;
  if (!json_parse({reinterpret_cast<const char*>(text), length}, header, &why))
    return platform::refuse(error, "BQPR header is not valid JSON: " + why);
  if (!header.is_object()) return platform::refuse(error, "BQPR header is not a JSON object");
  if (blobs == nullptr) return true;
  blobs->clear();
  const std::uint32_t count = reader.read_u32();
  if (reader.failed()) return platform::refuse(error, "BQPR blob table truncated");
  if (count > kPrivateBlockMaxBlobs) return platform::refuse(error, "BQPR blob count implausible");
  // Checked before the size table is allocated, so a false count cannot ask for memory the block
  // does not back: with 400 bytes left there is room for 100 sizes, and a count of 1000 is
  // refused. Dividing the remainder avoids multiplying the count.
  if (reader.remaining() / 4 < count) return platform::refuse(error, "BQPR blob table truncated");
  std::vector<std::uint32_t> sizes(count);
  for (std::uint32_t& s : sizes) s = reader.read_u32();
  if (reader.failed()) return platform::refuse(error, "BQPR blob table truncated");
  for (const std::uint32_t s : sizes) {
    // Each size is held against what is left after the blobs before it. Bytes after the last blob
    // are ignored.
    if (reader.remaining() < s) return platform::refuse(error, "BQPR blob truncated");
    const std::uint8_t* bytes = reader.take_span(s);
    blobs->emplace_back(bytes, bytes + s);
  }
  return true;
}

bool apply_private_block(const std::uint8_t* data, std::uint64_t size, photodoc::DivuzDocument& document,
                         std::string* error) {
  // Assumes that the file's records follow the document's present layer tree; a caller whose
  // records differ passes its own list to apply_private_block_in_order.
  return apply_private_block_in_order(data, size, document, layer_record_order(document.layers.roots), error);
}

bool apply_private_block_in_order(const std::uint8_t* data, std::uint64_t size, photodoc::DivuzDocument& document,
                                  const std::vector<std::uint64_t>& record_ids, std::string* error) {
  JsonValue header;
  std::vector<Bytes> blobs;
  if (!parse_private_block(data, size, header, &blobs, error)) return false;

  // A missing size reads as -1, which matches no document, so the block is refused; the message
  // shows such a value as 0.
  const std::int64_t rows = json_int(header, "rows", -1), cols = json_int(header, "cols", -1);
  if (rows != document.height || cols != document.width) {
    const auto shown = [](std::int64_t v) { return std::to_string(v < 0 ? 0 : v); };
    return platform::refuse(error, "BQPR header size " + shown(header.find("cols").is_real() ? cols : 0) + kTimes +
                                       shown(header.find("rows").is_real() ? rows : 0) + " does not match the document " +
                                       std::to_string(document.width) + kTimes + std::to_string(document.height));
  }
  const std::string& mode = header.find("mode").text_or_empty();
  const std::string own_mode = photodoc::mode_name(document.mode);
  // A block without a mode is accepted; only a mode that is named and differs is refused.
  if (!mode.empty() && mode != own_mode)
    return platform::refuse(error, "BQPR header mode '" + mode + "' does not match the document (" + own_mode + ")");

  // Taken after the checks that change nothing and before the first change, so it holds the
  // document exactly as the caller passed it.
  const DocumentFields before(document);
  BlockUndo undo;
  BlockApplyContext context{document, record_ids, blobs, undo, {}, {}};
  std::optional<photodoc::Selection> replaced_selection;
  // Undoes the layer steps first and then writes the saved fields over the result, so those fields
  // end up as saved whatever the steps did to them. The selection is put back only if it had been
  // replaced.
  const auto take_back = [&](const std::string& why) {
    undo.run();
    before.restore(document);
    if (replaced_selection) document.selection = std::move(*replaced_selection);
    return platform::refuse(error, why);
  };

  const JsonValue& layers = header.find("layers");
  if (layers.is_array())
    for (const JsonValue& record : layers.items)
      if (!apply_layer_record(context, record)) return take_back(context.error);

  if (const JsonValue& v = header.find("dpi"); v.is_number() && photodoc::usable_resolution(v.number))
    document.dpi = v.number;
  apply_alphas(header.find("alphas"), document);
  apply_paths(header.find("paths"), document);
  // Walks the members itself to tell a missing key, which keeps the document's guides, from one
  // that is present but empty, which clears them. Only the first such member counts.
  for (const JsonMember& m : header.members)
    if (m.key == "guides") {
      apply_guides(m.value, document);
      break;
    }
  // The three settings are replaced together: a missing path becomes empty, which fits the
  // encoder's leaving out an empty path.
  if (const JsonValue& proof = header.find("colorProof"); proof.is_object()) {
    document.proof_preset = json_string(proof, "preset", std::string());
    document.proof_profile_path = json_string(proof, "path", std::string());
    document.proof_enabled = json_bool(proof, "enabled", false);
  }
  if (std::optional<photodoc::Selection> selection = read_selection(header.find("selection"), document, blobs)) {
    // The old selection is moved aside rather than dropped, because take_back needs it if
    // validation or the depth conversion fails.
    replaced_selection = std::move(document.selection);
    document.selection = std::move(*selection);
  }
  if (const JsonValue& v = header.find("active"); v.is_real()) {
    const std::int64_t id = v.int_or(0);
    // Looked up after the layer records have been applied, so the id is sought among the layers as
    // they now stand. An id of 0, a negative one or one that no layer has keeps the active layer.
    if (id > 0 && document.layers.find(static_cast<std::uint64_t>(id)) != nullptr)
      document.active_layer = static_cast<std::uint64_t>(id);
  }

  std::string why;
  if (!document.validate(&why)) return take_back("document inconsistent after BQPR: " + why);
  // The depth goes last: it makes or drops the 16-bit twins, which cannot
  // be taken back without loss, so it runs only once all else holds.
  if (const JsonValue& v = header.find("depth"); v.is_real()) {
    const std::int64_t depth = v.int_or(0);
    // Depths other than 8 and 16 are ignored. An 8-bit document with a block that says 16 is
    // converted here, while equal depths go to the branch below.
    if ((depth == 8 || depth == 16) && depth != document.depth) {
      if (!photodoc::convert_depth(document, static_cast<std::int32_t>(depth)))
        return take_back("BQPR depth " + std::to_string(depth) + " could not be applied");
    } else if (depth == 8 || depth == 16) {
      // Needed even when the depth stays the same, since the records applied above may have
      // replaced layers.
      photodoc::ensure_deep_consistent(document);
    }
  }
  return true;
}

}  // namespace phototiff
