#pragma once

// The shared document controller: it holds the open documents for the life of
// the process and opens files into new document windows. The first one made
// is the shared one. Main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QStringList>

#include "Brenlow/dialogs/pdf_page_prompts.h"
#include "Brenlow/doc-manager/WexoDocumentOpener.h"
#include "Brenlow/doc-manager/WexoPDFPagesOpener.h"
#include "Brenlow/models/window-controller/new_divuz_document.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-formats/import/pdf_page_raster.h"

class QWidget;

namespace brenlow {

class Document;

// The file types the Open panel offers: everything Korvi opens first (the
// format catalogue's extensions, SVG, compressed SVG, PDF and camera raw),
// then images, SVG and PDF, camera raw, and all files.
QStringList open_panel_filters();
// The images of the format catalogue alone ("Images (…)").
QString image_files_filter();

// The alert of a failed open, attached to `parent` when there is one.
void show_open_alert(QWidget* parent, const std::string& display_name, const std::string& sentence);
// The warning of an open that could not read parts of the file (layers,
// resources, a file that ends early), a sheet over the new window.
void show_open_warning(QWidget* parent, const std::string& display_name, const std::string& note);
// What an open did that the user should know though nothing failed (how a
// camera file was rendered, a mode drawn otherwise): a note over the new
// window that blocks nothing.
void show_open_note(QWidget* parent, const std::string& display_name, const std::string& note);

class WexoNewDocumentController {
 public:
  WexoNewDocumentController();
  ~WexoNewDocumentController();
  WexoNewDocumentController(const WexoNewDocumentController&) = delete;
  WexoNewDocumentController& operator=(const WexoNewDocumentController&) = delete;

  static WexoNewDocumentController* shared();

  const std::vector<Document*>& documents() const { return documents_; }
  Document* documentForURL(const std::filesystem::path& url) const;
  void addDocument(Document* document);
  void removeDocument(Document* document);

  // (document or null, it was already open, the failure sentence or empty)
  using OpenCompletion = std::function<void(Document*, bool, const std::string&)>;
  // Opens a file into its own window, or brings its window to the front when
  // it is open already. A failure shows the open alert and makes no window.
  void openDocumentWithContentsOfURL(const std::filesystem::path& url, bool display, const OpenCompletion& completion);
  // The opener of each kind of file, chosen once per open from the sniffed kind.
  WexoDocumentOpeners openers;

  // Asks for pages and resolution; replaceable so a test can answer it.
  std::function<std::optional<WexoPDFOpenOptions>(std::shared_ptr<const photodoc::PdfPages>, const std::string& title)>
      run_pdf_open_prompt;

  // File ▸ New…: the New Document dialog proposing "Untitled-" and the
  // number of open documents plus one; OK leaves its record pending for the
  // untitled window it opens, Cancel changes nothing.
  void newDocument();
  // An untitled document in its own window, built from the pending record
  // (named after it) or the last New Document settings.
  Document* openUntitledDocument(bool display);
  // Runs the dialog; replaceable so a test can answer it.
  std::function<std::optional<WexoNewDocModel>(const std::string& name)> run_new_document_dialog;

  // File ▸ Open…: the open panel, then each chosen file in order.
  void openDocument();
  // File ▸ Import Camera Raw…: the open panel over camera-raw files, each
  // chosen one through the camera-raw window.
  void importCameraRaw();
  // Runs the open panel; false when it was cancelled.
  bool runModalOpenPanel(std::vector<std::filesystem::path>* chosen);

  // File ▸ Close All: closes every document, asking for each edited one;
  // stops at the first Cancel. `done` receives whether every one closed.
  void closeAllDocuments(const std::function<void(bool)>& done = {});
  // One review after another of the edited documents (Save / Don't Save /
  // Cancel); `done` receives false when one was cancelled or failed to save.
  void reviewUnsavedDocuments(const std::function<void(bool)>& done);

  // Shows the open alert; replaceable so a test can read the sentence.
  std::function<void(const std::string& display_name, const std::string& sentence)> present_open_error;
  // Tells what an open did; replaceable so a test can read the note.
  std::function<void(Document* document, const std::string& display_name, const std::string& note)> present_open_note;
  // Warns of what an open could not read; replaceable so a test can read it.
  std::function<void(Document* document, const std::string& display_name, const std::string& note)>
      present_open_warning;
  // Called whenever a document joins or leaves the list.
  std::function<void()> on_documents_changed;

 private:
  std::vector<Document*> documents_;
};

}  // namespace brenlow
