#pragma once

// The Rename Script dialog: the script's name without its extension in the
// field, the kept extension beside it, and Rename enabled only for a name
// with something besides blanks. Main thread only.

#include <functional>
#include <string>

namespace brenlow {

struct WexoScriptRenameDialog {
  std::string currentName;
  std::string fileExtension;
  std::function<void()> onCancel;
  std::function<void(const std::string&)> onRename;
  // The field's text; starts as `currentName`.
  std::string name;

  // `name` without blanks and line breaks at its ends.
  std::string trimmedName() const;
  bool canRename() const { return !trimmedName().empty(); }
  // Rename, Return: onRename with the trimmed name unless it is empty.
  void rename() const;
  void cancel() const;
};

}  // namespace brenlow
