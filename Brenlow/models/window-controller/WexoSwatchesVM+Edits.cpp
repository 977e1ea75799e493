// The edits of the swatch library: each changes the model's copy at once
// and writes the whole library back, with the tombs, recolours and unlinks
// it needs, as one undoable step named after the edit.
#include <algorithm>
#include <cmath>

#include "Brenlow/models/controls/WexoCMYKPin.h"
#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/engine/WexoSwatchWrites.h"
#include "Brenlow/models/window-state/WexoEditorEngine.h"
#include "Brenlow/models/swatch-library/swatch_library_upkeep.h"
#include "Brenlow/models/swatch-library/swatch_orders.h"
#include "Brenlow/models/window-controller/WexoSwatchesVM.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "packages/utilities/foundation/extensions.h"
#include "platform/uuid.h"

namespace brenlow {

namespace {

// Brings a percentage into 0 to 100: -5 and NaN give 0, 130 gives 100.
double clampedPercent(double p) { return p <= 0 || std::isnan(p) ? 0 : p > 100 ? 100 : p; }

const char* targetText(WexoSwatchesVM::Target target) {
  return target == WexoSwatchesVM::Target::stroke ? "stroke" : "fill";
}

// The four inks are set or cleared together, so a swatch is not left with part of a mix.
void setInks(WexoSwatch& swatch, const std::optional<WexoCMYKPercent>& inks) {
  if (!inks) {
    swatch.c = swatch.m = swatch.y = swatch.k = std::nullopt;
    return;
  }
  swatch.c = inks->c;
  swatch.m = inks->m;
  swatch.y = inks->y;
  swatch.k = inks->k;
}

WexoCMYKPercent inksOfHex(std::string_view hex) {
  const WexoRgb rgb = rgbFromHex(hex);
  return rgbToCMYK(rgb.r, rgb.g, rgb.b);
}

}  // namespace

// Adds at the end of the list. Tombs that match the new swatch are lifted, or the library would
// hold a swatch that its own tombs call deleted; the tombs are written only if one was lifted.
void WexoSwatchesVM::append(WexoSwatch swatch, std::string label) {
  swatches.modify([&](std::vector<WexoSwatch>& list) { list.push_back(swatch); });
  const bool lifted = liftTombs(swatch);
  commitStep({std::move(label), lifted, {}, {}});
}

// Takes the lowest free number by exact name: with "New Swatch 1" and "New Swatch 3" present, the
// new one is "New Swatch 2".
WexoSwatch WexoSwatchesVM::addNewSwatch() {
  int n = 1;
  auto taken = [&](const std::string& name) {
    return std::any_of(swatches().begin(), swatches().end(), [&](const WexoSwatch& s) { return s.name == name; });
  };
  while (taken("New Swatch " + std::to_string(n))) ++n;
  WexoSwatch swatch;
  swatch.name = "New Swatch " + std::to_string(n);
  swatch.hex = "#000000";
  append(swatch, "New Swatch");
  return swatch;
}

// Carries over the name, the hex and any inks, but not the group or the link to a base. The copy
// of a tint therefore no longer follows its base, and it lands at the end of the list.
WexoSwatch WexoSwatchesVM::duplicateSwatch(WexoSwatch source) {
  WexoSwatch copy;
  copy.name = source.name + " copy";
  copy.hex = source.hex;
  if (source.isCMYK()) setInks(copy, WexoCMYKPercent{*source.c, *source.m, *source.y, *source.k});
  append(copy, "Duplicate Swatch");
  return copy;
}

WexoSwatch WexoSwatchesVM::addSwatch(std::string_view name, std::string_view hex, bool isCMYK,
                                     const std::optional<WexoCMYKPercent>& cmyk) {
  WexoSwatch swatch = makeSwatch(name, isCMYK, hex, cmyk);
  append(swatch, "New Swatch");
  return swatch;
}

// Given inks decide the hex; the `hex` argument counts only when there are none.
WexoSwatch WexoSwatchesVM::addSpotSwatch(std::string_view name, std::string_view hex,
                                         const std::optional<WexoCMYKPercent>& cmyk, std::string_view library) {
  WexoSwatch swatch;
  swatch.name = std::string(name);
  setInks(swatch, cmyk);
  swatch.hex = cmyk ? hexOfInks(cmyk->c, cmyk->m, cmyk->y, cmyk->k) : std::string(hex);
  swatch.spotLibrary = std::string(library);
  append(swatch, "Add Spot Swatch");
  return swatch;
}

// Refuses None and tints as a base, so a tint made here hangs directly on a full swatch and no
// chains arise. The new tint goes right after its base, ahead of earlier tints, or to the end if
// the base is no longer listed.
std::optional<WexoSwatch> WexoSwatchesVM::addTint(WexoSwatch base, double percent) {
  if (base.isNone() || base.isTint()) return std::nullopt;
  WexoSwatch tint;
  tint.hex = base.hex;
  tint.parentId = base.id;
  // Set before the name is built, which reads the clamped value: a request for 130 is named as
  // 100.
  tint.tintPercent = clampedPercent(percent);
  tint.swatchRowColor(base);
  tint.name = tintSwatchName(base.name, *tint.tintPercent);
  swatches.modify([&](std::vector<WexoSwatch>& list) {
    auto at = std::find_if(list.begin(), list.end(), [&](const WexoSwatch& s) { return s.id == base.id; });
    list.insert(at == list.end() ? list.end() : at + 1, tint);
  });
  const bool lifted = liftTombs(tint);
  commitStep({"New Tint Swatch", lifted, {}, {}});
  return tint;
}

void WexoSwatchesVM::setTintPercent(std::string id, double percent) {
  auto at = std::find_if(swatches().begin(), swatches().end(), [&](const WexoSwatch& s) { return s.id == id; });
  if (at == swatches().end() || !at->isTint()) return;
  // An index is kept rather than the iterator, because refreshTints may replace the whole list.
  const std::size_t index = static_cast<std::size_t>(at - swatches().begin());
  swatches.modify([&](std::vector<WexoSwatch>& list) { list[index].tintPercent = clampedPercent(percent); });
  // Works out the tint's new colour and name from its base. It has to run before the step is
  // built, as the recolour sent to the artwork reads the hex from the list.
  refreshTints();
  commitStep({"Tint Swatch Options", false, {{id, swatches()[index].hex}}, {}});
}

// Changes one swatch and carries the change to its tints and to the art that uses any of them. An
// empty name keeps the old one. A CMYK swatch without given inks gets them from the hex, and a
// swatch that is not CMYK loses its inks.
void WexoSwatchesVM::editSwatch(std::string id, std::string_view name, std::string_view hex, bool isCMYK,
                                const std::optional<WexoCMYKPercent>& cmyk) {
  auto at = std::find_if(swatches().begin(), swatches().end(), [&](const WexoSwatch& s) { return s.id == id; });
  if (at == swatches().end()) return;
  const std::size_t index = static_cast<std::size_t>(at - swatches().begin());
  swatches.modify([&](std::vector<WexoSwatch>& list) {
    WexoSwatch& swatch = list[index];
    if (!name.empty()) swatch.name = std::string(name);
    setInks(swatch, isCMYK ? std::optional<WexoCMYKPercent>(cmyk ? *cmyk : inksOfHex(hex)) : std::nullopt);
    swatch.hex = std::string(hex);
  });
  refreshTints();
  const bool lifted = liftTombs(swatches()[index]);
  // Read after refreshTints, so the tints already show the new base colour. A base with two tints
  // yields three recolours, its own first.
  std::vector<std::pair<std::string, std::string>> recolours{{id, swatches()[index].hex}};
  for (const WexoSwatch& swatch : swatches()) {
    if (swatch.parentId == id) recolours.emplace_back(swatch.id, swatch.hex);
  }
  commitStep({"Swatch Options", lifted, std::move(recolours), {}});
}

void WexoSwatchesVM::deleteSwatches(std::set<std::string> ids) {
  // Chosen before the set is moved away in the call below, after which its size says nothing.
  const std::string label = ids.size() == 1 ? "Delete Swatch" : "Delete Swatches";
  deleteSwatches(std::move(ids), label);
}

void WexoSwatchesVM::deleteSwatches(std::set<std::string> ids, std::string label) {
  if (ids.empty()) return;
  std::vector<WexoSwatch> list = swatches();
  // A tint that stays while its base goes becomes a swatch of its own. It takes its colour from
  // the base first, then drops the link and the percentage. parentSwatch can still find the base
  // because it searches the model's list, which is replaced only further down.
  for (WexoSwatch& swatch : list) {
    if (!swatch.parentId || !ids.contains(*swatch.parentId) || ids.contains(swatch.id)) continue;
    if (std::optional<WexoSwatch> base = parentSwatch(swatch)) swatch.swatchRowColor(*base);
    swatch.parentId.reset();
    swatch.tintPercent.reset();
  }
  // Each library key of a deleted swatch becomes a tomb, so that later normalising of the library
  // knows it was deleted. The step passes true to have the tombs written along with the library.
  for (const WexoSwatch& swatch : list) {
    if (!ids.contains(swatch.id)) continue;
    for (const std::string& key : swatch.libraryKeys()) tombs_.insert(key);
  }
  std::erase_if(list, [&](const WexoSwatch& swatch) { return ids.contains(swatch.id); });
  swatches.set(std::move(list));
  commitStep({std::move(label), true, {}, {ids.begin(), ids.end()}});
}

void WexoSwatchesVM::applySwatch(WexoSwatch swatch, Target target, double tint, bool alt_held) {
  std::shared_ptr<WexoSkiaEngine> engine = js_.lock();
  if (!engine) return;
  WexoSwatch applied = swatch;
  // A tint's colour is worked out afresh from its base, in case the caller's copy is stale; `tint`
  // is then applied on top of that.
  if (swatch.isTint()) {
    if (std::optional<WexoSwatch> base = parentSwatch(swatch)) applied.swatchRowColor(*base);
  }
  const std::string colour = applied.tintedHex(tint);
  std::shared_ptr<WexoDocManagerProtocol> window = engine->gui_delegatex();
  // A raster window takes a plain colour, so None and gradients are passed over here. The engine
  // call below is made in either case.
  if (window && window->shows_raster_document() && !swatch.isNone() && !swatch.isGradient()) {
    window->set_raster_colour(target == Target::stroke || alt_held, colour);
  }
  engine->js_swatch_apply_a(targetText(target), swatch.id, colour);
  // Applying does not go through commitStep, so the counts are read again here.
  refreshUsage();
}

void WexoSwatchesVM::applyGradient(const WexoSwatch& swatch, Target target) {
  std::shared_ptr<WexoSkiaEngine> engine = js_.lock();
  if (!engine || !swatch.gradient) return;
  engine->js_swatch_set_gradient_a(*swatch.gradient, targetText(target));
  refreshUsage();
}

// Tells the engine alone: the model's list, its tints and the tombs stay as they are until
// editSwatch makes the change for good.
void WexoSwatchesVM::previewRecolor(std::string id, std::string_view hex) {
  if (std::shared_ptr<WexoSkiaEngine> engine = js_.lock()) engine->js_swatch_update_a(id, hex, false);
}

void WexoSwatchesVM::addUnusedColors() {
  std::shared_ptr<WexoSkiaEngine> engine = js_.lock();
  if (!engine) return;
  // The engine passes over tombed colours, so they are lifted for its run;
  // the reload takes the earlier tombs back, less the colours it added, so
  // deleted built-ins stay deleted. Only the engine's adding is a step.
  carried_tombs_ = tombs_;
  // With earlier tombs a and b, a run that adds a's colour ends with b alone: the reload joins the
  // carried a and b to the emptied stored set, then lifts a because the library now holds it.
  tombs_.clear();
  WexoSwatchWrites(*engine).adopt(std::nullopt, std::string("[]"), false);
  engine->js_swatch_autocreate_a();
  load(true);
}

// Adds the entries at the end in their own order and returns how many were added, duplicates
// included. The step is committed once, after the whole batch.
std::size_t WexoSwatchesVM::importSwatches(const std::vector<WexoASEReader::Entry>& entries, std::string_view name) {
  if (entries.empty()) return 0;
  std::vector<WexoSwatch> made;
  std::vector<std::string> groups = declaredGroups();
  for (const WexoASEReader::Entry& entry : entries) {
    WexoSwatch swatch;
    swatch.name = entry.name;
    setInks(swatch, entry.cmyk);
    swatch.hex = entry.cmyk ? hexOfInks(entry.cmyk->c, entry.cmyk->m, entry.cmyk->y, entry.cmyk->k) : entry.hex;
    swatch.spotLibrary = std::string(name);
    // An entry without a group, or with a blank one, goes under the import's name. Importing
    // "Autumn" with the groups " Reds " and none gives "Reds" and "Autumn".
    const std::string group = entry.group ? utilities::trimmed(*entry.group) : std::string();
    swatch.group = group.empty() ? std::string(name) : group;
    if (std::find(groups.begin(), groups.end(), *swatch.group) == groups.end()) groups.push_back(*swatch.group);
    made.push_back(std::move(swatch));
  }
  // Set before the commit, which gathers the group order to be written from this list.
  declaredGroups.set(std::move(groups));
  bool lifted = false;
  for (const WexoSwatch& swatch : made) {
    for (const std::string& key : swatch.libraryKeys()) lifted = tombs_.erase(key) > 0 || lifted;
  }
  // One tombstone write for the whole import rather than one a swatch.
  swatches.modify([&](std::vector<WexoSwatch>& list) { list.insert(list.end(), made.begin(), made.end()); });
  commitStep({"Import Swatches", lifted, {}, {}});
  return made.size();
}

// The sorts are stable, so ties keep their order: sorting by name and then by kind leaves each
// kind in name order. Another swatch may now be first, and commitStep moves the stored group order
// onto it.
void WexoSwatchesVM::sortByKind() {
  swatches.modify([](std::vector<WexoSwatch>& list) { std::stable_sort(list.begin(), list.end(), swatchKindOrder); });
  commitStep({"Sort by Kind", false, {}, {}});
}

void WexoSwatchesVM::sortByName() {
  swatches.modify([](std::vector<WexoSwatch>& list) { std::stable_sort(list.begin(), list.end(), swatchNameOrder); });
  commitStep({"Sort by Name", false, {}, {}});
}

void WexoSwatchesVM::sortByHue() {
  swatches.modify([](std::vector<WexoSwatch>& list) { std::stable_sort(list.begin(), list.end(), swatchHueOrder); });
  commitStep({"Sort by Hue", false, {}, {}});
}

// Moves a swatch in front of another and into its group: in a, b, c, moving a before c gives b, a,
// c. An unknown `before` sends it to the end with its group unchanged; an unknown `id` changes
// nothing.
void WexoSwatchesVM::moveSwatch(std::string id, std::string before) {
  if (id == before) return;
  std::vector<WexoSwatch> list = swatches();
  auto at = std::find_if(list.begin(), list.end(), [&](const WexoSwatch& s) { return s.id == id; });
  if (at == list.end()) return;
  WexoSwatch moved = std::move(*at);
  list.erase(at);
  // Looked up only after the erase, which shifts the later elements and would invalidate an
  // iterator found earlier.
  auto target = std::find_if(list.begin(), list.end(), [&](const WexoSwatch& s) { return s.id == before; });
  if (target == list.end()) {
    list.push_back(std::move(moved));
  } else {
    // None takes its new place but does not join a group.
    if (!moved.isNone()) moved.group = target->group;
    list.insert(target, std::move(moved));
  }
  swatches.set(std::move(list));
  commitStep({"Move Swatch", false, {}, {}});
}

bool WexoSwatchesVM::pinCMYK(std::string_view hex, const WexoCMYKPercent& cmyk) {
  std::shared_ptr<WexoSkiaEngine> engine = js_.lock();
  if (!engine || !engine->native_model->hasMaster()) return false;
  // The document's library, not the palette's copy: a pin may come before
  // the palette loaded.
  const std::string stored = engine->js_swatch_get_library_a();
  const std::optional<std::string> pinned =
      pinCMYKInLibrary(stored.empty() ? "[]" : stored, hex, cmyk, [] { return platform::random_uuid_text(); });
  if (!pinned) return false;
  // Decoded before the commit, so a text that cannot be read back is not written. If the commit
  // fails, the palette's list stays as it was.
  const std::optional<std::vector<WexoSwatch>> after = decodeSwatchLibrary(*pinned);
  // A pin only appends.
  if (!after || !WexoSwatchWrites(*engine).commit({"New Swatch", *pinned, std::nullopt, {}, {}})) return false;
  // Before the load has completed the list is left alone; the load reads the library, pin
  // included, from the document.
  if (load_completed_) {
    swatches.set(*after);
    rebuildDeclaredGroups();
  }
  return true;
}

}  // namespace brenlow
