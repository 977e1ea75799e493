/*
 * Connects the script models to the user interface: file choosers, alerts, the clipboard and
 * palettes are handed to them as callbacks, and a script's own dialogs are shown here.
 * install_script_hosts() has to run before those callbacks are needed. The Scripts menu is rebuilt
 * from the library on request, and a chosen row passes its path and the window's document, turned
 * into a run target, back to the library. Results return through the library's status line, which
 * is compared with the last one reported so that an error is shown once.
 */
#include "Brenlow/doc-manager/WexoScriptsMenu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <atomic>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoScriptConsole.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/WexoScriptRenameDialogWidget.h"
#include "Brenlow/dialogs/WexoScriptParamsDialog.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/scripts/WexoAIScriptConsoleVM.h"
#include "Brenlow/models/scripts/WexoScriptsVM.h"
#include "Brenlow/windowing/palette_host.h"
#include "SkiaBridge/WexoSkiaScripting.h"
#include "script-engine/run_jsx.h"

namespace brenlow {

namespace {

WexoWindowSession* controller_of(QMainWindow* window);

// Qt takes a single "&" in a menu title as a shortcut mark, so "Cut & Paste" is passed as "Cut &&
// Paste" to appear as written.
QString menu_title(const std::string& text) { return QString::fromStdString(text).replace("&", "&&"); }

// A run asked for from outside ends once its caller has gone; nobody is
// left to answer the dialog it waits in, so the dialog closes unanswered
// and lets the run end.
void close_once_the_caller_is_gone(QDialog& dialog) {
  // Null when the current run has no such caller; the dialog then waits for the user alone.
  const std::atomic<bool>* gone = svgscene::RunStopScope::current();
  if (!gone) return;
  // The flag can only be polled, here every 50 ms, from the event loop that exec() runs. The timer
  // is the dialog's child, so it ends with the dialog and never rejects one that is gone.
  auto* watch = new QTimer(&dialog);
  QObject::connect(watch, &QTimer::timeout, &dialog, [gone, &dialog] {
    if (gone->load()) dialog.reject();
  });
  watch->start(50);
}

// Blocks the script until the dialog is answered. Kind 2 asks for text; other kinds show a
// message, and kind 1 adds a Cancel button. A cancelled text dialog returns the response
// untouched, without text.
svgscene::DialogResponse present_script_dialog(const svgscene::DialogRequest& request) {
  svgscene::DialogResponse response;
  QWidget* parent = QApplication::activeWindow();
  const QString message = QString::fromStdString(request.message);
  if (request.kind == 2) {
    QInputDialog input(parent);
    input.setWindowTitle("Korvi");
    input.setLabelText(message);
    input.setTextEchoMode(QLineEdit::Normal);
    input.setTextValue(QString::fromStdString(request.default_text));
    close_once_the_caller_is_gone(input);
    if (input.exec() == QDialog::Accepted) {
      response.accepted = true;
      response.has_text = true;
      response.text = input.textValue().toStdString();
    }
    return response;
  }
  QMessageBox box(parent);
  box.setIcon(QMessageBox::Information);
  // A first line is the message, the rest its explanation.
  const qsizetype feed = message.indexOf('\n');
  // For "Done\n3 files", feed is 4: the text is "Done" and the explanation starts at 5 with "3
  // files". Without a line break the whole message is the text.
  box.setText(feed < 0 ? message : message.left(feed));
  if (feed >= 0) box.setInformativeText(message.mid(feed + 1));
  QPushButton* ok = box.addButton("OK", QMessageBox::AcceptRole);
  if (request.kind == 1) box.addButton("Cancel", QMessageBox::RejectRole);
  box.setDefaultButton(ok);
  close_once_the_caller_is_gone(box);
  box.exec();
  // Kind 0 offers no choice, so it counts as accepted however it is closed, even by the timer. For
  // kind 1 only a click on OK does.
  response.accepted = request.kind == 0 || box.clickedButton() == ok;
  return response;
}

// The window may have closed since the menu was filled; the QPointer is then null and the script
// runs without a target.
void run_from_menu(QPointer<QMainWindow> window, const std::string& path) {
  WexoWindowSession* controller = window ? controller_of(window) : nullptr;
  WexoScriptsVM::shared().runScript(path, script_run_target(controller));
}

// Null at any step gives null: no window, a window that is not a document window, or one without a
// document. The pointer returned owns nothing, so use it at once.
WexoWindowSession* controller_of(QMainWindow* window) {
  auto* doc_window = dynamic_cast<WexoDocWindowController*>(window);
  Document* document = doc_window ? doc_window->document() : nullptr;
  return document ? document->session().get() : nullptr;
}

// The library's last status line that was shown to the user.
std::string& reported_status_line() {
  static std::string line;
  return line;
}

}  // namespace

// Sets the callbacks on process-wide models; a second call would simply replace them with the same
// ones.
void install_script_hosts() {
  skiabridge::WexoSkiaScripting::setDialogPresenter(present_script_dialog);
  WexoScriptsVM& library = WexoScriptsVM::shared();
  library.chooseImportFiles = [] {
    std::vector<std::filesystem::path> files;
    // A cancelled chooser gives an empty list. The pattern names both letter cases for systems
    // where file names are matched by case.
    const QStringList chosen = QFileDialog::getOpenFileNames(QApplication::activeWindow(), "Add Script", QString(),
                                                             "Scripts (*.jsx *.js *.JSX *.JS)");
    for (const QString& file : chosen) files.emplace_back(file.toStdString());
    return files;
  };
  library.confirmReplace = [](const std::string& name) {
    QMessageBox box(QApplication::activeWindow());
    box.setIcon(QMessageBox::Question);
    box.setText(QString::fromStdString("A script named \u201c" + name + "\u201d is already in your Scripts folder."));
    box.setInformativeText("Replace it with the one you chose?");
    QPushButton* replace = box.addButton("Replace", QMessageBox::AcceptRole);
    QPushButton* keep = box.addButton("Keep Both Unchanged", QMessageBox::RejectRole);
    box.setDefaultButton(keep);
    box.exec();
    return box.clickedButton() == replace;
  };
  library.moveToTrash = [](const std::filesystem::path& file) {
    return QFile::moveToTrash(QString::fromStdString(file.string()));
  };
  library.presentRenameDialog = [](std::shared_ptr<WexoScriptRenameDialog> dialog) {
    WexoFloatingDialog::Options options;
    options.title = "Rename Script";
    options.resizable = false;
    // The returned closure keeps `floating`, so the dialog can still be asked whether it has
    // closed after the user has dismissed it.
    auto floating = WexoFloatingDialog::make(new WexoScriptRenameDialogWidget(std::move(dialog)), std::move(options));
    floating->show();
    // The one close of the dialog's actions; nothing once it has closed.
    return std::function<void()>([floating] {
      if (!floating->didClose()) floating->close();
    });
  };
  library.presentRenameAlert = [](const std::string& message, const std::string& reason) {
    // Its own alert tells of it: the status line's report stays away.
    reported_status_line() = WexoScriptsVM::shared().output;
    QMessageBox box(QApplication::activeWindow());
    box.setIcon(QMessageBox::Warning);
    box.setText(QString::fromStdString(message));
    box.setInformativeText(QString::fromStdString(reason));
    box.addButton("OK", QMessageBox::AcceptRole);
    box.exec();
  };
  library.onRenamed = [](const std::filesystem::path& from, const std::filesystem::path& to) {
    WexoScriptConsoleManager::shared().script_renamed(from, to);
  };
  WexoAIScriptConsoleVM& writer = WexoAIScriptConsoleVM::shared();
  writer.confirmReplace = [](const std::string& name) {
    return ask_to_replace_script(QApplication::activeWindow(), name, "Replace it with the version written here?");
  };
  writer.copyToClipboard = [](const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
  };
  writer.showScriptsPalette = [] { WexoPaletteHost::shared().showPalette("Scripts"); };
  library.onChange = [] {
    std::string& reported = reported_status_line();
    const std::string& output = WexoScriptsVM::shared().output;
    // Reports only a changed line that carries the error mark. The same error seen on two changes
    // in a row shows one window; with another status line between them it shows again, because
    // quiet lines are recorded too.
    if (output != reported && output.find("\u274c ") != std::string::npos) WexoErrorWindow::report(output);
    reported = output;
  };
}

std::optional<WexoScriptRunTarget> script_run_target(WexoWindowSession* controller) {
  if (!controller) return std::nullopt;
  controller->vector().native_engine();
  WexoScriptRunTarget target;
  target.engine = controller->vector().skia_engine();
  // The parameter dialog may be asked for after the window has closed; the QPointer then passes
  // null instead of a dangling parent.
  QPointer<QMainWindow> window = controller->document().current_vc();
  target.presentParams = [window](const std::string& name, const std::vector<WexoScriptParam>& params,
                                  std::function<void(std::vector<std::string>)> onRun) {
    WexoScriptParamsDialog::present(window, name, params, std::move(onRun));
  };
  return target;
}

// Can be called again for the same menu: clear() deletes the actions the menu owns, and their
// connections go with them, so rows do not pile up.
void fill_scripts_menu(QMenu* menu, QMainWindow* window) {
  menu->clear();
  QAction* panel = menu->addAction("Scripts Panel\u2026");
  QObject::connect(panel, &QAction::triggered, panel, [] { WexoPaletteHost::shared().showPalette("Scripts"); });
  QAction* made = menu->addAction("New Script");
  QObject::connect(made, &QAction::triggered, made, [] {
    // Without a new script there is nothing to open, and the menu choice ends quietly.
    if (std::optional<WexoScript> script = WexoScriptsVM::shared().newScript())
      WexoScriptConsoleManager::shared().open(*script);
  });
  QAction* add = menu->addAction("Add Script\u2026");
  QObject::connect(add, &QAction::triggered, add, [] { WexoScriptsVM::shared().importScripts(); });
  menu->addSeparator();
  WexoScriptsVM& library = WexoScriptsVM::shared();
  // Reloaded before the rows are built, so the menu lists the scripts as they are now.
  library.reload();
  QPointer<QMainWindow> target(window);
  // Settled while filling: without a document the rows are listed but disabled. The session is
  // looked up afresh when a row is chosen.
  const bool runnable = controller_of(window) != nullptr;
  auto add_script = [&](const WexoScript& script) {
    QAction* row = menu->addAction(menu_title(script.displayName()));
    row->setData(QString::fromStdString(script.url.string()));
    row->setEnabled(runnable);
    // The row keeps a copy of the path, since `script` refers into the library's list, which a
    // later reload can replace.
    const std::string path = script.url.string();
    QObject::connect(row, &QAction::triggered, row, [target, path] { run_from_menu(target, path); });
  };
  // Two passes put the built-in scripts first whatever the library's order: built-in A, user U,
  // built-in B become A, B, the heading, U.
  for (const WexoScript& script : library.scripts) {
    if (script.builtin) add_script(script);
  }
  bool header = false;
  for (const WexoScript& script : library.scripts) {
    if (script.builtin) continue;
    // The separator and heading wait for the first user script, so a library without any shows
    // neither. The heading is a disabled action and cannot be chosen.
    if (!header) {
      menu->addSeparator();
      menu->addAction("User Scripts")->setEnabled(false);
      header = true;
    }
    add_script(script);
  }
}

}  // namespace brenlow
