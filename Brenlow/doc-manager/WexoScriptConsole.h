#pragma once

// The Script Console windows: the process-wide manager that keeps at most
// one console per script file, the controller that builds, places, shows
// and closes one console (asking first when its text is edited), and the
// window with its content bound to the console's model. Open consoles with
// edits join the review of unsaved work that a quit runs. Main thread only.

#include <QWidget>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Brenlow/models/geometry/WexoRect.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace brenlow {

class WexoJSCodeEditor;
class WexoPromptField;
class WexoScriptConsoleVM;
class WexoTranscriptView;
struct WexoScript;

// Near the top centre of the visible frame, 26 points further right and
// lower for each console opened before (starting over after eight), kept
// 8 points inside; design coordinates (y up).
skiabridge::WexoPoint script_console_origin(const WexoRect& visible, double width, double height, int index);
// The content size to open with: the stored "wexo_script_console_size" when
// it is wider than 300 and taller than 260, else 620 × 520.
QSize script_console_content_size();

// The warning alert before a script writer replaces a user script of the
// same name: "A script named “…” already exists"; true for Replace.
bool ask_to_replace_script(QWidget* parent, const std::string& fileName, const std::string& informative);

class WexoScriptConsoleWindow : public QWidget {
 public:
  explicit WexoScriptConsoleWindow(std::shared_ptr<WexoScriptConsoleVM> vm);
  ~WexoScriptConsoleWindow() override;

  std::function<void()> on_save;
  // Whether a close request may go ahead.
  std::function<bool()> should_close;
  std::function<void()> on_closed;

  // Pushes the model's state into the widgets.
  void refresh();

  // Parts the tests drive.
  WexoJSCodeEditor* editor() const { return editor_; }
  QPushButton* runButton() const { return run_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* revertButton() const { return revert_; }
  QLabel* editedMark() const { return edited_; }
  QPlainTextEdit* outputArea() const { return output_; }
  WexoTranscriptView* transcript() const { return transcript_; }
  WexoPromptField* promptField() const { return prompt_; }
  QToolButton* sendButton() const { return send_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::shared_ptr<WexoScriptConsoleVM> vm_;
  std::uint64_t observer_ = 0;
  QLabel* file_ = nullptr;
  QLabel* edited_ = nullptr;
  QPushButton* run_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* revert_ = nullptr;
  WexoJSCodeEditor* editor_ = nullptr;
  QWidget* output_rule_ = nullptr;
  QPlainTextEdit* output_ = nullptr;
  WexoTranscriptView* transcript_ = nullptr;
  WexoPromptField* prompt_ = nullptr;
  QToolButton* send_ = nullptr;
  bool closing_ = false;
};

class WexoScriptConsoleController {
 public:
  WexoScriptConsoleController(const WexoScript& script, std::string text, int index);
  ~WexoScriptConsoleController();
  WexoScriptConsoleController(const WexoScriptConsoleController&) = delete;
  WexoScriptConsoleController& operator=(const WexoScriptConsoleController&) = delete;

  // The close prompt's answer: 0 the save button, 1 Don't Save, 2 Cancel.
  // A test sets its own; the default asks with a warning alert.
  static std::function<int(QWidget* window, const std::string& fileName, const std::string& saveTitle)> askToSave;
  // The replace alert of a demo script's copy; true for Replace.
  static std::function<bool(QWidget* window, const std::string& fileName)> askToReplace;

  WexoScriptConsoleVM& vm() const { return *vm_; }
  std::shared_ptr<WexoScriptConsoleVM> model() const { return vm_; }
  WexoScriptConsoleWindow* window() const { return window_.get(); }
  const std::filesystem::path& key() const { return key_; }
  void set_key(std::filesystem::path key) { key_ = std::move(key); }

  void place(int index);
  void show();
  // The close prompt; true when the window may close.
  bool confirm_close();
  void remember_size() const;

  std::function<void(const std::filesystem::path& key)> on_closed;
  std::function<void(const std::filesystem::path& oldKey, const std::filesystem::path& newKey,
                     WexoScriptConsoleController* controller)>
      on_rebound;

 private:
  std::shared_ptr<WexoScriptConsoleVM> vm_;
  std::unique_ptr<WexoScriptConsoleWindow> window_;
  std::filesystem::path key_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class WexoScriptConsoleManager {
 public:
  static WexoScriptConsoleManager& shared();
  // The alert of a file that cannot be opened; a test sets its own.
  static std::function<void(const std::string& message, const std::string& informative)> showOpenFailure;

  void open(const WexoScript& script);
  void script_renamed(const std::filesystem::path& oldURL, const std::filesystem::path& newURL);
  // The console of a file, if open.
  WexoScriptConsoleController* console(const std::filesystem::path& url) const;
  std::size_t count() const { return consoles_.size(); }
  int opened() const { return opened_; }

  // The quit's review: asks about every console with edits, front first;
  // false when the user cancelled or a save failed (the quit stops).
  bool review_unsaved_consoles();
  // Closes every console without asking (tests).
  void close_all();

 private:
  std::map<std::filesystem::path, std::unique_ptr<WexoScriptConsoleController>> consoles_;
  int opened_ = 0;
};

}  // namespace brenlow
