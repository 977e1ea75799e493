// The open and save road. Decoders make a document, finishOpen validates it
// and the session adopts it; the layered writers get the composite and layer
// raster providers plugged in here; flat writes interleave the composite (or
// one plain layer straight from its planes) and bake it when the export bake
// is on. The document is never changed by a save.
#include "SkiaBridge/raster-facade/file_road.h"
#include "raster-formats/encode/hdr_headroom.h"
#include "SkiaBridge/raster-facade/export_samples.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <mutex>
#include <optional>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/divuz_file_functions.h"
#include "SkiaBridge/values/facade_text.h"
#include "SkiaBridge/export/svg_export_render.h"
#include "platform/atomic_file.h"
#include "platform/log.h"
#include "platform/numbers.h"
#include "platform/perf_log.h"
#include "platform/set_error.h"
#include "platform/worker_pool.h"
#include "raster-colour/colour_arithmetic.h"
#include "raster-colour/lcms_objects.h"
#include "raster-colour/premultiplied.h"
#include "raster-engine/compositor/lut3d.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/layer_style.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-engine/layers/layer_duplication.h"
#include "raster-formats/bytes/byte_writing.h"
#include "raster-formats/encode/flat_writers.h"
#include "raster-formats/encode/png_encoder.h"
#include "raster-formats/import/import_dispatcher.h"
#include "raster-formats/import/layered_import.h"
#include "raster-formats/openraster/ora_writer.h"
#include "raster-formats/psd/psd_reader.h"
#include "raster-formats/psd/psd_writer.h"
#include "raster-formats/tiff/flatten_planes.h"

namespace skiabridge {

namespace {

using photodoc::Mode;
using photodoc::Plane8;

// The export colour settings; readers copy them under the mutex.
struct ExportColorSettings {
  // Set only when there is a profile or a look to apply, so a true value means that the bake has
  // something to work with.
  bool bake = false;
  // ICC bytes; when empty, the bake is handed a null pointer with length zero.
  std::vector<std::uint8_t> profile;
  std::optional<photodoc::Lut3D> look;
};

std::mutex& settings_mutex() {
  static std::mutex mutex;
  return mutex;
}

ExportColorSettings& settings_store() {
  static ExportColorSettings settings;
  return settings;
}

// A writer of a copy runs later, on another thread, with the settings that
// were in force when it was made: they stand in for the shared ones there.
thread_local const ExportColorSettings* settings_of_this_write = nullptr;

// Puts a writer's own settings in force on the current thread for the length of a scope. Only the
// address is kept, so the settings must outlive the scope. The end of a scope resets the pointer
// to null and not to an earlier value, so scopes on one thread must not be nested.
struct SettingsOfThisWrite {
  explicit SettingsOfThisWrite(const ExportColorSettings& settings) { settings_of_this_write = &settings; }
  ~SettingsOfThisWrite() { settings_of_this_write = nullptr; }
  SettingsOfThisWrite(const SettingsOfThisWrite&) = delete;
  SettingsOfThisWrite& operator=(const SettingsOfThisWrite&) = delete;
};

// Returns a full copy, so a save works on steady values after the lock is gone. The thread's own
// settings win over the shared ones and need no lock. Worker threads do not see that thread-local
// pointer, so the snapshot belongs on the calling thread, before work is split into bands.
ExportColorSettings export_color_settings_snapshot() {
  if (settings_of_this_write) return *settings_of_this_write;
  std::lock_guard<std::mutex> lock(settings_mutex());
  return settings_store();
}

std::string lower(std::string text) {
  // tolower takes an int and is undefined for negative values other than EOF, hence the step
  // through unsigned char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Compares type names without regard to case, so "Public.PNG" and "public.png" choose the same
// branch.
bool same_type(const std::string& a, const char* b) { return lower(a) == lower(b); }

// A document that shows one plain Gray or RGB layer is its own composite:
// its planes interleave into straight RGBA without the compositor.
bool plain_layer_rgba(const photodoc::DivuzDocument& document, std::vector<std::uint8_t>* rgba) {
  if ((document.mode != photodoc::Mode::RGB && document.mode != photodoc::Mode::Grayscale) ||
      !phototiff::is_single_plain_layer(document)) {
    return false;
  }
  std::vector<photodoc::Plane8> planes;
  std::optional<photodoc::Plane8> alpha;
  // Fails over to the compositor: on false the caller renders the document the long way.
  if (!phototiff::flatten_to_planes(document, planes, alpha) || planes.empty()) return false;
  // A single plane is gray and is read three times below, so the result has four samples a pixel
  // in both modes.
  const bool gray = planes.size() == 1;
  rgba->resize(static_cast<std::size_t>(document.width) * document.height * 4);
  // Each band writes only its own rows of the buffer, which was sized beforehand, so the bands
  // need no lock.
  platform::parallel_for(0, document.height, [&](int band_begin, int band_end) {
    for (int y = band_begin; y < band_end; ++y) {
      std::uint8_t* out = rgba->data() + static_cast<std::size_t>(y) * document.width * 4;
      const std::uint8_t* r = planes[0].row(y);
      const std::uint8_t* g = planes[gray ? 0 : 1].row(y);
      const std::uint8_t* b = planes[gray ? 0 : 2].row(y);
      const std::uint8_t* a = alpha ? alpha->row(y) : nullptr;
      for (int x = 0; x < document.width; ++x, out += 4) {
        out[0] = r[x];
        out[1] = g[x];
        out[2] = b[x];
        // A document without an alpha plane comes out fully opaque.
        out[3] = a ? a[x] : 255;
      }
    }
  });
  return true;
}

// Rows [first, first + count) of `colours` (1 or 3) planes, from column
// `left` of row `top + first` on, interleaved into `channels` (1 or 3)
// samples a pixel; a gray plane fills all three of an RGB pixel.
template <typename Plane, typename T>
void interleave_rows(const std::vector<Plane>& planes, std::int32_t top, std::int32_t left, std::int32_t width,
                     std::uint32_t channels, std::int32_t first, std::int32_t count, T* out) {
  // With fewer than three planes only the first is read, which keeps the indexes 1 and 2 below
  // within range.
  const bool gray = planes.size() < 3;
  platform::parallel_for(0, count, [&](int band_begin, int band_end) {
    for (int y = band_begin; y < band_end; ++y) {
      T* o = out + static_cast<std::size_t>(y) * width * channels;
      // The output row counts from the start of the band request, the plane row from the layer's
      // own top. With top 10 and first 100, output row 0 reads plane row 110.
      const std::int32_t row = top + first + y;
      const T* r = planes[0].row(row) + left;
      // One channel takes the first plane alone. Callers ask for it only with gray documents; with
      // RGB planes it would give red.
      if (channels == 1) {
        std::copy(r, r + width, o);
        continue;
      }
      const T* g = planes[gray ? 0 : 1].row(row) + left;
      const T* b = planes[gray ? 0 : 2].row(row) + left;
      for (int x = 0; x < width; ++x, o += 3) {
        o[0] = r[x];
        o[1] = g[x];
        o[2] = b[x];
      }
    }
  });
}

// The one layer of a Gray or RGB document that is its own opaque composite:
// plain, full opacity, no transparency, covering the canvas, with complete
// twins when `deep`. Null when the document is not that simple.
const photodoc::PixelLayer* opaque_plain_layer(const photodoc::DivuzDocument& document, bool deep) {
  const bool gray = document.mode == photodoc::Mode::Grayscale;
  if ((!gray && document.mode != photodoc::Mode::RGB) || !phototiff::is_single_plain_layer(document)) return nullptr;
  std::vector<const photodoc::PixelLayer*> layers;
  phototiff::collect_visible_pixel_layers(document.layers.roots, layers);
  if (layers.size() != 1) return nullptr;
  const photodoc::PixelLayer& layer = *layers.front();
  const std::size_t colours = gray ? 1 : 3;
  const photodoc::IRect& b = layer.bounds;
  // The bounds may reach past the canvas but not fall short of it: a layer from -10 to 600 covers
  // a canvas 500 high, one that starts at 1 does not. Any alpha plane with data disqualifies the
  // layer, even if all its samples are opaque.
  if (layer.opacity != 255 || (layer.alpha && layer.alpha->has_data()) || layer.planes.size() < colours || b.top > 0 || b.left > 0 ||
      b.bottom < document.height || b.right < document.width) {
    return nullptr;
  }
  // The 16-bit twins are read with the same offsets as the 8-bit planes, so they must be present,
  // consistent and complete before a deep save relies on them.
  if (deep && (!layer.has_deep_planes() || !layer.deep_planes_consistent() || layer.deep_planes.size() < colours)) {
    return nullptr;
  }
  return &layer;
}

// The samples of an opaque_plain_layer, handed out in bands: the save never
// holds a flat copy.
std::function<bool(std::int32_t, std::int32_t, void*)> plain_layer_rows(const photodoc::DivuzDocument& document,
                                                                        const photodoc::PixelLayer& layer,
                                                                        std::uint32_t channels, bool deep) {
  // The bounds' top and left are zero or negative here, so negating them gives the canvas origin
  // inside the layer: a left edge of -5 means that column 5 is the first one written.
  const std::int32_t top = -layer.bounds.top, left = -layer.bounds.left, width = document.width;
  // The layer is held by reference, so the document must stay alive and unchanged until the
  // encoder has asked for its last band. The caller's buffer must hold count rows of width times
  // channels samples, 16-bit ones when deep is set.
  return [&layer, top, left, width, channels, deep](std::int32_t first, std::int32_t count, void* out) {
    if (deep) {
      interleave_rows(layer.deep_planes, top, left, width, channels, first, count, static_cast<std::uint16_t*>(out));
    } else {
      interleave_rows(layer.planes, top, left, width, channels, first, count, static_cast<std::uint8_t*>(out));
    }
    return true;
  };
}

// An opaque plain Gray or RGB layer interleaved straight into `channels`
// (1 or 3) samples a pixel; false when the document is not that simple.
bool plain_opaque_samples(const photodoc::DivuzDocument& document, std::uint32_t channels,
                          std::vector<std::uint8_t>* out) {
  if ((document.mode != photodoc::Mode::RGB && document.mode != photodoc::Mode::Grayscale) ||
      !phototiff::is_single_plain_layer(document)) {
    return false;
  }
  std::vector<photodoc::Plane8> planes;
  std::optional<photodoc::Plane8> alpha;
  // An alpha plane ends this road even where it is opaque throughout; the general road then looks
  // at the samples themselves.
  if (!phototiff::flatten_to_planes(document, planes, alpha) || planes.empty() || alpha) return false;
  const bool gray = planes.size() == 1;
  // Three colour planes cannot go into one channel without a conversion, so this is refused. The
  // reverse is fine: one gray plane fills three channels.
  if (channels == 1 && !gray) return false;
  out->resize(static_cast<std::size_t>(document.width) * document.height * channels);
  // The flattened planes start at the canvas origin, so no offset is needed, and all rows are
  // asked for at once.
  interleave_rows(planes, 0, 0, document.width, channels, 0, document.height, out->data());
  return true;
}

}  // namespace

bool baked_export_rgba(const photodoc::DivuzDocument& document, std::vector<std::uint8_t>* rgba,
                       std::string* error, bool* baked) {
  // Set before the first exit, so the caller reads a defined value even when the composite fails.
  if (baked) *baked = false;
  if (!wexo_render_composite_rgba(document, rgba, error)) return false;
  const ExportColorSettings settings = export_color_settings_snapshot();
  if (settings.bake) {
    std::string message;
    const bool applied =
        photodoc::export_with_look(document, settings.profile.empty() ? nullptr : settings.profile.data(),
                                   settings.profile.size(), settings.look ? &*settings.look : nullptr, rgba->data(),
                                   document.width, document.height, &message);
    if (baked) *baked = applied;
    // A bake that does not apply is not an error: the save goes on and only the log and the baked
    // flag tell. A caller that labels the colours has to look at that flag.
    if (!applied) {
      platform::log(platform::LogLevel::Warn, "",
                    "[Brenlow] the LUT-preview export bake did not apply: " +
                        (message.empty() ? std::string("nothing to convert") : message));
    }
  }
  return true;
}

bool wexo_render_composite_rgba(const photodoc::DivuzDocument& document, std::vector<std::uint8_t>* rgba,
                                std::string* error) {
  // The plain road already yields straight colour; only the compositor's result needs the division
  // by alpha further down.
  if (plain_layer_rgba(document, rgba)) return true;
  photodoc::RgbaBitmap flat = photodoc::export_planes_rgba(document, error);
  // The buffer must match the document exactly, since callers walk it with the document's width
  // and height.
  if (flat.width <= 0 || flat.height <= 0 || flat.width != document.width || flat.height != document.height) {
    return false;
  }
  std::uint8_t* p = flat.pixels.data();
  platform::parallel_for(0, flat.height, [&](int band_begin, int band_end) {
    for (std::size_t i = static_cast<std::size_t>(band_begin) * flat.width;
         i < static_cast<std::size_t>(band_end) * flat.width; ++i) {
      std::uint8_t* px = p + i * 4;
      const unsigned a = px[3];
      // An opaque pixel is the same in straight and premultiplied form, and a fully transparent
      // one has no colour to recover, so it is set to black and not divided by zero.
      if (a == 255) continue;
      if (a == 0) {
        px[0] = px[1] = px[2] = 0;
        continue;
      }
      for (int c = 0; c < 3; ++c) px[c] = photodoc::unpremultiplied<std::uint8_t, 255>(px[c], a);
    }
  });
  *rgba = std::move(flat.pixels);
  return true;
}

// RGBA 16-bit samples: the 16-bit composite when the normal stack draws the
// document from its twins (`true16`), else the 8-bit composite widened
// (false when that is shorter than the document).
bool deep_export_samples(const photodoc::DivuzDocument& document, const std::vector<std::uint8_t>& rgba,
                         std::vector<std::uint16_t>* samples, bool* true16) {
  const std::size_t count = static_cast<std::size_t>(document.width) * static_cast<std::size_t>(document.height);
  // An empty document is refused, because there would be nothing to encode.
  if (count == 0) return false;
  samples->resize(count * 4);
  *true16 = false;
  const bool gray = document.mode == photodoc::Mode::Grayscale;
  if (document.depth == 16 && (gray || document.mode == photodoc::Mode::RGB)) {
    std::vector<photodoc::Plane16> planes;
    std::optional<photodoc::Plane16> alpha;
    // Fails when the stack cannot be drawn from the 16-bit twins; control then falls through to
    // the widening below, and true16 stays false.
    if (phototiff::flatten_stack_to_deep_planes(document, gray ? 1 : 3, planes, alpha)) {
      *true16 = true;
      platform::parallel_for(0, document.height, [&](int band_begin, int band_end) {
        for (int y = band_begin; y < band_end; ++y) {
          std::uint16_t* out = samples->data() + static_cast<std::size_t>(y) * document.width * 4;
          for (int x = 0; x < document.width; ++x, out += 4) {
            for (int c = 0; c < 3; ++c) out[c] = planes[gray ? 0 : c].row(y)[x];
            // 65535 is the opaque value at 16 bits, as 255 is at 8.
            out[3] = alpha ? alpha->row(y)[x] : 65535;
          }
        }
      });
      return true;
    }
  }
  // A caller that wants real 16-bit samples or nothing passes an empty vector: the widening is
  // then refused here.
  if (rgba.size() < count * 4) return false;
  // 257 maps the ends of the range exactly: 0 stays 0, 255 becomes 65535, and 128 becomes 32896.
  for (std::size_t i = 0; i < count * 4; ++i) (*samples)[i] = static_cast<std::uint16_t>(rgba[i] * 257);
  return true;
}

void bake_deep_samples(const photodoc::DivuzDocument& document, std::vector<std::uint16_t>* samples,
                       const char* label) {
  const ExportColorSettings settings = export_color_settings_snapshot();
  if (!settings.bake) return;
  std::string message;
  // Works in place. When the bake does not apply, the caller still gets no failure, only a line in
  // the log.
  if (!photodoc::export_with_look_u16(document, settings.profile.empty() ? nullptr : settings.profile.data(),
                                      settings.profile.size(), settings.look ? &*settings.look : nullptr,
                                      samples->data(), document.width, document.height, &message)) {
    platform::log(platform::LogLevel::Warn, "",
                  std::string("[Brenlow] the 16-bit Color Proof export bake did not apply (") + label +
                      "): " + (message.empty() ? std::string("nothing to convert") : message));
  }
}

namespace {

// Alpha is each fourth byte, starting at index 3. An empty buffer counts as opaque.
bool all_opaque(const std::vector<std::uint8_t>& rgba) {
  for (std::size_t i = 3; i < rgba.size(); i += 4) {
    if (rgba[i] != 255) return false;
  }
  return true;
}

// Keeps `channels` of every RGBA pixel: 1 gray, 2 gray and alpha, 3 RGB, 4 RGBA.
template <typename T>
std::vector<T> pack_channels(std::vector<T>&& rgba, std::uint32_t channels) {
  // With four channels the vector is handed on without a copy. In the other cases the input is
  // only read, and a new, smaller one is returned, so a pointer taken into the input beforehand
  // would be stale.
  if (channels == 4) return std::move(rgba);
  const std::size_t count = rgba.size() / 4;
  std::vector<T> out(count * channels);
  // Work is cut into runs of 65536 pixels, the count rounded up: 100000 pixels make two bands, and
  // the second stops at the pixel count, not at 131072.
  const int bands = static_cast<int>((count + 65535) / 65536);
  platform::parallel_for(0, bands, [&](int band_begin, int band_end) {
  for (std::size_t i = static_cast<std::size_t>(band_begin) * 65536;
       i < std::min(count, static_cast<std::size_t>(band_end) * 65536); ++i) {
    const T* in = rgba.data() + i * 4;
    T* o = out.data() + i * channels;
    switch (channels) {
      case 1:
        o[0] = in[0];
        break;
      // Gray with alpha: the gray value is taken from red, and alpha moves from the fourth place
      // to the second.
      case 2:
        o[0] = in[0];
        o[1] = in[3];
        break;
      default:
        o[0] = in[0];
        o[1] = in[1];
        o[2] = in[2];
        break;
    }
  }
  });
  return out;
}

}  // namespace

FileRoad::FileRoad(RasterSession& session) : session_(session) {}

// Drops what belonged to the previous document. The source metadata matters most: flat saves copy
// it into their files, so leaving it would put one picture's metadata into another.
void FileRoad::documentAdopted() {
  openNote_.clear();
  openRemark_.clear();
  sourceMetadata_ = {};
}

// ---- Flat files ----

namespace {
// 67108864 bytes, handed to read_file as the most it may read.
constexpr std::size_t kLargestLook = std::size_t(64) << 20;
}  // namespace

void FileRoad::setExportBakeEnabled(bool enabled, const std::vector<std::uint8_t>& profile,
                                    const std::string& lookPath) {
  // Built completely before the lock is taken, so reading and parsing a file never holds up a save
  // that wants a snapshot. With enabled false it stays empty, which turns the bake off.
  ExportColorSettings settings;
  if (enabled) {
    settings.profile = profile;
    if (!lookPath.empty()) {
      std::string bytes;
      // The look's path may come from a file: only a regular file of a
      // profile's or a look table's size is read.
      if (platform::read_file(lookPath, &bytes, nullptr, kLargestLook)) {
        std::filesystem::path path(lookPath);
        std::string extension = lower(path.extension().string());
        // path.extension() keeps its dot, ".cube" for example, while the comparisons and the
        // parser here work with the bare name.
        if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
        if (extension == "icc" || extension == "icm") {
          // A profile file given as the look replaces the profile passed in; it is not combined
          // with it.
          settings.profile.assign(bytes.begin(), bytes.end());
        } else {
          photodoc::Lut3D look;
          // A table that does not parse leaves the look unset, and the bake then rests on the
          // profile alone. No error is reported to the caller.
          if (photodoc::parse_lut_file(bytes.data(), bytes.size(), extension, &look)) settings.look = std::move(look);
        }
      }
    }
    // Asking for the bake is not enough: without a usable profile or look it stays off.
    settings.bake = !settings.profile.empty() || settings.look.has_value();
  }
  std::lock_guard<std::mutex> lock(settings_mutex());
  settings_store() = std::move(settings);
}

// Goes through the snapshot, so inside a copy's writer it answers for that writer's settings and
// not for the shared ones.
bool FileRoad::exportBakeEnabled() { return export_color_settings_snapshot().bake; }

bool FileRoad::canWriteFlatImageType(const std::string& uti) {
  if (uti.empty()) return false;
  for (const std::string& type : photodoc::writable_flat_types()) {
    if (type == uti) return true;
  }
  return false;
}

bool FileRoad::imageIOCanWriteType(const std::string& uti) {
  return !uti.empty() && photodoc::flat_type_writable(uti);
}

bool FileRoad::writeImageToURL(const std::filesystem::path& url, const std::string& uti, double quality,
                               bool matteWhite, bool gainMap, std::string* error, const FlatSaveChoices& choices) {
  // Made before the document is fetched and kept until the method returns, so it spans the whole
  // encoding and not just the lookup.
  RasterSession::BlendingOptionsPreviewPause remembered(session_);
  const photodoc::DivuzDocument* const doc = session_.divuzDocument();
  if (!doc) return platform::refuse(error, "There is no raster document to save.");
  // The writer is asked for an ISO gain map, which none here encodes: the
  // image goes out without one, and the log says so.
  if (photodoc::wants_gain_map(*doc, uti.c_str(), gainMap) && !photodoc::request_iso_gain_map(nullptr)) {
    platform::log(platform::LogLevel::Warn, "",
                  "[WexoDivuzModel] " + url.filename().string() +
                      ": written without an HDR gain map \u2014 no ISO gain-map encoder is available");
  }
  return writeDocumentImage(*doc, sourceMetadata_, url, uti, quality, matteWhite, error, choices);
}

// Gets all it needs through its arguments and uses no session, which lets the writer of a copy
// call it later. The encoder below it decides the samples; this method owns the temporary file and
// the final replacement.
bool FileRoad::writeDocumentImage(const photodoc::DivuzDocument& document, const photodoc::FlatMetadata& metadata,
                                  const std::filesystem::path& url, const std::string& uti, double quality,
                                  bool matteWhite, std::string* error, const FlatSaveChoices& choices) {
  if (url.empty()) return platform::refuse(error, "No destination path.");
  // The file goes to its temporary as it is made (a PNG a stripe at a
  // time) and replaces the old one only when whole.
  phototiff::FileSink sink;
  std::string sentence;
  // Tells a refusal before the file was opened from one after it, since the sink's own failure is
  // worth asking for only in the second case.
  bool opened = false;
  const bool encoded = encodeDocumentImage(
      document, metadata, uti, quality, matteWhite,
      [&](const photodoc::FlatImage& image, double q, std::string* why) {
        // Opened inside the callback, which runs only once the samples are ready. An unwritable
        // type or a failed composite therefore ends the save before any file is opened.
        opened = sink.open(url.string(), why);
        return opened && photodoc::write_flat_file(uti, image, q, sink, why);
      },
      &sentence, choices);
  if (!encoded) {
    // A refused write is the file's to explain; a failed encoding says so.
    const std::string failure = opened ? sink.failure() : std::string();
    // The sink's reason comes first because it names the cause; the encoder's sentence is the
    // fallback when the sink has none.
    return platform::refuse(error, !failure.empty() ? failure : sentence);
  }
  // The replacement can fail too, so success is reported only after it.
  if (!sink.commit(&sentence)) return platform::refuse(error, sentence);
  return true;
}

// Splits a save in two: the copies are taken now, from the session, and the returned function does
// the encoding later without touching the session. An empty function means failure, so the caller
// has to test it before calling.
std::function<bool(const std::filesystem::path&, std::string*)> FileRoad::flatWriterOfCopy(const std::string& uti,
                                                                                          double quality,
                                                                                          bool matteWhite,
                                                                                          std::string* error) {
  RasterSession::BlendingOptionsPreviewPause remembered(session_);
  const photodoc::DivuzDocument* const doc = session_.divuzDocument();
  if (!doc) {
    platform::set_error(error, "There is no raster document to save.");
    return {};
  }
  // Later edits to the open document do not reach the file, because the writer sees only this
  // copy.
  std::shared_ptr<const photodoc::DivuzDocument> copy = photodoc::layer_ops::copy_document(*doc);
  if (!copy) {
    platform::set_error(error, "There is not enough memory to copy the document.");
    return {};
  }
  // Copied now, so switching the bake on or off before the write runs does not change its outcome.
  auto settings = std::make_shared<const ExportColorSettings>(export_color_settings_snapshot());
  auto metadata = std::make_shared<const photodoc::FlatMetadata>(sourceMetadata_);
  // The shared pointers keep document, settings and metadata alive for as long as the function or
  // a copy of it exists. Flat save choices are not carried along, so the write uses their
  // defaults.
  return [copy, settings, metadata, uti, quality, matteWhite](const std::filesystem::path& url, std::string* why) {
    // Covers each snapshot taken on this thread during the write, including the ones behind
    // exportBakeEnabled.
    const SettingsOfThisWrite scope(*settings);
    return writeDocumentImage(*copy, *metadata, url, uti, quality, matteWhite, why);
  };
}

bool FileRoad::encodeFlatPNG(std::vector<std::uint8_t>* out, std::string* error) {
  if (!session_.divuzDocument()) return platform::refuse(error, "There is no raster document to save.");
  const ExportColorSettings saved = export_color_settings_snapshot();
  {
    std::lock_guard<std::mutex> lock(settings_mutex());
    settings_store() = ExportColorSettings{};
  }
  std::string sentence;
  const bool ok = encodeImage("public.png", 0.9, false, out, &sentence);
  {
    std::lock_guard<std::mutex> lock(settings_mutex());
    settings_store() = saved;
  }
  if (!ok) platform::set_error(error, sentence);
  return ok;
}

bool FileRoad::encodePNGRows(const std::uint8_t* rows, std::int32_t width, std::int32_t height,
                             std::uint32_t channels, double dpi, std::vector<std::uint8_t>* out) {
  photodoc::PngOptions options;
  options.resolution = dpi;
  // Rows must lie close together: the stride is width times channels, so an RGB picture 100 wide
  // has 300 bytes a row. The encoder takes height before width, the reverse of this method's own
  // order.
  return photodoc::encode_png(rows, height, width, channels, static_cast<std::uint64_t>(width) * channels, options,
                              out);
}

bool FileRoad::encodeImage(const std::string& uti, double quality, bool matteWhite, std::vector<std::uint8_t>* out,
                           std::string* error) {
  RasterSession::BlendingOptionsPreviewPause remembered(session_);
  const photodoc::DivuzDocument* const doc = session_.divuzDocument();
  if (!doc) return platform::refuse(error, "There is no raster document to save.");
  return encodeDocumentImage(
      *doc, sourceMetadata_, uti, quality, matteWhite,
      [&](const photodoc::FlatImage& image, double q, std::string* why) {
        // The same preparation as a save to disk, but the encoder's bytes go into memory.
        return photodoc::encode_flat_file(uti, image, q, out, why);
      },
      error);
}

// Prepares samples, profile and metadata, then hands them to encode once. Three roads are tried,
// cheapest first: bands straight from one opaque layer, that layer packed in one pass, and the
// full composite with bake, matte and alpha. The encoder must finish with the image before it
// returns, since its pointers lead to locals here.
bool FileRoad::encodeDocumentImage(const photodoc::DivuzDocument& document, const photodoc::FlatMetadata& source,
                                   const std::string& uti, double quality, bool matteWhite,
                                   const std::function<bool(const photodoc::FlatImage&, double, std::string*)>& encode,
                                   std::string* error, const FlatSaveChoices& choices) {
  if (!imageIOCanWriteType(uti)) {
    return platform::refuse(error, "This system cannot write " + (uti.empty() ? std::string("(no type)") : uti) +
                                       " files.");
  }
  const bool gray = document.mode == photodoc::Mode::Grayscale;
  // CMYK and other modes are left out even at 16 bits; their saves start from the 8-bit composite.
  const bool deep_document = document.depth == 16 && (gray || document.mode == photodoc::Mode::RGB);
  const bool png_like = same_type(uti, "public.png") || same_type(uti, "public.pbm");
  const bool exr = same_type(uti, "com.ilm.openexr-image");

  photodoc::FlatImage image;
  image.width = document.width;
  image.height = document.height;
  // A missing or negative resolution is written as 72.
  image.resolution = document.dpi > 0 ? document.dpi : 72;
  image.png_level = choices.pngLevel;
  image.png_interlaced = choices.pngInterlaced;
  // Declared out here because image.samples points into one of them until encode has run; inside
  // the branches they would be gone by then.
  std::vector<std::uint8_t> packed8;
  std::vector<std::uint16_t> packed16;
  bool gray_out = false;
  // EXR is always written deep, even from an 8-bit document, while PNG and AVIF go deep only when
  // the document itself has 16 bits.
  const bool wants_deep = (png_like && deep_document) || exr || (same_type(uti, "public.avif") && deep_document);
  bool direct = false;
  // An opaque plain layer goes to the encoder band by band from its planes.
  const photodoc::PixelLayer* plain =
      exportBakeEnabled() || (wants_deep && !png_like) ? nullptr : opaque_plain_layer(document, wants_deep);
  // No matte is needed on this road, as the layer is opaque over the whole canvas. Gray stays one
  // channel only for the PNG-like types; other types get it repeated in three.
  if (plain) {
    gray_out = png_like && gray;
    image.channels = gray_out ? 1 : 3;
    image.bits = wants_deep ? 16 : 8;
    // No sample pointer is set: the encoder pulls its rows through this function.
    image.rows = plain_layer_rows(document, *plain, image.channels, wants_deep);
    direct = true;
  }
  // Skipped when the bake is on, because the planes hold colours before the bake, and when deep
  // samples are wanted, because this road gives 8 bits.
  if (!direct && !wants_deep && !exportBakeEnabled()) {
    // An opaque single layer goes into the file's samples in one pass.
    const bool gray_file = png_like && gray;
    try {
      direct = plain_opaque_samples(document, gray_file ? 1 : 3, &packed8);
    } catch (const std::bad_alloc&) {
      return platform::refuse(error, "The composite could not be prepared for encoding.");
    }
    if (direct) {
      gray_out = gray_file;
      image.channels = gray_file ? 1 : 3;
      image.samples = packed8.data();
    }
  }
  if (!direct) try {
    // 16-bit files take the document's own 16-bit samples when it has them;
    // the 8-bit composite is then never made.
    std::vector<std::uint16_t> samples;
    bool true16 = false;
    std::vector<std::uint8_t> rgba;
    if (wants_deep) {
      // The empty vector switches off the widening inside deep_export_samples, so success means
      // samples from the document's twins. Without them, the 8-bit composite is baked first and
      // widened afterwards.
      if (deep_document && deep_export_samples(document, {}, &samples, &true16) && true16) {
        bake_deep_samples(document, &samples, "flat export");
      } else {
        // A refused attempt may already have sized the buffer; clearing it frees the later steps
        // from stale contents.
        samples.clear();
        true16 = false;
      }
    }
    if (!true16) {
      std::string why;
      if (!baked_export_rgba(document, &rgba, &why)) {
        return platform::refuse(error, why.empty() ? std::string("The document could not be flattened for the export.")
                                                   : "The document could not be exported: " + why + ".");
      }
      // Comes after the bake, so white is mixed with the converted colours.
      if (matteWhite) {
        platform::parallel_for(0, document.height, [&](int band_begin, int band_end) {
          for (std::size_t i = static_cast<std::size_t>(band_begin) * document.width * 4;
               i < static_cast<std::size_t>(band_end) * document.width * 4; i += 4) {
            const unsigned m = rgba[i + 3];
            if (m == 255) continue;
            for (int c = 0; c < 3; ++c) {
              // Straight colour over white, rounded: sample 100 at alpha 128 gives (12800 + 127 *
              // 255 + 127) / 255 = 177. Alpha 0 gives pure white.
              rgba[i + c] = static_cast<std::uint8_t>((rgba[i + c] * m + (255 - m) * 255 + 127) / 255);
            }
            rgba[i + 3] = 255;
          }
        });
      }
    }
    bool opaque = true;
    if (true16) {
      // Stops at the first sample below 65535. One such pixel is enough to give the whole file an
      // alpha channel.
      for (std::size_t i = 3; i < samples.size() && opaque; i += 4) opaque = samples[i] == 65535;
    } else {
      opaque = all_opaque(rgba);
    }
    bool deep_out = false;
    // An 8-bit RGB picture with transparency matches none of these cases and keeps the defaults,
    // which give RGBA at 8 bits.
    if (png_like && (opaque || gray || deep_document)) {
      gray_out = gray;
      deep_out = deep_document;
    } else if ((same_type(uti, "public.avif") && deep_document) || exr) {
      deep_out = true;
    }
    if (deep_out && !true16) {
      // The 8-bit composite widened: what a layered document shows.
      samples.resize(rgba.size());
      for (std::size_t i = 0; i < rgba.size(); ++i) samples[i] = static_cast<std::uint16_t>(rgba[i] * 257);
      // Frees the 8-bit composite before the packing below allocates again.
      rgba = {};
    }
    // The same matte at 16 bits. It is needed only for true 16-bit samples, because widened ones
    // were matted while they were still bytes.
    if (deep_out && true16 && matteWhite && !opaque) {
      for (std::size_t i = 0; i < samples.size(); i += 4) {
        const std::uint32_t a = samples[i + 3];
        if (a == 65535) continue;
        for (int c = 0; c < 3; ++c) {
          // Sample 0 at alpha 32768 gives (32767 * 65535 + 32767) / 65535 = 32767, about half
          // white.
          samples[i + c] = static_cast<std::uint16_t>(
              (static_cast<std::uint64_t>(samples[i + c]) * a + (65535u - a) * 65535ull + 32767) / 65535);
        }
        samples[i + 3] = 65535;
      }
      // The alpha channel is now full, so it can be dropped from the file.
      opaque = true;
    }
    if (!deep_out && true16) {
      // Not reached by the rules above; kept whole for safety.
      return platform::refuse(error, "The composite could not be prepared for encoding.");
    }
    // Gray or colour, plus one for alpha when it is needed: opaque gray is 1, gray with alpha 2,
    // opaque RGB 3, RGBA 4. pack_channels reads the number in the same way.
    image.channels = (gray_out ? 1u : 3u) + (opaque ? 0u : 1u);
    if (deep_out) {
      packed16 = pack_channels(std::move(samples), image.channels);
      image.bits = 16;
      image.samples = packed16.data();
    } else {
      packed8 = pack_channels(std::move(rgba), image.channels);
      image.samples = packed8.data();
    }
  } catch (const std::bad_alloc&) {
    return platform::refuse(error, "The composite could not be prepared for encoding.");
  }
  // The document's own profile goes with its own colours; baked pixels and
  // converted modes are sRGB, which needs no profile.
  const bool own_colours = !exportBakeEnabled() && (gray_out ? gray : document.mode == photodoc::Mode::RGB);
  // Only the address is passed, so the document has to outlive the encoding.
  if (own_colours && choices.embedProfile && !document.icc_profile.empty()) image.icc = &document.icc_profile;
  photodoc::FlatMetadata metadata = source;
  // Done on a copy, because the source belongs to the session or to a writer that may run again.
  // The document may have been resized since it was opened, so its present width and height go in.
  if (!metadata.exif.empty()) photodoc::refresh_exif(metadata.exif, document.width, document.height);
  if (!metadata.empty()) image.metadata = &metadata;
  std::string sentence;
  // Quality is held between 0 and 1, for AVIF between 0 and 0.99.
  if (!encode(image, std::clamp(quality, 0.0, same_type(uti, "public.avif") ? 0.99 : 1.0), &sentence)) {
    return platform::refuse(error, "The " + uti + " file could not be encoded: " + sentence);
  }
  return true;
}

bool FileRoad::writeFlatImageToURL(const std::filesystem::path& url, const std::string& uti,
                                   std::string* error) {
  RasterSession::BlendingOptionsPreviewPause remembered(session_);
  photodoc::DivuzDocument* const doc = session_.divuzDocument();
  if (!doc) return platform::refuse(error, "There is no raster document to save.");
  if (url.empty()) return platform::refuse(error, "No destination path.");
  // Asked before anything is rendered or opened, so an unknown type costs nothing and leaves the
  // destination alone.
  if (!canWriteFlatImageType(uti)) {
    return platform::refuse(error, "Images of type " + uti + " cannot be written on this system.");
  }
  const ExportColorSettings saved = export_color_settings_snapshot();
  {
    std::lock_guard<std::mutex> lock(settings_mutex());
    settings_store() = ExportColorSettings{};
  }
  std::string sentence;
  const bool ok = writeImageToURL(url, uti, 0.9, false, false, &sentence);
  {
    std::lock_guard<std::mutex> lock(settings_mutex());
    settings_store() = saved;
  }
  if (!ok) platform::set_error(error, sentence);
  return ok;
}

bool FileRoad::writePNGToURL(const std::filesystem::path& url, std::string* error, const FlatSaveChoices& choices) {
  RasterSession::BlendingOptionsPreviewPause remembered(session_);
  const photodoc::DivuzDocument* const doc = session_.divuzDocument();
  if (!doc) return platform::refuse(error, "There is no raster document to save.");
  if (url.empty()) return platform::refuse(error, "No destination path.");
  // Gray and 16-bit RGB samples go through the flat writer, which keeps them.
  if (doc->mode == photodoc::Mode::Grayscale || (doc->depth == 16 && doc->mode == photodoc::Mode::RGB)) {
    // This branch takes on the flat writer's rules as a whole, including its metadata. What
    // remains below is 8-bit and not gray, and attaches no metadata.
    return writeImageToURL(url, "public.png", 1.0, false, false, error, choices);
  }
  photodoc::FlatImage image;
  image.width = doc->width;
  image.height = doc->height;
  image.resolution = doc->dpi > 0 ? doc->dpi : 72;
  image.png_level = choices.pngLevel;
  image.png_interlaced = choices.pngInterlaced;
  std::vector<std::uint8_t> rgba;
  bool baked = false;
  try {
    std::string ignored;
    // The size is compared with the document as well, because packing and encoding walk the buffer
    // by those dimensions.
    if (doc->width <= 0 || doc->height <= 0 || !baked_export_rgba(*doc, &rgba, &ignored, &baked) ||
        rgba.size() != static_cast<std::size_t>(doc->width) * static_cast<std::size_t>(doc->height) * 4) {
      return platform::refuse(error, "The document could not be flattened for PNG.");
    }
    // Tested after the bake, on the final samples. An opaque picture loses its alpha channel and a
    // quarter of its raw size.
    image.channels = all_opaque(rgba) ? 3 : 4;
    rgba = pack_channels(std::move(rgba), image.channels);
  } catch (const std::bad_alloc&) {
    return platform::refuse(error, "The document could not be flattened for PNG.");
  }
  // Set only after the packing, which may have replaced the buffer.
  image.samples = rgba.data();
  // Baked pixels are sRGB and say so, whatever the document embeds; the
  // document's own profile goes with its own RGB colours when it parses.
  const std::vector<std::uint8_t>* icc = nullptr;
  // The flag says that the bake really applied; one that was switched on but failed leaves the
  // document's own colours, and with them its own profile.
  if (baked) {
    icc = &photodoc::color::lcms::srgb_profile_bytes();
  } else if (doc->mode == photodoc::Mode::RGB && !doc->icc_profile.empty() &&
             photodoc::color::lcms::open_profile(doc->icc_profile)) {
    icc = &doc->icc_profile;
  }
  image.icc = icc;
  phototiff::FileSink sink;
  std::string sentence;
  if (!sink.open(url.string(), &sentence)) return platform::refuse(error, "The PNG file could not be created.");
  // Until the commit further down, an encoding that fails leaves the file at the destination as it
  // was.
  if (!photodoc::write_flat_file("public.png", image, 1.0, sink, &sentence)) {
    const std::string failure = sink.failure();
    return platform::refuse(error, !failure.empty() ? failure : std::string("PNG encoding failed."));
  }
  if (!sink.commit(&sentence)) return platform::refuse(error, sentence);
  return true;
}

bool FileRoad::writeORAToURL(const std::filesystem::path& url, std::string* error) {
  RasterSession::BlendingOptionsPreviewPause remembered(session_);
  photodoc::DivuzDocument* const doc = session_.divuzDocument();
  if (!doc) return platform::refuse(error, "There is no raster document to save.");
  if (url.empty()) return platform::refuse(error, "No destination path.");
  photodoc::OraWriteOptions options;
  // The composite comes from the compositor, except for a single plain layer, where the writer
  // keeps its default.
  if (!phototiff::is_single_plain_layer(*doc)) options.flatten = phototiff::flatten_with_compositor;
  std::string message;
  if (!photodoc::write_ora_file(*doc, url.string(), options, &message)) {
    return platform::refuse(error, "The OpenRaster file could not be written: " + message);
  }
  return true;
}

// Counts what the document holds in one walk over its layers, without rendering anything. With no
// document open, the untouched defaults are returned.
WexoDivuzDocumentFeatures FileRoad::documentFeatures() const {
  photodoc::DivuzDocument* const doc = session_.divuzDocument();
  WexoDivuzDocumentFeatures features;
  if (!doc) return features;
  features.mode = static_cast<int>(doc->mode);
  features.layerCount = doc->layers.count();
  doc->layers.for_each([&](const photodoc::Layer& layer) {
    if (layer.mask) ++features.layerMaskCount;
    if (layer.vectorMaskPathId) ++features.vectorMaskCount;
    // A vector mask counts as drawn when the layer has a shape fill, or when no raster mask with
    // data stands beside it. A layer with both a path and a filled raster mask, but no shape fill,
    // adds to the other two counts only.
    if (layer.vectorMaskPathId && (layer.shapeFill || !(layer.mask && layer.mask->plane.has_data())))
      ++features.drawnVectorMaskCount;
    if (photodoc::has_layer_effects(layer)) ++features.styledLayerCount;
  });
  features.alphaChannelCount = static_cast<std::int64_t>(doc->alpha_channels.size());
  // Paths are counted by their opening tag in the stored SVG text. Each search resumes five
  // characters on, the length of the tag's start, so no tag is counted twice.
  for (std::size_t at = doc->paths_svg.find("<path"); at != std::string::npos;
       at = doc->paths_svg.find("<path", at + 5)) {
    ++features.pathCount;
  }
  // Decided by the lack of a background layer; pixels are not looked at, so an opaque picture on
  // an ordinary layer still reports transparency.
  features.hasTransparency = doc->background_layer() == nullptr;
  return features;
}

int FileRoad::bitDepth() const {
  photodoc::DivuzDocument* const doc = session_.divuzDocument();
  // Any depth other than 16 is reported as 8, and so is having no document.
  return doc && doc->depth == 16 ? 16 : 8;
}

}  // namespace skiabridge
