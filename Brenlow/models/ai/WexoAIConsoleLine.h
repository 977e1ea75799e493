#pragma once

// One line of an AI transcript, as the script consoles keep them: a fresh id
// per line (equal texts stay told apart), its role and its text.

#include <string>

#include "packages/utilities/foundation/extensions.h"
#include "platform/uuid.h"

namespace brenlow::ai {

struct WexoAIConsoleLine {
  enum class Role { user, assistant, error, info };
  std::string id;
  Role role = Role::info;
  std::string text;

  static WexoAIConsoleLine make(Role role, std::string text) {
    return WexoAIConsoleLine{platform::random_uuid_text(), role, std::move(text)};
  }
};

// Rows show such a line inside a scroll box of its own: more than 800
// user-perceived characters or more than 12 line feeds.
inline bool ai_line_is_long(const WexoAIConsoleLine& line) {
  std::size_t feeds = 0;
  for (char c : line.text) feeds += c == '\n';
  if (feeds > 12) return true;
  if (line.text.size() <= 800) return false;
  return utilities::user_character_count(line.text) > 800;
}

// The transcript row's prefix of a role.
inline const char* ai_line_prefix(WexoAIConsoleLine::Role role) {
  switch (role) {
    case WexoAIConsoleLine::Role::user: return "> ";
    case WexoAIConsoleLine::Role::assistant: return "\u25c6 ";
    case WexoAIConsoleLine::Role::error: return "\u2717 ";
    case WexoAIConsoleLine::Role::info: return "";
  }
  return "";
}

}  // namespace brenlow::ai
