/*
 * Keeps two lists for the palette: the images the vector engine reports and the smart objects read
 * from the raster session. The smart objects are read directly, while the image list is only
 * requested through the engine and comes back through updateImages, which rebuilds the rows. Marks
 * for missing and changed files rest on linkFile, which turns a link into a reachable local path,
 * and on file stamps kept in the user defaults. On activation the marks are refreshed first, and
 * the changed files are then embedded again through the engine.
 */
#include "Brenlow/doc-manager/WexoLinksVM.h"

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <span>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include <nlohmann/json.hpp>
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/windowing/WexoAppActivation.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "platform/atomic_file.h"
#include "platform/reference_scope.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

std::string text_or(const nlohmann::json& record, const char* key, std::string fallback) {
  auto it = record.find(key);
  return it != record.end() && it->is_string() ? it->get<std::string>() : fallback;
}

bool flag_or(const nlohmann::json& record, const char* key) {
  auto it = record.find(key);
  return it != record.end() && it->is_boolean() && it->get<bool>();
}

// Whole numbers as they are; other numbers truncated toward zero; numbers
// beyond a 64-bit integer, or not finite, count as absent.
std::int64_t whole_or_zero(const nlohmann::json& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end()) return 0;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (!it->is_number_float()) return 0;
  const double v = it->get<double>();
  if (!std::isfinite(v) || v >= 9.2e18 || v <= -9.2e18) return 0;
  return static_cast<std::int64_t>(std::trunc(v));
}

bool is_remote(const std::string& link) {
  std::string lower;
  for (char c : link.substr(0, 8)) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower.starts_with("http://") || lower.starts_with("https://");
}

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

WexoLinkItem WexoLinkItem::fromRecord(const nlohmann::json& record) {
  WexoLinkItem item;
  if (!record.is_object()) return item;
  item.id = text_or(record, "id", "");
  item.name = text_or(record, "name", "image");
  item.linked = flag_or(record, "linked");
  item.link = text_or(record, "link", "");
  item.href = text_or(record, "href", "");
  // href has to be read before this, since a record without its own orig falls back to it.
  item.orig = text_or(record, "orig", item.href);
  item.w = whole_or_zero(record, "w");
  item.h = whole_or_zero(record, "h");
  item.preview = flag_or(record, "preview");
  return item;
}

std::string WexoLinkItem::suggestedFileName(const std::string& ext) const {
  return brenlow::suggestedFileName(name, id, ext);
}

WexoLinksVM::WexoLinksVM(platform::UserDefaults* defaults)
    : WexoRasterPaletteVM(std::chrono::milliseconds(200)),
      defaults_(defaults ? *defaults : platform::UserDefaults::shared()) {
  // The observer holds only a weak reference, so a callback that comes after the model is
  // destroyed finds nothing to lock and does not touch `this`.
  std::weak_ptr<bool> alive = alive_;
  active_observer_ = WexoAppActivation::shared().add_become_observer([this, alive] {
    if (alive.lock()) applicationDidBecomeActive();
  });
}

WexoLinksVM::~WexoLinksVM() {
  *alive_ = false;
  WexoAppActivation::shared().remove_observer(active_observer_);
}

void WexoLinksVM::setDoc(const std::shared_ptr<WexoWindowSession>& controller) {
  js.reset();
  // A raster window, or no window, leaves js empty, so the image side does nothing there.
  // refreshNow comes last because the refresh works on the engine bound here.
  if (controller && !controller->has_raster_document()) js = controller->vector().native_engine().weak_from_this();
  doc = controller;
  refreshNow();
}

void WexoLinksVM::refresh() {
  reloadSmartObjects();
  listImages();
}

void WexoLinksVM::listImages() {
  if (WexoSkiaEngine* e = engine()) e->refreshLinksPalette();
}

WexoSkiaEngine* WexoLinksVM::engine() const { return js.lock().get(); }

skiabridge::RasterSession* WexoLinksVM::raster() const { return model(); }

// Without a raster session the new list is empty, which clears rows left from another window. The
// list is published only when it differs.
void WexoLinksVM::reloadSmartObjects() {
  std::vector<WexoSmartObjectRow> rows;
  if (skiabridge::RasterSession* session = raster()) {
    for (const skiabridge::WexoDivuzLayerInfo& info : session->layers().layerTree()) {
      if (info.kind != 3) continue;
      rows.push_back({info.layerId, info.name, info.sourceName, upper(info.smartKind), info.isLinked, info.sourcePath});
    }
  }
  if (rows != smartObjects()) smartObjects.set(std::move(rows));
}

// fromRecord reads no modified mark, so marks are copied from the old rows by id; a new id starts
// unmarked. Anything but an array empties the list. missing is worked out here, before
// refreshModified, which skips missing rows.
void WexoLinksVM::updateImages(const nlohmann::json& records) {
  std::vector<WexoLinkItem> next;
  std::map<std::string, bool> modified;
  for (const WexoLinkItem& row : links()) modified.emplace(row.id, row.modified);
  if (records.is_array()) {
    for (const nlohmann::json& record : records) {
      WexoLinkItem item = WexoLinkItem::fromRecord(record);
      auto it = modified.find(item.id);
      item.modified = it != modified.end() && it->second;
      item.missing = item.linked && !linkExists(item.link);
      next.push_back(std::move(item));
    }
  }
  if (next != links()) links.set(std::move(next));
  refreshModified();
}

std::optional<std::filesystem::path> WexoLinksVM::linkFile(const std::string& link) const {
  if (link.empty() || is_remote(link)) return std::nullopt;
  std::shared_ptr<WexoWindowSession> controller = doc.lock();
  const std::string folder = controller ? controller->document().document_folder() : std::string();
  std::optional<std::string> text = platform::reference_path_text(link);
  if (!text) return std::nullopt;
  std::optional<std::filesystem::path> file =
      platform::reference_file(standardizedPath(*text), platform::ReferenceScope::document(folder));
  if (!file) return std::nullopt;
  // A path the user chose stands for its own grant.
  if (std::optional<std::string> granted = resolveLinkBookmark(defaults_, file->string())) return *granted;
  return file;
}

// A remote link counts as present without any request being made. The error_code overload makes a
// failed lookup read as absent instead of throwing.
bool WexoLinksVM::linkExists(const std::string& link) const {
  if (link.empty()) return false;
  if (is_remote(link)) return true;
  std::optional<std::filesystem::path> file = linkFile(link);
  std::error_code ec;
  return file && std::filesystem::exists(*file, ec);
}

std::optional<WexoFileStamp> WexoLinksVM::fileStamp(const std::string& link) const {
  std::optional<std::filesystem::path> file = linkFile(link);
  return file ? fileStampOf(file->string()) : std::nullopt;
}

bool WexoLinksVM::refreshMissing() {
  bool changed = false;
  for (std::size_t i = 0; i < links().size(); ++i) {
    const WexoLinkItem& row = links()[i];
    const bool missing = row.linked && !linkExists(row.link);
    if (missing == row.missing) continue;
    links.modify([&](std::vector<WexoLinkItem>& rows) { rows[i].missing = missing; });
    changed = true;
  }
  return changed;
}

// The first sight of a file sets the baseline: its stamp is stored and the row counts as
// unchanged. A file whose stamp cannot be read keeps the mark it had.
void WexoLinksVM::refreshModified() {
  for (std::size_t i = 0; i < links().size(); ++i) {
    const WexoLinkItem& row = links()[i];
    auto write = [&](bool value) {
      if (links()[i].modified != value) links.modify([&](std::vector<WexoLinkItem>& rows) { rows[i].modified = value; });
    };
    if (!row.linked || row.link.empty() || row.missing) {
      write(false);
      continue;
    }
    const std::optional<std::filesystem::path> file = linkFile(row.link);
    const std::optional<WexoFileStamp> now = file ? fileStampOf(file->string()) : std::nullopt;
    if (!now) continue;
    const std::optional<WexoFileStamp> snapshot = linkSnapshot(defaults_, file->string());
    if (!snapshot) {
      storeLinkSnapshot(defaults_, file->string(), *now);
      write(false);
      continue;
    }
    // A size difference alone is enough; times need to differ by more than 0.5. With equal sizes
    // and a stored time of 100.0, 100.4 is unchanged and 100.6 is modified.
    write(now->size != snapshot->size || std::abs(now->modified - snapshot->modified) > 0.5);
  }
}

std::optional<std::string> WexoLinksVM::readLinked(const std::filesystem::path& file) const {
  std::string bytes;
  if (!platform::read_file(file, &bytes, nullptr, kMaxLinkedFileBytes)) return std::nullopt;
  return bytes;
}

// Works in two passes, first reading and converting the files, then calling the engine, so that no
// loop is walking links while the engine runs. The Update copies stay valid when links changes,
// and auto_updating_ stops a nested call.
void WexoLinksVM::autoUpdateModified() {
  WexoSkiaEngine* e = engine();
  if (auto_updating_ || !e) return;
  struct Update {
    std::string id, link, name;
    WexoEmbeddedImageURIs uris;
  };
  std::vector<Update> updates;
  for (const WexoLinkItem& row : links()) {
    if (!row.modified || !row.linked || row.link.empty() || row.missing) continue;
    const std::optional<std::filesystem::path> file = linkFile(row.link);
    if (!file) continue;
    // The stamp is taken before the bytes, so a write that lands during the read leaves an older
    // stamp stored and the next check sees the file as changed again.
    const std::optional<WexoFileStamp> stamp = fileStampOf(file->string());
    const std::optional<std::string> bytes = readLinked(*file);
    if (!bytes) continue;
    const std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    std::optional<WexoEmbeddedImageURIs> uris = embeddedImageURIs(view, lowerExtension(*file), "high");
    // A file that cannot be converted keeps its old snapshot and its mark, so it is tried again on
    // a later activation.
    if (!uris) continue;
    if (stamp) storeLinkSnapshot(defaults_, file->string(), *stamp);
    updates.push_back({row.id, row.link, row.name, std::move(*uris)});
  }
  if (updates.empty()) return;
  std::set<std::string> ids;
  for (const Update& u : updates) ids.insert(u.id);
  // Marks go before the engine calls, since updateImages would carry an old mark over to the new
  // rows.
  for (std::size_t i = 0; i < links().size(); ++i) {
    if (ids.count(links()[i].id) && links()[i].modified) {
      links.modify([&](std::vector<WexoLinkItem>& rows) { rows[i].modified = false; });
    }
  }
  auto_updating_ = true;
  std::shared_ptr<WexoSkiaEngine> held = js.lock();
  for (const Update& u : updates) {
    held->js_update_image_a({u.id, u.uris.href, u.link, u.name, false, false, u.uris.orig, u.uris.preview});
  }
  held->refreshLinksPalette();
  auto_updating_ = false;
}

std::int64_t WexoLinksVM::missingCount() const {
  std::int64_t n = 0;
  for (const WexoLinkItem& row : links()) n += row.missing ? 1 : 0;
  return n;
}

// The order matters: refreshModified reads the missing marks, and autoUpdateModified acts on the
// modified ones.
void WexoLinksVM::applicationDidBecomeActive() {
  refreshMissing();
  refreshModified();
  autoUpdateModified();
}

// The pointer goes into the links vector, so it must not be kept past a change of the list.
const WexoLinkItem* WexoLinksVM::item(const std::string& id) const {
  for (const WexoLinkItem& row : links()) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

}  // namespace brenlow
