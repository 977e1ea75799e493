/*
 * Keeps the list of named prompts and ties it to one setting, the base prompt string stored under
 * "WexoAIBasePrompt". Picking a preset copies its text into that setting, and picking none deletes
 * it. Which preset is active is not stored but worked out on request by comparing texts, so a base
 * prompt edited elsewhere simply stops matching. User presets are read into memory by load(),
 * which the constructor calls, and a later change to the stored array shows only after another
 * load(). Lookups walk all() from the front, so a built-in wins over a user preset with the same
 * id or text.
 */
#include "Brenlow/models/ai/WexoPromptPresetStore.h"

#include <utility>

#include "Brenlow/models/ai/WexoAIPrefs.h"
#include "packages/utilities/foundation/extensions.h"
#include "platform/base64.h"
#include "platform/user_defaults.h"

namespace brenlow::ai {

nlohmann::json WexoPromptPreset::toJSON() const {
  nlohmann::ordered_json out = {{"id", id}, {"name", name}, {"text", text}, {"builtin", builtin}};
  return nlohmann::json::parse(out.dump());
}

// Unlike load(), this requires the "builtin" flag as well and keeps its value; extra keys are
// ignored.
std::optional<WexoPromptPreset> WexoPromptPreset::fromJSON(const nlohmann::json& json) {
  if (!json.is_object()) return std::nullopt;
  for (const char* k : {"id", "name", "text"})
    if (!json.contains(k) || !json[k].is_string()) return std::nullopt;
  if (!json.contains("builtin") || !json["builtin"].is_boolean()) return std::nullopt;
  return WexoPromptPreset{json["id"], json["name"], json["text"], json["builtin"]};
}

// The list is built on the first call, so the localized names stay as they were looked up then.
// The prompt texts are not localized.
const std::vector<WexoPromptPreset>& WexoPromptPresetStore::builtins() {
  static const std::vector<WexoPromptPreset> presets = {
      {"builtin.tesquin", utilities::localized("Cubist portrait"),
       "Create a bold cubist-style artwork as native SVG, built only from SVG primitives and paths.\n"
       "Show a fragmented human face seen from the front and from the side at once: asymmetrical eyes, a sharply "
       "angled nose, displaced lips, overlapping geometric planes and exaggerated proportions, divided into "
       "irregular polygons with thick black outlines.\n"
       "Use a limited palette of deep blue, warm ochre, muted red, cream, black and white. Keep it flat and "
       "graphic: no gradients, shadows, blur, filters, embedded images or raster content.\n"
       "Requirements:\n"
       "- valid, editable SVG code only;\n"
       "- use the elements path, polygon, rect, circle, ellipse and line;\n"
       "- put related elements in clearly named groups;\n"
       "- use a view box of 0 0 1200 1200;\n"
       "- make every shape independently selectable and editable;\n"
       "- draw thick, expressive black strokes with varied angular contours;\n"
       "- add an abstract geometric background that does not overpower the portrait;\n"
       "- build visual tension through mismatched features and intersecting planes;\n"
       "- no text, metadata, external assets, masks, clipping paths or scripts;\n"
       "- reply with the complete SVG markup only.",
       true},
      {"builtin.flat-icon", utilities::localized("Flat line-art icon"),
       "Create a clean, flat line-art icon as native SVG. Use a single accent colour plus black strokes, uniform "
       "stroke width, rounded line caps and joins, and no gradients, shadows or filters. Keep it centred with "
       "generous padding, built from <path>, <circle>, <rect> and <line>. Group related parts in named <g> groups "
       "and make every shape independently editable. Return only the complete SVG markup.",
       true},
      {"builtin.minimal-logo", utilities::localized("Minimal geometric logo"),
       "Design a minimal, geometric logo mark as native SVG. Favour simple <path> curves and <polygon> shapes, "
       "balanced negative space, a small two-colour palette, and flat presentation attributes only (no gradients, "
       "filters or raster content). Organise the mark and any wordmark into clearly named <g> groups, keep every "
       "shape editable, and return only the complete SVG markup.",
       true},
  };
  return presets;
}

// The instance is never deleted, so the reference stays valid until the process ends, even while
// other statics are being destroyed.
WexoPromptPresetStore& WexoPromptPresetStore::shared() {
  static WexoPromptPresetStore* store = new WexoPromptPresetStore();
  return *store;
}

WexoPromptPresetStore::WexoPromptPresetStore() { load(); }

std::vector<WexoPromptPreset> WexoPromptPresetStore::all() const {
  std::vector<WexoPromptPreset> out = builtins();
  out.insert(out.end(), userPresets_.begin(), userPresets_.end());
  return out;
}

// Observers are not told of a reload; a caller that needs that calls changed() itself.
void WexoPromptPresetStore::load() {
  platform::UserDefaults& d = *WexoAIPrefs::stores().defaults;
  nlohmann::json stored = d.get_json("WexoAIPromptPresets");
  // A data value: the JSON array itself, its text, or its text in Base64.
  if (stored.is_string()) {
    // The text is copied out because the next line overwrites the value it came from, and the
    // Base64 attempt needs it again.
    const std::string text = stored.get<std::string>();
    stored = nlohmann::json::parse(text, nullptr, false);
    // Base64 is tried only when the text is not JSON. The Base64 of a text starting with "["
    // begins with "W", which no JSON text does, so an encoded array reaches this second parse.
    if (stored.is_discarded()) stored = nlohmann::json::parse(platform::base64_decode(text), nullptr, false);
  }
  if (!stored.is_array()) return;
  // The new list is built aside and moved in at the end, so one bad entry leaves the current
  // presets untouched. An empty array is valid and clears them.
  std::vector<WexoPromptPreset> loaded;
  for (const nlohmann::json& entry : stored) {
    if (!entry.is_object()) return;
    for (const char* k : {"id", "name", "text"})
      if (!entry.contains(k) || !entry[k].is_string()) return;
    // The flag is set to false whatever the entry says, so a stored preset cannot pass for a
    // built-in.
    loaded.push_back({entry["id"], entry["name"], entry["text"], false});
  }
  userPresets_ = std::move(loaded);
}

std::optional<std::string> WexoPromptPresetStore::activePresetID() const {
  const std::string base = utilities::trimmed(WexoAIPrefs::stores().defaults->get_string("WexoAIBasePrompt", ""));
  if (base.empty()) return std::nullopt;
  // Both sides are trimmed, so a stray newline at the end of the stored prompt does not hide the
  // match.
  for (const WexoPromptPreset& p : all())
    if (utilities::trimmed(p.text) == base) return p.id;
  return std::nullopt;
}

// The setting is written before changed() runs, so an observer that asks for activePresetID() sees
// the new choice. An id that matches no preset leaves the setting alone, and the observers are
// still told.
void WexoPromptPresetStore::apply(const std::optional<std::string>& presetID) {
  platform::UserDefaults& d = *WexoAIPrefs::stores().defaults;
  if (!presetID) {
    d.remove("WexoAIBasePrompt");
  } else {
    for (const WexoPromptPreset& p : all())
      if (p.id == *presetID) {
        d.set("WexoAIBasePrompt", p.text);
        break;
      }
  }
  changed();
}

std::uint64_t WexoPromptPresetStore::addObserver(std::function<void()> observer) {
  return observers_.add(std::move(observer));
}

void WexoPromptPresetStore::removeObserver(std::uint64_t id) { observers_.remove(id); }

void WexoPromptPresetStore::changed() { observers_.notify(); }

}  // namespace brenlow::ai
