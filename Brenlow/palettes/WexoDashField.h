#pragma once

// One dash or gap entry of the Stroke palette: a small centred text box that
// tells its owner on Return and when it loses focus after an edit. What the
// text means is the owner's business.

#include <QLineEdit>

#include <functional>

namespace brenlow {

class WexoDashField : public QLineEdit {
 public:
  explicit WexoDashField(std::function<void()> onCommit, QWidget* parent = nullptr);
  // The owner goes first: later focus changes tell nobody.
  void detach() { on_commit_ = nullptr; }

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void()> on_commit_;
};

}  // namespace brenlow
