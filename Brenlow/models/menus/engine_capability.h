#pragma once

// The capability number a vector window's editor engine is asked about
// before one of its menu actions is enabled. The numbers are the engine
// query's own; the menu produces only some of them.

#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

namespace brenlow {

// An action that needs no capability, and no action at all.
inline constexpr int kNoEngineCapability = 39;

struct EngineCapabilityRow {
  int capability;
  std::initializer_list<std::string_view> actions;
};

// The table, one row a capability, in rising capability.
std::span<const EngineCapabilityRow> engineCapabilityRows();

// The capability of the first table row naming the action (a selector
// such as "x_group"); kNoEngineCapability for any other action or none.
int engineCapabilityID(std::optional<std::string_view> action);

}  // namespace brenlow
