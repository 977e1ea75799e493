/*
 * Decides how a plug-in message looks and where it stands in the list. Symbol and tint are both
 * read through look() from one table row, so they cannot disagree about a type.
 */
#include "Brenlow/models/dialogs/WexoOFXMessageList.h"

#include <algorithm>

namespace brenlow {

namespace {

struct MessageLook {
  std::string_view type;
  std::string_view symbol;
  WexoMessageTint tint;
};

constexpr MessageLook kLooks[] = {
    {"OfxMessageFatal", "exclamationmark.octagon.fill", WexoMessageTint::red},
    {"OfxMessageError", "exclamationmark.octagon", WexoMessageTint::red},
    {"OfxMessageWarning", "exclamationmark.triangle", WexoMessageTint::orange},
    {"OfxMessageQuestion", "questionmark.circle", WexoMessageTint::primary},
    {"OfxMessageLog", "text.alignleft", WexoMessageTint::secondary},
};
constexpr MessageLook kPlain = {"", "info.circle", WexoMessageTint::primary};

const MessageLook& look(std::string_view type) {
  // The match is exact and case-sensitive; an unknown or empty type falls through to kPlain.
  for (const auto& row : kLooks)
    if (row.type == type) return row;
  return kPlain;
}

}  // namespace

std::string_view WexoOFXMessageList::symbolName(std::string_view type) { return look(type).symbol; }

WexoMessageTint WexoOFXMessageList::tint(std::string_view type) { return look(type).tint; }

std::string WexoOFXMessageList::caption(const WexoOFXMessage& message) {
  std::string text;
  if (message.persistent) text = "stays until the plug-in clears it";
  if (!message.messageId.empty()) {
    // The middle dot, written as its UTF-8 bytes, goes in only when both parts are present.
    if (!text.empty()) text += "  \xC2\xB7  ";
    text += "id: " + message.messageId;
  }
  return text;
}

std::vector<WexoOFXMessage> WexoOFXMessageList::orderedMessages(const std::vector<WexoOFXMessage>& messages) {
  std::vector<WexoOFXMessage> ordered = messages;
  // The stable form keeps the given order inside both groups, which a plain partition would not
  // promise.
  std::stable_partition(ordered.begin(), ordered.end(), [](const WexoOFXMessage& m) { return m.persistent; });
  return ordered;
}

}  // namespace brenlow
