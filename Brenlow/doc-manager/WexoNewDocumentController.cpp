/*
 * Keeps the list of open documents and runs the commands that create, open, import and close them.
 * Files picked in a panel go one by one to the openers, while a new document leaves its settings
 * pending, boots its pixels, joins the list and then gets its window. Joining the list installs a
 * close callback that takes the document off again. Closing or reviewing many documents walks a
 * weak snapshot of the list, because the list shrinks as documents close. The first controller
 * constructed also becomes the shared one and supplies the canvas focus callback for number boxes.
 */
#include "Brenlow/doc-manager/WexoNewDocumentController.h"

#include <QApplication>
#include <QMainWindow>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <memory>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoSplashWindow.h"
#include "Brenlow/models/menus/WexoSplashContent.h"
#include "Brenlow/dialogs/WexoModalDialogSession.h"
#include "Brenlow/dialogs/WexoNewDocumentDialog.h"
#include "Brenlow/windowing/palette_host.h"
#include "Brenlow/windowing/window_order.h"
#include "Brenlow/windowing/window_sheets.h"
#include "Brenlow/views/WexoOpenNotice.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/controls/WexoNumberBoxWidget.h"
#include "SkiaBridge/raster-facade/camera_raw_documents.h"
#include "packages/utilities/app-support/WexoAnalyticsSetup.h"
#include "platform/main_queue.h"
#include "SkiaBridge/raster-facade/divuz_file_functions.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "raster-decode/system_formats.h"

namespace brenlow {

namespace {

// Not an owning pointer: the first controller sets it when constructed and clears it when
// destroyed.
WexoNewDocumentController* g_shared = nullptr;

// After Return in a number box: the document of the active window, else
// the last one whose window shows, takes the keys again.
void focus_front_canvas() {
  WexoNewDocumentController* controller = WexoNewDocumentController::shared();
  if (!controller) return;
  Document* current = nullptr;
  for (Document* document : controller->documents()) {
    // A document may be listed before its window exists, as in openUntitledDocument(), so each
    // link is tested before use.
    if (!document || !document->doc_gui || !document->doc_gui->document().current_vc()) continue;
    QMainWindow* window = document->doc_gui->document().current_vc();
    if (window == QApplication::activeWindow()) {
      current = document;
      break;
    }
    // Later visible windows overwrite earlier ones. With A and B visible and neither active, B
    // wins; if A is active, the loop stops at A.
    if (window->isVisible()) current = document;
  }
  if (!current) return;
  QMainWindow* window = current->doc_gui->document().current_vc();
  window->raise();
  window->activateWindow();
  skiabridge::WexoSkiaViewWidget* canvas = current->doc_gui->document().main_skia_view();
  // Focus moves only when the canvas really sits in this window and does not have the focus
  // already.
  if (canvas && canvas->window() == window && window->focusWidget() != canvas) canvas->setFocus(Qt::OtherFocusReason);
}

}  // namespace

namespace {

// Builds the space-separated glob list a Qt file filter expects: svg and pdf become "*.svg *.pdf".
QString patterns_of(const std::vector<std::string>& extensions) {
  QStringList patterns;
  for (const std::string& extension : extensions) patterns << QString::fromStdString("*." + extension);
  return patterns.join(' ');
}

}  // namespace

QStringList open_panel_filters() {
  const std::vector<std::string> images = photodoc::known_extensions();
  const std::vector<std::string> vectors = photodoc::vector_document_extensions();
  const auto& raw_set = skiabridge::wexo_camera_raw_extensions();
  std::vector<std::string> raw(raw_set.begin(), raw_set.end());
  // Sorted so that the filter text does not depend on the order of the source set.
  std::sort(raw.begin(), raw.end());
  std::vector<std::string> all = images;
  // Appends only extensions not yet present and keeps the existing order. If the list holds png
  // and pdf, adding svg and pdf appends svg alone.
  const auto add = [&all](const std::vector<std::string>& more) {
    for (const std::string& extension : more) {
      if (std::find(all.begin(), all.end(), extension) == all.end()) all.push_back(extension);
    }
  };
  add(vectors);
  add(raw);
  return {"All documents (" + patterns_of(all) + ")", image_files_filter(),
          "SVG and PDF (" + patterns_of(vectors) + ")", "Camera raw (" + patterns_of(raw) + ")", "All files (*)"};
}

QString image_files_filter() { return "Images (" + patterns_of(photodoc::known_extensions()) + ")"; }

void show_open_alert(QWidget* parent, const std::string& display_name, const std::string& sentence) {
  auto* box = new QMessageBox(QMessageBox::Warning, "Korvi",
                              QString::fromStdString("The document “" + display_name + "” could not be opened."),
                              QMessageBox::Ok);
  box->setInformativeText(QString::fromStdString(sentence));
  present_sheet(box, parent);
}

void show_open_warning(QWidget* parent, const std::string& display_name, const std::string& note) {
  auto* box = new QMessageBox(QMessageBox::Warning, "Korvi",
                              QString::fromStdString("Parts of “" + display_name + "” could not be read."),
                              QMessageBox::Ok);
  box->setInformativeText(QString::fromStdString(note));
  present_sheet(box, parent);
}

void show_open_note(QWidget* parent, const std::string& display_name, const std::string& note) {
  present_open_notice(parent, display_name, note);
}

WexoNewDocumentController::WexoNewDocumentController()
    : present_open_error([](const std::string& name, const std::string& sentence) {
        show_open_alert(QApplication::activeWindow(), name, sentence);
      }),
      present_open_note([](Document* document, const std::string& name, const std::string& note) {
        show_open_note(document->windowController(), name, note);
      }),
      present_open_warning([](Document* document, const std::string& name, const std::string& note) {
        show_open_warning(document->windowController(), name, note);
      }),
      run_new_document_dialog([](const std::string& name) { return runNewDocumentDialog(name); }) {
  // Later controllers leave the shared pointer and the focus callback as they are. The destructor
  // makes the matching test, so destroying one of them does not unhook the shared one.
  if (!g_shared) {
    g_shared = this;
    WexoNumberBoxWidget::setCanvasFocuser(focus_front_canvas);
  }
}

WexoNewDocumentController::~WexoNewDocumentController() {
  // Documents left at exit close with their windows.
  std::vector<Document*> open = documents_;
  // Walks a copy of the list, so nothing that closing does to the list can upset the loop.
  for (Document* document : open) {
    // Cleared before close(), so that closing does not call removeDocument() and its listeners on
    // a controller that is being destroyed.
    document->on_close = nullptr;
    document->close();
  }
  if (g_shared == this) {
    g_shared = nullptr;
    WexoNumberBoxWidget::setCanvasFocuser(nullptr);
  }
}

WexoNewDocumentController* WexoNewDocumentController::shared() { return g_shared; }

// Compares normalised paths, so "a/../b.svg" finds a document opened as "b.svg" in the same
// folder. weakly_canonical accepts a path whose tail does not exist, and the error_code form
// reports file system errors without throwing.
Document* WexoNewDocumentController::documentForURL(const std::filesystem::path& url) const {
  std::error_code ec;
  std::filesystem::path wanted = std::filesystem::weakly_canonical(url, ec);
  for (Document* document : documents_) {
    std::filesystem::path have = std::filesystem::weakly_canonical(document->fileURL(), ec);
    // Documents without a file have an empty path and must not match anything.
    if (!document->fileURL().empty() && have == wanted) return document;
  }
  return nullptr;
}

void WexoNewDocumentController::addDocument(Document* document) {
  documents_.push_back(document);
  // The callback captures this controller, so it has to be cleared before either the document
  // leaves the list or the controller goes; removeDocument() and the destructor do that.
  document->on_close = [this](Document* closed) { removeDocument(closed); };
  if (on_documents_changed) on_documents_changed();
  WexoSplashWindow::documentArrived(document->displayName());
}

void WexoNewDocumentController::removeDocument(Document* document) {
  auto it = std::find(documents_.begin(), documents_.end(), document);
  // A document that is not listed is ignored, so removing one twice notifies the listeners once.
  if (it == documents_.end()) return;
  documents_.erase(it);
  // The callback points at this controller: a document that lives on (a
  // failed import, a test) must not call into it once it is gone.
  document->on_close = nullptr;
  if (on_documents_changed) on_documents_changed();
}

void WexoNewDocumentController::openDocumentWithContentsOfURL(const std::filesystem::path& url, bool display,
                                                               const OpenCompletion& completion) {
  openers.open(*this, {url, display, completion});
}

// Appends the picked paths to the caller's vector and leaves it untouched when it returns false.
// Accepting with no file selected counts as a cancel.
bool WexoNewDocumentController::runModalOpenPanel(std::vector<std::filesystem::path>* chosen) {
  WexoSplashWindow::dismiss("open panel");
  const QStringList filters = open_panel_filters();
  QFileDialog panel(nullptr, "Open", QString(), filters.join(";;"));
  panel.setOption(QFileDialog::DontUseNativeDialog);
  panel.setFileMode(QFileDialog::ExistingFiles);
  panel.setAcceptMode(QFileDialog::AcceptOpen);
  // The panel runs on its own, not through the palette road: hide the
  // palettes around it.
  WexoPaletteHost* palettes = WexoPaletteHost::current();
  if (palettes) palettes->beginHidingForPanel();
  const int response = WexoModalDialogSession::run(panel);
  // The host is looked up again because it may have changed while the modal loop ran. Hiding is
  // ended only on the same host that began it.
  if (palettes && palettes == WexoPaletteHost::current()) palettes->endHidingForPanel(wexo_main_window());
  const QStringList files = response == QDialog::Accepted ? panel.selectedFiles() : QStringList();
  if (files.isEmpty()) return false;
  for (const QString& file : files) chosen->emplace_back(file.toStdString());
  return true;
}

void WexoNewDocumentController::newDocument() {
  WexoSplashWindow::dismiss("new document");
  // The number comes from the count of open documents, not from names in use: with two open, the
  // proposal is "Untitled-3".
  const std::string name = "Untitled-" + std::to_string(documents_.size() + 1);
  // An unset dialog function acts like Cancel, and nothing is left pending.
  std::optional<WexoNewDocModel> record = run_new_document_dialog ? run_new_document_dialog(name) : std::nullopt;
  if (!record) return;
  // Read before the record is moved away, because the feature is tracked only after the document
  // has opened.
  const bool raster = record->isDivuz;
  set_pending_new_document(std::move(record));
  openUntitledDocument(true);
  if (raster) utilities::trackFeature("document_new");
}

Document* WexoNewDocumentController::openUntitledDocument(bool display) {
  auto* document = new Document();
  // The name is set before addDocument(), which passes the display name to the splash window.
  // Without a pending raster record the document keeps its default name.
  if (const std::optional<WexoNewDocModel>& pending = pending_new_document(); pending && pending->isDivuz) {
    document->setDisplayName(pending->name);
  }
  // The pixel document is made before the window, so the window's first
  // pass binds and fits it like an opened file.
  document->doc_gui->boot_new_divuz_document();
  addDocument(document);
  document->makeWindowControllers();
  if (display) document->showWindows();
  return document;
}

void WexoNewDocumentController::openDocument() {
  std::vector<std::filesystem::path> chosen;
  if (!runModalOpenPanel(&chosen)) return;
  // The panel has closed by now. Each file is opened on its own, with no completion callback.
  for (const auto& url : chosen) openDocumentWithContentsOfURL(url, true, nullptr);
}

void WexoNewDocumentController::importCameraRaw() {
  const auto& raw_set = skiabridge::wexo_camera_raw_extensions();
  std::vector<std::string> raw(raw_set.begin(), raw_set.end());
  std::sort(raw.begin(), raw.end());
  QString patterns;
  // Lists each extension in lower and upper case, so "abc" adds " *.abc *.ABC", for file systems
  // and dialogs that match case. The leading space is trimmed when the filter is built.
  for (const std::string& e : raw) patterns += QString::fromStdString(" *." + e + " *." + QString::fromStdString(e).toUpper().toStdString());
  QFileDialog panel(nullptr, "Import Camera Raw", QString(), "Camera raw (" + patterns.trimmed() + ")");
  panel.setOption(QFileDialog::DontUseNativeDialog);
  panel.setFileMode(QFileDialog::ExistingFiles);
  if (WexoModalDialogSession::run(panel) != QDialog::Accepted) return;
  for (const QString& file : panel.selectedFiles()) openDocumentWithContentsOfURL(file.toStdString(), true, nullptr);
}

namespace {

// Reviews `queue` one document after another: each edited one is asked
// about and, when the answer lets it, closed; `close_unedited` closes the
// others too. Stops at the first refusal.
void review_next(std::shared_ptr<std::vector<QPointer<Document>>> queue, bool close_unedited,
                 std::function<void(bool)> done) {
  while (!queue->empty()) {
    QPointer<Document> document = queue->front();
    // Taken off before the question is asked, so that the posted continuation starts with the next
    // document.
    queue->erase(queue->begin());
    // The weak pointer is null if the document was destroyed while it waited in the queue; one
    // that closed meanwhile needs no question either.
    if (!document || document->isClosed()) continue;
    if (!document->isDocumentEdited()) {
      if (close_unedited) document->close();
      continue;
    }
    // With clean A, edited B and clean C and close_unedited false, A is skipped and B is asked
    // about. A yes closes B, then a posted turn skips C and reports true. A no reports false at
    // once and leaves the rest of the queue alone.
    document->canCloseDocument([queue, close_unedited, done, document](bool may_close) {
      if (!may_close) {
        if (done) done(false);
        return;
      }
      if (document) document->close();
      // The next question waits for the next turn, after this one's dialog went.
      platform::main_queue_post([queue, close_unedited, done] { review_next(queue, close_unedited, done); });
    });
    // The loop ends here at the first edited document; its answer callback carries the review on.
    // The queue is shared so that it survives until then.
    return;
  }
  // Reached when the queue runs out, which includes an empty list from the start.
  if (done) done(true);
}

// Weak pointers let documents be destroyed during the review without leaving dangling entries.
std::shared_ptr<std::vector<QPointer<Document>>> queue_of(const std::vector<Document*>& documents) {
  auto queue = std::make_shared<std::vector<QPointer<Document>>>();
  for (Document* document : documents) queue->emplace_back(document);
  return queue;
}

}  // namespace

// Clean documents close without a question, and an empty callback is allowed.
void WexoNewDocumentController::closeAllDocuments(const std::function<void(bool)>& done) {
  review_next(queue_of(documents_), true, done);
}

// Clean documents stay open here, but an edited one is closed once its answer permits it.
void WexoNewDocumentController::reviewUnsavedDocuments(const std::function<void(bool)>& done) {
  review_next(queue_of(documents_), false, done);
}

}  // namespace brenlow
