#pragma once

// The raster facade's Liquify: the snapshot the Liquify window deforms (the
// active pixel layer, or the targeted mask or channel shown as grey) with
// where it sits on the canvas and the mesh of an existing Liquify filter
// effect; the composite for its backdrop; and the commit of the window's
// mesh text, into the pixels through the filter "liquify" or as that
// filter effect of the layer. Main thread only; the job keeps no state and
// reaches the document only through the session.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace skiabridge {

class RasterSession;

// Immutable once made; one per opening of the window.
struct WexoLiquifySource {
  std::uint64_t layerId = 0;
  std::string layerName;           // empty when no layer has that id
  std::vector<std::uint8_t> rgba;  // cols x rows straight RGBA, top row first
  std::int32_t cols = 0, rows = 0;
  // The document rectangle in picture coordinates.
  std::int32_t canvasX = 0, canvasY = 0, canvasW = 0, canvasH = 0;
  std::optional<std::string> smartFilterMesh;  // the Liquify effect's "mesh"
  bool isGreyTarget = false;
};

class LiquifyJob {
 public:
  explicit LiquifyJob(RasterSession& session) : session_(session) {}
  LiquifyJob(const LiquifyJob&) = delete;
  LiquifyJob& operator=(const LiquifyJob&) = delete;

  std::shared_ptr<const WexoLiquifySource> source(std::string* error) const;
  // The whole composite at full size; empty with 0 x 0 without a document.
  std::vector<std::uint8_t> backdropRGBA(std::int32_t* width, std::int32_t* height) const;
  // One History step; false with a sentence and the document unchanged.
  bool commitMesh(const std::string& mesh, bool asSmartFilter, std::string* error);

 private:
  RasterSession& session_;
};

}  // namespace skiabridge
