#pragma once

// The help window's text as styled pieces: fixed prose around three sections
// generated from live state (the tools with their letters, every shortcut of
// the menu bar, and what each menu holds), so the help always matches the
// running build. The window turns the pieces into rich text.

#include <string>
#include <vector>

#include "Brenlow/models/menus/shortcut_catalogue.h"

namespace brenlow {

enum class WexoHelpStyle { title, heading, menu_heading, body, bullet, row, spacer };

struct WexoHelpPiece {
  WexoHelpStyle style;
  std::string text;
  // A row's right-aligned value.
  std::string value;
  // A piece that is a link: the address the window opens.
  std::string link;
};

// The address of the help text's link to the Send Feedback window.
inline constexpr const char* kHelpFeedbackWindowLink = "korvi-help:feedback-window";

struct WexoHelpFacts {
  // Empty: "Korvi".
  std::string bundle_name;
  std::string short_version;
  std::string build;
  std::string release_name;
};

// The facts of this build's information table.
WexoHelpFacts help_facts_from_build_info();

std::vector<WexoHelpPiece> build_help_text(const WexoHelpFacts& facts, const std::vector<WexoShortcutMenuNode>& menu_bar);

}  // namespace brenlow
