// The engine's pattern, marker and filter commands, and the object and
// effect commands of the Object and Effect menus: blends, crop marks,
// Expand Appearance, Flatten Transparency, the distortions and the type on a
// path options.

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/effects.h"
#include "SkiaBridge/vector-facade/path_edits.h"
#include "SkiaBridge/vector-facade/patterns.h"
#include "SkiaBridge/vector-facade/structure.h"
#include "SkiaBridge/vector-facade/text.h"

namespace brenlow {

namespace {

using json = nlohmann::json;
using skiabridge::WexoSkiaModel;
using Nids = std::vector<std::string>;

// More ridges than this per segment draw nothing a user can tell apart.
constexpr std::int64_t kMaxZigZagRidges = 1000;

// Guards the numeric commands below: one NaN or infinity makes them return 0 before a selection
// command is started.
bool all_finite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

std::string text_of(const json& request, const char* key, std::string fallback) {
  const auto it = request.find(key);
  // The type is checked before get(), which would throw on a mismatch, so a number under a text
  // key gives the fallback.
  return it != request.end() && it->is_string() ? it->get<std::string>() : fallback;
}

double number_of(const json& request, const char* key, double fallback) {
  const auto it = request.find(key);
  // A number written as text, such as "12", is not converted and gives the fallback.
  return it != request.end() && it->is_number() ? it->get<double>() : fallback;
}

// A number's truth (not 0), else a Boolean, else false.
bool dictionary_bool(const json& settings, const char* key) {
  // So 1 and true give true, 0 and a missing key give false, and the text "true" also gives false.
  const auto it = settings.find(key);
  if (it == settings.end()) return false;
  if (it->is_number()) return it->get<double>() != 0;
  return it->is_boolean() && it->get<bool>();
}

// A list of at least one list, each holding only texts.
bool is_children_list(const json& children) {
  // An empty outer list is refused, but [[]] passes, because an inner list without entries has no
  // entry that is not a text.
  if (!children.is_array() || children.empty()) return false;
  return std::all_of(children.begin(), children.end(), [](const json& child) {
    return child.is_array() &&
           std::all_of(child.begin(), child.end(), [](const json& entry) { return entry.is_string(); });
  });
}

}  // namespace

// ---- Patterns, markers and filters ----

void WexoSkiaEngine::js_set_pattern_fill_a(const json& request) {
  if (!request.is_object()) return;
  const std::string target = text_of(request, "target", "fill");
  const auto children = request.find("children");
  // Well-formed children take precedence over the tile keys. Children of the wrong shape are not
  // an error: the request falls through to the tile form below.
  if (children != request.end() && is_children_list(*children)) {
    const double cell_w = number_of(request, "cellW", 0), cell_h = number_of(request, "cellH", 0);
    const std::string transform = text_of(request, "patternTransform", "");
    const std::string defs = text_of(request, "defs", "");
    // Everything is captured by reference, and `children` points into the caller's request, so the
    // command has to run before this method returns.
    runSelectionCommand([&](WexoSkiaModel& m, const Nids& nids) {
      return m.patterns().setPatternChildren(*children, nids, target, cell_w, cell_h, transform, defs);
    });
    return;
  }
  // Each key has a default, so an empty object asks for black "dots" of size 12 on the fill, with
  // no background or link.
  const std::string tile = text_of(request, "tile", "dots");
  const std::string color = text_of(request, "color", "#000000");
  const std::string background = text_of(request, "background", "");
  const std::string href = text_of(request, "href", "");
  const double size = number_of(request, "size", 12);
  const double width = number_of(request, "width", 0), height = number_of(request, "height", 0);
  runSelectionCommand([&](WexoSkiaModel& m, const Nids& nids) {
    return m.patterns().setPattern(nids, target, tile, color, background, size, href, width, height);
  });
}

void WexoSkiaEngine::js_set_marker_a(std::string_view pos, std::string_view type) {
  runSelectionCommand(
      [&](WexoSkiaModel& m, const Nids& nids) { return m.effects().setMarker(nids, pos, type, -1.0); });
}

void WexoSkiaEngine::js_set_marker_scale_a(double percent) {
  runSelectionCommand([&](WexoSkiaModel& m, const Nids& nids) { return m.effects().setMarkerScale(nids, percent); });
}

void WexoSkiaEngine::js_change_blur_a(double deviation) {
  runSelectionCommand([&](WexoSkiaModel& m, const Nids& nids) { return m.effects().setBlur(nids, deviation); });
}

bool WexoSkiaEngine::js_set_image_filter_a(const json& settings) {
  // Settings that are not an object are treated as an empty one, so the command still runs, with
  // each flag false and each number 0.
  const json values = settings.is_object() ? settings : json::object();
  return runSelectionCommand([&](WexoSkiaModel& m, const Nids& nids) {
    // The whole set is sent each time, not merged with earlier values here: {"blur": 2} also sends
    // brightness, contrast and saturation as 0 and the flags as false.
    return m.effects().imageFilter(nids, dictionary_bool(values, "grayscale"), dictionary_bool(values, "sepia"),
                                   dictionary_bool(values, "invert"), number_of(values, "brightness", 0),
                                   number_of(values, "contrast", 0), number_of(values, "saturation", 0),
                                   number_of(values, "blur", 0), dictionary_bool(values, "remove"));
  });
}

json WexoSkiaEngine::js_get_image_filter_a() {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return json::object();
  // The selection is not checked first, so the effects job is also asked when nothing is selected.
  return native_model->effects().imageFilterSettings(native_model->masterSelectionNids());
}

std::optional<json> WexoSkiaEngine::js_define_pattern_a() {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return std::nullopt;
  Nids ids = native_model->masterSelectionNids();
  // As when defining a brush, an empty selection leads to seeding nids and reading again, and
  // whatever results is passed on.
  if (ids.empty()) {
    native_model->masterSeedUnmarkedNids();
    ids = native_model->masterSelectionNids();
  }
  const std::optional<std::string> text = native_model->patterns().definePatternJSON(ids);
  if (!text) return std::nullopt;
  // Malformed text gives a discarded value, not an exception, and is refused by the object check
  // along with arrays and plain values.
  json parsed = json::parse(*text, nullptr, false);
  if (!parsed.is_object()) return std::nullopt;
  return parsed;
}

// ---- Object and effect commands ----
//
// A change selects what the master answered.

std::int64_t WexoSkiaEngine::js_blend_make_a(std::int64_t steps) {
  // Uses the variant that returns the nids instead of a Boolean, because those nids become the new
  // selection.
  const Nids made =
      runSelectionCommandNids([=](WexoSkiaModel& m, const Nids& nids) { return m.structure().blendMake(nids, steps); });
  if (made.empty()) return 0;
  if (onApplySelectionNids) onApplySelectionNids(made);
  // The answer is the step count that was asked for, not the number of objects made and not a
  // value read back from the master.
  return steps;
}

std::int64_t WexoSkiaEngine::js_blend_set_steps_a(std::int64_t steps) {
  // Keeps the same contract as js_blend_make_a: 0 if the master answered no nids, otherwise the
  // requested count.
  const Nids made = runSelectionCommandNids(
      [=](WexoSkiaModel& m, const Nids& nids) { return m.structure().blendSetSteps(nids, steps); });
  if (made.empty()) return 0;
  if (onApplySelectionNids) onApplySelectionNids(made);
  return steps;
}

std::int64_t WexoSkiaEngine::js_blend_release_a() {
  const Nids made =
      runSelectionCommandNids([](WexoSkiaModel& m, const Nids& nids) { return m.structure().blendRelease(nids); });
  // An empty answer leaves the selection alone, so a release that did nothing does not deselect
  // the artwork.
  if (!made.empty() && onApplySelectionNids) onApplySelectionNids(made);
  return static_cast<std::int64_t>(made.size());
}

WexoSkiaEngine::BlendCaps WexoSkiaEngine::js_blend_caps_a() {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return {};
  const Nids selection = native_model->masterSelectionNids();
  // With nothing selected the defaults are returned and the structure job is not asked.
  if (selection.empty()) return {};
  const skiabridge::VectorStructure::BlendCaps caps = native_model->structure().blendCaps(selection);
  // The bridge's struct is copied into the engine's own by position, so the order here has to
  // follow that of the engine's fields.
  return {caps.make, caps.release, caps.steps};
}

std::int64_t WexoSkiaEngine::js_expand_appearance_a() {
  const Nids made =
      runSelectionCommandNids([](WexoSkiaModel& m, const Nids& nids) { return m.structure().expandAppearance(nids); });
  if (!made.empty() && onApplySelectionNids) onApplySelectionNids(made);
  // Counts the nids the master answered, which may differ from the number of objects selected
  // before.
  return static_cast<std::int64_t>(made.size());
}

bool WexoSkiaEngine::js_can_expand_appearance_a() {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return false;
  const Nids selection = native_model->masterSelectionNids();
  // The emptiness test comes first and keeps the structure job from being asked about nothing.
  return !selection.empty() && native_model->structure().canExpandAppearance(selection);
}

bool WexoSkiaEngine::js_crop_marks_make_a() {
  // Only whether anything was made is used; unlike the blend commands, this one does not pass the
  // new nids on as the selection.
  return !runSelectionCommandNids([](WexoSkiaModel& m, const Nids& nids) { return m.structure().cropMarksMake(nids); })
              .empty();
}

bool WexoSkiaEngine::js_crop_marks_release_a() {
  // Runs on the document and needs no selection. The follow-up reads the selection when it is
  // called, not when the lambda is made, so it mirrors the state after the release.
  return runDocumentCommand([](WexoSkiaModel& m) { return m.structure().cropMarksRelease(); },
                            [this] { mirrorMasterToPage(native_model->masterSelectionNids()); });
}

WexoSkiaEngine::CropMarkCaps WexoSkiaEngine::js_crop_marks_caps_a() {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return {};
  // Unlike js_blend_caps_a, this asks the job even for an empty selection, since releasing crop
  // marks does not depend on one.
  const skiabridge::VectorStructure::Caps caps =
      native_model->structure().cropMarksCaps(native_model->masterSelectionNids());
  return {caps.make, caps.release};
}

bool WexoSkiaEngine::js_flatten_transparency_a(std::optional<std::string_view> background) {
  // The optional background is handed over as it is, so the case of no background is left to the
  // structure job.
  return runSelectionCommand([&](WexoSkiaModel& m, const Nids& nids) {
    return m.structure().flattenTransparency(nids, background);
  });
}

bool WexoSkiaEngine::js_can_flatten_transparency_a() {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return false;
  const Nids selection = native_model->masterSelectionNids();
  return !selection.empty() && native_model->structure().canFlattenTransparency(selection);
}

std::optional<WexoSkiaEngine::MosaicTarget> WexoSkiaEngine::js_mosaic_target_a() {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return std::nullopt;
  const Nids selection = native_model->masterSelectionNids();
  if (selection.empty()) return std::nullopt;
  // No master, no selection and no target in the selection all give the same empty answer, so a
  // caller cannot tell them apart.
  const std::optional<skiabridge::VectorEffects::MosaicTarget> target = native_model->effects().mosaicTarget(selection);
  if (!target) return std::nullopt;
  return MosaicTarget{target->width, target->height};
}

std::int64_t WexoSkiaEngine::js_roughen_a(double segLength, double deviation, std::uint32_t seed) {
  if (!all_finite({segLength, deviation})) return 0;
  // The seed comes from the caller and is passed on unchanged; no random value is chosen here.
  const Nids made = runSelectionCommandNids([=](WexoSkiaModel& m, const Nids& nids) {
    return m.pathEdits().roughen(nids, segLength, deviation, seed);
  });
  // The distortion commands from here to js_free_distort_a end alike: a non-empty answer becomes
  // the selection and its size is returned, while an empty one changes no selection and returns 0.
  if (!made.empty() && onApplySelectionNids) onApplySelectionNids(made);
  return static_cast<std::int64_t>(made.size());
}

std::int64_t WexoSkiaEngine::js_trim_path_a(double start, double stop, bool complement) {
  // Only finiteness is checked here; the order and range of start and stop are passed to the job
  // as given.
  if (!all_finite({start, stop})) return 0;
  const Nids made = runSelectionCommandNids(
      [=](WexoSkiaModel& m, const Nids& nids) { return m.pathEdits().trimPath(nids, start, stop, complement); });
  if (!made.empty() && onApplySelectionNids) onApplySelectionNids(made);
  return static_cast<std::int64_t>(made.size());
}

std::int64_t WexoSkiaEngine::js_hatch_fill_a(double angle, double spacing, double lineWidth) {
  // All three numbers must be finite, but a zero or negative spacing is not refused at this point.
  if (!all_finite({angle, spacing, lineWidth})) return 0;
  const Nids made = runSelectionCommandNids(
      [=](WexoSkiaModel& m, const Nids& nids) { return m.pathEdits().hatchFill(nids, angle, spacing, lineWidth); });
  if (!made.empty() && onApplySelectionNids) onApplySelectionNids(made);
  return static_cast<std::int64_t>(made.size());
}

std::int64_t WexoSkiaEngine::js_punk_bloat_a(double amount) {
  // Neither sign nor size is limited here, just as with the angle of js_twirl_a.
  if (!all_finite({amount})) return 0;
  const Nids made =
      runSelectionCommandNids([=](WexoSkiaModel& m, const Nids& nids) { return m.pathEdits().punkBloat(nids, amount); });
  if (!made.empty() && onApplySelectionNids) onApplySelectionNids(made);
  return static_cast<std::int64_t>(made.size());
}

std::int64_t WexoSkiaEngine::js_twirl_a(double angle) {
  if (!all_finite({angle})) return 0;
  const Nids made =
      runSelectionCommandNids([=](WexoSkiaModel& m, const Nids& nids) { return m.pathEdits().twirl(nids, angle); });
  if (!made.empty() && onApplySelectionNids) onApplySelectionNids(made);
  return static_cast<std::int64_t>(made.size());
}

std::int64_t WexoSkiaEngine::js_zig_zag_a(double size, std::int64_t ridges, bool smooth) {
  // Both ends are allowed: 0 and 1000 ridges go through, while -1 and 1001 return 0. The bounds
  // also guarantee that the narrowing to 32 bits below loses nothing.
  if (!all_finite({size}) || ridges < 0 || ridges > kMaxZigZagRidges) return 0;
  const Nids made = runSelectionCommandNids([=](WexoSkiaModel& m, const Nids& nids) {
    return m.pathEdits().zigZag(nids, size, static_cast<std::int32_t>(ridges), smooth);
  });
  if (!made.empty() && onApplySelectionNids) onApplySelectionNids(made);
  return static_cast<std::int64_t>(made.size());
}

std::int64_t WexoSkiaEngine::js_tweak_a(double h, double v, bool anchors, bool inCtrl, bool outCtrl,
                                        std::uint32_t seed) {
  // Only the two amounts need the check; the three flags and the seed have no invalid values and
  // go straight to the job.
  if (!all_finite({h, v})) return 0;
  const Nids made = runSelectionCommandNids([=](WexoSkiaModel& m, const Nids& nids) {
    return m.pathEdits().tweak(nids, h, v, anchors, inCtrl, outCtrl, seed);
  });
  if (!made.empty() && onApplySelectionNids) onApplySelectionNids(made);
  return static_cast<std::int64_t>(made.size());
}

std::int64_t WexoSkiaEngine::js_free_distort_a(const std::vector<double>& offsets) {
  // The eight fixed indexes below rely on this exact size, so a shorter or longer list is refused
  // instead of being padded or cut.
  if (offsets.size() != 8) return 0;
  // Repeats the test of all_finite, which takes an initializer list and so cannot be given a
  // vector.
  if (!std::all_of(offsets.begin(), offsets.end(), [](double v) { return std::isfinite(v); })) return 0;
  const Nids made = runSelectionCommandNids([&](WexoSkiaModel& m, const Nids& nids) {
    return m.pathEdits().freeDistort(nids, offsets[0], offsets[1], offsets[2], offsets[3], offsets[4], offsets[5],
                                     offsets[6], offsets[7]);
  });
  if (!made.empty() && onApplySelectionNids) onApplySelectionNids(made);
  return static_cast<std::int64_t>(made.size());
}

bool WexoSkiaEngine::js_selection_is_text_on_path_a() {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return false;
  const Nids selection = native_model->masterSelectionNids();
  // An empty selection is answered here with false, without asking the text job.
  return !selection.empty() && native_model->text().selectionIsTextOnPath(selection);
}

std::optional<json> WexoSkiaEngine::js_text_on_path_options_a() {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return std::nullopt;
  const Nids selection = native_model->masterSelectionNids();
  if (selection.empty()) return std::nullopt;
  // An empty optional can come from the checks above or from the job itself.
  return native_model->text().textOnPathOptions(selection);
}

bool WexoSkiaEngine::js_set_text_on_path_options_a(const json& options) {
  // The options are passed on without a check of their shape, so a value that is not an object
  // also reaches the text job.
  return runSelectionCommand(
      [&](WexoSkiaModel& m, const Nids& nids) { return m.text().setTextOnPathOptions(nids, options); });
}

}  // namespace brenlow
