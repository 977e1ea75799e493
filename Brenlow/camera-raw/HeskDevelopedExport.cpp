#include "Brenlow/camera-raw/HeskDevelopedExport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

#include "raster-engine/colour/lcms_objects.h"
#include "raster-formats/encode/flat_encoders.h"
#include "raster-formats/encode/flat_image.h"
#include "raw/develop/developed_render.h"

namespace brenlow {

namespace raw = korvi::raw;

namespace {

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
    if (::lstat(path.c_str(), &info) != 0) return path;
  }
}

std::filesystem::path HeskReserveDevelopedURL(const std::filesystem::path& url, const std::string& suffix,
                                              const std::string& extension) {
  for (long n = 1;; ++n) {
    const std::filesystem::path path = candidate(url, suffix, extension, n);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) return {};
  }
}

namespace {

// Writes through `write` (given the hidden file's descriptor, which it
// closes) and renames the hidden file onto `target` only while `target` is
// still the empty file that holds the name.
bool publish(const std::filesystem::path& target, const std::function<bool(int fd, const std::string& path)>& write) {
  std::string hidden = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(hidden.data());
  if (fd < 0) return false;
  bool ok = write(fd, hidden);
  struct stat held;
  ok = ok && ::lstat(target.c_str(), &held) == 0 && S_ISREG(held.st_mode) && held.st_size == 0;
  ok = ok && ::rename(hidden.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(hidden.c_str());
  return ok;
}

void release_held_name(const std::filesystem::path& target) {
  struct stat held;
  if (::lstat(target.c_str(), &held) == 0 && S_ISREG(held.st_mode) && held.st_size == 0) ::unlink(target.c_str());
}

}  // namespace

bool HeskWriteDevelopedTIFF16(const std::filesystem::path& target, const std::uint16_t* rgba, int width, int height,
                              const std::vector<std::uint8_t>& icc) {
  if (!rgba || width < 1 || height < 1) return false;
  return publish(target, [&](int fd, const std::string& path) {
    TIFF* tif = TIFFFdOpen(fd, path.c_str(), "w");
    if (!tif) {
      ::close(fd);
      return false;
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    if (!icc.empty()) TIFFSetField(tif, TIFFTAG_ICCPROFILE, std::uint32_t(icc.size()), icc.data());
    std::vector<std::uint16_t> row(std::size_t(width) * 3);
    bool ok = true;
    for (int y = 0; ok && y < height; ++y) {
      const std::uint16_t* src = rgba + std::size_t(y) * std::size_t(width) * 4;
      for (int x = 0; x < width; ++x) {
        row[std::size_t(x) * 3] = src[std::size_t(x) * 4];
        row[std::size_t(x) * 3 + 1] = src[std::size_t(x) * 4 + 1];
        row[std::size_t(x) * 3 + 2] = src[std::size_t(x) * 4 + 2];
      }
      ok = TIFFWriteScanline(tif, row.data(), std::uint32_t(y), 0) == 1;
    }
    ok = ok && TIFFFlush(tif) == 1;
    TIFFClose(tif);  // closes fd
    return ok;
  });
}

bool HeskWriteDevelopedHEICPQ(const std::filesystem::path& target, const std::uint16_t* rgba, int width, int height,
                              std::string* error) {
  if (!rgba || width < 1 || height < 1) return false;
  photodoc::FlatImage image;
  image.width = width;
  image.height = height;
  image.channels = 3;
  image.bits = 16;
  std::vector<std::uint16_t> rgb;
  try {
    rgb.resize(std::size_t(width) * std::size_t(height) * 3);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (std::size_t i = 0, n = std::size_t(width) * std::size_t(height); i < n; ++i)
    for (int c = 0; c < 3; ++c) rgb[i * 3 + std::size_t(c)] = rgba[i * 4 + std::size_t(c)];
  image.samples = rgb.data();
  std::vector<std::uint8_t> bytes;
  if (!photodoc::encode_heic_pq10(image, 0.9, &bytes, error)) return false;
  return publish(target, [&](int fd, const std::string&) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += std::size_t(n);
    }
    return ::close(fd) == 0 && done == bytes.size();
  });
}

std::string HeskSaveDeveloped(const raw::HeskImageRef& image, const raw::HeskAdjustValues& values,
                              bool preserveHighlights, const std::vector<std::uint8_t>& profileICC, int mode,
                              const std::filesystem::path& url, const std::function<void(float)>& progress) {
  if (!image) return "Save failed (decoding)";
  const long long w = image->width(), h = image->height();
  if (w <= 0 || h <= 0) return "Empty image";
  if (double(w) * double(h) >= 2305843009213693952.0) return "Image too large";
  std::vector<std::uint16_t> rows;
  try {
    rows.assign(std::size_t(w) * std::size_t(h) * 4, 0);
  } catch (const std::bad_alloc&) {
    return "Image too large";
  }
  const bool hdr = mode == raw::kHeskDevelopedPQ;
  const std::string failure =
      raw::HeskRenderDeveloped(image, values, preserveHighlights, profileICC,
                               hdr ? raw::kHeskDevelopedPQ : raw::kHeskDevelopedInProfile, rows.data(), progress);
  if (!failure.empty()) return failure;
  const std::filesystem::path target =
      hdr ? HeskReserveDevelopedURL(url, "_dev_hdr", "heic") : HeskReserveDevelopedURL(url, "_dev", "tif");
  const char* refused = hdr ? "HEIC write failed" : "TIFF write failed";
  if (target.empty()) return refused;
  std::string why;
  const bool written =
      hdr ? HeskWriteDevelopedHEICPQ(target, rows.data(), int(w), int(h), &why)
          : HeskWriteDevelopedTIFF16(target, rows.data(), int(w), int(h), photodoc::color::lcms::srgb_profile_bytes());
  if (!written) {
    release_held_name(target);
    return refused;
  }
  if (progress) progress(1.0f);
  return (hdr ? "Saved HDR: " : "Saved: ") + target.filename().string();
}

}  // namespace brenlow
