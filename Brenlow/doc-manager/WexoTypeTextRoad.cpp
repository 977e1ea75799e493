/*
 * Reads and restyles the text behind a window's type controls, taking the running editing session
 * first and the active type layer of the raster document otherwise. Reads merge several style
 * reports into one JSON record, and writes make the same choice and raise the shared tick only
 * when the call they made reported a change. Character work in a session passes through a helper
 * that widens a bare caret to the whole text and then restores it. Changes from elsewhere in the
 * document arrive through documentDidChange, which compares them with one snapshot shared by all
 * windows.
 */
#include "Brenlow/doc-manager/WexoTypeTextRoad.h"

#include <string_view>
#include <utility>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/models/engine/text_style_maps.h"
#include "Brenlow/models/palettes/WexoTextEditState.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/text_tool.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/type_layers_job.h"
#include "SkiaBridge/master/text_options.h"
#include "raster-engine/document/smart_object_layer.h"

namespace brenlow {

namespace {

using AttributeValues = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Runs `work` over the selected characters, or over all of them while only
// a caret is set, and puts the caret back after.
template <typename Work>
auto over_selection(skiabridge::TextEditSession& session, Work work) {
  // Marked text of an input method is left alone.
  if (session.hasCharRange() || session.hasMarkedText()) return work();
  // Both ends are saved before selectAll overwrites them; the restore below has nothing else to go
  // by.
  const std::size_t anchor = session.anchor();
  const std::size_t focus = session.focus();
  session.selectAll();
  auto result = work();
  // The anchor goes back first, then the focus with the flag set. When both are equal, say 4 and
  // 4, the one call is enough.
  session.setCaret(anchor, false);
  if (focus != anchor) session.setCaret(focus, true);
  return result;
}

// Every type control reads the text again.
void raise_tick() {
  // Counting up by one gives a value that differs from the last, so two changes in a row are two
  // distinct ticks.
  WexoTextEditState& state = sharedTextEditState();
  state.text_sel_tick.set(state.text_sel_tick() + 1);
}

// What the type controls last were told about: the window, its active type
// layer and that layer's stored text.
struct ShownText {
  // Compared by address and not dereferenced, so the snapshot keeps no window alive.
  const void* window = nullptr;
  // 0 stands for no type layer, which documentDidChange tests for.
  std::uint64_t layer = 0;
  // A hash of the stored bytes, so an edit is noticed without keeping a copy of the text.
  std::size_t source = 0;
  bool operator==(const ShownText&) const = default;
};
// One snapshot for the process, not one per window: moving between windows with type layers shows
// up as a difference in the window field.
ShownText& shown_text() {
  static ShownText shown;
  return shown;
}

// Layer and source stay 0 unless the active layer is a smart object whose bytes pass the type
// layer test.
ShownText shown_now(WexoWindowSession& window) {
  ShownText now;
  now.window = &window;
  const photodoc::Layer* layer = window.raster().divuz_model() ? window.raster().divuz_model()->activeLayer() : nullptr;
  if (layer == nullptr || layer->kind() != photodoc::kSmartObjectLayer) return now;
  // This cast is valid only because the layer's kind was checked just above.
  const auto& smart = static_cast<const photodoc::SmartObjectLayer&>(*layer);
  if (!skiabridge::wexo_is_type_layer_svg(smart.source_bytes)) return now;
  now.layer = layer->id;
  now.source = std::hash<std::string_view>{}(std::string_view(
      reinterpret_cast<const char*>(smart.source_bytes.data()), smart.source_bytes.size()));
  return now;
}

}  // namespace

// The callable is kept, not its result: it is asked again at each use, so one object follows
// whichever window it returns then.
WexoTypeTextRoad::WexoTypeTextRoad(std::function<std::shared_ptr<WexoWindowSession>()> window)
    : window_(std::move(window)) {}

// Going from type layer 7 to none compares 7 with 0 and still raises the tick, so the controls can
// drop the old text. From none to none, even in another window, nothing is raised.
void WexoTypeTextRoad::documentDidChange(WexoWindowSession& window) {
  const ShownText now = shown_now(window);
  ShownText& shown = shown_text();
  // Another window's change, or one that leaves the type layer as it was
  // (a stroke on another layer), shows nothing new.
  if (now == shown || (now.layer == 0 && shown.layer == 0)) {
    // Stored even without a tick: with both layers 0 the window may still differ, and the next
    // comparison starts from here.
    shown = now;
    return;
  }
  shown = now;
  raise_tick();
}

// The result is borrowed. The shared pointer to the window is released on return, so use the
// session at once and do not store it.
skiabridge::TextEditSession* WexoTypeTextRoad::session() const {
  std::shared_ptr<WexoWindowSession> window = window_ ? window_() : nullptr;
  skiabridge::WexoSkiaView* canvas = window ? window->canvas() : nullptr;
  skiabridge::TextTool* tool = canvas ? canvas->toolAs<skiabridge::TextTool>() : nullptr;
  return tool && tool->session().active() ? &tool->session() : nullptr;
}

// Writes *model only on success; with a result of 0 it is untouched, so callers test the id before
// they use the model.
std::uint64_t WexoTypeTextRoad::typeLayer(skiabridge::RasterSession** model) const {
  std::shared_ptr<WexoWindowSession> window = window_ ? window_() : nullptr;
  if (!window || !window->has_raster_document() || !window->raster().divuz_model()) return 0;
  const photodoc::Layer* layer = window->raster().divuz_model()->activeLayer();
  if (layer == nullptr || !window->raster().divuz_model()->typeLayers().typeLayerText(layer->id)) return 0;
  *model = window->raster().divuz_model().get();
  return layer->id;
}

std::optional<nlohmann::json> WexoTypeTextRoad::attributes() {
  if (skiabridge::TextEditSession* s = session()) {
    // The element's own settings, the characters' styles over them.
    nlohmann::json record;
    // The callback fills a local by reference that is read right after, so this counts on
    // readElement running it before it returns.
    s->readElement([&](const svgscene::Scene& scene, std::uint64_t text) {
      record = skiabridge::wexo_text_attrs(&scene, {text});
    });
    record["isText"] = 1;
    mergeCharacterReport(over_selection(*s, [s] { return s->charStyleReport(); }), record);
    // Paragraph styles are read at the caret as it stands, outside the widening used for
    // characters.
    mergeParagraphReport(s->paraStyleReport(), record);
    // The key is left out when the sample is empty, so readers must expect it to be missing.
    if (std::string sample = s->sampleText(); !sample.empty()) record["sampleText"] = std::move(sample);
    return record;
  }
  skiabridge::RasterSession* model = nullptr;
  const std::uint64_t layer = typeLayer(&model);
  if (layer == 0) return std::nullopt;
  std::optional<skiabridge::WexoTypeLayerStyle> style = model->typeLayers().typeLayerStyle(layer);
  if (!style) return std::nullopt;
  // Only the attributes are moved out; the characters member is still whole for the merge below.
  nlohmann::json record = std::move(style->attributes);
  mergeCharacterReport(style->characters, record);
  record["isText"] = 1;
  return record;
}

// Takes one change in two vocabularies, the session's short keys and the layer's attribute names:
// a size of 12 arrives as fs "12" and as font-size "12".
void WexoTypeTextRoad::applyChar(const std::map<std::string, std::string>& style, const AttributeValues& layerValues) {
  bool changed = false;
  if (skiabridge::TextEditSession* s = session()) {
    changed = over_selection(*s, [&] { return s->applyCharStyle(style); });
  } else if (skiabridge::RasterSession* model = nullptr; const std::uint64_t layer = typeLayer(&model)) {
    changed = model->typeLayers().setTypeLayerAttributes(layer, layerValues);
  }
  if (changed) raise_tick();
}

void WexoTypeTextRoad::setFamily(const std::string& family) {
  applyChar({{"ff", family}}, {{"font-family", family}});
}

void WexoTypeTextRoad::setSize(std::int64_t points) {
  applyChar({{"fs", std::to_string(points)}}, {{"font-size", std::to_string(points)}});
}

void WexoTypeTextRoad::setBoldItalic(bool bold, bool italic) {
  // Off has a form for each side, an empty string for the session and no value for the layer. Both
  // settings are always sent: bold without italic gives fw "bold" and fi "".
  applyChar({{"fw", bold ? "bold" : ""}, {"fi", italic ? "italic" : ""}},
            {{"font-weight", bold ? std::optional<std::string>("bold") : std::nullopt},
             {"font-style", italic ? std::optional<std::string>("italic") : std::nullopt}});
}

// Shares its key with setFamily, so whichever of the two is called later decides the value.
void WexoTypeTextRoad::setFace(const std::string& psName) { applyChar({{"ff", psName}}, {{"font-family", psName}}); }

void WexoTypeTextRoad::setFill(const std::string& hex) { applyChar({{"fill", hex}, {"fsw", ""}}, {{"fill", hex}}); }

void WexoTypeTextRoad::setAlignment(const std::string& code) {
  bool changed = false;
  if (skiabridge::TextEditSession* s = session()) {
    changed = s->applyParaStyle({{"align", code}});
    // Point text has no paragraphs of its own: its anchor follows the code.
    if (!changed) {
      changed = s->applyElementEdit([&](svgscene::Scene& scene, svgscene::Transaction& tx, std::uint64_t text) {
        skiabridge::wexo_apply_text_align(scene, tx, {text}, code);
      });
    }
  } else if (skiabridge::RasterSession* model = nullptr; const std::uint64_t layer = typeLayer(&model)) {
    changed = model->typeLayers().setTypeLayerAlignment(layer, code);
  }
  if (changed) raise_tick();
}

// Splits one options object between two destinations and folds both results into one flag, so at
// most one tick is raised however many keys it holds.
void WexoTypeTextRoad::setCharacter(const nlohmann::json& options) {
  if (!options.is_object() || options.empty()) return;
  bool changed = false;
  if (skiabridge::TextEditSession* s = session()) {
    // The characters' own styles go to the selected characters; what only
    // the whole text holds (leading, scales, kerning, …) to its element.
    std::vector<std::string> taken;
    // The current character styles are read first because the conversion takes them as input. It
    // lists the keys it consumed in taken, and those are erased from rest so that no key is
    // applied twice.
    const std::map<std::string, std::string> style =
        characterStyleForEditor(options, over_selection(*s, [s] { return s->charStyleReport(); }), &taken);
    if (!style.empty()) changed = over_selection(*s, [&] { return s->applyCharStyle(style); });
    nlohmann::json rest = options;
    for (const std::string& key : taken) rest.erase(key);
    if (!rest.empty()) {
      // The edit stands left of the || so that it runs even when changed is already true; the
      // other way round, a mixed change would lose its element part.
      changed = s->applyElementEdit([&](svgscene::Scene& scene, svgscene::Transaction& tx, std::uint64_t text) {
        tx.changes.label = "Text character";
        skiabridge::wexo_apply_text_char(scene, tx, {text}, rest);
      }) || changed;
    }
  } else if (skiabridge::RasterSession* model = nullptr; const std::uint64_t layer = typeLayer(&model)) {
    nlohmann::json rest = options;
    // A string here is set as its own attribute, empty meaning no value, and leaves rest. Anything
    // but a string stays in rest and goes to setTypeLayerCharacter.
    if (auto variations = options.find("variations"); variations != options.end() && variations->is_string()) {
      const std::string settings = variations->get<std::string>();
      changed = model->typeLayers().setTypeLayerAttributes(
          layer, {{"font-variation-settings", settings.empty() ? std::nullopt : std::optional<std::string>(settings)}});
      rest.erase("variations");
    }
    if (!rest.empty()) changed = model->typeLayers().setTypeLayerCharacter(layer, rest) || changed;
  }
  if (changed) raise_tick();
}

}  // namespace brenlow
