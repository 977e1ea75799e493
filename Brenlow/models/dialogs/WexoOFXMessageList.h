#pragma once

// What the plug-in dialog's message box shows of each message: the symbol
// and tint of its type, its caption line, and the order (persistent ones
// first). WexoOFXMessageListWidget draws it.

#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/dialogs/WexoOFXMessage.h"

namespace brenlow {

enum class WexoMessageTint { red, orange, primary, secondary };

class WexoOFXMessageList {
 public:
  // The system symbol of a message type; "info.circle" for plain messages.
  static std::string_view symbolName(std::string_view type);
  static WexoMessageTint tint(std::string_view type);
  // "stays until the plug-in clears it" and "id: " + id, present ones
  // joined by "  ·  "; empty when neither applies.
  static std::string caption(const WexoOFXMessage& message);
  // Persistent messages first, then the others, each group as given.
  static std::vector<WexoOFXMessage> orderedMessages(const std::vector<WexoOFXMessage>& messages);
};

}  // namespace brenlow
