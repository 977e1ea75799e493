/*
 * Turns a decoded image source into a layered document. import_image_source checks the size and
 * pixel budget before decoding, then takes one of three roads: frames as layers, a 16-bit HDR
 * rendition, or a banded decode through ImportSink. The sink picks a builder from the first shape
 * it sees and converts copied bands on pool threads, so it must wait for them before the document
 * is finished. Orientation comes last, on the finished planes, followed by the hidden gain-map
 * layer when no HDR rendition was used.
 */
#include "raster-formats/assembly/system_import.h"

#include <array>
#include <cstring>
#include <new>

#include "platform/numbers.h"
#include "platform/perf_log.h"
#include "platform/worker_pool.h"
#include "raster-decode/decode_limits.h"
#include "raster-decode/image_properties.h"
#include "raster-decode/image_drawing.h"
#include "raster-formats/assembly/document_assembly.h"

namespace photodoc {

namespace {

constexpr int kRowsPerBand = 16;

// Goes through double, which is exact for integers up to 2^53, far above the sizes and counts
// logged here.
std::string text(std::int64_t v) { return platform::format_shortest(static_cast<double>(v)); }

// A still PNG or WebP matches too; import_image_source also asks for at least two images. Several
// images in another type are not frames, and only the first is opened.
bool is_animated_type(const std::string& type) {
  return type == "com.compuserve.gif" || type == "public.png" || type == "org.webmproject.webp";
}

// Zero counts as absent: an unclamped delay of 0 followed by a clamped 0.1 gives 0.1. The result
// is 0 when no value is positive.
double first_positive(std::initializer_list<std::optional<double>> values) {
  for (const std::optional<double>& v : values) {
    if (v && *v > 0) return *v;
  }
  return 0;
}

// Decodes each frame into a document of its own and moves its layer into the first frame's
// document. A failure on the first frame fails the import, while a later one ends the loop and
// keeps the frames gathered so far.
std::unique_ptr<DivuzDocument> import_animation(ImageSource* source, std::string* error) {
  const double resolution = image_resolution(*source, 0);
  std::unique_ptr<DivuzDocument> result;
  const int count = source->image_count();
  for (int i = 0; i < count; ++i) {
    DecodedImage frame;
    std::string why;
    if (!source->decode(i, &frame, &why)) {
      if (result) break;
      set_error(error, why.empty() ? "The first frame of the animation could not be decoded." : why);
      return nullptr;
    }
    std::string frame_error;
    std::unique_ptr<DivuzDocument> doc = document_from_image(frame, false, &frame_error, nullptr, nullptr, resolution);
    PixelLayer* layer = doc ? doc->active_pixel_layer() : nullptr;
    if (!layer) {
      if (result) break;
      set_error(error, frame_error);
      return nullptr;
    }
    // Frames are to be stacked, so none of them stays a Background.
    layer->background = false;
    layer->name = "Frame " + text(i + 1);
    ImageProperties p;
    if (source->properties(i, &p)) {
      layer->frameDelay = first_positive({p.gif_delay.unclamped, p.gif_delay.clamped, p.apng_delay.unclamped,
                                          p.apng_delay.clamped, p.webp_delay.unclamped, p.webp_delay.clamped});
    }
    if (!result) {
      result = std::move(doc);
      continue;
    }
    std::unique_ptr<Layer> taken = doc->layers.take(layer->id);
    if (!taken) break;
    // This id was given out by the frame's own document and could clash with one in result. The id
    // that insert returns is the one to use from here on.
    taken->id = 0;
    const std::uint64_t id = result->layers.insert(taken, 0, -1);
    if (id == 0) break;
    result->active_layer = id;
  }
  platform::perf_log("open:   animated source → " + text(result->layers.count()) + " frame layer(s)");
  return result;
}

// The gain map that rides along the image, kept as a hidden layer.
void add_gain_map_layer(DivuzDocument& doc, const ImageSource& source, int index, int orientation) {
  AuxiliaryImage aux;
  if (!source.gain_map(index, &aux)) return;
  constexpr std::uint32_t kL008 = 0x4C303038;  // 'L008'
  // Only one byte per pixel is accepted, and the data must hold full rows including padding: 100 x
  // 50 with 128 bytes per row needs 6400 bytes. The row copies below rely on this.
  if (aux.width < 1 || aux.height < 1 || aux.bytes_per_row < aux.width || aux.width > kMaxDocumentWidth ||
      aux.height > kMaxDocumentHeight || (aux.pixel_format != 0 && aux.pixel_format != kL008) ||
      static_cast<std::uint64_t>(aux.data.size()) <
          static_cast<std::uint64_t>(aux.height) * static_cast<std::uint64_t>(aux.bytes_per_row)) {
    return;
  }
  Plane8 plane = Plane8::allocate(static_cast<std::int32_t>(aux.height), static_cast<std::int32_t>(aux.width));
  if (!plane.has_data()) return;
  for (std::int64_t y = 0; y < aux.height; ++y) {
    // Copies only the width, which leaves the row padding behind.
    std::memcpy(plane.row(static_cast<std::int32_t>(y)), aux.data.data() + y * aux.bytes_per_row,
                static_cast<std::size_t>(aux.width));
  }
  if (orientation >= 2 && orientation <= 8) {
    plane = orient_plane(plane, orientation);
    if (!plane.has_data()) return;
  }
  auto layer = std::make_unique<PixelLayer>();
  layer->bounds = {0, 0, plane.rows, plane.cols};
  // The layer needs as many planes as the document has colours, so an RGB document gets the same
  // gray plane three times. The last pass moves the plane instead of cloning it.
  const int copies = doc.mode == Mode::Grayscale ? 1 : 3;
  for (int k = 0; k < copies; ++k) {
    layer->planes.push_back(k + 1 < copies ? plane.clone() : std::move(plane));
    if (!layer->planes.back().has_data()) return;
  }
  layer->name = "Gain map";
  layer->visible = false;
  // Read now, because the insert below moves the layer away.
  const std::int32_t w = layer->bounds.right, h = layer->bounds.bottom;
  if (doc.layers.insert(std::unique_ptr<Layer>(std::move(layer)), 0, -1) != 0) {
    platform::perf_log("open:   gain map kept as hidden layer (" + text(w) + " x " + text(h) + ")");
  }
}

// Walks the output and fetches the source sample for each position. Strides count samples, not
// bytes, and src and dst must not overlap. Orientations 5 to 8 exchange rows and columns, so the
// caller must size dst for that.
template <typename Sample>
void orient_rows(const Sample* src, std::size_t src_stride, Sample* dst, std::size_t dst_stride, int rows, int cols,
                 int orientation) {
  const int out_rows = orientation >= 5 ? cols : rows;
  const int out_cols = orientation >= 5 ? rows : cols;
  const int R = rows, C = cols;
  // Blocks keep the transposing orientations within the cache.
  constexpr int kBlock = 64;
  // Splits by output rows, so no two tasks write the same row. 130 output rows make (130 + 63) /
  // 64 = 3 blocks, the last holding rows 128 and 129.
  platform::parallel_for(0, (out_rows + kBlock - 1) / kBlock, [&](int b0, int b1) {
    for (int bi = b0; bi < b1; ++bi) {
      const int i0 = bi * kBlock, i1 = std::min(out_rows, i0 + kBlock);
      for (int j0 = 0; j0 < out_cols; j0 += kBlock) {
        const int j1 = std::min(out_cols, j0 + kBlock);
        for (int i = i0; i < i1; ++i) {
          Sample* d = dst + static_cast<std::size_t>(i) * dst_stride;
          for (int j = j0; j < j1; ++j) {
            int r = i, c = j;
            // The numbers are the EXIF orientations. With 6, a source of 2 rows by 3 columns
            // becomes 3 by 2, and output (0, 0) comes from source (1, 0): the bottom left corner
            // moves to the top left.
            switch (orientation) {
              case 2: c = C - 1 - j; break;
              case 3: r = R - 1 - i, c = C - 1 - j; break;
              case 4: r = R - 1 - i; break;
              case 5: r = j, c = i; break;
              case 6: r = R - 1 - j, c = i; break;
              case 7: r = R - 1 - j, c = C - 1 - i; break;
              case 8: r = j, c = C - 1 - i; break;
              default: break;
            }
            d[j] = src[static_cast<std::size_t>(r) * src_stride + static_cast<std::size_t>(c)];
          }
        }
      }
    }
  });
}

}  // namespace

// Takes the horizontal value only; orient_document puts the vertical one in its place after a
// quarter turn. Missing or unusable values give 72.
double image_resolution(const ImageSource& source, int index) {
  ImageProperties p;
  if (source.properties(index, &p) && p.dpi_width && usable_resolution(*p.dpi_width)) return *p.dpi_width;
  return 72.0;
}

// Float samples count as deep whatever their size, since 8 bits would lose their precision.
bool image_is_deep(const DecodedImage& image) { return image.bits_per_component > 8 || image.float_components; }

// Decides whether a document opened from a file is tagged. Properties that cannot be read count as
// no profile.
bool source_names_profile(const ImageSource& source, int index) {
  ImageProperties p;
  return source.properties(index, &p) && p.names_profile;
}

// A null space gives an empty profile, which leaves the document untagged.
std::vector<std::uint8_t> color_space_icc(const ImageColorSpaceRef& space) {
  return space ? space->icc : std::vector<std::uint8_t>();
}

// Returns a new plane in any case, a plain clone when there is nothing to turn. An empty plane
// means failure, so callers test has_data() before using the result.
Plane8 orient_plane(const Plane8& plane, int orientation) {
  if (orientation < 2 || orientation > 8) return plane.clone();
  const bool swap = orientation >= 5;
  Plane8 out = Plane8::allocate(swap ? plane.cols : plane.rows, swap ? plane.rows : plane.cols, 0, plane.channels);
  if (!out.has_data() || !plane.has_data()) return Plane8();
  orient_rows(plane.data, static_cast<std::size_t>(plane.stride), out.data, static_cast<std::size_t>(out.stride),
              plane.rows, plane.cols, orientation);
  return out;
}

Plane16 orient_plane16(const Plane16& plane, int orientation) {
  if (orientation < 2 || orientation > 8) return plane.clone();
  const bool swap = orientation >= 5;
  Plane16 out = Plane16::allocate(swap ? plane.cols : plane.rows, swap ? plane.rows : plane.cols);
  if (!out.has_data() || !plane.has_data()) return Plane16();
  // The 16-bit planes are addressed with cols as the stride, as their rows follow each other
  // without padding.
  orient_rows(plane.data, static_cast<std::size_t>(plane.cols), out.data, static_cast<std::size_t>(out.cols),
              plane.rows, plane.cols, orientation);
  return out;
}

std::vector<std::uint8_t> orient_rgba(const std::uint8_t* rgba, int rows, int cols, int orientation) {
  // Moving four bytes as one unit keeps the channels of a pixel together, and lets the strides
  // below count pixels.
  struct Pixel {
    std::uint8_t bytes[4];
  };
  std::vector<std::uint8_t> out;
  const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
  if (!rgba || rows < 1 || cols < 1) return out;
  out.resize(count * 4);
  if (orientation < 2 || orientation > 8) {
    std::memcpy(out.data(), rgba, count * 4);
    return out;
  }
  const bool swap = orientation >= 5;
  orient_rows(reinterpret_cast<const Pixel*>(rgba), static_cast<std::size_t>(cols),
              reinterpret_cast<Pixel*>(out.data()), static_cast<std::size_t>(swap ? rows : cols), rows, cols,
              orientation);
  return out;
}

// Turns a document made of this one layer, along with its alpha channels and 16-bit twins. All new
// planes are built before the first is stored, so a false return leaves document and layer as they
// were. Orientation 1 and values out of range succeed without change.
bool orient_document(DivuzDocument& doc, PixelLayer& layer, int orientation, std::optional<double> dpi_height) {
  if (orientation < 2 || orientation > 8) return true;
  const bool swap = orientation >= 5;
  // A quarter turn makes the old height the new width, so it has to fit the width limit.
  if (swap && doc.height > kMaxDocumentWidth) return false;
  std::vector<Plane8> planes;
  for (const Plane8& p : layer.planes) {
    planes.push_back(orient_plane(p, orientation));
    if (!planes.back().has_data()) return false;
  }
  std::optional<Plane8> alpha;
  if (layer.alpha && layer.alpha->has_data()) {
    alpha = orient_plane(*layer.alpha, orientation);
    if (!alpha->has_data()) return false;
  }
  std::vector<Plane8> channels;
  for (const AlphaChannel& channel : doc.alpha_channels) {
    channels.push_back(orient_plane(channel.plane, orientation));
    if (!channels.back().has_data()) return false;
  }
  std::vector<Plane16> twins;
  std::optional<Plane16> twin_alpha;
  // The 16-bit planes must turn together with the 8-bit ones, or the two would no longer show the
  // same picture.
  if (layer.has_deep_planes()) {
    for (const Plane16& p : layer.deep_planes) {
      twins.push_back(orient_plane16(p, orientation));
      if (!twins.back().has_data()) return false;
    }
    if (layer.deep_alpha && layer.deep_alpha->has_data()) {
      twin_alpha = orient_plane16(*layer.deep_alpha, orientation);
      if (!twin_alpha->has_data()) return false;
    }
  }
  layer.planes = std::move(planes);
  layer.alpha = std::move(alpha);
  for (std::size_t i = 0; i < channels.size(); ++i) doc.alpha_channels[i].plane = std::move(channels[i]);
  if (!twins.empty()) {
    layer.deep_planes = std::move(twins);
    layer.deep_alpha = std::move(twin_alpha);
  }
  if (swap) {
    std::swap(doc.width, doc.height);
    // After a quarter turn the file's vertical resolution runs horizontally: an image of 300 by
    // 150 dpi ends with 150.
    if (dpi_height && usable_resolution(*dpi_height)) doc.dpi = *dpi_height;
  }
  // Uses the exchanged size, so it has to follow the swap above.
  layer.bounds = {0, 0, doc.height, doc.width};
  // Has to come after the new planes are in place, as the layer's cache was made from the old
  // ones.
  layer.refresh_plane_cache();
  return true;
}

namespace {

// The 16-bit document of a deep gray or RGB image, drawn in the image's space.
class DeepBuilder final : public BandedDocumentBuilder {
 public:
  DeepBuilder(ImageColorSpaceRef space, bool gray, double resolution)
      : space_(std::move(space)), gray_(gray), resolution_(resolution) {}

  // A refusal leaves no message, because it is not final: ImportSink falls back to an 8-bit
  // builder, and deep_document_from_image returns null.
  bool begin(const DecodedImage& shape, std::string* /*error*/) override {
    if (!space_ || !image_size_supported(shape.width, shape.height)) return false;
    alpha_ = shape.has_alpha();
    // Gray with alpha: only 16-bit integer samples are taken.
    if (gray_ && alpha_ && (shape.float_components || shape.bits_per_component != 16)) return false;
    // Scene-linear float data cannot be held in 16-bit integers: it is drawn in sRGB instead.
    to_srgb_ = space_->extended_range && shape.float_components;
    // This choice also decides the profile: icc() reports the drawn space, and converted()
    // compares it with the image's own.
    drawn_ = to_srgb_ ? (gray_ ? gray_gamma22_color_space() : srgb_color_space()) : space_;
    h_ = shape.height;
    w_ = shape.width;
    for (int k = 0; k < (gray_ ? 1 : 3); ++k) {
      planes_.push_back(Plane16::allocate(h_, w_));
      if (!planes_.back().has_data()) return false;
    }
    if (alpha_) {
      alpha_plane_ = Plane16::allocate(h_, w_);
      if (!alpha_plane_->has_data()) return false;
    }
    // Premultiplied samples are left out because the planes hold colour that is not multiplied by
    // alpha; they go through draw_deep_row instead. Float input never qualifies, so a straight
    // copy never needs the sRGB detour.
    straight16_ = shape.bits_per_component == 16 && !shape.float_components &&
                  shape.alpha != AlphaInfo::Premultiplied &&
                  shape.color_components == static_cast<int>(planes_.size());
    return true;
  }

  // Bands may be converted at the same time on different threads. That works because each writes
  // only its own rows, starting at first_row, and the members it reads were fixed in begin().
  void convert(int first_row, const DecodedImage& band) override {
    if (straight16_) {
      // Straight 16-bit samples in the image's own space: split them as they are.
      const int comps = band.components();
      platform::parallel_for(0, band.height, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
          const auto* src = reinterpret_cast<const std::uint16_t*>(band.row(i));
          for (std::size_t k = 0; k < planes_.size(); ++k) {
            std::uint16_t* d = planes_[k].row(first_row + i);
            // Samples are interleaved: with four components, pixel 2 has its red at index 8 and
            // its alpha at 11.
            for (int x = 0; x < w_; ++x) d[x] = src[static_cast<std::size_t>(x) * comps + k];
          }
          if (alpha_plane_) {
            std::uint16_t* a = alpha_plane_->row(first_row + i);
            for (int x = 0; x < w_; ++x) a[x] = src[static_cast<std::size_t>(x) * comps + comps - 1];
          }
        }
      }, kRowsPerBand);
      return;
    }
    const bool four = !gray_ || alpha_;  // gray with alpha is drawn as colour and its first sample kept
    platform::parallel_for(0, band.height, [&](int begin, int end) {
      std::vector<std::uint16_t> row;
      // The allocation is caught inside the task so that no exception leaves a pool thread. The
      // noted failure makes finish() return null.
      try {
        row.resize(static_cast<std::size_t>(w_) * (four ? 4 : 1));
      } catch (const std::bad_alloc&) {
        note_out_of_memory();
        return;
      }
      for (int i = begin; i < end; ++i) {
        const int y = first_row + i;
        draw_deep_row(band, i, !four, to_srgb_, row.data());
        if (!four) {
          // A gray row is one 16-bit sample per pixel, hence two bytes for each column.
          std::memcpy(planes_[0].row(y), row.data(), static_cast<std::size_t>(w_) * 2);
          continue;
        }
        for (std::size_t k = 0; k < planes_.size(); ++k) {
          std::uint16_t* d = planes_[k].row(y);
          for (int x = 0; x < w_; ++x) d[x] = row[4 * std::size_t(x) + k];
        }
        if (alpha_plane_) {
          std::uint16_t* a = alpha_plane_->row(y);
          for (int x = 0; x < w_; ++x) a[x] = row[4 * std::size_t(x) + 3];
        }
      }
    }, kRowsPerBand);
  }

  // Moves the planes out, so it can be called once only, and not before all conversions have
  // ended.
  std::unique_ptr<DivuzDocument> finish() override {
    if (ran_out_of_memory()) return nullptr;
    return make_single_layer_document16(gray_ ? Mode::Grayscale : Mode::RGB, h_, w_, std::move(planes_),
                                        std::move(alpha_plane_), resolution_);
  }

  // The profile of the space the samples were drawn in.
  std::vector<std::uint8_t> icc() const { return color_space_icc(drawn_); }
  // The samples were drawn into another space than the image's own.
  bool converted() const { return drawn_ != space_; }

 private:
  ImageColorSpaceRef space_, drawn_;
  bool gray_, alpha_ = false, to_srgb_ = false, straight16_ = false;
  double resolution_;
  std::int32_t h_ = 0, w_ = 0;
  std::vector<Plane16> planes_;
  std::optional<Plane16> alpha_plane_;
};

void log_deep_document(const DivuzDocument& doc, int bits) {
  if (doc.icc_profile.empty()) {
    platform::perf_log("open:   16-bit decode without a profile of the file's own — the document opens untagged");
  }
  platform::perf_log("open:   deep decode: " + text(bits) + " bpc source → depth 16, " +
           text(static_cast<std::int64_t>(doc.icc_profile.size())) + " byte profile");
}

// Chooses the builder from the decoded image's shape (the deep road first,
// then by colour model) and feeds it the rows as they are decoded.
class ImportSink final : public RowSink {
 public:
  // Keeps a reference to the source, which must outlive the sink: finish() still asks it about the
  // profile.
  ImportSink(const ImageSource& source, int index, bool file_open, double resolution)
      : source_(source), index_(index), file_open_(file_open), resolution_(resolution) {}

  bool begin(const DecodedImage& shape) override {
    try {
      return start(shape);
    } catch (const std::bad_alloc&) {
      // Dropping the builder makes started() false, which tells import_image_source that the image
      // was refused. deep_ points into the builder and has to be cleared with it.
      builder_.reset();
      deep_ = nullptr;
      error = kNotEnoughMemory;
      return false;
    }
  }

  // Converts each band on a pool thread while the decoder goes on with the
  // next ones. Two bands may be in flight (they fill disjoint rows), so a
  // conversion held up by page faults or a busy pool does not stop the
  // decoder at once. The decoder reuses its band memory: bands are copied.
  // The decoder calls in from its own frames, so nothing may leave here: a
  // band that cannot be copied or handed over marks the import out of
  // memory and the rest are passed over.
  void rows(int first_row, const DecodedImage& band) override {
    if (!builder_ || out_of_memory_) return;
    // The whole band is copied with its row padding, so that the band's row offsets stay valid in
    // the copy.
    const std::size_t bytes = band.bytes_per_row * static_cast<std::size_t>(band.height);
    Pending& slot = pending_[next_pending_];
    // The two slots take turns, so the third band waits for the first one's conversion.
    next_pending_ = (next_pending_ + 1) % pending_.size();
    // The earlier task still reads this slot's storage and band, so neither may be touched before
    // it ends.
    slot.conversion.wait();
    try {
      if (slot.storage.size() < bytes) slot.storage.resize(bytes);
      std::memcpy(slot.storage.data(), band.data(), bytes);
      slot.band = band.shape();
      // The copied shape is pointed at the slot's storage; the decoder may overwrite its own band
      // as soon as this call returns.
      slot.band.view = slot.storage.data();
      slot.conversion = platform::PoolTask([this, &slot, first_row] { builder_->convert(first_row, slot.band); });
    } catch (const std::bad_alloc&) {
      out_of_memory_ = true;
    }
  }

  // The tasks hold pointers to this sink and its slots. Without the wait, a failed decode could
  // destroy both while a conversion is still running.
  ~ImportSink() override { wait_for_conversion(); }

  // The document once every row has arrived; null when the builder refused
  // the image (then `error` holds its sentence).
  std::unique_ptr<DivuzDocument> finish() {
    // The builder gives its planes away in finish(), so the last bands must be written first.
    wait_for_conversion();
    if (!builder_) return nullptr;
    // Covers both places where memory can run out: copying or handing over a band, and the
    // conversion itself. A document with missing rows is not returned.
    if (out_of_memory_ || builder_->ran_out_of_memory()) {
      error = kNotEnoughMemory;
      return nullptr;
    }
    std::unique_ptr<DivuzDocument> doc = builder_->finish();
    if (!doc) return nullptr;
    if (deep_) {
      // Untagged files open untagged, as at 8 bits; samples drawn into
      // another space carry that space's profile.
      if (!file_open_ || source_names_profile(source_, index_) || deep_->converted()) doc->icc_profile = deep_->icc();
      log_deep_document(*doc, bits_);
    } else {
      // Empty when start() chose to keep no profile, which leaves the document untagged.
      doc->icc_profile = std::move(profile_);
    }
    return doc;
  }

  bool started() const { return builder_ != nullptr; }
  std::string error;

 private:
  const ImageSource& source_;
  int index_;
  bool file_open_;
  double resolution_;
  int bits_ = 8;
  std::unique_ptr<BandedDocumentBuilder> builder_;
  // Not owned: points to the object held by builder_, and is null when an 8-bit builder was
  // chosen.
  DeepBuilder* deep_ = nullptr;
  std::vector<std::uint8_t> profile_;
  struct Pending {
    std::vector<std::uint8_t> storage;
    DecodedImage band;
    platform::PoolTask conversion;
  };
  // The storage stays with its slot and only grows, so bands of equal size cause no new allocation
  // after the first two.
  std::array<Pending, 2> pending_;
  std::size_t next_pending_ = 0;
  bool out_of_memory_ = false;

  // Makes and begins the builder for the shape.
  bool start(const DecodedImage& shape) {
    const ColorModel model = shape.model();
    const bool gray = model == ColorModel::Monochrome;
    bits_ = shape.bits_per_component;
    // Other colour models have no 16-bit road here, so a 16-bit CMYK image goes to the CMYK
    // builder below.
    if (image_is_deep(shape) && (gray || model == ColorModel::RGB)) {
      auto deep = std::make_unique<DeepBuilder>(shape.color_space, gray, resolution_);
      if (deep->begin(shape, nullptr)) {
        // Taken before the move, which leaves deep empty.
        deep_ = deep.get();
        builder_ = std::move(deep);
        return true;
      }
      platform::perf_log("open:   >8-bit source, but no 16-bit context was possible — falling back to the 8-bit decode");
    }
    if (gray) {
      // A gray file's own profile is kept with its samples as they are.
      if (source_names_profile(source_, index_) && has_embedded_space(shape)) {
        profile_ = color_space_icc(shape.color_space);
      }
      // The second argument tells the builder whether a profile is kept. It has to be worked out
      // after profile_ is set.
      builder_ = rgb_document_builder(true, !profile_.empty(), resolution_);
    } else if (model == ColorModel::CMYK && shape.color_components == 4) {
      if (source_names_profile(source_, index_)) profile_ = color_space_icc(shape.color_space);
      builder_ = cmyk_document_builder(resolution_);
    } else if (model == ColorModel::Indexed && indexed_image_is_taken(shape)) {
      builder_ = indexed_document_builder(resolution_);
    } else {
      // An RGB file without a profile of its own leaves profile_ empty when opened as a file;
      // other imports take the space the decoder reported.
      if (model == ColorModel::RGB && (!file_open_ || source_names_profile(source_, index_))) {
        profile_ = color_space_icc(shape.color_space);
      }
      builder_ = rgb_document_builder(false, !profile_.empty(), resolution_);
    }
    // On refusal the builder's sentence lands in error, and the reset makes started() false.
    if (!builder_->begin(shape, &error)) {
      builder_.reset();
      return false;
    }
    return true;
  }

  void wait_for_conversion() {
    for (Pending& slot : pending_) slot.conversion.wait();
  }
};

}  // namespace

// Feeds the whole image to the builder as one band starting at row 0. Returns null when the image
// has no pixels or the builder refuses it, and icc is written only on success.
std::unique_ptr<DivuzDocument> deep_document_from_image(const DecodedImage& image, const ImageColorSpaceRef& space,
                                                        bool gray, std::vector<std::uint8_t>* icc,
                                                        double resolution) {
  DeepBuilder builder(space, gray, resolution);
  if (!image.has_pixels() || !builder.begin(image, nullptr)) return nullptr;
  builder.convert(0, image);
  std::unique_ptr<DivuzDocument> doc = builder.finish();
  if (doc && icc) *icc = builder.icc();
  return doc;
}

std::unique_ptr<DivuzDocument> import_image_source(ImageSource* source, std::string* error, bool file_open) {
  if (!source) {
    set_error(error, "The file could not be read.");
    return nullptr;
  }
  const int count = source->image_count();
  if (count < 1) {
    set_error(error, "no image in the source");
    return nullptr;
  }
  const std::string type = source->type_identifier();
  // Animations are handled completely in this branch; the HDR, orientation and gain-map steps
  // below do not apply to them.
  if (is_animated_type(type) && count >= 2) {
    ImageProperties first;
    std::string guard;
    if (source->properties(0, &first) && !image_size_supported(first.pixel_width, first.pixel_height)) {
      set_error(error, kImageSizeUnsupported);
      return nullptr;
    }
    // The budget counts all frames at the size of the first, since each becomes a full layer.
    if (source->properties(0, &first) &&
        !check_import_pixels(first.pixel_width, first.pixel_height, count, source->data_length(), &guard)) {
      set_error(error, guard);
      return nullptr;
    }
    return import_animation(source, error);
  }
  const int index = 0;
  ImageProperties props;
  source->properties(index, &props);
  // The builders refuse these sizes anyway; refusing them before decoding
  // keeps a crafted header from costing the decode.
  if (!image_size_supported(props.pixel_width, props.pixel_height)) {
    set_error(error, kImageSizeUnsupported);
    return nullptr;
  }
  std::string guard;
  if (!check_import_pixels(props.pixel_width, props.pixel_height, 1, source->data_length(), &guard)) {
    set_error(error, guard);
    return nullptr;
  }
  const double resolution = image_resolution(*source, index);
  // A missing or out-of-range value counts as 1, upright, so the steps below can rely on 1 to 8.
  const int orientation = props.orientation && *props.orientation >= 1 && *props.orientation <= 8
                              ? *props.orientation : 1;
  std::unique_ptr<DivuzDocument> doc;
  bool keep_gain_map = false;

  AuxiliaryImage aux;
  // The gain map is looked up only when the headroom does not already settle the question.
  if ((props.headroom && *props.headroom > 1.0) || source->gain_map(index, &aux)) {
    DecodedImage hdr;
    // The rendition is used only if it is deep, has a colour space and is gray or RGB; anything
    // else falls through to the standard decode.
    if (source->decode(index, &hdr, nullptr, true) && image_is_deep(hdr) && hdr.color_space &&
        (hdr.model() == ColorModel::Monochrome || hdr.model() == ColorModel::RGB)) {
      std::vector<std::uint8_t> icc;
      doc = deep_document_from_image(hdr, hdr.color_space, hdr.model() == ColorModel::Monochrome, &icc, resolution);
      if (doc) {
        // This road tags the document whether or not the file names a profile, as the samples have
        // meaning only in the rendition's space.
        doc->icc_profile = std::move(icc);
        platform::perf_log("open:   HDR gain map applied: " + text(hdr.bits_per_component) + " bpc rendition → depth 16, " +
                 text(static_cast<std::int64_t>(doc->icc_profile.size())) + " byte profile");
      }
    }
    if (!doc) {
      platform::perf_log("open:   gain map present but no HDR rendition — opening the SDR base + hidden gain-map layer");
      keep_gain_map = true;
    }
  }

  if (!doc) {
    // The standard decode, its rows going straight into the document's planes.
    ImportSink sink(*source, index, file_open, resolution);
    std::string why;
    const bool decoded = source->decode_rows(index, sink, &why);
    // The builder refused the image, so its own reason is reported. When the decoder failed before
    // offering a shape, error is empty and the decoder's text is used further down.
    if (!sink.started() && !sink.error.empty()) {
      set_error(error, sink.error);
      return nullptr;
    }
    // Called only after a complete decode, so a file that breaks off halfway gives an error
    // instead of a partly filled document.
    if (decoded) doc = sink.finish();
    if (!doc) {
      if (!sink.error.empty()) why = sink.error;
      set_error(error, why.empty() ? "The image could not be decoded." : why);
      return nullptr;
    }
  }

  // Orientations 2 to 4 keep the size and always fit. For 5 to 8 the height becomes the width; a
  // document too tall for that stays as it was decoded.
  if (orientation != 1 && (orientation <= 4 || doc->height <= kMaxDocumentWidth)) {
    if (PixelLayer* layer = doc->active_pixel_layer()) orient_document(*doc, *layer, orientation, props.dpi_height);
  }
  // The map is stored as 8-bit gray planes, one or three of them, so only 8-bit gray and RGB
  // documents can take it.
  if (keep_gain_map && doc->depth == 8 && (doc->mode == Mode::Grayscale || doc->mode == Mode::RGB)) {
    add_gain_map_layer(*doc, *source, index, orientation);
  }
  return doc;
}

}  // namespace photodoc
