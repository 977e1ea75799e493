#pragma once

// One open document and its window. Every file opened is read into a raster
// document held by the window controller's raster model; "edited" is the
// document's change count, shown as the window title's [*]. Main thread only,
// except the edited-state marks, which move themselves to the main queue.

#include <QObject>
#include <QPointer>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace brenlow {

class WexoDocManager;
class WexoDocWindowController;

enum class WexoChangeKind { done, cleared };

class Document : public QObject {
 public:
  Document();
  ~Document() override;

  // Vector text last handed over by the window controller (empty for raster files).
  std::string svg_string;
  std::shared_ptr<WexoDocManager> doc_gui;
  bool tab_group_owns_frame = false;
  bool boot_dirty_window = true;
  bool boot_dirty_requested = false;
  // The file being read; set only for the length of a read from a file.
  std::optional<std::filesystem::path> reading_url;

  const std::filesystem::path& fileURL() const { return file_url_; }
  void setFileURL(std::filesystem::path url) { file_url_ = std::move(url); }
  std::string displayName() const;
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
  WexoDocWindowController* windowController() const { return window_; }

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

  // Releases the controller, closes the window and tells the document
  // controller; the object is deleted on a later turn of the event loop.
  void close();
  bool isClosed() const { return closed_; }
  // Set by the document controller, which drops the document from its list.
  std::function<void(Document*)> on_close;

 private:
  std::filesystem::path file_url_;
  int change_count_ = 0;
  bool closed_ = false;
  QPointer<WexoDocWindowController> window_;
};

}  // namespace brenlow
