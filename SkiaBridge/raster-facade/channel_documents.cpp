// Channels moving between documents: the sources Split Channels and
// Calculations read, the gray Background a fresh document is seeded with,
// and the document Merge Channels builds.

#include <algorithm>
#include <memory>

#include "SkiaBridge/raster-facade/WexoDivuzCanvas.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/channel_buffers.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "platform/set_error.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/modes/deep_channel_data.h"

namespace skiabridge {
namespace {

using Buffer = ChannelsAndMasks::ChannelBuffer;
using channel_buffers::pixel_count;

enum class Supplier { Split, Calculations };

// The two suppliers apply different rules. Split accepts the Background when it is the document's
// single root layer, so a Background with one more layer above it yields null. Calculations leaves
// the choice to single_pixel_layer(). Null means there is no source, and the functions below turn
// that into a count of 0 or an empty optional.
const photodoc::PixelLayer* supplying_layer(const photodoc::DivuzDocument* doc, Supplier which) {
  if (doc == nullptr) return nullptr;
  auto& d = const_cast<photodoc::DivuzDocument&>(*doc);
  if (which == Supplier::Calculations) return d.single_pixel_layer();
  const photodoc::PixelLayer* background = d.background_layer();
  return d.layers.roots.size() == 1 ? background : nullptr;
}

// Colour planes are numbered first and alpha channels follow, a numbering source_name and
// source_data share. A layer with 3 planes in a document with 2 alpha channels counts 5: indices 0
// to 2 are colours, 3 and 4 are alphas.
std::int64_t source_count(const photodoc::DivuzDocument* doc, Supplier which) {
  const photodoc::PixelLayer* layer = supplying_layer(doc, which);
  if (layer == nullptr) return 0;
  return static_cast<std::int64_t>(layer->planes.size() + doc->alpha_channels.size());
}

// The modes whose channels have fixed names; a colour plane past them is
// "Channel <position>".
std::size_t fixed_name_count(photodoc::Mode mode) {
  switch (mode) {
    case photodoc::Mode::RGB:
    case photodoc::Mode::Lab: return 3;
    case photodoc::Mode::CMYK: return 4;
    // No index reaches SIZE_MAX, so Multichannel planes skip the "Channel <position>" form and
    // take their names from colourChannelName.
    case photodoc::Mode::Multichannel: return SIZE_MAX;
    default: return 1;
  }
}

// Returns nothing for an index outside the numbering of source_count, which lets source_data use
// this call as its range check. An alpha channel with an empty name still returns a present but
// empty string.
std::optional<std::string> source_name(const photodoc::DivuzDocument* doc, Supplier which, std::int64_t index) {
  const photodoc::PixelLayer* layer = supplying_layer(doc, which);
  if (layer == nullptr || index < 0) return std::nullopt;
  const auto colours = static_cast<std::int64_t>(layer->planes.size());
  if (index < colours) {
    // Without this test a fourth plane in an RGB document would reach colourChannelName, find no
    // table entry and come back as "Channel 1". Here index 3 becomes "Channel 4".
    if (static_cast<std::size_t>(index) >= fixed_name_count(doc->mode)) return "Channel " + std::to_string(index + 1);
    return ChannelsAndMasks::colourChannelName(*doc, colours, index);
  }
  const auto alpha = static_cast<std::size_t>(index - colours);
  if (alpha >= doc->alpha_channels.size()) return std::nullopt;
  return doc->alpha_channels[alpha].name;
}

std::optional<Buffer> source_data(const photodoc::DivuzDocument* doc, Supplier which, std::int64_t index,
                                  std::string* name) {
  const photodoc::PixelLayer* layer = supplying_layer(doc, which);
  const std::optional<std::string> title = source_name(doc, which, index);
  // A missing title means the index is out of range, so this line must stay ahead of the two
  // vector lookups below.
  if (layer == nullptr || !title) return std::nullopt;
  const auto colours = static_cast<std::int64_t>(layer->planes.size());
  const photodoc::Plane8& plane = index < colours ? layer->planes[static_cast<std::size_t>(index)]
                                                  : doc->alpha_channels[static_cast<std::size_t>(index - colours)].plane;
  if (!plane.has_data()) return std::nullopt;
  // A colour plane is positioned by its layer's top left corner, which need not be the document's.
  // Alpha planes are placed at 0, 0.
  Buffer out = index < colours ? channel_buffers::placed_plane(*doc, plane, layer->bounds.top, layer->bounds.left, false)
                               : channel_buffers::placed_plane(*doc, plane, 0, 0, false);
  // The name is written on success alone, so a caller's string is untouched after a failure. An
  // unnamed alpha channel is reported as "Channel".
  if (name) *name = title->empty() ? std::string("Channel") : *title;
  return out;
}

std::optional<Buffer> source_deep_data(const photodoc::DivuzDocument* doc, Supplier which, std::int64_t index,
                                       std::string* name) {
  const photodoc::PixelLayer* layer = supplying_layer(doc, which);
  // Deep data exists here for 16-bit documents; other depths return nothing, and the caller has
  // source_data for the 8-bit form. The INT32_MAX test keeps the cast to int below from changing
  // the index.
  if (layer == nullptr || doc->depth != 16 || index < 0 || index > INT32_MAX) return std::nullopt;
  const std::vector<std::uint16_t> values = photodoc::channel_values16(*doc, *layer, static_cast<int>(index));
  // The index is not compared with the channel count in this function, so an empty result is what
  // signals failure.
  if (values.empty()) return std::nullopt;
  if (name) {
    const std::optional<std::string> title = source_name(doc, which, index);
    *name = title && !title->empty() ? *title : std::string("Channel");
  }
  return channel_buffers::bytes_of(values);
}

// The checks the two gray writes share; the Background on success.
photodoc::PixelLayer* gray_background_target(RasterSession& session, std::size_t bytes, std::string* error) {
  photodoc::DivuzDocument* doc = session.divuzDocument();
  if (doc == nullptr) {
    platform::set_error(error, "There is no raster document.");
    return nullptr;
  }
  // Seeding clears the History, so a document with steps to undo would lose them.
  if (session.history().open || !session.history().steps.empty()) {
    platform::set_error(error, "Only a document without History steps can take channel data.");
    return nullptr;
  }
  photodoc::PixelLayer* background = doc->background_layer();
  // The test for an empty plane list is what lets setGrayBackgroundData take planes[0] without a
  // check of its own.
  if (background == nullptr || background->planes.empty()) {
    platform::set_error(error, "The document has no Background.");
    return nullptr;
  }
  // One byte per pixel is the minimum, and a longer buffer is accepted with its tail ignored. A
  // document of 100 by 50 pixels needs 5000 bytes.
  if (bytes < pixel_count(*doc) * 1) {
    platform::set_error(error, "The channel data does not match the document size.");
    return nullptr;
  }
  return background;
}

// The common end of both gray writes, called after the pixels are in place so that the view and
// the session's listeners see the new content.
void seeded(RasterSession& session) {
  session.history().clear();
  // Written after clear(), so -1 stands whatever clear() leaves in the field.
  // mergeChannelsFromData sets the same value after it adopts its document.
  session.history().saved_position = -1;
  std::shared_ptr<WexoDivuzCanvas> view = session.boundView();
  // The view is told just when it shows this session's document, while the session's own
  // notification goes out either way.
  if (session.canvasShowsDocument(view)) view->divuzDocumentDidChangeStructure();
  session.notify();
}

// A document mode together with the number of source planes a merge into it takes.
struct MergeTarget {
  photodoc::Mode mode;
  std::size_t sources;
};

// Codes without a case, 3 among them, fall to RGB with three sources. Multichannel takes as many
// planes as were given, so five planes with code 6 ask for five.
MergeTarget merge_target(std::int64_t mode, std::size_t given) {
  switch (mode) {
    case 0: return {photodoc::Mode::Bitmap, 1};
    case 1: return {photodoc::Mode::Grayscale, 1};
    case 2: return {photodoc::Mode::Indexed, 1};
    case 4: return {photodoc::Mode::CMYK, 4};
    case 5: return {photodoc::Mode::Lab, 3};
    case 6: return {photodoc::Mode::Multichannel, given};
    default: return {photodoc::Mode::RGB, 3};
  }
}

// Supplies the mode word for the refusal text, as in "CMYK needs 4 source channels." Its default
// matches the RGB default of merge_target.
const char* merge_mode_name(photodoc::Mode mode) {
  switch (mode) {
    case photodoc::Mode::Bitmap: return "Bitmap";
    case photodoc::Mode::Grayscale: return "Grayscale";
    case photodoc::Mode::Indexed: return "Indexed";
    case photodoc::Mode::CMYK: return "CMYK";
    case photodoc::Mode::Lab: return "Lab";
    case photodoc::Mode::Multichannel: return "Multichannel";
    default: return "RGB";
  }
}

}  // namespace

// The split methods and the calculate methods below differ in the Supplier they pass. The
// session's document is looked up on each call, so an index holds for as long as that document
// keeps its layers and channels.
std::int64_t ChannelsAndMasks::splitChannelCount() const {
  return source_count(session_.divuzDocument(), Supplier::Split);
}
std::optional<Buffer> ChannelsAndMasks::splitChannelData(std::int64_t index, std::string* name) const {
  return source_data(session_.divuzDocument(), Supplier::Split, index, name);
}
std::optional<std::string> ChannelsAndMasks::splitChannelName(std::int64_t index) const {
  return source_name(session_.divuzDocument(), Supplier::Split, index);
}
std::optional<Buffer> ChannelsAndMasks::splitChannelDeepData(std::int64_t index, std::string* name) const {
  return source_deep_data(session_.divuzDocument(), Supplier::Split, index, name);
}
std::int64_t ChannelsAndMasks::calculateChannelCount() const {
  return source_count(session_.divuzDocument(), Supplier::Calculations);
}
std::optional<Buffer> ChannelsAndMasks::calculateChannelData(std::int64_t index, std::string* name) const {
  return source_data(session_.divuzDocument(), Supplier::Calculations, index, name);
}
std::optional<std::string> ChannelsAndMasks::calculateChannelName(std::int64_t index) const {
  return source_name(session_.divuzDocument(), Supplier::Calculations, index);
}
std::optional<Buffer> ChannelsAndMasks::calculateChannelDeepData(std::int64_t index, std::string* name) const {
  return source_deep_data(session_.divuzDocument(), Supplier::Calculations, index, name);
}

bool ChannelsAndMasks::setGrayBackgroundData(const ChannelBuffer& data, std::string* error) {
  photodoc::PixelLayer* background = gray_background_target(session_, data.size(), error);
  if (background == nullptr) return false;
  const photodoc::DivuzDocument& doc = *session_.divuzDocument();
  // The gray values go into the first plane; further planes of the Background, if there are any,
  // stay as they were.
  photodoc::Plane8& plane = background->planes[0];
  // The smaller of the plane and document sizes bounds the copy, so neither the plane nor the
  // checked buffer is overrun if the two differ.
  const std::int32_t rows = std::min(plane.rows, doc.height);
  const auto cols = static_cast<std::size_t>(std::min(plane.cols, doc.width));
  // Source rows are spaced by the document width, not by the copied width. With a document 100
  // wide and a plane 80 wide, row 2 starts at byte 200 and 80 bytes are copied.
  for (std::int32_t r = 0; r < rows; ++r)
    std::copy_n(data.data() + static_cast<std::size_t>(r) * doc.width, cols, plane.row(r));
  // A Background with deep planes would otherwise keep its former 16-bit samples beside the new
  // 8-bit ones, so they are rebuilt over the whole plane.
  if (background->has_deep_planes()) background->deep_from_proxy({0, 0, plane.rows, plane.cols});
  seeded(session_);
  return true;
}

bool ChannelsAndMasks::setGrayBackgroundDeepData(const ChannelBuffer& data, std::string* error) {
  // Twice the bytes of the 8-bit form: the shared check takes half.
  if (gray_background_target(session_, data.size() / 2, error) == nullptr) return false;
  photodoc::DivuzDocument& doc = *session_.divuzDocument();
  std::string why;
  // A failure returns before seeded(), so the History is not cleared and nobody is notified.
  if (!photodoc::set_background_deep_planes(doc, {channel_buffers::words_of(data, pixel_count(doc))}, &why)) {
    platform::set_error(error, why);
    return false;
  }
  seeded(session_);
  return true;
}

// The new document is built on its own and handed to the session near the end, so a refusal along
// the way leaves the open document in place.
bool ChannelsAndMasks::mergeChannelsFromData(const std::vector<ChannelBuffer>& planes,
                                             const std::vector<ChannelBuffer>* deepPlanes, std::int64_t mode,
                                             std::int64_t rows, std::int64_t cols, double dpi, std::string* error) {
  const MergeTarget target = merge_target(mode, planes.size());
  // Zero needs its own test: Multichannel with no planes asks for 0 and has 0, which would pass
  // the comparison.
  if (static_cast<std::int32_t>(planes.size()) != static_cast<std::int32_t>(target.sources) || target.sources == 0)
    return platform::refuse(error, std::string(merge_mode_name(target.mode)) + " needs " +
                                       std::to_string(target.sources) + " source channels.");
  if (rows < 1 || cols < 1 || rows > INT32_MAX || cols > INT32_MAX)
    return platform::refuse(error, "The channels have no size.");
  // Both factors are widened before the product, since two valid int32 sizes can overflow 32 bits:
  // 50000 by 50000 is 2500000000.
  const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
  // Buffers may be longer than needed, but a shorter one would be read past its end by the row
  // copy below.
  for (const ChannelBuffer& p : planes)
    if (p.size() < count) return platform::refuse(error, "The source channels are not all the same size.");
  if (deepPlanes) {
    if (deepPlanes->size() != target.sources)
      return platform::refuse(error, "The 16-bit source channels do not match the target mode.");
    for (const ChannelBuffer& p : *deepPlanes)
      if (p.size() < count * 2) return platform::refuse(error, "A 16-bit source channel does not match the document size.");
  }
  std::unique_ptr<photodoc::DivuzDocument> doc = photodoc::DivuzDocument::create(
      target.mode, static_cast<std::int32_t>(rows), static_cast<std::int32_t>(cols), false, dpi <= 0 ? 72 : dpi);
  if (!doc) return platform::refuse(error, "The merged document could not be allocated.");
  photodoc::PixelLayer* background = doc->background_layer();
  if (background == nullptr) return platform::refuse(error, "The merged document has no Background.");
  // The created Background may hold fewer planes than the merge needs, as Multichannel takes its
  // count from the caller. Added planes have the full document size, so the copy below overwrites
  // their whole content.
  while (background->planes.size() < target.sources) {
    photodoc::Plane8 plane = photodoc::Plane8::allocate(static_cast<std::int32_t>(rows), static_cast<std::int32_t>(cols));
    if (!plane.has_data()) return platform::refuse(error, "A channel plane could not be allocated.");
    background->planes.push_back(std::move(plane));
  }
  // The loop above changes the plane list directly, so the cache is refreshed once the list has
  // its final length.
  background->refresh_plane_cache();
  for (std::size_t k = 0; k < target.sources; ++k) {
    photodoc::Plane8& plane = background->planes[k];
    const auto width = static_cast<std::size_t>(std::min<std::int64_t>(cols, plane.cols));
    for (std::int32_t r = 0; r < plane.rows && r < rows; ++r)
      std::copy_n(planes[k].data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(cols), width,
                  plane.row(r));
  }
  // The byte sizes were checked against count * 2 before the document was created, so words_of can
  // read count samples from each buffer here.
  if (deepPlanes) {
    std::vector<std::vector<std::uint16_t>> words;
    for (const ChannelBuffer& p : *deepPlanes) words.push_back(channel_buffers::words_of(p, count));
    std::string why;
    if (!photodoc::set_background_deep_planes(*doc, words, &why)) return platform::refuse(error, why);
  }
  std::string why;
  if (!doc->validate(&why))
    return platform::refuse(error, why.empty() ? std::string("The merged document is not valid.") : why);
  // An active_layer of 0 is taken as unset, and the last root layer is chosen so that the session
  // starts with a layer to work on.
  if (doc->active_layer == 0 && !doc->layers.roots.empty()) doc->active_layer = doc->layers.roots.back()->id;
  // The checks that can refuse lie above this line, so the session receives a document that has
  // passed validate().
  session_.adoptDocument(doc);
  session_.history().saved_position = -1;
  return true;
}

}  // namespace skiabridge
