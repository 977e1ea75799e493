/*
 * Keeps finished develops in memory and copies a matching one into the filter engine's planes when
 * it draws the effect. An entry is stored and looked up by document serial, layer and settings
 * hash, so store and render must hash the same parameters. Registered holders decide which entries
 * may be evicted and whether one is stale. They are called with the mutex held, so a holder must
 * not call back into the cache.
 */
#include "SkiaBridge/raster-facade/camera_raw_develop_cache.h"

#include <algorithm>
#include <cstring>

#include "platform/set_error.h"
#include "raster-engine/filters/filter_effects.h"

namespace skiabridge {

namespace {

constexpr const char* kHostCameraRaw = "host:camera-raw";
constexpr const char* kNoDevelop = "no Camera Raw develop is cached for this layer and these settings";

// A plane without data fits only a 0 by 0 rectangle; one with data must match both sides exactly.
bool plane_fits(const photodoc::Plane8& plane, const photodoc::IRect& rect) {
  if (!plane.has_data()) return rect.height() == 0 && rect.width() == 0;
  return plane.rows == rect.height() && plane.cols == rect.width();
}

}  // namespace

std::uint64_t camera_raw_settings_hash(const std::map<std::string, double>& params) {
  constexpr std::uint64_t kPrime = 0x100000001B3ull;
  std::uint64_t hash = 0x14650FB0739D0383ull;
  for (const auto& [key, value] : params) {
    for (unsigned char c : key) hash = (hash ^ c) * kPrime;
    std::uint64_t bits = 0;
    // The raw bits are hashed, so 0.0 and -0.0 count as different settings.
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) hash = (hash ^ ((bits >> (8 * i)) & 0xFFu)) * kPrime;
  }
  return hash < 2 ? 1 : hash;
}

CameraRawDevelopCache& CameraRawDevelopCache::shared() {
  static CameraRawDevelopCache cache;
  return cache;
}

// Only the pointer is kept: a holder must be removed before it is destroyed, since store and
// render call through it.
void CameraRawDevelopCache::addHolder(const CameraRawDevelopHolder* holder) {
  std::lock_guard<std::mutex> lock(mutex_);
  holders_.push_back(holder);
}

void CameraRawDevelopCache::removeHolder(const CameraRawDevelopHolder* holder) {
  std::lock_guard<std::mutex> lock(mutex_);
  holders_.erase(std::remove(holders_.begin(), holders_.end(), holder), holders_.end());
}

// Takes no lock, so the caller must hold the mutex. Serial 0 finds nothing, which passes over
// holders without a document.
const CameraRawDevelopHolder* CameraRawDevelopCache::holderOf(std::uint64_t documentSerial) const {
  for (const CameraRawDevelopHolder* holder : holders_)
    if (documentSerial != 0 && holder->developDocumentSerial() == documentSerial) return holder;
  return nullptr;
}

bool CameraRawDevelopCache::open(const Entry& entry) const {
  const CameraRawDevelopHolder* holder = holderOf(entry.document);
  return holder && holder->holdsLayer(entry.layer);
}

void CameraRawDevelopCache::store(std::uint64_t documentSerial, std::uint64_t layerId, std::uint64_t hash,
                                  std::uint64_t epoch, std::vector<photodoc::Plane8> planes) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [&](const Entry& e) {
                                  return e.document == documentSerial && e.layer == layerId && e.hash == hash;
                                }),
                 entries_.end());
  // Entries of open layers are stepped over, so the list can outgrow kKept. With eight entries of
  // which only the first is open, the second is erased, seven remain and the loop stops.
  for (auto it = entries_.begin(); entries_.size() >= kKept && it != entries_.end();) {
    if (open(*it)) {
      ++it;
    } else {
      it = entries_.erase(it);
    }
  }
  entries_.push_back({documentSerial, layerId, hash, epoch, std::move(planes)});
}

void CameraRawDevelopCache::set_epoch(std::uint64_t documentSerial, std::uint64_t layerId, std::uint64_t hash,
                                      std::uint64_t epoch) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (Entry& e : entries_)
    if (e.document == documentSerial && e.layer == layerId && e.hash == hash) e.epoch = epoch;
}

bool CameraRawDevelopCache::render(const photodoc::FilterEffect& effect, const photodoc::DivuzDocument& document,
                                   std::uint64_t layerId, const photodoc::IRect& rect,
                                   std::vector<photodoc::Plane8>& planes, std::string* error) const {
  if (effect.id != kHostCameraRaw) return platform::refuse(error, "unknown host filter effect");
  const std::uint64_t hash = camera_raw_settings_hash(effect.params);
  std::lock_guard<std::mutex> lock(mutex_);
  const CameraRawDevelopHolder* holder = holderOf(document.serial);
  for (const Entry& e : entries_) {
    if (e.document != document.serial || e.layer != layerId || e.hash != hash) continue;
    // An entry with a set epoch needs a live holder reporting the same one: stored at 5, it is
    // skipped once the layer reports 6. Epoch 0 draws even without a holder.
    if (e.epoch != 0 && (!holder || holder->layerContentEpoch(layerId) != e.epoch)) continue;
    if (e.planes.size() != planes.size()) continue;
    // All planes are checked before the first copy, so a mismatch leaves the caller's planes
    // untouched.
    bool fits = true;
    for (std::size_t k = 0; k < planes.size() && fits; ++k)
      fits = plane_fits(e.planes[k], rect) && plane_fits(planes[k], rect);
    if (!fits) continue;
    // Only the size of rect matters, not its position. Copying by row lets the two planes differ
    // in row stride.
    for (std::size_t k = 0; k < planes.size(); ++k)
      for (std::int32_t y = 0; y < rect.height(); ++y)
        std::memcpy(planes[k].row(y), e.planes[k].row(y), static_cast<std::size_t>(rect.width()));
    return true;
  }
  return platform::refuse(error, kNoDevelop);
}

std::size_t CameraRawDevelopCache::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}

// Holders stay registered; only the develops go.
void CameraRawDevelopCache::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
}

void CameraRawDevelopCache::installRenderer() {
  photodoc::filters::set_host_effect_renderer(
      [](const photodoc::FilterEffect& effect, const photodoc::DivuzDocument& doc, std::uint64_t layerId,
         const photodoc::IRect& rect, std::vector<photodoc::Plane8>& planes, std::optional<photodoc::Plane8>&,
         std::string* error) { return shared().render(effect, doc, layerId, rect, planes, error); });
}

}  // namespace skiabridge
