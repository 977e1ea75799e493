/*
 * Builds gallery effects from a filter's default or last-used numbers, converts them to and from
 * JSON chain entries, and writes their numbers back to the user defaults. Reading is lenient: an
 * unusable entry is dropped and an unusable argument is ignored, so the rest of the chain
 * survives. An effect's own id is made fresh for each new effect and is not part of the JSON, so a
 * chain that is written and read back has new ids and compares unequal to the first.
 */
#include "Brenlow/models/dialogs/WexoFilterGalleryEffect.h"

#include "Brenlow/models/dialogs/WexoFilterParamDialog.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "platform/user_defaults.h"
#include "platform/uuid.h"

namespace brenlow {

namespace {

// Takes just the numbers out of `values`; anything else the parameter dialog keeps there does not
// travel with the effect.
WexoFilterGalleryEffect new_effect(const photodoc::filters::FilterSpec& spec, const WexoFilterParamValues& values) {
  WexoFilterGalleryEffect effect;
  effect.id = platform::random_uuid_text();
  effect.filterId = spec.id;
  effect.values = values.numbers;
  return effect;
}

}  // namespace

nlohmann::json WexoFilterGalleryEffect::dictionary() const {
  // The entry's "id" is the filter's id, not the effect's own `id`.
  nlohmann::json entry = {{"id", filterId}, {"enabled", enabled}};
  if (!values.empty()) {
    nlohmann::json args = nlohmann::json::object();
    for (const auto& [key, value] : values) args[key] = value;
    entry["args"] = std::move(args);
  }
  return entry;
}

std::optional<WexoFilterGalleryEffect> WexoFilterGalleryEffect::fromDictionary(const nlohmann::json& entry) {
  if (!entry.is_object()) return std::nullopt;
  auto id = entry.find("id");
  if (id == entry.end() || !id->is_string()) return std::nullopt;
  const photodoc::filters::FilterSpec* spec = skiabridge::FiltersJob::filterSpec(id->get<std::string>());
  if (!spec) return std::nullopt;
  // Starting from the defaults gives every parameter they cover a value, even when the entry is
  // older or shorter than the filter's list.
  WexoFilterGalleryEffect effect = withDefaults(*spec);
  auto args = entry.find("args");
  if (args != entry.end() && args->is_object()) {
    for (const auto& [key, value] : args->items()) {
      auto known = effect.values.find(key);
      // With defaults {a: 1} and args {a: 3, b: 2} the result is {a: 3}: `b` is unknown and is not
      // added.
      if (known != effect.values.end() && value.is_number()) known->second = value.get<double>();
    }
  }
  auto enabled = entry.find("enabled");
  if (enabled != entry.end()) {
    // Numbers are accepted beside booleans: 0 disables the effect and any other number enables it.
    if (enabled->is_number()) effect.enabled = enabled->get<double>() != 0;
    else if (enabled->is_boolean()) effect.enabled = enabled->get<bool>();
  }
  return effect;
}

WexoFilterGalleryEffect WexoFilterGalleryEffect::withDefaults(const photodoc::filters::FilterSpec& spec) {
  return new_effect(spec, WexoFilterParamDialog::defaultValues(spec));
}

WexoFilterGalleryEffect WexoFilterGalleryEffect::withStoredValues(const photodoc::filters::FilterSpec& spec,
                                                                  const platform::UserDefaults& defaults) {
  return new_effect(spec, WexoFilterParamDialog::storedValues(spec, defaults));
}

nlohmann::json filterGalleryChainDictionaries(const std::vector<WexoFilterGalleryEffect>& chain) {
  nlohmann::json entries = nlohmann::json::array();
  for (const WexoFilterGalleryEffect& effect : chain) entries.push_back(effect.dictionary());
  return entries;
}

std::vector<WexoFilterGalleryEffect> filterGalleryChainFromDictionaries(const nlohmann::json& entries) {
  std::vector<WexoFilterGalleryEffect> chain;
  if (!entries.is_array()) return chain;
  for (const nlohmann::json& entry : entries)
    if (auto effect = WexoFilterGalleryEffect::fromDictionary(entry)) chain.push_back(std::move(*effect));
  return chain;
}

void storeFilterGalleryChainValues(const std::vector<WexoFilterGalleryEffect>& chain,
                                   platform::UserDefaults& defaults) {
  // Disabled effects are stored too, since `enabled` is not looked at.
  for (const WexoFilterGalleryEffect& effect : chain) {
    const photodoc::filters::FilterSpec* spec = skiabridge::FiltersJob::filterSpec(effect.filterId);
    if (!spec) continue;
    // Read again for each effect, so a second effect of the same filter builds on what the first
    // one just stored.
    WexoFilterParamValues stored = WexoFilterParamDialog::storedValues(*spec, defaults);
    for (const auto& [key, value] : effect.values) stored.numbers[key] = value;
    WexoFilterParamDialog::storeValues(stored, *spec, defaults);
  }
}

}  // namespace brenlow
