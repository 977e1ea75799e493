#pragma once

// The New Document dialog: name, width and height in a unit, resolution per
// inch or per centimetre, mode and contents over WexoNewDivuzDocument. The
// keyboard stays on the four text fields; Return accepts, Escape cancels.
// Main thread only.

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "Brenlow/models/window-controller/WexoNewDivuzDocument.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace brenlow {

// The size of an image on the clipboard: PNG data, TIFF data, an image file,
// then any image the clipboard can give; none without one.
std::optional<WexoClipboardImageSize> clipboardImageSize();
// The first image's pixel size and resolution in encoded bytes.
std::optional<WexoClipboardImageSize> imageSize(const std::string& bytes, const std::string& type_hint);

class WexoNewDivuzDocumentView : public QWidget {
 public:
  WexoNewDivuzDocumentView(const std::string& name, std::function<void(const WexoNewDocModel&)> onOK,
                           std::function<void()> onCancel, QWidget* parent = nullptr);

  WexoNewDivuzDocument& settings() { return settings_; }
  // OK and Return: commits the typed fields, then hands the record over
  // unless the size is invalid.
  void accept();

  QLineEdit* nameField() const { return name_; }
  QLineEdit* widthField() const { return width_; }
  QLineEdit* heightField() const { return height_; }
  QLineEdit* resolutionField() const { return resolution_; }
  QComboBox* unitPopup() const { return unit_; }
  QComboBox* modePopup() const { return mode_; }
  QPushButton* okButton() const { return ok_; }
  QLabel* sizeLine() const { return size_line_; }
  QLabel* sizeMessage() const { return message_; }
  QButtonGroup* contentsChoices() const { return contents_; }

 private:
  // Shows the settings in every field but `editing`.
  void refresh(const QLineEdit* editing = nullptr);

  WexoNewDivuzDocument settings_;
  std::function<void(const WexoNewDocModel&)> on_ok_;
  std::function<void()> on_cancel_;
  QLineEdit* name_ = nullptr;
  QLineEdit* width_ = nullptr;
  QLineEdit* height_ = nullptr;
  QLineEdit* resolution_ = nullptr;
  QComboBox* unit_ = nullptr;
  QLabel* height_unit_ = nullptr;
  QComboBox* resolution_unit_ = nullptr;
  QComboBox* mode_ = nullptr;
  QButtonGroup* contents_ = nullptr;
  QLabel* size_line_ = nullptr;
  QLabel* message_ = nullptr;
  QPushButton* ok_ = nullptr;
};

// Shows the dialog modally; the record after OK (the settings are then
// remembered), none after Cancel.
std::optional<WexoNewDocModel> runNewDocumentDialog(const std::string& name);

}  // namespace brenlow
