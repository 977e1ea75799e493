/*
 * Each read goes through need(), which checks the bounds, advances the cursor and records failure;
 * the readers then assemble the bytes in the chosen order and turn a null pointer into 0 or an
 * empty string.
 */
#include "raster-formats/bytes/byte_reader.h"

#include "platform/byte_order.h"

namespace phototiff {

const std::uint8_t* ByteReader::need(std::uint64_t n) {
  // Subtracting from the size, instead of adding to the position, keeps a huge n from wrapping
  // around; position_ never exceeds size_, so the subtraction cannot wrap either.
  if (failed_ || n > size_ - position_) {
    failed_ = true;
    position_ = size_;
    return nullptr;
  }
  const std::uint8_t* at = data_ + position_;
  position_ += n;
  return at;
}

std::uint8_t ByteReader::read_u8() {
  const std::uint8_t* p = need(1);
  return p ? *p : 0;
}

std::uint16_t ByteReader::read_u16() {
  const std::uint8_t* p = need(2);
  return p ? platform::load_u16(p, !big_endian_) : 0;
}

std::uint32_t ByteReader::read_u32() {
  const std::uint8_t* p = need(4);
  return p ? platform::load_u32(p, !big_endian_) : 0;
}

std::uint64_t ByteReader::read_u64() {
  const std::uint8_t* p = need(8);
  return p ? platform::load_uint(p, 8, !big_endian_) : 0;
}

std::string ByteReader::read_signature() {
  const std::uint8_t* p = need(4);
  if (!p) return {};
  std::string text(reinterpret_cast<const char*>(p), 4);
  if (!big_endian_) std::swap(text[0], text[3]), std::swap(text[1], text[2]);
  return text;
}

std::uint32_t ByteReader::read_fourcc() {
  const std::uint8_t* p = need(4);
  return p ? platform::load_u32(p, !big_endian_) : 0;
}

const std::uint8_t* ByteReader::take_span(std::uint64_t n) { return need(n); }

std::string ByteReader::read_pascal_string(int multiple) {
  const std::uint8_t* length = need(1);
  if (!length) return {};
  const std::uint8_t* text = need(*length);
  if (!text) return {};
  std::string out(reinterpret_cast<const char*>(text), *length);
  const std::uint64_t used = 1 + std::uint64_t{*length};
  const std::uint64_t step = multiple < 1 ? 1 : static_cast<std::uint64_t>(multiple);
  // The outer remainder turns a full step into no filler: with multiple 4, a length of 5 uses 6
  // bytes and skips 2, while a length of 3 uses 4 and skips none.
  const std::uint64_t filler = (step - used % step) % step;
  if (filler > 0 && !need(filler)) return {};
  return out;
}

void ByteReader::seek(std::uint64_t position) {
  if (failed_ || position > size_) {
    failed_ = true;
    position_ = size_;
    return;
  }
  position_ = position;
}

}  // namespace phototiff
