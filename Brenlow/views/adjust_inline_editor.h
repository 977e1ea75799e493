#pragma once

// The inline numeric editor of the Curves and Levels panels' value boxes: a
// text field laid over one box while it is edited. Return and a loss of
// focus commit, Escape does not; Up and Down step the value through the
// owner (Shift for the larger step). Main thread only.

#include <QLineEdit>
#include <QObject>
#include <QPointer>

#include <functional>
#include <string>

class QWidget;

namespace brenlow {

class AdjInlineEditor : public QObject {
 public:
  explicit AdjInlineEditor(QWidget* host);
  ~AdjInlineEditor() override;

  bool editing() const { return field_ != nullptr; }
  // Lays the field over `box` (points of the host) with the text selected.
  void begin(double x, double y, double w, double h, const std::string& text, double fontSize);
  // The field's text, and whether to commit it; the field is gone after.
  void end(bool commit);
  std::string text() const;
  void setText(const std::string& text);

  // The trimmed text of a committed edit.
  std::function<void(const std::string&)> onCommit;
  // An arrow: +1 or −1, with Shift held; returns the text to show.
  std::function<std::string(int direction, bool shift, const std::string& text)> onStep;
  std::function<void()> onEnded;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* host_;
  QPointer<QLineEdit> field_;
  bool ending_ = false;
};

}  // namespace brenlow
