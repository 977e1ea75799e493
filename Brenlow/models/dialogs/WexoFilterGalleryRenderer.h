#pragma once

// Renders the Filter Gallery's chain and the per-filter thumbnails off the
// main thread, on one serial queue of its own. At most one chain render
// runs; requests that arrive meanwhile collapse into the newest one, which
// runs next. Results come back through the main queue. The published
// members are read and changed on the main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/dialogs/WexoFilterGalleryPicture.h"
#include "Brenlow/models/observable/WexoObservableObject.h"
#include "raster-engine/filters/filter_catalog.h"

namespace platform {
class SerialQueue;
}

namespace brenlow {

class WexoFilterGalleryRenderer : public WexoObservableObject,
                                  public std::enable_shared_from_this<WexoFilterGalleryRenderer> {
 public:
  // Renders a chain (an array of chain entries) on a reduced copy of the
  // target layer; none with an optional sentence on failure. Runs on the
  // renderer's queue; it must serialise its own use.
  using RenderChain =
      std::function<std::optional<WexoFilterGalleryPicture>(const nlohmann::json& chain, std::string* error)>;

  // `thumbnails` may be empty: no thumbnail pass runs then.
  static std::shared_ptr<WexoFilterGalleryRenderer> create(RenderChain preview, RenderChain thumbnails);
  ~WexoFilterGalleryRenderer();

  WexoPublished<std::optional<WexoFilterGalleryPicture>> picture{*this, std::nullopt};
  // A chain render runs or waits.
  WexoPublished<bool> busy{*this, false};
  WexoPublished<std::map<std::string, WexoFilterGalleryPicture>> thumbnails{*this, {}};
  WexoPublished<std::optional<std::string>> lastError{*this, std::nullopt};

  // The newest chain waiting to be rendered; the dialog sets it, then drains.
  std::optional<nlohmann::json> pending;
  // Starts the waiting chain unless a render runs.
  void drain();
  // One pass over `catalog` in order: each filter alone with its default
  // values; thumbnails arrive one by one.
  void requestThumbnails(const std::vector<const photodoc::filters::FilterSpec*>& catalog);

  std::uint64_t generation() const { return generation_; }
  bool inFlight() const { return inFlight_; }

 private:
  WexoFilterGalleryRenderer(RenderChain preview, RenderChain thumbnails);
  void finish(std::uint64_t generation, std::optional<WexoFilterGalleryPicture> result, std::string error);

  RenderChain preview_;
  RenderChain thumbnail_;
  std::unique_ptr<platform::SerialQueue> queue_;
  std::uint64_t generation_ = 0;
  bool inFlight_ = false;
};

}  // namespace brenlow
