#pragma once

// The develops of the non-destructive Camera Raw effect: process-wide, in
// memory only, behind one mutex. An entry holds the 8-bit colour planes the
// camera-raw window developed for one layer of one document under one set
// of settings, and the layer's content epoch when it was made, so a layer
// whose pixels changed since draws no stale develop. At most eight entries
// are kept past those of layers still open; the open documents' Camera Raw
// jobs answer which layers those are and their epochs. Any thread.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/filter_effect.h"

namespace skiabridge {

// The settings hash the effect is found by: FNV-1a over the parameters in
// key order (each key's bytes, then the value's eight bytes least
// significant first) from 0x14650FB0739D0383; a result below 2 becomes 1.
std::uint64_t camera_raw_settings_hash(const std::map<std::string, double>& params);

// What the cache asks of an open document (the session's Camera Raw job).
class CameraRawDevelopHolder {
 public:
  virtual ~CameraRawDevelopHolder() = default;
  // The document's serial, 0 without a document.
  virtual std::uint64_t developDocumentSerial() const = 0;
  virtual bool holdsLayer(std::uint64_t layerId) const = 0;
  virtual std::uint64_t layerContentEpoch(std::uint64_t layerId) const = 0;
};

class CameraRawDevelopCache {
 public:
  static constexpr std::size_t kKept = 8;

  static CameraRawDevelopCache& shared();

  void addHolder(const CameraRawDevelopHolder* holder);
  void removeHolder(const CameraRawDevelopHolder* holder);

  // Stores the develop: an entry of the same document, layer and hash goes;
  // then the oldest entries of layers no longer open go while kKept or more
  // remain; the new entry is the newest. An epoch of 0 matches any until
  // set_epoch gives it one.
  void store(std::uint64_t documentSerial, std::uint64_t layerId, std::uint64_t hash, std::uint64_t epoch,
             std::vector<photodoc::Plane8> planes);
  void set_epoch(std::uint64_t documentSerial, std::uint64_t layerId, std::uint64_t hash, std::uint64_t epoch);

  // Copies the develop of the effect's settings for the layer into `planes`
  // over `rect` (the planes are of the rectangle's size); false with the
  // sentence of a missing develop.
  bool render(const photodoc::FilterEffect& effect, const photodoc::DivuzDocument& document, std::uint64_t layerId,
              const photodoc::IRect& rect, std::vector<photodoc::Plane8>& planes, std::string* error) const;

  std::size_t size() const;
  void clear();

  // Installs render as the filter engine's host effect renderer.
  static void installRenderer();

 private:
  struct Entry {
    std::uint64_t document = 0;
    std::uint64_t layer = 0;
    std::uint64_t hash = 0;
    std::uint64_t epoch = 0;
    std::vector<photodoc::Plane8> planes;
  };
  const CameraRawDevelopHolder* holderOf(std::uint64_t documentSerial) const;
  bool open(const Entry& entry) const;

  mutable std::mutex mutex_;
  std::vector<Entry> entries_;  // oldest first
  std::vector<const CameraRawDevelopHolder*> holders_;
};

}  // namespace skiabridge
