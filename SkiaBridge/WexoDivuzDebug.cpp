/*
 * Keeps one decoded raster document for the whole process and shows it on one canvas at a time.
 * The state owns the document while the canvas gets a plain pointer to it, so each path that
 * replaces or destroys the document unbinds the canvas first. Tracing is separate: a message goes
 * to the system log, then to a file opened at the first trace.
 */
#include "SkiaBridge/WexoDivuzDebug.h"

#include <fcntl.h>
#include <unistd.h>

#include <mutex>

#include "SkiaBridge/WexoSkiaView.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/set_error.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-formats/import/import_dispatcher.h"

namespace skiabridge {

namespace {

constexpr const char* kTraceFileName = "divuz-debug.log";

struct DebugState {
  std::unique_ptr<photodoc::DivuzDocument> document;
  // Weak, so that debugging does not keep a closed canvas alive; lock() then gives null and there
  // is nothing to unbind.
  std::weak_ptr<WexoSkiaView> canvas;
  std::filesystem::path trace_folder;
  std::once_flag trace_once;
  int trace_fd = -1;
};

DebugState& state() {
  // Lives to the end of the process; the debug document dies with it.
  static DebugState* debug = new DebugState();
  return *debug;
}

int trace_file() {
  DebugState& debug = state();
  // The file is tried once per process. If the first trace comes before a folder is set, or the
  // open fails, trace_fd stays -1 and later traces reach the log only.
  std::call_once(debug.trace_once, [&debug] {
    if (debug.trace_folder.empty() || !platform::ensure_private_dir(debug.trace_folder)) return;
    // Appends only to a file of our own: never through a link someone planted.
    debug.trace_fd = ::open((debug.trace_folder / kTraceFileName).c_str(),
                            O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
  });
  return debug.trace_fd;
}

// Callers unbind the canvas first, since it holds a plain pointer to this document.
void destroy_debug_document() {
  DebugState& debug = state();
  debug.canvas.reset();
  debug.document.reset();
}

}  // namespace

// A folder set after the first trace changes what traceFilePath answers, but not the file already
// open.
void WexoDivuzDebug::setTraceFolder(const std::filesystem::path& folder) { state().trace_folder = folder; }

std::filesystem::path WexoDivuzDebug::traceFilePath() {
  const std::filesystem::path& folder = state().trace_folder;
  return folder.empty() ? std::filesystem::path() : folder / kTraceFileName;
}

void WexoDivuzDebug::trace(std::string_view message) {
  platform::log(platform::LogLevel::Info, "Brenlow", "[M1.3] " + std::string(message));
  int fd = trace_file();
  if (fd < 0) return;
  std::string line(message);
  line += '\n';
  // One write per line: O_APPEND keeps lines whole. A failed write drops the line.
  [[maybe_unused]] ssize_t written = ::write(fd, line.data(), line.size());
}

bool WexoDivuzDebug::showImageAtPath(const std::string& path, const std::shared_ptr<WexoSkiaView>& view,
                                     std::string* error) {
  if (path.empty() || !view) return platform::refuse(error, "no path / no canvas");
  std::string message;
  // Decoding and validation both finish before any state changes, so a bad file leaves the current
  // document on its canvas.
  std::unique_ptr<photodoc::DivuzDocument> document = photodoc::open_file(path, &message);
  if (!document) {
    trace("decode FAILED " + path + ": " + message);
    return platform::refuse(error, message.empty() ? "decode failed" : message);
  }
  std::string invalid;
  if (!document->validate(&invalid)) return platform::refuse(error, "decoded document invalid: " + invalid);

  DebugState& debug = state();
  if (std::shared_ptr<WexoSkiaView> previous = debug.canvas.lock()) previous->unbindDivuzDocument();
  // The target may be showing a document that did not come from here, which the unbind of the
  // remembered canvas does not cover.
  if (view->divuzDocument()) view->unbindDivuzDocument();
  // The old document is destroyed only after the new one has taken its place.
  std::unique_ptr<photodoc::DivuzDocument> old = std::move(debug.document);
  debug.document = std::move(document);
  old.reset();
  debug.canvas = view;
  view->bindDivuzDocument(debug.document.get());
  trace("bound " + boundDocumentDescription().value_or("?") + " from " +
        std::filesystem::path(path).filename().string());
  return true;
}

// With a view that is not the remembered one, only that view is unbound. In the other cases,
// including a remembered canvas that is already gone, the document is destroyed.
void WexoDivuzDebug::unbindFromView(const std::shared_ptr<WexoSkiaView>& view) {
  DebugState& debug = state();
  std::shared_ptr<WexoSkiaView> remembered = debug.canvas.lock();
  if (view) {
    view->unbindDivuzDocument();
    // The debug document stays with the other canvas that still shows it.
    if (remembered && remembered != view) return;
  } else if (remembered) {
    remembered->unbindDivuzDocument();
  }
  destroy_debug_document();
}

void WexoDivuzDebug::dumpNextFrameOf(const std::shared_ptr<WexoSkiaView>& view, const std::string& pngPath) {
  if (view && !pngPath.empty()) view->debugDumps().dumpNextFrameTo(pngPath);
}

// Describes the document held here, even when the canvas that showed it no longer exists.
std::optional<std::string> WexoDivuzDebug::boundDocumentDescription() {
  const photodoc::DivuzDocument* document = state().document.get();
  if (!document) return std::nullopt;
  const std::size_t layers = static_cast<std::size_t>(document->layers.count());
  return std::string(photodoc::mode_name(document->mode)) + " " + std::to_string(document->width) + "×" +
         std::to_string(document->height) + " px, " + std::to_string(layers) + " layer" + (layers == 1 ? "" : "s");
}

}  // namespace skiabridge
