// The engine object: creation, paint family and defaults, the master's boot
// and recovery, the commit tail, the save text and the interface's queries.

#include "Brenlow/models/engine/WexoSkiaEngine.h"

#include <cmath>
#include <string>

#include "Brenlow/models/engine/selected_panel_report.h"
#include "Brenlow/models/palettes/WexoTextEditState.h"
#include "Brenlow/models/tool-options/WexoSprayStore.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/vector-facade/text.h"
#include "packages/utilities/app-support/WexoErrorReporter.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Folds the letters A to Z alone and does not depend on the locale. Other bytes, including those
// of accented letters, must match exactly.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
    if (x != y) return false;
  }
  return true;
}

// Returns a view into the caller's text, not a copy, so that text must outlive the result. Text
// made of white space alone gives an empty view.
std::string_view trimmed(std::string_view text) {
  const char* space = " \t\n\r\f\v";
  std::size_t begin = text.find_first_not_of(space);
  if (begin == std::string_view::npos) return {};
  std::size_t end = text.find_last_not_of(space);
  // Both ends are inclusive, hence the + 1: in "  a b " begin is 2 and end is 4, which gives the
  // three characters "a b".
  return text.substr(begin, end - begin + 1);
}

// Characters, not bytes: the report lines count what the user typed.
std::size_t character_count(std::string_view text) {
  // In UTF-8 the bytes after the first of a character have the form 10xxxxxx and are skipped. An
  // "é" stored as C3 A9 counts once, for C3. A separate combining mark counts as its own
  // character.
  std::size_t count = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++count;
  }
  return count;
}

std::string count_text(std::string_view text) { return std::to_string(character_count(text)); }

const char* truth_text(bool value) { return value ? "true" : "false"; }

// The chip text of a selection model: "mixed" when mixed, else its colour.
std::optional<std::string> chip_text(bool mixed, const std::optional<std::string>& colour) {
  // Mixed wins over a colour, so one object's colour is not shown for the whole selection.
  if (mixed) return std::string("mixed");
  return colour;
}

}  // namespace

// Brings a paint to the form the settings and the master share. " None " becomes "none" and
// "FF8800" becomes "#FF8800" with its case kept. Absent or blank text gives nullopt, meaning no
// paint was stated, which differs from the explicit "none".
std::optional<std::string> normalizedPaintText(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  std::string_view body = trimmed(*text);
  if (body.empty()) return std::nullopt;
  if (equals_ignoring_case(body, "none")) return std::string("none");
  // Six hex digits without a "#" are a bare colour. Other text, such as "#FF8800" or "url(#a)",
  // passes through merely trimmed.
  if (body.size() == 6) {
    bool hex = true;
    for (char c : body) hex = hex && is_hex_digit(c);
    if (hex) return "#" + std::string(body);
  }
  return std::string(body);
}

const std::set<int>& WexoSkiaEngine::supportedFeatureCodes() {
  // Stacking order (4), the colour filters and Blend Colors (5), arrowheads
  // (6), image effects (7), Outline Stroke (8), Offset Path (9), clipping
  // masks (10), the Pathfinder (12, 13), Convert to Path (14), Add Anchor
  // Points and Subdivide (15), Create Outlines (18), Rasterize (21), Expand
  // (22), blends (26), crop marks (27), Expand Appearance (28), Flatten
  // Transparency (29), Object Mosaic (31) and groups (37).
  static const std::set<int> codes{4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 18, 21, 22, 26, 27, 28, 29, 31, 37};
  return codes;
}

std::shared_ptr<WexoSkiaEngine> WexoSkiaEngine::create() { return create(Stores{}); }

// Engines are made through make_shared because postMirror relies on weak_from_this. An engine not
// owned by a shared_ptr would get an empty weak pointer there, and its posted reports would be
// lost.
std::shared_ptr<WexoSkiaEngine> WexoSkiaEngine::create(Stores stores) {
  return std::make_shared<WexoSkiaEngine>(stores);
}

WexoSkiaEngine::WexoSkiaEngine(Stores stores)
    : native_model(std::make_shared<skiabridge::WexoSkiaModel>()), stores_(stores) {
  // Stores left null fall back to the shared ones. Stores passed in are held by pointer and not
  // owned, so they must outlive the engine.
  if (!stores_.prefs) stores_.prefs = &utilities::CRPrefUIObj::shared();
  if (!stores_.defaults) stores_.defaults = &platform::UserDefaults::shared();
  if (!stores_.spray) stores_.spray = &WexoSprayStore::shared();
}

WexoSkiaEngine::~WexoSkiaEngine() = default;

utilities::CRSettings WexoSkiaEngine::settings() const { return stores_.prefs->settings(); }

// Writes the whole record, and just when it differs from the stored one. Callers therefore read
// settings() first and alter a single field, which keeps the other fields as they were.
void WexoSkiaEngine::saveSettingsIfChanged(const utilities::CRSettings& changed) {
  if (changed == stores_.prefs->settings()) return;
  stores_.prefs->set_settings(changed);
}

// ---- Paint family and defaults ----

void WexoSkiaEngine::setPaintFamily(std::string_view mode_or_context) {
  // "text" selects the text family; whatever else is passed, a mode name included, selects the
  // shape family.
  const std::string family = mode_or_context == "text" ? "text" : "shape";
  gpu_paint_family = family;
  sharedTextEditState().paint_family.set(family);
  // The family's paint is shown again even when it stays: an edit in place
  // begins and ends under the same family.
  if (!native_model->hasMaster()) return;
  std::shared_ptr<WexoDocManagerProtocol> controller = gui_delegatex();
  const std::vector<std::string> selection = native_model->masterSelectionNids();
  // With a selection, the chips follow the paint of the objects an edit would reach, not the
  // stored defaults.
  if (!selection.empty()) {
    showPaintOfTargets(selection, {});
    return;
  }
  const skiabridge::WexoSkiaModel::Paint current = native_model->currentPaintForFamily(family);
  const utilities::CRSettings record = settings();
  const bool text = family == "text";
  // With nothing selected, the saved setting comes first and the model's current paint fills in a
  // side the setting leaves blank. Fill and stroke are settled separately.
  std::optional<std::string> fill = normalizedPaintText(text ? record.paint_fill_text : record.paint_fill_shape);
  if (!fill) fill = normalizedPaintText(current.fill);
  std::optional<std::string> stroke =
      normalizedPaintText(text ? record.paint_stroke_text : record.paint_stroke_shape);
  if (!stroke) stroke = normalizedPaintText(current.stroke);
  if (controller) controller->set_selection_paint(fill, stroke);
}

// Changes one side, fill or stroke, of the default paint for the current family. It updates the
// settings and the model, and with notify the chips as well. An unknown target or an empty paint
// is ignored.
void WexoSkiaEngine::setCurrentPaint(std::string_view target, std::string_view paint, bool notify) {
  if ((target != "fill" && target != "stroke") || paint.empty()) return;
  const bool fill = target == "fill";
  const bool text = gpu_paint_family == "text";
  utilities::CRSettings record = settings();
  // A reference into the local record, so the assignment below alters exactly one of four
  // settings: fill or stroke, for text or for shapes.
  std::optional<std::string>& slot = text ? (fill ? record.paint_fill_text : record.paint_stroke_text)
                                          : (fill ? record.paint_fill_shape : record.paint_stroke_shape);
  slot = std::string(paint);
  saveSettingsIfChanged(record);
  // Exactly one side carries the paint; the other is nullopt, which stands for a side not being
  // set here. An explicit "none" would be a paint of its own.
  std::optional<std::string_view> fill_side = fill ? std::optional<std::string_view>(paint) : std::nullopt;
  std::optional<std::string_view> stroke_side = fill ? std::nullopt : std::optional<std::string_view>(paint);
  if (text) {
    native_model->setCurrentTextPaint(fill_side, stroke_side);
  } else {
    native_model->setCurrentShapePaint(fill_side, stroke_side);
  }
  if (!notify) return;
  if (std::shared_ptr<WexoDocManagerProtocol> controller = gui_delegatex()) {
    controller->set_selection_paint(fill ? std::optional<std::string>(paint) : std::nullopt,
                                    fill ? std::nullopt : std::optional<std::string>(paint));
  }
}

void WexoSkiaEngine::setCurrentStrokeWidth(double width) {
  // Zero is a valid stroke width, while a negative or non-finite one leaves both the model and the
  // settings as they were.
  if (!std::isfinite(width) || width < 0) return;
  native_model->setCurrentShapeStrokeWidth(width);
  utilities::CRSettings record = settings();
  record.stroke_width_shape = width;
  saveSettingsIfChanged(record);
}

void WexoSkiaEngine::setCurrentFontFamily(std::string_view family) {
  if (family.empty()) return;
  native_model->setCurrentTextFontFamily(family);
  utilities::CRSettings record = settings();
  record.font_family_text = std::string(family);
  saveSettingsIfChanged(record);
}

void WexoSkiaEngine::setCurrentFontSize(double size) {
  // Unlike a stroke width, a font size of zero is refused.
  if (!std::isfinite(size) || size <= 0) return;
  native_model->setCurrentTextFontSize(size);
  utilities::CRSettings record = settings();
  record.font_size_text = size;
  saveSettingsIfChanged(record);
}

// Hands the saved defaults to the model. The settings are checked again here with the same limits
// the setters use, so a stored value outside them is passed over and the model keeps its own.
void WexoSkiaEngine::applyPreferencesToMaster() {
  const utilities::CRSettings record = settings();
  auto side = [](const std::optional<std::string>& text) -> std::optional<std::string> {
    // Paints are stored as they were given, so they are normalized on the way out: a stored
    // "ff0000" reaches the model as "#ff0000".
    return normalizedPaintText(text);
  };
  const std::optional<std::string> shape_fill = side(record.paint_fill_shape);
  const std::optional<std::string> shape_stroke = side(record.paint_stroke_shape);
  native_model->setCurrentShapePaint(shape_fill, shape_stroke);
  const std::optional<std::string> text_fill = side(record.paint_fill_text);
  const std::optional<std::string> text_stroke = side(record.paint_stroke_text);
  native_model->setCurrentTextPaint(text_fill, text_stroke);
  if (record.stroke_width_shape && std::isfinite(*record.stroke_width_shape) && *record.stroke_width_shape >= 0) {
    native_model->setCurrentShapeStrokeWidth(*record.stroke_width_shape);
  }
  if (record.font_family_text && !record.font_family_text->empty()) {
    native_model->setCurrentTextFontFamily(*record.font_family_text);
  }
  if (record.font_size_text && std::isfinite(*record.font_size_text) && *record.font_size_text > 0) {
    native_model->setCurrentTextFontSize(*record.font_size_text);
  }
}

// ---- Master lifecycle ----

bool WexoSkiaEngine::recoverMasterIfMissing() {
  if (native_model->hasMaster()) return true;
  std::optional<std::string> text = lastKnownDocumentSVG ? lastKnownDocumentSVG() : std::nullopt;
  if (!text || text->empty()) return false;
  // Both tests count: the load must report success and a master must exist afterwards.
  if (native_model->loadMasterSVG(*text) && native_model->hasMaster()) {
    native_model->masterSeedUnmarkedNids();
    utilities::QiroLogger::shared().warning(
        "WexoSkiaEngine: master was missing \u2014 rebuilt from the last known document bytes (" +
        count_text(*text) + " chars)");
    // Called just after a rebuild. When the master was there from the start, the function returned
    // above and listeners hear nothing.
    if (onMasterReloaded) onMasterReloaded();
    return true;
  }
  utilities::reportErrorToServer("native master recovery failed (loadMaster returned NO, " + count_text(*text) +
                                     " bytes)",
                                 std::nullopt, "WexoSkiaEngine.recoverMasterIfMissing", std::nullopt, "native-save");
  return false;
}

// Loads the text as the new master and logs the result, or reports the failure. It does not call
// onMasterReloaded; the callers do that themselves.
bool WexoSkiaEngine::bootMaster(std::string_view svg) {
  const bool loaded = native_model->loadMasterSVG(svg) && native_model->hasMaster();
  if (loaded) {
    utilities::WexoDebugLog::log("doc", "master loaded (" + count_text(svg) + " chars)");
  } else {
    utilities::reportErrorToServer("native document parse failed (loadMaster returned NO, " + count_text(svg) +
                                       " bytes)",
                                   std::nullopt, "WexoSkiaEngine.bootMaster", std::nullopt, "native-parse");
  }
  native_model->masterSeedUnmarkedNids();
  return loaded;
}

void WexoSkiaEngine::loadDocumentText(std::string_view svg) {
  // Empty text is ignored, so the present master stays.
  if (svg.empty()) return;
  bootMaster(svg);
  if (onMasterReloaded) onMasterReloaded();
}

// ---- The commit tail ----

void WexoSkiaEngine::mirrorMasterToPage(const std::vector<std::string>& /*selection*/) { noteMasterCommit("commit"); }

void WexoSkiaEngine::mirrorMasterToPageAsync() { noteMasterCommit("commit"); }

// The form for steps other than a commit, such as the posted "undo" and "redo". The master is
// tested again because it may have gone between the posting and this call.
void WexoSkiaEngine::mirrorMasterAndSelectionToPage(std::string_view step) {
  if (!native_model->hasMaster()) return;
  noteMasterCommit(step);
}

namespace {

// The palettes' description of `nids`; none without a master.
std::optional<SVGSelectedPanel> panel_for(skiabridge::WexoSkiaModel& model, const std::vector<std::string>& nids) {
  // The scene is fetched anew on each call instead of being kept, and a null scene means there is
  // no master.
  svgscene::Scene* scene = model.masterScene();
  if (scene == nullptr) return std::nullopt;
  return selected_panel_of(*scene, model.masterNodeIdsForNids(nids), false);
}

// One id per nid (0 for one the master lacks): resolved once for the report
// and the paint chips.
std::vector<std::uint64_t> master_ids_of(skiabridge::WexoSkiaModel& model, const std::vector<std::string>& nids) {
  svgscene::Scene* scene = model.masterScene();
  return scene == nullptr ? std::vector<std::uint64_t>{} : skiabridge::wexo_resolve_nids(*scene, nids);
}

std::optional<SVGSelectedPanel> panel_of_ids(skiabridge::WexoSkiaModel& model, std::vector<std::uint64_t> ids,
                                             bool* no_texts) {
  svgscene::Scene* scene = model.masterScene();
  if (scene == nullptr) return std::nullopt;
  // The ids came by value, so dropping the zeros here leaves the caller's list intact. The caller
  // still needs it with one id for each nid.
  std::erase(ids, 0);
  return selected_panel_of(*scene, ids, false, no_texts);
}

}  // namespace

// The common end of commits, undos and redos: one log line, then the undo position, menus,
// palettes and edited mark for the document controller, then the selection report. It changes
// nothing in the master.
void WexoSkiaEngine::noteMasterCommit(std::string_view step) {
  const std::string label = native_model->undoLabel();
  const std::int64_t cursor = native_model->undoCursor();
  svgscene::Scene* scene = native_model->masterScene();
  // Nids and ids are taken together in one pass over the scene, so selectedPanel need not look the
  // nids up again.
  const skiabridge::WexoNamedSelection named =
      scene != nullptr ? skiabridge::wexo_named_selection(*scene) : skiabridge::WexoNamedSelection{};
  const std::vector<std::string>& selection = named.nids;
  utilities::WexoDebugLog::log(step, (label.empty() ? std::string("(unlabeled)") : label) +
                                         " step=" + std::to_string(cursor) +
                                         " sel=" + std::to_string(selection.size()));
  if (std::shared_ptr<WexoDocManagerProtocol> controller = gui_delegatex()) {
    controller->note_undo_stack_pointer(cursor);
    controller->refresh_shown_palettes();
    // A step back to the saved position leaves the document as it was saved.
    const bool back_to_saved = (step == "undo" || step == "redo") && !native_model->isDirty();
    // After "undo" or "redo" with isDirty() false the document is marked as not edited. After
    // "commit" it is marked edited whatever isDirty() says. Before the editor is ready the mark is
    // left alone.
    if (controller->editor_is_ready()) controller->set_document_edited(!back_to_saved);
  }
  selectedPanel(selection, named.ids);
}

void WexoSkiaEngine::selectedPanel(const std::vector<std::string>& selection,
                                   const std::vector<std::uint64_t>& known_ids) {
  // The given ids are used when there is one for each nid. Otherwise, as when
  // js_sync_selection_color_a passes none, they are resolved here. Both lists must line up,
  // because showPaintOfTargets receives them side by side.
  const std::vector<std::uint64_t> ids =
      known_ids.size() == selection.size() && !selection.empty() ? known_ids : master_ids_of(*native_model, selection);
  // Stays false when there is no scene, so the paint shortcut further down is then not taken.
  bool no_texts = false;
  const std::optional<SVGSelectedPanel> panel = panel_of_ids(*native_model, ids, &no_texts);
  // This runs after each commit, so the log line is written just when the selection differs from
  // the one last logged. Ten changes to one object give one "select" line.
  if (selection != lastLoggedSelectionNids) {
    lastLoggedSelectionNids = selection;
    std::string line;
    if (selection.size() == 1) {
      // Takes the tag name, then the node name, and "?" when the panel has neither or there is no
      // panel. A rect with the id "logo" is logged as "<rect> #logo".
      std::string tag = panel && panel->tagName ? *panel->tagName : panel && panel->nodeName ? *panel->nodeName : "?";
      line = "<" + tag + ">";
      if (panel && panel->svgElement && panel->svgElement->attributes) {
        const std::optional<std::string>& id = panel->svgElement->attributes->id;
        if (id && !id->empty()) line += " #" + *id;
      }
    } else if (selection.empty()) {
      line = "none";
    } else {
      line = std::to_string(selection.size()) + " elements";
    }
    utilities::WexoDebugLog::log("select", line);
  }
  std::shared_ptr<WexoDocManagerProtocol> controller = gui_delegatex();
  // Called for an empty selection too, so that the menus follow a deselection.
  if (controller) controller->refresh_menu_availability(panel);
  // Only a text's frame stands in for a shape paint: among shapes alone the
  // targets are the selection, whose paint the report already gave.
  const bool targets_are_selection = no_texts && gpu_paint_family != "text";
  if (!selection.empty() && !targets_are_selection) showPaintOfTargets(selection, ids);
}

void WexoSkiaEngine::showPaintOfTargets(const std::vector<std::string>& selection,
                                        const std::vector<std::uint64_t>& ids) {
  // The chips show the paint an edit would change: an area text's frame for
  // a shape paint, a frame's text for a text paint.
  const std::vector<std::string> targets = native_model->text().paintTargetNids(selection, ids, gpu_paint_family);
  // The targets are the selection itself, so no other object's paint has to be shown and a second
  // panel is not built.
  if (targets == selection) return;
  const std::optional<SVGSelectedPanel> panel = panel_for(*native_model, targets);
  if (!panel) return;
  std::shared_ptr<WexoDocManagerProtocol> controller = gui_delegatex();
  if (!controller) return;
  // This overrides what the selection's own report put in the chips, so it has to come after that
  // report. A side whose paints differ is sent as "mixed".
  controller->set_selection_paint(panel->fill_mixed ? std::string("mixed") : panel->fillHexString(),
                                  panel->stroke_mixed ? std::string("mixed") : panel->strokeHexString());
}

// Queues the report on the main queue, so the caller returns before the palettes are refreshed.
// The queued task owns its copy of the step name.
void WexoSkiaEngine::postMirror(std::string step) {
  // A weak pointer, so a waiting report does not keep a closed engine alive. If the engine has
  // gone by then, the task does nothing.
  std::weak_ptr<WexoSkiaEngine> weak = weak_from_this();
  platform::main_queue_post([weak, step = std::move(step)] {
    if (std::shared_ptr<WexoSkiaEngine> self = weak.lock()) self->mirrorMasterAndSelectionToPage(step);
  });
}

// ---- Document text for saving ----

const std::string& WexoSkiaEngine::saveFailureSentence() {
  // Built once and returned by reference, so the reference stays valid for the life of the
  // program.
  static const std::string sentence =
      "The document could not be serialized, so nothing was written \u2014 the file on disk is unchanged.";
  return sentence;
}

// Tries three sources of text in order: the present master, a master rebuilt from the last known
// text, and that last text itself. Nullopt means there is nothing that may be written.
std::optional<std::string> WexoSkiaEngine::js_get_svg_string_a() {
  // The result is not checked here, because hasMaster() is asked again on the next line and
  // decides the rest.
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  const bool has_master = native_model->hasMaster();
  if (has_master) {
    if (std::optional<std::string> text = native_model->serializeMasterForSave()) return text;
  }
  // A master holding edits that cannot be written must not be replaced by
  // older text: the save then fails and the file keeps what it had.
  const bool last_text_is_current = !has_master || !native_model->isDirty();
  std::optional<std::string> last = lastKnownDocumentSVG ? lastKnownDocumentSVG() : std::nullopt;
  if (last_text_is_current && last && !last->empty()) {
    // The text is there, so this is no failure.
    utilities::WexoDebugLog::log("INFO", "[native-save] document text taken from the last known document bytes (hasMaster=" +
                                             std::string(truth_text(has_master)) + ", " + count_text(*last) + " chars)");
    return last;
  }
  // Without a master there is nothing to write: a raster window's palettes
  // ask too, and that is no failed save.
  if (!has_master) return std::nullopt;
  utilities::reportErrorToServer(
      "native save failed: the document could not be serialized (serializeMasterForSave nil, no webview fallback; "
      "hasMaster=true)",
      std::nullopt, "WexoSkiaEngine.js_get_svg_string_a", std::nullopt, "native-save");
  return std::nullopt;
}

// The same search as js_get_svg_string_a, but answered through a completion. Each path calls it
// exactly once, before this function returns: with text and no error, or with no text and the
// failure sentence.
void WexoSkiaEngine::js_get_svg_string_block(const SaveTextCompletion& completion) {
  const bool main = platform::is_main_thread();
  if (main && !native_model->hasMaster()) recoverMasterIfMissing();
  // Off the main thread the model is not touched at all: main is tested first and hasMaster() is
  // skipped. The call then falls through to the failure below.
  const bool has_master = main && native_model->hasMaster();
  if (has_master) {
    if (std::optional<std::string> text = native_model->serializeMasterForSave()) {
      completion(text, std::nullopt);
      return;
    }
  }
  // Off the main thread the last known text is not asked for either, so such a call fails even
  // when text exists.
  if (main && (!has_master || !native_model->isDirty())) {
    std::optional<std::string> last = lastKnownDocumentSVG ? lastKnownDocumentSVG() : std::nullopt;
    if (last && !last->empty()) {
      utilities::WexoDebugLog::log("INFO", "[native-save] native save fell back to the last known document bytes (block path; hasMaster=" +
                                               std::string(truth_text(has_master)) + ", " + count_text(*last) + " chars)");
      completion(last, std::nullopt);
      return;
    }
  }
  // The thread is tested first because has_master is false off the main thread whatever the model
  // holds; the other order would blame missing text.
  const std::string what = !main         ? "it was asked for off the main thread"
                           : has_master ? "its edits could not be serialized"
                                        : "there is no document text to write";
  utilities::reportErrorToServer("native save failed: nothing was written because " + what +
                                     " (block path; hasMaster=" + std::string(truth_text(has_master)) + ")",
                                 std::nullopt, "WexoSkiaEngine.js_get_svg_string_block", std::nullopt, "native-save");
  // Unlike js_get_svg_string_a, which returns quietly without a master, this path also reports and
  // fails in that case. Its caller has asked for text to save.
  completion(std::nullopt, saveFailureSentence());
}

// ---- Editor-engine interface ----

bool WexoSkiaEngine::supportsFeature(int code) const { return supportedFeatureCodes().contains(code); }

std::vector<std::string> WexoSkiaEngine::undoStackLabels() const {
  // Without a master the list is empty and the model is not asked.
  if (!native_model->hasMaster()) return {};
  return native_model->undoStackLabels();
}

void WexoSkiaEngine::setActivePaintTarget(SVGPanelEnumColorType target) {
  // Whatever is not the stroke counts as the fill.
  gpu_active_paint_target = target == SVGPanelEnumColorType::stroke ? "stroke" : "fill";
}

// Repeats the selection report without a commit: no undo position is sent and the edited mark is
// not touched.
void WexoSkiaEngine::js_sync_selection_color_a() { selectedPanel(native_model->masterSelectionNids()); }

void WexoSkiaEngine::js_set_native_rulers_a(bool visible) {
  if (onSetNativeRulers) onSetNativeRulers(visible);
}

bool WexoSkiaEngine::js_deselect_all_a() {
  // True says that a handler was there to take the empty selection, not that something had been
  // selected.
  if (!onApplySelectionNids) return false;
  onApplySelectionNids({});
  return true;
}

// Spray and eraser sizes share this path and differ in their key. The listener is told the width
// as it reads back from the store, not the size passed in.
void WexoSkiaEngine::storeBrushWidth(bool spray, std::int64_t size) {
  const char* key = spray ? "WexoSpraySize" : "WexoEraserSize";
  // A size below 1 removes the entry. The read below then finds no usable width, and the listener
  // receives 0.
  if (size < 1) {
    stores_.defaults->remove(key);
  } else {
    stores_.defaults->set(key, static_cast<double>(size));
  }
  if (onBrushWidthChanged) onBrushWidthChanged(spray, js_get_brush_width_a(spray).value_or(0));
}

void WexoSkiaEngine::js_set_spray_params_a(std::int64_t size) { storeBrushWidth(true, size); }

void WexoSkiaEngine::js_set_eraser_params_a(std::int64_t size) { storeBrushWidth(false, size); }

std::optional<double> WexoSkiaEngine::js_get_brush_width_a(bool spray) const {
  // The store is a file anyone can edit: only a finite, positive width counts.
  double width = stores_.defaults->get_double(spray ? "WexoSpraySize" : "WexoEraserSize", 0);
  // A missing entry reads as the default 0 and fails this test, so it gives nullopt just as a
  // damaged value does.
  if (std::isfinite(width) && width > 0) return width;
  return std::nullopt;
}

void WexoSkiaEngine::js_set_svgstring_a(std::string_view svg, std::int64_t /*flag*/) {
  if (svg.empty()) return;
  // The listener is called whether or not the load succeeded; a failure is reported inside
  // bootMaster.
  bootMaster(svg);
  if (onMasterReloaded) onMasterReloaded();
}

// The previews never rebuild a master: without one the master's preview
// calls do nothing, and the canvas is repainted all the same.
void WexoSkiaEngine::js_preview_move_a(double dx, double dy) {
  // With points selected in path editing, the drag concerns those points and not the whole object,
  // so an object preview is cleared instead of moved.
  if (pathEditSelectedCount && pathEditSelectedCount() > 0) {
    native_model->masterTransformClearPreview();
  } else {
    native_model->masterMovePreview(native_model->masterSelectionNids(), dx, dy);
  }
  if (onTransformPreviewRepaint) onTransformPreviewRepaint();
}

void WexoSkiaEngine::js_clear_preview_transform_a() {
  native_model->masterTransformClearPreview();
  if (onTransformPreviewRepaint) onTransformPreviewRepaint();
}

void WexoSkiaEngine::js_set_selected_anchor_xy_a(double x, double y) {
  if (pathEditSetAnchorXY) pathEditSetAnchorXY(x, y);
}

WexoSkiaEngine::AnchorInfo WexoSkiaEngine::js_selected_anchor_info_a() {
  // Without path editing attached the answer is a default AnchorInfo.
  return pathEditAnchorInfo ? pathEditAnchorInfo() : AnchorInfo{};
}

void WexoSkiaEngine::js_update_preferences_a() { utilities::reportDeadPath("skia:js_update_preferences_a()"); }

void WexoSkiaEngine::js_set_host_name_a(std::string_view /*host*/) {
  utilities::reportDeadPath("skia:js_set_host_name_a(_:)");
}

void WexoSkiaEngine::js_set_diagnostics_enabled_a(bool /*enabled*/) {
  utilities::reportDeadPath("skia:js_set_diagnostics_enabled_a(_:)");
}

// ---- The road frames ----

bool WexoSkiaEngine::runDocumentCommand(const std::function<bool(skiabridge::WexoSkiaModel&)>& edit,
                                        const std::function<void()>& tail) {
  // Tries to recover a missing master before giving up. The edit therefore runs with a master
  // present or not at all.
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return false;
  if (!edit(*native_model)) return false;
  // The tail runs only after a successful edit. This frame adds no report of its own, so a command
  // that needs the palettes refreshed must do it in its tail.
  if (tail) tail();
  return true;
}

bool WexoSkiaEngine::runSelectionCommand(
    const std::function<bool(skiabridge::WexoSkiaModel&, const std::vector<std::string>&)>& edit) {
  // Typing still open would commit after this edit and take its Undo.
  if (textEditSealBurst) textEditSealBurst();
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return false;
  const std::vector<std::string> selection = native_model->masterSelectionNids();
  // An empty selection is settled before the edit is called, so an edit can count on at least one
  // nid. A false result skips the report.
  if (selection.empty() || !edit(*native_model, selection)) return false;
  mirrorMasterToPage(selection);
  return true;
}

std::vector<std::string> WexoSkiaEngine::runSelectionCommandNids(
    const std::function<std::vector<std::string>(skiabridge::WexoSkiaModel&, const std::vector<std::string>&)>&
        edit) {
  // Open typing is sealed first here as well, so that it becomes an earlier undo step than this
  // edit.
  if (textEditSealBurst) textEditSealBurst();
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return {};
  const std::vector<std::string> selection = native_model->masterSelectionNids();
  if (selection.empty()) return {};
  // The edit returns the nids it changed or made. An empty list means that nothing happened, so no
  // commit is reported, and callers such as moveSelectionRecorded then leave their own records
  // untouched.
  std::vector<std::string> changed = edit(*native_model, selection);
  if (!changed.empty()) mirrorMasterToPage(changed);
  return changed;
}

}  // namespace brenlow
