/*
 * Keeps the palette's copy of a document's swatch library in step with the engine that stores it.
 * A load runs as a chain of main-queue tasks: tombs, library, linking of the colours in use, and a
 * final read that sets load_completed_. Until then commitStep writes nothing, so a half-read list
 * cannot replace the document's. Tombs are the keys of deleted swatches and guide the normalising
 * of the library. Queued work is dropped once the model is gone or load_gen_ has moved on.
 */
#include "Brenlow/models/window-controller/WexoSwatchesVM.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/engine/WexoSwatchWrites.h"
#include "Brenlow/models/swatch-library/WexoDefaultSwatchesStore.h"
#include "Brenlow/models/swatch-library/swatch_library_upkeep.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "platform/log.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

// Bytes that are not valid UTF-8 are replaced, where dump would otherwise throw. The set is
// sorted, so equal tombs give equal text.
std::string encodeTombs(const std::set<std::string>& tombs) {
  const nlohmann::json keys(std::vector<std::string>(tombs.begin(), tombs.end()));
  return keys.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Nothing returned means unreadable, which differs from an empty set. Parsing without exceptions
// yields a value that is no array on bad text, and a single key that is not a string rejects the
// whole list.
std::optional<std::set<std::string>> decodeTombs(const std::string& text) {
  const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (!parsed.is_array()) return std::nullopt;
  std::set<std::string> keys;
  for (const nlohmann::json& key : parsed) {
    if (!key.is_string()) return std::nullopt;
    keys.insert(key.get<std::string>());
  }
  return keys;
}

// The document's tombs; none stored reads as none deleted.
std::optional<std::set<std::string>> storedTombs(WexoSkiaEngine& engine) {
  const std::string stored = engine.js_swatch_get_tombs_a();
  return stored.empty() ? std::set<std::string>{} : decodeTombs(stored);
}

void reportFailedLoad(const std::string& why) {
  platform::log(platform::LogLevel::Warn, "swatches", "The swatch library was not loaded: " + why);
}

}  // namespace

WexoSwatchesVM& WexoSwatchesVM::fallback() {
  static WexoSwatchesVM model;
  return model;
}

void WexoSwatchesVM::setJs(const std::shared_ptr<WexoSkiaEngine>& engine) {
  // Locked before js_ is overwritten, as resetForEngine compares the old engine with the new one.
  std::shared_ptr<WexoSkiaEngine> previous = js_.lock();
  js_ = engine;
  resetForEngine(previous);
}

void WexoSwatchesVM::resetForEngine(const std::shared_ptr<WexoSkiaEngine>& previous) {
  // Setting the same engine again keeps the loaded library.
  if (previous == js_.lock()) return;
  // Makes the load steps still queued for the earlier engine fail their check in current().
  ++load_gen_;
  loaded_ = false;
  load_completed_ = false;
  swatches.set({});
  declaredGroups.set({});
  usage.set({});
  tombs_.clear();
  carried_tombs_.reset();
}

bool WexoSwatchesVM::current(std::int64_t gen, const std::shared_ptr<WexoSkiaEngine>& engine) const {
  return gen == load_gen_ && engine && js_.lock() == engine;
}

// Queues one step of the load. The task holds only weak references, so waiting does not keep the
// engine alive, and it checks the generation when it runs rather than when it is posted. The
// locked engine then lasts for the whole step.
void WexoSwatchesVM::loadStep(std::int64_t gen, const std::shared_ptr<WexoSkiaEngine>& engine,
                              void (WexoSwatchesVM::*step)(std::int64_t, const std::shared_ptr<WexoSkiaEngine>&)) {
  std::weak_ptr<bool> alive = alive_;
  std::weak_ptr<WexoSkiaEngine> weak = engine;
  platform::main_queue_post([this, alive, weak, gen, step] {
    if (alive.expired()) return;
    std::shared_ptr<WexoSkiaEngine> held = weak.lock();
    if (!current(gen, held)) return;
    (this->*step)(gen, held);
  });
}

void WexoSwatchesVM::load(bool force) {
  std::shared_ptr<WexoSkiaEngine> engine = js_.lock();
  if (!engine || (!force && loaded_)) return;
  // Set at the start, so a second unforced call does not begin another load while this one runs.
  // It stays set after a failed load, which then takes a forced one to repeat.
  loaded_ = true;
  load_completed_ = false;
  const std::int64_t gen = ++load_gen_;
  loadStep(gen, engine, &WexoSwatchesVM::loadTombs);
}

void WexoSwatchesVM::loadTombs(std::int64_t gen, const std::shared_ptr<WexoSkiaEngine>& engine) {
  // An engine without a vector document (a raster window's) answers nothing:
  // no tombs and no library, so the window shows the default set.
  std::optional<std::set<std::string>> keys = storedTombs(*engine);
  // Stopping here leaves load_completed_ false, so later edits cannot write over tombs that could
  // not be read.
  if (!keys) {
    reportFailedLoad("its deleted swatches could not be read.");
    return;
  }
  tombs_ = std::move(*keys);
  if (carried_tombs_) tombs_.insert(carried_tombs_->begin(), carried_tombs_->end());
  loadStep(gen, engine, &WexoSwatchesVM::loadLibrary);
}

// Reads the library, falls back on the saved default set when it is empty, and normalises the
// result against the tombs.
void WexoSwatchesVM::loadLibrary(std::int64_t gen, const std::shared_ptr<WexoSkiaEngine>& engine) {
  std::string why;
  const std::string stored = engine->js_swatch_get_library_a();
  std::optional<std::vector<WexoSwatch>> read =
      stored.empty() ? std::vector<WexoSwatch>{} : decodeSwatchLibrary(stored, &why);
  if (!read) {
    reportFailedLoad(why);
    return;
  }
  // Kept as it was stored, to tell below whether the defaults or the normalising changed anything.
  first_read_ = *read;
  if (carried_tombs_) {
    // What the library holds now was wanted back: its tombs are lifted.
    carried_tombs_.reset();
    for (const WexoSwatch& swatch : *read) liftTombs(swatch);
    pushTombs(false);
  }
  std::vector<WexoSwatch> library = std::move(*read);
  if (library.empty()) {
    WexoDefaultSwatchesStore& store = default_store_ ? *default_store_ : WexoDefaultSwatchesStore::shared();
    if (const auto& saved = store.saved(); saved && !saved->swatches.empty()) {
      // The default set brings its own tombs, which must be in place before normalising. They are
      // written only if one is new: with x stored and x, y saved, the document gets x and y; with
      // both stored, nothing is written.
      const bool merged = std::all_of(saved->tombs.begin(), saved->tombs.end(),
                                      [&](const std::string& key) { return tombs_.contains(key); });
      if (!merged) {
        tombs_.insert(saved->tombs.begin(), saved->tombs.end());
        pushTombs(false);
      }
      library = saved->swatches;
    }
  }
  std::vector<WexoSwatch> normal = normalizedSwatchLibrary(library, tombs_);
  if (normal != first_read_) {
    swatches.set(std::move(normal));
    // pushLibrary stores the group order, which is drawn from the declared groups, so they are
    // rebuilt first. The write is quiet because the load has not completed and any other kind
    // would be refused.
    rebuildDeclaredGroups();
    pushLibrary(true);
  } else {
    swatches.set(std::move(normal));
  }
  loadStep(gen, engine, &WexoSwatchesVM::loadAutocreate);
}

void WexoSwatchesVM::loadAutocreate(std::int64_t gen, const std::shared_ptr<WexoSkiaEngine>& engine) {
  // Linking the colours in use is upkeep too, not the user's step.
  WexoSwatchWrites(*engine).adopt(std::nullopt, std::nullopt, true);
  loadStep(gen, engine, &WexoSwatchesVM::loadFinish);
}

void WexoSwatchesVM::loadFinish(std::int64_t, const std::shared_ptr<WexoSkiaEngine>& engine) {
  // Read again because linking the colours in use may have changed the library. An empty or
  // unreadable answer keeps the list built by loadLibrary.
  std::optional<std::vector<WexoSwatch>> again = decodeSwatchLibrary(engine->js_swatch_get_library_a());
  if (again && !again->empty()) swatches.set(std::move(*again));
  rebuildDeclaredGroups();
  // Must be set before the push below, which does nothing until the load has completed.
  load_completed_ = true;
  if (refreshTints()) pushLibrary(false);
  refreshUsage();
}

// A quiet write is adopted without a named step and is allowed during a load; the other kind is
// committed and has to wait for its end.
void WexoSwatchesVM::pushLibrary(bool quiet) {
  if (!quiet && !load_completed_) return;
  refreshTints();
  storeGroupOrder();
  std::shared_ptr<WexoSkiaEngine> engine = js_.lock();
  if (!engine) return;
  if (quiet) {
    WexoSwatchWrites(*engine).adopt(encodeSwatchLibrary(swatches()), std::nullopt, false);
  } else {
    WexoSwatchWrites(*engine).commit({"Set Swatches", encodeSwatchLibrary(swatches()), std::nullopt, {}, {}});
  }
}

void WexoSwatchesVM::pushTombs(bool undoable) {
  std::shared_ptr<WexoSkiaEngine> engine = js_.lock();
  if (!engine) return;
  if (undoable) {
    WexoSwatchWrites(*engine).commit({"Set Swatch Tombs", std::nullopt, encodeTombs(tombs_), {}, {}});
  } else {
    WexoSwatchWrites(*engine).adopt(std::nullopt, encodeTombs(tombs_), false);
  }
}

// The common end of the edits: it refreshes what is derived from the list, then hands library,
// tombs, recolours and unlinks to the engine in one commit. Without an engine the change stays in
// the model's copy.
void WexoSwatchesVM::commitStep(Step step) {
  if (!load_completed_) return;
  refreshTints();
  storeGroupOrder();
  std::shared_ptr<WexoSkiaEngine> engine = js_.lock();
  if (!engine) return;
  // Worked out before the two lists are moved into the commit. Usage is counted again only when a
  // step recolours or unlinks art.
  const bool touches_art = !step.recolours.empty() || !step.unlinks.empty();
  WexoSwatchWrites(*engine).commit({std::move(step.label), encodeSwatchLibrary(swatches()),
                                    step.tombs ? std::optional<std::string>(encodeTombs(tombs_)) : std::nullopt,
                                    std::move(step.recolours), std::move(step.unlinks)});
  if (touches_art) refreshUsage();
}

bool WexoSwatchesVM::liftTombs(const WexoSwatch& swatch) {
  bool lifted = false;
  // The erase stands left of `||` so that it runs for each key; the other way round, the first hit
  // would skip the rest.
  for (const std::string& key : swatch.libraryKeys()) lifted = tombs_.erase(key) > 0 || lifted;
  return lifted;
}

// Gives each tint the colour and name that follow from its base, and reports whether anything
// changed. A tint that names itself or a missing base is left alone. The list is replaced only on
// a change, so repeated calls cost no update.
bool WexoSwatchesVM::refreshTints() {
  bool changed = false;
  std::vector<WexoSwatch> list = swatches();
  for (WexoSwatch& tint : list) {
    if (!tint.isTint() || *tint.parentId == tint.id) continue;
    auto parent = std::find_if(list.begin(), list.end(), [&](const WexoSwatch& s) { return s.id == *tint.parentId; });
    if (parent == list.end()) continue;
    WexoSwatch updated = tint;
    updated.swatchRowColor(*parent);
    updated.name = tintSwatchName(parent->name, *updated.tintPercent);
    if (updated != tint) {
      tint = std::move(updated);
      changed = true;
    }
  }
  if (changed) swatches.set(std::move(list));
  return changed;
}

void WexoSwatchesVM::refreshUsage() {
  std::shared_ptr<WexoSkiaEngine> engine = js_.lock();
  if (!engine) return;
  const std::int64_t gen = load_gen_;
  std::map<std::string, std::int32_t> counts = engine->js_swatch_usage_a();
  // If the load generation moved during the engine call, the counts belong to an earlier state and
  // are dropped.
  if (gen == load_gen_) usage.set(std::move(counts));
}

// Merges a burst of changes into one refresh: ten calls before the task runs post it once.
void WexoSwatchesVM::documentChanged() {
  // Before the load completed its own end reads the counts.
  if (!load_completed_ || usage_refresh_posted_) return;
  usage_refresh_posted_ = true;
  std::weak_ptr<bool> alive = alive_;
  platform::main_queue_post([this, alive] {
    if (alive.expired()) return;
    // Cleared before the work, so a change made during it can post again.
    usage_refresh_posted_ = false;
    if (!load_completed_) return;
    followDocument();
    refreshUsage();
  });
}

// Takes over a library changed from outside the palette's own edits. Equal lists are not set
// again, so the echo of the palette's own write changes nothing.
void WexoSwatchesVM::followDocument() {
  std::shared_ptr<WexoSkiaEngine> engine = js_.lock();
  if (!engine || !engine->native_model->hasMaster()) return;
  // An empty or unreadable library keeps what the palette shows.
  const std::string stored = engine->js_swatch_get_library_a();
  std::optional<std::vector<WexoSwatch>> library = stored.empty() ? std::nullopt : decodeSwatchLibrary(stored);
  if (library && *library != swatches()) {
    swatches.set(std::move(*library));
    rebuildDeclaredGroups();
  }
  // Unreadable tombs keep the present ones, while none stored empties them.
  if (std::optional<std::set<std::string>> keys = storedTombs(*engine)) tombs_ = std::move(*keys);
}

// Answers later through unused_request, with the token of the request. Only the newest request is
// answered: after calls 1 and 2, the task of 1 finds the token at 2 and stops.
void WexoSwatchesVM::requestUnused() {
  const std::int64_t token = ++unused_token_;
  const std::int64_t gen = load_gen_;
  std::weak_ptr<bool> alive = alive_;
  platform::main_queue_post([this, alive, token, gen] {
    if (alive.expired()) return;
    // An answer to an older request, or for an engine since replaced, is dropped.
    if (token != unused_token_ || gen != load_gen_) return;
    std::shared_ptr<WexoSkiaEngine> engine = js_.lock();
    if (!engine || !engine->native_model->hasMaster()) {
      // The false tells this empty answer from a real count that found no unused swatch.
      unused_request.set(WexoUnusedResult{{}, false, token});
      return;
    }
    std::map<std::string, std::int32_t> counts = engine->js_swatch_usage_a();
    usage.set(counts);
    WexoUnusedResult result{{}, true, token};
    for (const WexoSwatch& swatch : swatches()) {
      if (swatch.isNone()) continue;
      auto found = counts.find(swatch.id);
      // A swatch the engine does not list counts as unused, just like one listed with 0.
      if (found == counts.end() || found->second == 0) result.ids.insert(swatch.id);
    }
    unused_request.set(std::move(result));
  });
}

// Returns a copy of the base, or nothing when the link is absent, points to the swatch itself or
// names a swatch not in the list.
std::optional<WexoSwatch> WexoSwatchesVM::parentSwatch(const WexoSwatch& swatch) const {
  if (!swatch.parentId || *swatch.parentId == swatch.id) return std::nullopt;
  for (const WexoSwatch& candidate : swatches()) {
    if (candidate.id == *swatch.parentId) return candidate;
  }
  return std::nullopt;
}

// Lists each group once, those with swatches first and in swatch order: swatches in B then A, with
// A, C, B declared, give B, A, C.
std::vector<std::string> WexoSwatchesVM::allGroups() const {
  std::vector<std::string> out;
  auto add = [&](const std::string& name) {
    if (!name.empty() && std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  };
  for (const WexoSwatch& swatch : swatches()) {
    if (swatch.group) add(*swatch.group);
  }
  for (const std::string& name : declaredGroups()) add(name);
  return out;
}

// Uses the first stored order it meets and skips blank names, then adds groups found only on
// swatches. A stored A, B with swatches in C and A gives A, B, C.
void WexoSwatchesVM::rebuildDeclaredGroups() {
  std::vector<std::string> names;
  for (const WexoSwatch& swatch : swatches()) {
    if (!swatch.groupOrder) continue;
    for (const std::string& name : *swatch.groupOrder) {
      if (name.find_first_not_of(" \t\r\n") != std::string::npos) names.push_back(name);
    }
    break;
  }
  for (const WexoSwatch& swatch : swatches()) {
    if (swatch.group && !swatch.group->empty() &&
        std::find(names.begin(), names.end(), *swatch.group) == names.end()) {
      names.push_back(*swatch.group);
    }
  }
  declaredGroups.set(std::move(names));
}

// Keeps the order on the first swatch and on no other. After a sort or a move the former first
// swatch may still carry it, so the rest are checked too. With no groups the check starts at the
// first swatch, whose leftover order is then cleared.
void WexoSwatchesVM::storeGroupOrder() {
  const std::vector<std::string> order = allGroups();
  const bool stored = !order.empty() && !swatches().empty();
  bool needed = stored && swatches().front().groupOrder != order;
  for (std::size_t i = stored ? 1 : 0; i < swatches().size() && !needed; ++i) needed = swatches()[i].groupOrder.has_value();
  if (!needed) return;
  swatches.modify([&](std::vector<WexoSwatch>& list) {
    for (WexoSwatch& swatch : list) swatch.groupOrder.reset();
    if (stored) list.front().groupOrder = order;
  });
}

}  // namespace brenlow
