#pragma once

// One document as the tab bars show it; the window's tab bar controller
// makes one per open document.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brenlow {

struct WexoDocumentTabItem {
  // The document's identity within the process.
  std::string identifier;
  // Display name; may be empty ("Untitled" is shown).
  std::string title;
  // Detail texts in order of preference; the first that fits beside the full
  // title is shown, and the tool tip uses the first.
  std::vector<std::string> detailSteps;
  std::filesystem::path fileURL;
  // The file's content modification time, seconds since 1970.
  std::optional<double> fileModified;
  bool edited = false;
  // The document of the bar's own window.
  bool selected = false;
};

}  // namespace brenlow
