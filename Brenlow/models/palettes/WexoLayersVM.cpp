/*
 * Keeps the layer list in step with the engine and answers questions about it. A refresh takes the
 * layer records from the engine, adds objects and thumbnails from a cached parse of the document
 * text, and publishes the result in `layers`, which the queries then read. Requests pass through a
 * debounce timer unless refreshNow() is called. The sets of open layers and groups live apart from
 * this: they are loaded at construction and written to the user defaults after each change.
 */
#include "Brenlow/models/palettes/WexoLayersVM.h"

#include <algorithm>
#include <functional>

#include <nlohmann/json.hpp>

#include "platform/user_defaults.h"

namespace brenlow {

namespace {

// Changing one of these names leaves the value stored under the old one unread.
constexpr const char* kExpandedKey = "WexoLayersExpanded";
constexpr const char* kExpandedObjectsKey = "WexoLayersExpandedObjects";
constexpr const char* kShowPreviewsKey = "WexoLayersShowPreviews";

// An array of texts becomes a set; any other value, none.
std::set<std::string> stored_set(const platform::UserDefaults& defaults, const char* key) {
  const nlohmann::json value = defaults.get_json(key);
  std::set<std::string> out;
  if (!value.is_array()) return out;
  for (const nlohmann::json& element : value) {
    // One element that is not a string discards the whole set, not just that element.
    if (!element.is_string()) return {};
    out.insert(element.get<std::string>());
  }
  return out;
}

nlohmann::json as_array(const std::set<std::string>& set) {
  nlohmann::json array = nlohmann::json::array();
  for (const std::string& member : set) array.push_back(member);
  return array;
}

}  // namespace

// `alive_` holds a pointer to the model and dies with it; timer callbacks keep only a weak
// reference, so one that fires later finds nothing to call.
WexoLayersVM::WexoLayersVM(platform::UserDefaults* defaults)
    : defaults_(defaults ? *defaults : platform::UserDefaults::shared()),
      alive_(std::make_shared<WexoLayersVM*>(this)) {
  expanded_ = stored_set(defaults_, kExpandedKey);
  expanded_objects_ = stored_set(defaults_, kExpandedObjectsKey);
}

void WexoLayersVM::setEditor(std::weak_ptr<WexoLayersEngine> engine) {
  const std::shared_ptr<WexoLayersEngine> before = js.lock();
  const std::shared_ptr<WexoLayersEngine> after = engine.lock();
  js = std::move(engine);
  // Two handles that are empty or expired both lock to null and count as the same engine. After a
  // real change no refresh is started here, so the caller has to ask for one.
  if (before == after) return;
  refresh_task_.cancel();
  parse_cache.reset();
}

void WexoLayersVM::scheduleRefresh() {
  // Restarting the timer folds a burst of requests less than 150 ms apart into one read.
  refresh_task_.cancel();
  std::weak_ptr<WexoLayersVM*> alive = alive_;
  refresh_task_ = platform::Timer::once(kRefreshDebounce, [alive] {
    if (std::shared_ptr<WexoLayersVM*> self = alive.lock()) (*self)->refresh();
  });
}

void WexoLayersVM::refreshNow() {
  refresh_task_.cancel();
  refresh();
}

bool WexoLayersVM::showPreviews() const {
  // With nothing stored, previews are on.
  return !defaults_.contains(kShowPreviewsKey) || defaults_.get_bool(kShowPreviewsKey, true);
}

void WexoLayersVM::setShowPreviews(bool on) {
  defaults_.set(kShowPreviewsKey, on);
  scheduleRefresh();
}

// Reads the records first, so the layers are still published when previews are off or the document
// text is missing.
void WexoLayersVM::refresh() {
  const std::uint64_t gen = ++refresh_gen;
  const std::shared_ptr<WexoLayersEngine> engine = js.lock();
  if (!engine) return;
  std::vector<WexoLayer> records = engine->js_get_layers_a();
  auto publish = [&] {
    // If another refresh began during one of the engine calls, the number has moved on and this
    // older result is dropped.
    if (refresh_gen == gen) layers.set(std::move(records));
  };
  if (!showPreviews()) return publish();
  const std::map<std::string, std::string> meshes = engine->js_mesh_previews_a();
  const std::optional<std::string> text = engine->js_get_svg_string_a();
  if (!text || text->empty()) return publish();
  // Done before hashing and parsing, so neither has to cross embedded image data.
  const std::string stripped = stripDataURIPayloads(*text);
  const std::string mesh = meshKey(meshes);
  const std::size_t hash = std::hash<std::string>{}(stripped);
  if (!parse_cache || parse_cache->length != stripped.size() || parse_cache->hash != hash ||
      parse_cache->mesh != mesh) {
    // The boxes take no part in the cache key: only a parse reads them.
    WexoParsedLayers parsed;
    // The limit applies to the stripped text. An oversized document leaves `parsed` empty, and
    // that empty result is cached too.
    if (stripped.size() <= kMaxParsedText) parsed = parseLayers(stripped, engine->js_layer_bboxes_a(), meshes);
    parse_cache = ParseCache{stripped.size(), hash, mesh, std::move(parsed)};
  }
  const WexoParsedLayers& parsed = parse_cache->parsed;
  for (WexoLayer& record : records) {
    // Copied, not moved, because the cache must serve later refreshes. A layer whose name the
    // parse does not know keeps what the engine's record held.
    if (auto it = parsed.objects.find(record.name); it != parsed.objects.end()) record.objects = it->second;
    if (auto it = parsed.layer_thumbs.find(record.name); it != parsed.layer_thumbs.end()) record.thumb_svg = it->second;
  }
  publish();
}

void WexoLayersVM::storeExpanded() {
  defaults_.set(kExpandedKey, as_array(expanded_));
  defaults_.set(kExpandedObjectsKey, as_array(expanded_objects_));
}

void WexoLayersVM::toggleExpanded(const std::string& layer) {
  will_change();
  // erase() returns how many entries it removed; zero means the layer was closed and has to be
  // opened.
  if (!expanded_.erase(layer)) expanded_.insert(layer);
  storeExpanded();
}

void WexoLayersVM::toggleExpandedObject(const std::string& group_id) {
  will_change();
  if (!expanded_objects_.erase(group_id)) expanded_objects_.insert(group_id);
  storeExpanded();
}

void WexoLayersVM::insertExpanded(const std::string& layer) {
  // A layer already open causes neither a notification nor a write.
  if (expanded_.count(layer)) return;
  will_change();
  expanded_.insert(layer);
  storeExpanded();
}

void WexoLayersVM::insertExpandedObject(const std::string& group_id) {
  if (expanded_objects_.count(group_id)) return;
  will_change();
  expanded_objects_.insert(group_id);
  storeExpanded();
}

// ---- Queries ----

const WexoLayer* WexoLayersVM::currentLayer() const {
  // The pointer leads into the published list and must not be kept across a refresh.
  for (const WexoLayer& layer : layers()) {
    if (layer.current) return &layer;
  }
  return nullptr;
}

bool WexoLayersVM::canMergeDown() const {
  const WexoLayer* current = currentLayer();
  // The list runs from top to bottom, so the last layer has nothing below it to merge into.
  return current && layers().size() > 1 && current->name != layers().back().name;
}

bool WexoLayersVM::anyLayerVisible() const {
  return std::any_of(layers().begin(), layers().end(), [](const WexoLayer& l) { return l.visible; });
}

bool WexoLayersVM::anyLayerUnlocked() const {
  return std::any_of(layers().begin(), layers().end(), [](const WexoLayer& l) { return !l.locked; });
}

bool WexoLayersVM::anyLayerLocked() const {
  return std::any_of(layers().begin(), layers().end(), [](const WexoLayer& l) { return l.locked; });
}

// An empty list means found at the top level, none means not found. Each enclosing group puts its
// id in front on the way back: for p inside g2 inside g1 the result grows from {} to {g2} to {g1,
// g2}.
std::optional<std::vector<std::string>> WexoLayersVM::ancestorIds(const std::string& id,
                                                                  const std::vector<WexoLayerObject>& rows) {
  for (const WexoLayerObject& row : rows) {
    if (row.id == id) return std::vector<std::string>{};
    if (!row.isGroup) continue;
    if (std::optional<std::vector<std::string>> inner = ancestorIds(id, row.children)) {
      inner->insert(inner->begin(), row.id);
      return inner;
    }
  }
  return std::nullopt;
}

namespace {

// Checks the current level first, then searches the groups depth first. Both ids must stand in the
// same list; a row and its own parent do not match.
std::optional<std::vector<std::string>> siblings_in(const std::string& a, const std::string& b,
                                                    const std::vector<WexoLayerObject>& rows) {
  std::vector<std::string> ids;
  ids.reserve(rows.size());
  for (const WexoLayerObject& row : rows) ids.push_back(row.id);
  if (std::find(ids.begin(), ids.end(), a) != ids.end() && std::find(ids.begin(), ids.end(), b) != ids.end()) {
    return ids;
  }
  for (const WexoLayerObject& row : rows) {
    if (!row.isGroup) continue;
    if (auto found = siblings_in(a, b, row.children)) return found;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::string>> WexoLayersVM::siblingIds(const std::string& a, const std::string& b) const {
  for (const WexoLayer& layer : layers()) {
    if (auto found = siblings_in(a, b, layer.objects)) return found;
  }
  return std::nullopt;
}

bool WexoLayersVM::canReorder(const std::string& dragged, const std::string& target) const {
  return !dragged.empty() && dragged != target && siblingIds(dragged, target).has_value();
}

std::optional<bool> WexoLayersVM::dropIsAbove(const std::string& dragged, const std::string& target) const {
  if (dragged.empty() || dragged == target) return std::nullopt;
  const std::optional<std::vector<std::string>> ids = siblingIds(dragged, target);
  if (!ids) return std::nullopt;
  const auto d = std::find(ids->begin(), ids->end(), dragged);
  const auto t = std::find(ids->begin(), ids->end(), target);
  // The ids run top first, so a smaller position is higher: in {a, b, c}, dragging c onto a gives
  // true, and a onto c gives false.
  return t < d;
}

}  // namespace brenlow
