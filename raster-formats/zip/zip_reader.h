#pragma once

// Zip archives held in memory, as OpenRaster and Krita files are: the
// entries are listed from the central directory and single entries are
// extracted by name, with their sizes and CRC-32 checked. libarchive does the
// reading; no entry name ever reaches the file system. Sentences begin "zip: ".

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "raster-decode/zip_signature.h"

struct archive;

namespace photodoc {

// The largest entry extract takes: 4 GiB.
inline constexpr std::uint64_t kLargestZipEntry = std::uint64_t(1) << 32;

struct ZipEntry {
  std::string name;  // the stored bytes, unconverted
  std::uint64_t uncompressed_size = 0;
  bool encrypted = false;
};

class ZipReader {
 public:
  ZipReader();
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // Lists the archive. The bytes are not copied: they must stay alive and
  // unchanged while the reader is used.
  bool open(const std::uint8_t* bytes, std::uint64_t length, std::string* error = nullptr);

  // The first entry of that name in directory order (names compare byte for
  // byte); null when there is none.
  const ZipEntry* find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name) != nullptr; }
  // Uncompressed size of the first entry of that name; 0 when there is none.
  std::uint64_t entry_size(std::string_view name) const;
  // The entry's bytes. Its declared size is checked against `most`, what the
  // archive's bytes can inflate to and what the import may still hold before
  // anything is inflated; the output then grows with the bytes that really
  // arrive, never past the declared size, so a size the directory only
  // claims costs nothing.
  bool extract(std::string_view name, std::vector<std::uint8_t>* out, std::string* error = nullptr,
               std::uint64_t most = kLargestZipEntry);

  const std::vector<ZipEntry>& entries() const { return entries_; }

 private:
  struct ArchiveFree {
    void operator()(struct archive* a) const;
  };
  using Archive = std::unique_ptr<struct archive, ArchiveFree>;

  // A fresh libarchive reader over the bytes, before its first entry.
  Archive start(std::string* failure) const;
  // Moves the reader to entry `index`, starting again when it is past it.
  bool seek_entry(std::size_t index, std::string* failure);

  const std::uint8_t* bytes_ = nullptr;
  std::uint64_t length_ = 0;
  std::vector<ZipEntry> entries_;
  Archive cursor_;
  std::size_t cursor_next_ = 0;  // the entry the cursor's next header is
};


}  // namespace photodoc
