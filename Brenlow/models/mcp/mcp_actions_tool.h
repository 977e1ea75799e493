#pragma once

// The raster tool "bq_actions": the recorded actions library as a record,
// playing one action on the front document, stopping a playback, and
// recording into an action. The library and the player are process-wide;
// playback answers once it has started and runs later on the main queue.
// Main thread only.

#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

namespace brenlow {

class WexoActionsStore;
class WexoActionsPlayer;

// The set an outside request names: a numeric "set" within range (never
// second-guessed by "set_name"), else the first set whose name equals
// "set_name" ignoring case, else set 0; none when nothing matches.
std::optional<std::int64_t> mcp_actions_resolve_set(const nlohmann::json& args, const WexoActionsStore& store);
// The action within `set`, the same way with "index" and "name".
std::optional<std::int64_t> mcp_actions_resolve_action(std::int64_t set, const nlohmann::json& args,
                                                       const WexoActionsStore& store);

// Every set with its actions and their steps, in store order.
nlohmann::json mcp_actions_library(const WexoActionsStore& store);
// {"ok", "sets", "recording", "recording_set", "recording_action",
// "playing"} with `extra`'s members over it.
nlohmann::json mcp_actions_result(const nlohmann::json& extra, const WexoActionsStore& store,
                                  const WexoActionsPlayer& player);

// "action": "list" (the default), "play", "stop", "record_start",
// "record_stop".
nlohmann::json mcp_bq_actions(WexoActionsStore& store, WexoActionsPlayer& player, const nlohmann::json& args);

}  // namespace brenlow
