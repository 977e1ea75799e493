#pragma once

// The frame shared by the vector object dialogs: a column 12 apart with a
// 16 margin and a fixed width, holding the heading, the dialog's rows, its
// explanatory texts (10 points, secondary), a divider and a footer of
// Cancel (Escape) and OK (Return). Neither button closes the window.

#include <QWidget>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace brenlow {

struct WexoVectorDialogParts {
  // None when empty: the rows carry their own titled boxes.
  std::string heading;
  double width = 320;
  // Between the column's items.
  int spacing = 12;
  std::vector<QWidget*> rows;
  std::vector<std::string> texts;
  std::function<void()> onCancel;
  // The dialog's OK step.
  std::function<void()> onOK;
  // A further footer button before Cancel (Free Distort's "Reset"); none
  // when empty.
  std::string extraButton;
  std::function<void()> onExtra;
  // Off: the footer's buttons take no keyboard focus; Return and Escape
  // still reach them.
  bool footerFocusable = true;
  // Put first in the footer, before its space (a "Preview" box).
  QWidget* footerLeading = nullptr;
};

QWidget* makeVectorDialogFrame(const WexoVectorDialogParts& parts);
// The footer of the transform dialogs: `preview` first, then Copy, Cancel
// and OK, which go to `dialog`; its buttons take no focus.
template <typename Dialog>
void setPreviewCopyFooter(WexoVectorDialogParts& parts, QWidget* preview, Dialog* dialog) {
  parts.footerFocusable = false;
  parts.footerLeading = preview;
  parts.extraButton = "Copy";
  parts.onExtra = [dialog] { dialog->copy(); };
  parts.onCancel = [dialog] { dialog->cancel(); };
  parts.onOK = [dialog] { dialog->ok(); };
}

// Cancel and OK going to `model`; OK reads the fields in through `commit`
// first.
template <typename Model>
void setCommitFooter(WexoVectorDialogParts& parts, Model* model, std::function<void()> commit) {
  parts.onCancel = [model] { model->cancel(); };
  parts.onOK = [model, commit = std::move(commit)] {
    commit();
    model->ok();
  };
}

// The frame filling `host` edge to edge.
void fillWithVectorDialogFrame(QWidget* host, const WexoVectorDialogParts& parts);

// The items side by side `spacing` apart, left-aligned.
QWidget* makeVectorPlainRow(std::initializer_list<QWidget*> items, int spacing = 8);

// A value row: the label right-aligned in `labelWidth`, the field
// `fieldWidth` wide, the unit in the secondary colour, space after.
QWidget* makeVectorValueRow(const std::string& label, double labelWidth, QLineEdit* field, double fieldWidth,
                            const std::string& unit);
// The same label, field and unit added to `layout`.
void addVectorValue(QHBoxLayout* layout, const std::string& label, double labelWidth, QLineEdit* field,
                    double fieldWidth, const std::string& unit);
// A count row: its field, made here and named `name`, goes to `commit` when
// editing ends; the stepper after it commits first, then hears +1 or −1.
QWidget* makeVectorCountRow(QWidget* owner, const std::string& label, QLineEdit*& field, const char* name,
                            const std::function<void()>& commit, const std::function<void(int)>& step);

}  // namespace brenlow
