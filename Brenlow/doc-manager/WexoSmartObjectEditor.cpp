/*
 * Lets an outside editor change the source of a smart object through a file on disk.
 * beginEditing() writes the source, links and watches the file, then opens it. Folder events pass
 * from readEvents() through a per-layer timer to checkForChanges(), which applies the bytes when
 * the file's modification time has moved on; activating the application runs the same check
 * without an event. The watches are keyed by layer id, and one inotify descriptor serves them all.
 * stopAll() ends the watching but leaves the files on disk.
 */
#include "Brenlow/doc-manager/WexoSmartObjectEditor.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/atomic_file.h"

namespace brenlow {

namespace {

// Image extensions a working file may keep: each opens in Korvi, and none
// names anything the desktop would run.
constexpr std::array<const char*, 14> kImageExtensions = {".png", ".jpg", ".jpeg", ".tif", ".tiff", ".gif", ".bmp",
                                                          ".webp", ".heic", ".heif", ".avif", ".jxl", ".psd", ".tga"};

// One slot for the whole process, returned by reference so that folder() can fill it and
// removeTemporaryFiles() can empty it.
std::optional<std::filesystem::path>& process_folder_slot() {
  static std::optional<std::filesystem::path> folder;
  return folder;
}

// A folder only this user can enter: a directory we own, mode 0700.
bool private_directory(const std::filesystem::path& path) {
  // lstat does not follow links, so a symbolic link to a directory fails the S_ISDIR test. The
  // mask refuses any group or other permission: 0750 & 077 leaves 050, while 0700 leaves 0.
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 077) == 0;
}

// mkdtemp under `base`; empty on failure.
std::filesystem::path make_private(const std::filesystem::path& base, const std::string& prefix) {
  std::string pattern = (base / (prefix + "XXXXXX")).string();
  // mkdtemp replaces the six X characters in place, so it needs a writable buffer with its own
  // terminating zero. The directory it makes has mode 0700.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) return {};
  return std::filesystem::path(buffer.data());
}

// Nanoseconds since the epoch, so two saves within one second can still differ: 12 s and 5 ns give
// 12000000005. 0 means that the file is missing or is not a regular file, and callers use it as
// that test.
std::int64_t modification_ns(const std::filesystem::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

std::string lower(std::string text) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 127 can be where char is signed.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

WexoSmartObjectEditor::WexoSmartObjectEditor(Hooks hooks, QObject* parent) : QObject(parent), hooks_(std::move(hooks)) {
  // Without a QGuiApplication there is no activation signal, and checks then come from folder
  // events or direct calls only.
  if (auto* app = qobject_cast<QGuiApplication*>(QGuiApplication::instance())) {
    activation_ = connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
      if (state == Qt::ApplicationActive) checkAllWatches();
    });
  }
}

WexoSmartObjectEditor::~WexoSmartObjectEditor() { stopAll(); }

std::optional<std::filesystem::path> WexoSmartObjectEditor::processFolder() { return process_folder_slot(); }

void WexoSmartObjectEditor::removeTemporaryFiles() {
  std::optional<std::filesystem::path>& folder = process_folder_slot();
  if (!folder) return;
  std::error_code ec;
  // Errors are ignored and the slot is emptied regardless. An editor still holding a subfolder
  // finds it gone at its next folder() call and makes a new one.
  std::filesystem::remove_all(*folder, ec);
  folder.reset();
}

const std::filesystem::path& WexoSmartObjectEditor::folder() {
  // Checked on every call, since the folder can be deleted or its mode changed while the window is
  // open. The result is empty when no folder could be made, so callers must test it.
  if (!folder_.empty() && private_directory(folder_)) return folder_;
  folder_.clear();
  std::optional<std::filesystem::path>& process = process_folder_slot();
  if (!process || !private_directory(*process)) {
    process.reset();
    std::filesystem::path base;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime && private_directory(runtime)) {
      base = runtime;
    } else {
      std::error_code ec;
      base = std::filesystem::temp_directory_path(ec);
    }
    std::filesystem::path made = make_private(base, "korvi-smart-objects-" + std::to_string(::getpid()) + "-");
    if (!made.empty()) process = made;
  }
  // Each editor gets its own subfolder, so two windows can hold working files of the same name
  // without overwriting each other.
  if (process) folder_ = make_private(*process, "window-");
  return folder_;
}

// Cleans the name, splits it at the last dot and lets the kind choose the extension. For kind
// "Image", "Logo/v2.PNG" becomes "Logo_v2.png" and "run.sh" becomes "run.png"; for "TIFF",
// "scan.psd" becomes "scan.tif".
std::string WexoSmartObjectEditor::workingFileName(const std::string& tempName, const std::string& kind,
                                                   std::uint64_t layerId) {
  std::string name = tempName.empty() ? std::to_string(layerId) + "-Smart Object.svg" : tempName;
  // No part of a stored name may leave the folder or hide the file.
  for (char& c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127 || c == '/' || c == '\\') c = '_';
  }
  const std::size_t dot = name.find_last_of('.');
  std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? std::string() : lower(name.substr(dot));
  // A name such as ".png" has an empty stem; for layer 7 it becomes "7-Smart Object.png".
  if (stem.empty() || stem[0] == '.') stem = std::to_string(layerId) + "-Smart Object";
  if (kind == "TIFF") return stem + ".tif";
  if (kind == "SVG") return stem + ".svg";
  if (kind == "PDF") return stem + ".pdf";
  if (kind == "AI") return stem + ".ai";
  if (kind == "Image") {
    const bool allowed = std::find(kImageExtensions.begin(), kImageExtensions.end(), extension) != kImageExtensions.end();
    return stem + (allowed ? extension : std::string(".png"));
  }
  return {};
}

void WexoSmartObjectEditor::report(const std::string& text) const {
  if (hooks_.reportError) hooks_.reportError(text);
}

void WexoSmartObjectEditor::beginEditing(std::uint64_t layerId) {
  std::shared_ptr<skiabridge::RasterSession> model = hooks_.model ? hooks_.model() : nullptr;
  if (!model || !model->hasDocument()) return;
  skiabridge::SmartObjects& smart = model->smartObjects();
  std::optional<std::vector<std::uint8_t>> source = smart.smartObjectSource(layerId);
  if (!source) {
    report("This smart object has no source to edit.");
    return;
  }
  const std::string kind = smart.smartObjectKind(layerId);
  const std::string name = workingFileName(smart.smartObjectTempName(layerId), kind, layerId);
  // An unsupported kind stops here, before anything is written or linked.
  if (name.empty()) {
    report("No application is available to edit this smart object's contents.");
    return;
  }
  const std::filesystem::path& dir = folder();
  if (dir.empty()) {
    report("Edit Contents: the working folder could not be made.");
    return;
  }
  const std::filesystem::path file = dir / name;
  std::string error;
  const std::string_view bytes(reinterpret_cast<const char*>(source->data()), source->size());
  if (!platform::write_file_atomically(file, bytes, &error, 0600)) {
    report("Edit Contents: " + error);
    return;
  }
  smart.setSmartObjectLinkedTempPath(layerId, file.string());
  // A failed watch does not end the edit: the layer is still entered below, so activating the
  // application can pick up its saves.
  if (!ensureWatching()) {
    utilities::QiroLogger::shared().log("Edit Contents: could not watch " + dir.string() + " (errno " +
                                            std::to_string(errno) + ")",
                                        utilities::qirolog_level::Warn);
  }
  Watch& watch = watches_[layerId];
  // A timer already running was started for the old file; it must not fire for the new one.
  if (watch.file != file && watch.debounce) watch.debounce->stop();
  watch.layerId = layerId;
  watch.file = file;
  // The file just written is no save of the outside editor.
  watch.lastMtimeNs = modification_ns(file);
  open(file, kind);
  utilities::WexoDebugLog::log("smart", "Edit Contents \u2192 " + name + " [" + kind + "]");
}

bool WexoSmartObjectEditor::ensureWatching() {
  if (inotify_ >= 0) return true;
  // Non-blocking, so that the loop in readEvents() ends when the queue is drained instead of
  // freezing the main thread. Close-on-exec keeps the descriptor out of programs started later.
  inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify_ < 0) return false;
  // The folder, not the files: an editor that saves by renaming a new file
  // over the old one is followed without watching anything again.
  folderWatch_ = ::inotify_add_watch(inotify_, folder_.c_str(),
                                     IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_CREATE | IN_ATTRIB);
  if (folderWatch_ < 0) {
    ::close(inotify_);
    // Back to -1, so the next beginEditing() tries again instead of taking a closed descriptor for
    // a working watch.
    inotify_ = -1;
    return false;
  }
  notifier_ = new QSocketNotifier(inotify_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { readEvents(); });
  return true;
}

void WexoSmartObjectEditor::readEvents() {
  // Aligned because the bytes are read in place as inotify_event structures.
  alignas(inotify_event) char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // Records vary in length: a 16-byte header followed by len bytes of padded name, so len 16
      // moves on by 32. Stepping before the test below keeps a nameless event from being read
      // forever.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->len == 0) continue;
      const std::string name(event->name);
      // The bare name is enough because a single folder is watched. Other files an editor creates
      // there match no watch and are ignored.
      for (auto& [id, watch] : watches_) {
        if (watch.file.filename() == name) scheduleCheck(watch);
      }
    }
  }
}

void WexoSmartObjectEditor::scheduleCheck(Watch& watch) {
  if (!watch.debounce) {
    watch.debounce = new QTimer(this);
    watch.debounce->setSingleShot(true);
    watch.debounce->setInterval(kDebounceMs);
    // The timer keeps the id, not the Watch, whose entry may be gone when it fires;
    // checkForChanges() looks it up again.
    const std::uint64_t id = watch.layerId;
    connect(watch.debounce, &QTimer::timeout, this, [this, id] { checkForChanges(id); });
  }
  // Starting a running timer restarts it: events at 0, 150 and 300 ms give one check at about 500
  // ms.
  watch.debounce->start();
}

void WexoSmartObjectEditor::checkAllWatches() {
  // The ids are copied first, so a change to watches_ during a check cannot invalidate this loop.
  std::vector<std::uint64_t> ids;
  for (const auto& [id, watch] : watches_) ids.push_back(id);
  for (std::uint64_t id : ids) checkForChanges(id);
}

void WexoSmartObjectEditor::checkForChanges(std::uint64_t layerId) {
  auto found = watches_.find(layerId);
  if (found == watches_.end()) return;
  Watch& watch = found->second;
  const std::int64_t mtime = modification_ns(watch.file);
  // 0 covers the moment when a save has removed the old file and not yet placed the new one. An
  // equal time is the file as last written or handled here.
  if (mtime == 0 || mtime <= watch.lastMtimeNs) return;
  std::vector<std::uint8_t> bytes;
  // Returning before the time is recorded leaves the save unhandled, so a later check reads it
  // again.
  if (!platform::read_file(watch.file, &bytes)) return;
  // An editor that empties the file before it writes it: the full save
  // comes with a later event.
  if (bytes.empty()) return;
  // Recorded before the contents are applied, so refused contents are reported once and not again
  // at every activation; only a newer save is tried.
  watch.lastMtimeNs = mtime;
  std::shared_ptr<skiabridge::RasterSession> model = hooks_.model ? hooks_.model() : nullptr;
  if (!model || !model->hasDocument()) return;
  std::string error;
  if (model->smartObjects().applyEditedSmartObjectSource(layerId, bytes, &error)) {
    utilities::WexoDebugLog::log("smart", "Edit Contents applied \u2014 layer " + std::to_string(layerId) + " (" +
                                              std::to_string(bytes.size()) + " bytes)");
    return;
  }
  const std::string reason = error.empty() ? std::string("refused") : error;
  utilities::QiroLogger::shared().log("Edit Contents: could not apply edited source: " + reason,
                                      utilities::qirolog_level::Warn);
  report("Edit Contents: the saved contents could not be applied: " + reason);
}

// Images go to Korvi first and fall back to the default handler when that fails or has no hook;
// other kinds go straight to the default handler.
void WexoSmartObjectEditor::open(const std::filesystem::path& file, const std::string& kind) {
  if (kind == "TIFF" || kind == "Image") {
    if (hooks_.openInKorvi && hooks_.openInKorvi(file)) return;
    utilities::QiroLogger::shared().log("Edit Contents: could not open the contents in Korvi; falling back to the "
                                        "default app",
                                        utilities::qirolog_level::Warn);
  }
  if (!hooks_.openWithDefault || !hooks_.openWithDefault(file))
    report("No application is available to edit this smart object's contents.");
}

void WexoSmartObjectEditor::reveal(std::uint64_t layerId) {
  std::shared_ptr<skiabridge::RasterSession> model = hooks_.model ? hooks_.model() : nullptr;
  if (!model || !model->hasDocument()) return;
  const std::string path = model->smartObjects().smartObjectLinkedTempPath(layerId);
  if (path.empty()) return;
  // The link can outlast its file, so the file is looked up on disk before the file manager is
  // asked to show it.
  if (modification_ns(path) == 0) {
    report("The Edit Contents file is no longer on disk. Use Edit Contents to recreate it.");
    return;
  }
  if (hooks_.reveal) hooks_.reveal(path);
}

// Also run by the destructor. Every field is reset, so a second call finds nothing left to stop.
void WexoSmartObjectEditor::stopAll() {
  for (auto& [id, watch] : watches_) {
    if (watch.debounce) watch.debounce->stop();
  }
  watches_.clear();
  // The notifier goes before the descriptor is closed, so Qt never polls a closed or reused
  // number. Closing the descriptor also drops its folder watch.
  delete notifier_;
  notifier_ = nullptr;
  if (inotify_ >= 0) ::close(inotify_);
  inotify_ = -1;
  folderWatch_ = -1;
  if (activation_) disconnect(activation_);
}

}  // namespace brenlow
