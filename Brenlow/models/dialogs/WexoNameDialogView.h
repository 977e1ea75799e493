#pragma once

// The name dialog of Define Pattern (and Define Brush): the label, the
// suggested name and an optional picture of what is being defined; OK
// hands back the trimmed name, or the suggestion when it is left blank.
// The dialog never closes its own window. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace brenlow {

struct WexoNameDialogView {
  // Straight RGBA, rows from the top.
  struct Preview {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::string rgba;
  };

  std::string label;
  std::string suggestion;
  std::optional<Preview> preview;
  std::function<void(const std::string&)> onOK;
  std::function<void()> onCancel;
  // The field's text; the opener sets it to the suggestion.
  std::string text;

  // The name OK would give: `text` without blanks and line breaks at its
  // ends, or the suggestion when nothing is left.
  std::string name() const;
  // OK, Return: onOK with the name, once a press.
  void commit() const;
  void cancel() const;
  // The name field's width in points: narrower beside a preview.
  int fieldWidth() const { return preview ? 160 : 200; }
};

}  // namespace brenlow
