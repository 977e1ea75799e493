#pragma once

// Plain zip archives built in memory: no ZIP64, no data descriptors, no
// comments and no extra fields, so a stored first entry sits exactly where
// format sniffers look for it (OpenRaster's "mimetype"). minizip lays out the
// records; the archive never touches the file system.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace photodoc {

class ZipWriter {
 public:
  ZipWriter();
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Modification time of every entry added from now on, in seconds since the
  // Unix epoch; 0 or less means the time of each addition.
  std::int64_t timestamp = 0;

  // Adds an entry; `deflate` asks for compression, which is kept only when it
  // makes the entry smaller. Names are printable ASCII (no UTF-8 flag is
  // written). On failure the writer is to be abandoned.
  bool add(std::string_view name, const std::uint8_t* bytes, std::uint64_t length, bool deflate,
           std::string* error = nullptr);
  bool add_stored(std::string_view name, const std::uint8_t* bytes, std::uint64_t length,
                  std::string* error = nullptr) {
    return add(name, bytes, length, false, error);
  }
  bool add_deflated(std::string_view name, const std::uint8_t* bytes, std::uint64_t length,
                    std::string* error = nullptr) {
    return add(name, bytes, length, true, error);
  }

  // Writes the central directory and hands the whole archive over; the
  // writer is then empty (the timestamp stays) and can start another.
  bool finish(std::vector<std::uint8_t>* out, std::string* error = nullptr);

  struct MemoryFile;

 private:
  bool begin(std::string* error);
  void reset();

  std::unique_ptr<MemoryFile> file_;
  void* zip_ = nullptr;
  std::uint32_t entry_count_ = 0;
};

struct DosDateTime {
  std::uint16_t date = 0;
  std::uint16_t time = 0;
};

// The MS-DOS date and time of a timestamp in the local time zone (0 or less:
// now). Years before 1980 give 1 January 1980 at midnight, years after 2107
// are written as 2107; seconds are rounded down to even.
DosDateTime zip_dos_date_time(std::int64_t timestamp);

// A raw deflate stream (no zlib header) of the bytes at the default level.
bool zip_deflate_raw(const std::uint8_t* bytes, std::uint64_t length, std::vector<std::uint8_t>* out,
                     std::string* error = nullptr);

}  // namespace photodoc
