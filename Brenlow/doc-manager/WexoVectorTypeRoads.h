#pragma once

// The Type menu commands of a vector window: paragraph alignment, change
// case, Tracking…, Leading… and Spacing… with their live preview, and Type
// on a Path Options…; each changes the selected text (or the one edited in
// place) in one undo step. The number dialogs start from the text's own
// value. Area Type Options is presented from a snapshot of the area text
// the caller supplies. The job holds nothing but its window: make one when
// needed. Main thread only.

#include <functional>
#include <memory>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "Brenlow/doc-manager/WexoMenuRowCommand.h"

namespace brenlow {

class WexoWindowSession;
class WexoSheetBox;
class WexoSkiaEngine;
class WexoTextValuePreview;

class WexoVectorTypeRoads {
 public:
  static WexoMenuRowCommands menuCommands();

  explicit WexoVectorTypeRoads(WexoWindowSession& manager) : manager_(manager) {}

  bool applies() const { return engine() != nullptr; }
  // A text is being edited in place on the canvas.
  bool editingText() const;
  // The master's selection holds a text element.
  bool selectionHasText() const;
  bool canRun(std::string_view action, std::string_view variant) const;
  void run(std::string_view action, std::string_view variant);

  struct OpenTextValue {
    std::shared_ptr<WexoSheetBox> box;
    // Lives while the dialog is open; tests watch it.
    std::weak_ptr<WexoTextValuePreview> preview;
  };
  // Tracking ("x_text_tracking"), Leading ("x_text_leading") or Spacing
  // ("x_text_word_spacing"); nothing for another action.
  OpenTextValue openTextValueDialog(std::string_view action);
  // The dialog for the selected text on a path; none (and no message) when
  // the selection holds none.
  std::shared_ptr<WexoSheetBox> openTypeOnPathOptions();
  // The dialog over an area text's snapshot (Text Frame Options when
  // `compact`); OK hands the options dictionary to `setOptions` at once.
  std::shared_ptr<WexoSheetBox> presentAreaTypeOptions(bool compact, const nlohmann::json& snapshot,
                                                       std::function<void(const nlohmann::json&)> setOptions);

 private:
  WexoSkiaEngine* engine() const;
  void changeCase(std::string_view mode);

  WexoWindowSession& manager_;
};

}  // namespace brenlow
