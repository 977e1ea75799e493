#pragma once

// What a raster Copy or Cut offers on the general pasteboard: an immutable
// copy of the clipboard record, encoded as TIFF, PNG, JPEG (quality 0.92)
// or a one-page PDF only when a reader asks, plus the clip token. Copying
// stays cheap however large the selection; each encoding is made once.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SkiaBridge/values/WexoPasteboard.h"
#include "raster-engine/edits/clipboard.h"

namespace skiabridge {

class WexoClipPublication : public WexoPasteboardItem {
 public:
  // `icc`: the source document's RGB profile, embedded in the encodings
  // (may be empty).
  WexoClipPublication(std::shared_ptr<const photodoc::Clipboard> clip, std::vector<std::uint8_t> icc,
                      std::string token, double dpi);
  std::vector<std::string> mimeTypes() const override;
  std::string encode(const std::string& mime) const override;

  const std::string& token() const { return token_; }

  // The record as straight 8-bit RGBA, rows top to bottom: rendered with
  // its mode and colour table, then un-premultiplied. False when the record
  // has no pixels or memory runs out.
  static bool straightRGBA(const photodoc::Clipboard& clip, std::vector<std::uint8_t>& out);

 private:
  std::string encodeNow(const std::string& mime) const;

  std::shared_ptr<const photodoc::Clipboard> clip_;
  std::vector<std::uint8_t> icc_;
  std::string token_;
  double dpi_;
  mutable std::mutex mutex_;
  mutable std::map<std::string, std::string> encoded_;
};

}  // namespace skiabridge
