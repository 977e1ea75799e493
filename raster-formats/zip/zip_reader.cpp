#include "raster-formats/zip/zip_reader.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "raster-decode/decode_limits.h"
#include "raster-formats/assembly/document_assembly.h"

namespace photodoc {

namespace {

// The first allocation of an extraction; later ones double it.
constexpr std::uint64_t kFirstStep = std::uint64_t(1) << 20;


std::string quoted(std::string_view name) { return "'" + std::string(name) + "'"; }

bool said(struct archive* a, const char* words) {
  const char* message = archive_error_string(a);
  return message && std::strstr(message, words) != nullptr;
}

// The sentence for a failed read of an entry's data.
std::string data_failure(struct archive* a, std::string_view name) {
  if (said(a, "CRC")) return "zip: entry " + quoted(name) + " failed its CRC check";
  if (said(a, "compression method")) return "zip: entry " + quoted(name) + " uses an unsupported compression method";
  if (said(a, "ncrypt") || said(a, "assphrase")) return "zip: entry " + quoted(name) + " is encrypted";
  return "zip: entry " + quoted(name) + " is corrupt (inflate failed)";
}

bool header_read(int status) { return status == ARCHIVE_OK || status == ARCHIVE_WARN; }

}  // namespace

void ZipReader::ArchiveFree::operator()(struct archive* a) const { archive_read_free(a); }

ZipReader::ZipReader() = default;
ZipReader::~ZipReader() = default;

ZipReader::Archive ZipReader::start(std::string* failure) const {
  Archive a(archive_read_new());
  if (!a) {
    *failure = "zip: the archive reader could not be made";
    return nullptr;
  }
  // The seekable reader takes the central directory, as the format means.
  archive_read_support_format_zip_seekable(a.get());
  if (archive_read_open_memory(a.get(), bytes_, static_cast<std::size_t>(length_)) != ARCHIVE_OK) {
    *failure = "zip: end of central directory not found";
    return nullptr;
  }
  return a;
}

bool ZipReader::open(const std::uint8_t* bytes, std::uint64_t length, std::string* error) {
  entries_.clear();
  cursor_.reset();
  cursor_next_ = 0;
  bytes_ = bytes;
  length_ = bytes ? length : 0;
  if (!bytes || length <= 21) {
    set_error(error, "zip: not a zip archive");
    return false;
  }
  std::string failure;
  Archive a = start(&failure);
  if (!a) {
    set_error(error, failure);
    return false;
  }
  struct archive_entry* e = nullptr;
  int status = ARCHIVE_OK;
  while (header_read(status = archive_read_next_header(a.get(), &e))) {
    ZipEntry entry;
    const char* name = archive_entry_pathname(e);
    if (!name) name = archive_entry_pathname_utf8(e);
    if (name) entry.name = name;
    entry.uncompressed_size = archive_entry_size_is_set(e) ? static_cast<std::uint64_t>(archive_entry_size(e)) : 0;
    entry.encrypted = archive_entry_is_data_encrypted(e) != 0;
    entries_.push_back(std::move(entry));
  }
  // Entries listed before a damaged one stay readable; an archive whose
  // directory yields nothing at all is refused.
  if (status != ARCHIVE_EOF && entries_.empty()) {
    set_error(error, "zip: central directory corrupt");
    return false;
  }
  return true;
}

const ZipEntry* ZipReader::find(std::string_view name) const {
  for (const ZipEntry& e : entries_) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

std::uint64_t ZipReader::entry_size(std::string_view name) const {
  const ZipEntry* e = find(name);
  return e ? e->uncompressed_size : 0;
}

bool ZipReader::seek_entry(std::size_t index, std::string* failure) {
  if (!cursor_ || cursor_next_ > index) {
    cursor_ = start(failure);
    cursor_next_ = 0;
    if (!cursor_) return false;
  }
  struct archive_entry* e = nullptr;
  while (cursor_next_ <= index) {
    if (!header_read(archive_read_next_header(cursor_.get(), &e))) {
      cursor_.reset();
      return false;
    }
    ++cursor_next_;
  }
  return true;
}

bool ZipReader::extract(std::string_view name, std::vector<std::uint8_t>* out, std::string* error,
                        std::uint64_t most) {
  if (!out) {
    set_error(error, "zip: no output buffer");
    return false;
  }
  out->clear();
  const ZipEntry* entry = find(name);
  if (!entry) {
    set_error(error, "zip: no entry named " + quoted(name));
    return false;
  }
  if (entry->encrypted) {
    set_error(error, "zip: entry " + quoted(name) + " is encrypted");
    return false;
  }
  const std::uint64_t size = entry->uncompressed_size;
  if (size > std::min(most, kLargestZipEntry)) {
    set_error(error, "zip: entry " + quoted(name) + " too large");
    return false;
  }
  // Deflate yields at most kPixelsPerDataByte bytes per byte it reads, and
  // no entry reads more than the whole archive.
  if (size > length_ * static_cast<std::uint64_t>(kPixelsPerDataByte)) {
    set_error(error, "zip: entry " + quoted(name) + " declares more bytes than the archive can hold");
    return false;
  }
  if (size > import_bytes_left()) {
    set_error(error, "zip: entry " + quoted(name) + " is larger than can be opened");
    return false;
  }
  const std::size_t index = static_cast<std::size_t>(entry - entries_.data());
  std::string failure;
  if (!seek_entry(index, &failure)) {
    set_error(error, failure.empty() ? "zip: local header of " + quoted(name) + " corrupt" : failure);
    return false;
  }
  // The output doubles as the data comes, from one step up to the declared
  // size: what a lying directory claims is never allocated ahead of the data.
  std::uint64_t got = 0;
  try {
    out->resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, kFirstStep)));
    while (got < size) {
      if (got == out->size()) {
        out->resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, std::uint64_t(out->size()) * 2)));
      }
      const la_ssize_t n = archive_read_data(cursor_.get(), out->data() + got, static_cast<std::size_t>(out->size() - got));
      if (n <= 0) break;
      got += static_cast<std::uint64_t>(n);
    }
  } catch (const std::bad_alloc&) {
    *out = {};
    cursor_.reset();
    set_error(error, "zip: entry " + quoted(name) + " does not fit in memory");
    return false;
  }
  // One more read: it must find the end of the entry, where the CRC-32 is
  // checked; data beyond the declared size is not inflated further.
  std::uint8_t beyond = 0;
  const la_ssize_t tail = got == size ? archive_read_data(cursor_.get(), &beyond, 1) : -1;
  if (got != size || tail != 0) {
    const std::string why = data_failure(cursor_.get(), name);
    *out = {};
    cursor_.reset();
    set_error(error, why);
    return false;
  }
  return true;
}

}  // namespace photodoc
