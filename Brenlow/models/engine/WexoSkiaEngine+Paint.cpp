// The engine's paint commands: solid colours and their live preview, the
// gradient tool's stop colour, Switch fill and stroke, the eyedropper, Blend
// Colors, gradients and meshes, and the document swatch library. A colour
// reaches, in order, the selected gradient stop (gradient tool), the
// characters being edited in place, the selection's paint targets and the
// element being edited; whatever took it, it becomes the current paint of
// new objects.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/palettes/selected_gradient_stop.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/vector-facade/attributes.h"
#include "SkiaBridge/vector-facade/paint.h"
#include "SkiaBridge/vector-facade/swatches.h"
#include "SkiaBridge/vector-facade/text.h"
#include "SkiaBridge/vector-facade/transform.h"

namespace brenlow {

namespace {

using skiabridge::WexoSkiaModel;
using Nids = std::vector<std::string>;
using nlohmann::json;

// Plain ASCII ranges keep the test independent of the locale and of whether char is signed.
bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// An optional "#" and exactly 3, 6 or 8 hexadecimal digits.
bool is_hex_color_string(std::string_view text) {
  // One "#" at most is removed. "##ab" leaves "#ab", which has an accepted length but fails on its
  // first character.
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 3 && text.size() != 6 && text.size() != 8) return false;
  for (char c : text) {
    if (!is_hex_digit(c)) return false;
  }
  return true;
}

// Letter case is ignored for ASCII, so "None" and "NONE" match. The length test comes first and
// keeps the indexing within the text.
bool is_none(std::string_view text) {
  if (text.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != "none"[i]) return false;
  }
  return true;
}

bool is_paint_target(std::string_view target) { return target == "fill" || target == "stroke"; }

// The six digits of a matched colour; none for anything else.
std::optional<std::string> colour_digits(const std::optional<std::string>& colour) {
  // This is stricter than is_hex_color_string: forms with 3 or 8 digits are refused. "#ff8800"
  // gives "FF8800", without the "#" and in capitals, while "#f80" gives nullopt.
  if (!colour) return std::nullopt;
  std::string_view digits = *colour;
  if (!digits.empty() && digits.front() == '#') digits.remove_prefix(1);
  if (digits.size() != 6) return std::nullopt;
  std::string upper;
  for (char c : digits) {
    if (!is_hex_digit(c)) return std::nullopt;
    upper.push_back(c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return upper;
}

// A value of another type counts as missing, so the fallback answers for both cases.
std::string text_or(const json& object, const char* key, const char* fallback) {
  auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string(fallback);
}

// Integers are accepted and widened to double. Nullopt keeps an absent number apart from a real 0,
// which matters to the optional fields of stops and radii.
std::optional<double> number_or_none(const json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_number()) return std::nullopt;
  return found->get<double>();
}

std::int64_t integer_or(const json& object, const char* key, std::int64_t fallback) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_number()) return fallback;
  if (found->is_number_float()) {
    const double value = found->get<double>();
    // The bound comes before the cast because converting a double that int64 cannot hold is
    // undefined. The cast drops the fraction: 2.9 becomes 2, while 1e9 and NaN give the fallback.
    return std::isfinite(value) && std::abs(value) < 1e9 ? static_cast<std::int64_t>(value) : fallback;
  }
  return found->get<std::int64_t>();
}

// A gradient request of the palettes, read with its defaults.
struct GradientRequest {
  // These defaults are also the whole answer for a request that is not an object: a linear fill at
  // angle 0 with no stops.
  std::string target = "fill";
  std::string type = "linear";
  double angle = 0;
  std::vector<skiabridge::WexoGradientStopArgs> stops;
  std::string spread = "pad";
  std::optional<skiabridge::WexoGradientParams> params;
};

GradientRequest gradient_request(const json& request) {
  GradientRequest out;
  if (!request.is_object()) return out;
  out.target = text_or(request, "target", "fill");
  out.type = text_or(request, "type", "linear");
  out.angle = number_or_none(request, "angle").value_or(0);
  out.spread = text_or(request, "spreadMethod", "pad");
  if (auto stops = request.find("stops"); stops != request.end() && stops->is_array()) {
    for (const json& stop : *stops) {
      // An entry that is not an object is dropped, so later stops move up one place. An object
      // without usable fields is kept, with those fields unset.
      if (!stop.is_object()) continue;
      skiabridge::WexoGradientStopArgs args;
      args.offset = number_or_none(stop, "offset");
      if (auto color = stop.find("color"); color != stop.end() && color->is_string()) args.color = color->get<std::string>();
      args.opacity = number_or_none(stop, "opacity");
      out.stops.push_back(std::move(args));
    }
  }
  skiabridge::WexoGradientParams params;
  params.start_radius = number_or_none(request, "startRadius");
  params.end_radius = number_or_none(request, "endRadius");
  params.focus_offset = number_or_none(request, "focusOffset");
  // The test asks whether a number was given, not whether it differs from zero. A request with
  // focusOffset 0 alone still carries params, with both radii unset; one with none of the three
  // leaves params empty.
  if (params.start_radius || params.end_radius || params.focus_offset) out.params = params;
  return out;
}

// Malformed text and valid JSON of another kind, such as an array, both give nullopt, so callers
// need one test.
std::optional<json> parsed_object(const std::string& text) {
  json value = json::parse(text, nullptr, false);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  return value;
}

}  // namespace

// ---- Colours ----

std::vector<std::string> WexoSkiaEngine::selectionPaintTargets() {
  // An empty result stands for both no master and no selection, and callers read it as nothing to
  // paint. Otherwise the selection is turned into its paint targets under the current
  // gpu_paint_family.
  if (!native_model->hasMaster()) return {};
  const Nids selection = native_model->masterSelectionNids();
  if (selection.empty()) return {};
  return native_model->text().paintTargetNids(selection, gpu_paint_family);
}

// False tells the caller that no stop took the colour, and both js_set_paint_a and
// applyColorPreview then go on to plain colouring. It takes a fill or stroke target, the gradient
// tool, and a gradient already present on that target.
bool WexoSkiaEngine::setGradientStopColor(std::string_view target, std::string_view colour, bool preview) {
  if (!is_paint_target(target) || gpu_active_tool != "gradienttool") return false;
  const Nids targets = selectionPaintTargets();
  if (targets.empty() || !native_model->paint().gradient(targets, target)) return false;
  const std::int64_t index = selectedGradientStopIndex();
  // The preview and the committed change share the same targets and index, so what is shown while
  // dragging is the stop that the final call edits.
  if (preview) return native_model->paint().setGradientStopColorPreview(targets, target, index, colour);
  return native_model->paint().setGradientStopColor(targets, target, index, colour);
}

std::optional<std::string> WexoSkiaEngine::selectedGradientStopColor(std::string_view target) {
  if (!is_paint_target(target) || gpu_active_tool != "gradienttool") return std::nullopt;
  const Nids targets = selectionPaintTargets();
  if (targets.empty()) return std::nullopt;
  const std::optional<skiabridge::WexoGradientDescription> gradient = native_model->paint().gradient(targets, target);
  if (!gradient || gradient->stops.empty()) return std::nullopt;
  // The description is const, so a copy is sorted. The selected index counts stops by offset, and
  // the stable sort keeps stops with equal offsets in their stored order. With offsets 0.5, 0 and
  // 1, index 1 is the stop listed first.
  std::vector<svgscene::ColorStop> stops = gradient->stops;
  std::stable_sort(stops.begin(), stops.end(),
                   [](const svgscene::ColorStop& a, const svgscene::ColorStop& b) { return a.offset < b.offset; });
  // The index is held to the last stop: 7 with three stops reads stop 2. The earlier test for
  // empty stops matters here, because size() - 1 would otherwise wrap round.
  const std::size_t at = std::min<std::size_t>(stops.size() - 1, static_cast<std::size_t>(selectedGradientStopIndex()));
  const std::string& colour = stops[at].color;
  if (colour.empty()) return std::nullopt;
  return colour.front() == '#' ? colour : "#" + colour;
}

// This is the last try of js_set_paint_a, made after the selection command has not applied the
// colour.
bool WexoSkiaEngine::applyColorToTextEditTarget(std::string_view target, std::string_view hex_body) {
  return applyToEditedText(
      [&](WexoSkiaModel& m, const Nids& nids) { return m.paint().setColor(nids, target, hex_body); });
}

// A gradient stop is tried first and the selection's targets take the colour if that fails. The
// repaint is requested in either case, even when there was nothing to colour.
void WexoSkiaEngine::applyColorPreview(std::string_view target, std::string_view hex_digits) {
  if (!setGradientStopColor(target, hex_digits, true)) {
    const Nids targets = selectionPaintTargets();
    if (!targets.empty()) native_model->paint().setColorPreview(targets, target, hex_digits);
  }
  if (onTransformPreviewRepaint) onTransformPreviewRepaint();
}

// The tries run from the most specific to the most general, and the first that takes the colour
// ends the method. Their order is therefore part of the behaviour: putting the selection ahead of
// the characters would recolour a whole text instead of the edited part.
bool WexoSkiaEngine::js_set_paint_a(std::string_view target, std::string_view paint) {
  // Other paint texts are the page's to read; no window has one.
  const bool none = is_none(paint);
  if (!none && !is_hex_color_string(paint)) return false;
  // The "#" is taken off here and put back below, so "12ab34" and "#12ab34" both arrive as
  // "#12ab34". The case and number of digits stay as given.
  const std::string body = none || paint.substr(0, 1) != "#" ? std::string(paint) : std::string(paint.substr(1));
  // The master is handed "none" itself: a capitalised "None" is no colour.
  const std::string value = none ? std::string("none") : "#" + body;
  const bool painted = target == "fill" || target == "stroke";
  // "none" skips this try and goes on to the text and the selection, so a stop is handed real
  // colours here.
  if (painted && !none && setGradientStopColor(target, value, false)) {
    setCurrentPaint(target, value, false);
    return true;
  }
  // The characters are tried for fills alone, outside an area text selection, and when the hook is
  // set. An empty "fsw" goes with a plain colour; js_swatch_apply_a sends the swatch's id under
  // the same key.
  if (target == "fill" && !isAreaTextSelection() && textEditCharStyle &&
      textEditCharStyle({{"fill", value}, {"fsw", ""}})) {
    setCurrentPaint(target, value, false);
    return true;
  }
  const bool applied = runSelectionCommand([&](WexoSkiaModel& m, const Nids& nids) {
    // Resolved once: the targets are most often the selection itself.
    svgscene::Scene* scene = m.masterScene();
    // With no scene the nids cannot be resolved beforehand, so the overload without ids is used.
    if (scene == nullptr) return m.paint().setColor(m.text().paintTargetNids(nids, gpu_paint_family), target, value);
    const std::vector<std::uint64_t> ids = skiabridge::wexo_resolve_nids(*scene, nids);
    const Nids targets = m.text().paintTargetNids(nids, ids, gpu_paint_family);
    // The resolved ids belong to nids, so they may be reused just when the targets are that same
    // list in the same order. If nids {a} leads to the target {b}, passing the ids of {a} would
    // pair them with the wrong element.
    if (targets == nids) return m.paint().setColor(targets, ids, target, value);
    return m.paint().setColor(targets, target, value);
  });
  // The last argument is true when the selection command did not apply the colour; the two earlier
  // exits pass false. It is settled before the edited text is tried.
  setCurrentPaint(target, value, !applied);
  if (applied) return true;
  return applyColorToTextEditTarget(target, value);
}

// Nullopt, malformed text and colours without exactly six digits are refused before anything is
// touched. "#ff8800" is previewed as "FF8800" and committed through js_set_paint_a as "#FF8800".
bool WexoSkiaEngine::js_set_colorx_a(std::string_view target, const std::optional<std::string>& colour) {
  const std::optional<std::string> digits = colour_digits(colour);
  if (!digits) return false;
  // While a preview is active the colour goes no further than the preview: the current paint of
  // new objects stays as it was. True here means the preview was requested, not that an element
  // took it.
  if (paintPreviewActive && is_paint_target(target)) {
    applyColorPreview(target, *digits);
    return true;
  }
  return js_set_paint_a(target, *digits);
}

// The command's answer is dropped, so the caller is not told when nothing was switched.
void WexoSkiaEngine::js_switch_paint_a() {
  runSelectionCommand([](WexoSkiaModel& m, const Nids& nids) { return m.paint().switchPaint(nids); });
}

// ---- Eyedropper and recolouring ----

void WexoSkiaEngine::js_set_eyedropper_options_a(bool fill, bool stroke, bool stroke_weight, bool opacity) {
  // The flags fill the options by position, so this order has to follow that of the options'
  // fields.
  native_model->paint().setEyedropperOptions({fill, stroke, stroke_weight, opacity});
}

bool WexoSkiaEngine::eyedropperApply(std::string_view source_nid) {
  return runSelectionCommand(
      [&](WexoSkiaModel& m, const Nids& nids) { return m.paint().eyedropperApply(source_nid, nids); });
}

// The background counts as white: its pick gives the selection a "#ffffff" fill, with no source
// element involved.
bool WexoSkiaEngine::eyedropperApplyBackground() {
  return runSelectionCommand(
      [](WexoSkiaModel& m, const Nids& nids) { return m.paint().eyedropperApplyBackgroundFill("#ffffff", nids); });
}

bool WexoSkiaEngine::js_adjust_colors_a(double hue, double saturation, double lightness) {
  return runSelectionCommand([&](WexoSkiaModel& m, const Nids& nids) {
    return m.attributes().adjustColors(nids, hue, saturation, lightness);
  });
}

// "invert" alone sets the flag; other filter names reach the master as false.
bool WexoSkiaEngine::js_filter_colors_a(std::string_view filter) {
  return runSelectionCommand(
      [&](WexoSkiaModel& m, const Nids& nids) { return m.attributes().filterColors(nids, filter == "invert"); });
}

bool WexoSkiaEngine::js_blend_colors_a(std::string_view axis) {
  return runSelectionCommand(
      [&](WexoSkiaModel& m, const Nids& nids) { return m.attributes().blendColors(nids, axis); });
}

WexoSkiaEngine::BlendColorsCaps WexoSkiaEngine::js_blend_colors_caps_a() {
  // A missing master gets one attempt at recovery, then the method answers with empty caps. The
  // other queries in these commands that recover follow the same two steps.
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return {};
  const std::map<std::string, bool> caps =
      native_model->attributes().blendColorsCaps(native_model->masterSelectionNids());
  // A key absent from the report counts as unavailable, the same as one reported false.
  auto flag = [&](const char* key) {
    auto found = caps.find(key);
    return found != caps.end() && found->second;
  };
  // The three flags are set by position: front to back, horizontal, vertical.
  return {flag("frontback"), flag("horizontal"), flag("vertical")};
}

// ---- Gradients and meshes ----

bool WexoSkiaEngine::js_set_gradient_fill_a(const json& request) {
  // The request is read before the command starts, so missing fields already have their defaults
  // when the selection is painted. The nids go to setGradient directly, without the paint target
  // step that solid colours take.
  const GradientRequest g = gradient_request(request);
  return runSelectionCommand([&](WexoSkiaModel& m, const Nids& nids) {
    return m.paint().setGradient(nids, g.target, g.type, g.angle, g.spread, g.stops, g.params);
  });
}

// This returns quietly without a master or a selection. endGradientPreview also calls it to bring
// the preview up to its final values.
void WexoSkiaEngine::setGradientPreview(const json& request) {
  if (!native_model->hasMaster()) return;
  const Nids nids = native_model->masterSelectionNids();
  if (nids.empty()) return;
  const GradientRequest g = gradient_request(request);
  native_model->paint().setGradientPreview(nids, g.target, g.type, g.angle, g.spread, g.stops, g.params);
  // The immediate repaint is preferred, and the general preview repaint stands in when that
  // callback is not set.
  if (onPreviewRepaintNow) {
    onPreviewRepaintNow();
  } else if (onTransformPreviewRepaint) {
    onTransformPreviewRepaint();
  }
}

// With a request the last values are previewed and then committed; without one the answer stays 0
// and the preview is rolled back. The result is true for answers 1 and 2 and false otherwise.
bool WexoSkiaEngine::endGradientPreview(const std::optional<json>& request) {
  if (!native_model->hasMaster()) return false;
  auto repaint = [this] {
    if (onPreviewRepaintNow) {
      onPreviewRepaintNow();
    } else if (onTransformPreviewRepaint) {
      onTransformPreviewRepaint();
    }
  };
  int answer = 0;
  if (request) {
    // The preview has to come before the commit, because the commit receives just the target and
    // takes its other values from the open preview.
    setGradientPreview(*request);
    answer = native_model->paint().commitGradientPreview(gradient_request(*request).target);
  }
  // Answer 2 also ends the method with true, but it is not noted as a commit.
  if (answer == 1) noteMasterCommit("commit");
  if (answer == 1 || answer == 2) {
    repaint();
    return true;
  }
  // Only a gradient preview is rolled back; another kind stays open.
  if (native_model->transforms().previewLabel() == skiabridge::VectorPaint::kGradientPreview) {
    native_model->paint().clearPreview();
  }
  // The repaint follows the rollback so that the canvas is drawn from the restored state.
  repaint();
  return false;
}

// Nullopt covers no master, an empty selection and no gradient on the target. Otherwise the
// description's JSON text is parsed back into an object.
std::optional<json> WexoSkiaEngine::js_get_gradient_fill_a(std::string_view target) {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return std::nullopt;
  const Nids nids = native_model->masterSelectionNids();
  if (nids.empty()) return std::nullopt;
  const std::optional<skiabridge::WexoGradientDescription> gradient = native_model->paint().gradient(nids, target);
  if (!gradient) return std::nullopt;
  return parsed_object(gradient->json());
}

std::string WexoSkiaEngine::js_apply_mesh_gradient_a(const json& request) {
  // A request that is not an object is read as an empty one, which asks for a fill mesh of 2 by 2
  // with no colours given.
  const json object = request.is_object() ? request : json::object();
  const std::string target = text_or(object, "target", "fill");
  const std::int64_t rows = integer_or(object, "rows", 2);
  const std::int64_t cols = integer_or(object, "cols", 2);
  std::optional<std::vector<std::vector<skiabridge::WexoMeshCornerArgs>>> colors;
  // A missing grid and an empty one are treated alike: colors stays nullopt and the master gets no
  // grid.
  if (auto grid = object.find("colors"); grid != object.end() && grid->is_array() && !grid->empty()) {
    colors.emplace();
    for (const json& row : *grid) {
      // The row is added before its type is checked, so a bad row keeps its place as an empty one.
      // In [[a, b], null, [c, d]] the last pair stays at row 2. The reference holds for this pass
      // of the loop, as the next emplace_back may move the rows.
      std::vector<skiabridge::WexoMeshCornerArgs>& out = colors->emplace_back();
      if (!row.is_array()) continue;
      for (const json& corner : row) {
        skiabridge::WexoMeshCornerArgs args;
        if (corner.is_object()) {
          if (auto color = corner.find("color"); color != corner.end() && color->is_string()) {
            args.color = color->get<std::string>();
          }
          args.opacity = number_or_none(corner, "opacity");
        }
        // A corner that is not an object is still added, with nothing set, so the corners after it
        // keep their columns.
        out.push_back(std::move(args));
      }
    }
  }
  const bool applied = runSelectionCommand(
      [&](WexoSkiaModel& m, const Nids& nids) { return m.paint().applyMesh(nids, target, rows, cols, colors); });
  // The answer is text: "mesh" when the command applied and an empty string when it did not.
  return applied ? "mesh" : "";
}

std::optional<json> WexoSkiaEngine::js_get_mesh_gradient_a(std::string_view target) {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return std::nullopt;
  const Nids nids = native_model->masterSelectionNids();
  if (nids.empty()) return std::nullopt;
  const std::optional<skiabridge::WexoMeshDescription> mesh = native_model->paint().mesh(nids, target);
  if (!mesh) return std::nullopt;
  // Rows and corners are written in the master's order and with the keys "color" and "opacity"
  // that js_apply_mesh_gradient_a reads, so the grid can be sent back as it came.
  json colors = json::array();
  for (const auto& row : mesh->colors) {
    json out = json::array();
    for (const svgscene::MeshCorner& corner : row) out.push_back({{"color", corner.color}, {"opacity", corner.opacity}});
    colors.push_back(std::move(out));
  }
  return json{{"target", mesh->target}, {"type", mesh->type}, {"units", mesh->units},
              {"rows", mesh->rows},     {"cols", mesh->cols}, {"colors", std::move(colors)}};
}

// Row and column pass through without a range check here; an answer of false is the caller's sign
// that no corner changed.
bool WexoSkiaEngine::js_set_mesh_corner_color_a(std::int64_t row, std::int64_t column, std::string_view colour,
                                                std::string_view target) {
  return runSelectionCommand([&](WexoSkiaModel& m, const Nids& nids) {
    return m.paint().setMeshCorner(nids, target, row, column, colour);
  });
}

// An empty string means that there was no master or no selection to take a seed colour from.
std::string WexoSkiaEngine::js_mesh_seed_fill_a() {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return {};
  const Nids nids = native_model->masterSelectionNids();
  if (nids.empty()) return {};
  return native_model->paint().meshSeedFill(nids);
}

// The selection plays no part here: the report is asked of the whole paint model and turned into a
// map from id to markup.
std::map<std::string, std::string> WexoSkiaEngine::js_mesh_previews_a() {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return {};
  const std::optional<std::string> report = native_model->paint().meshPreviewsJSON();
  if (!report) return {};
  const std::optional<json> object = parsed_object(*report);
  if (!object) return {};
  std::map<std::string, std::string> previews;
  for (const auto& [id, markup] : object->items()) {
    // One value that is not text discards the whole report, including entries already copied, so
    // callers do not get a partial map.
    if (!markup.is_string()) return {};
    previews.emplace(id, markup.get<std::string>());
  }
  return previews;
}

// ---- Swatches ----

void WexoSkiaEngine::noteUntrackedChange() {
  std::shared_ptr<WexoDocManagerProtocol> controller = gui_delegatex();
  // The edited mark is skipped when there is no controller or its editor is not ready yet.
  if (controller && controller->editor_is_ready()) controller->set_document_edited(true);
}

std::string WexoSkiaEngine::js_swatch_get_library_a() {
  if (!native_model->hasMaster()) return {};
  return native_model->swatches().library();
}

// An undoable change is mirrored to the page, while one outside the undo history just marks the
// document as edited. An unchanged store does neither.
void WexoSkiaEngine::noteSwatchStore(bool changed, bool undoable) {
  if (!changed) return;
  if (undoable) {
    mirrorMasterToPageAsync();
  } else {
    noteUntrackedChange();
  }
}

void WexoSkiaEngine::js_swatch_set_library_a(std::string_view json_text, bool undoable) {
  if (!native_model->hasMaster()) return;
  // The same undoable flag goes to the store and to noteSwatchStore, so that the follow-up matches
  // the way the change was recorded.
  noteSwatchStore(native_model->swatches().setLibrary(json_text, undoable), undoable);
}

std::string WexoSkiaEngine::js_swatch_get_tombs_a() {
  if (!native_model->hasMaster()) return {};
  return native_model->swatches().tombs();
}

void WexoSkiaEngine::js_swatch_set_tombs_a(std::string_view json_text, bool undoable) {
  if (!native_model->hasMaster()) return;
  noteSwatchStore(native_model->swatches().setTombs(json_text, undoable), undoable);
}

// This is the last try of js_swatch_apply_a, for when the selection command did not apply the
// swatch.
bool WexoSkiaEngine::applySwatchToEditedText(std::string_view target, std::string_view id, std::string_view hex) {
  return applyToEditedText(
      [&](WexoSkiaModel& m, const Nids& nids) { return m.swatches().apply(nids, target, id, hex); });
}

void WexoSkiaEngine::js_swatch_apply_a(std::string_view target, std::string_view id, std::string_view hex) {
  // Both "12ab34" and "#12ab34" become "#12ab34", and any casing of "none" becomes "none". The
  // digits themselves are not checked here.
  const std::string value = is_none(hex)                 ? std::string("none")
                            : hex.substr(0, 1) == "#" ? std::string(hex)
                                                      : "#" + std::string(hex);
  // The characters come first, as in js_set_paint_a, but there is no try on a gradient stop. The
  // swatch's id travels with the colour under "fsw".
  if (target == "fill" && !isAreaTextSelection() && textEditCharStyle &&
      textEditCharStyle({{"fill", value}, {"fsw", std::string(id)}})) {
    setCurrentPaint(target, value, false);
    return;
  }
  const bool applied = runSelectionCommand([&](WexoSkiaModel& m, const Nids& nids) {
    return m.swatches().apply(m.text().paintTargetNids(nids, gpu_paint_family), target, id, value);
  });
  setCurrentPaint(target, value, !applied);
  if (applied) return;
  applySwatchToEditedText(target, id, value);
}

// An undoable update is mirrored when at least one use was changed. The other kind asks for a
// preview repaint whatever the count, with no mirroring, which suits repeated calls while a colour
// is being chosen.
void WexoSkiaEngine::js_swatch_update_a(std::string_view id, std::string_view hex, bool undoable) {
  if (!native_model->hasMaster()) return;
  const std::int32_t uses = native_model->swatches().update(id, hex, undoable);
  if (undoable) {
    if (uses >= 1) mirrorMasterToPageAsync();
    return;
  }
  if (onTransformPreviewRepaint) onTransformPreviewRepaint();
}

void WexoSkiaEngine::js_swatch_delete_refs_a(std::string_view id) {
  if (!native_model->hasMaster()) return;
  if (native_model->swatches().deleteRefs(id)) mirrorMasterToPageAsync();
}

void WexoSkiaEngine::js_swatch_set_gradient_a(const WexoGradientPayload& payload, std::string_view target) {
  if (!native_model->hasMaster()) return;
  // Both "radial" and "radialGradient" map to "radial", and an unknown type falls back to
  // "linear".
  const std::string kind = payload.type == "conical"                                  ? "conical"
                           : payload.type == "radial" || payload.type == "radialGradient" ? "radial"
                           : payload.type == "sweep"                                   ? "sweep"
                                                                                       : "linear";
  std::vector<skiabridge::WexoGradientStopArgs> stops;
  for (const WexoSwatchGradientStop& stop : payload.stops) {
    // A stop without an opacity is taken as fully opaque.
    stops.push_back({stop.offset, stop.color, stop.opacity.value_or(1.0)});
  }
  std::optional<skiabridge::WexoGradientParams> params;
  // Radii and focus are passed for conical gradients alone. They are set by position, so inner,
  // outer and focus must stay in the order of start radius, end radius and focus offset.
  if (kind == "conical") {
    params = skiabridge::WexoGradientParams{gradientPayloadInnerRadius(payload), gradientPayloadOuterRadius(payload),
                                            gradientPayloadFocusOffset(payload)};
  }
  runSelectionCommand([&](WexoSkiaModel& m, const Nids& nids) {
    return m.paint().setGradient(nids, target, kind, payload.angle.value_or(0), "pad", stops, params);
  });
}

std::int32_t WexoSkiaEngine::js_swatch_autocreate_a() {
  if (!native_model->hasMaster()) return 0;
  const std::int32_t added = native_model->swatches().autocreate();
  // The page is mirrored when at least one swatch was added, so a run that finds nothing new
  // returns 0 and leaves the page alone.
  if (added >= 1) mirrorMasterToPageAsync();
  return added;
}

std::map<std::string, std::int32_t> WexoSkiaEngine::js_swatch_usage_a() {
  if (!native_model->hasMaster()) return {};
  return native_model->swatches().usage();
}

}  // namespace brenlow
