/*
 * Renders a raw picture at full size and saves it beside the raw file as a TIFF or an HDR HEIC.
 * HeskSaveDeveloped renders into one 16-bit RGBA buffer, then reserves a free name by creating an
 * empty file there. The writers fill a hidden file in the same folder, and publish renames it over
 * the empty one. The reservation must come first, since publish refuses a target that is missing
 * or no longer empty. A failed write gives the reserved name back.
 */
#include "Brenlow/camera-raw/HeskDevelopedExport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

#include "platform/atomic_file.h"
#include "platform/mapped_file.h"
#include "raster-colour/rgb_profile_view.h"
#include "raster-formats/encode/flat_encoders.h"
#include "raster-formats/encode/flat_image.h"
#include "raster-formats/encode/flat_metadata.h"
#include "raster-formats/tiff/tiff_writer.h"
#include "raw/develop/developed_render.h"

namespace brenlow {

namespace raw = korvi::raw;

namespace {

// For "shot.dng", "_dev" and "tif", n = 1 gives "shot_dev.tif" and n = 2 gives "shot_dev 2.tif".
std::filesystem::path candidate(const std::filesystem::path& url, const std::string& suffix,
                                const std::string& extension, long n) {
  const std::string base = url.stem().string();
  const std::string name =
      n < 2 ? base + suffix + "." + extension : base + suffix + " " + std::to_string(n) + "." + extension;
  return url.parent_path() / name;
}

}  // namespace

std::filesystem::path HeskDevelopedURL(const std::filesystem::path& url, const std::string& suffix,
                                       const std::string& extension) {
  for (long n = 1;; ++n) {
    const std::filesystem::path path = candidate(url, suffix, extension, n);
    struct stat info;
    // lstat does not follow links, so a dangling link counts as taken. The name is looked up but
    // not held; HeskReserveDevelopedURL holds it.
    if (::lstat(path.c_str(), &info) != 0) return path;
  }
}

std::filesystem::path HeskReserveDevelopedURL(const std::filesystem::path& url, const std::string& suffix,
                                              const std::string& extension) {
  for (long n = 1;; ++n) {
    const std::filesystem::path path = candidate(url, suffix, extension, n);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, platform::kUserFileMode);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    // Only a taken name leads to the next number. Another error, such as a folder that cannot be
    // written, would come back for each n and the loop would not end.
    if (errno != EEXIST) return {};
  }
}

namespace {

// Writes through `write` (given the hidden file's descriptor, which it
// closes) and renames the hidden file onto `target` only while `target` is
// still the empty file that holds the name. The hidden file is made owner
// only; the published one gets what the umask allows, as other saves do.
bool publish(const std::filesystem::path& target, const std::function<bool(int fd, const std::string& path)>& write) {
  // mkstemp overwrites the six X's in place, so this string then holds the real name. Staying in
  // the target's folder keeps the rename on one file system, where it replaces the target in one
  // step.
  std::string hidden = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(hidden.data());
  if (fd < 0) return false;
  // fchmod does not apply the umask, so it is taken off by hand.
  const mode_t mode = mode_t(platform::kUserFileMode & ~platform::current_umask());
  bool ok = ::fchmod(fd, mode) == 0;
  // write stands before "&& ok" so that it runs even when fchmod failed, because it is what closes
  // the descriptor.
  ok = write(fd, hidden) && ok;
  struct stat held;
  ok = ok && ::lstat(target.c_str(), &held) == 0 && S_ISREG(held.st_mode) && held.st_size == 0;
  ok = ok && ::rename(hidden.c_str(), target.c_str()) == 0;
  // Only the hidden file is removed here; the empty target stays for the caller to release.
  if (!ok) ::unlink(hidden.c_str());
  return ok;
}

// Frees a reserved name after a failed save, but only while it is still an empty regular file, so
// contents put there by something else are kept.
void release_held_name(const std::filesystem::path& target) {
  struct stat held;
  if (::lstat(target.c_str(), &held) == 0 && S_ISREG(held.st_mode) && held.st_size == 0) ::unlink(target.c_str());
}

}  // namespace

namespace {

// Input bytes of one strip: big enough that the compressor's table resets
// dominate, small enough that a batch of strips stays a few megabytes.
constexpr std::size_t kStripBytes = std::size_t(1) << 19;

// The hidden file's descriptor as the TIFF writer's sink: its rewrites of
// bytes already written are positioned writes.
class DescriptorSink final : public phototiff::ByteSink {
 public:
  explicit DescriptorSink(int fd) : fd_(fd) {}
  bool write(const std::uint8_t* data, std::size_t size) override {
    // After one failed write good_ stays false and later writes are refused, so nothing is added
    // behind a gap.
    if (!good_ || !put(size_, data, size)) return good_ = false;
    size_ += size;
    return true;
  }
  using ByteSink::write;
  bool write_at(std::uint64_t offset, const std::uint8_t* data, std::size_t size) override {
    // Only bytes already written may be rewritten. The subtraction cannot wrap, as offset is
    // checked first: with 100 bytes written, 4 bytes at 96 pass and 5 do not.
    if (!good_ || offset > size_ || size > size_ - offset) return false;
    return put(offset, data, size) || (good_ = false);
  }
  std::uint64_t size() const override { return size_; }

 private:
  bool put(std::uint64_t offset, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
      // pwrite may take only part of the data, so the loop moves on by what was written. It leaves
      // the descriptor's own position alone, so write_at does not disturb where write appends.
      const ssize_t n = ::pwrite(fd_, data, size, off_t(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data += n, size -= std::size_t(n), offset += std::uint64_t(n);
    }
    return true;
  }

  int fd_;
  std::uint64_t size_ = 0;
  bool good_ = true;
};

// The developed pixels as the writers take them: 16-bit RGBA, rows packed.
photodoc::FlatImage developed_image(const std::uint16_t* rgba, int width, int height) {
  photodoc::FlatImage image;
  image.width = width;
  image.height = height;
  image.channels = 4;
  image.bits = 16;
  // Borrowed, not copied: the caller's samples must stay alive until the writer has read them.
  image.samples = rgba;
  return image;
}

}  // namespace

bool HeskWriteDevelopedTIFF16(const std::filesystem::path& target, const std::uint16_t* rgba, int width, int height,
                              const std::vector<std::uint8_t>& icc, const std::function<void(float)>& progress,
                              const photodoc::FlatMetadata* metadata) {
  if (!rgba || width < 1 || height < 1) return false;
  photodoc::FlatImage image = developed_image(rgba, width, height);
  image.icc = &icc;
  if (metadata && !metadata->empty()) image.metadata = metadata;
  phototiff::FlatTiffOptions options;
  options.lzw = true;
  options.predictor = true;
  options.drop_alpha = true;
  // The file's byte order is this machine's, as the samples are.
  options.little_endian = std::endian::native == std::endian::little;
  // Six bytes are three 16-bit samples, as the alpha is dropped. A width of 6000 gives 524288 /
  // 36000 = 14 rows; a width of 100000 would give 0 and is raised to 1.
  options.rows_per_strip = int(std::clamp<std::size_t>(kStripBytes / (std::size_t(width) * 6), 1, std::size_t(height)));
  options.progress = progress;
  return publish(target, [&](int fd, const std::string&) {
    DescriptorSink sink(fd);
    const bool ok = phototiff::write_flat_tiff(image, options, sink);
    // close comes first so it runs even after a failed encode, and an error it reports fails the
    // save.
    return ::close(fd) == 0 && ok;
  });
}

bool HeskWriteDevelopedHEICPQ(const std::filesystem::path& target, const std::uint16_t* rgba, int width, int height,
                              std::string* error, const std::function<void(float)>& progress,
                              const std::function<void()>& samplesDone) {
  if (!rgba || width < 1 || height < 1) return false;
  photodoc::FlatImage image = developed_image(rgba, width, height);
  std::vector<std::uint8_t> bytes;
  const auto converted = [&] {
    if (progress) progress(0.1f);
    if (samplesDone) samplesDone();
  };
  // The whole picture is encoded in memory before publish makes a file, so a failed encode writes
  // nothing to disk. rgba may be gone once samplesDone has run and is not touched afterwards.
  if (!photodoc::encode_heic_pq10(image, 0.9, &bytes, error, converted)) return false;
  if (progress) progress(0.9f);
  return publish(target, [&](int fd, const std::string&) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += std::size_t(n);
    }
    // A write error leaves the loop with done short of the size, which makes the result false.
    return ::close(fd) == 0 && done == bytes.size();
  });
}

std::vector<std::uint8_t> HeskDevelopedTIFFProfile(const std::vector<std::uint8_t>& profileICC) {
  return photodoc::color::rgb_profile_or_srgb(profileICC);
}

photodoc::FlatMetadata HeskDevelopedMetadata(const std::filesystem::path& raw, int width, int height) {
  platform::MappedFile file;
  // A raw file that cannot be opened gives empty metadata, and the TIFF is then saved without any.
  if (!file.open(raw.string())) return {};
  photodoc::FlatMetadata metadata = photodoc::read_flat_metadata({file.data(), file.size()});
  // The develop settings are in the pixels now; a reader would take them as
  // still owed.
  metadata.xmp.clear();
  metadata.xmp_extension.clear();
  if (!metadata.exif.empty()) photodoc::refresh_exif(metadata.exif, width, height);
  return metadata;
}

std::string HeskSaveDeveloped(const raw::HeskImageRef& image, const raw::HeskAdjustValues& values,
                              bool preserveHighlights, const std::vector<std::uint8_t>& profileICC, int mode,
                              const std::filesystem::path& url, const std::function<void(float)>& progress) {
  if (!image) return "Save failed (decoding)";
  const long long w = image->width(), h = image->height();
  if (w <= 0 || h <= 0) return "Empty image";
  // A pixel takes 8 bytes, so 2^61 pixels would need 2^64 bytes, more than a 64-bit size can
  // count. The product is formed in double because it could overflow as an integer.
  if (double(w) * double(h) >= 2305843009213693952.0) return "Image too large";
  std::vector<std::uint16_t> rows;
  try {
    rows.assign(std::size_t(w) * std::size_t(h) * 4, 0);
  } catch (const std::bad_alloc&) {
    return "Image too large";
  }
  const bool hdr = mode == raw::kHeskDevelopedPQ;
  // Mode 1 converts to sRGB; any other TIFF keeps the output profile's values.
  const std::string failure =
      raw::HeskRenderDeveloped(image, values, preserveHighlights, profileICC, mode, rows.data(), progress);
  if (!failure.empty()) return failure;
  // Reserved only after the render has succeeded, so a failed render leaves no empty file behind.
  const std::filesystem::path target =
      hdr ? HeskReserveDevelopedURL(url, "_dev_hdr", "heic") : HeskReserveDevelopedURL(url, "_dev", "tif");
  const char* refused = hdr ? "HEIC write failed" : "TIFF write failed";
  if (target.empty()) return refused;
  // The develop ends at 0.9; the file takes the rest.
  const auto writing = [&progress](float f) {
    if (progress) progress(0.9f + 0.09f * std::clamp(f, 0.0f, 1.0f));
  };
  std::string why;
  bool written = false;
  if (hdr) {
    written = HeskWriteDevelopedHEICPQ(target, rows.data(), int(w), int(h), &why, writing, [&rows] {
      // Swapping with an empty vector gives the memory back before the encoder runs; clear() would
      // keep it allocated.
      std::vector<std::uint16_t>().swap(rows);
    });
  } else {
    // The tag must describe the values the render left in the buffer, so the profile is chosen by
    // the same mode.
    const std::vector<std::uint8_t> icc = mode == raw::kHeskDevelopedInProfile
                                              ? photodoc::color::rgb_profile_or_srgb({})
                                              : HeskDevelopedTIFFProfile(profileICC);
    const photodoc::FlatMetadata metadata = HeskDevelopedMetadata(url, int(w), int(h));
    written = HeskWriteDevelopedTIFF16(target, rows.data(), int(w), int(h), icc, writing, &metadata);
  }
  if (!written) {
    release_held_name(target);
    return refused;
  }
  if (progress) progress(1.0f);
  return (hdr ? "Saved HDR: " : "Saved: ") + target.filename().string();
}

}  // namespace brenlow
