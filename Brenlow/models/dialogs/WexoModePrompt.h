#pragma once

// A question an Image ▸ Mode command asks before it converts: Flatten Image
// before a conversion that needs one layer, and Grayscale before colour is
// discarded. The window shows it in its floating dialog (WexoModePromptWidget)
// with Cancel beside the confirm button.

#include <string>
#include <vector>

namespace brenlow {

struct WexoModePrompt {
  std::string title;    // the window's title
  std::string message;  // the question itself
  std::vector<std::string> notes;  // further lines in the secondary style
  std::string footnote;            // a caption line, empty for none
  std::string confirm = "OK";

  // Every line in order, one space apart.
  std::string text() const {
    std::string all = message;
    for (const std::string& note : notes) all += " " + note;
    if (!footnote.empty()) all += " " + footnote;
    return all;
  }
};

}  // namespace brenlow
