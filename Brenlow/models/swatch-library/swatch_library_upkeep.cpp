/*
 * Defines the built-in swatches and brings a stored library back in line with them.
 * mergeBuiltInSwatches is the main path: it normalises names, folds repeated built-ins, then puts
 * back the ones that have no equivalent and no tombstone. Names must be settled first, because the
 * folding step compares them. Tints hang on their base swatch by parentId, so each step that drops
 * or replaces a base also has to look after the tints pointing at it.
 */
#include "Brenlow/models/swatch-library/swatch_library_upkeep.h"

#include <algorithm>

#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/models/swatch-library/WexoDefaultSwatchesStore.h"

namespace brenlow {

namespace {

// Changes ASCII letters alone, whatever the locale, so the bytes of multi-byte UTF-8 characters
// pass through untouched.
std::string lowerText(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
  return out;
}

std::string upperText(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
  return out;
}

bool sameTextCaseless(std::string_view a, std::string_view b) { return lowerText(a) == lowerText(b); }

struct BuiltInRow {
  const char* name;
  // CMYK inks, or none for the RGB rows and None.
  std::optional<WexoCMYKPercent> inks;
  // Null when the row has inks, since builtInSwatches then derives the hex from them. A row
  // without inks must set it: assigning a null pointer to a std::string is undefined.
  const char* hex;
  std::vector<double> tints;
};

const std::vector<BuiltInRow>& builtInRows() {
  static const std::vector<BuiltInRow> rows = {
      {"[None]", std::nullopt, "none", {}},
      {"[Registration]", WexoCMYKPercent{100, 100, 100, 100}, nullptr, {}},
      {"White", WexoCMYKPercent{0, 0, 0, 0}, nullptr, {}},
      {"Black", WexoCMYKPercent{0, 0, 0, 100}, nullptr, {80, 60, 40, 20}},
      {"Cyan", WexoCMYKPercent{100, 0, 0, 0}, nullptr, {}},
      {"Magenta", WexoCMYKPercent{0, 100, 0, 0}, nullptr, {}},
      {"Yellow", WexoCMYKPercent{0, 0, 100, 0}, nullptr, {75, 50, 25}},
      {"Red", std::nullopt, "#FF0000", {}},
      {"Green", std::nullopt, "#00FF00", {}},
      {"Blue", std::nullopt, "#0000FF", {}},
      {"Red", WexoCMYKPercent{0, 100, 100, 0}, nullptr, {75, 50, 25}},
      {"Green", WexoCMYKPercent{80, 0, 100, 0}, nullptr, {75, 50, 25}},
      {"Blue", WexoCMYKPercent{100, 50, 0, 0}, nullptr, {75, 50, 25}},
      {"Orange", WexoCMYKPercent{0, 50, 100, 0}, nullptr, {75, 50, 25}},
      {"Violet", WexoCMYKPercent{50, 90, 0, 0}, nullptr, {75, 50, 25}},
      {"Azure", WexoCMYKPercent{80, 0, 0, 0}, nullptr, {75, 50, 25}},
  };
  return rows;
}

void setInks(WexoSwatch& swatch, const WexoCMYKPercent& inks) {
  swatch.c = inks.c;
  swatch.m = inks.m;
  swatch.y = inks.y;
  swatch.k = inks.k;
}

bool sameInks(const WexoSwatch& a, const WexoSwatch& b) { return a.c == b.c && a.m == b.m && a.y == b.y && a.k == b.k; }

std::string primaryName(const std::string& upperHex) {
  if (upperHex == "#FF0000") return "Red";
  if (upperHex == "#00FF00") return "Green";
  if (upperHex == "#0000FF") return "Blue";
  return {};
}

}  // namespace

std::vector<WexoSwatch> builtInSwatches() {
  std::vector<WexoSwatch> out;
  for (const BuiltInRow& row : builtInRows()) {
    WexoSwatch base;
    base.name = row.name;
    if (row.inks) {
      setInks(base, *row.inks);
      base.hex = hexOfInks(row.inks->c, row.inks->m, row.inks->y, row.inks->k);
    } else {
      base.hex = row.hex;
    }
    for (WexoSwatch& swatch : WexoSwatch::makeTints(base, row.tints)) out.push_back(std::move(swatch));
  }
  return out;
}

// Works in passes whose order matters: old RGB names are migrated, free primary names are given
// out, remaining generated names are refreshed, and last the surplus "Register" swatches go.
std::vector<WexoSwatch> normalizeSwatchNames(std::vector<WexoSwatch> library) {
  for (WexoSwatch& swatch : library) {
    if (swatch.isCMYK() || swatch.isGradient()) continue;
    if (swatch.name == "RGB Red") swatch.name = "Red";
    if (swatch.name == "RGB Green") swatch.name = "Green";
    if (swatch.name == "RGB Blue") swatch.name = "Blue";
  }
  // Names already held by swatches that are neither CMYK nor tints. A CMYK "Red" is left out, so
  // it does not stop an RGB red from taking the name.
  std::set<std::string> names;
  for (const WexoSwatch& swatch : library) {
    if (!swatch.isCMYK() && !swatch.isTint()) names.insert(lowerText(swatch.name));
  }
  for (WexoSwatch& swatch : library) {
    if (swatch.isCMYK() || swatch.isTint() || swatch.isNone() || swatch.isGradient()) continue;
    const std::string upperHex = upperText(swatch.hex);
    const std::string canonical = primaryName(upperHex);
    if (canonical.empty() || names.contains(lowerText(canonical))) continue;
    const std::string trimmed = trimBlanks(swatch.name);
    // A swatch with hex "#ff0000" named "ff0000" becomes "Red", and the insert below keeps a
    // second one from taking the same name. substr(1) cannot throw here, because a non-empty
    // canonical name means the hex has seven characters.
    if (trimmed.empty() || swatch.hasGeneratedName() || sameTextCaseless(trimmed, upperHex.substr(1))) {
      swatch.name = canonical;
      names.insert(lowerText(canonical));
    }
  }
  for (WexoSwatch& swatch : library) {
    if (swatch.isNone() || swatch.isGradient() || swatch.isTint()) continue;
    const std::string trimmed = trimBlanks(swatch.name);
    if (trimmed.empty() || sameTextCaseless(trimmed, swatch.hex) || sameTextCaseless(trimmed, swatch.componentsDescription()) ||
        sameTextCaseless(trimmed, swatch.valueDescription())) {
      swatch.name = swatch.valueDescription();
    }
  }
  // Ids that tints point to. A "Register" swatch with all four inks at 100 is kept while it is
  // some tint's parent, so that the tint is not orphaned.
  std::set<std::string> parents;
  for (const WexoSwatch& swatch : library) {
    if (swatch.parentId) parents.insert(*swatch.parentId);
  }
  std::erase_if(library, [&](const WexoSwatch& swatch) {
    return sameTextCaseless(swatch.name, "Register") && !swatch.isTint() && swatch.isCMYK() && *swatch.c == 100 &&
           *swatch.m == 100 && *swatch.y == 100 && *swatch.k == 100 && !parents.contains(swatch.id);
  });
  return library;
}

// Folds library swatches that repeat the same built-in base into the first of them, which keeps
// its id. The built-ins serve as patterns and none is added. Kind is compared as well as name, so
// the RGB "Red" and the CMYK "Red" stay apart.
std::vector<WexoSwatch> removeBuiltInDuplicates(std::vector<WexoSwatch> library) {
  for (const WexoSwatch& builtIn : builtInSwatches()) {
    if (builtIn.isTint()) continue;
    std::vector<std::size_t> matches;
    for (std::size_t i = 0; i < library.size(); ++i) {
      const WexoSwatch& d = library[i];
      if (d.isGradient() || d.isTint() || d.isNone() != builtIn.isNone() || d.isCMYK() != builtIn.isCMYK() ||
          !sameTextCaseless(d.name, builtIn.name)) {
        continue;
      }
      // None has no colour to compare, so its name and kind are enough.
      if (!builtIn.isNone() && (builtIn.isCMYK() ? !sameInks(d, builtIn) : !sameTextCaseless(d.hex, builtIn.hex))) continue;
      matches.push_back(i);
    }
    if (matches.size() < 2) continue;
    const std::string keep = library[matches.front()].id;
    std::set<std::string> duplicates;
    for (std::size_t i = 1; i < matches.size(); ++i) duplicates.insert(library[matches[i]].id);
    std::set<std::size_t> dropped(matches.begin() + 1, matches.end());
    for (std::size_t i = 0; i < library.size(); ++i) {
      WexoSwatch& swatch = library[i];
      if (!swatch.parentId || !duplicates.contains(*swatch.parentId)) continue;
      // With a kept Black holding tints 80 and 60 and a duplicate holding 60 and 40, the second 60
      // is dropped and the 40 moves to the kept one. Moves show up at once in this search, so
      // equal tints from two duplicates do not both move.
      const bool taken = std::any_of(library.begin(), library.end(), [&](const WexoSwatch& other) {
        return other.parentId == keep && other.tintPercent == swatch.tintPercent;
      });
      if (taken) {
        dropped.insert(i);
      } else {
        swatch.parentId = keep;
      }
    }
    // Removal waits until the tints are settled, because `matches` and `dropped` hold positions in
    // the unshrunk library.
    std::vector<WexoSwatch> kept;
    for (std::size_t i = 0; i < library.size(); ++i) {
      if (!dropped.contains(i)) kept.push_back(std::move(library[i]));
    }
    library = std::move(kept);
  }
  return library;
}

std::vector<WexoSwatch> mergeBuiltInSwatches(const std::vector<WexoSwatch>& library,
                                             const std::set<std::string>& tombs) {
  const std::vector<WexoSwatch> upkept = removeBuiltInDuplicates(normalizeSwatchNames(library));
  // One set serves the rest of the merge: `deleted`, `missingIds` and the tints' parent ids all
  // rely on the ids made by this call.
  const std::vector<WexoSwatch> builtIns = builtInSwatches();
  std::set<std::string> deleted;
  if (!tombs.empty()) {
    for (const WexoSwatch& builtIn : builtIns) {
      for (const std::string& key : builtIn.libraryKeys()) {
        if (tombs.contains(key)) deleted.insert(builtIn.id);
      }
    }
  }
  auto standIn = [&](const WexoSwatch& builtIn) -> const WexoSwatch* {
    for (const WexoSwatch& swatch : upkept) {
      if (WexoSwatch::sameLibraryColor(swatch, builtIn)) return &swatch;
    }
    return nullptr;
  };
  std::vector<WexoSwatch> missing;
  std::set<std::string> missingIds;
  for (const WexoSwatch& builtIn : builtIns) {
    // A deleted base takes its tints with it, even when they have no tombstone of their own.
    if (deleted.contains(builtIn.id) || (builtIn.parentId && deleted.contains(*builtIn.parentId))) continue;
    if (standIn(builtIn)) continue;
    missing.push_back(builtIn);
    missingIds.insert(builtIn.id);
  }
  // A restored tint still carries the parent id of this call's built-in. If the library has its
  // own Black, a missing 80 tint is attached to that one; if the base is being restored as well,
  // the id already fits. With neither, the tint becomes a plain swatch.
  for (WexoSwatch& tint : missing) {
    if (!tint.isTint()) continue;
    auto base = std::find_if(builtIns.begin(), builtIns.end(),
                             [&](const WexoSwatch& b) { return b.id == *tint.parentId; });
    if (base != builtIns.end()) {
      if (const WexoSwatch* own = standIn(*base)) {
        tint.parentId = own->id;
        continue;
      }
      if (missingIds.contains(base->id)) continue;
    }
    tint.parentId.reset();
    tint.tintPercent.reset();
  }
  missing.insert(missing.end(), upkept.begin(), upkept.end());
  return missing;
}

std::pair<std::vector<WexoSwatch>, std::set<std::string>> defaultSwatchSeed() {
  // A saved set without swatches is passed over whole, its tombstones included.
  if (const std::optional<WexoDefaultSwatchesFile>& saved = WexoDefaultSwatchesStore::shared().saved();
      saved && !saved->swatches.empty()) {
    return {saved->swatches, std::set<std::string>(saved->tombs.begin(), saved->tombs.end())};
  }
  return {builtInSwatches(), {}};
}

WexoSwatch makeSwatch(std::string_view name, bool asCMYK, std::string_view hex,
                      const std::optional<WexoCMYKPercent>& cmyk) {
  WexoSwatch swatch;
  swatch.hex = std::string(hex);
  if (asCMYK) {
    // Given inks do not alter `hex`, and they are ignored unless `asCMYK` is set. They go in
    // before the name, which may fall back to the value description.
    if (cmyk) {
      setInks(swatch, *cmyk);
    } else {
      const WexoRgb rgb = rgbFromHex(hex);
      setInks(swatch, rgbToCMYK(rgb.r, rgb.g, rgb.b));
    }
  }
  const std::string trimmed = trimBlanks(name);
  swatch.name = trimmed.empty() ? swatch.valueDescription() : trimmed;
  return swatch;
}

}  // namespace brenlow
