// The OpenImageIO reader module: the formats without a codec of their own
// (BMP, icons, TGA, OpenEXR, PSD composites, Radiance, PNM, JPEG 2000, DPX,
// Cineon, DICOM). It knows nothing of Korvi but its plain-C face; the
// decoder turns its answers into images and sentences.

#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "raster-decode/oiio_reader_abi.h"

namespace {

// Cuts the text to fit and always ends it with a null, so a 16-byte field holds at most 15
// characters. A null or empty target is left alone.
void copy_text(const std::string& text, char* out, std::size_t size) {
  if (out == nullptr || size == 0) return;
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// OpenImageIO's messages run over several lines; the first says what went wrong.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// Reads like `Base` and notes when a read asked for bytes past the end, so
// that a reader's failure can be told apart as a file cut short.
template <typename Base>
class EndWatcher final : public Base {
 public:
  using Base::Base;
  std::size_t read(void* buf, std::size_t size) override { return noted(Base::read(buf, size), size); }
  std::size_t pread(void* buf, std::size_t size, std::int64_t offset) override {
    return noted(Base::pread(buf, size, offset), size);
  }
  bool ran_out = false;

 private:
  std::size_t noted(std::size_t got, std::size_t asked) {
    // The flag is set here and not cleared again, so a single short read marks the proxy for good.
    if (got < asked) ran_out = true;
    return got;
  }
};

using WatchedMemory = EndWatcher<OIIO::Filesystem::IOMemReader>;
using WatchedFile = EndWatcher<OIIO::Filesystem::IOFile>;

// Runs a call into OpenImageIO, whose readers throw on damaged files
// (std::length_error, std::bad_alloc, their own).
template <typename Call>
int guarded(Call&& call, char* message, std::size_t message_size) {
  // Nothing may be thrown across the plain-C table, so each exception becomes a status. Running
  // out of memory is caught first, ahead of the catch-all, and leaves `message` untouched.
  try {
    return call();
  } catch (const std::bad_alloc&) {
    return KORVI_OIIO_NO_MEMORY;
  } catch (...) {
    copy_text("its data cannot be read", message, message_size);
    return KORVI_OIIO_FAILED;
  }
}

}  // namespace

// One opened input with all that its answers point into. `proxy` is declared before `in`, as the
// input reads through it and must not outlive it.
struct KorviOiioReader {
  std::unique_ptr<OIIO::Filesystem::IOProxy> proxy;
  const bool* ran_out = nullptr;  // in `proxy`
  std::unique_ptr<OIIO::ImageInput> in;
  std::vector<OIIO::ImageSpec> specs;
  std::vector<std::string> texts;  // resolution unit and colour space per image

  ~KorviOiioReader() {
    try {
      // The input goes first, while the proxy it may still use is alive.
      in.reset();
    } catch (...) {
    }
  }
};

namespace {

// These attributes belong to the whole process, not to one reader.
void configure(int max_channels, int max_image_megabytes) {
  OIIO::attribute("limits:channels", max_channels);
  OIIO::attribute("limits:imagesize_MB", max_image_megabytes);
}

// Makes the named plug-in, gives it a source, opens it and lists the specs of its images. The
// statuses for a missing reader and for one that needs a file are answered before any open is
// tried.
int open_into(KorviOiioReader& r, const char* format, const unsigned char* bytes, std::size_t size, const char* path,
              int max_images, char* message, std::size_t message_size) {
  OIIO::ImageSpec config;
  // Asks the plug-in to leave colour unmultiplied by alpha. Not each one has to comply, which is
  // why image() passes on what the spec says afterwards.
  config.attribute("oiio:UnassociatedAlpha", 1);
  // The false means the reader is only made, not opened: its proxy has to be set first.
  r.in = OIIO::ImageInput::create(format, false, &config);
  if (!r.in) return KORVI_OIIO_NO_READER;
  // Empty input without a path still counts as memory, of zero bytes, so `path` is never turned
  // into a string when null.
  const bool from_memory = size != 0 || path == nullptr;
  std::string name = from_memory ? std::string("memory") : std::string(path);
  if (r.in->supports("ioproxy")) {
    if (from_memory) {
      auto memory = std::make_unique<WatchedMemory>(bytes, size);
      // Taken before the move; moving the unique_ptr leaves the object where it is, so the pointer
      // stays good.
      r.ran_out = &memory->ran_out;
      r.proxy = std::move(memory);
    } else {
      auto file = std::make_unique<WatchedFile>(name, OIIO::Filesystem::IOProxy::Read);
      r.ran_out = &file->ran_out;
      r.proxy = std::move(file);
    }
    // The input only borrows the proxy; `r.proxy` keeps it alive.
    r.in->set_ioproxy(r.proxy.get());
  } else if (from_memory) {
    return KORVI_OIIO_NEEDS_FILE;
  }
  OIIO::ImageSpec spec;
  if (!r.in->open(name, spec, config)) {
    copy_text(first_line(r.in->geterror()), message, message_size);
    return KORVI_OIIO_FAILED;
  }
  do {
    // The number of specs is also the index of the next image: with one listed, image 1 is sought.
    // The limit is tested before the seek, so a limit of 1 never seeks at all.
    r.specs.push_back(r.in->spec());
  } while (static_cast<int>(r.specs.size()) < max_images && r.in->seek_subimage(static_cast<int>(r.specs.size()), 0));
  r.in->geterror();  // the failed seek that ended the list is no error
  return KORVI_OIIO_OK;
}

// Builds the reader under a unique_ptr inside the guard, so a throw or an early status frees it.
// An exception leaves the result null even though the status may be KORVI_OIIO_FAILED, so callers
// test the pointer as well.
KorviOiioReader* open(const char* format, const unsigned char* bytes, std::size_t size, const char* path,
                      int max_images, int* status, char* message, std::size_t message_size) {
  KorviOiioReader* reader = nullptr;
  *status = guarded([&] {
    auto r = std::make_unique<KorviOiioReader>();
    const int opened = open_into(*r, format, bytes, size, path, max_images, message, message_size);
    // After a failed open only the flag in the proxy is still of use, so the input is dropped at
    // once.
    if (opened == KORVI_OIIO_FAILED) r->in.reset();
    if (opened == KORVI_OIIO_OK || opened == KORVI_OIIO_FAILED) reader = r.release();
    return opened;
  }, message, message_size);
  return reader;
}

int image_count(const KorviOiioReader* r) { return static_cast<int>(r->specs.size()); }

// `index` is not checked and must lie below image_count().
void image(const KorviOiioReader* r, int index, KorviOiioImage* out) {
  const OIIO::ImageSpec& s = r->specs[static_cast<std::size_t>(index)];
  *out = KorviOiioImage{};
  out->width = s.width;
  out->height = s.height;
  out->channels = s.nchannels;
  out->alpha_channel = s.alpha_channel;
  out->depth = s.depth;
  out->is_float = s.format.is_floating_point() ? 1 : 0;
  // Floating samples are reported as 32 bits whatever the file holds, so a half-float image gives
  // 32. Integers give 8 for one byte and 16 for anything wider.
  out->bits = out->is_float ? 32 : s.format.size() == 1 ? 8 : 16;
  out->unassociated_alpha = s.get_int_attribute("oiio:UnassociatedAlpha", 0);
  if (const OIIO::ParamValue* o = s.find_attribute("Orientation", OIIO::TypeInt)) out->orientation = o->get_int();
  out->x_resolution = s.get_float_attribute("XResolution", 0.0f);
  out->y_resolution = s.get_float_attribute("YResolution", 0.0f);
  copy_text(s.get_string_attribute("ResolutionUnit", "none"), out->resolution_unit, sizeof out->resolution_unit);
  copy_text(s.get_string_attribute("oiio:ImageColorSpace"), out->color_space, sizeof out->color_space);
  // Only an array of bytes is taken as a profile. The pointer leads into the stored spec, so it is
  // valid until close().
  if (const OIIO::ParamValue* icc = s.find_attribute("ICCProfile"); icc && icc->type().basetype == OIIO::TypeDesc::UINT8) {
    out->icc = static_cast<const unsigned char*>(icc->data());
    out->icc_size = static_cast<std::size_t>(icc->type().numelements());
  }
}

// Reads the leading `channels` of each pixel, converted to the asked sample type; types other than
// FLOAT and UINT8 read as UINT16. `pixels` must hold width * height * channels samples.
int read(KorviOiioReader* r, int index, int channels, int sample_type, void* pixels, char* message,
         std::size_t message_size) {
  const OIIO::TypeDesc type = sample_type == KORVI_OIIO_FLOAT   ? OIIO::TypeDesc::FLOAT
                              : sample_type == KORVI_OIIO_UINT8 ? OIIO::TypeDesc::UINT8
                                                                : OIIO::TypeDesc::UINT16;
  return guarded([&] {
    if (r->in->read_image(index, 0, 0, channels, type, pixels)) return static_cast<int>(KORVI_OIIO_OK);
    copy_text(first_line(r->in->geterror()), message, message_size);
    return static_cast<int>(KORVI_OIIO_FAILED);
  }, message, message_size);
}

// A reader that works without a proxy has no flag and answers 0.
int ran_out(const KorviOiioReader* r) { return r->ran_out != nullptr && *r->ran_out ? 1 : 0; }

void close(KorviOiioReader* r) { delete r; }

OIIO::TypeDesc type_of(int sample_type) {
  switch (sample_type) {
    case KORVI_OIIO_UINT8:
      return OIIO::TypeDesc::UINT8;
    case KORVI_OIIO_FLOAT:
      return OIIO::TypeDesc::FLOAT;
    case KORVI_OIIO_HALF:
      return OIIO::TypeDesc::HALF;
    default:
      return OIIO::TypeDesc::UINT16;
  }
}

// The file's bytes from a writer that takes an output proxy; other writers
// write to `path`, which is then read back whole, since some of them do not
// notice a write that the disk refused.
int write(const char* format, const char* path, const void* pixels, int width, int height, int channels,
          int sample_type, int file_sample_type, double quality, double dpi, unsigned char** bytes, size_t* size,
          char* message, std::size_t message_size) {
  *bytes = nullptr;
  *size = 0;
  return guarded([&] {
    std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(format);
    if (!out) {
      copy_text("OpenImageIO has no writer of that name", message, message_size);
      return static_cast<int>(KORVI_OIIO_NO_READER);
    }
    OIIO::ImageSpec spec(width, height, channels, type_of(file_sample_type));
    // Without names of its own a gray and alpha pair would carry the spec's defaults, which begin
    // with R and G.
    if (channels <= 2) {
      spec.channelnames = channels == 1 ? std::vector<std::string>{"Y"} : std::vector<std::string>{"Y", "A"};
    }
    // Alpha is the last channel: index 1 of two, 3 of four.
    if (channels == 2 || channels == 4) spec.alpha_channel = channels - 1;
    if (dpi > 0) {
      spec.attribute("XResolution", static_cast<float>(dpi));
      spec.attribute("YResolution", static_cast<float>(dpi));
      spec.attribute("ResolutionUnit", "in");
    }
    // Rounds to a whole percentage: 0.85 gives 85. A quality above 0 that rounds to 0, such as
    // 0.001, is raised to 1.
    if (quality > 0) spec.attribute("CompressionQuality", std::clamp(static_cast<int>(quality * 100 + 0.5), 1, 100));
    if (std::strcmp(format, "openexr") == 0) spec.attribute("compression", "zip");
    if (std::strcmp(format, "pnm") == 0) spec.attribute("pnm:binary", 1);
    if (file_sample_type == KORVI_OIIO_UINT16) spec.attribute("oiio:BitsPerSample", 16);
    // Writers that take a proxy but leave it empty (JPEG 2000 in 2.4) go
    // through the file as well.
    std::vector<unsigned char> memory;
    OIIO::Filesystem::IOVecOutput proxy(memory);
    if (out->supports("ioproxy")) {
      out->set_ioproxy(&proxy);
      // With the proxy set the bytes go to `memory`, and the name serves only as a label.
      if (!out->open(std::string("memory.") + format, spec) || !out->write_image(type_of(sample_type), pixels) ||
          !out->close() || out->has_error()) {
        copy_text(first_line(out->geterror()), message, message_size);
        return static_cast<int>(KORVI_OIIO_FAILED);
      }
    }
    // Still empty when the writer takes no proxy or left it unused, so both cases share the path
    // below.
    if (memory.empty()) {
      // Starts over with a fresh writer, since the first may have been closed already and may
      // still point at the proxy.
      out = OIIO::ImageOutput::create(format);
      // Some writers answer true from close() and only note the failure.
      if (!out || !out->open(path, spec) || !out->write_image(type_of(sample_type), pixels) || !out->close() ||
          out->has_error()) {
        copy_text(out ? first_line(out->geterror()) : std::string("no writer"), message, message_size);
        return static_cast<int>(KORVI_OIIO_FAILED);
      }
      std::unique_ptr<OIIO::ImageInput> check = OIIO::ImageInput::open(path);
      std::vector<float> scratch;
      // Holds the whole image as floats: 1000 by 1000 pixels of 4 channels take 16 MB for the
      // check.
      if (check) scratch.resize(static_cast<std::size_t>(width) * height * channels);
      if (!check || !check->read_image(0, 0, 0, channels, OIIO::TypeDesc::FLOAT, scratch.data())) {
        copy_text("the written file does not read back whole", message, message_size);
        return static_cast<int>(KORVI_OIIO_FAILED);
      }
      return static_cast<int>(KORVI_OIIO_OK);
    }
    *bytes = static_cast<unsigned char*>(std::malloc(memory.size()));
    if (*bytes == nullptr) return static_cast<int>(KORVI_OIIO_NO_MEMORY);
    std::memcpy(*bytes, memory.data(), memory.size());
    *size = memory.size();
    return static_cast<int>(KORVI_OIIO_OK);
  }, message, message_size);
}

// Pairs with the malloc in write(), so that the memory is freed by the same module that took it.
void release(unsigned char* bytes) { std::free(bytes); }

// Filled by position: the order must match the fields of KorviOiioReaderApi.
constexpr KorviOiioReaderApi kApi{configure, open, image_count, image, read, ran_out, close, write, release};

}  // namespace

// Has C linkage and default visibility so that dlsym finds it under KORVI_OIIO_READER_API_SYMBOL.
// The table is static and lasts as long as the module stays loaded.
extern "C" __attribute__((visibility("default"))) const KorviOiioReaderApi* korvi_oiio_reader_api() { return &kApi; }
