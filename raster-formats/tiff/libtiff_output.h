#pragma once

// A new TIFF file that libtiff writes into a byte sink (a vector, or the
// temporary file of an atomic save), so that strips go out as they are
// coded. The file grows at its end; libtiff's seeks back rewrite bytes
// already written. After libtiff is done, a large entry value of the first
// directory can be streamed after everything else and its entry pointed at
// it: libtiff would otherwise hold the whole value in memory. Classic TIFF
// only: the file must stay below 4 GiB.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "raster-formats/bytes/byte_writing.h"

struct tiff;

namespace phototiff {

class LibtiffOutput {
 public:
  explicit LibtiffOutput(ByteSink& sink);
  ~LibtiffOutput();
  LibtiffOutput(const LibtiffOutput&) = delete;
  LibtiffOutput& operator=(const LibtiffOutput&) = delete;

  // The handle of the new file, little- or big-endian; null with libtiff's
  // sentence in `error`.
  tiff* open(bool little_endian, std::string* error);
  // Writes the current directory, remembering its bytes when it is the
  // first, for append_entry_value. False when libtiff refused.
  bool write_directory();
  // Ends libtiff's part; false when something failed.
  bool close();

  // After close(): `size` bytes that `write` produces, at the end of the
  // file at an even offset, become the value of the first directory's entry
  // `tag` (which must be there, with a value of 4 bytes at most), with
  // `count` values.
  bool append_entry_value(std::uint16_t tag, std::uint32_t count, std::uint64_t size,
                          const std::function<bool(ByteSink&)>& write);

  // libtiff's first error, or the sink's failure; empty while all is well.
  const std::string& error() const { return error_; }
  // False, with libtiff's first error in `error`, or `what` when it said none.
  bool refuse(std::string* error, const char* what) const;
  bool good() const { return good_; }
  // Bytes in the file so far.
  std::uint64_t size() const { return sink_.size(); }

  // libtiff's procedures.
  std::int64_t write_at_position(const void* data, std::int64_t size);
  std::uint64_t seek(std::uint64_t offset, int whence);
  void note_error(const std::string& text);

 private:
  ByteSink& sink_;
  tiff* tif_ = nullptr;
  bool little_ = false;
  bool good_ = true;
  std::uint64_t position_ = 0;
  // Small writes made while the first directory was written, by offset.
  bool recording_ = false;
  bool first_written_ = false;
  std::map<std::uint64_t, Bytes> recorded_;
  std::string error_;
};

}  // namespace phototiff
