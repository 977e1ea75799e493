#pragma once

// Paint.NET documents (".pdn", the "PDN3" kind): the canvas size from the
// XML header, the layers from the .NET object graph that follows it (found
// by member names), and each layer's BGRA pixels from the chunked surface
// blocks after the graph. The document is 8-bit RGB. Sentences begin "PDN: ".

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "raster-engine/document/divuz_document.h"

namespace photodoc {

// One layer as the object graph describes it, with the defaults each starts from.
struct PdnLayerInfo {
  std::string name = "Layer";
  std::uint8_t visible = 1;
  std::uint8_t isBackground = 0;
  std::uint8_t opacity = 255;
  std::uint8_t blend = 0;  // a document blend mode
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t stride = 0;
  std::int64_t length = 0;
};

// True when the bytes are at least 8 long and begin "PDN3".
bool is_pdn(const std::uint8_t* bytes, std::uint64_t length);

// The whole file in memory. Null with one sentence in `error` on failure.
std::unique_ptr<DivuzDocument> decode_pdn(const std::uint8_t* bytes, std::uint64_t length, std::string* error);

// Stores "PDN: " and the sentence.
void pdn_error(std::string* error, const std::string& sentence);

// The decimal value of `name="…"` at its first occurrence in the header;
// false when no digit follows the quote or the value passes 2^30.
bool pdn_xml_int_attribute(std::string_view header, std::string_view name, std::int64_t* value);

// Reads one surface block of `size` bytes at `*position` into `buffer`
// (resized to `size`); the position moves past what was read.
bool pdn_read_surface(const std::uint8_t* bytes, std::uint64_t length, std::uint64_t* position, std::uint64_t size,
                      std::vector<std::uint8_t>* buffer);

// The file's blend enumeration value, and the class name of a blend
// operation object, as document blend modes; normal for anything unknown.
std::uint8_t pdn_blend_from_value(std::int64_t value);
std::uint8_t pdn_blend_from_op_class(std::string_view class_name);

}  // namespace photodoc
