// The Links palette's commands: select, embed, relink, update, extract and
// Extract All of placed images, Edit Original and Show in File Manager of
// their files, and the smart-object rows' commands; and the desktop's own
// answers to the panels and alerts they ask for.

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

#include <array>
#include <fstream>
#include <span>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/doc-manager/WexoSmartObjectEditor.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/doc-manager/WexoLayerRoads.h"
#include "Brenlow/doc-manager/WexoLinksVM.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/windowing/desktop_handlers.h"
#include "Brenlow/windowing/palette_host.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "platform/atomic_file.h"
#include "platform/base64.h"
#include "raster-decode/system_formats.h"

namespace brenlow {

namespace {

// A view without a copy: the string has to outlive the span and stay unchanged meanwhile.
std::span<const std::uint8_t> bytes_of(const std::string& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// An empty string means no filter. run_panel does not call this for a save without an extension,
// nor for a folder.
QString name_filter(const WexoLinkPanelRequest& request) {
  using Kind = WexoLinkPanelRequest::Kind;
  switch (request.kind) {
    case Kind::open_image:
      return QObject::tr("Images (*.png *.jpg *.jpeg *.gif *.tif *.tiff *.bmp *.webp *.heic *.PNG *.JPG *.JPEG *.GIF "
                         "*.TIF *.TIFF *.BMP *.WEBP *.HEIC)");
    case Kind::open_contents:
      return QObject::tr("Images, SVG, PDF, Illustrator and EPS (*.png *.jpg *.jpeg *.gif *.tif *.tiff *.bmp *.webp "
                         "*.heic *.svg *.pdf *.ai *.eps)");
    case Kind::save_image:
      return request.extension.empty() ? QString() : QObject::tr("Image (*.%1)").arg(QString::fromStdString(request.extension));
    case Kind::choose_folder:
      return {};
  }
  return {};
}

// Returns before the user has answered; the choice arrives later through done, as a path or as
// nullopt after a cancel. The dialog has no parent and is released in the callback.
void run_panel(const WexoLinkPanelRequest& request, QWidget* window, WexoLinkDesktop::Chosen done) {
  using Kind = WexoLinkPanelRequest::Kind;
  auto* panel = new QFileDialog();
  panel->setOption(QFileDialog::DontUseNativeDialog, false);
  panel->setToolTip(QString::fromStdString(request.message));
  panel->setWindowTitle(QString::fromStdString(request.message));
  switch (request.kind) {
    case Kind::open_image:
    case Kind::open_contents:
      panel->setFileMode(QFileDialog::ExistingFile);
      panel->setAcceptMode(QFileDialog::AcceptOpen);
      // The second filter lets the user pick a file whose name lacks a listed extension; the
      // commands judge the content afterwards.
      panel->setNameFilters({name_filter(request), QObject::tr("All files (*)")});
      break;
    case Kind::save_image:
      panel->setFileMode(QFileDialog::AnyFile);
      panel->setAcceptMode(QFileDialog::AcceptSave);
      if (!request.extension.empty()) panel->setNameFilter(name_filter(request));
      panel->selectFile(QString::fromStdString(request.suggested_name));
      break;
    case Kind::choose_folder:
      panel->setFileMode(QFileDialog::Directory);
      panel->setOption(QFileDialog::ShowDirsOnly, true);
      panel->setAcceptMode(QFileDialog::AcceptOpen);
      panel->setLabelText(QFileDialog::Accept, QObject::tr("Extract Here"));
      break;
  }
  // Becomes null if the dialog is destroyed before it answers. In that case done is not called at
  // all, so callers must not count on an answer.
  QPointer<QFileDialog> weak(panel);
  WexoPaletteHost::shared().runFilePanel(panel, window, [weak, done](int result) {
    if (!weak) return;
    const QStringList files = weak->selectedFiles();
    // Deletion waits for the event loop, so the dialog is not destroyed while its own result is
    // being delivered. The chosen files were copied out above.
    weak->deleteLater();
    if (result != QDialog::Accepted || files.isEmpty()) {
      done(std::nullopt);
      return;
    }
    done(std::filesystem::path(files.front().toStdString()));
  });
}

// Modal: exec returns once the user dismisses the box, so the caller stands still until then. The
// title serves as window title and headline, the message as the smaller text below.
void warn(const std::string& title, const std::string& message) {
  QMessageBox box(QMessageBox::Warning, QString::fromStdString(title), QString::fromStdString(title), QMessageBox::Ok);
  box.setInformativeText(QString::fromStdString(message));
  box.exec();
}

// A regular file whose first bytes are those of a picture format.
bool is_picture_file(const std::filesystem::path& file) {
  // The error_code form does not throw; a missing file, a folder or a failed query all give false
  // here.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  std::ifstream in(file, std::ios::binary);
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // Cuts the buffer to what was really read, so a 100-byte file is judged by 100 bytes and not by
  // padding zeros. A file that cannot be opened leaves it empty and is refused below.
  head.resize(static_cast<std::size_t>(in.gcount()));
  return !head.empty() && photodoc::sniff_system_format(bytes_of(head), file.filename().string()) != nullptr;
}

}  // namespace

// The commands below reach panels, alerts, the default application, the file manager and the error
// window through these five hooks, so replacing one changes the answer for all of them.
std::function<void(const WexoLinkPanelRequest&, QWidget*, WexoLinkDesktop::Chosen)> WexoLinkDesktop::choose = run_panel;
std::function<void(const std::string&, const std::string&)> WexoLinkDesktop::alert = warn;
std::function<bool(const std::filesystem::path&)> WexoLinkDesktop::open = open_with_desktop_handler;
std::function<bool(const std::filesystem::path&)> WexoLinkDesktop::show_in_file_manager = brenlow::show_in_file_manager;
std::function<void(const std::string&)> WexoLinkDesktop::report = WexoErrorWindow::report;

// Repeats the initial values above; a hook added there has to be added here too, or a replacement
// would outlast the reset.
void WexoLinkDesktop::reset() {
  choose = run_panel;
  alert = warn;
  open = open_with_desktop_handler;
  show_in_file_manager = brenlow::show_in_file_manager;
  report = WexoErrorWindow::report;
}

void WexoLinksVM::selectLinkedImage(const std::string& id) {
  if (WexoSkiaEngine* e = engine()) e->js_select_image_a(id);
}

// The palette is refreshed after the engine's change, so that the row shows the image as embedded.
void WexoLinksVM::embedLinkedImage(const std::string& id) {
  WexoSkiaEngine* e = engine();
  if (!e) return;
  e->js_embed_image_a(id);
  e->refreshLinksPalette();
}

void WexoLinksVM::relink(const WexoLinkItem& item, QWidget* window) {
  WexoLinkPanelRequest request;
  request.kind = WexoLinkPanelRequest::Kind::open_image;
  request.message = "Relink " + item.name;
  // Only the id is kept for the callback, because the row behind item may be gone by the time the
  // panel answers.
  const std::string id = item.id;
  std::weak_ptr<bool> alive = alive_;
  WexoLinkDesktop::choose(request, window, [this, alive, id](const std::optional<std::filesystem::path>& file) {
    // The token is tested before any member is touched, since the model can be destroyed while the
    // panel is open.
    if (!file || !alive.lock()) return;
    saveLinkBookmark(defaults_, file->string());
    relinkImage(id, *file, file->filename().string());
  });
}

// The file is read and encoded before the engine is asked for anything, so each false return
// leaves the image as it was.
bool WexoLinksVM::relinkImage(const std::string& id, const std::filesystem::path& file, const std::string& name) {
  const std::optional<std::string> bytes = readLinked(file);
  if (!bytes) return false;
  std::optional<WexoEmbeddedImageURIs> uris = embeddedImageURIs(bytes_of(*bytes), lowerExtension(file), "high");
  if (!uris) return false;
  std::shared_ptr<WexoSkiaEngine> e = js.lock();
  if (!e) return false;
  // The file's stamp is recorded before the palette is refreshed. A file whose stamp cannot be
  // taken is linked all the same.
  if (std::optional<WexoFileStamp> stamp = fileStampOf(file.string())) storeLinkSnapshot(defaults_, file.string(), *stamp);
  // The image takes the name passed in, which for a relink is the new file's name; updateAllLinks
  // keeps the row's name instead.
  e->js_update_image_a({id, uris->href, file.string(), name, false, false, uris->orig, uris->preview});
  e->refreshLinksPalette();
  return true;
}

// Reads each linked file again and puts its present pixels into the document. Missing files are
// looked up first because the loop trusts row.missing. A row that fails at any step is skipped
// without a message, and the others go on.
void WexoLinksVM::updateAllLinks() {
  refreshMissing();
  // The rows as they stand: each update lists the images again.
  const std::vector<WexoLinkItem> rows = links();
  for (const WexoLinkItem& row : rows) {
    if (!row.linked || row.missing || row.link.empty()) continue;
    std::string lower;
    for (char c : row.link.substr(0, 8)) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // Nothing is read from the network.
    if (lower.starts_with("http://") || lower.starts_with("https://")) continue;
    // Asked again for each row, since a file can disappear while earlier rows are being read and
    // encoded.
    if (!linkExists(row.link)) continue;
    const std::optional<std::filesystem::path> file = linkFile(row.link);
    if (!file) continue;
    const std::optional<std::string> bytes = readLinked(*file);
    if (!bytes) continue;
    std::optional<WexoEmbeddedImageURIs> uris = embeddedImageURIs(bytes_of(*bytes), lowerExtension(*file), "high");
    // Locked anew for each row, so the engine is held for one update at a time and not for the
    // whole run.
    std::shared_ptr<WexoSkiaEngine> e = js.lock();
    if (!uris || !e) continue;
    if (std::optional<WexoFileStamp> stamp = fileStampOf(file->string())) {
      storeLinkSnapshot(defaults_, file->string(), *stamp);
    }
    e->js_update_image_a({row.id, uris->href, file->string(), row.name, false, false, uris->orig, uris->preview});
    e->refreshLinksPalette();
  }
}

// Looks for the best source of an image's bytes: the linked file first, then the copy in the
// document. The bytes are returned in their own format, without encoding them again, and the
// extension goes with them. An unreadable or empty file falls through to the document's copy.
std::optional<WexoLinksVM::Pixels> WexoLinksVM::linkPixels(const WexoLinkItem& item) const {
  if (item.linked && !item.link.empty()) {
    if (const std::optional<std::filesystem::path> file = linkFile(item.link)) {
      if (std::optional<std::string> bytes = readLinked(*file); bytes && !bytes->empty()) {
        const std::string ext = lowerExtension(*file);
        return Pixels{std::move(*bytes), ext.empty() ? "png" : ext};
      }
    }
  }
  // The original data is preferred, and href serves only when there is none.
  const std::string& source = item.orig.empty() ? item.href : item.orig;
  const std::size_t comma = source.find(',');
  // Splits at the first comma: in "data:image/png;base64,AAAA" the part after it is decoded. A
  // source that is not a data URI holds no pixels and gives nullopt.
  if (!source.starts_with("data:") || comma == std::string::npos) return std::nullopt;
  std::string bytes;
  // Malformed base64 and an empty result both count as no usable copy, so callers do not write an
  // empty file.
  if (!platform::base64_decode_strict(std::string_view(source).substr(comma + 1), &bytes) || bytes.empty()) {
    return std::nullopt;
  }
  return Pixels{std::move(bytes), dataURIExtension(source)};
}

// Writes the pixels to file and then links the image to it. error may be null, as when extracting
// all. The result tells whether the file was written, so it is true even if the engine is gone and
// no link could be set.
bool WexoLinksVM::extractTo(const WexoLinkItem& item, const Pixels& pixels, const std::filesystem::path& file,
                            std::string* error) {
  // The write comes first: if it fails, no bookmark or snapshot is stored and the image keeps its
  // present source.
  if (!platform::write_file_atomically(file, pixels.bytes, error)) return false;
  saveLinkBookmark(defaults_, file.string());
  recordLinkSnapshot(defaults_, file.string());
  if (std::shared_ptr<WexoSkiaEngine> e = js.lock()) {
    // The image keeps its href and takes only the path and name of the new file; nothing is
    // encoded, unlike in relinkImage.
    e->js_update_image_a({item.id, item.href, file.string(), file.filename().string(), false, false, std::nullopt,
                          std::nullopt});
    e->refreshLinksPalette();
  }
  return true;
}

// Serves embedded images and also linked ones whose file lies in a temporary location, which are
// copied out and linked to the new place.
void WexoLinksVM::extractImage(const WexoLinkItem& item, QWidget* window) {
  // A linked image passes only with a path that is temporary and not missing; one in a lasting
  // place needs no extracting.
  if (item.linked && (item.link.empty() || !isTemporaryLocation(item.link) || item.missing)) return;
  // Read before the panel opens, so a temporary file that vanishes while the user chooses does no
  // harm, and an unreadable image is reported without asking for a name.
  std::optional<Pixels> pixels = linkPixels(item);
  if (!pixels) {
    WexoLinkDesktop::alert("Extract Failed", item.linked ? "The temporary file for " + item.name +
                                                               " could not be read, and the document holds no usable "
                                                               "copy of its pixels."
                                                         : "The embedded image data could not be read.");
    return;
  }
  WexoLinkPanelRequest request;
  request.kind = WexoLinkPanelRequest::Kind::save_image;
  request.suggested_name = item.suggestedFileName(pixels->ext);
  request.extension = pixels->ext;
  request.message = item.linked ? "Extract " + item.name + " out of its temporary location and link it here"
                                : "Extract " + item.name + " as a linked file";
  std::weak_ptr<bool> alive = alive_;
  WexoLinkDesktop::choose(request, window,
                          [this, alive, item, pixels = std::move(*pixels)](const std::optional<std::filesystem::path>& file) {
                            if (!file) return;
                            std::string error;
                            if (!alive.lock()) return;
                            if (!extractTo(item, pixels, *file, &error)) {
                              WexoLinkDesktop::alert("Extract Failed",
                                                     "Could not write " + file->filename().string() + ": " + error);
                            }
                          });
}

// Asks for one folder and writes the embedded images into it. The rows are copied beforehand
// because each extraction refreshes the palette. One failure does not stop the rest; failures are
// counted and reported in a single alert at the end.
void WexoLinksVM::extractAllEmbedded(QWidget* window) {
  std::vector<WexoLinkItem> embedded;
  for (const WexoLinkItem& row : links()) {
    if (!row.linked) embedded.push_back(row);
  }
  if (embedded.empty()) return;
  WexoLinkPanelRequest request;
  request.kind = WexoLinkPanelRequest::Kind::choose_folder;
  const std::size_t count = embedded.size();
  request.message = "Choose a folder to extract " + std::to_string(count) + " embedded image" + (count == 1 ? "" : "s");
  std::weak_ptr<bool> alive = alive_;
  WexoLinkDesktop::choose(request, window, [this, alive, embedded](const std::optional<std::filesystem::path>& folder) {
    if (!folder || !alive.lock()) return;
    // The folder is bookmarked once before anything is written into it; extractTo adds a bookmark
    // for each file.
    saveLinkBookmark(defaults_, folder->string());
    std::size_t failed = 0;
    for (const WexoLinkItem& item : embedded) {
      const std::optional<Pixels> pixels = linkPixels(item);
      if (!pixels) {
        ++failed;
        continue;
      }
      // Asked just before each write, when the earlier files already exist, so two images with the
      // same suggested name get different files.
      const std::filesystem::path file = uniqueFileURL(*folder, item.suggestedFileName(pixels->ext));
      // The reason for a failed write is not kept, since the closing alert gives only the number.
      if (!extractTo(item, *pixels, file, nullptr)) ++failed;
    }
    if (failed > 0) {
      WexoLinkDesktop::alert("Extract All", std::to_string(failed) + " image" + (failed == 1 ? "" : "s") +
                                                " could not be extracted.");
    }
  });
}

// Puts a chosen file into a smart object of the window bound when the command starts. Failures to
// read or replace go to the error window.
void WexoLinksVM::replaceSmartObjectContents(std::uint64_t layer, QWidget* window) {
  std::shared_ptr<WexoWindowSession> controller = doc.lock();
  if (!controller || !raster()) return;
  WexoLinkPanelRequest request;
  request.kind = WexoLinkPanelRequest::Kind::open_contents;
  request.message = "Choose a file to replace the smart object's contents";
  std::weak_ptr<bool> alive = alive_;
  // Holding the session keeps it alive during the panel and ties the replacement to this document,
  // even if the palette is bound to another window meanwhile.
  std::shared_ptr<skiabridge::RasterSession> session = controller->raster().divuz_model();
  WexoLinkDesktop::choose(request, window,
                          [this, alive, session, layer](const std::optional<std::filesystem::path>& file) {
                            if (!file) return;
                            std::vector<std::uint8_t> bytes;
                            if (!platform::read_file(*file, &bytes, nullptr, kMaxLinkedFileBytes)) {
                              WexoLinkDesktop::report("Could not read the replacement file.");
                              return;
                            }
                            std::string error;
                            const std::string path = file->string();
                            const std::string label = "Replace Contents";
                            if (!session->smartObjects().replaceSmartObject(layer, bytes, file->filename().string(),
                                                                            &path, &label, &error)) {
                              WexoLinkDesktop::report("Replace Contents: " + (error.empty() ? std::string("failed") : error));
                            }
                            // The token guards only this step, because the replacement itself uses
                            // the session and not the model. The rows are reloaded after a failure
                            // too.
                            if (alive.lock()) reloadSmartObjects();
                          });
}

// Opens the linked file in its default application if it exists and is a picture. A missing file
// and one that is no picture each give a log entry and an alert.
void WexoLinksVM::editOriginal(const std::string& path) {
  if (path.empty()) return;
  const std::optional<std::filesystem::path> file = linkFile(path);
  // Used for the log and the alert about a missing file; if the link cannot be turned into a file,
  // the stored path is shown as it is.
  const std::filesystem::path shown = file.value_or(std::filesystem::path(path));
  std::error_code ec;
  if (file && std::filesystem::exists(*file, ec)) {
    // Only pictures go to their default application: a document's link
    // must not start whatever program its target names.
    if (!is_picture_file(*file)) {
      utilities::QiroLogger::shared().log("edit original: not a picture " + file->string(), 3);
      WexoLinkDesktop::alert("Edit Original", "The linked file is not a picture that can be opened:\n" +
                                                  file->string());
      return;
    }
    utilities::QiroLogger::shared().log("edit original: opening " + file->filename().string() + " in the default app", 0);
    // Having no application for the file is only logged; the user gets no alert here.
    if (!WexoLinkDesktop::open(*file)) {
      utilities::QiroLogger::shared().log("edit original failed: no application opens " + file->filename().string(), 4);
    }
    return;
  }
  utilities::QiroLogger::shared().log("edit original: missing source file " + shown.string(), 3);
  WexoLinkDesktop::alert("Edit Original", "The original file could not be found:\n" + shown.string() +
                                              "\n\nUse Relink in the Links palette to point the image at its current "
                                              "location.");
}

// Does nothing when the link gives no file or the file is gone, where editOriginal would show an
// alert.
void WexoLinksVM::revealInFileManager(const std::string& path) {
  const std::optional<std::filesystem::path> file = linkFile(path);
  std::error_code ec;
  if (file && std::filesystem::exists(*file, ec)) WexoLinkDesktop::show_in_file_manager(*file);
}

void WexoLinksVM::selectSmartObject(std::uint64_t layer) {
  if (skiabridge::RasterSession* session = raster()) session->layers().setActiveLayer(layer);
}

void WexoLinksVM::editSmartObjectContents(std::uint64_t layer) {
  std::shared_ptr<WexoWindowSession> controller = doc.lock();
  if (!controller) return;
  // The layer becomes the active one before editing begins, so the window shows which object is
  // being edited.
  selectSmartObject(layer);
  controller->roads().layer_roads().smartObjectEditor().beginEditing(layer);
}

void WexoLinksVM::rasterizeSmartObject(std::uint64_t layer) {
  skiabridge::RasterSession* session = raster();
  if (!session) return;
  std::string error;
  if (!session->smartObjects().rasterizeSmartObject(layer, &error)) {
    WexoLinkDesktop::report("Rasterize: " + (error.empty() ? std::string("the smart object could not be rasterized") : error));
  }
  // Runs after success and failure alike, so the rows match what the session now holds.
  reloadSmartObjects();
}

}  // namespace brenlow
