/*
 * Holds the current hatch motif, keeps it in user defaults and carries it to and from the engine.
 * Edits go through updateDefinition, which saves and, with a hatch selected, schedules a delayed
 * apply; during a gesture that apply waits for setEditing(false). In the other direction
 * scheduleSync reads the selected hatch back into the definition. Calls that change the document
 * are posted to the main queue, not made inline.
 */
#include "Brenlow/models/hatches/WexoHatchStore.h"

#include <chrono>
#include <utility>

#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "platform/uuid.h"

namespace brenlow {

using nlohmann::json;

WexoHatchStore& WexoHatchStore::shared() {
  static WexoHatchStore* store = new WexoHatchStore(platform::UserDefaults::shared());
  return *store;
}

WexoHatchStore::WexoHatchStore(platform::UserDefaults& defaults) : defaults_(defaults) { load(); }

void WexoHatchStore::load() {
  if (!defaults_.contains(kHatchDefinitionKey)) return;
  const json stored = defaults_.get_json(kHatchDefinitionKey);
  // The record is kept as JSON text; an object is read as well.
  json object = stored;
  // Parsing without exceptions turns broken text into a discarded value, which fromJSON refuses
  // like any other non-object.
  if (stored.is_string()) object = json::parse(stored.get_ref<const std::string&>(), nullptr, false);
  if (std::optional<WexoHatchDef> d = WexoHatchDef::fromJSON(object)) {
    def.set(std::move(*d));
    return;
  }
  // Not readable by this build: kept aside so that the next save loses nothing.
  if (!defaults_.contains(kUnreadableHatchDefinitionKey)) defaults_.set(kUnreadableHatchDefinitionKey, stored);
}

void WexoHatchStore::save() {
  const std::string text = def().toJSONText();
  // Empty text means serialising failed, so the previously saved record stays in place.
  if (text.empty()) return;
  defaults_.set(kHatchDefinitionKey, text);
}

void WexoHatchStore::setDefinitionFromEngine(const json& d) {
  if (!d.is_object()) return;
  const auto markup = d.find("markup");
  if (markup == d.end() || !markup->is_string() || markup->get_ref<const std::string&>().empty()) return;
  WexoHatchDef next;
  next.id = platform::random_uuid_text();
  next.markup = markup->get<std::string>();
  if (const auto list = d.find("markups"); list != d.end()) next.markups = hatchMarkupList(*list);
  auto number = [&](const char* key) {
    const auto it = d.find(key);
    return it != d.end() && it->is_number() ? it->get<double>() : 0.0;
  };
  next.x = number("x");
  next.y = number("y");
  next.w = number("w");
  next.h = number("h");
  const auto count = d.find("count");
  next.count = count != d.end() && count->is_number_integer() ? count->get<std::int64_t>() : 1;
  // The new motif keeps the user's layout settings. Its preset stays empty, which marks it as a
  // drawing and keeps redraws from replacing it.
  next.spacing = def().spacing;
  next.scale = def().scale;
  next.angle = def().angle;
  def.set(std::move(next));
  save();
}

std::shared_ptr<WexoHatchEngine> WexoHatchStore::engine() const { return active_engine ? active_engine() : nullptr; }

void WexoHatchStore::applyToSelection() {
  if (def().markup.empty()) return;
  std::shared_ptr<WexoHatchEngine> e = engine();
  if (!e) return;
  // The definition is copied now, so later edits do not alter this apply. The engine call needs
  // only the captured engine and copy; the store is touched after the alive check, as it may be
  // gone by then.
  platform::main_queue_post([this, alive = std::weak_ptr<bool>(alive_), e, hatch = def()] {
    std::string why;
    e->js_apply_hatch_to_selection_a(hatch, &why);
    if (alive.expired()) return;
    // An apply that reports no reason clears an earlier refusal.
    if (refusal() != why) refusal.set(std::move(why));
  });
}

void WexoHatchStore::defineFromSelection() {
  std::shared_ptr<WexoHatchEngine> e = engine();
  if (!e) return;
  platform::main_queue_post([e] { e->js_define_hatch_a(); });
}

void WexoHatchStore::removeFromSelection() {
  std::shared_ptr<WexoHatchEngine> e = engine();
  if (!e) return;
  platform::main_queue_post([e] { e->js_remove_hatch_from_selection_a(); });
}

void WexoHatchStore::updateDefinition(const std::function<void(WexoHatchDef&, double)>& change, double value) {
  WexoHatchDef copy = def();
  change(copy, value);
  // A change that alters nothing ends here, without a save or another undo step.
  if (copy == def()) return;
  def.set(std::move(copy));
  save();
  scheduleLiveApply();
}

void WexoHatchStore::scheduleLiveApply() {
  if (!selection_is_hatch() || in_gesture_) return;
  // Each edit restarts the wait, so a quick run of changes leads to one apply.
  live_.cancel();
  live_ = platform::Timer::once(std::chrono::milliseconds(kHatchLiveApplyMs),
                                [this, alive = std::weak_ptr<bool>(alive_)] {
                                  if (!alive.expired()) reapplyIfHatchSelected();
                                });
}

void WexoHatchStore::reapplyIfHatchSelected() {
  // Checked again here because the selection may have changed while the timer ran.
  if (selection_is_hatch() && !def().markup.empty()) applyToSelection();
}

void WexoHatchStore::setEditing(bool editing) {
  in_gesture_ = editing;
  live_.cancel();
  if (!editing) reapplyIfHatchSelected();
}

void WexoHatchStore::scheduleSync(const std::shared_ptr<WexoHatchEngine>& e) {
  if (!defaults_.get_bool(kBetaHatchFillKey, false) || !e) {
    reset();
    return;
  }
  std::optional<WexoHatchDef> found;
  // A failed call counts as no hatch selected, whatever it left in the result.
  if (!e->js_hatch_def_for_selection_a(&found)) found.reset();
  if (!found) {
    if (selection_is_hatch()) selection_is_hatch.set(false);
    return;
  }
  if (!selection_is_hatch()) selection_is_hatch.set(true);
  if (*found != def()) {
    // A pending apply would push edits meant for the previous definition. Setting the definition
    // directly, not through updateDefinition, keeps a mere selection from scheduling an apply of
    // its own.
    live_.cancel();
    def.set(std::move(*found));
    save();
  }
}

// The definition survives, so the motif is still there for the next shape.
void WexoHatchStore::reset() {
  live_.cancel();
  in_gesture_ = false;
  if (selection_is_hatch()) selection_is_hatch.set(false);
}

}  // namespace brenlow
