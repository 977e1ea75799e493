#pragma once

// The raster facade's depth maps: the reduced picture the depth sources
// estimate from, alpha channels found by name, and a WexoDepthMap written
// into the document as an alpha channel, the active layer's mask, the
// selection or a new layer, in one History step "Depth Map". It also keeps
// what the document's file looked like when it was opened, so that the
// file's own depth is offered only while it still fits the picture. Main
// thread only; the job reaches the document only through the session.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "SkiaBridge/raster-facade/depth_source.h"

namespace skiabridge {

class RasterSession;

// Output codes of applyDepthMap.
enum WexoDepthOutputCode : std::int32_t {
  kDepthOutputChannel = 0,
  kDepthOutputLayerMask = 1,
  kDepthOutputSelection = 2,
  kDepthOutputLayer = 3,
};

class DepthMapJob {
 public:
  explicit DepthMapJob(RasterSession& session) : session_(session) {}

  // The first alpha channel whose name equals `name` byte for byte; -1 when
  // none, without a document, or for an empty name.
  std::int64_t depthAlphaChannelIndexNamed(const std::string& name) const;
  // The composite fitted into max(maxDim, 8) pixels as RGBA, row bytes 4 x
  // width; empty when there is no composite.
  std::vector<std::uint8_t> depthProxyRGBAWithMaxDim(std::int64_t maxDim, std::int32_t* outWidth,
                                                     std::int32_t* outHeight, std::int64_t* outRowBytes) const;
  // Writes the map in one step "Depth Map". `outIndex` gets the alpha
  // channel's index for output 0, else -1. An empty name means "Depth".
  bool applyDepthMap(const WexoDepthMap& map, bool invert, double lowPercentile, double highPercentile,
                     bool refineEdges, std::int32_t output, const std::string& channelName, bool replaceExisting,
                     std::int64_t* outIndex, std::string* error);

  // Remembers the file the document was just read from: its date and size,
  // and the document's size.
  void noteOpenedFile(const std::filesystem::path& url);
  // The file's depth can be used: the depth source's checks, then the
  // document still has the size and orientation it was opened with and the
  // file the date it had.
  bool embeddedDepthAvailable(const std::optional<std::filesystem::path>& url, std::string* reason) const;

 private:
  struct OpenedFile {
    std::filesystem::path url;
    std::filesystem::file_time_type modified;
    std::uintmax_t bytes = 0;
    std::int32_t rows = 0, cols = 0;
  };
  // Any step still applied since the open that turned, flipped or resized
  // the whole document (a step spilled to disk counts, since it cannot be
  // looked at cheaply).
  bool reorientedSinceOpen() const;

  RasterSession& session_;
  std::optional<OpenedFile> opened_;
};

}  // namespace skiabridge
