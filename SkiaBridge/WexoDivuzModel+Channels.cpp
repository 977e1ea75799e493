// The Channels palette: its rows, which channels the canvas shows, the
// targeted channel, channel thumbnails, and the alpha-channel commands New,
// Delete, Duplicate and Channel Options.

#include <algorithm>
#include <utility>

#include "SkiaBridge/WexoDivuzCanvas.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "platform/set_error.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/selection/saved_selections.h"

namespace skiabridge {

namespace {

// Trades name, overlay colour and opacity with the channel; a second trade
// restores the first state.
class WexoAlphaOptionsChange : public photodoc::RasterChange {
 public:
  WexoAlphaOptionsChange(std::int32_t index, std::string name, std::uint32_t rgba, std::uint8_t opacity)
      : index_(index), name_(std::move(name)), rgba_(rgba), opacity_(opacity) {}
  void apply(photodoc::DivuzDocument& document) override { swap(document); }
  void unapply(photodoc::DivuzDocument& document) override { swap(document); }
  std::uint64_t payload_bytes() const override { return 48 + name_.size(); }
  const char* kind() const override { return "ChannelOptions"; }

 private:
  // The channel is found by position alone, so the swap is right only while the history replays
  // its steps in order. An index outside the list changes nothing.
  void swap(photodoc::DivuzDocument& document) {
    if (index_ < 0 || static_cast<std::size_t>(index_) >= document.alpha_channels.size()) return;
    photodoc::AlphaChannel& channel = document.alpha_channels[static_cast<std::size_t>(index_)];
    std::swap(channel.name, name_);
    std::swap(channel.overlayRGBA, rgba_);
    std::swap(channel.overlayOpacity, opacity_);
  }
  std::int32_t index_;
  // Before apply these three hold the new values, and after it the old ones, ready for unapply.
  std::string name_;
  std::uint32_t rgba_;
  std::uint8_t opacity_;
};

// The composite row's name; empty for modes without one.
std::string composite_name(const photodoc::DivuzDocument& document, std::int64_t planes) {
  switch (document.mode) {
    case photodoc::Mode::RGB: return "RGB";
    case photodoc::Mode::CMYK: return "CMYK";
    case photodoc::Mode::Lab: return "Lab";
    case photodoc::Mode::Multichannel: return planes >= 2 ? "Multichannel" : "";
    default: return "";
  }
}

std::string colour_channel_name(const photodoc::DivuzDocument& document, std::int64_t planes, std::int64_t c) {
  // The rows are picked by the numeric value of the mode, so their order must follow the enum.
  // Shorter rows are padded with null pointers, which the test below relies on to reject a plane
  // that has no name.
  static const char* const kNames[][4] = {{"Bitmap"}, {"Gray"}, {"Index"}, {"Red", "Green", "Blue"},
                                          {"Cyan", "Magenta", "Yellow", "Black"}, {"Lightness", "a", "b"}};
  const auto mode = static_cast<std::size_t>(document.mode);
  if (mode < std::size(kNames) && c < 4 && kNames[mode][c]) return kNames[mode][c];
  if (document.mode == photodoc::Mode::Multichannel) {
    // Three or four planes borrow the CMYK names, so three give Cyan, Magenta and Yellow. With any
    // other count the first is "Black" and the rest are numbered from their position: plane 1 of
    // five is "Alpha 2".
    if ((planes == 3 || planes == 4) && c < planes) return kNames[4][c];
    return c == 0 ? "Black" : "Alpha " + std::to_string(c + 1);
  }
  return "Channel 1";
}

// The layer whose planes the colour rows show: the Background, else the
// first root pixel layer.
const photodoc::PixelLayer* channel_source_layer(photodoc::DivuzDocument& document) {
  if (const photodoc::PixelLayer* background = document.background_layer()) return background;
  for (const auto& layer : document.layers.roots)
    if (layer->is_pixel()) return static_cast<const photodoc::PixelLayer*>(layer.get());
  return nullptr;
}

// A plane fitted into the size (never enlarged) by block means, opaque grey.
photodoc::RgbaBitmap plane_thumbnail(const photodoc::Plane8& plane, double maxWidth, double maxHeight) {
  photodoc::RgbaBitmap out;
  if (!plane.has_data() || plane.rows <= 0 || plane.cols <= 0) return out;
  // The smaller ratio keeps the proportions, and the 1.0 prevents enlarging. A plane 512 wide and
  // 256 high in a 64 by 64 box gets min(0.125, 0.25, 1) = 0.125, so 64 by 32.
  const double scale = std::min({std::max(maxWidth, 1.0) / plane.cols, std::max(maxHeight, 1.0) / plane.rows, 1.0});
  // A very long, thin plane can scale to less than one pixel on its short side; the floor of 1
  // keeps the bitmap from being empty.
  const auto w = std::max<std::int32_t>(1, static_cast<std::int32_t>(scale * plane.cols));
  const auto h = std::max<std::int32_t>(1, static_cast<std::int32_t>(scale * plane.rows));
  out.width = w;
  out.height = h;
  // Filling with 255 also sets the alpha bytes, so the loop writes the three colour bytes only.
  out.pixels.assign(static_cast<std::size_t>(w) * h * 4, 255);
  for (std::int32_t y = 0; y < h; ++y) {
    // Multiplying before dividing makes neighbouring blocks meet without gaps or overlap, and 64
    // bits keep the product from overflowing. Ten rows into four give the blocks 0-1, 2-4, 5-6 and
    // 7-9.
    const auto r0 = static_cast<std::int32_t>(static_cast<std::int64_t>(plane.rows) * y / h);
    const auto r1 = std::min(plane.rows, std::max(r0 + 1, static_cast<std::int32_t>(static_cast<std::int64_t>(plane.rows) * (y + 1) / h)));
    for (std::int32_t x = 0; x < w; ++x) {
      const auto c0 = static_cast<std::int32_t>(static_cast<std::int64_t>(plane.cols) * x / w);
      const auto c1 = std::min(plane.cols, std::max(c0 + 1, static_cast<std::int32_t>(static_cast<std::int64_t>(plane.cols) * (x + 1) / w)));
      std::uint64_t sum = 0;
      for (std::int32_t r = r0; r < r1; ++r)
        for (std::int32_t c = c0; c < c1; ++c) sum += plane.row(r)[c];
      // Both ranges hold at least one sample because of the + 1 above, so the divisor is never
      // zero.
      const auto mean = static_cast<std::uint8_t>(sum / (static_cast<std::uint64_t>(r1 - r0) * (c1 - c0)));
      std::uint8_t* o = out.pixels.data() + (static_cast<std::size_t>(y) * w + x) * 4;
      o[0] = o[1] = o[2] = mean;
    }
  }
  return out;
}

}  // namespace

std::int64_t WexoDivuzModel::colorPlaneCount() const {
  return doc_ ? photodoc::selection_ops::color_channel_count(*doc_) : 0;
}

// Turns a palette row into exactly one of composite, colour plane or alpha index; the other two
// answers are false or -1. With a composite, three planes and two alphas, row 0 is the composite,
// rows 1 to 3 are planes 0 to 2, and row 5 is alpha 1, since 5 - 1 - 3 = 1. Row 6 is refused. On
// refusal the outputs are left untouched, and each output pointer may be null.
bool WexoDivuzModel::decodeChannelRow(std::int64_t row, bool* composite, std::int64_t* colour,
                                      std::int64_t* alpha) const {
  if (!doc_ || row < 0) return false;
  const std::int64_t planes = colorPlaneCount();
  bool isComposite = false;
  std::int64_t c = -1;
  std::int64_t a = -1;
  // Only modes with a composite row shift the others down by one; in a grayscale document row 0 is
  // already plane 0.
  if (!composite_name(*doc_, planes).empty()) {
    if (row == 0)
      isComposite = true;
    else
      --row;
  }
  if (!isComposite) {
    if (row < planes)
      c = row;
    else if (row - planes < static_cast<std::int64_t>(doc_->alpha_channels.size()))
      a = row - planes;
    else
      return false;
  }
  if (composite) *composite = isComposite;
  if (colour) *colour = c;
  if (alpha) *alpha = a;
  return true;
}

// Builds the rows in the order decodeChannelRow assumes: composite if the mode has one, colour
// planes, then alphas. The two must change together, because the row numbers given out here come
// back through the other methods.
std::vector<WexoDivuzChannelInfo> WexoDivuzModel::channels() const {
  std::vector<WexoDivuzChannelInfo> rows;
  if (!doc_) return rows;
  const std::int64_t planes = colorPlaneCount();
  // One bit per plane, so three planes give 7. From 31 planes on, the value would reach the sign
  // bit, and -1, with all bits set, is used instead.
  const std::int32_t all = planes >= 31 ? -1 : static_cast<std::int32_t>((1u << planes) - 1);
  // Both 0 and -1 in wexoViewChannels_ stand for all planes shown, as does a mask that holds the
  // bit of every plane.
  const bool allShown = wexoViewChannels_ == 0 || wexoViewChannels_ == -1 || (wexoViewChannels_ & all) == all;
  const std::int32_t quickMask = photodoc::quick_mask_channel_index(*doc_);
  std::int64_t row = 0;
  const std::string composite = composite_name(*doc_, planes);
  if (!composite.empty()) {
    WexoDivuzChannelInfo info;
    info.row = row++;
    info.name = composite;
    info.isComposite = true;
    // A shown alpha channel replaces the colour view, so no colour or composite row counts as
    // visible while wexoViewAlpha_ is set.
    info.visible = wexoViewAlpha_ < 0 && allShown;
    info.isActive = wexoActiveChannel_ < 0;
    rows.push_back(info);
  }
  for (std::int64_t c = 0; c < planes; ++c) {
    WexoDivuzChannelInfo info;
    info.row = row;
    info.name = colour_channel_name(*doc_, planes, c);
    info.planeIndex = c;
    const bool bit = wexoViewChannels_ == 0 || wexoViewChannels_ == -1 || ((wexoViewChannels_ >> c) & 1);
    info.visible = wexoViewAlpha_ < 0 && bit;
    info.isActive = wexoActiveChannel_ == row;
    rows.push_back(info);
    ++row;
  }
  for (std::size_t i = 0; i < doc_->alpha_channels.size(); ++i) {
    const photodoc::AlphaChannel& channel = doc_->alpha_channels[i];
    WexoDivuzChannelInfo info;
    info.row = row;
    info.name = channel.name;
    info.isAlpha = true;
    info.planeIndex = static_cast<std::int64_t>(i);
    info.visible = wexoViewAlpha_ == static_cast<std::int32_t>(i);
    info.isQuickMask = quickMask == static_cast<std::int32_t>(i);
    // The quick mask counts as active whatever row is targeted, so two rows can be active at once.
    // This agrees with activeAlphaChannelIndex, which prefers the quick mask too.
    info.isActive = wexoActiveChannel_ == row || info.isQuickMask;
    info.overlayRGBA = channel.overlayRGBA;
    info.overlayOpacity = channel.overlayOpacity;
    rows.push_back(info);
    ++row;
  }
  return rows;
}

// Hands the stored view to the compositor and tells the canvas to refresh. Without a bound
// compositor the stored values simply stay as they are, so callers may set them at any time.
void WexoDivuzModel::applyChannelView() {
  photodoc::RasterCompositor* compositor = boundCompositor();
  if (compositor == nullptr) return;
  compositor->show_alpha_channel(wexoViewAlpha_ < 0 ? -1 : wexoViewAlpha_);
  // A mask of 0 would mean no planes to a reader of bits, but here it stands for all, so it is
  // passed on as -1.
  compositor->set_channel_mask(wexoViewChannels_ == 0 ? -1 : wexoViewChannels_);
  if (auto view = boundView_.lock()) view->divuzDocumentDidChangeStructure();
}

// Changes what the canvas shows and leaves the targeted channel alone; setActiveChannel changes
// both.
void WexoDivuzModel::setChannelVisible(std::int64_t row, bool visible) {
  bool composite = false;
  std::int64_t colour = -1;
  std::int64_t alpha = -1;
  if (!decodeChannelRow(row, &composite, &colour, &alpha)) return;
  const std::int64_t planes = colorPlaneCount();
  const std::int32_t all = planes >= 31 ? -1 : static_cast<std::int32_t>((1u << planes) - 1);
  if (alpha >= 0) {
    // The colour mask is not touched, so the same planes come back once the alpha channel leaves
    // the view.
    wexoViewAlpha_ = visible ? static_cast<std::int32_t>(alpha) : -1;
  } else if (composite) {
    // The composite row ignores the visible flag: hiding it also brings all planes back, since
    // there is no state with nothing shown.
    wexoViewAlpha_ = -1;
    wexoViewChannels_ = -1;
  } else {
    wexoViewAlpha_ = -1;
    // The "all" marker becomes real bits first, so that a single one can be cleared. With three
    // planes, hiding plane 1 turns 7 into 5, and hiding plane 0 next leaves 4.
    std::int32_t shown = (wexoViewChannels_ == 0 || wexoViewChannels_ == -1) ? all : (wexoViewChannels_ & all);
    if (visible)
      shown |= 1 << colour;
    else
      shown &= ~(1 << colour);
    // Hiding the last plane gives 0, which returns to all planes instead of a blank canvas. A full
    // mask is stored as -1 as well, so there is one form for it.
    wexoViewChannels_ = (shown == 0 || shown == all) ? -1 : shown;
  }
  applyChannelView();
  notify();
}

// Targets a row and shows it alone; a negative row goes back to the composite with all planes
// shown. A row that does not exist changes nothing and sends no notice.
void WexoDivuzModel::setActiveChannel(std::int64_t row) {
  if (!doc_) {
    wexoActiveChannel_ = -1;
    return;
  }
  if (row < 0) {
    wexoActiveChannel_ = -1;
    wexoViewAlpha_ = -1;
    wexoViewChannels_ = -1;
  } else {
    bool composite = false;
    std::int64_t colour = -1;
    std::int64_t alpha = -1;
    if (!decodeChannelRow(row, &composite, &colour, &alpha)) return;
    // The composite is stored as -1 and not as its row 0, because in a mode without a composite
    // row 0 is a real plane.
    wexoActiveChannel_ = composite ? -1 : row;
    if (alpha >= 0) {
      wexoViewAlpha_ = static_cast<std::int32_t>(alpha);
    } else if (composite) {
      wexoViewAlpha_ = -1;
      wexoViewChannels_ = -1;
    } else {
      wexoViewAlpha_ = -1;
      // Only this plane's bit is set: plane 2 gives the mask 4.
      wexoViewChannels_ = 1 << colour;
    }
  }
  applyChannelView();
  notify();
}

// An existing quick mask wins over the targeted row. Otherwise the answer is the alpha index of
// that row, or -1 when the row is a colour plane, the composite or out of range.
std::int64_t WexoDivuzModel::activeAlphaChannelIndex() const {
  if (doc_) {
    const std::int32_t quickMask = photodoc::quick_mask_channel_index(*doc_);
    if (quickMask >= 0) return quickMask;
  }
  if (wexoActiveChannel_ < 0) return -1;
  std::int64_t alpha = -1;
  return decodeChannelRow(wexoActiveChannel_, nullptr, nullptr, &alpha) ? alpha : -1;
}

// Gives -1 for an alpha row too, because decodeChannelRow leaves the colour at -1 there. The quick
// mask plays no part here.
std::int64_t WexoDivuzModel::activeColorPlaneIndex() const {
  if (wexoActiveChannel_ < 0) return -1;
  std::int64_t colour = -1;
  return decodeChannelRow(wexoActiveChannel_, nullptr, &colour, nullptr) ? colour : -1;
}

photodoc::RgbaBitmap WexoDivuzModel::channelThumbnail(std::int64_t row, double maxWidth, double maxHeight) {
  bool composite = false;
  std::int64_t colour = -1;
  std::int64_t alpha = -1;
  if (!decodeChannelRow(row, &composite, &colour, &alpha)) return {};
  if (alpha >= 0) return plane_thumbnail(doc_->alpha_channels[static_cast<std::size_t>(alpha)].plane, maxWidth, maxHeight);
  const photodoc::PixelLayer* layer = channel_source_layer(*doc_);
  if (layer == nullptr) return {};
  // The composite thumbnail shows this one source layer, the same one the colour rows read, and
  // not the merged document.
  if (composite) return layerThumbnail(layer->id, maxWidth, maxHeight);
  // A layer can hold fewer planes than the document's mode counts, so the index is checked against
  // the layer itself.
  if (colour >= static_cast<std::int64_t>(layer->planes.size())) return {};
  return plane_thumbnail(layer->planes[static_cast<std::size_t>(colour)], maxWidth, maxHeight);
}

// The checks and the allocation come before the history step is opened, so a refusal leaves
// neither a step nor a changed document behind.
bool WexoDivuzModel::newAlphaChannel(const std::string& name, std::string* error) {
  if (!doc_) return platform::refuse(error, "There is no raster document.");
  if (doc_->mode == photodoc::Mode::Bitmap || doc_->mode == photodoc::Mode::Indexed)
    return platform::refuse(error, "Bitmap and Indexed documents have no alpha channels.");
  if (history_->open) return platform::refuse(error, "A History step is already open.");
  // Colour planes count toward the limit. With the 16 named in the message, a document with three
  // colour planes takes 13 alpha channels.
  if (colorPlaneCount() + static_cast<std::int64_t>(doc_->alpha_channels.size()) >= photodoc::selection_ops::kMaxDocumentChannels)
    return platform::refuse(error, "A document can hold 16 channels.");
  photodoc::AlphaChannel channel;
  // The default number is the channel count plus one and is not checked against the names in use.
  // After deleting "Alpha 1" of two, the next default is "Alpha 2" again.
  channel.name = name.empty() ? "Alpha " + std::to_string(doc_->alpha_channels.size() + 1) : name;
  channel.plane = photodoc::Plane8::allocate(doc_->height, doc_->width, 0);
  if (!channel.plane.has_data()) return platform::refuse(error, "The channel plane could not be allocated.");
  channel.overlayRGBA = photodoc::selection_ops::kNewChannelOverlayRGBA;
  channel.overlayOpacity = photodoc::selection_ops::kNewChannelOverlayOpacity;
  photodoc::PixelTx tx(*history_, *doc_, "New Channel");
  // Inserting at the current size puts the channel last, so the existing rows keep their numbers.
  tx.apply(std::make_unique<photodoc::selection_ops::AlphaChannelInsertChange>(static_cast<std::int32_t>(doc_->alpha_channels.size()),
                                                   std::move(channel)));
  tx.commit();
  return true;
}

namespace {

// The checks the three alpha-channel commands share, in their order.
bool alpha_command_allowed(const photodoc::DivuzDocument* document, const photodoc::History& history,
                           std::int64_t index, std::string* error) {
  if (document == nullptr) return platform::refuse(error, "There is no raster document.");
  if (index < 0 || index >= static_cast<std::int64_t>(document->alpha_channels.size()))
    return platform::refuse(error, "That channel does not exist.");
  if (history.open) return platform::refuse(error, "A History step is already open.");
  return true;
}

}  // namespace

// Removes the channel in one history step, then corrects the shown and targeted channels, which
// are plain positions and would otherwise point at a neighbour.
bool WexoDivuzModel::deleteAlphaChannel(std::int64_t index, std::string* error) {
  if (!alpha_command_allowed(doc_.get(), *history_, index, error)) return false;
  photodoc::PixelTx tx(*history_, *doc_, "Delete Channel");
  tx.apply(std::make_unique<photodoc::selection_ops::AlphaChannelRemoveChange>(static_cast<std::int32_t>(index)));
  tx.commit();
  // Rows at or after the deleted one name other channels now: a shown
  // channel after it moves down with it, the deleted one leaves the view.
  if (wexoViewAlpha_ == index) {
    wexoViewAlpha_ = -1;
  } else if (wexoViewAlpha_ > index) {
    // With alpha 2 shown and alpha 1 deleted, the same channel is now alpha 1.
    --wexoViewAlpha_;
  }
  if (wexoActiveChannel_ >= 0) {
    const std::int64_t firstAlphaRow =
        colorPlaneCount() + (composite_name(*doc_, colorPlaneCount()).empty() ? 0 : 1);
    // wexoActiveChannel_ counts palette rows, not alpha indices, so the planes and the composite
    // row are added. With three planes and a composite, alpha 1 is row 4 + 1 = 5: a target on row
    // 6 moves to 5, one on row 5 falls back to the composite, and colour rows stay.
    const std::int64_t deletedRow = firstAlphaRow + index;
    if (wexoActiveChannel_ == deletedRow)
      wexoActiveChannel_ = -1;
    else if (wexoActiveChannel_ > deletedRow)
      --wexoActiveChannel_;
  }
  applyChannelView();
  return true;
}

bool WexoDivuzModel::duplicateAlphaChannel(std::int64_t index, std::string* error) {
  if (!alpha_command_allowed(doc_.get(), *history_, index, error)) return false;
  if (colorPlaneCount() + static_cast<std::int64_t>(doc_->alpha_channels.size()) >= photodoc::selection_ops::kMaxDocumentChannels)
    return platform::refuse(error, "A document can hold 16 channels.");
  // This refers into the channel list, which the insert below changes, so everything needed is
  // copied out before the step begins.
  const photodoc::AlphaChannel& source = doc_->alpha_channels[static_cast<std::size_t>(index)];
  photodoc::AlphaChannel copy;
  copy.name = source.name + " copy";
  copy.overlayRGBA = source.overlayRGBA;
  copy.overlayOpacity = source.overlayOpacity;
  // The pixels are cloned so that the two channels do not share a plane; painting in one must not
  // alter the other.
  copy.plane = source.plane.clone();
  if (!copy.plane.has_data()) return platform::refuse(error, "The channel plane could not be copied.");
  photodoc::PixelTx tx(*history_, *doc_, "Duplicate Channel");
  // The copy goes directly after its source, and the alpha channels behind it move one place up.
  tx.apply(std::make_unique<photodoc::selection_ops::AlphaChannelInsertChange>(static_cast<std::int32_t>(index + 1), std::move(copy)));
  tx.commit();
  return true;
}

// An empty name keeps the current one. The opacity is held to 0 through 255, so 300 is stored as
// 255 and -5 as 0.
bool WexoDivuzModel::setAlphaChannelOptions(std::int64_t index, const std::string& name, std::uint32_t overlayRGBA,
                                            std::int64_t overlayOpacity, std::string* error) {
  if (!alpha_command_allowed(doc_.get(), *history_, index, error)) return false;
  const photodoc::AlphaChannel& channel = doc_->alpha_channels[static_cast<std::size_t>(index)];
  const std::string newName = name.empty() ? channel.name : name;
  const auto opacity = static_cast<std::uint8_t>(std::clamp<std::int64_t>(overlayOpacity, 0, 255));
  // Unchanged options count as success but open no step, so closing the dialog without an edit
  // adds nothing to the history.
  if (newName == channel.name && overlayRGBA == channel.overlayRGBA && opacity == channel.overlayOpacity) return true;
  photodoc::PixelTx tx(*history_, *doc_, "Channel Options");
  tx.apply(std::make_unique<WexoAlphaOptionsChange>(static_cast<std::int32_t>(index), newName, overlayRGBA, opacity));
  tx.commit();
  return true;
}

// Without a document or with an index out of range, this answers the colour a new channel would
// get, so callers need no error path.
std::uint32_t WexoDivuzModel::alphaChannelOverlayRGBA(std::int64_t index) const {
  if (!doc_ || index < 0 || index >= static_cast<std::int64_t>(doc_->alpha_channels.size())) return photodoc::selection_ops::kNewChannelOverlayRGBA;
  return doc_->alpha_channels[static_cast<std::size_t>(index)].overlayRGBA;
}

// Falls back to the opacity of a new channel under the same conditions as the colour, so the two
// defaults appear together.
std::int64_t WexoDivuzModel::alphaChannelOverlayOpacity(std::int64_t index) const {
  if (!doc_ || index < 0 || index >= static_cast<std::int64_t>(doc_->alpha_channels.size()))
    return photodoc::selection_ops::kNewChannelOverlayOpacity;
  return doc_->alpha_channels[static_cast<std::size_t>(index)].overlayOpacity;
}

}  // namespace skiabridge
