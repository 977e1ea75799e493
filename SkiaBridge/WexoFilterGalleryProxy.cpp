/*
 * Answers each filter gallery request with an empty result: the parser gives an empty chain, the
 * initialisers a null pointer, and rendering an error text without pixels. Callers therefore have
 * to test the pointer or optional before using it.
 */
#include "SkiaBridge/WexoFilterGalleryProxy.h"

namespace skiabridge {

// The argument is not read, so an empty result says nothing about whether the JSON was well
// formed.
std::vector<photodoc::FilterEffect> parse_filter_chain(const photodoc::json::JsonValue&) { return {}; }

WexoFilterGalleryProxy::WexoFilterGalleryProxy() = default;
WexoFilterGalleryProxy::~WexoFilterGalleryProxy() = default;

// The planes behind the two pointers are neither read nor changed, so the caller still holds them
// as they were.
std::shared_ptr<WexoFilterGalleryProxy> WexoFilterGalleryProxy::initWithPlanes(std::vector<photodoc::Plane8>*,
                                                                               std::optional<photodoc::Plane8>*,
                                                                               photodoc::Mode,
                                                                               const photodoc::DivuzDocument*,
                                                                               std::int64_t) {
  return nullptr;
}

std::shared_ptr<WexoFilterGalleryProxy> WexoFilterGalleryProxy::initWithDocument(const photodoc::DivuzDocument&,
                                                                                 const photodoc::PixelLayer&,
                                                                                 std::int64_t) {
  return nullptr;
}

std::shared_ptr<WexoFilterGalleryProxy> WexoFilterGalleryProxy::initReducedFrom(const WexoFilterGalleryProxy&,
                                                                                std::int64_t) {
  return nullptr;
}

std::shared_ptr<WexoFilterGalleryProxy> WexoFilterGalleryProxy::proxyScaledToMaxDim(std::int64_t maxDim) const {
  // Hands itself over as the source, so the outcome is whatever initReducedFrom() returns: null
  // for any maxDim.
  return initReducedFrom(*this, maxDim);
}

std::optional<std::vector<std::uint8_t>> WexoFilterGalleryProxy::renderChain(const std::vector<photodoc::FilterEffect>&,
                                                                             std::int32_t*, std::int32_t*,
                                                                             std::int32_t*, std::int32_t*,
                                                                             std::string* error) {
  // error may be null. The four integer outputs are not written, so they hold no usable values
  // after this call.
  if (error != nullptr) *error = "The filter chain could not be rendered.";
  return std::nullopt;
}

}  // namespace skiabridge
