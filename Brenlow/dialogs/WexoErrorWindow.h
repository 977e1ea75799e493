#pragma once

// The application-wide Errors window: failures that need no decision from
// the user are listed here, time-stamped, instead of in alerts. It is a small
// floating utility window with Copy and Clear; closing it only hides it, and
// the next report shows it again with every earlier entry. It never takes
// the keyboard: keys stay with the canvas the user works in, and its text
// is selected with the mouse. `report` may be called from any thread.

#include <QWidget>

#include <string>

#include "Brenlow/models/dialogs/WexoErrorLog.h"

class QPlainTextEdit;
class QPushButton;

namespace brenlow {

class WexoErrorWindow : public QWidget {
 public:
  static WexoErrorWindow& shared();

  // Any thread; returns at once. The entry is added on the main thread, in
  // the order the reports reach it.
  static void report(const std::string& message);

  void copy_all();
  void clear_all();
  // The Window menu's row: hides the window when it is shown, else brings
  // it up as a report does.
  void toggle_shown();

  const WexoErrorLog& log() const { return log_; }
  QPlainTextEdit* text_view() const { return text_view_; }
  QPushButton* copy_button() const { return copy_button_; }
  QPushButton* clear_button() const { return clear_button_; }

 private:
  WexoErrorWindow();
  void append(const std::string& message);
  void log_changed(WexoErrorLog::Change change);
  void show_window();
  // Coming up, the window covers no palette: the first time (without a
  // saved frame) it goes over the window the failure concerns, later it
  // moves from where it stood only as far as a free place.
  void place_free(const QWidget* concerned);

  WexoErrorLog log_;
  QPlainTextEdit* text_view_ = nullptr;
  QPushButton* copy_button_ = nullptr;
  QPushButton* clear_button_ = nullptr;
  bool placed_ = false;
};

}  // namespace brenlow
