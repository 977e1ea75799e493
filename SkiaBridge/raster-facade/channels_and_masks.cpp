/*
 * Keeps track of which channel or layer mask is shown and which one is painted on, and runs the
 * commands that edit them. Callers speak in row numbers; decodeChannelRow turns a row into the
 * composite, a colour plane or an alpha channel, and the view and active-channel methods build on
 * it. The shared state is a handful of fields holding the active row, the shown planes, the shown
 * alpha and the targeted or viewed mask, which applyChannelView and applyMaskView push to the
 * compositor. Pixel edits first ask activeChannelPlane for the target, then run through the
 * session's layer command, while alpha channel commands open a History transaction themselves.
 * documentAdopted must run when another document arrives, because the fields hold indices into the
 * old one.
 */
#include "SkiaBridge/raster-facade/channels_and_masks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include "SkiaBridge/raster-facade/WexoDivuzCanvas.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/layer_thumbnails.h"
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/set_error.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/adjustments/histogram_stats.h"
#include "raster-engine/edits/channel_edits.h"
#include "raster-engine/edits/gradient_fill.h"
#include "raster-engine/edits/paint_bucket.h"
#include "raster-engine/edits/paint_mask.h"
#include "raster-engine/layers/layer_masks.h"
#include "raster-engine/selection/saved_selections.h"

namespace skiabridge {

namespace {

// Trades name, overlay colour and opacity with the channel; a second trade
// restores the first state.
class WexoAlphaOptionsChange : public photodoc::RasterChange {
 public:
  // Built with the new values. After apply() the members hold the old ones, which is what
  // unapply() swaps back, so the two calls must alternate.
  WexoAlphaOptionsChange(std::int32_t index, std::string name, std::uint32_t rgba, std::uint8_t opacity)
      : index_(index), name_(std::move(name)), rgba_(rgba), opacity_(opacity) {}
  void apply(photodoc::DivuzDocument& document) override { swap(document); }
  void unapply(photodoc::DivuzDocument& document) override { swap(document); }
  // Counts a fixed 48 bytes plus the name now held, so a five-letter name gives 53. The figure can
  // change after a swap, when the other name is held.
  std::uint64_t payload_bytes() const override { return 48 + name_.size(); }
  const char* kind() const override { return "ChannelOptions"; }

 private:
  void swap(photodoc::DivuzDocument& document) {
    // A channel index that no longer exists makes both directions do nothing, and the held values
    // stay as they are.
    if (index_ < 0 || static_cast<std::size_t>(index_) >= document.alpha_channels.size()) return;
    photodoc::AlphaChannel& channel = document.alpha_channels[static_cast<std::size_t>(index_)];
    std::swap(channel.name, name_);
    std::swap(channel.overlayRGBA, rgba_);
    std::swap(channel.overlayOpacity, opacity_);
  }
  std::int32_t index_;
  std::string name_;
  std::uint32_t rgba_;
  std::uint8_t opacity_;
};

// The composite row's name; empty for modes without one.
std::string composite_name(const photodoc::DivuzDocument& document, std::int64_t planes) {
  // Whether this is empty decides the row numbering: decodeChannelRow, channels() and
  // deleteAlphaChannel shift the colour and alpha rows by one when there is a name.
  switch (document.mode) {
    case photodoc::Mode::RGB: return "RGB";
    case photodoc::Mode::CMYK: return "CMYK";
    case photodoc::Mode::Lab: return "Lab";
    // One Multichannel plane alone gets no composite row, since the row would show the same thing
    // as the plane.
    case photodoc::Mode::Multichannel: return planes >= 2 ? "Multichannel" : "";
    default: return "";
  }
}

std::string colour_channel_name(const photodoc::DivuzDocument& document, std::int64_t planes, std::int64_t c) {
  // The rows are indexed by the numeric value of Mode, so their order must follow that enum.
  // Places without a name are null, which the lookup below tests for.
  static const char* const kNames[][4] = {{"Bitmap"}, {"Gray"}, {"Index"}, {"Red", "Green", "Blue"},
                                          {"Cyan", "Magenta", "Yellow", "Black"}, {"Lightness", "a", "b"}};
  const auto mode = static_cast<std::size_t>(document.mode);
  // c must be 0 or more. A plane past the named ones, such as c = 3 in RGB, finds a null entry and
  // goes on to the fallbacks.
  if (mode < std::size(kNames) && c < 4 && kNames[mode][c]) return kNames[mode][c];
  if (document.mode == photodoc::Mode::Multichannel) {
    // Three or four Multichannel planes borrow the CMYK names, so three give Cyan, Magenta and
    // Yellow. With five planes the first is "Black" and c = 2 is "Alpha 3".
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
  // The tighter side decides, and 1.0 stops enlargement. A plane 400 wide and 200 high in a box of
  // 100 by 100 has scales 0.25 and 0.5, so it becomes 100 by 50.
  const double scale = std::min({std::max(maxWidth, 1.0) / plane.cols, std::max(maxHeight, 1.0) / plane.rows, 1.0});
  // A very long, thin plane could round down to zero pixels here, so one is the minimum for both
  // sides.
  const auto w = std::max<std::int32_t>(1, static_cast<std::int32_t>(scale * plane.cols));
  const auto h = std::max<std::int32_t>(1, static_cast<std::int32_t>(scale * plane.rows));
  out.width = w;
  out.height = h;
  // Filling with 255 sets the opacity in advance; the loop below writes just the three colour
  // bytes of a pixel.
  out.pixels.assign(static_cast<std::size_t>(w) * h * 4, 255);
  for (std::int32_t y = 0; y < h; ++y) {
    // Output row y covers the source rows from rows * y / h up to the start of the next block, so
    // blocks meet without gap or overlap. With 10 rows and h = 4, row 1 covers source rows 2 to 4.
    // The product is taken in 64 bits so that large planes do not overflow.
    const auto r0 = static_cast<std::int32_t>(static_cast<std::int64_t>(plane.rows) * y / h);
    // At least one source row stays in the block, which keeps the divisor of the mean above zero.
    const auto r1 = std::min(plane.rows, std::max(r0 + 1, static_cast<std::int32_t>(static_cast<std::int64_t>(plane.rows) * (y + 1) / h)));
    for (std::int32_t x = 0; x < w; ++x) {
      const auto c0 = static_cast<std::int32_t>(static_cast<std::int64_t>(plane.cols) * x / w);
      const auto c1 = std::min(plane.cols, std::max(c0 + 1, static_cast<std::int32_t>(static_cast<std::int64_t>(plane.cols) * (x + 1) / w)));
      std::uint64_t sum = 0;
      for (std::int32_t r = r0; r < r1; ++r)
        for (std::int32_t c = c0; c < c1; ++c) sum += plane.row(r)[c];
      // The division drops the fraction, so samples 1 and 2 average to 1.
      const auto mean = static_cast<std::uint8_t>(sum / (static_cast<std::uint64_t>(r1 - r0) * (c1 - c0)));
      std::uint8_t* o = out.pixels.data() + (static_cast<std::size_t>(y) * w + x) * 4;
      o[0] = o[1] = o[2] = mean;
    }
  }
  return out;
}

// The checks the three alpha-channel commands share, in their order.
bool alpha_command_allowed(const photodoc::DivuzDocument* document, const photodoc::History& history,
                           std::int64_t index, std::string* error) {
  // The null test must come first, because the range test reads the document.
  if (document == nullptr) return platform::refuse(error, "There is no raster document.");
  if (index < 0 || index >= static_cast<std::int64_t>(document->alpha_channels.size()))
    return platform::refuse(error, "That channel does not exist.");
  // The commands start a transaction of their own after these checks, so they are refused while
  // another step is open.
  if (history.open) return platform::refuse(error, "A History step is already open.");
  return true;
}

bool has_mask(const photodoc::Layer* layer) { return layer != nullptr && layer->mask.has_value(); }

}  // namespace

ChannelsAndMasks::ChannelsAndMasks(RasterSession& session) : session_(session) {}

// Makes the file-local naming rule available to other code, such as the source names in
// channel_documents.cpp.
std::string ChannelsAndMasks::colourChannelName(const photodoc::DivuzDocument& document, std::int64_t planes,
                                                std::int64_t c) {
  return colour_channel_name(document, planes, c);
}

// ---- Channels palette ----

std::int64_t ChannelsAndMasks::colorPlaneCount() const {
  // The count comes from the document, not from a layer's plane list, so code that indexes a
  // layer's planes with it must check that list's size, as channelThumbnail does.
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  return doc ? photodoc::selection_ops::color_channel_count(*doc) : 0;
}

// Maps a row to one of composite, colour plane or alpha channel. For RGB with two alphas, row 0 is
// the composite, rows 1 to 3 are planes 0 to 2, rows 4 and 5 are alphas 0 and 1, and row 6 fails.
// The outputs that do not apply receive false or -1.
bool ChannelsAndMasks::decodeChannelRow(std::int64_t row, bool* composite, std::int64_t* colour,
                                        std::int64_t* alpha) const {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc || row < 0) return false;
  const std::int64_t planes = colorPlaneCount();
  bool isComposite = false;
  std::int64_t c = -1;
  std::int64_t a = -1;
  // With a composite, row 0 is taken by it and later rows are lowered by one, so what follows can
  // count from plane 0. Without one, row 0 is already plane 0.
  if (!composite_name(*doc, planes).empty()) {
    if (row == 0)
      isComposite = true;
    else
      --row;
  }
  if (!isComposite) {
    if (row < planes)
      c = row;
    else if (row - planes < static_cast<std::int64_t>(doc->alpha_channels.size()))
      a = row - planes;
    else
      return false;
  }
  // Outputs are written after the row has proved valid, so a failed call leaves them unchanged.
  // Null pointers are skipped, which lets callers ask for one value.
  if (composite) *composite = isComposite;
  if (colour) *colour = c;
  if (alpha) *alpha = a;
  return true;
}

// Rows are built in the order decodeChannelRow expects: composite if there is one, colour planes,
// then alphas. A change to the order here must be made there too.
std::vector<WexoDivuzChannelInfo> ChannelsAndMasks::channels() const {
  std::vector<WexoDivuzChannelInfo> rows;
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return rows;
  const std::int64_t planes = colorPlaneCount();
  // One bit per plane, so three planes give 7. From 31 planes on, -1 is used, which has its bits
  // all set and avoids shifting into or past the sign bit.
  const std::int32_t all = planes >= 31 ? -1 : static_cast<std::int32_t>((1u << planes) - 1);
  // Both 0 and -1 stand for all planes shown; other values are read bit by bit.
  const bool allShown = viewChannels_ == 0 || viewChannels_ == -1 || (viewChannels_ & all) == all;
  const std::int32_t quickMask = photodoc::quick_mask_channel_index(*doc);
  std::int64_t row = 0;
  const std::string composite = composite_name(*doc, planes);
  if (!composite.empty()) {
    WexoDivuzChannelInfo info;
    info.row = row++;
    info.name = composite;
    info.isComposite = true;
    info.visible = viewAlpha_ < 0 && allShown;
    info.isActive = activeChannel_ < 0;
    rows.push_back(info);
  }
  for (std::int64_t c = 0; c < planes; ++c) {
    WexoDivuzChannelInfo info;
    info.row = row;
    info.name = colour_channel_name(*doc, planes, c);
    info.planeIndex = c;
    // A viewChannels_ of 5 shows planes 0 and 2. A shown alpha channel overrides this, so the next
    // line also requires viewAlpha_ to be negative.
    const bool bit = viewChannels_ == 0 || viewChannels_ == -1 || ((viewChannels_ >> c) & 1);
    info.visible = viewAlpha_ < 0 && bit;
    info.isActive = activeChannel_ == row;
    rows.push_back(info);
    ++row;
  }
  for (std::size_t i = 0; i < doc->alpha_channels.size(); ++i) {
    const photodoc::AlphaChannel& channel = doc->alpha_channels[i];
    WexoDivuzChannelInfo info;
    info.row = row;
    info.name = channel.name;
    info.isAlpha = true;
    info.planeIndex = static_cast<std::int64_t>(i);
    // viewAlpha_ holds an index into alpha_channels, while activeChannel_ holds a palette row,
    // hence the two different comparisons in this loop.
    info.visible = viewAlpha_ == static_cast<std::int32_t>(i);
    info.isQuickMask = quickMask == static_cast<std::int32_t>(i);
    // The Quick Mask row counts as active whatever activeChannel_ says, in step with
    // activeAlphaChannelIndex, so it can be marked together with another row.
    info.isActive = activeChannel_ == row || info.isQuickMask;
    info.overlayRGBA = channel.overlayRGBA;
    info.overlayOpacity = channel.overlayOpacity;
    rows.push_back(info);
    ++row;
  }
  return rows;
}

void ChannelsAndMasks::applyChannelView() {
  photodoc::RasterCompositor* compositor = session_.tonal().boundCompositor();
  // Without a bound compositor the fields keep the choice, and a later call can still push it.
  if (compositor == nullptr) return;
  compositor->show_alpha_channel(viewAlpha_ < 0 ? -1 : viewAlpha_);
  // A stored 0 is sent as -1, so the compositor gets the same value for both spellings of "all
  // planes".
  compositor->set_channel_mask(viewChannels_ == 0 ? -1 : viewChannels_);
  if (auto view = session_.boundView()) view->divuzDocumentDidChangeStructure();
}

void ChannelsAndMasks::setChannelVisible(std::int64_t row, bool visible) {
  bool composite = false;
  std::int64_t colour = -1;
  std::int64_t alpha = -1;
  if (!decodeChannelRow(row, &composite, &colour, &alpha)) return;
  const std::int64_t planes = colorPlaneCount();
  const std::int32_t all = planes >= 31 ? -1 : static_cast<std::int32_t>((1u << planes) - 1);
  if (alpha >= 0) {
    // One alpha channel can be shown at a time: showing one replaces the last, and hiding goes
    // back to the colour planes selected by viewChannels_.
    viewAlpha_ = visible ? static_cast<std::int32_t>(alpha) : -1;
  } else if (composite) {
    // The composite row brings back the full colour view, and the visible argument plays no part
    // for it.
    viewAlpha_ = -1;
    viewChannels_ = -1;
  } else {
    viewAlpha_ = -1;
    // The shorthand for all planes is expanded into real bits before one is changed. In RGB,
    // hiding plane 1 turns 7 into 5.
    std::int32_t shown = (viewChannels_ == 0 || viewChannels_ == -1) ? all : (viewChannels_ & all);
    if (visible)
      shown |= 1 << colour;
    else
      shown &= ~(1 << colour);
    // Hiding the last shown plane gives 0, which becomes -1, so the full image returns instead of
    // an empty view. A complete set is also stored as -1.
    viewChannels_ = (shown == 0 || shown == all) ? -1 : shown;
  }
  applyChannelView();
  session_.notify();
}

void ChannelsAndMasks::setActiveChannel(std::int64_t row) {
  if (!session_.hasDocument()) {
    // With no document there is nothing to decode or show, so the row is reset without touching
    // the compositor or notifying.
    activeChannel_ = -1;
    return;
  }
  if (row < 0) {
    activeChannel_ = -1;
    viewAlpha_ = -1;
    viewChannels_ = -1;
  } else {
    bool composite = false;
    std::int64_t colour = -1;
    std::int64_t alpha = -1;
    // A row that does not exist leaves the active channel and the view as they were, and no
    // notification is sent.
    if (!decodeChannelRow(row, &composite, &colour, &alpha)) return;
    // The composite is stored as -1, not as row 0, so the rest of the class can test for "no
    // single channel" with a negative value.
    activeChannel_ = composite ? -1 : row;
    if (alpha >= 0) {
      viewAlpha_ = static_cast<std::int32_t>(alpha);
    } else if (composite) {
      viewAlpha_ = -1;
      viewChannels_ = -1;
    } else {
      viewAlpha_ = -1;
      // Activating a colour row shows that plane alone. In RGB, row 2 is plane 1 and the mask
      // becomes 2.
      viewChannels_ = 1 << colour;
    }
  }
  applyChannelView();
  session_.notify();
}

// Resets the same fields as setActiveChannel(-1) but sends no session notification, so a caller
// whose listeners must know has to notify them itself.
void ChannelsAndMasks::returnToComposite() {
  activeChannel_ = -1;
  viewChannels_ = -1;
  viewAlpha_ = -1;
  applyChannelView();
}

std::int64_t ChannelsAndMasks::activeAlphaChannelIndex() const {
  if (const photodoc::DivuzDocument* doc = session_.divuzDocument()) {
    // An existing Quick Mask channel takes precedence over the active row, so painting goes to it
    // even when another alpha is selected.
    const std::int32_t quickMask = photodoc::quick_mask_channel_index(*doc);
    if (quickMask >= 0) return quickMask;
  }
  if (activeChannel_ < 0) return -1;
  std::int64_t alpha = -1;
  // Both an active colour row and a row that no longer exists end as -1.
  return decodeChannelRow(activeChannel_, nullptr, nullptr, &alpha) ? alpha : -1;
}

// Unlike activeAlphaChannelIndex, this looks at the active row alone and ignores Quick Mask. It is
// -1 for the composite and for alpha rows.
std::int64_t ChannelsAndMasks::activeColorPlaneIndex() const {
  if (activeChannel_ < 0) return -1;
  std::int64_t colour = -1;
  return decodeChannelRow(activeChannel_, nullptr, &colour, nullptr) ? colour : -1;
}

photodoc::RgbaBitmap ChannelsAndMasks::channelThumbnail(std::int64_t row, double maxWidth, double maxHeight) {
  bool composite = false;
  std::int64_t colour = -1;
  std::int64_t alpha = -1;
  if (!decodeChannelRow(row, &composite, &colour, &alpha)) return {};
  // The dereference relies on decodeChannelRow, which fails when there is no document.
  photodoc::DivuzDocument& doc = *session_.divuzDocument();
  if (alpha >= 0) return plane_thumbnail(doc.alpha_channels[static_cast<std::size_t>(alpha)].plane, maxWidth, maxHeight);
  const photodoc::PixelLayer* layer = channel_source_layer(doc);
  if (layer == nullptr) return {};
  if (composite) return session_.thumbnails().layerThumbnail(layer->id, maxWidth, maxHeight);
  // The row count comes from the document, and the chosen layer may hold fewer planes. An empty
  // bitmap is returned in that case.
  if (colour >= static_cast<std::int64_t>(layer->planes.size())) return {};
  return plane_thumbnail(layer->planes[static_cast<std::size_t>(colour)], maxWidth, maxHeight);
}

bool ChannelsAndMasks::newAlphaChannel(const std::string& name, std::string* error) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return platform::refuse(error, "There is no raster document.");
  if (doc->mode == photodoc::Mode::Bitmap || doc->mode == photodoc::Mode::Indexed)
    return platform::refuse(error, "Bitmap and Indexed documents have no alpha channels.");
  photodoc::History& history = session_.history();
  if (history.open) return platform::refuse(error, "A History step is already open.");
  // Colour planes and alphas share one limit. With the 16 named in the message, an RGB document is
  // full at 13 alphas.
  if (colorPlaneCount() + static_cast<std::int64_t>(doc->alpha_channels.size()) >= photodoc::selection_ops::kMaxDocumentChannels)
    return platform::refuse(error, "A document can hold 16 channels.");
  photodoc::AlphaChannel channel;
  // The default name comes from the count, not from the names in use: with two alphas present the
  // new one is "Alpha 3", even if a channel already has that name.
  channel.name = name.empty() ? "Alpha " + std::to_string(doc->alpha_channels.size() + 1) : name;
  channel.plane = photodoc::Plane8::allocate(doc->height, doc->width, 0);
  if (!channel.plane.has_data()) return platform::refuse(error, "The channel plane could not be allocated.");
  channel.overlayRGBA = photodoc::selection_ops::kNewChannelOverlayRGBA;
  channel.overlayOpacity = photodoc::selection_ops::kNewChannelOverlayOpacity;
  // The refusals and the allocation lie above, so the transaction opens when the change is ready
  // to apply. The new channel goes to the end and existing indices stay valid.
  photodoc::PixelTx tx(history, *doc, "New Channel");
  tx.apply(std::make_unique<photodoc::selection_ops::AlphaChannelInsertChange>(static_cast<std::int32_t>(doc->alpha_channels.size()),
                                                   std::move(channel)));
  tx.commit();
  return true;
}

bool ChannelsAndMasks::deleteAlphaChannel(std::int64_t index, std::string* error) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  photodoc::History& history = session_.history();
  if (!alpha_command_allowed(doc, history, index, error)) return false;
  photodoc::PixelTx tx(history, *doc, "Delete Channel");
  tx.apply(std::make_unique<photodoc::selection_ops::AlphaChannelRemoveChange>(static_cast<std::int32_t>(index)));
  tx.commit();
  // Rows at or after the deleted one name other channels now: a shown
  // channel after it moves down with it, the deleted one leaves the view.
  if (viewAlpha_ == index) {
    viewAlpha_ = -1;
  } else if (viewAlpha_ > index) {
    --viewAlpha_;
  }
  if (activeChannel_ >= 0) {
    // activeChannel_ is a row, so the alpha index must be converted first. In RGB the first alpha
    // row is 4: deleting alpha 1 removes row 5, an active row 6 becomes 5 and an active row 4
    // stays.
    const std::int64_t firstAlphaRow =
        colorPlaneCount() + (composite_name(*doc, colorPlaneCount()).empty() ? 0 : 1);
    const std::int64_t deletedRow = firstAlphaRow + index;
    if (activeChannel_ == deletedRow)
      activeChannel_ = -1;
    else if (activeChannel_ > deletedRow)
      --activeChannel_;
  }
  applyChannelView();
  return true;
}

bool ChannelsAndMasks::duplicateAlphaChannel(std::int64_t index, std::string* error) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  photodoc::History& history = session_.history();
  if (!alpha_command_allowed(doc, history, index, error)) return false;
  if (colorPlaneCount() + static_cast<std::int64_t>(doc->alpha_channels.size()) >= photodoc::selection_ops::kMaxDocumentChannels)
    return platform::refuse(error, "A document can hold 16 channels.");
  // This reference points into the vector that the insertion below changes, so what is needed is
  // copied out first and source must not be used after tx.apply.
  const photodoc::AlphaChannel& source = doc->alpha_channels[static_cast<std::size_t>(index)];
  photodoc::AlphaChannel copy;
  copy.name = source.name + " copy";
  copy.overlayRGBA = source.overlayRGBA;
  copy.overlayOpacity = source.overlayOpacity;
  copy.plane = source.plane.clone();
  if (!copy.plane.has_data()) return platform::refuse(error, "The channel plane could not be copied.");
  photodoc::PixelTx tx(history, *doc, "Duplicate Channel");
  // The copy lands directly after its source, so duplicating channel 1 creates channel 2.
  tx.apply(std::make_unique<photodoc::selection_ops::AlphaChannelInsertChange>(static_cast<std::int32_t>(index + 1), std::move(copy)));
  tx.commit();
  return true;
}

bool ChannelsAndMasks::setAlphaChannelOptions(std::int64_t index, const std::string& name, std::uint32_t overlayRGBA,
                                              std::int64_t overlayOpacity, std::string* error) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  photodoc::History& history = session_.history();
  if (!alpha_command_allowed(doc, history, index, error)) return false;
  const photodoc::AlphaChannel& channel = doc->alpha_channels[static_cast<std::size_t>(index)];
  // An empty name means keep the present one, so the options can be changed without renaming the
  // channel.
  const std::string newName = name.empty() ? channel.name : name;
  const auto opacity = static_cast<std::uint8_t>(std::clamp<std::int64_t>(overlayOpacity, 0, 255));
  // Settings that change nothing count as success and add no History step. Opacity is clamped
  // before this test, so asking for 300 on a channel already at 255 ends here.
  if (newName == channel.name && overlayRGBA == channel.overlayRGBA && opacity == channel.overlayOpacity) return true;
  photodoc::PixelTx tx(history, *doc, "Channel Options");
  tx.apply(std::make_unique<WexoAlphaOptionsChange>(static_cast<std::int32_t>(index), newName, overlayRGBA, opacity));
  tx.commit();
  return true;
}

// A missing document or channel yields the overlay a new channel would get, so callers have a
// usable colour without an error path. The opacity getter below does the same.
std::uint32_t ChannelsAndMasks::alphaChannelOverlayRGBA(std::int64_t index) const {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc || index < 0 || index >= static_cast<std::int64_t>(doc->alpha_channels.size())) return photodoc::selection_ops::kNewChannelOverlayRGBA;
  return doc->alpha_channels[static_cast<std::size_t>(index)].overlayRGBA;
}

std::int64_t ChannelsAndMasks::alphaChannelOverlayOpacity(std::int64_t index) const {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc || index < 0 || index >= static_cast<std::int64_t>(doc->alpha_channels.size()))
    return photodoc::selection_ops::kNewChannelOverlayOpacity;
  return doc->alpha_channels[static_cast<std::size_t>(index)].overlayOpacity;
}

// ---- Layer masks ----

bool ChannelsAndMasks::addMask(std::uint64_t layerId, std::int64_t init, std::string* error) {
  // Codes outside 0 to 3 are treated as 0 instead of being refused.
  const std::int32_t code = init >= 0 && init <= 3 ? static_cast<std::int32_t>(init) : 0;
  if (!session_.runLayerCommand("Add Layer Mask failed.", error, [&](std::string* why) {
        return photodoc::layer_ops::add_mask(*session_.divuzDocument(), session_.history(), layerId, code, why);
      }))
    return false;
  // A mask added to the active layer becomes the paint target at once. An active channel is
  // released first, which also returns the view to the composite; a mask on another layer changes
  // none of this.
  if (layerId == session_.divuzDocument()->active_layer) {
    if (activeChannel_ >= 0) setActiveChannel(-1);
    maskTargeted_ = true;
  }
  return true;
}

// maskTargeted_ may stay true after the mask is gone. maskTargeted() checks for a mask before it
// reads the flag, so paint does not go to a missing one.
bool ChannelsAndMasks::deleteMask(std::uint64_t layerId, std::string* error) {
  return session_.runLayerCommand("Delete Layer Mask failed.", error, [&](std::string* why) {
    return photodoc::layer_ops::delete_mask(*session_.divuzDocument(), session_.history(), layerId, why);
  });
}

bool ChannelsAndMasks::applyMask(std::uint64_t layerId, std::string* error) {
  return session_.runLayerCommand("Apply Layer Mask failed.", error, [&](std::string* why) {
    return photodoc::layer_ops::apply_mask(*session_.divuzDocument(), session_.history(), layerId, why);
  });
}

bool ChannelsAndMasks::enableMask(std::uint64_t layerId, bool enabled, std::string* error) {
  return session_.runLayerCommand("Layer Mask toggle failed.", error, [&](std::string* why) {
    return photodoc::layer_ops::enable_mask(*session_.divuzDocument(), session_.history(), layerId, enabled, why);
  });
}

bool ChannelsAndMasks::setLayerMaskLinked(std::uint64_t layerId, bool linked, std::string* error) {
  return session_.runLayerCommand("Layer Mask link toggle failed.", error, [&](std::string* why) {
    return photodoc::layer_ops::set_mask_linked(*session_.divuzDocument(), session_.history(), layerId, linked, why);
  });
}

// ---- Paint targets, the mask view and Quick Mask ----

int ChannelsAndMasks::activePaintTarget() const {
  // The codes are 2 for an alpha channel, 1 for the layer mask and 0 for neither. The order is the
  // priority: Quick Mask beats a targeted mask, and a targeted mask beats an active alpha row.
  // activeChannelPlane switches on these values.
  if (session_.quickMaskActive()) return 2;
  if (maskTargeted()) return 1;
  return activeAlphaChannelIndex() >= 0 ? 2 : 0;
}

bool ChannelsAndMasks::maskTargeted() const {
  const photodoc::Layer* layer = session_.activeLayer();
  if (!has_mask(layer)) return false;
  // An adjustment layer with a mask reports it as targeted whatever the flag says.
  if (layer->kind() == photodoc::kAdjustmentLayer) return true;
  return maskTargeted_;
}

void ChannelsAndMasks::setMaskTargeted(bool targeted) {
  maskTargeted_ = targeted;
  // Leaving the mask as target also closes its view, while targeting it does not open one.
  if (!targeted) clearMaskView();
}

void ChannelsAndMasks::toggleMaskView(std::uint64_t layerId) {
  // Asking for the layer already viewed turns the view off; 0 stands for no mask view.
  const std::uint64_t wanted = layerId == maskViewLayer_ ? 0 : layerId;
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  // Opening needs a layer that exists and has a mask. Closing skips this test, so a view can still
  // be ended after its mask or layer has gone.
  if (wanted != 0 && (!doc || !has_mask(doc->layers.find(wanted)))) return;
  // Reached with equal values when layerId is 0 and no mask is viewed, where there is nothing to
  // update.
  if (wanted == maskViewLayer_) return;
  maskViewLayer_ = wanted;
  applyMaskView();
}

void ChannelsAndMasks::clearMaskView() {
  // Returning early spares the compositor and the view a needless refresh, as
  // setMaskTargeted(false) calls this each time.
  if (maskViewLayer_ == 0) return;
  maskViewLayer_ = 0;
  applyMaskView();
}

void ChannelsAndMasks::applyMaskView() {
  photodoc::RasterCompositor* compositor = session_.tonal().boundCompositor();
  if (compositor == nullptr) return;
  // An id of 0 is passed on as well, and that is how the mask view is ended.
  compositor->show_mask(maskViewLayer_);
  if (auto view = session_.boundView()) view->divuzDocumentDidChangeStructure();
}

std::int64_t ChannelsAndMasks::quickMaskAlphaIndex() const {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  return doc ? photodoc::quick_mask_channel_index(*doc) : -1;
}

bool ChannelsAndMasks::toggleQuickMask(std::string* error) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return platform::refuse(error, "There is no raster document.");
  photodoc::History& history = session_.history();
  // The direction is read before the command runs, since the command changes the state it depends
  // on and the log line below still needs it.
  const bool entering = !session_.quickMaskActive();
  std::string message;
  const bool ok = entering ? photodoc::selection_ops::enter_quick_mask(*doc, history, &message)
                           : photodoc::selection_ops::exit_quick_mask(*doc, history, &message);
  if (!ok) return platform::refuse(error, message.empty() ? std::string("Quick Mask failed.") : message);
  platform::log(platform::LogLevel::Default, "",
                std::string("[Brenlow][NE-1703] ") + (entering ? "Enter Quick Mask" : "Exit Quick Mask"));
  return true;
}

// Finds the plane that paint and channel edits write to, with its edit reference, its rectangle in
// document coordinates and a layer id. The pointer refers into the document, so it must not be
// kept across changes to the channels or the layer. Null covers a missing target and also an
// active colour plane; the outputs are then left unwritten.
photodoc::Plane8* ChannelsAndMasks::activeChannelPlane(photodoc::EditTarget* ref, photodoc::IRect* rect,
                                                       std::uint64_t* layerId) const {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return nullptr;
  switch (activePaintTarget()) {
    case 2: {
      const std::int64_t index = activeAlphaChannelIndex();
      if (index < 0 || index >= static_cast<std::int64_t>(doc->alpha_channels.size())) return nullptr;
      photodoc::Plane8& plane = doc->alpha_channels[static_cast<std::size_t>(index)].plane;
      if (!plane.has_data()) return nullptr;
      if (ref) *ref = photodoc::make_edit_target(photodoc::kAlphaChannelTarget, static_cast<std::int32_t>(index));
      // An alpha channel spans the whole document and belongs to no layer, so the active layer's
      // id is reported. A mask has bounds of its own, which may start away from 0, 0.
      if (rect) *rect = {0, 0, doc->height, doc->width};
      if (layerId) *layerId = doc->active_layer;
      return &plane;
    }
    case 1: {
      photodoc::Layer* layer = session_.activeLayer();
      if (!has_mask(layer) || !layer->mask->plane.has_data()) return nullptr;
      if (ref) *ref = photodoc::make_edit_target(photodoc::kLayerMaskTarget);
      if (rect) *rect = layer->mask->bounds;
      if (layerId) *layerId = layer->id;
      return &layer->mask->plane;
    }
    default:
      return nullptr;
  }
}

bool ChannelsAndMasks::applyToActiveChannelPlane(const std::string& label,
                                                 const std::function<std::uint8_t(std::uint8_t)>& fn,
                                                 std::string* error) {
  if (!session_.requireDocument(error)) return false;
  // Calling an empty std::function throws, so it is refused before the table is built.
  if (!fn) return platform::refuse(error, "No mapping to apply.");
  photodoc::EditTarget ref = 0;
  std::uint64_t layerId = 0;
  if (activeChannelPlane(&ref, nullptr, &layerId) == nullptr) {
    return platform::refuse(error, "The targeted channel no longer exists.");
  }
  std::uint8_t table[256];
  // The mapping is evaluated once per possible byte value, not once per pixel, so fn must depend
  // on its argument alone. An inversion, 255 - v, gives table[0] = 255 and table[255] = 0.
  for (int v = 0; v < 256; ++v) table[v] = fn(static_cast<std::uint8_t>(v));
  return session_.runLayerCommand("The channel could not be edited.", error, [&](std::string* why) {
    return photodoc::apply_to_active_plane(*session_.divuzDocument(), session_.history(), layerId, ref, table,
                                           label.empty() ? std::string("Channel") : label, true, why);
  });
}

bool ChannelsAndMasks::applyRGBLUTToActiveChannelPlane(const std::uint8_t* table, const std::string& label,
                                                       std::string* error) {
  if (table == nullptr) {
    // The document is checked first so that a missing document gives the same error here as in
    // applyToActiveChannelPlane.
    if (!session_.requireDocument(error)) return false;
    return platform::refuse(error, "No mapping to apply.");
  }
  // The caller must supply 768 readable bytes. They are copied into the lambda, which reads the
  // first 256 of them, as v is at most 255.
  std::array<std::uint8_t, 768> copy;
  std::copy_n(table, copy.size(), copy.begin());
  return applyToActiveChannelPlane(label, [copy](std::uint8_t v) { return copy[v]; }, error);
}

bool ChannelsAndMasks::fillActiveChannelPlaneWithRGB(std::uint32_t rgb, std::int64_t opacity, const std::string& label,
                                                     std::string* error) {
  if (!session_.requireDocument(error)) return false;
  photodoc::EditTarget ref = 0;
  std::uint64_t layerId = 0;
  if (activeChannelPlane(&ref, nullptr, &layerId) == nullptr) {
    return platform::refuse(error, "The targeted channel no longer exists.");
  }
  const auto level = static_cast<std::uint8_t>(std::clamp<std::int64_t>(opacity, 0, 255));
  return session_.runLayerCommand("The channel could not be filled.", error, [&](std::string* why) {
    // A channel holds one value per pixel, so the colour is reduced to its luma before filling.
    // level is the clamped opacity: -5 becomes 0 and 400 becomes 255.
    return photodoc::fill_active_plane_rgb(*session_.divuzDocument(), session_.history(), layerId, ref,
                                           photodoc::luma_u8(rgb), level, label.empty() ? std::string("Fill") : label,
                                           true, why);
  });
}

namespace {

std::uint8_t level(std::int64_t v) { return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255)); }
std::int32_t coordinate(std::int64_t v) {
  // Half the int32 range keeps the difference of two coordinates representable: the largest,
  // 1073741823 minus -1073741824, is 2147483647.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
}

}  // namespace

// Gathers what the bucket and gradient commands need in one step. On failure the error is set and
// out.plane is null, so a caller must stop when this returns false.
bool ChannelsAndMasks::targetForWriting(ChannelTarget& out, std::string* error) const {
  if (!session_.requireDocument(error)) return false;
  out.plane = activeChannelPlane(&out.ref, &out.rect, &out.layerId);
  return out.plane != nullptr || platform::refuse(error, "The targeted channel no longer exists.");
}

bool ChannelsAndMasks::bucketFillOnActiveChannel(std::int64_t x, std::int64_t y, std::int64_t tolerance,
                                                 bool contiguous, bool antiAlias, std::uint32_t rgb,
                                                 std::int64_t opacity, std::string* error) {
  ChannelTarget target;
  if (!targetForWriting(target, error)) return false;
  photodoc::ChannelBucketOptions options;
  // The limits lie one step outside the byte range, so -7 becomes -1 and not 0, and 900 becomes
  // 256 and not 255.
  options.tolerance = static_cast<std::int32_t>(std::clamp<std::int64_t>(tolerance, -1, 256));
  options.contiguous = contiguous;
  options.anti_alias = antiAlias;
  options.value = photodoc::luma_u8(rgb);
  options.opacity = level(opacity);
  return session_.runLayerCommand("Paint Bucket failed.", error, [&](std::string* why) {
    return photodoc::bucket_fill(*session_.divuzDocument(), session_.history(), target.layerId, target.ref,
                                 target.plane, &target.rect, coordinate(x), coordinate(y), options, why);
  });
}

bool ChannelsAndMasks::gradientOnActiveChannel(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                                               bool radial, std::int64_t fromGrey, std::int64_t toGrey,
                                               std::int64_t opacity, bool dither, bool reverse, std::int64_t midpoint,
                                               std::string* error) {
  ChannelTarget target;
  if (!targetForWriting(target, error)) return false;
  return session_.runLayerCommand("Gradient failed.", error, [&](std::string* why) {
    // Points and midpoint are narrowed with coordinate(), greys and opacity with level(), so large
    // 64-bit arguments saturate instead of wrapping.
    return photodoc::channel_gradient(*session_.divuzDocument(), session_.history(), target.layerId, target.ref,
                                      target.plane, &target.rect,
                                      coordinate(x0), coordinate(y0), coordinate(x1), coordinate(y1), radial ? 1 : 0,
                                      level(fromGrey), level(toGrey), level(opacity), dither, reverse,
                                      coordinate(midpoint), why);
  });
}

bool ChannelsAndMasks::gradientOnActiveChannel(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                                               bool radial, const std::vector<WexoGreyStop>& stops,
                                               std::int64_t opacity, bool dither, bool reverse, std::int64_t midpoint,
                                               bool transparency, std::string* error) {
  if (!session_.requireDocument(error)) return false;
  // A ramp needs two ends, so fewer than two stops are refused before the target is looked up.
  if (stops.size() < 2) return platform::refuse(error, "That gradient has no usable ramp.");
  ChannelTarget target;
  if (!targetForWriting(target, error)) return false;
  std::vector<photodoc::GreyStop> grey;
  // Stops are passed on in the order given; no sorting takes place here.
  for (const WexoGreyStop& stop : stops) grey.push_back({stop.offset, stop.grey, stop.alpha});
  return session_.runLayerCommand("Gradient failed.", error, [&](std::string* why) {
    return photodoc::channel_gradient_stops(*session_.divuzDocument(), session_.history(), target.layerId, target.ref,
                                            target.plane, &target.rect,
                                            coordinate(x0), coordinate(y0), coordinate(x1), coordinate(y1),
                                            radial ? 1 : 0, grey.data(), static_cast<int>(grey.size()), level(opacity),
                                            dither, reverse, coordinate(midpoint), transparency, why);
  });
}

bool ChannelsAndMasks::histogramOfActiveChannelPlane(WexoDivuzHistogram& out, std::string* error) const {
  photodoc::IRect rect;
  const photodoc::Plane8* plane = activeChannelPlane(nullptr, &rect, nullptr);
  if (plane == nullptr) return platform::refuse(error, "The targeted channel no longer exists.");
  const photodoc::DivuzDocument& doc = *session_.divuzDocument();
  const photodoc::IRect sel = doc.selection_bounds();
  photodoc::IRect area = rect;
  if (!sel.empty()) {
    // The counted area is the overlap of plane and selection. If they do not meet, an end lies at
    // or before its start, the loops do not run and the zero total below becomes the error.
    area = {std::max(rect.top, sel.top), std::max(rect.left, sel.left), std::min(rect.bottom, sel.bottom),
            std::min(rect.right, sel.right)};
  }
  out = WexoDivuzHistogram{};
  std::uint64_t counts[256] = {};
  for (std::int32_t y = area.top; y < area.bottom; ++y) {
    // Plane rows and columns start at the rectangle's corner, not the document's. For a mask whose
    // top is 10, document row 12 is plane row 2.
    const std::uint8_t* row = plane->row(y - rect.top);
    for (std::int32_t x = area.left; x < area.right; ++x) {
      // The bounds are a rectangle while the selection may be soft or irregular, so each pixel is
      // tested too. A selection value of 128 counts in full and 127 not at all.
      if (!sel.empty() && doc.selection_value_at(y, x) < 128) continue;
      ++counts[row[x - rect.left]];
    }
  }
  const photodoc::HistogramMoments moments = photodoc::histogram_moments(counts);
  // This test comes ahead of the statistics, which have no meaning without a pixel. out has been
  // reset by then, so after this failure it is empty.
  if (moments.total == 0) return platform::refuse(error, "The selection does not touch that channel.");
  for (int v = 0; v < 256; ++v) out.bins[static_cast<std::size_t>(v)] = static_cast<std::uint32_t>(counts[v]);
  out.count = moments.total;
  out.mean = moments.mean();
  out.median = photodoc::histogram_median(counts, moments.total);
  out.stddev = std::sqrt(moments.sample_variance());
  return true;
}

bool ChannelsAndMasks::parseGradientStops(const nlohmann::json& stops, std::vector<WexoGreyStop>* grey,
                                          std::vector<WexoColourStop>* rgb) const {
  // The lists are cleared before the checks, so old stops do not survive. A bad stop later in the
  // array leaves the ones parsed before it, so the lists should be used only when true is
  // returned.
  if (grey) grey->clear();
  if (rgb) rgb->clear();
  if (!stops.is_array() || stops.size() <= 1) return false;
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  std::size_t made = 0;
  for (const nlohmann::json& stop : stops) {
    if (!stop.is_object()) return false;
    const auto offset = stop.find("offset");
    const auto colour = stop.find("rgb");
    if (offset == stop.end() || !offset->is_number() || colour == stop.end() || !colour->is_number()) return false;
    // NaN is replaced first because clamp would let it through. Other offsets are held to the
    // range 0 to 1, so 1.5 becomes 1.
    const double at = std::isnan(offset->get<double>()) ? 0.0 : std::clamp(offset->get<double>(), 0.0, 1.0);
    // Read as an unsigned 32-bit number: out-of-range values wrap, as a
    // number object's unsigned value does.
    const double raw = colour->get<double>();
    // Converting a double beyond the int64 range is undefined, so the bound sits just under 2^63
    // and larger or non-finite values give 0. Inside it the low 32 bits remain: -1 becomes
    // 4294967295 and 4294967301 becomes 5.
    const auto packed = std::isfinite(raw) && std::fabs(raw) < 9.2e18
                            ? static_cast<std::uint32_t>(static_cast<std::int64_t>(raw))
                            : 0u;
    // A stop without a usable alpha is opaque. Given values are clamped and lose their fraction,
    // so 127.9 becomes 127.
    std::uint8_t alpha = 255;
    const auto a = stop.find("alpha");
    if (a != stop.end() && a->is_number() && !std::isnan(a->get<double>())) {
      alpha = static_cast<std::uint8_t>(std::clamp(a->get<double>(), 0.0, 255.0));
    }
    if (grey) grey->push_back({at, photodoc::luma_u8(packed), alpha});
    WexoColourStop c{at, {0, 0, 0, 0}, alpha};
    // The colour is converted for the document's mode and colour table, so parsed stops fit that
    // document. Without a document the four components stay 0, while the grey list is still filled
    // in full.
    if (doc != nullptr) photodoc::plane_color_from_rgb(doc->mode, doc->color_table, packed, c.colour);
    if (rgb) rgb->push_back(c);
    ++made;
  }
  return made >= 2;
}

// Resets the fields without calling the compositor or the view. Rows, alpha indices and layer ids
// of the former document could otherwise select unrelated items in the new one.
void ChannelsAndMasks::documentAdopted() {
  activeChannel_ = -1;
  viewChannels_ = -1;
  viewAlpha_ = -1;
  maskTargeted_ = false;
  maskViewLayer_ = 0;
}

}  // namespace skiabridge
