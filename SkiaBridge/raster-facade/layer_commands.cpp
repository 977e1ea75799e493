/*
 * Carries out layer commands on the session's document: queries, properties, order, merging,
 * copying and deleting. A typical edit makes sure there is a document, hands it with the History
 * to one engine routine, and turns the engine's reason or a fallback sentence into the caller's
 * error. The two dialog previews work differently: begin remembers the layer's values, update
 * writes the live layer without a History step, and revert puts the values back. Around a save,
 * pausing and resuming swap the shown and remembered values, so the file gets the state from
 * before the dialog. Layer id 0 means no layer.
 */
#include "SkiaBridge/raster-facade/layer_commands.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>
#include <set>
#include <utility>

#include "SkiaBridge/raster-facade/WexoDivuzCanvas.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/engine_command.h"
#include "SkiaBridge/raster-facade/merge_composite.h"
#include "SkiaBridge/raster-facade/layer_transforms_job.h"
#include "platform/notification_center.h"
#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/document/group_layer.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/edits/layer_via_copy.h"
#include "raster-engine/edits/paint_mask.h"
#include "raster-engine/layers/background_conversions.h"
#include "raster-engine/layers/layer_arrangement.h"
#include "raster-engine/layers/layer_deletion.h"
#include "raster-engine/layers/layer_duplication.h"
#include "raster-engine/layers/layer_merging.h"
#include "raster-engine/layers/layer_moves.h"
#include "raster-engine/layers/layer_properties.h"
#include "raster-engine/layers/layer_routines.h"
#include "raster-engine/layers/layer_tree_queries.h"
#include "raster-engine/layers/new_layers.h"

namespace skiabridge {

namespace {

// Blend codes in menu order: dissolve (1) comes after luminosity.
constexpr std::uint8_t kBlendMenuOrder[] = {0,  2,  3, 4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                            15, 16, 1, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27};
// A group keeps Pass Through as a flag apart from its blend, so newLayer and the preview never
// store this code as a layer's blend.
constexpr std::uint8_t kPassThroughCode = 27;

// Stops at the limits where a plain cast could wrap: 2^32 + 7 becomes INT_MAX, not 7.
int clamp_to_int(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); }

// A Blend If number read as an integer and held in [0, hi].
std::int32_t blend_if_number(double v, std::int32_t hi) {
  // Infinity goes to hi, minus infinity and NaN to 0, since casting them would be undefined. With
  // hi 255, 300.7 gives 255, 12.9 gives 12 and -3 gives 0.
  if (!std::isfinite(v)) return v > 0 ? hi : 0;
  return static_cast<std::int32_t>(std::clamp(std::trunc(v), 0.0, static_cast<double>(hi)));
}

// In Grayscale and RGB the merge shows what the canvas showed.
photodoc::layer_ops::CompositeFn merge_composite() { return wexo_compositor_composite; }

}  // namespace

LayerCommands::LayerCommands(RasterSession& session) : session_(session) {}

// ---- The layer tree, the active layer, New Layer and New Group ----

std::vector<WexoDivuzLayerInfo> LayerCommands::layerTree() const {
  // Stays empty without a document. The rows keep the order in which layer_tree_of lists the
  // layers.
  std::vector<WexoDivuzLayerInfo> rows;
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return rows;
  for (const photodoc::LayerInfo& info : photodoc::layer_tree_of(*doc))
    rows.push_back(WexoDivuzLayerInfo::fromInfo(info));
  return rows;
}

std::optional<WexoDivuzLayerInfo> LayerCommands::layerInfo(std::uint64_t layerId) const {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  photodoc::LayerInfo info;
  if (!doc || !photodoc::layer_info_of(*doc, layerId, info)) return std::nullopt;
  return WexoDivuzLayerInfo::fromInfo(info);
}

std::uint64_t LayerCommands::activeLayerId() const {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  return doc ? doc->active_layer : 0;
}

bool LayerCommands::activeLayerHasTransparency() const {
  photodoc::Layer* layer = session_.activeLayer();
  // The is_pixel test must come before the cast. Groups and other kinds answer false, as does a
  // pixel layer without an alpha plane.
  return layer && layer->is_pixel() && static_cast<photodoc::PixelLayer*>(layer)->alpha.has_value();
}

bool LayerCommands::activeLayerBelowIsPixel() const {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  // 0 is carried through as "nothing below", so a missing document, no active layer and no layer
  // underneath all end in false.
  std::uint64_t below = doc ? layerBelow(doc->active_layer) : 0;
  photodoc::Layer* layer = below ? doc->layers.find(below) : nullptr;
  return layer && layer->is_pixel();
}

std::uint64_t LayerCommands::layerBelow(std::uint64_t layerId) const {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  return doc && layerId ? photodoc::layer_below(*doc, layerId) : 0;
}

std::uint64_t LayerCommands::layerAbove(std::uint64_t layerId) const {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  return doc && layerId ? photodoc::layer_above(*doc, layerId) : 0;
}

std::string LayerCommands::uniqueLayerName(const std::string& base) const {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  // Without a document there are no names to clash with, so the base is returned unchanged.
  if (!doc) return base;
  return photodoc::layer_ops::unique_layer_name(*doc, base);
}

const std::vector<std::string>& LayerCommands::blendKeys() {
  // Built on the first call and kept for the life of the process, so the returned reference stays
  // valid. A key's index is its place in the menu, not its blend code: code 2 is at index 1, and
  // code 1 at index 16.
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> list;
    for (std::uint8_t code : kBlendMenuOrder) list.emplace_back(photodoc::layer_blend_entry(code).key);
    return list;
  }();
  return keys;
}

bool LayerCommands::setActiveLayer(std::uint64_t layerId) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return false;
  // Choosing the active layer again counts as success but sends no notification and asks for no
  // redraw.
  if (doc->active_layer == layerId) return true;
  // No History is handed over, so changing the active layer is not an undo step.
  if (!photodoc::set_active_layer(*doc, layerId, nullptr)) return false;
  // A mask view belongs to one layer, so it ends unless it already shows the layer just chosen.
  // This comes before notify, so that observers find the final state.
  if (session_.channelsAndMasks().maskViewLayerId() != layerId) session_.channelsAndMasks().clearMaskView();
  session_.notify();
  if (auto view = session_.boundView()) view->divuzSetNeedsRender();
  return true;
}

std::uint64_t LayerCommands::newLayer(const std::string& name, const std::string& blendKey, std::int64_t opacity,
                                      std::string* error) {
  if (!session_.requireDocument(error)) return 0;
  std::uint8_t code = 0;
  // An unknown key and Pass Through both fall back to code 0 rather than failing the command.
  if (!photodoc::blend_mode_from_key(blendKey, &code) || code == kPassThroughCode) code = 0;
  // Anything outside 0 to 254 means opaque: -1 and 300 both give 255. The lower limit is not 0
  // here, unlike in setLayerOpacity.
  std::uint8_t alpha = opacity >= 0 && opacity <= 254 ? static_cast<std::uint8_t>(opacity) : 255;
  std::string engine_error;
  std::uint64_t id = photodoc::layer_ops::new_layer(*session_.divuzDocument(), session_.history(), name, 0, true,
                                                    static_cast<photodoc::LayerBlend>(code), alpha, &engine_error);
  if (id == 0 && error) *error = engine_error.empty() ? "The layer could not be created." : engine_error;
  return id;
}

std::uint64_t LayerCommands::newGroup(const std::string& name, std::string* error) {
  if (!session_.requireDocument(error)) return 0;
  photodoc::DivuzDocument& doc = *session_.divuzDocument();
  photodoc::History& history = session_.history();
  if (doc.mode == photodoc::Mode::Bitmap || doc.mode == photodoc::Mode::Indexed) {
    if (error) *error = "This mode holds a single Background \u2014 convert the mode first.";
    return 0;
  }
  // insert_layer_step records a step of its own, so an open one is refused before the group is
  // built.
  if (history.open) {
    if (error) *error = "A History step is already open.";
    return 0;
  }
  std::uint64_t parent = 0;
  std::int32_t index = -1;
  // Sets parent and index to the place for a new layer. The insertion below uses them at once,
  // while the tree is still the one they were worked out for.
  photodoc::layer_ops::insertion_point(doc, 0, parent, index);
  auto group = std::make_unique<photodoc::GroupLayer>();
  group->name = name.empty() ? photodoc::layer_ops::unique_layer_name(doc, "Group") : name;
  group->groupOpen = true;
  // A new group starts in Pass Through, so its layers blend with what lies under the group as if
  // they were not grouped.
  group->passThrough = true;
  // Ownership of the group moves into this call, so afterwards it can be reached only through the
  // returned id.
  std::uint64_t id = photodoc::layer_ops::insert_layer_step(doc, history, std::move(group), parent, index, "New Group");
  if (id == 0 && error) *error = "The group could not be created.";
  return id;
}

// ---- Properties and Blending Options ----

bool LayerCommands::renameLayer(std::uint64_t layerId, const std::string& name, std::string* error) {
  // The lambda dereferences the document without a test and so counts on runLayerCommand to call
  // it only when there is one. The other commands of this shape below depend on the same thing.
  return session_.runLayerCommand("The layer could not be renamed.", error, [&](std::string* why) {
    return photodoc::layer_ops::rename_layer(*session_.divuzDocument(), session_.history(), layerId, name, why);
  });
}

bool LayerCommands::setLayerVisible(std::uint64_t layerId, bool visible, std::string* error) {
  return session_.runLayerCommand("Layer visibility failed.", error, [&](std::string* why) {
    return photodoc::layer_ops::set_visible(*session_.divuzDocument(), session_.history(), layerId, visible, why);
  });
}

bool LayerCommands::setLayerLocked(std::uint64_t layerId, bool locked, std::string* error) {
  return session_.runLayerCommand("Lock Layer failed.", error, [&](std::string* why) {
    return photodoc::layer_ops::set_locked(*session_.divuzDocument(), session_.history(), layerId, locked, why);
  });
}

bool LayerCommands::setLayerOpacity(std::uint64_t layerId, std::int64_t opacity, std::string* error) {
  if (!session_.requireDocument(error)) return false;
  std::string why;
  // Held to 0 to 255 before narrowing: 300 becomes 255 and -5 becomes 0. A negative number does
  // not mean "leave as it is" here, as it does in setBlendingOptionsStep.
  const auto value = static_cast<std::int32_t>(std::clamp<std::int64_t>(opacity, 0, 255));
  const bool ok = photodoc::layer_ops::set_opacity(*session_.divuzDocument(), session_.history(), layerId, value, &why);
  return engine_command_result(ok, why, "Layer Opacity failed.", error);
}

bool LayerCommands::setLayerBlendKey(std::uint64_t layerId, const std::string* blendKey, std::string* error) {
  if (!session_.requireDocument(error)) return false;
  std::uint8_t code = 0;
  // A null key is refused like an unknown one, whereas the Blending Options step takes either as
  // "no change". Pass Through is not filtered out here; its code goes on to the engine.
  if (blendKey == nullptr || !photodoc::blend_mode_from_key(*blendKey, &code))
    return platform::refuse(error, "Unknown blend mode.");
  std::string why;
  const bool ok = photodoc::layer_ops::set_blend(*session_.divuzDocument(), session_.history(), layerId, code, &why);
  return engine_command_result(ok, why, "Blending Change failed.", error);
}

bool LayerCommands::setLayerClipToBelow(std::uint64_t layerId, bool clip, std::string* error) {
  return session_.runLayerCommand("Clipping Mask failed.", error, [&](std::string* why) {
    return photodoc::layer_ops::set_clip_to_below(*session_.divuzDocument(), session_.history(), layerId, clip, why);
  });
}

bool LayerCommands::setLayerProperties(std::uint64_t layerId, const std::string* name, const std::string* blendKey,
                                       std::int64_t opacity, std::string* error) {
  // Blend If is passed as null and so keeps its values. The two texts are the name of the History
  // step and the sentence used when the engine gives no reason.
  return setBlendingOptionsStep(layerId, name, blendKey, opacity, nullptr, "Layer Properties",
                                "Layer Properties failed.", error);
}

bool LayerCommands::setBlendingOptions(std::uint64_t layerId, const std::string* blendKey, std::int64_t opacity,
                                       const std::vector<double>* blendIfValues, std::string* error,
                                       std::int64_t fillOpacity) {
  // The null name leaves the layer's name alone.
  return setBlendingOptionsStep(layerId, nullptr, blendKey, opacity, blendIfValues, "Blending Options",
                                "Blending Options failed.", error, fillOpacity);
}

// A group switched into or out of Pass Through changes its flag in the same
// step as its other properties, so one undo puts all of it back.
bool LayerCommands::setBlendingOptionsStep(std::uint64_t layerId, const std::string* name, const std::string* blendKey,
                                           std::int64_t opacity, const std::vector<double>* blendIfValues,
                                           const char* label, const char* fallback, std::string* error,
                                           std::int64_t fillOpacity) {
  if (!session_.requireDocument(error)) return false;
  photodoc::DivuzDocument& doc = *session_.divuzDocument();
  photodoc::Layer* layer = doc.layers.find(layerId);
  if (layer == nullptr) return platform::refuse(error, "Unknown layer.");
  // Starts from the layer's present values, so whatever is not given stays as it is: a null
  // pointer, an empty name, an unknown blend key, a negative number or a short list. The whole set
  // then goes to the engine in one call.
  photodoc::LayerProps props = photodoc::layer_props_of(*layer);
  if (name != nullptr && !name->empty()) props.name = *name;
  // Stays empty unless a known key is given for a group, which keeps "not asked for" apart from
  // "switch off".
  std::optional<bool> passThrough;
  std::uint8_t code = 0;
  if (blendKey != nullptr && photodoc::blend_mode_from_key(*blendKey, &code)) {
    // For a group, the Pass Through key sets the flag and keeps the stored blend, while another
    // known key clears the flag and stores that blend. For a layer that is not a group, Pass
    // Through changes nothing.
    if (layer->is_group()) passThrough = code == photodoc::kBlendPassThrough;
    if (code != photodoc::kBlendPassThrough) props.blend = static_cast<photodoc::LayerBlend>(code);
  }
  // Negative numbers are already excluded, so only the upper end needs holding before the value is
  // narrowed to 8 bits.
  if (opacity >= 0) props.opacity = static_cast<std::uint8_t>(std::min<std::int64_t>(opacity, 255));
  if (fillOpacity >= 0) props.fill = static_cast<std::uint8_t>(std::min<std::int64_t>(fillOpacity, 255));
  // Expects nine numbers: the channel, 0 to 3, then eight range stops of 0 to 255. A shorter list
  // is ignored as a whole, and numbers after the ninth are not read.
  if (blendIfValues != nullptr && blendIfValues->size() >= 9) {
    props.blend_if.channel = blend_if_number((*blendIfValues)[0], 3);
    for (std::size_t i = 0; i < 8; ++i)
      props.blend_if.ranges[i] = static_cast<std::uint8_t>(blend_if_number((*blendIfValues)[i + 1], 255));
  }
  std::string why;
  const bool ok =
      photodoc::layer_ops::set_layer_props(doc, session_.history(), layerId, props, label, &why, passThrough);
  return engine_command_result(ok, why, fallback, error);
}

std::optional<std::vector<std::int64_t>> LayerCommands::blendIfValues(std::uint64_t layerId) const {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  const photodoc::Layer* layer = doc ? doc->layers.find(layerId) : nullptr;
  if (layer == nullptr) return std::nullopt;
  // The channel comes first and the stops after it, the same layout that setBlendingOptions and
  // the preview take.
  std::vector<std::int64_t> values{layer->blend_if.channel};
  for (std::uint8_t stop : layer->blend_if.ranges) values.push_back(stop);
  return values;
}

bool LayerCommands::hasActiveBlendingOptions(std::uint64_t layerId) const {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  const photodoc::Layer* layer = doc ? doc->layers.find(layerId) : nullptr;
  return layer != nullptr && layer->blend_if.active();
}

std::int64_t LayerCommands::fillOpacity(std::uint64_t layerId) const {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  const photodoc::Layer* layer = doc ? doc->layers.find(layerId) : nullptr;
  // -1 means there is no such layer. Handed back to setBlendingOptions, it leaves the fill alone.
  return layer ? layer->fill : -1;
}

std::optional<std::uint32_t> LayerCommands::labelColor(std::uint64_t layerId) const {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  const photodoc::Layer* layer = doc && layerId ? doc->layers.find(layerId) : nullptr;
  // An empty result covers both a missing layer and a layer without a label.
  return layer ? layer->labelColor : std::nullopt;
}

bool LayerCommands::setLabelColor(std::uint64_t layerId, std::optional<std::uint32_t> rgb) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  photodoc::Layer* layer = doc && layerId ? doc->layers.find(layerId) : nullptr;
  if (!layer) return false;
  // Only the low 24 bits are stored, so 0xFF336699 becomes 0x336699.
  if (rgb) rgb = *rgb & 0xFFFFFFu;
  // Written straight to the layer: no History step is recorded and no redraw is asked for. An
  // empty value removes the label.
  layer->labelColor = rgb;
  return true;
}

// ---- The Blending Options preview ----

bool LayerCommands::beginBlendingOptionsPreview(std::uint64_t layerId) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  photodoc::Layer* layer = doc && layerId ? doc->layers.find(layerId) : nullptr;
  if (!layer) return false;
  // Beginning again overwrites the remembered values without putting the earlier layer back, so a
  // preview still armed has to be reverted first.
  boPreviewLayer_ = layerId;
  boRemembered_.blend = layer->blend;
  boRemembered_.opacity = layer->opacity;
  boRemembered_.blendIf = layer->blend_if;
  // A layer that is not a group gets true as a filler. It is never put back, because restoring
  // tests is_group first.
  boRemembered_.passThrough = !layer->is_group() || static_cast<photodoc::GroupLayer*>(layer)->passThrough;
  boRemembered_.fill = layer->fill;
  boPreviewArmed_ = true;
  return true;
}

bool LayerCommands::updateBlendingOptionsPreview(std::uint64_t layerId, const std::string* blendKey,
                                                 std::int64_t opacity, const std::vector<double>* blendIfValues,
                                                 std::int64_t fillOpacity) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  // Only the layer given to beginBlendingOptionsPreview may be changed, since for another one
  // there would be no remembered values to return to.
  if (!doc || !boPreviewArmed_ || layerId != boPreviewLayer_) return false;
  photodoc::Layer* layer = doc->layers.find(layerId);
  if (!layer) return false;
  std::uint8_t code = 0;
  // From here the live layer is written directly. An argument left out keeps what the layer shows
  // now, not what was remembered, so successive updates build on each other. The key works as in
  // setBlendingOptionsStep: for a group it also decides the Pass Through flag.
  if (blendKey && photodoc::blend_mode_from_key(*blendKey, &code)) {
    if (layer->is_group()) static_cast<photodoc::GroupLayer*>(layer)->passThrough = code == kPassThroughCode;
    if (code != kPassThroughCode) layer->blend = static_cast<photodoc::LayerBlend>(code);
  }
  if (opacity >= 0) layer->opacity = static_cast<std::uint8_t>(std::min<std::int64_t>(opacity, 255));
  if (fillOpacity >= 0) layer->fill = static_cast<std::uint8_t>(std::min<std::int64_t>(fillOpacity, 255));
  if (blendIfValues && blendIfValues->size() > 8) {
    // Cuts the fraction off and holds the number to its range before the cast, as the stops are
    // stored in 8 bits: 99.8 gives 99, 400 gives 255 and NaN gives 0.
    auto clamp_to = [](double v, double hi) {
      return static_cast<std::int32_t>(std::isfinite(v) ? std::clamp(std::trunc(v), 0.0, hi) : 0.0);
    };
    layer->blend_if.channel = clamp_to((*blendIfValues)[0], 3);
    for (std::size_t i = 0; i < 8; ++i)
      layer->blend_if.ranges[i] = static_cast<std::uint8_t>(clamp_to((*blendIfValues)[i + 1], 255));
  }
  // Announced once all fields are written, so a redraw cannot pick up a half-changed layer. The
  // bound view is optional and is asked for afresh each time.
  session_.tonal().previewDidChange();
  if (auto view = session_.boundView()) view->divuzLayerPropsDidChange();
  return true;
}

void LayerCommands::revertBlendingOptionsPreview() {
  // setBlendingOptions builds its step on the live layer, so a dialog that commits has to revert
  // first. Otherwise values that were only previewed would be taken as the layer's own.
  if (!boPreviewArmed_) return;
  // Disarmed before the layer is looked up, so a second revert does nothing and the preview ends
  // even if the layer is gone.
  boPreviewArmed_ = false;
  std::uint64_t id = boPreviewLayer_;
  boPreviewLayer_ = 0;
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (photodoc::Layer* layer = doc ? doc->layers.find(id) : nullptr) {
    layer->blend = static_cast<photodoc::LayerBlend>(boRemembered_.blend);
    layer->opacity = boRemembered_.opacity;
    layer->blend_if = boRemembered_.blendIf;
    layer->fill = boRemembered_.fill;
    if (layer->is_group()) static_cast<photodoc::GroupLayer*>(layer)->passThrough = boRemembered_.passThrough;
  }
  session_.tonal().previewDidChange();
  if (auto view = session_.boundView()) view->divuzLayerPropsDidChange();
}

void LayerCommands::swapBlendingOptions() {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  photodoc::Layer* layer = doc && boPreviewArmed_ ? doc->layers.find(boPreviewLayer_) : nullptr;
  if (!layer) return;
  // Captures what the layer shows before it is overwritten, which makes this an exchange. With
  // opacity 255 remembered and 128 shown, the first call leaves 255 in the layer and 128 in
  // memory, and the next call turns that round. The values are listed by position, so they must
  // follow the field order of BlendSettings.
  BlendSettings shown{layer->blend, layer->opacity, layer->blend_if,
                      !layer->is_group() || static_cast<photodoc::GroupLayer*>(layer)->passThrough, layer->fill};
  layer->blend = static_cast<photodoc::LayerBlend>(boRemembered_.blend);
  layer->opacity = boRemembered_.opacity;
  layer->blend_if = boRemembered_.blendIf;
  layer->fill = boRemembered_.fill;
  if (layer->is_group()) static_cast<photodoc::GroupLayer*>(layer)->passThrough = boRemembered_.passThrough;
  boRemembered_ = shown;
}

// True means the layers were swapped and the caller owes one resumePreviews. After false it must
// not call it: resuming swaps without asking whether anything was paused, so an extra call would
// put the layer and the memory the wrong way round.
bool LayerCommands::pausePreviews() {
  // Nested saves (a flat write inside an export) swap only once.
  if (!(boPreviewArmed_ || fxPreviewArmed_) || boPaused_) return false;
  // Both swaps can be called whichever preview is armed, as each does nothing when its own is not.
  swapBlendingOptions();
  swapLayerStylePreview();
  // Until the previews resume, the memory holds the previewed values, so a revert in between would
  // write those into the layer instead of the original ones.
  boPaused_ = true;
  return true;
}

void LayerCommands::resumePreviews() {
  swapBlendingOptions();
  swapLayerStylePreview();
  boPaused_ = false;
}

// Nothing is put back, because the remembered ids belong to the document that was replaced and the
// same number may name a different layer in the new one. The remembered values themselves can
// stay: they are read only while a preview is armed, and beginning one fills them again.
void LayerCommands::documentAdopted() {
  boPreviewArmed_ = false;
  boPreviewLayer_ = 0;
  fxPreviewArmed_ = false;
  fxPreviewLayer_ = 0;
}

// ---- Layer styles and their preview ----

std::optional<WexoLayerEffectsDictionary> LayerCommands::layerEffects(std::uint64_t layerId) const {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  const photodoc::Layer* layer = doc ? doc->layers.find(layerId) : nullptr;
  if (layer == nullptr) return std::nullopt;
  // A layer without effects still gets a dictionary; an empty optional means only that the layer
  // does not exist.
  return layer_effects_dictionary(layer_style_of(*layer));
}

bool LayerCommands::hasLayerEffects(std::uint64_t layerId) const {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  const photodoc::Layer* layer = doc ? doc->layers.find(layerId) : nullptr;
  return layer != nullptr && photodoc::has_layer_effects(*layer);
}

bool LayerCommands::setLayerEffects(std::uint64_t layerId, const WexoLayerEffectsDictionary& effects,
                                    const std::string* label, std::string* error) {
  if (!session_.requireDocument(error)) return false;
  photodoc::DivuzDocument& doc = *session_.divuzDocument();
  photodoc::Layer* layer = doc.layers.find(layerId);
  if (layer == nullptr) return platform::refuse(error, "Unknown layer.");
  photodoc::LayerProps props = photodoc::layer_props_of(*layer);
  // The dictionary is laid over a copy of the layer's present style. Only effects, order and
  // filters are then written back into props, so name, blend, opacity and the rest pass through
  // the step unchanged.
  LayerStyleRecord style{props.effects, props.order, props.filters};
  apply_layer_effects_dictionary(effects, style);
  props.effects = style.effects;
  props.order = std::move(style.order);
  props.filters = std::move(style.filters);
  std::string why;
  // Without a label the History step is called "Layer Style".
  const bool ok = photodoc::layer_ops::set_layer_props(doc, session_.history(), layerId, props,
                                                       label != nullptr ? *label : "Layer Style", &why);
  return engine_command_result(ok, why, "Layer Style failed.", error);
}

const std::vector<WexoFilterEffectEntry>& LayerCommands::filterEffectCatalog() {
  // Collected once, on the first call, and shared by later ones, so the reference stays valid.
  static const std::vector<WexoFilterEffectEntry> entries = filter_effect_entries();
  return entries;
}

bool LayerCommands::beginLayerStylePreview(std::uint64_t layerId) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  photodoc::Layer* layer = doc && layerId != 0 ? doc->layers.find(layerId) : nullptr;
  if (layer == nullptr) return false;
  // This preview has its own flag, layer id and memory, so it can be armed together with the
  // Blending Options one, even on a different layer.
  fxEffects0_ = layer_style_of(*layer);
  fxPreviewLayer_ = layerId;
  fxPreviewArmed_ = true;
  return true;
}

bool LayerCommands::updateLayerStylePreview(std::uint64_t layerId, const WexoLayerEffectsDictionary& effects) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!fxPreviewArmed_ || layerId != fxPreviewLayer_ || !doc) return false;
  photodoc::Layer* layer = doc->layers.find(layerId);
  if (layer == nullptr) return false;
  // The new style is worked out on a copy and compared with the current one. The layer is written
  // and redrawn only if they differ, so a dialog can send the same values again without causing a
  // render.
  const LayerStyleRecord current = layer_style_of(*layer);
  LayerStyleRecord shown = current;
  apply_layer_effects_dictionary(effects, shown);
  if (!layer_style_equal(shown, current)) {
    set_layer_style(shown, *layer);
    session_.tonal().previewDidChange();
    if (auto view = session_.boundView()) view->divuzLayerPropsDidChange();
  }
  return true;
}

void LayerCommands::revertLayerStylePreview() {
  if (!fxPreviewArmed_) return;
  // Cleared first, as in the Blending Options revert, so the preview is over even when the lookup
  // below finds no layer.
  fxPreviewArmed_ = false;
  const std::uint64_t id = fxPreviewLayer_;
  fxPreviewLayer_ = 0;
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  photodoc::Layer* layer = doc ? doc->layers.find(id) : nullptr;
  // With the layer gone or its style already equal to the remembered one, there is nothing to
  // write and no redraw is asked for.
  if (layer == nullptr || layer_style_equal(layer_style_of(*layer), fxEffects0_)) return;
  set_layer_style(fxEffects0_, *layer);
  session_.tonal().previewDidChange();
  if (auto view = session_.boundView()) view->divuzLayerPropsDidChange();
}

// Saves and snapshots write the style the layer had before the dialog.
void LayerCommands::swapLayerStylePreview() {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  photodoc::Layer* layer = doc && fxPreviewArmed_ ? doc->layers.find(fxPreviewLayer_) : nullptr;
  if (layer == nullptr) return;
  // Has to be read before the remembered style overwrites the layer. Moving it into fxEffects0_
  // completes the exchange, so a second call brings the preview back.
  LayerStyleRecord shown = layer_style_of(*layer);
  set_layer_style(fxEffects0_, *layer);
  fxEffects0_ = std::move(shown);
}

// ---- Order, groups, merging, the Background and moves ----

bool LayerCommands::runMergeCommand(const char* fallback, std::string* error,
                                    const std::function<bool(std::string*, std::string*)>& command) {
  // The command can fill two texts: a reason when it refuses, and a notice about a merge that went
  // through.
  std::string notice;
  const bool ok = session_.runLayerCommand(fallback, error, [&](std::string* why) { return command(why, &notice); });
  // Taken only after success, so a refused merge leaves the notice of the last completed one in
  // place.
  if (ok) takeMergeNotice(std::move(notice));
  return ok;
}

// Each reason is posted once per process; the last merge's stays readable.
void LayerCommands::takeMergeNotice(std::string notice) {
  // Stored before the tests below, so a repeated reason can still be read although it is not
  // posted again. An empty notice is stored as well and clears the previous one.
  mergeNotice_ = std::move(notice);
  if (mergeNotice_.empty()) return;
  // The set is shared by all sessions in the process, so it needs a lock of its own.
  static std::mutex lock;
  static std::set<std::string> told;
  {
    std::lock_guard<std::mutex> guard(lock);
    // insert() reports whether the text was new, so the test and the entry are one operation under
    // the lock. Of two merges with the same reason, one posts.
    if (!told.insert(mergeNotice_).second) return;
  }
  // Posted after the lock is released. An observer that started another merge from here would
  // otherwise wait for a mutex its own thread holds.
  platform::NotificationCenter::shared().post("WexoDivuzMergeNotice", {{"message", mergeNotice_}});
}

bool LayerCommands::moveLayer(std::uint64_t layerId, std::uint64_t parentId, std::int64_t index, std::string* error) {
  return session_.runLayerCommand("Layer Order failed.", error, [&](std::string* why) {
    return photodoc::layer_ops::move_layer_to(*session_.divuzDocument(), session_.history(), layerId, parentId,
                                              clamp_to_int(index), why);
  });
}

bool LayerCommands::bringForward(std::uint64_t layerId, std::string* error) {
  return session_.runLayerCommand("Bring Forward failed.", error, [&](std::string* why) {
    return photodoc::layer_ops::bring_forward(*session_.divuzDocument(), session_.history(), layerId, why);
  });
}

bool LayerCommands::sendBackward(std::uint64_t layerId, std::string* error) {
  return session_.runLayerCommand("Send Backward failed.", error, [&](std::string* why) {
    return photodoc::layer_ops::send_backward(*session_.divuzDocument(), session_.history(), layerId, why);
  });
}

bool LayerCommands::bringToFront(std::uint64_t layerId, std::string* error) {
  return session_.runLayerCommand("Bring to Front failed.", error, [&](std::string* why) {
    return photodoc::layer_ops::bring_to_front(*session_.divuzDocument(), session_.history(), layerId, why);
  });
}

bool LayerCommands::sendToBack(std::uint64_t layerId, std::string* error) {
  return session_.runLayerCommand("Send to Back failed.", error, [&](std::string* why) {
    return photodoc::layer_ops::send_to_back(*session_.divuzDocument(), session_.history(), layerId, why);
  });
}

std::uint64_t LayerCommands::groupLayers(const std::vector<std::uint64_t>& layerIds, const std::string& name,
                                         std::string* error) {
  if (!session_.requireDocument(error)) return 0;
  std::string why;
  const std::uint64_t id =
      photodoc::layer_ops::group_layers(*session_.divuzDocument(), session_.history(), layerIds, name, &why);
  // The engine signals failure with id 0, which is turned into a bool here to fill the error. The
  // result can be dropped, because the returned id tells the caller the same.
  engine_command_result(id != 0, why, "The layers could not be grouped.", error);
  return id;
}

bool LayerCommands::ungroup(std::uint64_t groupId, std::string* error) {
  return session_.runLayerCommand("Ungroup Layers failed.", error, [&](std::string* why) {
    return photodoc::layer_ops::ungroup(*session_.divuzDocument(), session_.history(), groupId, why);
  });
}

bool LayerCommands::mergeDown(std::uint64_t layerId, std::string* error) {
  return runMergeCommand("Merge Down failed.", error, [&](std::string* why, std::string* notice) {
    // The compositor goes in as a callback, so the engine merges with the drawing code it is
    // handed. The notice comes back beside the error text and is dealt with by runMergeCommand.
    return photodoc::layer_ops::merge_down(*session_.divuzDocument(), session_.history(), layerId, why, merge_composite(),
                                           notice);
  });
}

bool LayerCommands::mergeLayers(const std::vector<std::uint64_t>& layerIds, std::string* error) {
  return runMergeCommand("Merge Layers failed.", error, [&](std::string* why, std::string* notice) {
    return photodoc::layer_ops::merge_layers(*session_.divuzDocument(), session_.history(), layerIds, why,
                                             merge_composite(), notice);
  });
}

bool LayerCommands::mergeVisible(std::string* error) {
  return runMergeCommand("Merge Visible failed.", error, [&](std::string* why, std::string* notice) {
    return photodoc::layer_ops::merge_visible(*session_.divuzDocument(), session_.history(), why, merge_composite(),
                                              notice);
  });
}

bool LayerCommands::flatten(std::string* error) {
  return runMergeCommand("Flatten Image failed.", error, [&](std::string* why, std::string* notice) {
    return photodoc::layer_ops::flatten(*session_.divuzDocument(), session_.history(), why, merge_composite(), notice);
  });
}

bool LayerCommands::layerFromBackground(std::uint64_t layerId, std::string* error) {
  return session_.runLayerCommand("Layer From Background failed.", error, [&](std::string* why) {
    return photodoc::layer_ops::layer_from_background(*session_.divuzDocument(), session_.history(), layerId, "Layer 0",
                                                      why);
  });
}

std::uint64_t LayerCommands::layerViaCopyMovedByDx(std::int64_t dx, std::int64_t dy, bool cut,
                                                   std::uint32_t backgroundRGB, std::string* error) {
  if (!session_.requireDocument(error)) return 0;
  // Works on the active layer, not on one the caller names. If that is not a usable pixel layer,
  // the error has been filled by this call and 0 is returned.
  const std::uint64_t layerId = session_.activePixelLayerIdOrError(error);
  if (layerId == 0) return 0;
  photodoc::DivuzDocument& doc = *session_.divuzDocument();
  const auto offset = [](std::int64_t v) {
    // kMaxDocumentWidth limits the shift on both axes, in either direction, which also makes the
    // narrowing to 32 bits lossless.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -photodoc::kMaxDocumentWidth, photodoc::kMaxDocumentWidth));
  };
  // A copy of a whole layer that carries a vector mask keeps its own path.
  if (!cut && doc.selection.bounds.empty() && session_.transforms().layerMovesWithVectorMask(layerId)) {
    // With no selection and no cut the whole layer is copied, so this is a plain duplication under
    // the name "Layer Via Copy". The shift goes to duplicateInOneStep as well as to the pixel
    // copy.
    return session_.pathsJob().duplicateInOneStep(
        "Layer Via Copy", dx, dy,
        [&](photodoc::PixelTx& tx, std::vector<std::uint64_t>& ids, std::string* why) {
          const std::uint64_t id =
              photodoc::layer_ops::duplicate_layer(doc, tx, layerId, std::string(), offset(dx), offset(dy), why);
          if (id != 0) ids.push_back(id);
          return id;
        },
        "The layer could not be duplicated.", error);
  }
  std::uint8_t bytes[4] = {};
  // The colour is turned into plane values for the document's mode, using its colour table, with
  // the top byte masked off first. The array starts as zeros, so entries the conversion does not
  // set stay 0.
  photodoc::plane_color_from_rgb(doc.mode, doc.color_table, backgroundRGB & 0xFFFFFFu, bytes);
  const std::vector<std::uint8_t> fill(bytes, bytes + 4);
  std::string why;
  const std::uint64_t id =
      photodoc::layer_via_copy(doc, session_.history(), layerId, offset(dx), offset(dy), cut, &why, &fill);
  // The error is touched only on failure; a successful copy leaves the caller's string as it was.
  if (id == 0) engine_command_result(false, why, "The layer could not be created from the selection.", error);
  return id;
}

bool LayerCommands::backgroundFromLayer(std::uint64_t layerId, std::string* error) {
  // Run as a merge because the engine call takes the compositor and can leave a notice, like the
  // merge commands above.
  return runMergeCommand("Background From Layer failed.", error, [&](std::string* why, std::string* notice) {
    return photodoc::layer_ops::background_from_layer(*session_.divuzDocument(), session_.history(), layerId, why,
                                                      merge_composite(), notice);
  });
}

bool LayerCommands::moveLayerBy(std::uint64_t layerId, std::int64_t dx, std::int64_t dy, std::string* error) {
  return session_.runLayerCommand("Move failed.", error, [&](std::string* why) {
    return photodoc::layer_ops::move_layer_by(*session_.divuzDocument(), session_.history(), layerId, clamp_to_int(dx),
                                              clamp_to_int(dy), why);
  });
}

bool LayerCommands::moveMaskBy(std::uint64_t layerId, std::int64_t dx, std::int64_t dy, std::string* error) {
  return session_.runLayerCommand("The layer mask could not be moved.", error, [&](std::string* why) {
    return photodoc::layer_ops::move_mask_by(*session_.divuzDocument(), session_.history(), layerId, clamp_to_int(dx),
                                             clamp_to_int(dy), why);
  });
}

// ---- Copies and deletions ----

std::uint64_t LayerCommands::duplicateLayer(std::uint64_t layerId, const std::string* name, std::string* error) {
  if (!session_.requireDocument(error)) return 0;
  // A null name reaches the engine as an empty string, the same as in layerViaCopyMovedByDx.
  const std::string copyName = name != nullptr ? *name : std::string();
  photodoc::DivuzDocument& doc = *session_.document();
  // The lambda works in the transaction it is handed and opens no step itself, so all that
  // duplicateInOneStep adds ends up in the same undo.
  return session_.pathsJob().duplicateInOneStep(
      "Duplicate Layer", 0, 0,
      [&](photodoc::PixelTx& tx, std::vector<std::uint64_t>& ids, std::string* why) {
        const std::uint64_t id = photodoc::layer_ops::duplicate_layer(doc, tx, layerId, copyName, 0, 0, why);
        // ids tells duplicateInOneStep which layers were made. A failed copy adds nothing and
        // returns 0.
        if (id != 0) ids.push_back(id);
        return id;
      },
      "The layer could not be duplicated.", error);
}

std::uint64_t LayerCommands::duplicateAllLayers(std::string* error) {
  if (!session_.requireDocument(error)) return 0;
  photodoc::DivuzDocument& doc = *session_.document();
  return session_.pathsJob().duplicateInOneStep(
      "Duplicate All Layers", 0, 0,
      [&](photodoc::PixelTx& tx, std::vector<std::uint64_t>& ids, std::string* why) {
        // Here the engine fills ids itself, as there can be several copies.
        return photodoc::layer_ops::duplicate_all_layers(doc, tx, &ids, why);
      },
      "The layers could not be duplicated.", error);
}

bool LayerCommands::deleteLayer(std::uint64_t layerId, std::string* error) {
  if (!session_.requireDocument(error)) return false;
  photodoc::DivuzDocument& doc = *session_.document();
  // The ids are given beside the lambda, so deleteInOneStep knows which layers go, while the
  // lambda removes them within the same transaction.
  return session_.pathsJob().deleteInOneStep(
      "Delete Layer", {layerId},
      [&](photodoc::PixelTx& tx, std::string* why) { return photodoc::layer_ops::delete_layer(doc, tx, layerId, why); },
      "The layer could not be deleted.", error);
}

bool LayerCommands::deleteLayers(const std::vector<std::uint64_t>& layerIds, std::string* error) {
  if (!session_.requireDocument(error)) return false;
  photodoc::DivuzDocument& doc = *session_.document();
  const std::vector<std::uint64_t> roots = photodoc::layer_ops::delete_layer_roots(doc, layerIds);
  // If the choice comes down to one root, it runs as an ordinary deletion, and the History shows
  // "Delete Layer" and not the plural.
  if (roots.size() == 1) return deleteLayer(roots.front(), error);
  return session_.pathsJob().deleteInOneStep(
      "Delete Layers", roots,
      [&](photodoc::PixelTx& tx, std::string* why) {
        // The engine gets the ids as they were chosen, while the enclosing step is given the
        // reduced roots.
        return photodoc::layer_ops::delete_layers(doc, tx, layerIds, why);
      },
      "The layers could not be deleted.", error);
}

bool LayerCommands::deleteHiddenLayers(std::string* error) {
  if (!session_.requireDocument(error)) return false;
  photodoc::DivuzDocument& doc = *session_.document();
  const std::vector<std::uint64_t> roots = photodoc::layer_ops::hidden_layer_roots(doc);
  // Refused before a step begins, so finding nothing to delete leaves no entry in the History.
  if (roots.empty()) return platform::refuse(error, "there are no hidden layers to delete");
  return session_.pathsJob().deleteInOneStep(
      "Delete Hidden Layers", roots,
      [&](photodoc::PixelTx& tx, std::string* why) { return photodoc::layer_ops::delete_layers(doc, tx, roots, why); },
      "The hidden layers could not be deleted.", error);
}

bool LayerCommands::canDeleteHiddenLayers() const {
  const photodoc::DivuzDocument* doc = session_.document();
  // Changes nothing and answers false without a document, so it can be asked at any time to enable
  // the command.
  return doc != nullptr && photodoc::layer_ops::can_delete_hidden(*doc);
}

}  // namespace skiabridge
