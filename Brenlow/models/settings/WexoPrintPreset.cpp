/*
 * Converts print presets to and from JSON, decides when two names are the same and how they sort,
 * and keeps the list in the user defaults. Every change is a full cycle: read the whole list,
 * alter it in memory, then write all of it through saveAll. Identity and order use different
 * rules: names are matched by normalized text with case counting, but sorted by a collator that
 * ignores case, so "Draft" and "draft" are two presets that tie in the order.
 */
#include "Brenlow/models/settings/WexoPrintPreset.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <nlohmann/json.hpp>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "Brenlow/models/settings/print_settings.h"
#include "platform/set_error.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

// JSON has no NaN or infinity, and the library writes them as null. fromJSON would then refuse the
// entry for lacking a number, so such a preset has to be stopped before saving.
bool finite_preset(const WexoPrintPreset& p) {
  return std::isfinite(p.scalePercent) && std::isfinite(p.posTopInches) && std::isfinite(p.posLeftInches);
}

// Brings different spellings of one character together: "é" as U+00E9 and as "e" plus U+0301 give
// the same result. If ICU fails, the text comes back unnormalized and comparisons are simply
// exact.
icu::UnicodeString nfc(const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
  const icu::UnicodeString source = icu::UnicodeString::fromUTF8(text);
  if (U_FAILURE(status) || normalizer == nullptr) return source;
  icu::UnicodeString out = normalizer->normalize(source, status);
  return U_FAILURE(status) ? source : out;
}

// The collator of the user's locale at secondary strength: letters, then
// accents, never case.
icu::Collator* name_collator() {
  // Built once per thread on first use, since creating a collator is costly. A failed creation is
  // remembered as null too, and callers must check for it.
  thread_local std::unique_ptr<icu::Collator> collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale::getDefault(), status));
    if (U_FAILURE(status)) made.reset();
    if (made) made->setStrength(icu::Collator::SECONDARY);
    return made;
  }();
  return collator.get();
}

}  // namespace

bool WexoPrintPreset::hasSameSettings(const WexoPrintPreset& o) const {
  return copies == o.copies && landscape == o.landscape && scaleToFitMedia == o.scaleToFitMedia &&
         centered == o.centered && unitIndex == o.unitIndex && cornerCropMarks == o.cornerCropMarks &&
         registrationMarks == o.registrationMarks && labels == o.labels &&
         convert16BitTo8Bit == o.convert16BitTo8Bit && convertToCMYK == o.convertToCMYK &&
         std::fabs(scalePercent - o.scalePercent) < 0.001 && std::fabs(posTopInches - o.posTopInches) < 0.0001 &&
         std::fabs(posLeftInches - o.posLeftInches) < 0.0001;
}

nlohmann::json WexoPrintPreset::toJSON() const {
  nlohmann::json o = nlohmann::json::object();
  o["name"] = name;
  // Left out when there is no printer, which fromJSON reads back as no printer.
  if (printerName) o["printerName"] = *printerName;
  o["copies"] = copies;
  o["landscape"] = landscape;
  o["scaleToFitMedia"] = scaleToFitMedia;
  o["scalePercent"] = scalePercent;
  o["centered"] = centered;
  o["posTopInches"] = posTopInches;
  o["posLeftInches"] = posLeftInches;
  o["unitIndex"] = unitIndex;
  o["cornerCropMarks"] = cornerCropMarks;
  o["registrationMarks"] = registrationMarks;
  o["labels"] = labels;
  o["convert16BitTo8Bit"] = convert16BitTo8Bit;
  o["convertToCMYK"] = convertToCMYK;
  return o;
}

std::optional<WexoPrintPreset> WexoPrintPreset::fromJSON(const nlohmann::json& o) {
  if (!o.is_object()) return std::nullopt;
  WexoPrintPreset p;
  // The readers below clear this on the first bad key but carry on; the half-filled preset is
  // thrown away at the end, so a caller never sees a partial one.
  bool ok = true;
  const auto text = [&](const char* key, std::string& out) {
    const auto it = o.find(key);
    if (it == o.end() || !it->is_string()) ok = false;
    else out = it->get<std::string>();
  };
  // Takes whole numbers only: 2 is read, 2.0 is refused because it parses as a floating-point
  // value.
  const auto whole = [&](const char* key, std::int64_t& out) {
    const auto it = o.find(key);
    if (it == o.end() || !(it->is_number_integer() || it->is_number_unsigned())) {
      // An unsigned value above INT64_MAX, such as 9223372036854775808, would turn negative in the
      // conversion, so it is refused.
      ok = false;
    } else if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
      ok = false;
    } else {
      out = it->get<std::int64_t>();
    }
  };
  // Whole numbers are accepted here as well, so a scale stored as 100 reads as 100.0.
  const auto number = [&](const char* key, double& out) {
    const auto it = o.find(key);
    if (it == o.end() || !it->is_number()) ok = false;
    else out = it->get<double>();
  };
  // An optional flag may be missing or null and then reads as false, but a value of another type,
  // such as 1, still fails the preset.
  const auto flag = [&](const char* key, bool& out, bool optional) {
    const auto it = o.find(key);
    if (it == o.end() || it->is_null()) {
      if (!optional) ok = false;
      else out = false;
    } else if (!it->is_boolean()) {
      ok = false;
    } else {
      out = it->get<bool>();
    }
  };
  text("name", p.name);
  if (const auto it = o.find("printerName"); it != o.end() && !it->is_null()) {
    if (it->is_string()) p.printerName = it->get<std::string>();
    else ok = false;
  }
  whole("copies", p.copies);
  flag("landscape", p.landscape, false);
  flag("scaleToFitMedia", p.scaleToFitMedia, false);
  number("scalePercent", p.scalePercent);
  flag("centered", p.centered, false);
  number("posTopInches", p.posTopInches);
  number("posLeftInches", p.posLeftInches);
  whole("unitIndex", p.unitIndex);
  flag("cornerCropMarks", p.cornerCropMarks, false);
  flag("registrationMarks", p.registrationMarks, false);
  flag("labels", p.labels, false);
  // Optional, so a stored preset without the two conversion keys still loads, with both off.
  flag("convert16BitTo8Bit", p.convert16BitTo8Bit, true);
  flag("convertToCMYK", p.convertToCMYK, true);
  if (!ok) return std::nullopt;
  return p;
}

bool samePresetName(const std::string& a, const std::string& b) { return a == b || nfc(a) == nfc(b); }

// A strict ordering, as std::stable_sort requires: names that compare equal return false both ways
// round.
bool presetNameOrderedBefore(const std::string& a, const std::string& b) {
  if (icu::Collator* collator = name_collator()) {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult order =
        collator->compare(icu::UnicodeString::fromUTF8(a), icu::UnicodeString::fromUTF8(b), status);
    if (U_SUCCESS(status)) return order == UCOL_LESS;
  }
  // Without a working collator the case-folded text is compared by code unit, so "é" (U+00E9)
  // sorts after "z" (U+007A) instead of near "e".
  return nfc(a).foldCase() < nfc(b).foldCase();
}

WexoPrintPresetStore::Reading WexoPrintPresetStore::read(const platform::UserDefaults& defaults) {
  Reading reading;
  // A missing key is an empty list, not damage, so the first save makes no backup.
  if (!defaults.contains(kPrintPresetsKey)) return reading;
  const nlohmann::json stored = defaults.get_json(kPrintPresetsKey);
  nlohmann::json list;
  // Accepts the list both as JSON text, which saveAll writes, and as a plain JSON array.
  if (stored.is_string()) {
    // With exceptions off, text that does not parse gives a discarded value, which is no array and
    // so counts as damaged below.
    list = nlohmann::json::parse(stored.get<std::string>(), nullptr, false);
  } else {
    list = stored;
  }
  if (!list.is_array()) {
    reading.damaged = true;
    return reading;
  }
  for (const nlohmann::json& element : list) {
    if (std::optional<WexoPrintPreset> preset = WexoPrintPreset::fromJSON(element)) {
      reading.presets.push_back(std::move(*preset));
    } else {
      reading.damaged = true;
    }
  }
  return reading;
}

std::vector<WexoPrintPreset> WexoPrintPresetStore::loadAll(const platform::UserDefaults& defaults) {
  return read(defaults).presets;
}

bool WexoPrintPresetStore::saveAll(platform::UserDefaults& defaults, const std::vector<WexoPrintPreset>& presets,
                                   std::string* error) {
  nlohmann::json list = nlohmann::json::array();
  // All presets are checked before anything is set, so one bad number leaves the defaults
  // untouched.
  for (const WexoPrintPreset& preset : presets) {
    if (!finite_preset(preset))
      return platform::refuse(error, "The print preset \u201c" + preset.name +
                                         "\u201d holds a number that cannot be stored; the presets were not saved.");
    list.push_back(preset.toJSON());
  }
  // What did not read survives the first save over it.
  if (read(defaults).damaged) defaults.set(kPrintPresetsBackupKey, defaults.get_json(kPrintPresetsKey));
  defaults.set(kPrintPresetsKey, list.dump());
  std::string why;
  // By now the new list is already set in defaults; a failed flush is reported but does not put
  // the old one back.
  if (!defaults.flush(&why))
    return platform::refuse(error, "The print presets could not be saved: " + (why.empty() ? std::string("the settings file could not be written.") : why));
  return true;
}

std::optional<WexoPrintPreset> WexoPrintPresetStore::preset(const platform::UserDefaults& defaults,
                                                            const std::string& name) {
  // The list is a temporary that lives until the loop ends, so the match can be moved out. With
  // duplicate names the first in stored order wins.
  for (WexoPrintPreset& p : loadAll(defaults))
    if (samePresetName(p.name, name)) return std::move(p);
  return std::nullopt;
}

bool WexoPrintPresetStore::upsert(platform::UserDefaults& defaults, const WexoPrintPreset& preset,
                                  std::string* error) {
  // Holds readable presets only; damaged entries drop out of the list with this save, and saveAll
  // backs them up.
  std::vector<WexoPrintPreset> list = loadAll(defaults);
  const auto same = std::find_if(list.begin(), list.end(),
                                 [&](const WexoPrintPreset& p) { return samePresetName(p.name, preset.name); });
  if (same != list.end()) {
    *same = preset;
  } else {
    list.push_back(preset);
  }
  // Stable, so names differing only in case keep their order: a new "draft" appended after "Draft"
  // stays after it.
  std::stable_sort(list.begin(), list.end(), [](const WexoPrintPreset& a, const WexoPrintPreset& b) {
    return presetNameOrderedBefore(a.name, b.name);
  });
  return saveAll(defaults, list, error);
}

// A name that matches nothing still rewrites the list, and the result tells whether saving worked,
// not whether a preset was found.
bool WexoPrintPresetStore::remove(platform::UserDefaults& defaults, const std::string& name, std::string* error) {
  std::vector<WexoPrintPreset> list = loadAll(defaults);
  std::erase_if(list, [&](const WexoPrintPreset& p) { return samePresetName(p.name, name); });
  const bool saved = saveAll(defaults, list, error);
  // Compared like preset names, so a remembered name in another Unicode spelling is cleared too.
  if (samePresetName(defaults.get_string(kPrintPresetSelectedKey, ""), name)) defaults.set(kPrintPresetSelectedKey, "");
  return saved;
}

}  // namespace brenlow
