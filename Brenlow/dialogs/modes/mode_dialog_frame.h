#pragma once

// The frame every Image ▸ Mode dialog and the Separation Setup dialog share
// on screen: one column, padded 20 with 14 between items, held to the
// dialog's width, ending in the validation line, a divider and the kit
// footer without Preview.

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

#include "Brenlow/dialogs/kit/WexoOptionKeyTracker.h"
#include "Brenlow/models/menus/menu_localisation.h"

class QVBoxLayout;
class QWidget;

namespace brenlow {

class WexoAdjustDialogFooterWidget;
class WexoAdjustValidationText;

struct ModeDialogFrame {
  QVBoxLayout* column = nullptr;
  WexoAdjustValidationText* validation = nullptr;  // null without validation
};

// The column of `dialog`, `width` points in all.
ModeDialogFrame beginModeDialog(QWidget* dialog, int width);
// The validation line (when asked), the divider and the footer; `extra`
// sits beside the buttons.
WexoAdjustDialogFooterWidget* endModeDialog(QWidget* dialog, ModeDialogFrame& frame, bool withValidation,
                                            const std::string& okTitle, std::function<void()> onOK,
                                            std::function<void()> onCancel, QWidget* extra = nullptr);
// A row of the dialogs' fields: `label` right-aligned in a frame
// `labelWidth` wide, then `parts`, 8 apart, then a flexible space.
QWidget* makeLabelledRow(const std::string& label, std::initializer_list<QWidget*> parts, int labelWidth);
// Every text field of `dialog` reads its text again.
void refreshModeDialogFields(QWidget* dialog);

// The end of a dialog whose model resets while Alt is held: the validation
// line, the divider and OK and Cancel bound to the model, the fields reading
// their text again after Cancel or Reset.
template <class Model>
WexoAdjustDialogFooterWidget* endResettableModeDialog(QWidget* dialog, ModeDialogFrame& frame, Model* m) {
  WexoAdjustDialogFooterWidget* footer = endModeDialog(dialog, frame, true, localized_menu_title("OK"),
                                                       [m] { m->ok(); },
                                                       [dialog, m] {
                                                         m->cancelOrReset();
                                                         refreshModeDialogFields(dialog);
                                                       });
  new WexoOptionKeyTracker(dialog, [m](bool held) { m->setOptionHeld(held); });
  return footer;
}

}  // namespace brenlow
