// Channels, layer masks, paint targets, the mask view and Quick Mask: the
// facade's names for what ChannelsAndMasks does.

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"

namespace skiabridge {

// Passes the facade's channel, layer mask, paint target, mask view and Quick Mask calls straight
// to the object behind channels_, with arguments, results and error strings unchanged. Nothing is
// checked, cached or translated at this level, so rules about rows, indices and layer ids have to
// be kept in the object that channels_ points to. That pointer is dereferenced without a test, so
// it must be set before any of these methods runs. The setters and toggles work on the same object
// that the getters read.
std::int64_t WexoDivuzModel::colorPlaneCount() const { return channels_->colorPlaneCount(); }

std::vector<WexoDivuzChannelInfo> WexoDivuzModel::channels() const { return channels_->channels(); }

// The three out pointers go on untouched, so whatever the callee requires of them applies to the
// caller directly.
bool WexoDivuzModel::decodeChannelRow(std::int64_t row, bool* composite, std::int64_t* colour,
                                      std::int64_t* alpha) const {
  return channels_->decodeChannelRow(row, composite, colour, alpha);
}

void WexoDivuzModel::applyChannelView() { channels_->applyChannelView(); }

void WexoDivuzModel::setChannelVisible(std::int64_t row, bool visible) { channels_->setChannelVisible(row, visible); }

std::int64_t WexoDivuzModel::activeChannel() const { return channels_->activeChannel(); }

void WexoDivuzModel::setActiveChannel(std::int64_t row) { channels_->setActiveChannel(row); }

std::int64_t WexoDivuzModel::activeAlphaChannelIndex() const { return channels_->activeAlphaChannelIndex(); }

std::int64_t WexoDivuzModel::activeColorPlaneIndex() const { return channels_->activeColorPlaneIndex(); }

std::int32_t WexoDivuzModel::viewChannels() const { return channels_->viewChannels(); }

std::int32_t WexoDivuzModel::viewAlpha() const { return channels_->viewAlpha(); }

// Unlike the plain getters around it this one is not const, so code holding a const model cannot
// ask for a thumbnail.
photodoc::RgbaBitmap WexoDivuzModel::channelThumbnail(std::int64_t row, double maxWidth, double maxHeight) {
  return channels_->channelThumbnail(row, maxWidth, maxHeight);
}

bool WexoDivuzModel::newAlphaChannel(const std::string& name, std::string* error) {
  return channels_->newAlphaChannel(name, error);
}

bool WexoDivuzModel::deleteAlphaChannel(std::int64_t index, std::string* error) {
  return channels_->deleteAlphaChannel(index, error);
}

bool WexoDivuzModel::duplicateAlphaChannel(std::int64_t index, std::string* error) {
  return channels_->duplicateAlphaChannel(index, error);
}

// The colour is one packed 32-bit value and the opacity travels separately as a signed integer;
// neither is range-checked here.
bool WexoDivuzModel::setAlphaChannelOptions(std::int64_t index, const std::string& name, std::uint32_t overlayRGBA,
                                            std::int64_t overlayOpacity, std::string* error) {
  return channels_->setAlphaChannelOptions(index, name, overlayRGBA, overlayOpacity, error);
}

std::uint32_t WexoDivuzModel::alphaChannelOverlayRGBA(std::int64_t index) const {
  return channels_->alphaChannelOverlayRGBA(index);
}

std::int64_t WexoDivuzModel::alphaChannelOverlayOpacity(std::int64_t index) const {
  return channels_->alphaChannelOverlayOpacity(index);
}

bool WexoDivuzModel::addMask(std::uint64_t layerId, std::int64_t init, std::string* error) {
  return channels_->addMask(layerId, init, error);
}

bool WexoDivuzModel::deleteMask(std::uint64_t layerId, std::string* error) {
  return channels_->deleteMask(layerId, error);
}

bool WexoDivuzModel::applyMask(std::uint64_t layerId, std::string* error) {
  return channels_->applyMask(layerId, error);
}

bool WexoDivuzModel::enableMask(std::uint64_t layerId, bool enabled, std::string* error) {
  return channels_->enableMask(layerId, enabled, error);
}

bool WexoDivuzModel::setLayerMaskLinked(std::uint64_t layerId, bool linked, std::string* error) {
  return channels_->setLayerMaskLinked(layerId, linked, error);
}

// The Filter Gallery code relies on 0 meaning that the layer's own pixels are the target, and
// refuses to work on any other value. Renumbering the targets would break that test.
int WexoDivuzModel::activePaintTarget() const { return channels_->activePaintTarget(); }

bool WexoDivuzModel::maskTargeted() const { return channels_->maskTargeted(); }

void WexoDivuzModel::setMaskTargeted(bool targeted) { channels_->setMaskTargeted(targeted); }

std::uint64_t WexoDivuzModel::maskViewLayerId() const { return channels_->maskViewLayerId(); }

void WexoDivuzModel::toggleMaskView(std::uint64_t layerId) { channels_->toggleMaskView(layerId); }

// The wexo_ prefix exists on the facade only; the callee is plain clearMaskView, and the next
// method follows the same pattern.
void WexoDivuzModel::wexo_clearMaskView() { channels_->clearMaskView(); }

void WexoDivuzModel::wexo_applyMaskView() { channels_->applyMaskView(); }

std::int64_t WexoDivuzModel::quickMaskAlphaIndex() const { return channels_->quickMaskAlphaIndex(); }

bool WexoDivuzModel::toggleQuickMask(std::string* error) { return channels_->toggleQuickMask(error); }

// Const covers the facade alone: the returned plane pointer is mutable, so a caller can change
// pixels through a const model. The target, rectangle and layer id come back through the out
// pointers, which are passed on without a null test.
photodoc::Plane8* WexoDivuzModel::activeChannelPlane(photodoc::EditTarget* ref, photodoc::IRect* rect,
                                                     std::uint64_t* layerId) const {
  return channels_->activeChannelPlane(ref, rect, layerId);
}

}  // namespace skiabridge
