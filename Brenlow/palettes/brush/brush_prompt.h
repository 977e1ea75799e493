#pragma once

// Asks for one line of text in a modal alert (the Brushes palette's group
// names): OK gives the text trimmed of blanks, or `value` when nothing is
// left; Cancel gives none.

#include <optional>
#include <string>

namespace brenlow {

std::optional<std::string> promptForText(const std::string& title, const std::string& message,
                                         const std::string& value, const std::string& placeholder);

}  // namespace brenlow
