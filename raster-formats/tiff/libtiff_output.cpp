/*
 * Gives libtiff a set of client procedures that write into a ByteSink, then patches one entry of
 * the first directory once libtiff is finished. The calls go in order: open, the image data,
 * write_directory, close, and last append_entry_value, which refuses while the libtiff handle
 * still exists. Writes and seeks share one position, and small writes made during the first
 * write_directory are kept by offset, so the directory can be found again without reading the
 * sink. A failure clears good_ for the rest of the object's life, and later writes then fail at
 * once.
 */
#include "raster-formats/tiff/libtiff_output.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "platform/byte_order.h"
#include "platform/set_error.h"

namespace phototiff {

namespace {

// Classic TIFF stores offsets in 32 bits, so neither a position nor the end of a write may pass
// this value.
constexpr std::uint64_t kLargestClassic = 0xFFFFFFFFull;
// A directory of a few dozen entries, the header's pointer: never strips.
constexpr std::size_t kLargestRecorded = 1u << 16;

// The handle is the `this` that open() passes as client data.
LibtiffOutput& output_of(thandle_t h) { return *static_cast<LibtiffOutput*>(h); }

tmsize_t on_read(thandle_t, void*, tmsize_t) { return 0; }
tmsize_t on_write(thandle_t h, void* data, tmsize_t size) { return output_of(h).write_at_position(data, size); }
toff_t on_seek(thandle_t h, toff_t offset, int whence) { return output_of(h).seek(offset, whence); }
int on_close(thandle_t) { return 0; }
toff_t on_size(thandle_t h) { return output_of(h).size(); }
int on_map(thandle_t, void**, toff_t*) { return 0; }
void on_unmap(thandle_t, void*, toff_t) {}

// A nonzero return tells libtiff that the message was handled, so its global handler does not
// print it as well.
int on_error(TIFF*, void* user, const char*, const char* format, va_list ap) {
  char text[256];
  std::vsnprintf(text, sizeof text, format, ap);
  static_cast<LibtiffOutput*>(user)->note_error(text);
  return 1;
}
int on_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

LibtiffOutput::LibtiffOutput(ByteSink& sink) : sink_(sink) {}

LibtiffOutput::~LibtiffOutput() {
  if (tif_) TIFFCleanup(tif_);
}

tiff* LibtiffOutput::open(bool little_endian, std::string* error) {
  little_ = little_endian;
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) {
    platform::set_error(error, "out of memory");
    return nullptr;
  }
  // The handlers are set before the open call, so a message about a failed open already lands in
  // error_. They keep `this`, which is one reason the object cannot be copied.
  TIFFOpenOptionsSetErrorHandlerExtR(options, on_error, this);
  TIFFOpenOptionsSetWarningHandlerExtR(options, on_warning, this);
  tif_ = TIFFClientOpenExt("korvi", little_endian ? "wl" : "wb", this, on_read, on_write, on_seek, on_close, on_size,
                           on_map, on_unmap, options);
  TIFFOpenOptionsFree(options);
  if (!tif_) platform::set_error(error, error_.empty() ? std::string("libtiff could not start the file") : error_);
  return tif_;
}

bool LibtiffOutput::refuse(std::string* error, const char* what) const {
  platform::set_error(error, error_.empty() ? std::string(what) : error_);
  return false;
}

bool LibtiffOutput::write_directory() {
  if (!tif_) return false;
  // Recording covers only the first directory's write, when libtiff puts out both the directory
  // and the header's pointer to it.
  recording_ = !first_written_;
  const bool ok = TIFFWriteDirectory(tif_) == 1;
  recording_ = false;
  first_written_ = true;
  return ok && good_;
}

bool LibtiffOutput::close() {
  if (!tif_) return false;
  // Flushes what libtiff still holds; a directory already written is not
  // written again.
  const bool flushed = TIFFFlush(tif_) == 1;
  // The handle is freed even when the flush failed. Setting it to null keeps the destructor from
  // freeing it twice and opens the way for append_entry_value.
  TIFFCleanup(tif_);
  tif_ = nullptr;
  return flushed && good_;
}

void LibtiffOutput::note_error(const std::string& text) {
  // The first text is kept, since later errors tend to follow from it. An empty text still marks
  // failure, but leaves room for a later message.
  if (error_.empty()) error_ = text;
  good_ = false;
}

std::int64_t LibtiffOutput::write_at_position(const void* data, std::int64_t size) {
  if (!good_ || size < 0) return -1;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  const auto length = static_cast<std::uint64_t>(size);
  if (position_ + length > kLargestClassic) {
    note_error("the file would exceed 4 GB (classic TIFF limit)");
    return -1;
  }
  // A second write at the same offset replaces the recorded bytes, so the map holds what the file
  // last received there.
  if (recording_ && length <= kLargestRecorded) recorded_[position_].assign(bytes, bytes + length);
  const std::uint64_t end = sink_.size();
  bool ok = true;
  if (position_ > end) {
    // A seek past the end: the gap is zeros.
    const Bytes zeros(static_cast<std::size_t>(position_ - end), 0);
    ok = sink_.write(zeros);
  }
  const std::uint64_t at = position_;
  // A write may straddle the end of the file: with 100 bytes in the sink and the position at 96,
  // 10 bytes split into 4 rewritten and 6 appended.
  const std::uint64_t inside = at < end ? std::min(length, end - at) : 0;
  if (ok && inside > 0) ok = sink_.write_at(at, bytes, static_cast<std::size_t>(inside));
  if (ok && inside < length) ok = sink_.write(bytes + inside, static_cast<std::size_t>(length - inside));
  if (!ok) {
    note_error("");
    return -1;
  }
  position_ += length;
  return size;
}

std::uint64_t LibtiffOutput::seek(std::uint64_t offset, int whence) {
  const std::uint64_t base = whence == SEEK_CUR ? position_ : whence == SEEK_END ? sink_.size() : 0;
  // Only the position moves; a gap is filled when the next write comes. A negative offset arrives
  // as a huge unsigned value and wraps back in the addition.
  position_ = base + offset;
  return position_;
}

bool LibtiffOutput::append_entry_value(std::uint16_t tag, std::uint32_t count, std::uint64_t size,
                                       const std::function<bool(ByteSink&)>& write) {
  if (tif_ || !good_) return false;
  // The header's pointer to the first directory, then that directory.
  const auto header = recorded_.find(4);
  if (header == recorded_.end() || header->second.size() != 4) return false;
  const std::uint64_t directory = platform::load_u32(header->second.data(), little_);
  const auto found = recorded_.find(directory);
  if (found == recorded_.end() || found->second.size() < 2) return false;
  const Bytes& entries = found->second;
  const std::uint32_t n = platform::load_u16(entries.data(), little_);
  std::uint64_t entry = 0;
  for (std::uint32_t i = 0; i < n && 2 + 12 * (i + 1) <= entries.size(); ++i) {
    // An entry is 12 bytes after the 2-byte count, so with the directory at 1000 the third entry
    // lies at 1000 + 2 + 24 = 1026.
    if (platform::load_u16(entries.data() + 2 + 12 * i, little_) == tag) entry = directory + 2 + 12 * i;
  }
  if (entry == 0) return false;
  std::uint64_t at = sink_.size();
  if (at & 1) {
    const std::uint8_t pad = 0;
    if (!sink_.write(&pad, 1)) return false;
    ++at;
  }
  if (at + size > kLargestClassic) {
    note_error("the file would exceed 4 GB (classic TIFF limit)");
    return false;
  }
  // The length is checked before the entry is touched, so a short or failed writer leaves the
  // entry as libtiff wrote it.
  if (!write(sink_) || sink_.size() != at + size) return false;
  Bytes field;
  platform::append_uint(&field, count, 4, little_);
  platform::append_uint(&field, at, 4, little_);
  // The entry's tag and type fill its first 4 bytes and stay; the count and the value's offset
  // replace the 8 bytes after them.
  return sink_.write_at(entry + 4, field.data(), field.size());
}

}  // namespace phototiff
