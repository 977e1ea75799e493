/*
 * Wraps layer data in a signature text and a tagged block, and finds it again. Writing puts the
 * head before the payload and zeros after it, with the padding counted from the start of the
 * signature. Reading walks the tagged blocks to the first one with layer data and returns a view
 * into the caller's bytes; the copying reader is built on that view.
 */
#include "raster-formats/psd/document_data_block.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_order.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-formats/bytes/byte_reader.h"

namespace phototiff {

namespace {

constexpr char kSignature[] = "Adobe Photoshop Document Data Block";
constexpr std::size_t kSignatureLength = sizeof kSignature - 1;

}  // namespace

Bytes document_data_block_head(std::uint64_t payload_size, int depth, bool little) {
  Bytes head;
  // The 13 bytes are the zero after the text, then signature, key and length of 4 bytes each.
  head.reserve(kSignatureLength + 13);
  head.insert(head.end(), kSignature, kSignature + kSignatureLength);
  head.push_back(0);
  const auto key = [&](const char* text) {
    const std::size_t at = head.size();
    put_signature(head, text);
    if (little) std::reverse(head.begin() + static_cast<std::ptrdiff_t>(at), head.end());
  };
  key("8BIM");
  key(depth == 16 ? "Lr16" : "Layr");
  platform::append_uint(&head, static_cast<std::uint32_t>(payload_size), 4, little);
  return head;
}

std::uint64_t document_data_block_padding(std::uint64_t payload_size) {
  // The text has 35 characters, so a payload of 10 bytes makes 58 in total and needs 2 bytes of
  // padding.
  const std::uint64_t total = kSignatureLength + 13 + payload_size;
  return (4 - total % 4) % 4;
}

Bytes write_document_data_block(Bytes payload, int depth) {
  // Head and padding must be worked out before the payload grows, as both depend on its original
  // size.
  const Bytes head = document_data_block_head(payload.size(), depth);
  const std::uint64_t padding = document_data_block_padding(payload.size());
  payload.reserve(head.size() + payload.size() + padding);
  payload.insert(payload.begin(), head.begin(), head.end());
  payload.insert(payload.end(), padding, 0);
  return payload;
}

bool read_document_data_block(const std::uint8_t* data, std::uint64_t size, bool big_endian, Bytes& out,
                              std::string* error, int* depth) {
  out.clear();
  std::span<const std::uint8_t> found;
  if (!find_document_data_block(data, size, big_endian, found, error, depth)) return false;
  out.assign(found.begin(), found.end());
  return true;
}

bool find_document_data_block(const std::uint8_t* data, std::uint64_t size, bool big_endian,
                              std::span<const std::uint8_t>& out, std::string* error, int* depth) {
  out = {};
  if (depth) *depth = 8;
  // The 36 bytes cover the text and the byte after it, which keeps the comparison and the read of
  // data[35] in bounds.
  if (!data || size < 36 || std::memcmp(data, kSignature, kSignatureLength) != 0) {
    photodoc::set_error(error, "not a PSD Document Data Block");
    return false;
  }
  // The zero after the text may be absent; the blocks then start one byte earlier.
  std::uint64_t offset = data[35] == 0 ? 36 : 35;
  bool saw_lr32 = false;
  while (offset + 12 <= size) {
    ByteReader r(data + offset, 12, big_endian);
    const std::uint32_t signature = r.read_fourcc();
    if (signature != fourcc("8BIM") && signature != fourcc("8B64")) break;
    const std::uint32_t key = r.read_fourcc();
    const std::uint64_t length = r.read_u32();
    const std::uint64_t start = offset + 12;
    const std::uint64_t end = start + length;
    if (key == fourcc("Layr") || key == fourcc("Lr16")) {
      // The loop condition keeps start at or below size, so the difference cannot go negative.
      const std::uint64_t stop = std::min(end, size);
      out = std::span<const std::uint8_t>(data + start, static_cast<std::size_t>(stop - start));
      if (depth) *depth = key == fourcc("Lr16") ? 16 : 8;
      return true;
    }
    // Remembered for the error message alone; a Layr or Lr16 block further on still succeeds.
    if (key == fourcc("Lr32")) saw_lr32 = true;
    // Blocks start at multiples of 4 from the signature: an end at 58 moves on to 60. The limit to
    // size ends the loop when a length runs past the data.
    offset = std::min<std::uint64_t>(end + ((4 - end % 4) % 4), size);
  }
  photodoc::set_error(error, saw_lr32 ? "unsupported PSD feature: 32-bit layer data (Lr32)"
                                      : "no Layr/Lr16 block in the PSD document data");
  return false;
}

}  // namespace phototiff
