/*
 * Keeps the list of vector brushes and which one is active, and turns palette actions into list
 * edits, saves to the user defaults and calls on the active window's engine. An edit announces
 * itself with will_change, alters the list, saves it and, where the active brush is touched, sends
 * that brush on. The window is looked up afresh through the active_document hook for each action,
 * so no engine is held between actions except by calls still waiting in the main queue. Thumbnails
 * and the page's library are derived from the same list.
 */
#include "Brenlow/models/brushes/WexoBrushesStore.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "SkiaBridge/export/svg_export_render.h"
#include "platform/base64.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "platform/user_defaults.h"
#include "platform/uuid.h"

namespace brenlow {

namespace {

using Json = nlohmann::json;

// Art past this is not drawn as a thumbnail: the palette draws every cell.
constexpr std::size_t kMaxThumbnailText = 4 << 20;

}  // namespace

// The store is made on first use and never deleted, so it outlives static destruction at exit.
WexoBrushesStore& WexoBrushesStore::shared() {
  static WexoBrushesStore* store = new WexoBrushesStore(platform::UserDefaults::shared());
  return *store;
}

WexoBrushesStore::WexoBrushesStore(platform::UserDefaults& defaults) : defaults_(defaults) { load(); }

// Replaces the whole list but leaves active_id and both caches alone; an active id that is no
// longer in the list then reads as no active brush.
void WexoBrushesStore::load() {
  will_change();
  brushes = loadBrushDefs(defaults_);
}

void WexoBrushesStore::save() { saveBrushDefs(defaults_, brushes); }

// An unset hook and a hook that answers none look the same to callers: no window.
std::optional<WexoBrushesDocument> WexoBrushesStore::document() const {
  if (!active_document) return std::nullopt;
  return active_document();
}

void WexoBrushesStore::say(const std::string& message) const {
  if (alert) alert(message);
}

// The pointer goes into the brushes vector, so adding, erasing or loading brushes ends its life.
// Callers use it at once or copy the brush.
WexoBrushDef* WexoBrushesStore::find(const std::string& id) {
  for (WexoBrushDef& def : brushes)
    if (def.id == id) return &def;
  return nullptr;
}

// Returns a copy, so the result survives later edits of the list. An id without a brush gives
// none, just like no id.
std::optional<WexoBrushDef> WexoBrushesStore::activeBrush() const {
  if (!active_id) return std::nullopt;
  for (const WexoBrushDef& def : brushes)
    if (def.id == *active_id) return def;
  return std::nullopt;
}

void WexoBrushesStore::sendActive(const std::shared_ptr<WexoBrushEngine>& engine) {
  if (!engine) return;
  // activeBrush() runs now, not in the posted turn, so later edits do not alter this call. The
  // lambda keeps the engine alive and does not touch the store, hence no alive_ check here.
  platform::main_queue_post([engine, brush = activeBrush()] { engine->js_set_active_brush_a(brush); });
}

// Accepts an id without checking that it is in the list. Only the list is saved, not the choice,
// so there is no save() here.
void WexoBrushesStore::select(const std::optional<std::string>& id) {
  will_change();
  active_id = id;
  pushActiveBrushToActiveDocument();
}

void WexoBrushesStore::pushActiveBrushToActiveDocument() {
  if (std::optional<WexoBrushesDocument> doc = document()) sendActive(doc->engine);
}

// With a vector selection a tap applies the brush, even one that is already active. Without a
// selection a second tap turns it off: tapping A twice leaves no active brush.
void WexoBrushesStore::tapBrush(const std::string& id) {
  const std::optional<WexoBrushesDocument> doc = document();
  if (doc && doc->has_vector_selection) {
    // The choice must come first, since applyActiveToSelection reads the brush back through
    // activeBrush().
    select(id);
    applyActiveToSelection(true);
    return;
  }
  if (active_id && *active_id == id)
    select(std::nullopt);
  else
    select(id);
}

// Clears the active brush in every case, and takes the brush off the selected art only when a
// window with an engine and a vector selection is there.
void WexoBrushesStore::selectNoBrush() {
  select(std::nullopt);
  const std::optional<WexoBrushesDocument> doc = document();
  if (!doc || !doc->has_vector_selection || !doc->engine) return;
  platform::main_queue_post([engine = doc->engine] { engine->js_remove_brush_from_selection_a(); });
}

void WexoBrushesStore::applyActiveToSelection(bool report) {
  const std::optional<WexoBrushesDocument> doc = document();
  const std::optional<WexoBrushDef> brush = activeBrush();
  if (!doc || !doc->engine || !brush) return;
  // alive_ dies with the store, so the posted call can tell whether this may still be used.
  std::weak_ptr<bool> alive = alive_;
  platform::main_queue_post([this, alive, engine = doc->engine, brush = *brush, report] {
    const bool stamped = engine->js_apply_brush_to_selection_a(brush);
    // The engine is asked even when the store has gone; only the alert needs the store, so expiry
    // is tested just before say().
    if (!stamped && report && !alive.expired()) say(kBrushAlertCannotTake);
  });
}

// Checks the selection before the brush, so when both are missing the user hears about the
// selection. A missing engine passes both checks and ends quietly in applyActiveToSelection.
void WexoBrushesStore::applyToSelection() {
  const std::optional<WexoBrushesDocument> doc = document();
  if (!doc || !doc->has_vector_selection) {
    say(kBrushAlertNoSelection);
    return;
  }
  if (!activeBrush()) {
    say(kBrushAlertNoActive);
    return;
  }
  applyActiveToSelection(true);
}

// Takes any brush in the list, active or not, and gives up without an alert when something is
// missing.
void WexoBrushesStore::updateSelection(const std::string& id) {
  const std::optional<WexoBrushesDocument> doc = document();
  if (!doc || !doc->engine || !doc->has_vector_selection) return;
  const WexoBrushDef* brush = find(id);
  if (!brush) return;
  // The brush is copied because the pointer from find() may not outlast a list change made before
  // the posted turn.
  platform::main_queue_post([engine = doc->engine, copy = *brush] { engine->js_update_brush_on_selection_a(copy); });
}

// A vector selection wins over the active brush: it is defined as a new brush, and only without
// one is the active brush duplicated.
void WexoBrushesStore::newBrush() {
  const std::optional<WexoBrushesDocument> doc = document();
  if (doc && doc->has_vector_selection) {
    defineFromSelection();
    return;
  }
  const std::optional<WexoBrushDef> brush = activeBrush();
  if (!brush) {
    say(kBrushAlertNothingToSave);
    return;
  }
  saveCopy(*brush);
}

void WexoBrushesStore::defineFromSelection() {
  const std::optional<WexoBrushesDocument> doc = document();
  // Raster windows are handled before the engine check, so they need no vector engine to define a
  // brush.
  if (doc && doc->is_raster) {
    if (doc->define_raster_brush) doc->define_raster_brush();
    return;
  }
  if (!doc || !doc->engine) {
    say(kBrushAlertDefineNothing);
    return;
  }
  // Read now because the selection may differ by the time the posted call runs; it decides which
  // failure message fits the moment of asking.
  const bool had_selection = doc->has_vector_selection;
  std::weak_ptr<bool> alive = alive_;
  platform::main_queue_post([this, alive, engine = doc->engine, had_selection] {
    const bool made = engine->js_define_brush_a();
    if (made || alive.expired()) return;
    if (had_selection) {
      if (report_error) report_error("define brush refused a selection");
      say(kBrushAlertCannotBecome);
    } else {
      say(kBrushAlertDefineNothing);
    }
  });
}

// The single path for editing a brush in place; an unknown id returns before anything is announced
// or saved. The change callback must not add or remove brushes, because the reference it gets
// points into the vector.
void WexoBrushesStore::changeBrush(const std::string& id, const std::function<void(WexoBrushDef&)>& change) {
  WexoBrushDef* brush = find(id);
  if (!brush) return;
  will_change();
  change(*brush);
  save();
  // Sent after the change, since sendActive copies the brush from the list and would otherwise
  // pass on the old values.
  if (active_id && *active_id == id)
    if (std::optional<WexoBrushesDocument> doc = document()) sendActive(doc->engine);
}

void WexoBrushesStore::setNumber(const std::string& id, const std::function<void(WexoBrushDef&, double)>& write,
                                 double value) {
  changeBrush(id, [&](WexoBrushDef& d) { write(d, value); });
}

void WexoBrushesStore::setText(const std::string& id,
                               const std::function<void(WexoBrushDef&, const std::string&)>& write,
                               const std::string& value) {
  changeBrush(id, [&](WexoBrushDef& d) { write(d, value); });
}

void WexoBrushesStore::setFollow(const std::string& id, bool follow) {
  changeBrush(id, [&](WexoBrushDef& d) { d.follow = follow; });
}

void WexoBrushesStore::reseed(const std::string& id) {
  changeBrush(id, [](WexoBrushDef& d) { d.seed = newBrushSeed(); });
}

void WexoBrushesStore::resetStamping(const std::string& id) {
  changeBrush(id, [](WexoBrushDef& d) { d.resetStamping(); });
}

// Tries the bare name, then counts from 2: with "Leaf" and "Leaf 2" in the list, "Leaf" becomes
// "Leaf 3". The comparison is exact, so case matters.
std::string WexoBrushesStore::uniqueName(const std::string& name) const {
  auto taken = [this](const std::string& candidate) {
    for (const WexoBrushDef& def : brushes)
      if (def.name == candidate) return true;
    return false;
  };
  if (!taken(name)) return name;
  for (std::int64_t n = 2;; ++n) {
    std::string candidate = name + " " + std::to_string(n);
    if (!taken(candidate)) return candidate;
  }
}

void WexoBrushesStore::saveCopy(const WexoBrushDef& brush) {
  // The argument may be an element of brushes, which push_back can move, so it is copied first and
  // not read again after the insertion.
  WexoBrushDef copy = brush;
  copy.id = platform::random_uuid_text();
  copy.preset = false;
  copy.name = uniqueName(brush.name + " copy");
  // The definitions cache is keyed by the original's id. The copy has a new id and would not find
  // them there, so it takes them into its own field.
  if (copy.defs.empty())
    if (const auto it = defs_cache.find(brush.id); it != defs_cache.end()) copy.defs = it->second;
  will_change();
  brushes.push_back(copy);
  save();
  // Select only after the insertion, because the brush sent to the engine is looked up in the list
  // by this id.
  select(copy.id);
  if (show_palette) show_palette();
}

// Presets and unknown ids are left alone without an alert. Both cache entries go with the brush,
// and an active brush is deselected after the erase so the engine is told too.
void WexoBrushesStore::deleteBrush(const std::string& asked) {
  // The caller may name the brush by its own id field, which the erase frees.
  const std::string id = asked;
  const WexoBrushDef* brush = find(id);
  if (!brush || brush->preset) return;
  will_change();
  std::erase_if(brushes, [&](const WexoBrushDef& d) { return d.id == id; });
  thumb_cache.erase(id);
  defs_cache.erase(id);
  if (active_id && *active_id == id) select(std::nullopt);
  save();
}

// Builds a user brush from the engine's description. Without a non-empty text "markup" it returns
// false and changes nothing; the other keys may be missing.
bool WexoBrushesStore::makeBrushDef(const Json& dictionary) {
  if (!dictionary.is_object() || dictionary.empty()) return false;
  const auto markup = dictionary.find("markup");
  if (markup == dictionary.end() || !markup->is_string() || markup->get<std::string>().empty()) return false;

  // Numbering starts after the count of user brushes and skips names in use. With "Brush 1" and
  // "Brush 3" the count is 2, "Brush 3" is taken, and the result is "Brush 4".
  std::int64_t n = 0;
  for (const WexoBrushDef& def : brushes)
    if (!def.preset) ++n;
  std::string name;
  for (std::int64_t number = n + 1;; ++number) {
    name = "Brush " + std::to_string(number);
    bool taken = false;
    for (const WexoBrushDef& def : brushes) taken = taken || def.name == name;
    if (!taken) break;
  }

  std::vector<std::string> parts;
  if (const auto it = dictionary.find("markups"); it != dictionary.end() && it->is_array()) {
    // One entry that is not text discards the whole list of parts, while empty texts are merely
    // left out.
    bool all_text = true;
    for (const Json& part : *it) all_text = all_text && part.is_string();
    if (all_text)
      for (const Json& part : *it)
        if (!part.get<std::string>().empty()) parts.push_back(part.get<std::string>());
  }
  // Fewer than two usable parts count as none: a list of one part and one empty text ends up
  // empty, and the brush relies on markup alone.
  if (parts.size() < 2) parts.clear();

  WexoBrushDef def;
  def.id = platform::random_uuid_text();
  def.name = name;
  def.markup = markup->get<std::string>();
  def.x = brushNumber("x", dictionary);
  def.y = brushNumber("y", dictionary);
  def.w = brushNumber("w", dictionary);
  def.h = brushNumber("h", dictionary);
  def.markups = parts;
  if (const auto it = dictionary.find("defs"); it != dictionary.end() && it->is_string()) def.defs = it->get<std::string>();

  // The art and its box come from the dictionary, but the stamping settings carry over from the
  // active brush. Without one, the defaults of WexoBrushDef stay.
  if (const std::optional<WexoBrushDef> active = activeBrush()) {
    const WexoBrushDef& a = *active;
    def.spacing = a.spacing;
    def.scale = a.scale;
    def.follow = a.follow;
    def.space_type = a.space_type;
    def.count = a.count;
    def.adjust_fit = a.adjust_fit;
    def.fade_start = a.fade_start;
    def.fade_end = a.fade_end;
    def.rot_style = a.rot_style;
    def.rot_step = a.rot_step;
    def.rot_jitter = a.rot_jitter;
    def.rot_center_x = a.rot_center_x;
    def.rot_center_y = a.rot_center_y;
    def.offset_jitter = a.offset_jitter;
    def.scale_jitter = a.scale_jitter;
    def.opacity_jitter = a.opacity_jitter;
    def.size_velocity = a.size_velocity;
    def.opacity_velocity = a.opacity_velocity;
    def.spacing_velocity = a.spacing_velocity;
    def.seed = a.seed;
    // Copied only when at least two parts survived the filter above.
    if (!def.markups.empty()) def.cycle = a.cycle;
  }

  will_change();
  brushes.push_back(def);
  save();
  select(def.id);
  if (show_palette) show_palette();
  return true;
}

bool brushMarkupHasReferences(std::string_view markup) {
  // A plain text search for three spellings, such as url(#a), href="#a" and href='#a'. It neither
  // parses the markup nor checks that the id exists.
  return markup.find("url(#") != std::string_view::npos || markup.find("=\"#") != std::string_view::npos ||
         markup.find("='#") != std::string_view::npos;
}

std::string WexoBrushesStore::defsMarkup(const WexoBrushDef& brush) {
  // Only the brush's own definitions: the active document's elements of the
  // same id are another document's, and a colour such as fill="#000000"
  // reads like a reference.
  if (!brush.defs.empty()) return brush.defs;
  if (const auto it = defs_cache.find(brush.id); it != defs_cache.end()) return it->second;
  return {};
}

void WexoBrushesStore::storeDefs(const std::string& defs, const std::string& id) {
  WexoBrushDef* brush = find(id);
  // Definitions are written once: a brush that already has its own keeps them, and empty text is
  // ignored.
  if (!brush || !brush->defs.empty() || defs.empty()) return;
  will_change();
  brush->defs = defs;
  // The cached picture was drawn before the brush had definitions of its own, so it must be drawn
  // again.
  thumb_cache.erase(id);
  save();
}

std::string brushThumbNumber(double value) {
  // Whole doubles below 1e15 are exact, so one decimal loses nothing. Larger, fractional and
  // non-finite values take the shortest form: 2.5 stays "2.5".
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
    return platform::format_fixed(value, 1);
  return platform::format_shortest(value);
}

std::string brushThumbnailSVG(const WexoBrushDef& brush, const std::string& defs) {
  // The margin is a tenth of the longer side plus half a unit. A 40 by 20 box at 0, 0 gets 4.5, so
  // the view box reads "-4.5 -4.5 49.0 29.0".
  const double pad = std::max(brush.w, brush.h) * 0.1 + 0.5;
  std::string svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox=")";
  svg += brushThumbNumber(brush.x - pad) + " " + brushThumbNumber(brush.y - pad) + " " +
         brushThumbNumber(brush.w + 2 * pad) + " " + brushThumbNumber(brush.h + 2 * pad);
  svg += R"(" width="64" height="64">)";
  if (!defs.empty()) svg += "<defs>" + defs + "</defs>";
  svg += brush.markup;
  svg += "</svg>";
  return svg;
}

// The cache is looked up by id alone; storeDefs and deleteBrush drop entries. A failure is not
// cached, so each later call tries again.
std::shared_ptr<const WexoTipImage> WexoBrushesStore::thumbnail(const WexoBrushDef& brush) {
  if (const auto it = thumb_cache.find(brush.id); it != thumb_cache.end()) return it->second;
  // Written as a negated comparison so that NaN is turned away too; isfinite then stops infinite
  // sides before they reach the view box.
  if (!(brush.w > 0) || !(brush.h > 0) || !std::isfinite(brush.w) || !std::isfinite(brush.h)) return nullptr;
  const std::string svg = brushThumbnailSVG(brush, defsMarkup(brush));
  if (svg.size() > kMaxThumbnailText) return nullptr;
  svgexport::RenderOptions options;
  options.read_files = false;
  auto image = std::make_shared<WexoTipImage>();
  std::int32_t width = 0;
  std::int32_t height = 0;
  if (!svgexport::render_rgba(svg, "", options, &image->rgba, &width, &height) || width < 1 || height < 1)
    return nullptr;
  image->width = width;
  image->height = height;
  thumb_cache[brush.id] = image;
  return image;
}

std::string WexoBrushesStore::libraryBase64() const {
  Json library = Json::array();
  for (const WexoBrushDef& def : brushes) library.push_back(def.libraryEntry());
  // With the replace handler, text that is not valid UTF-8 is written with replacement characters;
  // the default handler would throw.
  return platform::base64_encode(library.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace brenlow
