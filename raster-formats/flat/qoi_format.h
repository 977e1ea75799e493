#pragma once

// QOI, the Quite OK Image format: a 14-byte header, a chunk stream and an
// 8-byte end marker. Files open as one-layer 8-bit RGB documents; RGBA rows
// are written with the reference encoder's chunk choices, so the bytes
// equal what the reference tools write. Reader and writer share the raster
// document's size limit.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"

namespace photodoc {

struct QoiWriteOptions {
  std::uint8_t alpha = 0;       // 1: four channels from the input; 0: three, alpha taken as 255
  std::uint8_t colorspace = 0;  // header byte 13
};

bool is_qoi(const std::uint8_t* bytes, std::uint64_t length);
std::unique_ptr<DivuzDocument> decode_qoi(const std::uint8_t* bytes, std::uint64_t length, std::string* error);
bool write_qoi(const std::uint8_t* rgba, std::int32_t width, std::int32_t height, std::uint64_t stride,
               const QoiWriteOptions& options, std::vector<std::uint8_t>& out, std::string& error);

}  // namespace photodoc
