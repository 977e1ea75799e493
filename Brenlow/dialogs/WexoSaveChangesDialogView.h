#pragma once

// The content of the "Save Changes" dialog: the question naming the
// document, the detail line, and Don't Save / Cancel / Save. It holds no
// state and decides nothing; each button runs the action it was given.
// Return chooses Save, Escape Cancel, Ctrl+D Don't Save.

#include <QWidget>

#include <functional>
#include <string>

class QPushButton;

namespace brenlow {

class WexoSaveChangesDialogView : public QWidget {
 public:
  static constexpr int kWidth = 420;
  static constexpr int kButtonMinWidth = 68;

  WexoSaveChangesDialogView(const std::string& documentName, std::function<void()> onSave,
                            std::function<void()> onDontSave, std::function<void()> onCancel,
                            QWidget* parent = nullptr);

  // "Do you want to save the changes you made to "<name>"?"
  static std::string question(const std::string& documentName);

  QPushButton* saveButton() const { return save_; }
  QPushButton* dontSaveButton() const { return dont_save_; }
  QPushButton* cancelButton() const { return cancel_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QPushButton* save_ = nullptr;
  QPushButton* dont_save_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace brenlow
