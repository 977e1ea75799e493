#include "raster-formats/tiff/tiff_reader.h"

#include "platform/numbers.h"
#include "platform/perf_log.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-formats/decode/decode_limits.h"
#include "raster-formats/import/system_import.h"
#include "raster-formats/tiff/tiff_extra_tags.h"
#include "raster-formats/tiff/tiff_layout.h"
#include "raster-formats/tiff/tiff_strips.h"
#include "raster-formats/tiff/tiff_tags.h"

namespace phototiff {

using photodoc::Mode;
using photodoc::Plane16;
using photodoc::Plane8;
using photodoc::set_error;

namespace {

ForeignDecoder g_foreign_decoder = nullptr;

// The samples beyond the colour samples, sorted into the transparency and
// the alpha channels.
struct ExtraSampleRoles {
  std::int32_t transparency = -1;  // sample index, or -1
  bool associated = false;
  std::vector<std::int32_t> channels;  // sample indexes, in order
};

ExtraSampleRoles sort_extra_samples(const TiffLayout& l) {
  ExtraSampleRoles roles;
  if (l.bilevel) return roles;
  for (std::int32_t s = l.colour_samples; s < l.samples_per_pixel; ++s) {
    const std::size_t k = static_cast<std::size_t>(s - l.colour_samples);
    const std::uint32_t v = k < l.extra_samples.size() ? l.extra_samples[k] : 0;
    if (roles.transparency < 0 && (v == 1 || v == 2)) {
      roles.transparency = s;
      roles.associated = v == 1;
    } else {
      roles.channels.push_back(s);
    }
  }
  if (l.mode == Mode::Bitmap || l.mode == Mode::Indexed) return ExtraSampleRoles{};
  return roles;
}

// Runs the foreign decoder under a timing scope; `message` keeps its text
// unless the decoder writes one.
bool run_foreign_decoder(const std::uint8_t* data, std::uint64_t size, const char* label, ForeignImage& image,
                         std::string* message) {
  platform::PerfScope scope(label);
  return g_foreign_decoder(data, size, image, message);
}

}  // namespace

void set_foreign_decoder(ForeignDecoder decoder) { g_foreign_decoder = decoder; }
ForeignDecoder foreign_decoder() { return g_foreign_decoder; }

void append_note(std::string& notes, const std::string& text) {
  if (!notes.empty()) notes += "; ";
  notes += text;
}

void take_raw_extras(TiffReadExtras* extras, TiffIfd& ifd) {
  if (!extras) return;
  take_payload(ifd, kTagPhotoshopResources, extras->image_resources);
  take_payload(ifd, kTagPhotoshopLayers, extras->photoshop_layers);
  take_payload(ifd, kTagPrivateBlock, extras->private_block);
}

std::unique_ptr<photodoc::DivuzDocument> make_tiff_document(Mode mode, std::int32_t rows, std::int32_t cols,
                                                            std::int32_t colour_planes, bool with_transparency,
                                                            photodoc::PixelLayer** layer, double dpi) {
  if (layer) *layer = nullptr;
  if (rows < 1 || cols < 1 || rows > photodoc::kMaxDocumentHeight || cols > photodoc::kMaxDocumentWidth) {
    return nullptr;
  }
  auto doc = std::make_unique<photodoc::DivuzDocument>();
  doc->mode = mode;
  doc->height = rows;
  doc->width = cols;
  doc->dpi = dpi > 0 ? dpi : 72;
  photodoc::ColorTable::identity(&doc->color_table);
  auto fresh = std::make_unique<photodoc::PixelLayer>();
  fresh->name = with_transparency ? "Layer 1" : "Background";
  fresh->background = !with_transparency;
  if (!fresh->allocate_planes({0, 0, rows, cols}, colour_planes, with_transparency, 0, 0)) return nullptr;
  photodoc::PixelLayer* raw = fresh.get();
  const std::uint64_t id = doc->layers.insert(std::unique_ptr<photodoc::Layer>(std::move(fresh)), 0, -1);
  if (id == 0) return nullptr;
  doc->active_layer = id;
  if (layer) *layer = raw;
  return doc;
}

std::unique_ptr<photodoc::DivuzDocument> from_foreign(const ForeignImage& image, std::string* error) {
  platform::PerfScope scope("open:   from_foreign (RGBA -> planes)");
  if (image.rows < 1 || image.cols < 1) {
    set_error(error, "foreign decoder returned an empty image");
    return nullptr;
  }
  const std::uint64_t pixels = std::uint64_t(image.rows) * std::uint64_t(image.cols);
  if (image.rgba.size() < pixels * 4) {
    set_error(error, "foreign decoder returned too few bytes");
    return nullptr;
  }
  photodoc::PixelLayer* layer = nullptr;
  auto doc = make_tiff_document(Mode::RGB, image.rows, image.cols, 3, image.has_alpha, &layer, image.dpi);
  if (!doc) {
    set_error(error, "allocation failed");
    return nullptr;
  }
  for (std::int32_t y = 0; y < image.rows; ++y) {
    const std::uint8_t* in = image.rgba.data() + std::uint64_t(y) * std::uint64_t(image.cols) * 4;
    std::uint8_t* r = layer->planes[0].row(y);
    std::uint8_t* g = layer->planes[1].row(y);
    std::uint8_t* b = layer->planes[2].row(y);
    std::uint8_t* a = image.has_alpha ? layer->alpha->row(y) : nullptr;
    for (std::int32_t x = 0; x < image.cols; ++x, in += 4) {
      r[x] = in[0];
      g[x] = in[1];
      b[x] = in[2];
      if (a) a[x] = in[3];
    }
  }
  return doc;
}

bool apply_orientation(photodoc::DivuzDocument& document, photodoc::PixelLayer& layer, int orientation,
                       double x_resolution, double y_resolution) {
  const std::optional<double> rotated_dpi = y_resolution > 0 ? y_resolution : x_resolution;
  return photodoc::orient_document(document, layer, orientation, rotated_dpi);
}

std::unique_ptr<photodoc::DivuzDocument> read_tiff_file(const std::string& path, std::string* error,
                                                        TiffReadExtras* extras) {
  std::vector<std::uint8_t> bytes;
  if (!slurp(path, bytes, error)) return nullptr;
  return read_divuz_tiff_bytes(bytes.data(), bytes.size(), error, extras);
}

std::unique_ptr<photodoc::DivuzDocument> read_divuz_tiff_bytes(const std::uint8_t* data, std::uint64_t size,
                                                               std::string* error, TiffReadExtras* extras) {
  platform::PerfScope total("open: read_divuz_tiff_bytes TOTAL");
  photodoc::ImportScope import_scope;
  if (!import_scope.admitted()) {
    set_error(error, photodoc::ImportScope::too_deep_sentence());
    return nullptr;
  }
  std::string local;
  TiffBytes view{data, size};
  if (!check_tiff_header(view, &local)) {
    const bool marked = data && size >= 4 && ((data[0] == 'I' && data[1] == 'I') || (data[0] == 'M' && data[1] == 'M'));
    if (marked && g_foreign_decoder) {
      ForeignImage image;
      if (!run_foreign_decoder(data, size, "open:   foreign decoder (BigTIFF)", image, &local)) {
        set_error(error, "foreign decoder: " + local);
        return nullptr;
      }
      if (extras) extras->used_foreign_decoder = true;
      return from_foreign(image, error);
    }
    set_error(error, local);
    return nullptr;
  }
  TiffIfd ifd;
  if (!read_ifd(view, view.first_ifd, ifd, &local)) {
    set_error(error, local);
    return nullptr;
  }
  TiffLayout layout;
  read_tiff_layout(ifd, layout);
  if (extras) {
    extras->software = get_ascii(ifd, kTagSoftware);
    extras->used_foreign_decoder = false;
  }

  if (!layout.refusal.empty()) {
    if (!g_foreign_decoder) {
      set_error(error, "unsupported TIFF feature: " + layout.refusal);
      return nullptr;
    }
    platform::perf_log("open:   native reader refused (" + layout.refusal + ") -> system decoder");
    local.clear();
    ForeignImage image;
    const bool decoded = run_foreign_decoder(data, size, "open:   foreign decoder", image, &local);
    if (!decoded) {
      set_error(error, "unsupported natively (" + layout.refusal + ") and the foreign decoder failed: " + local);
      return nullptr;
    }
    if (extras) extras->used_foreign_decoder = true;
    std::unique_ptr<photodoc::DivuzDocument> doc = from_foreign(image, error);
    if (doc) {
      std::string notes;
      apply_extra_tags(ifd, view.big_endian, *doc, &notes);
      if (!notes.empty()) set_error(error, notes);
    }
    take_raw_extras(extras, ifd);
    return doc;
  }

  if (!photodoc::check_import_pixels(layout.width, layout.height, 1, size, &local)) {
    set_error(error, local);
    return nullptr;
  }
  const ExtraSampleRoles roles = sort_extra_samples(layout);
  const auto rows = static_cast<std::int32_t>(layout.height);
  const auto cols = static_cast<std::int32_t>(layout.width);
  photodoc::PixelLayer* layer = nullptr;
  std::unique_ptr<photodoc::DivuzDocument> doc =
      make_tiff_document(layout.mode, rows, cols, layout.colour_samples, roles.transparency >= 0, &layer,
                         layout.x_resolution);
  if (!doc) {
    set_error(error, "allocation failed for " + std::to_string(cols) + " × " + std::to_string(rows));
    return nullptr;
  }
  for (std::size_t i = 0; i < roles.channels.size(); ++i) {
    photodoc::AlphaChannel channel;
    channel.name = "Alpha " + std::to_string(i + 1);
    channel.plane = Plane8::allocate(rows, cols, 0);
    channel.overlayRGBA = 0xFF0000FFu;
    channel.overlayOpacity = 128;
    if (!channel.plane.has_data()) {
      set_error(error, "allocation failed for an alpha channel");
      return nullptr;
    }
    doc->alpha_channels.push_back(std::move(channel));
  }
  std::vector<Plane8*> planes(layout.samples_per_pixel, nullptr);
  for (std::int32_t c = 0; c < layout.colour_samples; ++c) planes[static_cast<std::size_t>(c)] = &layer->planes[static_cast<std::size_t>(c)];
  if (roles.transparency >= 0) planes[static_cast<std::size_t>(roles.transparency)] = &*layer->alpha;
  for (std::size_t i = 0; i < roles.channels.size(); ++i) {
    planes[static_cast<std::size_t>(roles.channels[i])] = &doc->alpha_channels[i].plane;
  }

  bool deep = false;
  if (layout.bits == 16) {
    bool made = true;
    for (std::int32_t c = 0; c < layout.colour_samples && made; ++c) {
      layer->deep_planes.push_back(Plane16::allocate(rows, cols, 0));
      made = layer->deep_planes.back().has_data();
    }
    if (made && roles.transparency >= 0) {
      layer->deep_alpha = Plane16::allocate(rows, cols, 0);
      made = layer->deep_alpha->has_data();
    }
    if (made) {
      std::vector<Plane16*> wide(layout.samples_per_pixel, nullptr);
      std::vector<Plane8*> narrow = planes;
      for (std::int32_t c = 0; c < layout.colour_samples; ++c) {
        wide[static_cast<std::size_t>(c)] = &layer->deep_planes[static_cast<std::size_t>(c)];
        narrow[static_cast<std::size_t>(c)] = nullptr;
      }
      if (roles.transparency >= 0) {
        wide[static_cast<std::size_t>(roles.transparency)] = &*layer->deep_alpha;
        narrow[static_cast<std::size_t>(roles.transparency)] = nullptr;
      }
      if (!decode_strips16(view, layout, wide, narrow, view.big_endian, error)) return nullptr;
      deep = true;
    } else {
      layer->drop_deep_planes();
      if (!decode_strips16(view, layout, {}, planes, view.big_endian, error)) return nullptr;
      platform::perf_log("open:   16-bit file read at 8 bits (deep planes could not be allocated)");
    }
  } else if (!decode_strips8(view, layout, planes, error)) {
    return nullptr;
  }

  if (deep) {
    if (layout.mode == Mode::Grayscale && layout.photometric == 0) invert_plane16(layer->deep_planes[0]);
    if (layout.mode == Mode::CMYK) {
      for (Plane16& p : layer->deep_planes) invert_plane16(p);
    }
    if (layout.mode == Mode::Lab && layout.photometric == 8) {
      flip_sign16(layer->deep_planes[1]);
      flip_sign16(layer->deep_planes[2]);
    }
  } else {
    if (layout.mode == Mode::Grayscale && layout.photometric == 0) invert_plane8(layer->planes[0]);
    if (layout.mode == Mode::CMYK) {
      for (Plane8& p : layer->planes) invert_plane8(p);
    }
    if (layout.mode == Mode::Lab && layout.photometric == 8) {
      flip_sign8(layer->planes[1]);
      flip_sign8(layer->planes[2]);
    }
  }
  if (layout.mode == Mode::Indexed) {
    for (int i = 0; i < 256; ++i) {
      doc->color_table.r[i] = static_cast<std::uint8_t>(layout.color_map[static_cast<std::size_t>(i)] >> 8);
      doc->color_table.g[i] = static_cast<std::uint8_t>(layout.color_map[static_cast<std::size_t>(256 + i)] >> 8);
      doc->color_table.b[i] = static_cast<std::uint8_t>(layout.color_map[static_cast<std::size_t>(512 + i)] >> 8);
    }
  }
  if (roles.transparency >= 0 && roles.associated) {
    if (deep) {
      for (Plane16& p : layer->deep_planes) unpremultiply16(p, *layer->deep_alpha);
    } else {
      for (Plane8& p : layer->planes) unpremultiply8(p, *layer->alpha);
    }
  }
  if (deep) {
    doc->depth = 16;
    layer->proxy_from_deep({0, 0, rows, cols});
  }
  if (layout.orientation >= 2 &&
      !apply_orientation(*doc, *layer, layout.orientation, layout.x_resolution, layout.y_resolution)) {
    platform::perf_log("open:   orientation " + std::to_string(layout.orientation) +
                       " not applied (rotated width exceeds plane limit)");
  }
  std::string why;
  if (!doc->validate(&why)) {
    set_error(error, "decoded document is inconsistent: " + why);
    return nullptr;
  }
  std::string notes;
  apply_extra_tags(ifd, view.big_endian, *doc, &notes);
  take_raw_extras(extras, ifd);
  if (!notes.empty()) set_error(error, notes);
  return doc;
}

}  // namespace phototiff
