/*
 * Brings outside files and clipboard content into a raster document, as a smart object or as a
 * pixel layer. Panel choices and dropped files meet in placeFile, which reads the bytes and lets
 * SmartObjects::placeMakesSmartObject choose between the two. The clipboard methods build smart
 * objects and return whether the paste is dealt with, so false leaves the caller free to try
 * another kind. A smart object first gets an id, where 0 means failure, and then waits as pending
 * until the canvas takes it over or commitPlacedSmartObject confirms it. The TIFF lookup keeps one
 * process-wide cache keyed by the pasteboard's change count.
 */
#include "Brenlow/doc-manager/WexoPlaceRoads.h"

#include <QFileDialog>

#include <fstream>
#include <iterator>
#include <system_error>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/doc-manager/WexoWindowTools.h"
#include "Brenlow/doc-manager/one_file_panel.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/values/WexoPasteboard.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"

namespace brenlow {

namespace {

const char* paste_label(int mode) { return mode == 1 ? "Paste Into" : mode == 2 ? "Paste Behind" : "Paste"; }

// Changes ASCII letters only, so the result does not depend on the locale and the bytes of UTF-8
// names pass through as they are.
std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Returns -1 for a character that is no hex digit; local_path_of relies on that to keep a stray
// '%' as plain text.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The local path of a "file:" URI (empty host or "localhost"), percent
// escapes decoded; none for other URIs.
std::optional<std::filesystem::path> local_path_of(std::string uri) {
  while (!uri.empty() && (uri.back() == '\r' || uri.back() == ' ')) uri.pop_back();
  // The scheme is compared without regard to case. A string shorter than seven characters fails
  // here as well, which keeps the substr(7) below in range.
  if (lower(uri.substr(0, 7)) != "file://") return std::nullopt;
  std::string rest = uri.substr(7);
  // Nine characters go, not ten, so that the slash stays: "localhost/tmp/a" becomes "/tmp/a". With
  // another host, as in "server/tmp/a", there is no leading slash and the next check turns the URI
  // down.
  if (rest.rfind("localhost/", 0) == 0) rest.erase(0, 9);
  if (rest.empty() || rest.front() != '/') return std::nullopt;
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // "%20" gives 2 * 16 + 0 = 32, a space, and the index skips the two digits. A '%' without two
    // hex digits after it, as in "100%", is kept as it stands.
    if (rest[i] == '%' && i + 2 < rest.size() && hex_digit(rest[i + 1]) >= 0 && hex_digit(rest[i + 2]) >= 0) {
      const char c = static_cast<char>(hex_digit(rest[i + 1]) * 16 + hex_digit(rest[i + 2]));
      // File calls that take C strings would end the path at a zero byte and open a different
      // file, so the whole URI is refused.
      if (c == '\0') return std::nullopt;
      path.push_back(c);
      i += 2;
    } else {
      path.push_back(rest[i]);
    }
  }
  return std::filesystem::path(path);
}

// An empty file that opens counts as success and leaves `out` empty; callers for whom that is no
// content have to test for it themselves.
bool read_whole_file(const std::filesystem::path& file, std::vector<std::uint8_t>& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The TIFF-file answer of the general pasteboard at its last change.
struct TiffFileCache {
  std::int64_t changeCount = -1;
  // None is a remembered answer too: the board was examined at this count and offered no single
  // TIFF file.
  std::optional<std::filesystem::path> url;
};

TiffFileCache& tiff_file_cache() {
  static TiffFileCache cache;
  return cache;
}

// equivalent() compares the files themselves, so a symbolic or hard link to the same file matches.
// Without a match there, which includes a path that does not exist, the canonical spellings are
// compared.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  if (std::filesystem::equivalent(a, b, ec)) return true;
  return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}

}  // namespace

std::vector<std::filesystem::path> WexoPlaceRoads::fileURLsOnBoard(const skiabridge::WexoPasteboard& board) {
  std::vector<std::filesystem::path> files;
  for (const char* mime : {"text/uri-list", "x-special/gnome-copied-files"}) {
    const std::optional<std::string> data = board.data(mime);
    if (!data || data->empty()) continue;
    std::size_t start = 0;
    bool first = true;
    // The bound includes size(): after a final newline `start` equals it and substr gives an empty
    // line, which is skipped. Without a final newline `end` becomes size() and `start` then moves
    // past it, which ends the loop.
    while (start <= data->size()) {
      std::size_t end = data->find('\n', start);
      if (end == std::string::npos) end = data->size();
      const std::string line = data->substr(start, end - start);
      start = end + 1;
      // GNOME's list begins with the verb ("copy" or "cut").
      const bool verb = first && std::string(mime) == "x-special/gnome-copied-files";
      first = false;
      if (verb || line.empty() || line.front() == '#') continue;
      if (std::optional<std::filesystem::path> path = local_path_of(line)) files.push_back(*path);
    }
    // The second format is read only when the first gave no file; a board that offers the same
    // files in both would otherwise list them twice.
    if (!files.empty()) break;
  }
  return files;
}

std::optional<std::filesystem::path> WexoPlaceRoads::pasteboardTIFFFileURL() {
  TiffFileCache& cache = tiff_file_cache();
  const std::shared_ptr<skiabridge::WexoPasteboard> board = skiabridge::SelectionJob::generalPasteboard();
  if (!board) return std::nullopt;
  const std::int64_t count = board->changeCount();
  // Polling is cheap while the board is unchanged. A file renamed or deleted since then is not
  // noticed here, so the caller must still cope with a path that cannot be read.
  if (count == cache.changeCount) return cache.url;
  std::optional<std::filesystem::path> answer;
  // Native pixels win over a file on the same board: the answer is then none, and it is cached
  // like any other.
  if (!skiabridge::SelectionJob::clipboardHoldsNativePixels()) {
    const std::vector<std::filesystem::path> files = fileURLsOnBoard(*board);
    // Two or more files give none, even when all of them are TIFFs.
    if (files.size() == 1) {
      const std::string ext = lower(files.front().extension().string());
      if (ext == ".tif" || ext == ".tiff") answer = files.front();
    }
  }
  cache.changeCount = count;
  cache.url = answer;
  return answer;
}

// Expects the id of a pending smart object. True means that the canvas has taken over the
// placement or that it is committed; when the commit fails the error has already been reported, so
// callers only use the result to decide on logging.
bool WexoPlaceRoads::beginOrCommit(skiabridge::RasterSession& model, std::uint64_t id, const std::string& label,
                                   bool interactive) {
  skiabridge::WexoSkiaView* view = manager_.canvas();
  if (interactive && view != nullptr) {
    view->rasterHost().beginPlacement(id, [](const std::string& text) { WexoErrorWindow::report(text); });
    // The canvas may decline the placement. It is asked whether one is really active, and if not
    // the object is committed below instead of being left pending.
    if (view->rasterHost().placementActive()) {
      manager_.tools().focus_canvas();
      return true;
    }
  }
  std::string error;
  if (model.smartObjects().commitPlacedSmartObject(id, &error)) return true;
  WexoErrorWindow::report(label + ": " + (error.empty() ? std::string("the placement could not be committed") : error));
  return false;
}

// False means that the board holds native pixels or no SVG, and nothing has changed. Once SVG data
// is found the answer is true even after an error, so that the paste does not go on to a second
// attempt after the error window.
bool WexoPlaceRoads::placeClipboardSVG(skiabridge::RasterSession& model, int mode) {
  if (skiabridge::SelectionJob::clipboardHoldsNativePixels()) return false;
  const std::string svg = skiabridge::SelectionJob::pasteboardSVGData();
  if (svg.empty()) return false;
  const std::string label = paste_label(mode);
  std::string error;
  const std::uint64_t id =
      model.smartObjects().placeSmartObjectData(std::vector<std::uint8_t>(svg.begin(), svg.end()), "Pasted SVG.svg",
                                                nullptr, &error);
  if (id == 0) {
    WexoErrorWindow::report(label + ": " + (error.empty() ? std::string("the SVG could not be placed") : error));
    return true;
  }
  if (beginOrCommit(model, id, label, true))
    utilities::WexoDebugLog::log("edit", label + " \u2014 SVG clipboard placed as smart object \"" +
                                             model.activeLayerName() + "\" (" + std::to_string(svg.size()) +
                                             " bytes)");
  return true;
}

// Works like placeClipboardSVG, but also passes the file's path along with its bytes, where the
// SVG has none to give and passes null.
bool WexoPlaceRoads::placeClipboardTIFFFile(skiabridge::RasterSession& model, int mode) {
  const std::optional<std::filesystem::path> file = pasteboardTIFFFileURL();
  if (!file) return false;
  if (isOwnDocumentFile(*file)) {
    WexoErrorWindow::report("A document cannot be placed inside itself.");
    return true;
  }
  std::vector<std::uint8_t> bytes;
  // An unreadable or empty file returns false without a message, which leaves the paste to the
  // caller's other kinds of content.
  if (!read_whole_file(*file, bytes) || bytes.empty()) return false;
  const std::string label = paste_label(mode);
  const std::string path = file->string();
  std::string error;
  const std::uint64_t id =
      model.smartObjects().placeSmartObjectData(bytes, file->filename().string(), &path, &error);
  if (id == 0) {
    WexoErrorWindow::report(label + ": " + (error.empty() ? std::string("the TIFF could not be placed") : error));
    return true;
  }
  if (beginOrCommit(model, id, label, true))
    utilities::WexoDebugLog::log("edit", label + " \u2014 TIFF file placed as smart object \"" +
                                             model.activeLayerName() + "\" (" + std::to_string(bytes.size()) +
                                             " bytes)");
  return true;
}

// A document without a file, such as one not yet saved, matches nothing.
bool WexoPlaceRoads::isOwnDocumentFile(const std::filesystem::path& file) const {
  if (!manager_.document().xdoc() || manager_.document().xdoc()->fileURL().empty()) return false;
  return same_file(manager_.document().xdoc()->fileURL(), file);
}

void WexoPlaceRoads::placeRasterFile(const std::filesystem::path& file) { placeFile(file, true); }

void WexoPlaceRoads::placeRasterFileDropped(const std::filesystem::path& file, bool interactive) {
  placeFile(file, interactive);
}

// Shared by the panel and by drops. The check against the window's own file comes before the read,
// so a refused file is never loaded.
void WexoPlaceRoads::placeFile(const std::filesystem::path& file, bool interactive) {
  const std::shared_ptr<skiabridge::RasterSession> model = manager_.raster().divuz_model();
  if (!model || !model->hasDocument()) return;
  if (isOwnDocumentFile(file)) {
    WexoErrorWindow::report("A document cannot be placed inside itself.");
    return;
  }
  std::vector<std::uint8_t> bytes;
  if (!read_whole_file(file, bytes)) {
    WexoErrorWindow::report("Could not read the file to place.");
    return;
  }
  const std::string name = file.filename().string();
  std::string error;
  if (skiabridge::SmartObjects::placeMakesSmartObject(bytes, name)) {
    const std::string path = file.string();
    const std::uint64_t id = model->smartObjects().placeSmartObjectData(bytes, name, &path, &error);
    if (id == 0) {
      WexoErrorWindow::report("Place: " + (error.empty() ? std::string("the file could not be placed") : error));
      return;
    }
    if (interactive) {
      if (skiabridge::WexoSkiaView* view = manager_.canvas()) {
        view->rasterHost().beginPlacement(id, [](const std::string& text) { WexoErrorWindow::report(text); });
        manager_.tools().focus_canvas();
      }
      return;
    }
    // The result can be dropped, because beginOrCommit reports its own failure.
    beginOrCommit(*model, id, "Place", false);
    return;
  }
  // A pixel layer has no pending stage, so `interactive` plays no part here; again 0 means that
  // nothing was placed.
  if (model->smartObjects().placeImageData(bytes, name, &error) == 0)
    WexoErrorWindow::report("Place: " + (error.empty() ? std::string("the image could not be placed") : error));
}

void WexoPlaceRoads::runRasterPlacePanel() {
  if (!manager_.has_raster_document()) return;
  auto* panel = new QFileDialog();
  panel->setWindowTitle(QObject::tr("Place"));
  panel->setLabelText(QFileDialog::FileName, QObject::tr("File:"));
  panel->setToolTip(QObject::tr(
      "Choose a file to place as a linked smart object (SVG / PDF / AI / TIFF / PNG / JPEG / HEIC \u2026)"));
  panel->setFileMode(QFileDialog::ExistingFile);
  panel->setAcceptMode(QFileDialog::AcceptOpen);
  panel->setNameFilters(
      {QObject::tr("Placeable files (*.svg *.pdf *.png *.jpg *.jpeg *.gif *.bmp *.tif *.tiff *.heic *.ai *.eps "
                   "*.SVG *.PDF *.PNG *.JPG *.JPEG *.GIF *.BMP *.TIF *.TIFF *.HEIC *.AI *.EPS)"),
       QObject::tr("All files (*)")});
  // The callback captures nothing and reaches the roads through the session it is handed, so it
  // holds no pointer to this object while the panel is open.
  run_one_file_panel(manager_, panel, [](WexoWindowSession& manager, const std::filesystem::path& file) {
    manager.roads().place_roads().placeRasterFile(file);
  });
}

WexoMenuRowCommands WexoPlaceRoads::menuCommands() {
  WexoMenuRowCommands t;
  const auto raster = raster_controller;
  // File ▸ Place and Place Linked: raster windows only (the vector Place
  // Image command is not built).
  const auto can_place = [raster](const auto&, QWidget* w) {
    WexoWindowSession* c = raster(w);
    if (c == nullptr) return false;
    const int mode = c->raster().divuz_model()->mode();
    // Both rows are off in modes 0 and 2, and also while a placed smart object is still pending,
    // so the menu cannot start a second placement on top of the first.
    return mode != 0 && mode != 2 && c->raster().divuz_model()->smartObjects().pendingPlacedSmartObject() == 0;
  };
  for (const char* action : {"x_place", "x_place_linked_image"})
    t[action] = {[raster](WexoMenuBuilder&, const auto&, QWidget* w) {
                   if (WexoWindowSession* c = raster(w)) c->roads().place_roads().runRasterPlacePanel();
                 },
                 can_place};
  return t;
}

}  // namespace brenlow
