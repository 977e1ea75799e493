#pragma once

// The channel operations named three ways: the Calculations kinds (code and
// raw name, as menu rows and automation requests name them), the Apply Image
// dialog's blending pop-up (position and case name) and the engine's
// blending operation. One table holds all three so they cannot drift.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brenlow {

enum class WexoCalculateKind : std::int32_t {
  blend = 0,
  add,
  subtract,
  multiply,
  lighter,
  darker,
  difference,
  screen,
  composite,
  constant,
  duplicate,
  overlay,
  exclusion,
  divide,
  softLight,
  hardLight,
  colorDodge,
  colorBurn,
  linearBurn,
  linearLight,
  vividLight,
  pinLight,
  hardMix,
};

// Codes 0…22; 23 stands for no kind.
inline constexpr std::int32_t kCalculateKindCount = 23;

// One operation; -1 where a numbering has no place for it.
struct WexoChannelOperation {
  std::int32_t kind;             // WexoCalculateKind code
  std::int32_t blendingPosition; // the Apply Image pop-up's position
  std::int32_t engineOp;         // the engine's blending operation (-1 also for Normal)
  std::string_view kindRaw;      // raw name of the kind, "" for none
  std::string_view blendingRaw;  // case name of the Apply Image blending, "" for none
  std::string_view title;
  bool scaleAndOffset;
};

// Every operation: the 23 kinds and the Apply Image-only Normal.
const std::array<WexoChannelOperation, 24>& channelOperations();

// The raw name of a kind; "" for a code outside 0…22.
std::string_view calculateKindRawValue(WexoCalculateKind kind);
// The title of a kind as the string table gives it; "" for a code outside 0…22.
std::string blendingTitle(WexoCalculateKind kind);
// The code of the kind whose raw name is exactly `name`, else 23.
std::int32_t blendingIndex(std::string_view name);
// The operation of a kind, or of an Apply Image pop-up position.
const WexoChannelOperation* operationOfKind(std::int32_t code);
const WexoChannelOperation* operationOfBlendingPosition(std::int32_t position);
// The pop-up position of an exact case name ("softLight"), else none.
std::optional<std::int32_t> applyImageBlendingPosition(std::string_view caseName);

}  // namespace brenlow
