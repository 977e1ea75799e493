#pragma once

// A reduced copy of a pixel layer, held in a private two-layer document of
// the same mode and colour table, on which the Filter Gallery renders
// chains into straight RGBA for display. Immutable after creation but for
// its scratch layer; renders of one proxy are serialised by its own mutex,
// so renderChain may be called from any thread. The user's document is
// never touched after creation.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/actions/json_value.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/filter_effect.h"

namespace skiabridge {

// A chain as scripts and recorded steps hold it: an array of
// {"id": text, "enabled": number, "args": {name: number}}. Anything but an
// array gives an empty list; elements without a non-empty text "id" and
// arguments that are not numbers are left out.
std::vector<photodoc::FilterEffect> parse_filter_chain(const photodoc::json::JsonValue& chain);

class WexoFilterGalleryProxy {
 public:
  // Takes the planes (the vector is emptied) and the alpha (moved from).
  // `colorTableDocument` lends its colour table; reduction 1 = full size.
  static std::shared_ptr<WexoFilterGalleryProxy> initWithPlanes(std::vector<photodoc::Plane8>* planes,
                                                                std::optional<photodoc::Plane8>* alpha,
                                                                photodoc::Mode mode,
                                                                const photodoc::DivuzDocument* colorTableDocument,
                                                                std::int64_t reduction);
  // maxDim 0 or less: no reduction.
  static std::shared_ptr<WexoFilterGalleryProxy> initWithDocument(const photodoc::DivuzDocument& document,
                                                                  const photodoc::PixelLayer& layer,
                                                                  std::int64_t maxDim);
  static std::shared_ptr<WexoFilterGalleryProxy> initReducedFrom(const WexoFilterGalleryProxy& other,
                                                                 std::int64_t maxDim);
  std::shared_ptr<WexoFilterGalleryProxy> proxyScaledToMaxDim(std::int64_t maxDim) const;

  // Straight RGBA, rows top down, width × height × 4 bytes; nothing on
  // failure, with a sentence only when the chain itself failed. The origin
  // is where the source's top-left corner lies in the result (a blur that
  // spreads past the edge moves it in). Every given output is set to 0 first.
  std::optional<std::vector<std::uint8_t>> renderChain(const std::vector<photodoc::FilterEffect>& chain,
                                                       std::int32_t* outWidth, std::int32_t* outHeight,
                                                       std::int32_t* outOriginX, std::int32_t* outOriginY,
                                                       std::string* error);

  std::int64_t width() const { return width_; }
  std::int64_t height() const { return height_; }
  std::int64_t reduction() const { return reduction_; }
  bool hasAlpha() const { return hasAlpha_; }

  WexoFilterGalleryProxy(const WexoFilterGalleryProxy&) = delete;
  WexoFilterGalleryProxy& operator=(const WexoFilterGalleryProxy&) = delete;
  ~WexoFilterGalleryProxy();

 private:
  WexoFilterGalleryProxy();

  std::unique_ptr<photodoc::DivuzDocument> document_;
  std::uint64_t sourceLayerId_ = 0;
  std::uint64_t scratchLayerId_ = 0;
  mutable std::mutex mutex_;
  bool hasAlpha_ = false;
  std::int64_t width_ = 0;
  std::int64_t height_ = 0;
  std::int64_t reduction_ = 1;
};

}  // namespace skiabridge
