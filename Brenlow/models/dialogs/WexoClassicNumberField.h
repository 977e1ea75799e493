#pragma once

// The bezelled number field of the classic dialogs (Curves, Levels). It never
// parses: the owner receives the raw text and decides what to show next.
// While the user types the typed text stays; a changed `externalEdit`
// counter forces the owner's text in at once. The widget
// (WexoClassicNumberFieldWidget) forwards its edits here. Main thread only.

#include <functional>
#include <optional>
#include <string>

namespace brenlow {

class WexoClassicNumberField {
 public:
  enum class CommitMode {
    // `commit` after every change of the text and once more when editing ends.
    everyChange,
    // Only when editing ends.
    atEnd,
  };

  struct Config {
    std::string title;
    // The owner's formatted text.
    std::string text;
    int externalEdit = 0;
    double width = 50;
    double height = 22;
    double fontSize = 12;
    std::function<void(const std::string&)> commit;
    CommitMode mode = CommitMode::everyChange;
  };

  explicit WexoClassicNumberField(const Config& config) : last_external_edit_(config.externalEdit) {}

  // A new value of the owner. Answers the text to put in the field, or none
  // to leave what it shows (`shown`) alone; `typing` while the user edits it.
  std::optional<std::string> update(const Config& config, bool typing, const std::string& shown);

  void textDidChange(const std::string& text) const;
  void didEndEditing(const std::string& text) const;

 private:
  std::function<void(const std::string&)> commit_;
  CommitMode mode_ = CommitMode::everyChange;
  int last_external_edit_ = 0;
};

}  // namespace brenlow
