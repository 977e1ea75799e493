/*
 * One static table ties each channel operation to its kind code, pop-up position, engine
 * operation, names and title, and the functions here are linear searches of it. Since -1 and ""
 * mark a missing entry, the searches reject those before comparing. Returned pointers and views
 * refer to static data and stay valid while the program runs.
 */
#include "Brenlow/models/dialogs/WexoCalculateKind.h"

#include "Brenlow/models/menus/menu_localisation.h"

namespace brenlow {

const std::array<WexoChannelOperation, 24>& channelOperations() {
  // Rows follow the kind codes after Normal, but pop-up positions do not: Overlay is kind 11 at
  // position 9, Exclusion kind 12 at position 19. Where a position is above 0, the engine
  // operation is one less.
  static const std::array<WexoChannelOperation, 24> table = {{
      {-1, 0, -1, "", "normal", "Normal", false},
      {0, 1, 0, "blend", "blend", "Blend", false},
      {1, 2, 1, "add", "add", "Add", true},
      {2, 3, 2, "subtract", "subtract", "Subtract", true},
      {3, 4, 3, "multiply", "multiply", "Multiply", false},
      {4, 5, 4, "lighter", "lighter", "Lighter", false},
      {5, 6, 5, "darker", "darker", "Darker", false},
      {6, 7, 6, "difference", "difference", "Difference", false},
      {7, 8, 7, "screen", "screen", "Screen", false},
      {8, -1, -1, "composite", "", "Composite", false},
      {9, -1, -1, "constant", "", "Constant", false},
      {10, -1, -1, "duplicate", "", "Duplicate", false},
      {11, 9, 8, "overlay", "overlay", "Overlay", false},
      {12, 19, 18, "exclusion", "exclusion", "Exclusion", false},
      {13, 20, 19, "divide", "divide", "Divide", false},
      {14, 10, 9, "soft-light", "softLight", "Soft Light", false},
      {15, 11, 10, "hard-light", "hardLight", "Hard Light", false},
      {16, 12, 11, "color-dodge", "colorDodge", "Color Dodge", false},
      {17, 13, 12, "color-burn", "colorBurn", "Color Burn", false},
      {18, 14, 13, "linear-burn", "linearBurn", "Linear Burn", false},
      {19, 15, 14, "linear-light", "linearLight", "Linear Light", false},
      {20, 16, 15, "vivid-light", "vividLight", "Vivid Light", false},
      {21, 17, 16, "pin-light", "pinLight", "Pin Light", false},
      {22, 18, 17, "hard-mix", "hardMix", "Hard Mix", false},
  }};
  return table;
}

const WexoChannelOperation* operationOfKind(std::int32_t code) {
  for (const WexoChannelOperation& op : channelOperations())
    if (op.kind >= 0 && op.kind == code) return &op;
  return nullptr;
}

const WexoChannelOperation* operationOfBlendingPosition(std::int32_t position) {
  for (const WexoChannelOperation& op : channelOperations())
    if (op.blendingPosition >= 0 && op.blendingPosition == position) return &op;
  return nullptr;
}

std::string_view calculateKindRawValue(WexoCalculateKind kind) {
  const WexoChannelOperation* op = operationOfKind(static_cast<std::int32_t>(kind));
  return op != nullptr ? op->kindRaw : std::string_view();
}

std::string blendingTitle(WexoCalculateKind kind) {
  const WexoChannelOperation* op = operationOfKind(static_cast<std::int32_t>(kind));
  return op != nullptr ? localized_menu_title(op->title) : std::string();
}

std::int32_t blendingIndex(std::string_view name) {
  // Normal has an empty raw name, so an empty name is turned away first. The match is exact:
  // "soft-light" gives 14, while "softLight" gives 23.
  if (name.empty()) return kCalculateKindCount;
  for (const WexoChannelOperation& op : channelOperations())
    if (op.kind >= 0 && op.kindRaw == name) return op.kind;
  return kCalculateKindCount;
}

std::optional<std::int32_t> applyImageBlendingPosition(std::string_view caseName) {
  // Composite, Constant and Duplicate have an empty case name and no position. "softLight" gives
  // 10 and "normal" gives 0, but "composite" gives nothing.
  if (caseName.empty()) return std::nullopt;
  for (const WexoChannelOperation& op : channelOperations())
    if (op.blendingPosition >= 0 && op.blendingRaw == caseName) return op.blendingPosition;
  return std::nullopt;
}

}  // namespace brenlow
