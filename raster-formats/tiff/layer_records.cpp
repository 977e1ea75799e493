/*
 * Writes layers as JSON records and applies such records to layers that already exist in a
 * document. Bulk bytes (mask samples, smart object sources, adjustment parameters) go to a shared
 * blob list, and the JSON holds only their index, so records and blobs must stay together. When
 * applying, a record finds its layer through layrIndex and the context's record_ids, the layer is
 * replaced if its kind must change, and then its properties are set. Changes push steps onto the
 * context's undo, which BlockUndo::run plays back newest first.
 */
#include "raster-formats/tiff/layer_records.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string_view>

#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/document/adjustment_layer.h"
#include "raster-engine/document/group_layer.h"
#include "raster-engine/document/layer_mask.h"
#include "raster-engine/document/layer_style.h"
#include "raster-engine/document/plane8.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-formats/tiff/layer_effects_records.h"

namespace phototiff {

namespace {

using photodoc::Layer;

// The position is the numeric source_kind and the text is what the record stores, so reordering
// would change what a stored kind means. The count of 5 is repeated in apply_smart and
// smart_source_kind_key.
constexpr const char* kSourceKinds[] = {"svg", "pdf", "ai", "tiff", "image"};
// Ids and coordinates beyond this do not survive a double, or no canvas
// reaches them.
constexpr double kLargestId = 9007199254740991.0;
// 16777216 pixels in either direction, which also lets read_rect narrow to 32 bits without
// overflow.
constexpr std::int64_t kLargestCoordinate = 1 << 24;

JsonValue record_number(double v) { return JsonValue::of(v); }

// Tells a key that is there with an unexpected type from one that is missing, a difference that
// maskLinked depends on.
bool present(const JsonValue& object, std::string_view key) {
  return std::any_of(object.members.begin(), object.members.end(),
                     [&](const JsonMember& m) { return m.key == key; });
}

// These texts are the ones apply_layer_record compares; "pixel" is both the fallback here and the
// default for a record without a kind.
const char* kind_key(const Layer& layer) {
  switch (layer.kind()) {
    case photodoc::kGroupLayer: return "group";
    case photodoc::kSmartObjectLayer: return "smart";
    case photodoc::kAdjustmentLayer: return "adjust";
    default: return "pixel";
  }
}

// A copy of the blob the value names; null when it names none.
const Bytes* blob_at(const BlockApplyContext& context, const JsonValue& index) {
  if (!index.is_real()) return nullptr;
  const std::int64_t i = index.int_or(-1);
  // The sign is tested before the cast, as a negative index would turn into a huge unsigned one.
  // With three blobs, index 3 gives null.
  if (i < 0 || static_cast<std::uint64_t>(i) >= context.blobs.size()) return nullptr;
  // Points into the context's own list, so callers copy the bytes and do not keep the pointer.
  return &context.blobs[static_cast<std::size_t>(i)];
}

// Four finite coordinates within reach of a canvas; false otherwise.
bool read_rect(const JsonValue& v, photodoc::IRect& out) {
  if (!v.is_array() || v.items.size() != 4) return false;
  std::int32_t c[4];
  for (int i = 0; i < 4; ++i) {
    const JsonValue& e = v.items[static_cast<std::size_t>(i)];
    if (e.is_number() && !std::isfinite(e.number) && !std::isnan(e.number)) return false;
    // An element that is not a real number counts as 0 instead of refusing the rectangle.
    const std::int64_t n = e.is_real() ? e.int_or(0) : 0;
    if (n < -kLargestCoordinate || n > kLargestCoordinate) return false;
    c[i] = static_cast<std::int32_t>(n);
  }
  // Written only once all four values have passed, so a refused rectangle leaves the caller's
  // value untouched.
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

// What a layer was before the apply first touched it.
void remember_layer(BlockApplyContext& context, Layer& layer) {
  photodoc::LayerProperties properties = layer.properties();
  photodoc::LayerEffects effects = layer.effects();
  const std::uint64_t id = layer.id;
  // Empty when the layer has no mask, in which case the undo step has no link state to put back.
  const std::optional<bool> linked = layer.mask ? std::optional<bool>(layer.mask->linked) : std::nullopt;
  bool open = false, pass = false;
  if (layer.is_group()) {
    const auto& group = static_cast<const photodoc::GroupLayer&>(layer);
    open = group.groupOpen;
    pass = group.passThrough;
  }
  Layer* target = &layer;
  // Everything is captured by value except the layer itself, which is a raw pointer and must still
  // exist when the step runs. Reverse order ensures that: a layer made by replace_layer is
  // destroyed only after its own property steps have run.
  context.undo.steps.push_back([=] {
    target->properties() = properties;
    target->effects() = effects;
    target->id = id;
    if (target->mask && linked) target->mask->linked = *linked;
    if (target->is_group()) {
      auto* group = static_cast<photodoc::GroupLayer*>(target);
      group->groupOpen = open;
      group->passThrough = pass;
    }
  });
}

// Replaces `old` by a new layer of kind T in the same place with the same
// id, properties, style and mask; null when the tree refuses.
template <class T>
T* replace_layer(BlockApplyContext& context, Layer& old) {
  photodoc::LayerStack& stack = context.document.layers;
  const std::uint64_t id = old.id;
  photodoc::GroupLayer* parent = stack.parent_of(id);
  // 0 stands for the top level, where there is no parent group.
  const std::uint64_t parent_id = parent != nullptr ? parent->id : 0;
  // Place and parent must be read before take, which removes the layer from the tree.
  const std::int32_t index = stack.index_of(id);
  std::unique_ptr<Layer> taken = stack.take(id);
  if (!taken) return nullptr;
  auto fresh = std::make_unique<T>();
  fresh->properties() = taken->properties();
  fresh->effects() = taken->effects();
  fresh->mask = std::move(taken->mask);
  // Keeping the id lets record_ids and later lookups still find the layer in its new form.
  fresh->id = id;
  T* made = fresh.get();
  std::unique_ptr<Layer> as_layer = std::move(fresh);
  // A result of 0 means refusal. The mask was moved and not copied, so it has to go back to the
  // old layer before that layer is inserted again.
  if (stack.insert(as_layer, parent_id, index) == 0) {
    taken->mask = std::move(made->mask);
    stack.insert(taken, parent_id, index);
    return nullptr;
  }
  // The step remembers a slot number and not an address, because the replaced list can grow and
  // move its elements with each further replacement.
  const std::size_t slot = context.undo.replaced.size();
  context.undo.replaced.push_back(std::move(taken));
  // The step keeps this address, so the context's undo must stay in place until it has run or been
  // discarded.
  BlockUndo* undo = &context.undo;
  context.undo.steps.push_back([undo, &stack, made, slot, parent_id, index] {
    std::unique_ptr<Layer> now = stack.take(made->id);
    std::unique_ptr<Layer> back = std::move(undo->replaced[slot]);
    // The mask travels back with the old layer. Later mask changes have been undone by then, since
    // their steps run earlier.
    if (now) back->mask = std::move(now->mask);
    stack.insert(back, parent_id, index);
  });
  return made;
}

// Each child finds its layer through its own layrIndex, so the nesting of the records does not
// move layers. The first failure stops the walk; a record without children succeeds.
bool apply_children(BlockApplyContext& context, const JsonValue& record) {
  const JsonValue& children = record.find("children");
  if (!children.is_array()) return true;
  for (const JsonValue& child : children.items)
    if (!apply_layer_record(context, child)) return false;
  return true;
}

// The remembered bounds are those of the pixel layer this object replaced, and they apply when the
// record has no readable bounds of its own.
void apply_smart(BlockApplyContext& context, const JsonValue& record, photodoc::SmartObjectLayer& smart,
                 const photodoc::IRect& remembered) {
  const JsonValue& s = record.find("smart");
  photodoc::IRect bounds = remembered;
  if (s.is_object()) {
    // Saved before the change, taken back by the undo step.
    std::vector<std::uint8_t> source = smart.source_bytes;
    const std::string name = smart.source_name, path = smart.source_path, temp = smart.linked_temp_path;
    const bool path_from_file = smart.source_path_from_file;
    const std::int32_t kind = smart.source_kind;
    const photodoc::PlacementMatrix placement = smart.placement_matrix;
    photodoc::SmartObjectLayer* target = &smart;
    context.undo.steps.push_back([=] {
      target->source_bytes = source;
      target->source_name = name;
      target->source_path = path;
      target->source_path_from_file = path_from_file;
      target->linked_temp_path = temp;
      target->source_kind = kind;
      target->placement_matrix = placement;
    });

    smart.source_name = json_string(s, "sourceName", std::string());
    // A missing kind counts as "svg", while an unknown text matches nothing and leaves source_kind
    // as it was.
    const std::string kind_text = json_string(s, "kind", "svg");
    for (std::int32_t k = 0; k < 5; ++k)
      if (kind_text == kSourceKinds[k]) smart.source_kind = k;
    const JsonValue& m = s.find("placement");
    // The matrix is taken whole or not at all: a non-number entry reads as 0, but one non-finite
    // entry keeps the old placement.
    if (m.is_array() && m.items.size() == 6) {
      photodoc::PlacementMatrix matrix{};
      bool finite = true;
      for (std::size_t i = 0; i < 6; ++i) {
        matrix[i] = m.items[i].is_number() ? m.items[i].number : 0;
        finite = finite && std::isfinite(matrix[i]);
      }
      if (finite) smart.placement_matrix = matrix;
    }
    // Without a valid blob index the layer keeps the source bytes it has.
    if (const Bytes* blob = blob_at(context, s.find("blobIndex"))) smart.source_bytes = *blob;
    // A path from a file is only a hint: the working copy of a link is
    // always made anew in our own folder, and the source is shown only.
    smart.linked_temp_path.clear();
    smart.source_path = json_string(s, "sourcePath", std::string());
    // Marks that the path came from a file; a record without a path clears both path and flag.
    smart.source_path_from_file = !smart.source_path.empty();
    // Read into a separate rectangle so that a refusal leaves the remembered bounds in force.
    photodoc::IRect read;
    if (read_rect(s.find("bounds"), read)) bounds = read;
  }
  const photodoc::IRect before = smart.placement_bounds;
  photodoc::SmartObjectLayer* target = &smart;
  // A step of its own, because the bounds change even when the record has no "smart" object.
  context.undo.steps.push_back([=] { target->placement_bounds = before; });
  smart.placement_bounds = bounds;
}

}  // namespace

void BlockUndo::run() {
  // Newest first, because later steps rely on what earlier ones set up: a property step points at
  // a layer that the older replacement step takes out and destroys.
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) (*step)();
  // With the steps gone, a second run does nothing.
  steps.clear();
  replaced.clear();
}

// A kind outside 0 to 4 is written as "svg".
const char* smart_source_kind_key(std::int32_t kind) {
  return kind >= 0 && kind < 5 ? kSourceKinds[kind] : kSourceKinds[0];
}

// The order is top, left, bottom, right.
JsonValue rect_json(const photodoc::IRect& rect) {
  JsonValue a = JsonValue::array();
  a.push(record_number(rect.top));
  a.push(record_number(rect.left));
  a.push(record_number(rect.bottom));
  a.push(record_number(rect.right));
  return a;
}

// Gives -1 for id 0 and for an id not in the list; apply_layer_record takes a negative index as
// naming no layer.
std::int64_t layer_index_in(const std::vector<std::uint64_t>& list, std::uint64_t id) {
  if (id == 0) return -1;
  const auto it = std::find(list.begin(), list.end(), id);
  return it == list.end() ? -1 : static_cast<std::int64_t>(it - list.begin());
}

JsonValue own_mask_json(const photodoc::LayerMask& mask, std::vector<Bytes>& blobs) {
  JsonValue m = JsonValue::object();
  m.set("bounds", rect_json(mask.bounds));
  m.set("default", record_number(mask.default_value));
  m.set("enabled", JsonValue::of(mask.enabled));
  Bytes samples;
  if (mask.plane.has_data()) {
    samples.reserve(static_cast<std::size_t>(mask.plane.rows) * static_cast<std::size_t>(mask.plane.cols));
    // Copied row by row, so the blob holds exactly rows times cols samples, the size
    // restore_own_mask checks for.
    for (std::int32_t y = 0; y < mask.plane.rows; ++y)
      samples.insert(samples.end(), mask.plane.row(y), mask.plane.row(y) + mask.plane.cols);
  }
  // Pushed even when empty: an empty blob records a mask that has only its default value and no
  // samples.
  blobs.push_back(std::move(samples));
  // The index is that of the blob just pushed: with two blobs there before, the mask gets 2.
  m.set("blobIndex", record_number(static_cast<double>(blobs.size() - 1)));
  return m;
}

// Walks groups depth first and passes the same blob list down, so an index stays valid across the
// whole tree as long as blobs are only appended.
JsonValue layer_record_json(const Layer& layer, const std::vector<std::uint64_t>& record_ids,
                            std::vector<Bytes>& blobs) {
  JsonValue r = JsonValue::object();
  r.set("id", record_number(static_cast<double>(layer.id)));
  r.set("name", JsonValue::of(layer.name));
  r.set("kind", JsonValue::of(kind_key(layer)));
  r.set("layrIndex", record_number(static_cast<double>(layer_index_in(record_ids, layer.id))));
  r.set("visible", JsonValue::of(layer.visible));
  r.set("locked", JsonValue::of(layer.locked));
  r.set("clipToBelow", JsonValue::of(layer.clipToBelow));
  r.set("opacity", record_number(layer.opacity));
  r.set("blend", JsonValue::of(std::string(photodoc::layer_blend_entry(layer.blend).psd_key)));
  // A style equal to the defaults, with no filters and no order, is left out altogether.
  if (!photodoc::layer_effects_equal(layer.effects(), photodoc::LayerEffects{}) || !layer.filters.empty() ||
      !layer.order.empty())
    r.set("fx", layer_effects_json(layer));
  if (layer.frameDelay > 0) r.set("frameDelay", record_number(layer.frameDelay));
  if (layer.mask) r.set("maskLinked", JsonValue::of(layer.mask->linked));
  if (layer.vectorMaskPathId) {
    r.set("vectorMaskPathId", JsonValue::of(*layer.vectorMaskPathId));
    r.set("vectorMaskEnabled", JsonValue::of(layer.vectorMaskEnabled));
    // The layer block holds an enabled vector mask as a layer mask, for
    // readers without this block; a layer without a mask of its own gets
    // none back.
    if (layer.vectorMaskEnabled && !layer.mask) r.set("maskFromVectorMask", JsonValue::of(true));
    // A mask of its own is written there multiplied by the vector mask;
    // its own samples come back from here.
    if (layer.vectorMaskEnabled && layer.mask) r.set("ownMask", own_mask_json(*layer.mask, blobs));
  }
  // Only the low 24 bits are stored, matching the 0 to 0xFFFFFF range accepted when reading.
  if (layer.shapeFill) r.set("shapeFill", record_number(*layer.shapeFill & 0xFFFFFFu));
  // The layer block's fill, label index and Blend If lose precision or
  // channels; these keep them exactly.
  if (layer.fill != 255) r.set("fill", record_number(layer.fill));
  if (layer.labelColor) r.set("labelColor", record_number(*layer.labelColor & 0xFFFFFFu));
  // An inactive Blend If writes nothing, and reading then leaves the layer's own setting alone.
  if (layer.blend_if.active()) {
    JsonValue blend_if = JsonValue::object();
    blend_if.set("channel", record_number(layer.blend_if.channel));
    JsonValue ranges = JsonValue::array();
    for (const std::uint8_t v : layer.blend_if.ranges) ranges.push(record_number(v));
    blend_if.set("ranges", std::move(ranges));
    r.set("blendIf", std::move(blend_if));
  }
  switch (layer.kind()) {
    case photodoc::kGroupLayer: {
      const auto& group = static_cast<const photodoc::GroupLayer&>(layer);
      r.set("open", JsonValue::of(group.groupOpen));
      r.set("passThrough", JsonValue::of(group.passThrough));
      JsonValue children = JsonValue::array();
      // Empty child slots are skipped, so the array can be shorter than the group's list.
      for (const auto& child : group.children)
        if (child) children.push(layer_record_json(*child, record_ids, blobs));
      r.set("children", std::move(children));
      break;
    }
    case photodoc::kSmartObjectLayer: {
      const auto& smart = static_cast<const photodoc::SmartObjectLayer&>(layer);
      JsonValue s = JsonValue::object();
      s.set("sourceName", JsonValue::of(smart.source_name));
      s.set("kind", JsonValue::of(smart_source_kind_key(smart.source_kind)));
      JsonValue placement = JsonValue::array();
      for (const double v : smart.placement_matrix) placement.push(record_number(v));
      s.set("placement", std::move(placement));
      // Appended even when empty, so a smart record has a blob index in every case.
      blobs.push_back(smart.source_bytes);
      s.set("blobIndex", record_number(static_cast<double>(blobs.size() - 1)));
      s.set("linkedTempPath", JsonValue::of(smart.linked_temp_path));
      if (!smart.source_path.empty()) s.set("sourcePath", JsonValue::of(smart.source_path));
      s.set("bounds", rect_json(smart.placement_bounds));
      r.set("smart", std::move(s));
      break;
    }
    case photodoc::kAdjustmentLayer: {
      const auto& adjustment = static_cast<const photodoc::AdjustmentLayer&>(layer);
      JsonValue a = JsonValue::object();
      a.set("kind", JsonValue::of(adjustment.adjustment_kind));
      blobs.push_back(adjustment.params);
      a.set("blobIndex", record_number(static_cast<double>(blobs.size() - 1)));
      r.set("adjust", std::move(a));
      break;
    }
    default:
      break;
  }
  return r;
}

// The mask as it was before the vector mask was multiplied in; the read
// mask stays when the record's is malformed or its samples do not fill it.
void restore_own_mask(BlockApplyContext& context, const JsonValue& m, Layer& layer) {
  if (!m.is_object()) return;
  photodoc::IRect bounds;
  const Bytes* samples = blob_at(context, m.find("blobIndex"));
  // Nothing on the layer changes until every check has passed; each early return keeps the mask
  // that was read.
  if (!samples || !read_rect(m.find("bounds"), bounds)) return;
  const JsonValue& fallback = m.find("default");
  // A default outside 0 to 255 refuses the mask instead of being clamped.
  if (!fallback.is_real() || fallback.int_or(-1) < 0 || fallback.int_or(-1) > 255) return;
  photodoc::LayerMask mask;
  mask.bounds = bounds;
  mask.default_value = static_cast<std::uint8_t>(fallback.int_or(255));
  mask.enabled = json_bool(m, "enabled", true);
  // The own mask record carries no link state, so it comes from the current mask, where
  // apply_layer_properties has already applied maskLinked.
  mask.linked = layer.mask ? layer.mask->linked : true;
  if (!samples->empty()) {
    // The blob must fill the bounds exactly: 10 rows of 20 need 200 samples. The product is taken
    // in 64 bits so that large bounds cannot wrap.
    if (bounds.empty() ||
        static_cast<std::uint64_t>(bounds.height()) * static_cast<std::uint64_t>(bounds.width()) != samples->size())
      return;
    // The plane starts with undefined contents, so the loop below has to write every row.
    mask.plane = photodoc::Plane8::allocate_unwritten(bounds.height(), bounds.width());
    if (!mask.plane.has_data()) return;
    for (std::int32_t y = 0; y < mask.plane.rows; ++y)
      std::copy_n(samples->data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(mask.plane.cols),
                  mask.plane.cols, mask.plane.row_to_write(y));
  }
  // Shared ownership lets the step be copied while the samples themselves are only moved. The
  // optional also covers a layer that had no mask, which undo then leaves without one again.
  auto kept = std::make_shared<std::optional<photodoc::LayerMask>>(std::move(layer.mask));
  layer.mask = std::move(mask);
  Layer* target = &layer;
  context.undo.steps.push_back([target, kept] { target->mask = std::move(*kept); });
}

// Each value is used only when its type fits; otherwise the layer keeps what it has. The order
// matters for the masks: the link state and path id must be set before the two vector mask cases
// are decided.
void apply_layer_properties(BlockApplyContext& context, const JsonValue& record, Layer& layer) {
  // Must come before the first change, or undo would restore values already altered.
  remember_layer(context, layer);
  if (const JsonValue& v = record.find("visible"); v.is_bool()) layer.visible = v.boolean;
  if (const JsonValue& v = record.find("locked"); v.is_bool()) layer.locked = v.boolean;
  if (const JsonValue& v = record.find("clipToBelow"); v.is_bool()) layer.clipToBelow = v.boolean;
  if (const JsonValue& v = record.find("opacity"); v.is_real())
    layer.opacity = static_cast<std::uint8_t>(std::clamp<std::int64_t>(v.int_or(255), 0, 255));
  if (const JsonValue& v = record.find("blend"); v.is_string() && v.text.size() >= 4) {
    // Only the first four characters are compared, and an unknown key leaves the blend mode alone.
    const std::string_view key(v.text.data(), 4);
    for (std::uint8_t mode = 0; mode < photodoc::kBlendModeCount; ++mode) {
      if (photodoc::layer_blend_entry(mode).psd_key != key) continue;
      // Pass through is never stored as a layer's blend mode here; a group has its own passThrough
      // flag, set in apply_layer_record.
      if (mode != photodoc::kBlendPassThrough) layer.blend = static_cast<photodoc::LayerBlend>(mode);
      break;
    }
  }
  apply_layer_effects_json(record.find("fx"), layer);
  if (const JsonValue& v = record.find("frameDelay"); v.is_number() && std::isfinite(v.number) && v.number >= 0)
    layer.frameDelay = v.number;
  // Three cases: a boolean is applied, a value of another type counts as linked, and a missing key
  // leaves the mask as it is.
  if (layer.mask) {
    const JsonValue& v = record.find("maskLinked");
    if (v.is_bool()) {
      layer.mask->linked = v.boolean;
    } else if (present(record, "maskLinked")) {
      layer.mask->linked = true;
    }
  }
  if (const JsonValue& v = record.find("vectorMaskPathId"); v.is_string() && !v.text.empty())
    layer.vectorMaskPathId = v.text;
  // This mask only stood in for the vector mask, so it is removed, but only when the layer has a
  // path id to hold the vector mask instead.
  if (json_bool(record, "maskFromVectorMask", false) && layer.vectorMaskPathId && layer.mask) {
    auto kept = std::make_shared<photodoc::LayerMask>(std::move(*layer.mask));
    layer.mask.reset();
    Layer* target = &layer;
    context.undo.steps.push_back([target, kept] { target->mask = std::move(*kept); });
  }
  if (layer.vectorMaskPathId) restore_own_mask(context, record.find("ownMask"), layer);
  if (const JsonValue& v = record.find("vectorMaskEnabled"); v.is_bool()) layer.vectorMaskEnabled = v.boolean;
  if (const JsonValue& v = record.find("shapeFill"); v.is_real()) {
    const std::int64_t fill = v.int_or(-1);
    // Colours out of range are ignored, since clamping would produce an unrelated colour.
    if (fill >= 0 && fill <= 0xFFFFFF) layer.shapeFill = static_cast<std::uint32_t>(fill);
  }
  if (const JsonValue& v = record.find("fill"); v.is_real())
    layer.fill = static_cast<std::uint8_t>(std::clamp<std::int64_t>(v.int_or(255), 0, 255));
  if (const JsonValue& v = record.find("labelColor"); v.is_real()) {
    const std::int64_t rgb = v.int_or(-1);
    if (rgb >= 0 && rgb <= 0xFFFFFF) layer.labelColor = static_cast<std::uint32_t>(rgb);
  }
  if (const JsonValue& v = record.find("blendIf"); v.is_object()) {
    const JsonValue& ranges = v.find("ranges");
    // All eight range values must be there, and channel and ranges are then replaced together;
    // each value is clamped to a byte and the channel to 0 to 3.
    if (ranges.is_array() && ranges.items.size() == 8) {
      photodoc::BlendIf blend_if;
      blend_if.channel = static_cast<std::int32_t>(std::clamp<std::int64_t>(json_int(v, "channel", 0), 0, 3));
      for (std::size_t i = 0; i < 8; ++i)
        blend_if.ranges[i] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(ranges.items[i].int_or(0), 0, 255));
      layer.blend_if = blend_if;
    }
  }
  if (const JsonValue& v = record.find("name"); v.is_string() && !v.text.empty()) layer.name = v.text;
  // The upper limit is 2^53 - 1, up to which a double holds each whole number exactly.
  if (const JsonValue& v = record.find("id"); v.is_real() && v.number > 0 && v.number <= kLargestId) {
    const auto id = static_cast<std::uint64_t>(v.int_or(0));
    photodoc::LayerStack& stack = context.document.layers;
    // An id already used in the document is not taken over, so ids stay unique and the layer keeps
    // its current one.
    if (id != 0 && id != layer.id && stack.find(id) == nullptr) {
      layer.id = id;
      // Keeps last_id at or above every id assigned here.
      stack.last_id = std::max(stack.last_id, id);
    }
  }
  // Recorded last, so that the set holds the id the layer ends up with.
  context.reached.insert(layer.id);
}

// Returns false only when a layer cannot be replaced by the kind it needs, with the reason in
// context.error. A record that is no object or names no layer is passed over and does not fail.
bool apply_layer_record(BlockApplyContext& context, const JsonValue& record) {
  if (!record.is_object()) return true;
  Layer* layer = nullptr;
  const JsonValue& index = record.find("layrIndex");
  if (index.is_real()) {
    const std::int64_t i = index.int_or(-1);
    if (i >= 0 && static_cast<std::uint64_t>(i) < context.record_ids.size()) {
      const std::uint64_t id = context.record_ids[static_cast<std::size_t>(i)];
      // An id of 0 marks an entry without a layer.
      if (id != 0) layer = context.document.layers.find(id);
    }
  }
  const std::string kind = json_string(record, "kind", "pixel");
  // The children are still tried, as each one names its own layer.
  if (layer == nullptr) return apply_children(context, record);

  if (kind == "smart") {
    photodoc::IRect remembered;
    // Has to be read before the replacement, because the new smart object does not take over the
    // pixel layer's bounds.
    if (layer->is_pixel()) remembered = static_cast<const photodoc::PixelLayer*>(layer)->bounds;
    auto* smart = layer->kind() == photodoc::kSmartObjectLayer ? static_cast<photodoc::SmartObjectLayer*>(layer)
                                                                : nullptr;
    if (smart == nullptr) {
      smart = replace_layer<photodoc::SmartObjectLayer>(context, *layer);
      if (smart == nullptr) {
        context.error = "could not replace layer '" + layer->name + "' with a smart object";
        return false;
      }
    }
    apply_smart(context, record, *smart, remembered);
    apply_layer_properties(context, record, *smart);
    return true;
  }
  if (kind == "adjust") {
    auto* adjustment = layer->kind() == photodoc::kAdjustmentLayer ? static_cast<photodoc::AdjustmentLayer*>(layer)
                                                                    : nullptr;
    if (adjustment == nullptr) {
      adjustment = replace_layer<photodoc::AdjustmentLayer>(context, *layer);
      if (adjustment == nullptr) {
        context.error = "could not replace layer '" + layer->name + "' with an adjustment layer";
        return false;
      }
    }
    const JsonValue& a = record.find("adjust");
    if (a.is_object()) {
      const std::string before_kind = adjustment->adjustment_kind;
      const std::vector<std::uint8_t> before_params = adjustment->params;
      // The captured pointer is the layer now in the tree, either the existing one or the one just
      // made, so this step must run before the replacement is undone.
      context.undo.steps.push_back([=] {
        adjustment->adjustment_kind = before_kind;
        adjustment->params = before_params;
      });
      adjustment->adjustment_kind = json_string(a, "kind", std::string());
      // The parameters stay as they are when the blob index is missing or out of range.
      if (const Bytes* blob = blob_at(context, a.find("blobIndex"))) adjustment->params = *blob;
    }
    apply_layer_properties(context, record, *adjustment);
    return true;
  }
  if (kind == "group") {
    // A layer that is not a group is left untouched, since groups are not created here, but its
    // children are still applied.
    if (layer->is_group()) {
      auto* group = static_cast<photodoc::GroupLayer*>(layer);
      apply_layer_properties(context, record, *group);
      // These two flags need no undo step of their own; remember_layer saved them during
      // apply_layer_properties above.
      if (const JsonValue& v = record.find("open"); v.is_bool()) group->groupOpen = v.boolean;
      if (const JsonValue& v = record.find("passThrough"); v.is_bool()) group->passThrough = v.boolean;
    }
    return apply_children(context, record);
  }
  // Reached for "pixel" and for any unknown kind: only the properties are applied, and the layer
  // keeps the kind it has.
  apply_layer_properties(context, record, *layer);
  return true;
}

}  // namespace phototiff
