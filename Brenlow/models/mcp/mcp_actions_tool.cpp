/*
 * Lets an MCP client list the recorded actions, play one, and start or stop a recording. A
 * request's arguments are first resolved to a set and an action index, by number, by name or by
 * default, and the store and player are then asked to act on them. Playing is only queued here and
 * runs after the reply has been returned, so refusals the player would give are worked out
 * beforehand. Successful replies carry the whole library and the current recording and playing
 * state.
 */
#include "Brenlow/models/mcp/mcp_actions_tool.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/actions/WexoActionsPlayer.h"
#include "Brenlow/models/actions/WexoActionsStore.h"
#include "Brenlow/models/mcp/mcp_arguments.h"
#include "Brenlow/models/mcp/mcp_tool_common.h"
#include "packages/utilities/foundation/extensions.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

using json = nlohmann::json;

// A JSON number as an index below `count`; none for any other value.
std::optional<std::int64_t> numeric_index(const json& args, const char* key, std::int64_t count, bool* given) {
  // The end iterator stands for both "not an object" and "no such key", so one comparison covers
  // the two.
  const auto it = args.is_object() ? args.find(key) : args.end();
  *given = it != args.end() && it->is_number();
  // `given` separates "no number passed", where the caller may try a name, from "a number out of
  // range", where it must not.
  if (!*given) return std::nullopt;
  const double value = it->get<double>();
  // Written as !(value >= 0) so that NaN is refused as well. With a count of 3, 2.7 passes and
  // becomes 2, while 3 and -0.5 are refused. The range is checked before the conversion, which
  // keeps the cast within what an integer can hold.
  if (!(value >= 0) || value >= double(count)) return std::nullopt;
  return std::int64_t(std::trunc(value));
}

std::string action_name(const WexoActionsStore& store, std::int64_t set, std::int64_t action) {
  const std::optional<WexoActionsActionInfo> info = store.actionInfoAt(set, action);
  return info ? info->name : std::string();
}

// Why the player would end the run before its first step, in its own words.
std::optional<std::string> refusal_before_play(const WexoActionsStore& store, std::int64_t set, std::int64_t action) {
  // The tests go from the outside in: the action exists, its set is checked, it is checked itself,
  // it has steps, and at least one step is enabled. The first that fails gives the reason.
  const std::optional<WexoActionsActionInfo> info = store.actionInfoAt(set, action);
  if (!info) return std::string("no such action.");
  if (!store.isSetEnabledAt(set)) return actions_messages::setUnchecked(store.setNameAt(set));
  if (!info->enabled) return actions_messages::actionUnchecked(info->name);
  const std::vector<WexoActionsStepInfo> steps = store.stepsAt(set, action);
  if (steps.empty()) return actions_messages::noSteps(info->name);
  if (std::none_of(steps.begin(), steps.end(), [](const WexoActionsStepInfo& s) { return s.enabled; })) {
    return actions_messages::allStepsUnchecked(info->name);
  }
  return std::nullopt;
}

}  // namespace

// A number wins over a name and a name over the default, the first set. A number or name that
// matches nothing gives none instead of falling back, so a mistyped request cannot reach some
// other set.
std::optional<std::int64_t> mcp_actions_resolve_set(const json& args, const WexoActionsStore& store) {
  bool given = false;
  // The test after the semicolon runs once numeric_index has filled `given`, so an out-of-range
  // number returns its empty result here.
  if (std::optional<std::int64_t> set = numeric_index(args, "set", store.setCount(), &given); given) return set;
  if (const std::optional<std::string> name = mcp_arg_string(args, "set_name")) {
    for (std::int64_t set = 0; set < store.setCount(); ++set) {
      if (mcp_same_ignoring_case(store.setNameAt(set), *name)) return set;
    }
    return std::nullopt;
  }
  if (store.setCount() > 0) return 0;
  return std::nullopt;
}

// Same order as for the set, with "index" and "name" as the keys. `set` must already be resolved.
// With duplicate names the lowest index is taken.
std::optional<std::int64_t> mcp_actions_resolve_action(std::int64_t set, const json& args,
                                                       const WexoActionsStore& store) {
  const std::int64_t count = store.actionCountAt(set);
  bool given = false;
  if (std::optional<std::int64_t> action = numeric_index(args, "index", count, &given); given) return action;
  if (const std::optional<std::string> name = mcp_arg_string(args, "name")) {
    for (std::int64_t action = 0; action < count; ++action) {
      if (mcp_same_ignoring_case(action_name(store, set, action), *name)) return action;
    }
    return std::nullopt;
  }
  if (count > 0) return 0;
  return std::nullopt;
}

// The "set" and "index" numbers listed here are positions in the store, the same ones that the
// other calls take as arguments.
json mcp_actions_library(const WexoActionsStore& store) {
  json sets = json::array();
  for (std::int64_t set = 0; set < store.setCount(); ++set) {
    json actions = json::array();
    for (std::int64_t action = 0; action < store.actionCountAt(set); ++action) {
      const std::optional<WexoActionsActionInfo> info = store.actionInfoAt(set, action);
      json steps = json::array();
      for (const WexoActionsStepInfo& step : store.stepsAt(set, action)) {
        // Arguments that are not an object are listed as an empty one, so a client can rely on the
        // type.
        steps.push_back({{"tool", step.tool},
                         {"label", step.label},
                         {"enabled", step.enabled},
                         {"dialog", step.dialog},
                         {"dialog_capable", step.dialogCapable},
                         {"args", step.args.is_object() ? step.args : json::object()}});
      }
      // An action without info is still listed, with an empty name, as enabled and with fkey 0, so
      // that the indexes keep their places.
      actions.push_back({{"index", action},
                         {"name", info ? info->name : std::string()},
                         {"enabled", info ? info->enabled : true},
                         {"fkey", info ? info->fkey : 0},
                         {"steps", std::move(steps)}});
    }
    sets.push_back({{"set", set},
                    {"name", store.setNameAt(set)},
                    {"enabled", store.isSetEnabledAt(set)},
                    {"actions", std::move(actions)}});
  }
  return sets;
}

// Reads the state at the time of the call, so callers change the store or the player first and
// build the reply last.
json mcp_actions_result(const json& extra, const WexoActionsStore& store, const WexoActionsPlayer& player) {
  return mcp_merged({{"ok", true},
                 {"sets", mcp_actions_library(store)},
                 {"recording", store.isRecording()},
                 {"recording_set", store.recordingSet()},
                 {"recording_action", store.recordingAction()},
                 {"playing", player.isPlaying()}},
                extra);
}

json mcp_bq_actions(WexoActionsStore& store, WexoActionsPlayer& player, const json& args) {
  // Without an "action" the call lists, which changes nothing. Lower-casing makes "Play" and
  // "play" the same.
  const std::string action = mcp_lowered(mcp_arg_string(args, "action").value_or("list"));
  if (action == "list") return mcp_actions_result(json::object(), store, player);
  if (action == "play") {
    const std::optional<std::int64_t> set = mcp_actions_resolve_set(args, store);
    // Not resolved without a set, since an action index means something only within one.
    const std::optional<std::int64_t> index = set ? mcp_actions_resolve_action(*set, args, store) : std::nullopt;
    if (!set || !index) {
      return mcp_refusal(
          "bq_actions play: no such action (pass `set`/`set_name` and `index`/`name`; action:'list' shows what "
          "exists).");
    }
    if (player.isPlaying()) return mcp_refusal("bq_actions play: an action is already playing.");
    const std::string name = action_name(store, *set, *index);
    // Checked now because once the reply is out, a refusal by the player could reach only the log.
    if (const std::optional<std::string> why = refusal_before_play(store, *set, *index)) {
      // The player's sentences begin with their palette's name.
      const std::string_view own = "Actions: ";
      // Drops that prefix, as the reply has its own. "no such action." has none and is passed on
      // whole.
      return mcp_refusal("bq_actions play: " + (why->rfind(own, 0) == 0 ? why->substr(own.size()) : *why));
    }
    // The reply goes out before the first recorded step runs: the run starts
    // on the next turn of the main queue, on whatever document is in front.
    platform::main_queue_post([&player, set = *set, index = *index, name] {
      // Runs after this function has returned, so set, index and name are copied into the closure.
      // The player is held by reference and must still exist on that turn and throughout the run.
      const bool started = player.start(set, index, [name](const WexoActionsPlayer::Outcome& outcome) {
        utilities::WexoDebugLog::log(
            "mcp", "bq_actions play \u201c" + name + "\u201d ended \u2014 " + std::to_string(outcome.played) +
                       " of " + std::to_string(outcome.steps) + " steps" +
                       (outcome.message.empty() ? std::string() : ": " + outcome.message));
      });
      // Another run may have begun between the check above and this turn. The client has been told
      // "started" by then, so only the log can say otherwise.
      if (!started) utilities::WexoDebugLog::log("mcp", "bq_actions play \u201c" + name + "\u201d: another action was playing");
    });
    utilities::WexoDebugLog::log("mcp", "bq_actions play \u201c" + name + "\u201d");
    return mcp_actions_result(
        {{"started", true},
         {"set", *set},
         {"index", *index},
         {"name", name},
         {"note", "Play runs ASYNCHRONOUSLY, one History step per recorded step, on the FRONT document; a step with "
                  "its dialog box on stops for the user. Read the result with bq_get_document_info."}},
        store, player);
  }
  // Ends playing and recording alike; "record_stop" leaves a running action alone.
  if (action == "stop") {
    player.requestStop();
    store.stopRecording();
    return mcp_actions_result(json::object(), store, player);
  }
  if (action == "record_start") {
    const std::optional<std::int64_t> set = mcp_actions_resolve_set(args, store);
    const std::optional<std::int64_t> index = set ? mcp_actions_resolve_action(*set, args, store) : std::nullopt;
    if (!set || !index) {
      return mcp_refusal(
          "bq_actions record_start: no such action \u2014 create one in the Actions palette, or pass an existing "
          "`set`/`index` (action:'list').");
    }
    // The store has the last word: resolved indexes do not yet mean that it agrees to record.
    if (!store.beginRecordingAt(*set, *index)) {
      return mcp_refusal("bq_actions record_start: recording could not be started.");
    }
    return mcp_actions_result({{"set", *set}, {"index", *index}}, store, player);
  }
  if (action == "record_stop") {
    store.stopRecording();
    return mcp_actions_result(json::object(), store, player);
  }
  // Reached by any other word, which is quoted back in lower case.
  return mcp_refusal("bq_actions: unknown action '" + action +
                     "' \u2014 list, play, stop, record_start or record_stop.");
}

}  // namespace brenlow
