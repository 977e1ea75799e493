#pragma once

// One open document and its window. Every file opened is read into a raster
// document held by the window controller's raster model; "edited" is the
// document's change count, shown as the window title's [*]. Main thread only,
// except the edited-state marks, which move themselves to the main queue.

#include <QObject>
#include <QPointer>

#include <sys/types.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Brenlow/doc-manager/WexoMenuRowCommand.h"
#include "Brenlow/doc-manager/WexoSaveRoadUI.h"
#include "Brenlow/models/geometry/print_page_layout.h"

namespace photodoc {
class DivuzDocument;
}

namespace brenlow {

class WexoDocManager;
class WexoWindowSession;
class WexoDocWindowController;

enum class WexoChangeKind { done, cleared };

// The raster file this document wrote last, as the file system described it
// right after the write. A revert skips the reload only while the file on
// disk still matches all of it.
struct WexoSavedFile {
  std::filesystem::path url;
  std::timespec modified{};
  std::timespec changed{};
  off_t size = 0;
  dev_t device = 0;
  ino_t inode = 0;
};

// Reads what a saved-file stamp compares; false when the file cannot be read.
bool read_saved_file_stamp(const std::filesystem::path& url, WexoSavedFile* out);

// What an open has to tell, each part empty when there is nothing: what it
// did that the user should know though nothing failed (told without stopping
// anyone), and what it could not read (a warning over the window).
struct WexoOpenNotes {
  std::string done;
  std::string left_out;
};

class Document : public QObject {
 public:
  Document();
  ~Document() override;

  // The menu rows a document answers, by action.
  static WexoMenuRowCommands menuCommands();

  // Vector text last handed over by the window controller (empty for raster files).
  std::string svg_string;
  std::shared_ptr<WexoDocManager> doc_gui;
  // The window's controller as its jobs and palettes see it; null without one.
  std::shared_ptr<WexoWindowSession> session() const;
  bool tab_group_owns_frame = false;
  bool boot_dirty_window = true;
  bool boot_dirty_requested = false;
  // The file being read; set only for the length of a read from a file.
  std::optional<std::filesystem::path> reading_url;
  // Page Setup's paper, printable area, orientation and printer; none until
  // the document is first printed or set up.
  std::optional<WexoPrintInfo> print_info;

  const std::filesystem::path& fileURL() const { return file_url_; }
  void setFileURL(std::filesystem::path url) { file_url_ = std::move(url); }
  std::string displayName() const;
  // The name an untitled document shows instead of "Untitled" (New
  // Document's name, a recovered snapshot's title); empty for none.
  // Kept while the document stays at the file it was named at; a save to
  // another file shows that file's name.
  void setDisplayName(std::string name) {
    display_name_ = std::move(name);
    display_name_url_ = file_url_;
  }
  std::string scriptPath() const;

  bool isDocumentEdited() const { return change_count_ != 0; }
  void updateChangeCount(WexoChangeKind kind);
  void mark_edited();
  void mark_edited_unless_booting();
  void mark_clean_unless_booting();
  void end_boot_window();

  // Reads the file into the window's raster document; on failure `error`
  // receives the sentence the open alert shows.
  bool readFromURL(const std::filesystem::path& url, const std::string& type, std::string* error);
  bool readFromData(const std::string& bytes, const std::string& type, std::string* error);
  bool read_contents(const std::string& bytes, const std::string& type, std::string* error);

  void makeWindowControllers();
  void showWindows();
  // Out of line: the controller is only declared here.
  WexoDocWindowController* windowController() const;

  // The file's type identifier ("public.tiff"); empty for a new document.
  const std::string& fileType() const { return file_type_; }
  void setFileType(std::string type) { file_type_ = std::move(type); }

  // ---- File menu entry points (main thread) ----
  // Save: writes the document to its file (asks for one when it has none).
  void saveDocument();
  // Save As…: asks for a file and a format; the document takes the new file.
  void saveDocumentAs();
  // Save To… (Save a Copy): writes a file the document does not take; it
  // stays edited and keeps its own file.
  void saveDocumentTo();
  // Revert: reloads the document from its file, keeping the history when the
  // file is the document in memory.
  void revertDocumentToSaved();
  // Revert has a file to go back to.
  bool canRevert() const;
  // Close: asks Save / Don't Save / Cancel when edited, then closes.
  void performClose();

  // ---- Save road ----
  using SaveCompletion = std::function<void(const WexoSaveResult&)>;
  // Runs a save operation to its end: the panel when one is needed, the
  // loss warning, the write. The completion gets the outcome.
  void runSaveOperation(WexoSaveOperation operation, const SaveCompletion& completion);
  // The type identifiers the save panel offers for an operation.
  std::vector<std::string> writableTypesForSaveOperation(WexoSaveOperation operation) const;
  std::string fileNameExtensionForType(const std::string& type) const;
  void saveToURL(const std::filesystem::path& url, const std::string& type, WexoSaveOperation operation,
                 const SaveCompletion& completion);
  void save_raster(const std::filesystem::path& url, const std::string& type, WexoSaveOperation operation,
                   const SaveCompletion& completion);
  // A vector document's save: the engine's save text, written atomically;
  // nothing is written when the engine has no text to give.
  void save_vector(const std::filesystem::path& url, WexoSaveOperation operation, const SaveCompletion& completion);
  // A vector document saved as TIFF ("public.tiff") or as a PDF-based
  // Illustrator file ("com.adobe.illustrator.ai-image"): the artwork with
  // its SVG appended, so that the file reopens as this document.
  // Boots the vector master from SVG text (style sheets applied first). Text
  // that ends inside an element opens as far as it goes, and the open's
  // notes say the file ends early.
  bool open_vector_text(const std::string& text, const std::string& name, std::string* error);
  // The notes of the open that made this document.
  WexoOpenNotes openNotes() const;
  // One PDF page as a raster document: the page road's request (with its
  // raster rendered ahead), else the page asked for and the remembered
  // resolution. A cancelled choice fails with an empty sentence.
  bool open_pdf_page(const std::string& bytes, const std::string& name, std::string* error);
  void save_artwork(const std::filesystem::path& url, const std::string& type, WexoSaveOperation operation,
                    const SaveCompletion& completion);
  // Writes a copy the document does not take (a layered TIFF unless the
  // typed name names another format); ends as cancelled.
  void save_a_copy(const SaveCompletion& completion);
  // The TIFF Options dialog; on OK the raster model writes the chosen
  // compression, transparency and layers. False when cancelled.
  bool ask_tiff_options();
  // The write itself; false with the writer's sentence.
  bool writeSafelyToURL(const std::filesystem::path& url, const std::string& type, WexoSaveOperation operation,
                        std::string* error);
  void stamp_raster_save(const std::filesystem::path& url);
  const std::optional<WexoSavedFile>& divuz_saved_file() const { return divuz_saved_file_; }
  const std::set<std::string>& divuz_flatten_ack() const { return divuz_flatten_ack_; }

  // ---- Revert ----
  bool revertToContentsOfURL(const std::filesystem::path& url, const std::string& type, std::string* error);
  // The file at `url` is the raster document in memory.
  bool raster_file_unchanged(const std::filesystem::path& url) const;

  // ---- Close review ----
  // Answers whether the document may close: at once when unedited, else
  // after the Save Changes review.
  void canCloseDocument(const std::function<void(bool)>& decision);
  void review_close(const std::function<void(bool)>& decision);
  // The name the review and the snapshots show: the file name without its
  // extension, else the display name.
  std::string review_name() const;

  // Releases the controller, closes the window and tells the document
  // controller; the object is deleted on a later turn of the event loop.
  void close();
  bool isClosed() const { return closed_; }
  // Set by the document controller, which drops the document from its list.
  std::function<void(Document*)> on_close;

 private:
  void finish_raster_save(const std::filesystem::path& url, const std::string& type, WexoSaveOperation operation,
                          bool ok, const std::string& error, const SaveCompletion& completion);
  void refresh_window_titles();

  std::filesystem::path file_url_;
  std::string display_name_;
  std::filesystem::path display_name_url_;
  std::string file_type_;
  std::optional<WexoSavedFile> divuz_saved_file_;
  std::set<std::string> divuz_flatten_ack_;
  // The open left parts out and the user agreed to overwrite the file anyway.
  bool dropped_parts_ack_ = false;
  std::function<void(bool)> pending_close_reply_;
  // What the vector open could not read (the text ended early).
  std::string vector_left_out_;
  // The launch prefetch's decode of the file being read; taken by the read.
  std::unique_ptr<photodoc::DivuzDocument> decoded_ahead_;
  int change_count_ = 0;
  bool closed_ = false;
  QPointer<WexoDocWindowController> window_;
};

}  // namespace brenlow
