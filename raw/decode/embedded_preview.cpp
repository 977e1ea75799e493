/*
 * Finds a lossy JPEG inside a raw file and reports where it lies. If the file has a TIFF header,
 * the pictures its directories point to are tried first, from the longest down; otherwise, or when
 * none passes, the bytes are scanned for JPEG starts. Both roads rely on the same marker walk,
 * which measures a stream and tells lossy from lossless frames, since raw data may itself be
 * lossless JPEG.
 */
#include "raw/decode/embedded_preview.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "raw/decode/tiff_directories.h"

namespace korvi::raw {

namespace {

constexpr int kMaxScanAttempts = 64;

bool is_lossless_frame(std::uint8_t c) { return c == 0xC3 || c == 0xC7 || c == 0xCB || c == 0xCF; }
// C4, C8 and CC lie in the same range but are not frame headers, so neither test lists them.
bool is_lossy_frame(std::uint8_t c) {
  return c == 0xC0 || c == 0xC1 || c == 0xC2 || c == 0xC5 || c == 0xC6 || c == 0xC9 || c == 0xCA || c == 0xCD ||
         c == 0xCE;
}
bool is_restart(std::uint8_t c) { return c >= 0xD0 && c <= 0xD7; }
bool starts_jpeg(const std::uint8_t* p) { return p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF; }

std::vector<KorviPreviewCandidate> directory_candidates(const TiffView& view) {
  std::vector<KorviPreviewCandidate> found;
  walk_tiff_directories(view, [&](std::uint64_t, const std::vector<TiffEntry>& entries) {
    std::uint32_t compression = 0;
    bool strip_seen = false, jpeg_seen = false;
    KorviPreviewCandidate strip, jpeg;
    for (const TiffEntry& e : entries) {
      switch (e.tag) {
        case 259: compression = tiff_field_value(view, e); break;
        case 273:
        case 279:
          // Data cut into several strips has no single offset and length to report.
          if (e.count != 1) break;
          if (!strip_seen) strip = {};
          (e.tag == 273 ? strip.offset : strip.length) = tiff_field_value(view, e);
          strip_seen = true;
          break;
        case 513:
        case 514:
          if (!jpeg_seen) jpeg = {};
          (e.tag == 513 ? jpeg.offset : jpeg.length) = tiff_field_value(view, e);
          jpeg_seen = true;
          break;
        default: break;
      }
    }
    // Decided after the loop, so the order of the tags does not matter.
    if ((compression == 6 || compression == 7) && strip_seen) found.push_back(strip);
    if (jpeg_seen) found.push_back(jpeg);
  });
  // Longest first, because the caller takes the first that passes; equal lengths keep directory
  // order.
  std::stable_sort(found.begin(), found.end(),
                   [](const KorviPreviewCandidate& a, const KorviPreviewCandidate& b) { return a.length > b.length; });
  return found;
}

std::optional<KorviPreviewCandidate> scan_for_jpeg(const std::uint8_t* bytes, std::uint64_t size) {
  std::optional<KorviPreviewCandidate> best;
  int attempts = 0;
  std::uint64_t p = 0;
  while (p + 4 <= size && attempts < kMaxScanAttempts) {
    // Stops three bytes short of the end so that a hit has a full four bytes: with size 10 the
    // last position tried is 6.
    const void* ff = std::memchr(bytes + p, 0xFF, static_cast<std::size_t>(size - 3 - p));
    if (!ff) break;
    p = static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(ff) - bytes);
    if (!starts_jpeg(bytes + p)) {
      ++p;
      continue;
    }
    ++attempts;
    const std::optional<JpegExtent> extent = korvi_raw_jpeg_extent(bytes, size, p, size - p);
    if (extent && extent->lossy_frame) {
      if (!best || extent->length > best->length) best = KorviPreviewCandidate{p, extent->length};
      // Jumps past an accepted stream, so a thumbnail nested in it is not tried; a rejected start
      // advances by one byte, so streams inside it can still be found.
      p += extent->length;
    } else {
      ++p;
    }
  }
  return best;
}

}  // namespace

std::optional<JpegExtent> korvi_raw_jpeg_extent(const std::uint8_t* b, std::uint64_t size, std::uint64_t start,
                                                std::uint64_t max_length) {
  if (start > size || size - start < 4 || !starts_jpeg(b + start)) return std::nullopt;
  // The sum is formed only when it stays below size, so it cannot overflow.
  const std::uint64_t e = max_length >= size - start ? size : start + max_length;
  if (!(start + 3 < e)) return std::nullopt;
  bool lossy = false;
  std::uint64_t p = start + 2;
  for (;;) {
    if (p + 1 >= e || b[p] != 0xFF) return std::nullopt;
    std::uint64_t q = p + 1;
    while (q < e && b[q] == 0xFF) ++q;
    if (q >= e) return std::nullopt;
    const std::uint8_t c = b[q];
    if (is_lossless_frame(c)) return std::nullopt;
    if (c == 0xD9) return JpegExtent{lossy, q + 1 - start};
    if (c == 0x01 || is_restart(c)) {
      p = q + 1;
      if (p >= e) return std::nullopt;
      continue;
    }
    if (q + 2 >= e) return std::nullopt;
    const std::uint32_t length = (std::uint32_t(b[q + 1]) << 8) | b[q + 2];
    if (length < 2) return std::nullopt;
    if (is_lossy_frame(c)) lossy = true;
    // The length counts its own two bytes: with q = 5 and length 16 the next marker is due at 22.
    // A position past the end is caught by the next bounds check.
    p = q + 1 + length;
    if (c != 0xDA) continue;
    // Entropy-coded data up to the next marker that is not stuffing or a restart.
    for (;;) {
      if (p + 1 >= e) return std::nullopt;
      if (b[p] != 0xFF) {
        ++p;
        continue;
      }
      const std::uint8_t d = b[p + 1];
      if (d == 0x00 || d == 0xFF || is_restart(d)) {
        p += 2;
        continue;
      }
      if (d == 0xD9) return JpegExtent{lossy, p + 2 - start};
      // Another marker ends this scan and returns to the segment walk, so progressive files with
      // several scans are followed to their end.
      break;
    }
  }
}

std::optional<KorviPreviewCandidate> find_embedded_preview(const std::uint8_t* bytes, std::uint64_t size) {
  if (size < 4) return std::nullopt;
  TiffView view;
  if (read_tiff_header(bytes, size, &view)) {
    for (const KorviPreviewCandidate& c : directory_candidates(view)) {
      // Compared by subtraction, because offset + length could overflow.
      if (c.length == 0 || c.offset > size || c.length > size - c.offset) continue;
      const std::optional<JpegExtent> extent = korvi_raw_jpeg_extent(bytes, size, c.offset, c.length);
      // Returns the length the directory declares, whereas the scan below returns the measured
      // one.
      if (extent && extent->lossy_frame) return c;
    }
  }
  return scan_for_jpeg(bytes, size);
}

}  // namespace korvi::raw
