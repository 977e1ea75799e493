/*
 * Keeps the choices made in a New Swatch dialog and turns them into one result for its receiver.
 * The chosen model decides which of them count: the colour entry's values for CMYK and RGB, a
 * parent swatch and percentage for a tint, or a picked library colour for a spot. updateLive
 * follows the colour entry and feeds the suggested name, while create takes the final colour as
 * arguments. The spot library's id lives in the user defaults, so currentLibrary looks it up
 * afresh on every call.
 */
#include "Brenlow/models/window-controller/WexoNewSwatchDialogModel.h"

#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/models/swatch-library/swatch_library_upkeep.h"
#include "Brenlow/models/window-controller/WexoSwatchesPaletteModel.h"
#include "Brenlow/models/window-controller/WexoSwatchesVM.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

// Matches only the exact lower-case "none".
bool blackInstead(std::string_view hex) { return hex.empty() || hex == "none"; }

// The seed as the colour entry reports it: through HSB and back, upper case.
std::string entryHex(std::string_view seed) {
  const WexoRgb rgb = rgbFromHex(blackInstead(seed) ? std::string_view("#000000") : seed);
  const WexoHSB hsb = rgbToHSB(rgb.r, rgb.g, rgb.b);
  const WexoColorValue back = hsbToRgb(hsb.h, hsb.s, hsb.b);
  return hexRGB(back.r, back.g, back.b);
}

}  // namespace

const std::vector<WexoNewSwatchModelInfo>& newSwatchModels() {
  static const std::vector<WexoNewSwatchModelInfo> models = {
      {WexoNewSwatchModel::cmyk, "cmyk", "CMYK"},
      {WexoNewSwatchModel::rgb, "rgb", "RGB"},
      {WexoNewSwatchModel::tint, "tint", "Tint"},
      {WexoNewSwatchModel::spot, "spot", "Spot / Library"},
  };
  return models;
}

// `liveHex` and `colorHex` can differ from the start. A "none" seed stays "none" in `colorHex` but
// is black in `liveHex`, and other seeds may shift slightly on the way through HSB.
WexoNewSwatchDialogModel::WexoNewSwatchDialogModel(const WexoSwatchesVM& vm, WexoSpotLibraryStore& store,
                                                   platform::UserDefaults& defaults, std::string_view seedHex,
                                                   std::optional<WexoCMYKPercent> seed)
    : liveHex(entryHex(seedHex)),
      liveCMYK(seed),
      colorHex(seedHex.empty() ? std::string("#000000") : std::string(seedHex)),
      seedCMYK(seed),
      vm_(vm),
      store_(store),
      defaults_(defaults) {}

std::string WexoNewSwatchDialogModel::sourceID() const { return defaults_.get_string(kSpotSourceKey, "css"); }

void WexoNewSwatchDialogModel::setSourceID(const std::string& id) { defaults_.set(kSpotSourceKey, id); }

// Leaving tints out keeps a tint from being based on another tint.
std::vector<WexoSwatch> WexoNewSwatchDialogModel::tintBases() const {
  std::vector<WexoSwatch> bases;
  for (const WexoSwatch& swatch : vm_.swatches()) {
    if (!swatch.isNone() && !swatch.isTint()) bases.push_back(swatch);
  }
  return bases;
}

// Searches the permitted bases only, so an id that belongs to no swatch, or to a tint, gives none.
std::optional<WexoSwatch> WexoNewSwatchDialogModel::tintBase() const {
  for (const WexoSwatch& base : tintBases()) {
    if (base.id == tintParentID) return base;
  }
  return std::nullopt;
}

// A stored id that matches no library falls back to the built-in "css" one, and to an empty
// library if that is missing too. The stored id is left as it is.
WexoSpotLibrary WexoNewSwatchDialogModel::currentLibrary() const {
  const std::string id = sourceID();
  for (const WexoSpotLibrary& library : store_.allLibraries()) {
    if (library.id == id) return library;
  }
  for (const WexoSpotLibrary& library : WexoSpotLibraryStore::builtInLibraries()) {
    if (library.id == "css") return library;
  }
  return {};
}

// Filters a copy, so the library keeps its colours. A query of blanks alone shows them all.
std::vector<WexoSpotColor> WexoNewSwatchDialogModel::filteredSpotColors() const {
  const std::string query = trimBlanks(spotFind);
  std::vector<WexoSpotColor> colours = currentLibrary().colors;
  if (query.empty()) return colours;
  std::erase_if(colours, [&](const WexoSpotColor& colour) {
    return !foldedContains(colour.name, query) && !foldedContains(colour.hex, query);
  });
  return colours;
}

// Builds an unnamed swatch and takes the name it receives, so the suggestion follows makeSwatch's
// own naming. CMYK values left from the entry are withheld unless CMYK is the chosen model.
std::string WexoNewSwatchDialogModel::suggestedName() const {
  const bool cmyk = model == WexoNewSwatchModel::cmyk;
  return makeSwatch("", cmyk, liveHex, cmyk ? liveCMYK : std::nullopt).name;
}

// Mirrors the cases in which create answers none; change the two together.
bool WexoNewSwatchDialogModel::canCreate() const {
  switch (model) {
    case WexoNewSwatchModel::cmyk:
    case WexoNewSwatchModel::rgb:
      return true;
    case WexoNewSwatchModel::tint:
      return !tintParentID.empty();
    case WexoNewSwatchModel::spot:
      return spotSel.has_value();
  }
  return false;
}

void WexoNewSwatchDialogModel::typeName(std::string text) {
  name = std::move(text);
  // From here on create passes the typed name, even an empty one.
  nameEdited = true;
}

// Keeps a base that is already chosen. With no possible base the id stays empty, and canCreate
// then refuses a tint.
void WexoNewSwatchDialogModel::chooseDefaultTintBase() {
  if (!tintParentID.empty()) return;
  const std::vector<WexoSwatch> bases = tintBases();
  if (!bases.empty()) tintParentID = bases.front().id;
}

void WexoNewSwatchDialogModel::updateLive(const std::string& hex, const std::optional<WexoCMYKPercent>& cmyk) {
  liveHex = hex;
  liveCMYK = cmyk;
}

std::string WexoNewSwatchDialogModel::entryStartHex() const {
  return blackInstead(colorHex) ? std::string("#000000") : colorHex;
}

std::optional<WexoNewSwatchResult> WexoNewSwatchDialogModel::create(const std::string& hex,
                                                                    const std::optional<WexoCMYKPercent>& cmyk) const {
  WexoNewSwatchResult result;
  result.kind = model;
  switch (model) {
    case WexoNewSwatchModel::cmyk:
      result.cmyk = cmyk;
      // CMYK shares the name and hex with RGB. An RGB result leaves `cmyk` unset even when the
      // caller passes values.
      [[fallthrough]];
    case WexoNewSwatchModel::rgb:
      // The receiver names an unnamed swatch as the field suggested.
      result.name = nameEdited ? name : std::string();
      result.hex = hex;
      return result;
    // A tint carries no colour of its own, only its parent and percentage; both arguments are
    // ignored.
    case WexoNewSwatchModel::tint:
      if (tintParentID.empty()) return std::nullopt;
      result.parentId = tintParentID;
      result.percent = tintPercent;
      return result;
    case WexoNewSwatchModel::spot: {
      if (!spotSel) return std::nullopt;
      result.name = spotSel->name;
      result.hex = spotSel->hex;
      // Ink values are passed on only as a complete set of four; otherwise the hex alone describes
      // the colour.
      if (spotSel->c && spotSel->m && spotSel->y && spotSel->k) {
        result.cmyk = WexoCMYKPercent{*spotSel->c, *spotSel->m, *spotSel->y, *spotSel->k};
      }
      // The name comes from the current source, not from the selection, so the selected colour
      // must belong to that library. This is why importSpotLibrary clears the selection when it
      // switches.
      result.library = currentLibrary().name;
      return result;
    }
  }
  return std::nullopt;
}

bool WexoNewSwatchDialogModel::importSpotLibrary(const std::filesystem::path& file) {
  const std::optional<std::string> id = store_.importLibrary(file);
  // A failed import leaves both the source and the selection untouched.
  if (!id) return false;
  setSourceID(*id);
  spotSel.reset();
  return true;
}

}  // namespace brenlow
