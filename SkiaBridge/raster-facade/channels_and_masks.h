#pragma once

// The raster document's channels and masks: the Channels palette rows
// (composite, colour channels, alpha channels), which of them the canvas
// shows and which one is targeted, the alpha-channel and layer-mask
// commands, the paint target, layer-mask targeting, the mask view and Quick
// Mask. Reaches the document only through its session. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "SkiaBridge/values/WexoDivuzChannelInfo.h"
#include "SkiaBridge/values/WexoDivuzHistogram.h"
#include "raster-engine/history/edit_target.h"

namespace photodoc {
class DivuzDocument;
class PixelLayer;
struct RgbaBitmap;
}

namespace skiabridge {

class RasterSession;

class ChannelsAndMasks {
 public:
  explicit ChannelsAndMasks(RasterSession& session);
  ChannelsAndMasks(const ChannelsAndMasks&) = delete;
  ChannelsAndMasks& operator=(const ChannelsAndMasks&) = delete;

  // ---- Channels palette ----
  std::int64_t colorPlaneCount() const;
  // Empty without a document.
  std::vector<WexoDivuzChannelInfo> channels() const;
  // False for a row past the last alpha channel or without a document; each
  // out-parameter may be null; -1 for what the row is not.
  bool decodeChannelRow(std::int64_t row, bool* composite, std::int64_t* colour, std::int64_t* alpha) const;
  // Hands the shown channels to the bound canvas's compositor.
  void applyChannelView();
  void setChannelVisible(std::int64_t row, bool visible);
  // Row; -1 the composite.
  std::int64_t activeChannel() const { return activeChannel_; }
  // A negative row targets and shows the composite.
  void setActiveChannel(std::int64_t row);
  // The composite targeted and shown again, with no change posted (the
  // command that calls it posts its own).
  void returnToComposite();
  // The Quick Mask channel while it is on, else the targeted alpha channel; -1 none.
  std::int64_t activeAlphaChannelIndex() const;
  std::int64_t activeColorPlaneIndex() const;
  // Bit i shows colour channel i; 0 and -1 all.
  std::int32_t viewChannels() const { return viewChannels_; }
  // The alpha channel shown; -1 none.
  std::int32_t viewAlpha() const { return viewAlpha_; }
  photodoc::RgbaBitmap channelThumbnail(std::int64_t row, double maxWidth, double maxHeight);
  // "New Channel", "Delete Channel", "Duplicate Channel", "Channel Options".
  bool newAlphaChannel(const std::string& name, std::string* error);
  bool deleteAlphaChannel(std::int64_t index, std::string* error);
  bool duplicateAlphaChannel(std::int64_t index, std::string* error);
  bool setAlphaChannelOptions(std::int64_t index, const std::string& name, std::uint32_t overlayRGBA,
                              std::int64_t overlayOpacity, std::string* error);
  std::uint32_t alphaChannelOverlayRGBA(std::int64_t index) const;
  std::int64_t alphaChannelOverlayOpacity(std::int64_t index) const;

  // ---- Calculations: whole-document channel buffers, no document touched ----
  // Buffers hold one byte per pixel (8-bit) or one host-order 16-bit value
  // per pixel; `count` counts pixels. Blending codes as the engine's; only
  // the code's low byte reaches it, so codes outside 0…19 give source 1.
  // Empty on failure, with the sentence in `error`.
  using ChannelBuffer = std::vector<std::uint8_t>;
  static std::optional<ChannelBuffer> calculateBinaryOp(std::int64_t code, const ChannelBuffer& source1,
                                                        const ChannelBuffer& source2, std::int64_t count,
                                                        std::int64_t scale, std::int64_t offset,
                                                        std::int64_t percent, std::string* error);
  static std::optional<ChannelBuffer> calculateCompositeFore(const ChannelBuffer& fore, const ChannelBuffer& mask,
                                                             const ChannelBuffer& back, std::int64_t count,
                                                             std::string* error);
  static std::optional<ChannelBuffer> calculateDuplicateSource(const ChannelBuffer& source, std::int64_t count,
                                                               bool invert, std::string* error);
  static std::optional<ChannelBuffer> calculateConstant(std::int64_t count, std::int64_t level, std::string* error);
  static std::optional<ChannelBuffer> calculateBinaryOp16(std::int64_t code, const ChannelBuffer& source1,
                                                          const ChannelBuffer& source2, std::int64_t count,
                                                          std::int64_t scale, std::int64_t offset,
                                                          std::int64_t percent, std::string* error);
  static std::optional<ChannelBuffer> calculateCompositeFore16(const ChannelBuffer& fore, const ChannelBuffer& mask,
                                                               const ChannelBuffer& back, std::int64_t count,
                                                               std::string* error);
  static std::optional<ChannelBuffer> calculateDuplicateSource16(const ChannelBuffer& source, std::int64_t count,
                                                                 bool invert, std::string* error);
  static std::optional<ChannelBuffer> calculateConstant16(std::int64_t count, std::int64_t level,
                                                          std::string* error);

  // ---- Apply Image ----
  // The channels this document offers as sources, names and codes index for
  // index: −1 the composite (or the only channel), 0…n − 1 the colour
  // channels, n + i alpha channel i, −2 the selection. Empty without a
  // document.
  std::vector<std::string> applyImageChannelRows(std::vector<std::int64_t>* codes) const;
  std::vector<std::string> applyImageChannelNames() const { return applyImageChannelRows(nullptr); }
  std::vector<std::int64_t> applyImageChannelCodes() const;
  // Canvas-sized buffers of one channel code of pixel layer `layerId` (0:
  // the merged composite); none when it cannot be read. The deep form holds
  // host-order 16-bit values: the 16-bit samples where the document has
  // them, else the bytes × 257.
  std::optional<std::vector<ChannelBuffer>> applyImageSourcePlanes(std::uint64_t layerId, std::int64_t code) const;
  std::optional<std::vector<ChannelBuffer>> applyImageSourceDeepPlanes(std::uint64_t layerId,
                                                                       std::int64_t code) const;
  // Planes of the target Apply Image writes: 1 for a mask or channel, the
  // active pixel layer's planes, else 0.
  std::int64_t applyImageTargetPlaneCount() const;
  // One step "Apply Image" into the targeted mask or channel or the active
  // pixel layer. `deepSources`: the buffers hold 16-bit values (the deep
  // form above). A 16-bit layer is blended on its 16-bit samples.
  bool applyImagePlanes(const std::vector<ChannelBuffer>& sources, std::int64_t code, bool invert,
                        std::int64_t opacity, std::int64_t scale, std::int64_t offset, std::int64_t percent,
                        std::string* error, bool deepSources = false);
  // The same result shown as the active layer's plane preview; nothing is
  // changed. False where the apply would refuse, or for a mask or channel
  // target.
  bool previewApplyImagePlanes(const std::vector<ChannelBuffer>& sources, std::int64_t code, bool invert,
                               std::int64_t opacity, std::int64_t scale, std::int64_t offset, std::int64_t percent,
                               bool deepSources = false);

  // ---- Split Channels, Calculations' sources, Merge Channels ----
  // Colour channel `c` of a document with `planes` colour planes as the
  // palette names it.
  static std::string colourChannelName(const photodoc::DivuzDocument& document, std::int64_t planes,
                                       std::int64_t c);
  // Sources: the colour planes of the supplying layer, then every alpha
  // channel. Split Channels' layer is the Background when it is the
  // document's only root layer; Calculations' the only root layer when it
  // holds pixels. Counts are 0 without one. Data is canvas-sized, the colour
  // planes at the layer's offset and zeros where it does not reach; the
  // deep form (16-bit documents only) holds host-order 16-bit values. The
  // name is set only with data.
  std::int64_t splitChannelCount() const;
  std::optional<ChannelBuffer> splitChannelData(std::int64_t index, std::string* name) const;
  std::optional<std::string> splitChannelName(std::int64_t index) const;
  std::optional<ChannelBuffer> splitChannelDeepData(std::int64_t index, std::string* name) const;
  std::int64_t calculateChannelCount() const;
  std::optional<ChannelBuffer> calculateChannelData(std::int64_t index, std::string* name) const;
  std::optional<std::string> calculateChannelName(std::int64_t index) const;
  std::optional<ChannelBuffer> calculateChannelDeepData(std::int64_t index, std::string* name) const;
  // Seeds the Background's first colour plane of a document that has no
  // History steps yet (a fresh document); the document then counts as
  // edited with nothing to undo. Not an undoable step.
  bool setGrayBackgroundData(const ChannelBuffer& data, std::string* error);
  // The same with host-order 16-bit values; the document becomes 16-bit.
  bool setGrayBackgroundDeepData(const ChannelBuffer& data, std::string* error);
  // A new, unsaved document of `mode` (the session's mode numbers; any other
  // value RGB) from one canvas-sized 8-bit buffer per channel, and the
  // 16-bit values of the same channels when `deepPlanes` is given. The
  // session's document is replaced only on success.
  bool mergeChannelsFromData(const std::vector<ChannelBuffer>& planes, const std::vector<ChannelBuffer>* deepPlanes,
                             std::int64_t mode, std::int64_t rows, std::int64_t cols, double dpi,
                             std::string* error);

  // ---- Layer masks: one step each ----
  // init 0 reveal all, 1 hide all, 2 reveal and 3 hide the selection, any
  // other value 0. A mask added to the active layer becomes the paint target.
  bool addMask(std::uint64_t layerId, std::int64_t init, std::string* error);
  bool deleteMask(std::uint64_t layerId, std::string* error);
  bool applyMask(std::uint64_t layerId, std::string* error);
  bool enableMask(std::uint64_t layerId, bool enabled, std::string* error);
  bool setLayerMaskLinked(std::uint64_t layerId, bool linked, std::string* error);

  // ---- Paint targets, the mask view and Quick Mask ----
  // 0: the active layer's pixels; 1: its layer mask; 2: a channel.
  int activePaintTarget() const;
  // False without an active layer or mask; always true for an adjustment
  // layer with a mask; else the stored switch.
  bool maskTargeted() const;
  // Switching targeting off also ends the mask view.
  void setMaskTargeted(bool targeted);
  // The layer whose mask the canvas shows alone; 0: the composite.
  std::uint64_t maskViewLayerId() const { return maskViewLayer_; }
  // The same id again, or 0, turns the view off; a layer without a mask (or
  // gone) changes nothing.
  void toggleMaskView(std::uint64_t layerId);
  void clearMaskView();
  // Hands the mask view to the bound canvas's compositor and rebuilds it.
  void applyMaskView();
  // -1 when Quick Mask is off or without a document.
  std::int64_t quickMaskAlphaIndex() const;
  bool toggleQuickMask(std::string* error);
  // The plane targets 1 and 2 write, with its edit target word, document
  // rectangle and layer id (each out-parameter may be null); null for
  // target 0 or when it cannot resolve.
  photodoc::Plane8* activeChannelPlane(photodoc::EditTarget* ref, photodoc::IRect* rect,
                                       std::uint64_t* layerId) const;

  // ---- Painting on the targeted mask or channel: one step each ----
  // Every value v of the target becomes fn(v) (inside the selection, by
  // its coverage); a layer mask grows to the canvas first. Label "Channel"
  // when empty.
  bool applyToActiveChannelPlane(const std::string& label, const std::function<std::uint8_t(std::uint8_t)>& fn,
                                 std::string* error);
  // `table` holds R, G and B tables of 256 bytes; only R is used.
  bool applyRGBLUTToActiveChannelPlane(const std::uint8_t* table, const std::string& label, std::string* error);
  // The target blended toward the grey of 0xRRGGBB by the opacity (clamped
  // to 0…255). Label "Fill" when empty.
  bool fillActiveChannelPlaneWithRGB(std::uint32_t rgb, std::int64_t opacity, const std::string& label,
                                     std::string* error);
  // The Paint Bucket at document (x, y) with the grey of 0xRRGGBB.
  bool bucketFillOnActiveChannel(std::int64_t x, std::int64_t y, std::int64_t tolerance, bool contiguous,
                                 bool antiAlias, std::uint32_t rgb, std::int64_t opacity, std::string* error);
  // A gradient from one grey to another, or through grey stops.
  bool gradientOnActiveChannel(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, bool radial,
                               std::int64_t fromGrey, std::int64_t toGrey, std::int64_t opacity, bool dither,
                               bool reverse, std::int64_t midpoint, std::string* error);
  bool gradientOnActiveChannel(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, bool radial,
                               const std::vector<WexoGreyStop>& stops, std::int64_t opacity, bool dither,
                               bool reverse, std::int64_t midpoint, bool transparency, std::string* error);
  // Counts the target inside the selection (coverage 128 and up).
  bool histogramOfActiveChannelPlane(WexoDivuzHistogram& out, std::string* error) const;
  // The Gradient palette's Apply: stop records ({"offset", "rgb", "alpha"})
  // across the active channel plane, else the active pixel layer, within the
  // selection's bounds, along `angle` degrees through the area's centre (0
  // left to right, 90 bottom to top). One step "Gradient".
  bool applyPaletteGradientStops(const nlohmann::json& stops, bool radial, double angle, std::int64_t opacity,
                                 bool dither, bool reverse, std::int64_t midpoint, bool transparency,
                                 std::string* error);
  // A JSON array of {"offset", "rgb", optional "alpha"}; true with two or
  // more grey stops. The lists keep what parsed before a bad element.
  bool parseGradientStops(const nlohmann::json& stops, std::vector<WexoGreyStop>* grey,
                          std::vector<WexoColourStop>* rgb) const;

  // Another document was adopted: the composite targeted and shown, no mask
  // targeted or viewed; the compositor is not told.
  void documentAdopted();

 private:
  // The plane a writing method works on; false with "There is no raster
  // document." or "The targeted channel no longer exists.".
  struct ChannelTarget {
    const photodoc::Plane8* plane = nullptr;
    photodoc::IRect rect;
    photodoc::EditTarget ref = 0;
    std::uint64_t layerId = 0;
  };
  bool targetForWriting(ChannelTarget& out, std::string* error) const;

  RasterSession& session_;
  std::int64_t activeChannel_ = -1;
  std::int32_t viewChannels_ = -1;
  std::int32_t viewAlpha_ = -1;
  bool maskTargeted_ = false;
  std::uint64_t maskViewLayer_ = 0;
};

}  // namespace skiabridge
