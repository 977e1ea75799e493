#pragma once

// The texts of one document's tab: its title and the detail steps the strip
// shows beside it, longest first, cut from the window title's rest.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace brenlow {

// The display name trimmed, else the file's last path component, else
// "Untitled".
std::string document_tab_title(std::string_view display_name, const std::filesystem::path& file);

// From the window title text for `title`: the rest after the title, then,
// when it ends in a parenthesised list "P(A, B, C)", "P(A, B)" and "P(B)"
// (the second-to-last part; the last of two).
std::vector<std::string> document_tab_detail_steps(std::string_view title, std::string_view window_title);

}  // namespace brenlow
