#pragma once

// The analytics package's own feedback form, for hosts that present it: a
// header, the message editor (a paste of files, pictures or PDF data adds
// attachments), the attachment chips, the logs switch, the limit and failure
// lines and Send or Retry. Everything shown comes from its composer model;
// it closes itself once the feedback was accepted. Korvi's users write
// feedback in its own window, so the application never shows this form.

#include <QPlainTextEdit>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "packages/utilities/app-support/VantryFeedbackComposerModel.h"
#include "packages/utilities/app-support/vantry_feedback_paste.h"

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QMimeData;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace brenlow {

// What the clipboard's data offers a paste, in the package's terms.
utilities::VantryPasteboard vantry_pasteboard_from(const QMimeData* data);

// The message editor: plain text; a paste of attachment candidates calls
// `onPasteAttachment` instead of inserting text.
class VantryFeedbackTextEditor : public QPlainTextEdit {
 public:
  explicit VantryFeedbackTextEditor(QWidget* parent = nullptr);
  std::function<void(bool)> onFocusChange;
  std::function<void()> onPasteAttachment;

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
};

class VantryFeedbackView : public QWidget {
 public:
  VantryFeedbackView(std::shared_ptr<utilities::QiroVantryLite> client, std::string text,
                     std::vector<utilities::VantryFeedbackAttachment> attachments,
                     std::optional<std::string> accountName,
                     std::optional<utilities::VantryFeedbackContext> context, std::function<void()> onDismiss,
                     QWidget* parent = nullptr);
  ~VantryFeedbackView() override;

  utilities::VantryFeedbackComposerModel& model() const { return *model_; }
  VantryFeedbackTextEditor* editor() const { return editor_; }
  QLabel* account_label() const { return account_; }
  QLabel* placeholder() const { return placeholder_; }
  QLabel* counter() const { return counter_; }
  QToolButton* attach_button() const { return attach_; }
  QCheckBox* logs_switch() const { return logs_; }
  QLabel* limit_text() const { return limit_; }
  QLabel* failure_text() const { return failure_; }
  QPushButton* send_button() const { return send_; }
  // The chips' remove buttons, in list order.
  std::vector<QToolButton*> remove_buttons() const;

 private:
  void refresh();
  void rebuild_chips();

  std::unique_ptr<utilities::VantryFeedbackComposerModel> model_;
  std::function<void()> on_dismiss_;
  std::uint64_t observer_ = 0;
  bool editor_focused_ = false;
  bool dismissed_ = false;
  std::vector<std::string> chip_keys_;
  std::optional<std::filesystem::path> opened_preview_;
  QLabel* account_ = nullptr;
  QLabel* placeholder_ = nullptr;
  VantryFeedbackTextEditor* editor_ = nullptr;
  QToolButton* attach_ = nullptr;
  QProgressBar* busy_ = nullptr;
  QLabel* counter_ = nullptr;
  QWidget* chips_ = nullptr;
  QHBoxLayout* chip_row_ = nullptr;
  QCheckBox* logs_ = nullptr;
  QLabel* limit_ = nullptr;
  QLabel* failure_ = nullptr;
  QPushButton* send_ = nullptr;
};

}  // namespace brenlow
