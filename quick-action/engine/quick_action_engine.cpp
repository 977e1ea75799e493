/*
 * Turns a list of paths or file URIs into converted files. `convert` runs `convertAll` on a
 * detached thread, which takes the items in order and records each as either an outcome or an
 * error. For one file, `convertFile` reads and identifies the bytes, asks `plan` for the
 * destination, decodes, lets `convertPixels` do the work of the kind, encodes, adds metadata and
 * passes the result to the writer. Large buffers are released as soon as the next stage no longer
 * needs them, so the order of the steps also limits memory use.
 */
#include "quick-action/engine/quick_action_engine.h"

#include <sys/stat.h>

#include <cerrno>
#include <thread>

#include "quick-action/codecs/image_formats.h"
#include "quick-action/codecs/image_metadata.h"
#include "quick-action/foundation/file_io.h"
#include "quick-action/pixels/pixel_conversions.h"
#include "quick-action/engine/quick_action_log.h"

namespace quickaction {

namespace {

constexpr const char* kCopyReason = "the file was provided as a copy and cannot be rewritten in place.";

// Replaces the last extension only: "a.b.png" becomes "a.b.jpg". A name without an extension gets
// one added.
std::filesystem::path with_extension(const std::filesystem::path& file, const char* extension) {
  std::filesystem::path out = file;
  out.replace_extension(extension);
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A file manager's item as a local path: paths as they are, "file:" URIs
// of this machine decoded. Other URIs (remote files) give nothing.
std::optional<std::filesystem::path> local_path(const std::string& item) {
  const std::size_t scheme_end = item.find("://");
  const bool has_scheme = scheme_end != std::string::npos && scheme_end > 0 &&
                          item.find('/') == scheme_end + 1;
  if (!has_scheme) return std::filesystem::path(item);
  if (item.compare(0, scheme_end, "file") != 0) return std::nullopt;
  std::string rest = item.substr(scheme_end + 3);
  // Erases 9 of the 10 matched characters to keep the slash: "localhost/a" becomes "/a". Any other
  // host leaves a text without a leading slash, which the next check refuses.
  if (rest.rfind("localhost/", 0) == 0) rest.erase(0, 9);
  if (rest.empty() || rest[0] != '/') return std::nullopt;
  std::string decoded;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // Both digits must exist and be hexadecimal, otherwise the percent sign is kept as it is.
    // Decoding is a single pass: "%20" becomes a space and "%2520" becomes "%20".
    if (rest[i] == '%' && i + 2 < rest.size() && hex_value(rest[i + 1]) >= 0 && hex_value(rest[i + 2]) >= 0) {
      decoded += static_cast<char>(hex_value(rest[i + 1]) * 16 + hex_value(rest[i + 2]));
      i += 2;
    } else {
      decoded += rest[i];
    }
  }
  return std::filesystem::path(decoded);
}

std::string item_name(const std::string& item) {
  std::string name = item;
  while (!name.empty() && name.back() == '/') name.pop_back();
  const std::size_t slash = name.rfind('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  return name.empty() ? "item" : name;
}

}  // namespace

KorviQuickActionEngine::KorviQuickActionEngine(KorviQuickActionKind kind, ColorSpaceRef targetColorSpace,
                                               double lossyQuality, DestinationAsker ask)
    : kind(kind), targetColorSpace(std::move(targetColorSpace)), lossyQuality(lossyQuality),
      writer_(kind, std::move(ask)) {}

// Looks at type and frame count alone, before any decoding. The frame count matters just where the
// original would be overwritten, since the other frames would be lost; a sibling leaves the
// original untouched. On refusal `error` is filled, so it must not be null.
std::optional<Plan> KorviQuickActionEngine::plan(const std::filesystem::path& file, const std::string& sourceType,
                                                 int frameCount, KorviQuickActionError* error) const {
  const std::string fileName = file.filename().string();
  if (is_jpeg_kind(kind)) {
    if (conforms_to_jpeg(sourceType)) {
      if (frameCount > 1) {
        *error = {fileName, "multi-frame images are not rewritten in place."};
        return std::nullopt;
      }
      return Plan{file, kJpegType, true};
    }
    // The name is only free at this moment. The writer deals with another program taking it before
    // the write.
    return Plan{free_sibling_name(with_extension(file, ".jpg")), kJpegType, false};
  }
  if (writable_types().count(sourceType)) {
    if (frameCount > 1) {
      *error = {fileName, "animated or multi-frame images are not rewritten in place."};
      return std::nullopt;
    }
    return Plan{file, sourceType, true};
  }
  return Plan{free_sibling_name(with_extension(file, ".png")), kPngType, false};
}

void KorviQuickActionEngine::convert(std::vector<std::string> items, std::function<void(BatchResult)> completion,
                                     MainQueue main_queue) {
  // `self` keeps the engine alive until the detached thread ends, even if the caller drops it.
  // This requires the engine to be owned by a `shared_ptr`; otherwise `shared_from_this` throws.
  std::thread([self = shared_from_this(), items = std::move(items), completion = std::move(completion),
               main_queue = std::move(main_queue)]() mutable {
    BatchResult result = self->convertAll(items);
    // The result is moved into the queued function, so `completion` runs wherever `main_queue`
    // runs it and shares nothing with this thread.
    main_queue([completion = std::move(completion), result = std::move(result)]() mutable {
      completion(std::move(result));
    });
  }).detach();
}

BatchResult KorviQuickActionEngine::convertAll(const std::vector<std::string>& items) {
  BatchResult batch;
  for (const std::string& item : items) convertLoadedFile(item, &batch);
  return batch;
}

void KorviQuickActionEngine::convertLoadedFile(const std::string& item, BatchResult* batch) {
  if (item.empty()) {
    batch->errors.push_back({"item", "no file was provided."});
    return;
  }
  // Only a local regular file can be rewritten safely: remote files, links,
  // folders and devices are refused as copies are.
  const std::optional<std::filesystem::path> path = local_path(item);
  struct stat st {};
  if (!path) {
    batch->errors.push_back({item_name(item), kCopyReason});
    return;
  }
  // `lstat` does not follow links, so a symbolic link shows up as a link and fails the
  // regular-file test below. With `stat` its target would be examined instead.
  if (::lstat(path->c_str(), &st) != 0) {
    batch->errors.push_back({item_name(path->string()), errno_sentence(errno)});
    return;
  }
  if (!S_ISREG(st.st_mode)) {
    batch->errors.push_back({item_name(path->string()), kCopyReason});
    return;
  }
  KorviQuickActionError error;
  if (std::optional<Outcome> outcome = convertFile(*path, &error)) {
    batch->outcomes.push_back(std::move(*outcome));
  } else {
    // Logged before the move below, which leaves `error` without dependable content.
    log_line(LogLevel::error, std::string(raw_value(kind)) + ": " + error.description());
    batch->errors.push_back(std::move(error));
  }
}

std::optional<Outcome> KorviQuickActionEngine::convertFile(const std::filesystem::path& file,
                                                           KorviQuickActionError* error) {
  const std::string fileName = file.filename().string();
  std::vector<std::uint8_t> bytes;
  const int read_failure = read_whole_file(file, kMaxFileBytes, &bytes);
  // Two failures are not reported as read errors: EFBIG and EINVAL go on with no format and end in
  // the "not an image" message below.
  if (read_failure && read_failure != EFBIG && read_failure != EINVAL) {
    *error = {fileName, errno_sentence(read_failure)};
    return std::nullopt;
  }
  const SourceFile source{bytes, file};
  const ImageFormat* format = read_failure ? nullptr : identify_format(bytes, fileName);
  int frames = 0;
  std::string detail;
  // The order matters: `count` is called only with a format, and `frames` is tested only after it
  // succeeded. The technical detail goes to the log, while the user gets the general sentence.
  if (!format || !format->count(source, &frames, &detail) || frames <= 0) {
    if (!detail.empty()) log_line(LogLevel::error, std::string(raw_value(kind)) + ": " + fileName + ": " + detail);
    *error = {fileName, "not an image Korvi can read."};
    return std::nullopt;
  }
  // `this->` is needed because the local variable hides the method. Planning comes before
  // decoding, so a refused file costs no pixel work.
  std::optional<Plan> plan = this->plan(file, format->type_identifier, frames, error);
  if (!plan) return std::nullopt;
  // Re-encoding a JPEG as JPEG only loses quality: it is already what was asked for.
  if (kind == KorviQuickActionKind::jpeg && plan->inPlace) {
    log_line(LogLevel::info, std::string(raw_value(kind)) + ": " + fileName + " is already a JPEG, left as it is");
    // Nothing is written, yet this counts as a success in place. A multi-frame JPEG does not get
    // this far, because `plan` has already refused it.
    return Outcome{file, plan->destination, true};
  }
  DecodedFrame decoded;
  if (!format->decode(source, &decoded, &detail)) {
    log_line(LogLevel::error, std::string(raw_value(kind)) + ": " + fileName + ": " + detail);
    *error = {fileName, "the image could not be decoded."};
    return std::nullopt;
  }
  // Swapping with an empty vector gives the memory back, which `clear` would not do. `source` was
  // made from these bytes and must not be used from here on.
  std::vector<std::uint8_t>().swap(bytes);
  const CarriedMetadata metadata = destination_metadata(file, decoded.oriented, decoded.exif, decoded.xmp);
  std::vector<std::uint8_t>().swap(decoded.exif);
  // JPEG has no alpha channel, so transparency is kept only for other output types and only when
  // the source has it.
  const bool keepAlpha = plan->uti != kJpegType && decoded.image.alpha;
  Bitmap converted;
  const Bitmap* image = convertPixels(decoded.image, keepAlpha, fileName, &converted, error);
  if (!image) return std::nullopt;
  // `image` is either `converted` or the decoded bitmap itself. The test keeps the second case
  // from dropping the pixels that are about to be encoded.
  if (image != &decoded.image) decoded.image.pixels.reset();

  const ImageFormat* output = format_for_type(plan->uti);
  EncodeOptions options;
  if (lossy_types().count(plan->uti)) options.quality = lossyQuality;
  options.dpi = decoded.dpi;
  // Metadata takes one of two routes: a writer that stores it gets it here, for the others
  // `embed_metadata` adds it to the encoded bytes further down.
  options.metadata = output->stores_metadata ? &metadata : nullptr;
  options.lossless = decoded.lossless;
  options.tiff_compression = decoded.tiff_compression;
  std::vector<std::uint8_t> data;
  bool with_metadata = true;
  if (!output->encode(*image, options, &data, &detail)) {
    // Again with the quality alone.
    EncodeOptions reduced;
    // Resolution and metadata are left at their defaults, in case one of them made the first
    // attempt fail. `with_metadata` then also skips the embedding step, so the file is written
    // without the carried metadata.
    reduced.quality = options.quality;
    reduced.lossless = options.lossless;
    reduced.tiff_compression = options.tiff_compression;
    with_metadata = false;
    if (!output->encode(*image, reduced, &data, &detail)) {
      log_line(LogLevel::error, std::string(raw_value(kind)) + ": " + fileName + ": " + detail);
      *error = {fileName, "the " + plan->uti + " writer failed."};
      return std::nullopt;
    }
  }
  // The pixels are in `data` now; exiv2 works on the encoded file alone.
  converted.pixels.reset();
  decoded.image.pixels.reset();
  if (with_metadata && !output->stores_metadata && !embed_metadata(&data, metadata, &detail)) {
    log_line(LogLevel::error, std::string(raw_value(kind)) + ": " + fileName + ": " + detail);
    // A failed embedding normally costs just the metadata and the image is still written. Only
    // when it left no data at all does the file fail.
    if (data.empty()) {
      *error = {fileName, "the " + plan->uti + " writer failed."};
      return std::nullopt;
    }
  }
  if (!writer_.write(data, *plan, file, fileName, error)) return std::nullopt;
  log_line(LogLevel::info, std::string(raw_value(kind)) + ": wrote " + plan->destination.filename().string() + " (" +
                               (plan->inPlace ? "in place" : "sibling") + ")");
  return Outcome{file, plan->destination, plan->inPlace};
}

// Returns `out`, `&image` or null, so the caller must compare pointers before releasing either
// bitmap.
const Bitmap* KorviQuickActionEngine::convertPixels(Bitmap& image, bool keepAlpha, const std::string& fileName,
                                                    Bitmap* out, KorviQuickActionError* error) const {
  const char* reason = nullptr;
  bool ok = false;
  switch (kind) {
    case KorviQuickActionKind::grayscale:
    case KorviQuickActionKind::grayscaleJPEG:
      ok = gray_image(image, ColorSpace::gray_gamma22(), keepAlpha, out);
      reason = "could not convert to grayscale.";
      break;
    case KorviQuickActionKind::convertColorProfile:
      // `reason` stays null here unless the profile is missing. A CMYK or other target matches
      // neither branch, leaves `ok` false and gets the general message after them.
      if (!targetColorSpace) {
        reason = "no destination profile was chosen.";
      } else if (targetColorSpace->model() == ColorModel::rgb) {
        ok = redrawn_image(image, targetColorSpace, keepAlpha, out);
      } else if (targetColorSpace->model() == ColorModel::gray) {
        ok = gray_image(image, targetColorSpace, keepAlpha, out);
      }
      if (!reason) reason = "could not convert to the chosen profile (only RGB and gray profiles are supported).";
      break;
    case KorviQuickActionKind::sRGB:
    case KorviQuickActionKind::sRGBJPEG:
      ok = redrawn_image(image, ColorSpace::srgb(), keepAlpha, out);
      reason = "could not convert to sRGB.";
      break;
    case KorviQuickActionKind::jpeg: {
      bool unchanged = false;
      ok = flattened_image(image, out, &unchanged);
      // An image that needs no flattening is encoded directly, and `out` is not used.
      if (ok && unchanged) return &image;
      reason = "could not flatten the image.";
      break;
    }
    case KorviQuickActionKind::invert:
      ok = inverted_image(image, keepAlpha, out);
      reason = "could not invert the image.";
      break;
  }
  if (ok) return out;
  *error = {fileName, reason};
  return nullptr;
}

}  // namespace quickaction
