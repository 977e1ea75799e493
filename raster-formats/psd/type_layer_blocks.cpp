/*
 * Writes the two info blocks of a type layer and reads the second one back. put_type_layer_blocks
 * first builds the "TySh" block, whose descriptor holds the text plainly and once more inside the
 * engine data, and then a private block with the layer's placement and source bytes.
 * read_type_layer_block looks at the private block alone, so its field order has to change
 * together with the writer's.
 */
#include "raster-formats/psd/type_layer_blocks.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/byte_order.h"
#include "raster-formats/bytes/text_conversion.h"
#include "raster-formats/psd/descriptor_keys.h"
#include "raster-formats/psd/layer_info_writer.h"

namespace phototiff {

namespace {

// The private block's own bounds, before anything is allocated.
constexpr std::uint32_t kTypeBlockVersion = 1;
// This comes to 16777216 bytes; read_type_layer_block ignores a block whose source is larger.
constexpr std::uint64_t kMaxTypeSourceBytes = 16u << 20;
constexpr std::uint64_t kMaxTypeSourceName = 4096;

void type_u16(Bytes& out, std::uint32_t v, bool little) { platform::append_uint(&out, v, 2, little); }
void type_u32(Bytes& out, std::uint32_t v, bool little) { platform::append_uint(&out, v, 4, little); }
void type_i32(Bytes& out, std::int32_t v, bool little) { type_u32(out, static_cast<std::uint32_t>(v), little); }
// The double's bit pattern is written as an 8-byte integer, so the byte order flag applies to it
// as well: 1.0 in big-endian starts with 3F F0.
void type_f64(Bytes& out, double v, bool little) {
  platform::append_uint(&out, std::bit_cast<std::uint64_t>(v), 8, little);
}

// A descriptor's items, one writer a descriptor.
struct TypeDescriptor {
  // Items are appended straight to the caller's buffer, which must outlive this object. The item
  // count goes out first, in begin, so it has to equal the number of item calls that follow.
  Bytes& out;
  bool little;

  // An empty name, the class and the number of items that follow.
  void begin(std::string_view class_id, std::uint32_t items) {
    // A name's length includes its closing zero, so the empty name is a length of 1 and one zero
    // unit.
    type_u32(out, 1, little);
    type_u16(out, 0, little);
    put_descriptor_key(out, class_id, little);
    type_u32(out, items, little);
  }
  void key(std::string_view name, std::string_view type) {
    put_descriptor_key(out, name, little);
    put_descriptor_type(out, type, little);
  }
  void text(std::string_view name, const std::string& value) {
    key(name, "TEXT");
    const std::vector<std::uint16_t> units = utf8_to_utf16(value);
    // The length counts UTF-16 units with the closing zero, not bytes: "Hi" is written as 3, then
    // 0048 0069 0000.
    type_u32(out, static_cast<std::uint32_t>(units.size() + 1), little);
    for (const std::uint16_t u : units) type_u16(out, u, little);
    type_u16(out, 0, little);
  }
  void enumerated(std::string_view name, std::string_view type, std::string_view value) {
    key(name, "enum");
    put_descriptor_key(out, type, little);
    put_descriptor_key(out, value, little);
  }
  void whole(std::string_view name, std::int32_t value) {
    key(name, "long");
    type_i32(out, value, little);
  }
  void real(std::string_view name, double value) {
    key(name, "doub");
    type_f64(out, value, little);
  }
  void raw(std::string_view name, const std::string& bytes) {
    key(name, "tdta");
    // Raw data is counted in bytes and has no terminator.
    type_u32(out, static_cast<std::uint32_t>(bytes.size()), little);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
};

// Numbers with a decimal point, as the engine data's reader tells them
// from whole ones.
std::string engine_number(double v) {
  char buffer[48];
  // Infinities and NaN would be spelled as words, which are not numbers in the engine data, so
  // they become 0. The four fixed decimals then guarantee the point: 12 gives "12.0000".
  const double finite = std::isfinite(v) ? v : 0;
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, finite, std::chars_format::fixed, 4).ptr;
  return std::string(buffer, end);
}

// A string as UTF-16 (big-endian, marked so) in parentheses; the bytes that
// would end or escape it are escaped.
std::string engine_string(const std::string& utf8) {
  std::string out = "(\xFE\xFF";
  for (const std::uint16_t u : utf8_to_utf16(utf8)) {
    for (const auto byte : {static_cast<char>(u >> 8), static_cast<char>(u & 0xFF)}) {
      // The test looks at single bytes, not characters, since either half of a unit can equal a
      // delimiter. U+2829 has the bytes 28 29 and comes out as 5C 28 5C 29.
      if (byte == '(' || byte == ')' || byte == '\\') out += '\\';
      out += byte;
    }
  }
  return out + ")";
}

// The font set has a single entry, the one that "/Font 0" in the style run refers to, with
// Helvetica standing in for an empty name. The result appears twice in the engine data, as the
// resource dictionary and as the document resources.
std::string engine_resources(const PsdTypeText& text) {
  return "<<\n/FontSet [\n<<\n/Name " + engine_string(text.font.empty() ? std::string("Helvetica") : text.font) +
         "\n/Script 0\n/FontType 0\n/Synthetic 0\n>>\n]\n/StyleSheetSet [\n<<\n/Name " + engine_string("Normal RGB") +
         "\n/StyleSheetData\n<<\n>>\n>>\n]\n/ParagraphSheetSet [\n<<\n/Name " + engine_string("Normal RGB") +
         "\n/DefaultStyleSheet 0\n/Properties\n<<\n>>\n>>\n]\n>>\n";
}

}  // namespace

// The whole text is one paragraph run and one style run, so a single justification, font, size and
// colour apply to all of it.
std::string type_engine_data(const PsdTypeText& text, double dpi) {
  // The carriage return closes the last paragraph and belongs to the runs. Their length is in
  // UTF-16 units, so "Hi" gives 3, and a character outside the basic plane counts as two.
  const std::string characters = text.text + "\r";
  const std::string runs = std::to_string(utf8_to_utf16(characters).size());
  const int justification = text.justification == PsdTypeText::Justification::right    ? 1
                            : text.justification == PsdTypeText::Justification::center ? 2
                                                                                      : 0;
  // Converts pixels to points: 100 pixels at 300 dpi are 24 points. A resolution that is not
  // positive is taken as 72, which leaves the number unchanged.
  const double points = text.size * 72 / (dpi > 0 ? dpi : 72);
  // Scales one byte of the packed colour to 0..1. For 0xFF8000 the shifts 16, 8 and 0 give 1.0000,
  // 0.5020 and 0.0000.
  const auto channel = [&](int shift) { return engine_number(double((text.rgb >> shift) & 0xFF) / 255); };
  const std::string adjustments = "/Adjustments\n<<\n/Axis [ 1.0 0.0 1.0 ]\n/XY [ 0.0 0.0 ]\n>>\n";
  return "\n\n<<\n/EngineDict\n<<\n/Editor\n<<\n/Text " + engine_string(characters) +
         "\n>>\n/ParagraphRun\n<<\n/DefaultRunData\n<<\n/ParagraphSheet\n<<\n/DefaultStyleSheet 0\n/Properties\n<<\n>>\n>>\n" +
         adjustments + ">>\n/RunArray [\n<<\n/ParagraphSheet\n<<\n/DefaultStyleSheet 0\n/Properties\n<<\n/Justification " +
         std::to_string(justification) + "\n>>\n>>\n" + adjustments + ">>\n]\n/RunLengthArray [ " + runs +
         " ]\n/IsJoinable 1\n>>\n/StyleRun\n<<\n/DefaultRunData\n<<\n/StyleSheet\n<<\n/StyleSheetData\n<<\n>>\n>>\n>>\n"
         "/RunArray [\n<<\n/StyleSheet\n<<\n/StyleSheetData\n<<\n/Font 0\n/FontSize " +
         engine_number(points) + "\n/FauxBold " + (text.bold ? "true" : "false") + "\n/FauxItalic " +
         (text.italic ? "true" : "false") + "\n/Tracking " + std::to_string(std::lround(text.tracking)) +
         "\n/FillColor\n<<\n/Type 1\n/Values [ 1.0 " + channel(16) + " " + channel(8) + " " + channel(0) +
         " ]\n>>\n>>\n>>\n>>\n]\n/RunLengthArray [ " + runs + " ]\n/IsJoinable 2\n>>\n/AntiAlias 4\n"
         "/UseFractionalGlyphWidths true\n>>\n/ResourceDict\n" +
         engine_resources(text) + "/DocumentResources\n" + engine_resources(text) + ">>\n";
}

void put_type_layer_blocks(Bytes& out, const PsdTypeText& text, const photodoc::SmartObjectLayer& layer,
                           const photodoc::IRect& bounds, double dpi, bool little) {
  Bytes data;
  type_u16(data, 1, little);
  // The transform is the identity plus a shift to the text's position; the size is carried by the
  // engine data instead.
  for (const double v : {1.0, 0.0, 0.0, 1.0, text.x, text.y}) type_f64(data, v, little);
  type_u16(data, 50, little);
  type_u32(data, 16, little);
  TypeDescriptor words{data, little};
  // The 6 must match the six items written below, as must the 5 for the warp descriptor.
  words.begin("TxLr", 6);
  words.text("Txt ", text.text);
  words.enumerated("textGridding", "textGridding", "None");
  words.enumerated("Ornt", "Ornt", "Hrzn");
  words.enumerated("AntA", "Annt", "antiAliasSharp");
  words.whole("TextIndex", 0);
  words.raw("EngineData", type_engine_data(text, dpi));
  type_u16(data, 1, little);
  type_u32(data, 16, little);
  TypeDescriptor warp{data, little};
  warp.begin("warp", 5);
  warp.enumerated("warpStyle", "warpStyle", "warpNone");
  warp.real("warpValue", 0);
  warp.real("warpPerspective", 0);
  warp.real("warpPerspectiveOther", 0);
  warp.enumerated("warpRotate", "Ornt", "Hrzn");
  for (const std::int32_t v : {bounds.left, bounds.top, bounds.right, bounds.bottom}) type_i32(data, v, little);
  put_info_block(out, "TySh", data, little);

  data.clear();
  type_u32(data, kTypeBlockVersion, little);
  for (const double v : layer.placement_matrix) type_f64(data, v, little);
  // The private block stores top before left, unlike the left, top, right, bottom of the block
  // above, and the reader expects it so.
  for (const std::int32_t v : {layer.placement_bounds.top, layer.placement_bounds.left, layer.placement_bounds.bottom,
                               layer.placement_bounds.right})
    type_i32(data, v, little);
  type_u32(data, static_cast<std::uint32_t>(layer.source_name.size()), little);
  data.insert(data.end(), layer.source_name.begin(), layer.source_name.end());
  type_u32(data, static_cast<std::uint32_t>(layer.source_bytes.size()), little);
  data.insert(data.end(), layer.source_bytes.begin(), layer.source_bytes.end());
  put_info_block(out, kKorviTypeLayerKey, data, little);
}

// The result says whether the key was this block's, not whether the block could be read. A damaged
// or unknown version returns true as well and leaves `out` untouched.
bool read_type_layer_block(std::uint32_t key, ByteReader& r, std::uint64_t length, std::optional<ReadTypeLayer>& out) {
  if (key != fourcc(kKorviTypeLayerKey)) return false;
  const std::uint64_t end = r.position() + length;
  // The minimum is the version, six doubles, four bounds and two lengths: 4 + 48 + 16 + 8 = 76
  // bytes, with both strings empty.
  if (length < 4 + 6 * 8 + 4 * 4 + 8 || r.read_u32() != kTypeBlockVersion) return true;
  ReadTypeLayer read;
  for (double& v : read.placement) {
    v = std::bit_cast<double>(r.read_u64());
    if (!std::isfinite(v)) return true;
  }
  read.bounds.top = static_cast<std::int32_t>(r.read_u32());
  read.bounds.left = static_cast<std::int32_t>(r.read_u32());
  read.bounds.bottom = static_cast<std::int32_t>(r.read_u32());
  read.bounds.right = static_cast<std::int32_t>(r.read_u32());
  const std::uint64_t name_size = r.read_u32();
  // By now 72 of at least 76 bytes have been read, so the subtraction cannot wrap below zero.
  if (r.failed() || name_size > kMaxTypeSourceName || name_size > end - r.position()) return true;
  const std::uint8_t* name = r.take_span(name_size);
  if (name_size > 0 && name == nullptr) return true;
  read.source_name.assign(reinterpret_cast<const char*>(name), name_size);
  const std::uint64_t source_size = r.read_u32();
  // The name may be empty but the source may not.
  if (r.failed() || source_size == 0 || source_size > kMaxTypeSourceBytes || source_size > end - r.position()) return true;
  const std::uint8_t* source = r.take_span(source_size);
  if (source == nullptr) return true;
  read.source.assign(source, source + source_size);
  // `out` is set only after every field has passed, so a partly read layer is not handed on.
  out = std::move(read);
  return true;
}

}  // namespace phototiff
