/*
 * Appends space-padded signatures and zero-padded strings to byte vectors, and hands whole buffers
 * or streamed writes to the platform's atomic file writer. A FileSink has to be opened before
 * writing and committed at the end; until open() has made its writer, writes return false and the
 * size is 0.
 */
#include "raster-formats/bytes/byte_writing.h"

#include <algorithm>

#include "platform/atomic_file.h"
#include "platform/set_error.h"

namespace phototiff {

void put_signature(Bytes& out, std::string_view text) {
  for (std::size_t i = 0; i < 4; ++i) out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ');
}

void put_pascal_string(Bytes& out, std::string_view text, int multiple) {
  // The length has to fit one byte, so longer text is cut at 255 bytes, even inside a multi-byte
  // character.
  const std::size_t length = std::min<std::size_t>(text.size(), 255);
  out.push_back(static_cast<std::uint8_t>(length));
  out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
  const std::size_t step = multiple < 1 ? 1 : static_cast<std::size_t>(multiple);
  // The length byte counts too: 4 bytes of text with multiple 4 use 5 and get 3 zeros.
  for (std::size_t used = length + 1; used % step != 0; ++used) out.push_back(0);
}

bool write_bytes_to_file(const std::string& path, const Bytes& bytes, std::string* error) {
  std::string why;
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (platform::write_file_atomically(path, view, &why, platform::kUserFileMode)) return true;
  platform::set_error(error, why);
  return false;
}

// Defined here because unique_ptr needs the complete AtomicFileWriter to delete it, and the header
// only declares that class.
FileSink::FileSink() = default;
FileSink::~FileSink() = default;

bool FileSink::open(const std::string& path, std::string* error) {
  file_ = std::make_unique<platform::AtomicFileWriter>();
  std::string why;
  if (file_->open(path, &why, platform::kUserFileMode)) return true;
  platform::set_error(error, why);
  return false;
}

bool FileSink::write(const std::uint8_t* data, std::size_t size) { return file_ && file_->write(data, size); }

std::uint64_t FileSink::size() const { return file_ ? file_->size() : 0; }

bool FileSink::write_at(std::uint64_t offset, const std::uint8_t* data, std::size_t size) {
  return file_ && file_->write_at(offset, data, size);
}

std::string FileSink::failure() const { return file_ ? file_->error() : std::string("the file was never opened"); }

bool FileSink::commit(std::string* error) {
  std::string why;
  if (file_ && file_->commit(&why)) return true;
  platform::set_error(error, why.empty() ? std::string("the file was never opened") : why);
  return false;
}

}  // namespace phototiff
