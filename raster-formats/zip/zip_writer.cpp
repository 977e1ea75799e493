/*
 * Builds a non-ZIP64 zip archive in memory and hands it over as one byte vector. The first add
 * starts minizip on a growing buffer through a set of I/O callbacks, and later adds append to the
 * same archive. add computes the CRC-32 and deflates the data itself, so minizip receives finished
 * bytes and just frames them with headers. finish writes the central directory, moves the buffer
 * to the caller and leaves the writer empty for another archive. The buffer has to outlive the
 * minizip handle, which keeps a raw pointer to it.
 */
#include "raster-formats/zip/zip_writer.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <new>

#include "raster-formats/assembly/document_assembly.h"

namespace photodoc {

namespace {

// Sizes and offsets are 32-bit fields without ZIP64, so 2^32 itself is already too large; hence
// the >= in the checks.
constexpr std::uint64_t k4GB = std::uint64_t(1) << 32;
constexpr std::uint32_t kMaxEntries = 65535;
constexpr const char* kTooBig = "the archive exceeds the 4 GB a non-ZIP64 zip can address";

}  // namespace

// The archive as minizip writes it: a byte vector with a position, which
// minizip moves back to fill in each local header's sizes and CRC-32.
struct ZipWriter::MemoryFile {
  std::vector<std::uint8_t> bytes;
  std::uint64_t position = 0;
  // Set when the buffer cannot grow and not cleared afterwards: add and finish check it beside
  // minizip's own status.
  bool failed = false;

  // The opaque pointer is the MemoryFile itself; returning it makes it the stream the other
  // callbacks receive.
  static voidpf open(voidpf opaque, const void*, int) { return opaque; }
  static uLong read(voidpf, voidpf stream, void* buf, uLong size) {
    auto* f = static_cast<MemoryFile*>(stream);
    const std::uint64_t n = f->position >= f->bytes.size() ? 0 : std::min<std::uint64_t>(size, f->bytes.size() - f->position);
    if (n) std::memcpy(buf, f->bytes.data() + f->position, static_cast<std::size_t>(n));
    f->position += n;
    return static_cast<uLong>(n);
  }
  static uLong write(voidpf, voidpf stream, const void* buf, uLong size) {
    auto* f = static_cast<MemoryFile*>(stream);
    try {
      // Grows just when the write passes the end. Rewriting 12 bytes at position 14 of a 100-byte
      // archive leaves its size at 100. The exception is turned into a short count because it must
      // not unwind through minizip's C code.
      if (f->position + size > f->bytes.size()) f->bytes.resize(static_cast<std::size_t>(f->position + size));
    } catch (const std::bad_alloc&) {
      f->failed = true;
      return 0;
    }
    if (size) std::memcpy(f->bytes.data() + f->position, buf, size);
    f->position += size;
    return size;
  }
  static ZPOS64_T tell(voidpf, voidpf stream) { return static_cast<MemoryFile*>(stream)->position; }
  static long seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* f = static_cast<MemoryFile*>(stream);
    std::uint64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = f->position;
    if (origin == ZLIB_FILEFUNC_SEEK_END) base = f->bytes.size();
    // Refusing targets past the end keeps position within the buffer, so a write cannot leave a
    // gap.
    if (base + offset > f->bytes.size()) return -1;
    f->position = base + offset;
    return 0;
  }
  // The bytes have to survive zipClose, since finish moves them out afterwards.
  static int close(voidpf, voidpf) { return 0; }
  static int error(voidpf, voidpf stream) { return static_cast<MemoryFile*>(stream)->failed ? 1 : 0; }
};

ZipWriter::ZipWriter() = default;

ZipWriter::~ZipWriter() { reset(); }

void ZipWriter::reset() {
  // zipClose still writes through the callbacks, so it has to run before file_ is freed.
  if (zip_) zipClose(static_cast<zipFile>(zip_), nullptr);
  zip_ = nullptr;
  file_.reset();
  entry_count_ = 0;
}

bool ZipWriter::begin(std::string* error) {
  if (zip_) return true;
  file_ = std::make_unique<MemoryFile>();
  zlib_filefunc64_def io{};
  io.zopen64_file = &MemoryFile::open;
  io.zread_file = &MemoryFile::read;
  io.zwrite_file = &MemoryFile::write;
  io.ztell64_file = &MemoryFile::tell;
  io.zseek64_file = &MemoryFile::seek;
  io.zclose_file = &MemoryFile::close;
  io.zerror_file = &MemoryFile::error;
  io.opaque = file_.get();
  zip_ = zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &io);
  if (!zip_) {
    file_.reset();
    set_error(error, "the zip archive could not be started");
    return false;
  }
  return true;
}

bool ZipWriter::add(std::string_view name, const std::uint8_t* bytes, std::uint64_t length, bool deflate,
                    std::string* error) {
  const std::string text(name);
  if (name.empty() || name.size() > 65535) {
    set_error(error, "zip entry name out of range");
    return false;
  }
  for (const char ch : name) {
    if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7E) {
      set_error(error, "zip entry name '" + text + "' is not ASCII (no UTF-8 flag is written)");
      return false;
    }
  }
  if (entry_count_ >= kMaxEntries) {
    set_error(error, "too many zip entries for a non-ZIP64 archive (65535 max)");
    return false;
  }
  if (length >= k4GB) {
    set_error(error, "zip entry '" + text + "' is too large for a non-ZIP64 archive (4 GB max)");
    return false;
  }
  if (!begin(error)) return false;
  if (file_->bytes.size() >= k4GB) {
    set_error(error, kTooBig);
    return false;
  }
  // Null bytes make an empty entry, whatever length was passed.
  if (!bytes) length = 0;
  // Taken over the uncompressed bytes, as the format requires, before data may be switched to the
  // packed copy.
  const uLong crc = crc32_z(crc32_z(0L, Z_NULL, 0), bytes, static_cast<z_size_t>(length));
  std::vector<std::uint8_t> packed;
  const std::uint8_t* data = bytes;
  std::uint64_t data_length = length;
  int method = 0;
  if (deflate && length > 0) {
    if (!zip_deflate_raw(bytes, length, &packed, error)) return false;
    // Deflate is kept just when it saves space: 1000 bytes that pack to 1005, or to exactly 1000,
    // are stored with method 0.
    if (packed.size() < length) {
      method = Z_DEFLATED;
      data = packed.data();
      data_length = packed.size();
    }
  }
  const DosDateTime when = zip_dos_date_time(timestamp);
  zip_fileinfo info{};
  // The date fills the high 16 bits and the time the low ones.
  info.dosDate = static_cast<uLong>(when.date) << 16 | when.time;
  auto* zip = static_cast<zipFile>(zip_);
  // The 1 after the level selects raw mode: minizip records the method in the header but copies
  // the data as given.
  int status = zipOpenNewFileInZip4_64(zip, text.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                       Z_DEFAULT_COMPRESSION, 1, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                       nullptr, 0, 20, 0, 0);
  // minizip writes in pieces of at most 2^31 bytes (its length is 32-bit).
  for (std::uint64_t at = 0; status == ZIP_OK && at < data_length;) {
    // An entry of 2.5 GiB goes out as 1, 1 and 0.5 GiB; an empty one skips the loop.
    const auto piece = static_cast<unsigned>(std::min<std::uint64_t>(data_length - at, 1u << 30));
    status = zipWriteInFileInZip(zip, data + at, piece);
    at += piece;
  }
  // In raw mode minizip cannot know the uncompressed size and CRC-32, so both are supplied here.
  if (status == ZIP_OK) status = zipCloseFileInZipRaw64(zip, length, crc);
  if (status != ZIP_OK || file_->failed) {
    set_error(error, "zip entry '" + text + "' could not be written");
    return false;
  }
  if (file_->bytes.size() >= k4GB) {
    set_error(error, kTooBig);
    return false;
  }
  ++entry_count_;
  return true;
}

bool ZipWriter::finish(std::vector<std::uint8_t>* out, std::string* error) {
  if (!out) {
    set_error(error, "no output buffer");
    return false;
  }
  if (entry_count_ == 0 || !zip_) {
    set_error(error, "the archive has no entries");
    return false;
  }
  const int status = zipClose(static_cast<zipFile>(zip_), nullptr);
  // The handle is gone even when zipClose fails; clearing it keeps reset from closing it twice.
  zip_ = nullptr;
  if (status != ZIP_OK || file_->failed) {
    reset();
    set_error(error, "the zip archive could not be finished");
    return false;
  }
  // Checked again because the central directory has just been added to the size add last saw.
  if (file_->bytes.size() >= k4GB) {
    reset();
    set_error(error, kTooBig);
    return false;
  }
  *out = std::move(file_->bytes);
  reset();
  return true;
}

// Packs local time into the two 16-bit DOS fields, taking the current time for a timestamp of zero
// or less. 15 March 2024, 14:30:45 gives the date 44 * 512 + 3 * 32 + 15 = 22639 and the time 14 *
// 2048 + 30 * 32 + 22 = 29654; seconds are halved, so odd ones are rounded down.
DosDateTime zip_dos_date_time(std::int64_t timestamp) {
  const std::time_t when = timestamp > 0 ? static_cast<std::time_t>(timestamp) : std::time(nullptr);
  std::tm local{};
  // DOS dates begin in 1980; 0x0021 is 1 January of that year (month 1 * 32 + day 1).
  if (!localtime_r(&when, &local) || local.tm_year + 1900 < 1980) return {0x0021, 0};
  // The year has 7 bits, so 1980 + 127 is the last that fits.
  const int year = std::min(local.tm_year + 1900, 2107);
  DosDateTime d;
  d.date = static_cast<std::uint16_t>((year - 1980) * 512 + (local.tm_mon + 1) * 32 + local.tm_mday);
  d.time = static_cast<std::uint16_t>(local.tm_hour * 2048 + local.tm_min * 32 + local.tm_sec / 2);
  return d;
}

bool zip_deflate_raw(const std::uint8_t* bytes, std::uint64_t length, std::vector<std::uint8_t>* out,
                     std::string* error) {
  z_stream z{};
  // Negative window bits give a bare deflate stream without zlib's header and trailer, which is
  // what a zip entry holds.
  if (!out || deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    set_error(error, "deflateInit2 failed");
    return false;
  }
  bool ok = true;
  try {
    // Room for the worst case up front, so the loop need not grow the output: 1000 bytes get at
    // least 1000 + 10 + 64 = 1074.
    out->resize(static_cast<std::size_t>(
        std::max<std::uint64_t>(length + length / 100 + 64, deflateBound(&z, static_cast<uLong>(length)))));
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  // zlib's counts are 32-bit: feed and drain in pieces, finishing with the last.
  std::uint64_t in_at = 0, out_at = 0;
  int status = Z_OK;
  while (ok && status == Z_OK) {
    const auto in_piece = static_cast<uInt>(std::min<std::uint64_t>(length - in_at, 1u << 30));
    const auto out_piece = static_cast<uInt>(std::min<std::uint64_t>(out->size() - out_at, 1u << 30));
    z.next_in = const_cast<Bytef*>(bytes + in_at);
    z.avail_in = in_piece;
    z.next_out = out->data() + out_at;
    z.avail_out = out_piece;
    // Once the rest fits in one piece this stays true, so Z_FINISH is repeated until the stream
    // ends, as zlib requires.
    const bool last = in_at + in_piece == length;
    status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
    // Input that deflate left unread is offered again on the next turn.
    in_at += in_piece - z.avail_in;
    out_at += out_piece - z.avail_out;
    // A full output before the stream's end counts as failure, as no further turn could make
    // progress.
    if (status == Z_OK && out_piece != 0 && z.avail_out == 0 && out_at == out->size()) ok = false;
    if (status == Z_BUF_ERROR) ok = false;
  }
  // Reached after a failed allocation too, so zlib's state is released on both outcomes.
  deflateEnd(&z);
  if (!ok || status != Z_STREAM_END) {
    out->clear();
    set_error(error, "deflate failed");
    return false;
  }
  out->resize(static_cast<std::size_t>(out_at));
  return true;
}

}  // namespace photodoc
