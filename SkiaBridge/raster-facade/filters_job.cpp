/*
 * Connects the interface to the engine's filters: applying and repeating one filter, rendering
 * live previews, running or storing Filter Gallery chains, and answering questions about OpenFX
 * plug-ins. Filters are looked up by id in the engine's catalogue, and commands clear a running
 * preview or leave the change to the layer commands. Previews pass through previewFilter, which
 * drops repeats and limits the rate, and then renderFilterPreview, which hands planes to the
 * compositor. A gallery chain is parsed once and is either applied to the pixels or written into
 * the layer's effects. The OpenFX methods work on registry state shared by the process, reading it
 * under its mutex where they touch the plug-in lists.
 */
#include "SkiaBridge/raster-facade/filters_job.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/WexoFilterGalleryProxy.h"
#include "SkiaBridge/values/WexoOFXMessage.h"
#include "SkiaBridge/values/WexoOFXParam.h"
#include "SkiaBridge/values/WexoOFXPlugin.h"
#include "SkiaBridge/values/WexoOFXScanFailure.h"
#include "SkiaBridge/raster-facade/interface_rects.h"
#include "SkiaBridge/raster-facade/layer_effects_dictionary.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/wexoofx/message_store.h"
#include "SkiaBridge/wexoofx/param_records.h"
#include "SkiaBridge/wexoofx/plugin_scan.h"
#include "SkiaBridge/wexoofx/registry.h"
#include "SkiaBridge/wexoofx/trace.h"
#include "platform/log.h"
#include "platform/numbers.h"
#include "platform/set_error.h"
#include "platform/user_defaults.h"
#include "raster-engine/actions/json_value.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/layer.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/filters/filter_chain.h"
#include "raster-engine/layers/frequency_separation.h"
#include "raster-engine/layers/seamless_clone_layer.h"
#include "raster-engine/filters/filter_preview.h"

namespace skiabridge {

namespace {

// Allows at most 12.5 renders a second while a slider is being dragged.
constexpr double kFilterPreviewInterval = 0.08;  // seconds between CPU previews

// Writes origin and size as {{x, y}, {width, height}}. The text serves as the part of the preview
// key that tells one area from another.
std::string rect_text(const double rect[4]) {
  std::string text = "{{";
  text += platform::format_shortest(rect[0]) + ", " + platform::format_shortest(rect[1]) + "}, {";
  text += platform::format_shortest(rect[2]) + ", " + platform::format_shortest(rect[3]) + "}}";
  return text;
}

// The first enabled effect that names no catalogue filter; null when none.
const photodoc::FilterEffect* first_unknown(const std::vector<photodoc::FilterEffect>& effects) {
  // Effects that are switched off are passed over even if unknown, since they would not run. The
  // pointer refers into the given vector and is valid only as long as that is unchanged.
  for (const photodoc::FilterEffect& effect : effects)
    if (effect.on && !photodoc::filters::find_filter(effect.id)) return &effect;
  return nullptr;
}

// The caller must hold registry_mutex, as the three queries using this do; otherwise two threads
// could both see that no scan has started.
void scan_if_needed() {
  if (!wexoofx::scan_started) wexoofx::scan_plugins();
}

}  // namespace

FiltersJob::FiltersJob(RasterSession& session) : session_(session) {}

// ---- The catalogue, applying and Last Filter ----

const std::vector<photodoc::filters::FilterSpec>& FiltersJob::filterRegistry() {
  return photodoc::filters::effect_catalog();
}

const photodoc::filters::FilterSpec* FiltersJob::filterSpec(const std::string& filterId) {
  return photodoc::filters::find_filter(filterId);
}

// Returns a copy, so the caller may keep or change it without touching the catalogue entry that
// filterSpec points to.
std::optional<photodoc::filters::FilterSpec> FiltersJob::documentFilterSpec(const std::string& filterId) const {
  const photodoc::filters::FilterSpec* spec = photodoc::filters::find_filter(filterId);
  if (!spec) return std::nullopt;
  return *spec;
}

// Checks document, filter and mode, converts the arguments, and only then asks for the layer. The
// filter is remembered for Last Filter after the engine has succeeded, never on a refusal.
bool FiltersJob::applyFilter(const std::string& filterId, const WexoFilterArgsDictionary& args, std::string* error) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) {
    platform::set_error(error, "There is no raster document.");
    return false;
  }
  const photodoc::filters::FilterSpec* spec = photodoc::filters::find_filter(filterId);
  if (!spec) {
    platform::set_error(error, "Unknown filter.");
    return false;
  }
  if (!photodoc::filters::mode_supports_filters(doc->mode)) {
    platform::set_error(error, "Filters are not available in Bitmap or Indexed Color mode.");
    return false;
  }
  // Comes before the layer is looked up, so the preview is gone even if no pixel layer turns out
  // to be active.
  session_.tonal().clearPreview();
  photodoc::filters::FilterArgs converted = convertFilterArgs(*spec, args, doc);
  std::uint64_t layer_id = session_.activePixelLayerIdOrError(error);
  if (layer_id == 0) return false;
  std::string engine_error;
  if (!photodoc::filters::apply_filter(*doc, session_.history(), layer_id, spec->id, converted, &engine_error)) {
    platform::set_error(error, engine_error.empty() ? "The filter could not be applied." : engine_error.c_str());
    return false;
  }
  // A failed filter returns above, which leaves the previous Last Filter in place.
  lastFilter_.filter_id = spec->id;
  // The converted arguments are moved only now, after the engine has used them. The caller's own
  // form is kept beside them in lastFilterArgs_.
  lastFilter_.args = std::move(converted);
  lastFilterArgs_ = args;
  hasLastFilter_ = true;
  return true;
}

std::string FiltersJob::lastFilterLabel() const {
  // Null tells the label function that no filter has been applied yet; an empty id is the mark for
  // that throughout this class.
  return photodoc::filters::last_filter_label(lastFilter_.filter_id.empty() ? nullptr : &lastFilter_.filter_id);
}

// Runs the stored filter on whichever pixel layer is active now, with the arguments as they were
// converted the first time. The stored record is not changed.
bool FiltersJob::applyLastFilter(std::string* error) {
  if (lastFilter_.filter_id.empty()) {
    platform::set_error(error, "No filter has been applied yet.");
    return false;
  }
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) {
    platform::set_error(error, "There is no raster document.");
    return false;
  }
  session_.tonal().clearPreview();
  std::uint64_t layer_id = session_.activePixelLayerIdOrError(error);
  if (layer_id == 0) return false;
  std::string engine_error;
  if (!photodoc::filters::apply_last_filter(*doc, session_.history(), layer_id, lastFilter_, &engine_error)) {
    platform::set_error(error, engine_error.empty() ? "The filter could not be applied." : engine_error.c_str());
    return false;
  }
  return true;
}

// ---- The live preview ----

double FiltersJob::previewNow() const {
  // A clock set from outside takes precedence. Otherwise the steady clock is used, because only
  // differences count and a change of the system time must not stretch or skip the interval.
  if (previewClock_) return previewClock_();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Cancelling the timer keeps a held-back request from bringing the preview up again after it has
// ended. Clearing the key makes the next request render even if it equals the last one.
void FiltersJob::endPreview() {
  pendingPreviewTimer_.cancel();
  pendingPreview_ = {};
  lastPreviewKey_.clear();
}

// True means the asked-for preview is on screen. False means it was declined or held back, so
// false does not rule out that it appears a moment later.
bool FiltersJob::previewFilter(const std::string& filterId, const WexoFilterArgsDictionary& args, double x, double y,
                               double width, double height) {
  // Previews exist for layer pixels only, so a targeted mask or channel declines. The null error
  // keeps this silent while a dialog is open.
  if (session_.channelsAndMasks().activePaintTarget() != 0 || session_.activePixelLayerIdOrError(nullptr) == 0) return false;
  photodoc::RasterCompositor* compositor = session_.tonal().boundCompositor();
  const photodoc::filters::FilterSpec* spec = photodoc::filters::find_filter(filterId);
  if (!compositor || !spec || !photodoc::filters::mode_supports_filters(session_.divuzDocument()->mode)) return false;

  // No shader program exists here: the shader road always declines, so any
  // shader preview goes and the CPU road renders.
  compositor->clear_filter_preview();
  double rect[4] = {x, y, width, height};
  // Filter, arguments and area together identify a request; a change in any of them leads to a new
  // render.
  std::string key = filterId + "|" + describeFilterArgs(args) + "|" + rect_text(rect);
  // An equal key is not enough: if the preview has been cleared in the meantime, the same request
  // must be rendered again.
  if (key == lastPreviewKey_ && session_.tonal().previewArmed()) return true;
  double now = previewNow();
  double since = now - lastPreviewAt_;
  if (since < kFilterPreviewInterval) {
    // Held back, but the newest request is rendered when the interval ends,
    // so the preview always settles on the last values asked for.
    pendingPreview_ = {filterId, args, {x, y, width, height}};
    // Rounded up so that the timer does not fire before the interval is over: with 0.0755 seconds
    // passed, 4.5 ms remain and the wait is 5 ms.
    auto remaining = std::chrono::milliseconds(
        static_cast<std::int64_t>(std::ceil((kFilterPreviewInterval - since) * 1000.0)));
    // The timer holds the session weakly, so a waiting preview neither keeps a closed session
    // alive nor reaches into a destroyed one.
    std::weak_ptr<RasterSession> weak = session_.weak_from_this();
    pendingPreviewTimer_ = platform::Timer::once(remaining, [weak] {
      auto model = weak.lock();
      if (!model) return;
      FiltersJob& job = model->filters();
      if (job.pendingPreview_.filterId.empty()) return;
      // The request is taken out and the member emptied before the call, because previewFilter
      // writes the same member. The call repeats every check, so a filter or layer that is no
      // longer available declines.
      PendingPreview pending = std::move(job.pendingPreview_);
      job.pendingPreview_ = {};
      job.previewFilter(pending.filterId, pending.args, pending.rect[0], pending.rect[1], pending.rect[2],
                        pending.rect[3]);
    });
    return false;
  }
  // A request rendered now replaces an older one still waiting, which would otherwise be drawn
  // over it later.
  pendingPreviewTimer_.cancel();
  pendingPreview_ = {};
  // Time and key are recorded before rendering, so a render that fails also uses up its interval
  // and cannot be retried in a tight loop.
  lastPreviewAt_ = now;
  lastPreviewKey_ = key;
  return renderFilterPreview(spec->id, args, rect);
}

// Looks up compositor, filter and layer itself instead of taking them from previewFilter, then
// computes the planes and shows them. The document's pixels are not replaced; the result goes to
// the compositor as preview planes.
bool FiltersJob::renderFilterPreview(const std::string& filterId, const WexoFilterArgsDictionary& args,
                                     const double rect[4]) {
  photodoc::RasterCompositor* compositor = session_.tonal().boundCompositor();
  const photodoc::filters::FilterSpec* spec = photodoc::filters::find_filter(filterId);
  std::uint64_t layer_id = session_.activePixelLayerIdOrError(nullptr);
  if (!compositor || !spec || layer_id == 0) return false;
  photodoc::DivuzDocument& doc = *session_.divuzDocument();
  photodoc::IRect area = irect_from_interface(rect[0], rect[1], rect[2], rect[3]);
  // An empty area stands for the whole canvas; the order is top, left, bottom, right.
  if (area.empty()) area = {0, 0, doc.height, doc.width};
  photodoc::filters::FilterArgs converted = convertFilterArgs(*spec, args, &doc);
  std::vector<photodoc::Plane8> planes;
  std::optional<photodoc::Plane8> alpha;
  photodoc::IRect covered;
  // The engine reports in covered which area the planes belong to, and that area, not the
  // requested one, is used from here on.
  if (!photodoc::filters::preview_into(doc, layer_id, spec->id, converted, area, planes, alpha, nullptr, &covered))
    return false;
  std::vector<const photodoc::Plane8*> pointers;
  // These pointers refer to the local planes, which is why the vector must not grow after this
  // loop.
  for (const photodoc::Plane8& plane : planes) pointers.push_back(&plane);
  // The compositor's generation is compared before and after, since the call's own result is not
  // used: an unchanged number means no preview was installed.
  std::uint64_t before = compositor->generation();
  compositor->set_preview_planes(layer_id, covered, doc.mode, &doc.color_table, pointers, alpha ? &*alpha : nullptr);
  if (compositor->generation() == before) return false;
  session_.tonal().notePreviewShown();
  if (session_.filterPreviewInstalled) {
    // The compositor received alpha as a separate argument, but the listener gets it as the last
    // pointer, after the colour planes. The planes are freed when this method returns, so the
    // listener must copy what it wants to keep.
    if (alpha) pointers.push_back(&*alpha);
    session_.filterPreviewInstalled(covered, pointers);
  }
  return true;
}

// ---- The Filter Gallery ----

std::vector<photodoc::FilterEffect> FiltersJob::parseFilterChain(const nlohmann::json& chain) {
  // Anything but an array gives an empty chain, as does text that the engine's parser rejects. The
  // detour through text is needed because the engine reads its own JSON type.
  if (!chain.is_array()) return {};
  // The gallery and scripts write "enabled" as a boolean; the parser reads
  // numbers, so a switched-off effect would run.
  nlohmann::json entries = chain;
  // Works on a copy, so the caller's chain keeps its booleans. Entries that are not objects are
  // left for the parser to judge.
  for (nlohmann::json& entry : entries) {
    if (!entry.is_object()) continue;
    auto enabled = entry.find("enabled");
    if (enabled != entry.end() && enabled->is_boolean()) *enabled = enabled->get<bool>() ? 1 : 0;
  }
  // The replace handler swaps invalid UTF-8 for a replacement character; with the default handler,
  // dump would throw on a bad string from a script.
  const std::string text = entries.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  photodoc::json::JsonValue value;
  if (!photodoc::json::parse_json_document(text, &value)) return {};
  return parse_filter_chain(value);
}

const std::vector<const photodoc::filters::FilterSpec*>& FiltersJob::filterGalleryRegistry() {
  // Built once on first use and kept for the life of the process; the language makes this first
  // run safe across threads.
  static const std::vector<const photodoc::filters::FilterSpec*> registry = [] {
    std::vector<const photodoc::filters::FilterSpec*> out;
    // A tile whose filter has no kernel would spin for ever.
    for (const photodoc::filters::FilterSpec* spec : photodoc::filters::gallery_filters())
      if (spec && filterSpec(spec->id) && photodoc::filters::has_kernel(spec->id)) out.push_back(filterSpec(spec->id));
    return out;
  }();
  return registry;
}

// The common gate of the gallery commands. The first condition that fails sets the sentence, and
// the pointer returned belongs to the document, not to the caller.
photodoc::PixelLayer* FiltersJob::galleryTargetLayer(std::string* error) const {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) {
    platform::set_error(error, "There is no raster document.");
    return nullptr;
  }
  if (!photodoc::filters::mode_supports_filters(doc->mode)) {
    platform::set_error(error, "Filters are not available in Bitmap or Indexed Color mode.");
    return nullptr;
  }
  if (session_.channelsAndMasks().activePaintTarget() != 0) {
    platform::set_error(error,
                        "The Filter Gallery works on a layer's pixels: target the layer, not its mask or channel.");
    return nullptr;
  }
  photodoc::Layer* layer = session_.activeLayer();
  // The type is tested before the static cast, and a pixel layer without planes is refused like
  // any other layer, since there is nothing to filter.
  auto* pixels = layer && layer->is_pixel() ? static_cast<photodoc::PixelLayer*>(layer) : nullptr;
  if (!pixels || pixels->planes.empty()) {
    platform::set_error(error, "Select a pixel layer first.");
    return nullptr;
  }
  return pixels;
}

// Gives null when no layer qualifies and reports no reason, because the error is not asked for
// here.
std::shared_ptr<WexoFilterGalleryProxy> FiltersJob::filterGalleryProxyWithMaxDim(std::int64_t maxDim) const {
  photodoc::PixelLayer* layer = galleryTargetLayer(nullptr);
  if (!layer) return nullptr;
  return WexoFilterGalleryProxy::initWithDocument(*session_.divuzDocument(), *layer, maxDim);
}

// Returns the id of the new group, so 0 serves as the failure value and goes with a sentence in
// the error.
std::uint64_t FiltersJob::frequencySeparation(double radius, std::int32_t method, std::string* error) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) {
    platform::set_error(error, "There is no raster document.");
    return 0;
  }
  session_.tonal().clearPreview();
  std::string why;
  const std::uint64_t group = photodoc::layer_ops::frequency_separation(*doc, session_.history(), radius, method, &why);
  if (group == 0) platform::set_error(error, why.empty() ? std::string("Frequency Separation failed.") : why);
  return group;
}

bool FiltersJob::seamlessClone(std::int32_t mode, std::string* error) {
  if (!session_.requireDocument(error)) return false;
  session_.tonal().clearPreview();
  std::string why;
  if (photodoc::layer_ops::seamless_clone(*session_.divuzDocument(), session_.history(), mode, &why)) return true;
  platform::set_error(error, why.empty() ? std::string("Seamless Clone failed.") : why);
  return false;
}

bool FiltersJob::canSeamlessClone() const {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  return doc != nullptr && photodoc::layer_ops::seamless_clone_has_target(*doc);
}

// Applies the chain to the pixels under one label, in contrast to addSmartFilterChain, which
// stores it as layer effects. Effects that are switched off are passed along with their flag.
bool FiltersJob::applyFilterChain(const nlohmann::json& chain, const std::string& label, std::string* error) {
  photodoc::PixelLayer* layer = galleryTargetLayer(error);
  if (!layer) return false;
  session_.tonal().clearPreview();
  const std::vector<photodoc::FilterEffect> effects = parseFilterChain(chain);
  std::string why;
  const bool ok = photodoc::filters::apply_filter_chain(*session_.divuzDocument(), session_.history(), layer->id,
                                                        effects, label.empty() ? "Filter Gallery" : label, &why);
  if (!ok) platform::set_error(error, why.empty() ? std::string("The Filter Gallery could not be applied.") : why);
  return ok;
}

// Stores the chain as filter effects behind those the layer already has. All checks come first,
// the changes go into a copy of the effects dictionary, and a single setLayerEffects call commits
// it, so a refusal leaves the layer as it was.
bool FiltersJob::addSmartFilterChain(const nlohmann::json& chain, std::string* error) {
  photodoc::PixelLayer* layer = galleryTargetLayer(error);
  if (!layer) return false;
  const std::vector<photodoc::FilterEffect> effects = parseFilterChain(chain);
  // One unknown enabled filter refuses the whole chain. The loop below depends on this, as it
  // reads psCommand from the lookup without a null test.
  if (const photodoc::FilterEffect* unknown = first_unknown(effects)) {
    platform::set_error(error, "The Filter Gallery has no filter \u201C" + unknown->id + "\u201D.");
    return false;
  }
  // These pointers refer into effects, which must stay unchanged until the entries have been
  // written.
  std::vector<const photodoc::FilterEffect*> kept;
  for (const photodoc::FilterEffect& effect : effects)
    if (effect.on) kept.push_back(&effect);
  if (kept.empty()) {
    platform::set_error(error, "Nothing to add: every effect of the gallery is switched off.");
    return false;
  }
  WexoLayerEffectsDictionary d = session_.layers().layerEffects(layer->id).value_or(WexoLayerEffectsDictionary{});
  std::int64_t first = 0;
  // New entries are numbered from the existing count, with a missing or negative count taken as 0.
  // With flt.n at 2 and two kept effects, flt.2 and flt.3 are written and flt.n becomes 4.
  if (auto n = effect_integer(d, "flt.n")) first = std::max<std::int64_t>(0, *n);
  const auto count = first + static_cast<std::int64_t>(kept.size());
  // The limit applies to old and new effects together and is tested before the dictionary is
  // changed.
  if (count > kMaxFilterEffects) {
    platform::set_error(error, "A layer holds at most " + std::to_string(kMaxFilterEffects) + " filter effects.");
    return false;
  }
  for (std::size_t k = 0; k < kept.size(); ++k) {
    const photodoc::FilterEffect& effect = *kept[k];
    const std::string prefix = "flt." + std::to_string(first + static_cast<std::int64_t>(k)) + ".";
    d[prefix + "on"] = true;
    d[prefix + "ps"] = photodoc::filters::find_filter(effect.id)->psCommand;
    d[prefix + "id"] = effect.id;
    for (const auto& [name, value] : effect.params) d[prefix + "v." + name] = value;
  }
  d["flt.n"] = static_cast<std::int32_t>(count);

  std::vector<std::int32_t> stored;
  if (auto n = effect_integer(d, "ord.n")) {
    // The stored length is clamped so that a damaged count cannot make the loop run on; numbers
    // missing in between are skipped.
    const std::int64_t length = std::clamp<std::int64_t>(*n, 0, 4096);
    for (std::int64_t k = 0; k < length; ++k)
      if (auto entry = effect_integer(d, "ord." + std::to_string(k))) stored.push_back(static_cast<std::int32_t>(*entry));
  }
  // Normalised with the old filter count, so the order covers just the effects present so far and
  // the new ones can be placed by hand.
  std::vector<std::int32_t> order = photodoc::normalize_effect_order(stored, static_cast<std::int32_t>(first));
  // Finds the first entry that is a filter effect or has id 9; the new ids go right before it, or
  // at the end when there is none.
  auto at = std::find_if(order.begin(), order.end(),
                         [](std::int32_t id) { return id >= photodoc::kFirstFilterEffectId || id == 9; });
  std::vector<std::int32_t> added;
  // Counts down, so the last effect of the chain comes first in the order. With first 2 and count
  // 4, the base id plus 3 precedes the base id plus 2.
  for (std::int64_t i = count - 1; i >= first; --i)
    added.push_back(photodoc::kFirstFilterEffectId + static_cast<std::int32_t>(i));
  order.insert(at, added.begin(), added.end());
  // All old ord. keys go before the list is rewritten, so none survives from an earlier numbering.
  // Erasing returns the next position, which keeps the loop valid.
  for (auto it = d.begin(); it != d.end();) it = it->first.starts_with("ord.") ? d.erase(it) : std::next(it);
  d["ord.n"] = static_cast<std::int32_t>(order.size());
  for (std::size_t k = 0; k < order.size(); ++k) d["ord." + std::to_string(k)] = order[k];

  const std::string label = "Filter Gallery";
  return session_.layers().setLayerEffects(layer->id, d, &label, error);
}

// ---- The OpenFX host ----

std::string FiltersJob::scanOFXPlugins() {
  // Scans each time it is called, unlike the queries below, and keeps the lock until the count for
  // the log has been read.
  std::lock_guard lock(wexoofx::registry_mutex);
  std::string report = wexoofx::scan_plugins();
  platform::log(platform::LogLevel::Default, "",
                "[OFX] scan finished: " + std::to_string(wexoofx::found_plugins.size()) +
                    " plug-in(s) ready to render");
  return report;
}

// Returns copies, so the list stays usable after the lock is released, even if a later scan
// rebuilds the registry.
std::vector<WexoOFXPlugin> FiltersJob::ofxPlugins() {
  std::lock_guard lock(wexoofx::registry_mutex);
  scan_if_needed();
  std::vector<WexoOFXPlugin> plugins;
  for (const auto& found : wexoofx::found_plugins)
    if (wexoofx::unusable_reason(found.identifier, found.fingerprint).empty())
      plugins.push_back({found.identifier, found.label, found.grouping, found.version, found.bundle_path});
  return plugins;
}

std::vector<WexoOFXScanFailure> FiltersJob::ofxScanFailures() {
  std::lock_guard lock(wexoofx::registry_mutex);
  scan_if_needed();
  std::vector<WexoOFXScanFailure> failures;
  for (const auto& failure : wexoofx::scan_failures)
    failures.push_back({failure.name, failure.bundle_path, failure.reason});
  return failures;
}

// Takes no lock, so the interface can ask while a scan holds the registry mutex for a long time.
bool FiltersJob::ofxScanHasRun() { return wexoofx::scan_has_run.load(); }

std::vector<std::string> FiltersJob::ofxUnusablePluginIdentifiers() {
  // Joins the identifiers known to the running process with the keys stored in the user defaults.
  // The set removes duplicates and returns them sorted.
  std::set<std::string> ids = wexoofx::unusable_identifiers();
  nlohmann::json verdicts = platform::UserDefaults::shared().get_json("WexoOFXUnusableVerdicts");
  // A missing or malformed setting is not an object and adds nothing.
  if (verdicts.is_object())
    for (const auto& [key, value] : verdicts.items()) ids.insert(key);
  return {ids.begin(), ids.end()};
}

std::uint64_t FiltersJob::ofxMessageSerial() {
  // Messages have a mutex of their own, so reading the serial does not wait for a plug-in scan.
  std::lock_guard lock(wexoofx::message_mutex);
  return wexoofx::message_serial;
}

std::vector<WexoOFXMessage> FiltersJob::ofxMessagesForPlugin(const std::string& identifier, std::uint64_t since) {
  std::vector<WexoOFXMessage> messages;
  for (const auto& record : wexoofx::messages_since(identifier, since))
    messages.push_back({record.plugin_id, record.type, record.message_id, record.text, record.persistent,
                        record.serial});
  return messages;
}

std::vector<WexoOFXParam> FiltersJob::ofxParametersForPlugin(const std::string& identifier) {
  // Returns before the lock, so an empty identifier cannot start a scan.
  if (identifier.empty()) return {};
  std::lock_guard lock(wexoofx::registry_mutex);
  scan_if_needed();
  // The pointer leads into the registry, so the lock must be held until the parameters have been
  // converted into records of their own.
  const wexoofx::FoundPlugin* found = wexoofx::find_plugin(identifier);
  // A plug-in can be found and still have no descriptor; it then reports no parameters.
  if (!found || !found->descriptor) return {};
  return wexoofx::param_records(found->descriptor->param_set.params, false);
}

void FiltersJob::setOFXTraceEnabled(bool enabled) { wexoofx::set_trace_enabled(enabled); }

bool FiltersJob::ofxTraceEnabled() {
  // The switch is read again before each answer, so the flag returned is not one left over from an
  // earlier reading.
  wexoofx::read_trace_switch();
  return wexoofx::trace_enabled;
}

std::string FiltersJob::ofxTraceLogDirectory() { return wexoofx::trace_folder().string(); }

void FiltersJob::setOFXHostLog(std::function<void(const std::string&)> block) {
  wexoofx::set_host_log(std::move(block));
}

}  // namespace skiabridge
