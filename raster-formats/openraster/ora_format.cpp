/*
 * Converts between the text in OpenRaster's XML and the values the document uses, and sets limits
 * on how much memory an archive's description may take. The number readers skip leading blanks and
 * stop at the first character that does not fit, so trailing text does no harm. Attribute text
 * goes from its raw form through a single decoding pass for references. The XML read charges its
 * estimated cost to an allowance the caller holds, and the layers can then draw on what is left of
 * it.
 */
#include "raster-formats/openraster/ora_format.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/numbers.h"
#include "platform/set_error.h"
#include "platform/utf8.h"
#include "raster-engine/compositor/layer_blend.h"
#include "raster-decode/decode_limits.h"
#include "raster-decode/system_formats.h"
#include "raster-formats/zip/zip_reader.h"

namespace photodoc {

namespace {

bool is_blank(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r'; }

std::string_view skip_blanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  return text.substr(i);
}

bool is_digit(char ch, int base) {
  if (ch >= '0' && ch <= '9') return true;
  return base == 16 && ((ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'));
}

// Expects a character that is_digit accepted; any other would give a meaningless number.
int digit_value(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return ch - 'A' + 10;
}

// The text of a reference body ("#10", "#x263A", "amp") when it decodes.
bool decode_reference(std::string_view body, std::string& out) {
  if (body.empty()) return false;
  if (body[0] == '#') {
    std::size_t i = 1;
    int base = 10;
    if (i < body.size() && (body[i] == 'x' || body[i] == 'X')) {
      base = 16;
      ++i;
    }
    std::uint64_t code = 0;
    for (; i < body.size() && is_digit(body[i], base); ++i) {
      // Capping at 0x110000, the first value past Unicode, keeps a long run of digits from
      // overflowing. A capped value stays at the cap, so it is still recognised as out of range
      // below.
      code = std::min<std::uint64_t>(code * static_cast<std::uint64_t>(base) + digit_value(body[i]), 0x110000);
    }
    // Values outside 1..0x10FFFF drop the reference.
    if (code >= 1 && code <= 0x10FFFF) platform::append_utf8(out, static_cast<char32_t>(code));
    // True even when no character was appended: "&#0;" counts as understood and vanishes from the
    // text, while an unknown name returns false and is kept as written.
    return true;
  }
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"quot", '"'}, {"apos", '\''}, {"lt", '<'}, {"gt", '>'}, {"amp", '&'}};
  for (const auto& [entity, ch] : kEntities) {
    if (body == entity) {
      out.push_back(ch);
      return true;
    }
  }
  return false;
}

// The attribute's value as written between its quotes.
std::string_view raw_value(const svgscene::Attr& attr) {
  std::string_view raw = attr.raw;
  const std::size_t equals = raw.find('=');
  if (!attr.has_value || equals == std::string_view::npos) return {};
  raw.remove_prefix(equals + 1);
  raw = skip_blanks(raw);
  // The closing quote is removed only if it is there, so a value whose end quote is missing keeps
  // all its characters.
  if (attr.quote != 0 && !raw.empty() && raw.front() == attr.quote) {
    raw.remove_prefix(1);
    if (!raw.empty() && raw.back() == attr.quote) raw.remove_suffix(1);
  }
  return raw;
}

}  // namespace

bool is_ora(const std::uint8_t* bytes, std::uint64_t length) {
  return format_signature_holds("org.openraster.ora", bytes, length);
}

std::string_view ora_composite_op_name(int blend_mode) {
  const std::string_view op = layer_blend_entry(blend_mode).ora_op;
  return op.empty() ? layer_blend_entry(kBlendNormal).ora_op : op;
}

std::uint8_t ora_blend_mode(std::string_view composite_op) {
  // Normal is returned explicitly on failure, so the result does not depend on what the lookup
  // leaves in `mode`.
  std::uint8_t mode = kBlendNormal;
  return blend_mode_from_ora_op(composite_op, &mode) ? mode : std::uint8_t{kBlendNormal};
}

std::int32_t ora_decimal_integer(std::string_view text) {
  text = skip_blanks(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // strtol saturates; the low 32 bits of the saturated value count.
  constexpr std::uint64_t kLimit = std::uint64_t(std::numeric_limits<std::int64_t>::max());
  std::uint64_t magnitude = 0;
  for (std::size_t i = 0; i < text.size() && is_digit(text[i], 10); ++i) {
    magnitude = std::min(magnitude * 10 + static_cast<std::uint64_t>(text[i] - '0'), kLimit + 1);
  }
  std::int64_t value = 0;
  if (negative) {
    value = magnitude > kLimit ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
  } else {
    value = magnitude > kLimit ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(magnitude);
  }
  // The unsigned casts keep the low 32 bits: "4294967297" gives 1, and "-1" stays -1.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

bool ora_decimal_real(std::string_view text, double* value) {
  text = skip_blanks(text);
  return platform::parse_double_prefix(text.data(), text.data() + text.size(), value) != nullptr;
}

std::uint8_t ora_opacity(std::string_view text) {
  double v = 1;
  if (text.empty() || !ora_decimal_real(text, &v)) return 255;
  // NaN needs its own test because it compares false with everything and would pass both clamps
  // into the cast.
  if (std::isnan(v) || v < 0) v = 0;
  if (v > 1) v = 1;
  // An opacity of 0.5 becomes floor(127.5 + 0.5) = 128.
  return static_cast<std::uint8_t>(std::floor(v * 255 + 0.5));
}

std::string format_decimal6(double x) {
  if (std::isnan(x)) return "0";
  // The cap keeps the whole part within 64 bits and gives infinity a finite text,
  // 1000000000000000.
  const double m = std::min(std::fabs(x), 1e15);
  auto whole = static_cast<std::uint64_t>(std::floor(m));
  auto millionths = static_cast<std::uint64_t>(std::floor((m - std::floor(m)) * 1e6 + 0.5));
  // Rounding can fill up the fraction: 1.9999996 yields 1000000 millionths, which carry over to
  // give "2".
  if (millionths >= 1000000) {
    ++whole;
    millionths -= 1000000;
  }
  std::string digits = std::to_string(millionths);
  // Zeros are put back in front before those at the end are dropped: 0.05 is 50000 millionths,
  // padded to "050000" and trimmed to "05".
  digits.insert(0, 6 - digits.size(), '0');
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  std::string text;
  // The sign is written if a non-zero digit remains, so a tiny negative number does not become
  // "-0".
  if (x < 0 && (whole != 0 || !digits.empty())) text.push_back('-');
  text += std::to_string(whole);
  if (!digits.empty()) text += "." + digits;
  return text;
}

std::string decode_xml_references(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out.push_back(text[i]);
      continue;
    }
    // A reference is "&", one to eleven characters and ";".
    const std::size_t semicolon = i + 2 <= text.size() ? text.substr(i + 2, 11).find(';') : std::string_view::npos;
    if (semicolon == std::string_view::npos) {
      out.push_back('&');
      continue;
    }
    // The search began two characters after the "&", so `semicolon` is one less than the body's
    // length. In "&amp;" it is 2 and the body is the three characters "amp".
    const std::string_view body = text.substr(i + 1, semicolon + 1);
    // An unknown reference is copied whole, with its "&" and ";".
    if (!decode_reference(body, out)) out.append(text.substr(i, body.size() + 2));
    // Leaves i on the ";", which the loop then steps over. Decoded output is not scanned again, so
    // "&amp;lt;" ends as "&lt;".
    i += body.size() + 1;
  }
  return out;
}

std::string attribute_with_references(const svgscene::Node& element, std::string_view name) {
  const svgscene::Attr* attr = element.find_attr(name);
  if (!attr) return {};
  // Without raw text, the parsed value is all there is to decode.
  if (attr->raw.empty()) return decode_xml_references(attr->value);
  return decode_xml_references(raw_value(*attr));
}

std::uint64_t archive_memory_allowance(std::uint64_t archive_length) {
  constexpr std::uint64_t kRgbaBytes = 4;
  // The length is capped before it is multiplied, which bounds the product; the larger of that
  // product and a fixed minimum then gives even a tiny archive room for some pixels.
  const std::uint64_t carried = std::min<std::uint64_t>(archive_length, std::uint64_t(kImportPixelAllowance));
  const std::uint64_t pixels =
      std::max<std::uint64_t>(std::uint64_t(kPixelsWithoutData), carried * std::uint64_t(kPixelsPerDataByte));
  return std::min(pixels * kRgbaBytes, import_bytes_left());
}

std::uint64_t xml_tree_cost(std::string_view text) {
  const auto markups = static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '<'));
  const auto attributes = static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '='));
  // For the ten characters <a b="1"/> this is 30 bytes, four nodes and two attributes. The extra
  // markup start gives text without any "<" a cost of two nodes.
  return 3 * std::uint64_t(text.size()) + (markups + 1) * 2 * sizeof(svgscene::Node) +
         attributes * 2 * sizeof(svgscene::Attr);
}

bool read_xml_entry(ZipReader& zip, std::string_view name, const std::string& missing,
                    std::uint64_t* allowance_left, svgscene::Document* tree, std::string* error) {
  const std::string quoted = std::string(name);
  if (!zip.contains(name)) return platform::refuse(error, missing);
  // The declared size is tested before extraction, so an oversized entry is refused without being
  // unpacked. The size limit also keeps 3 * declared from overflowing.
  const std::uint64_t declared = zip.entry_size(name);
  if (declared > kMaxXmlEntryBytes) {
    return platform::refuse(error, quoted + " holds " + platform::format_shortest(static_cast<double>(declared)) +
                                       " bytes, more than a description of its kind can need");
  }
  const std::string too_much = quoted + " describes more than a file of its size can hold";
  if (3 * declared > *allowance_left) return platform::refuse(error, too_much);
  std::vector<std::uint8_t> xml;
  if (!zip.extract(name, &xml)) return platform::refuse(error, missing);
  const std::string_view text(reinterpret_cast<const char*>(xml.data()), xml.size());
  // The full cost needs the text itself, since it depends on the number of "<" and "=" characters.
  // It is checked before parsing, when the tree takes no memory yet, and a refusal leaves the
  // allowance as it was.
  const std::uint64_t cost = xml_tree_cost(text);
  if (cost > *allowance_left) return platform::refuse(error, too_much);
  *allowance_left -= cost;
  *tree = svgscene::parse_svg(text);
  return true;
}

bool xml_local_name_is(const svgscene::Node& node, std::string_view name) {
  return node.type == svgscene::NodeType::element && svgscene::local_name(node.tag) == name;
}

const svgscene::Node* xml_child_element(const svgscene::Node& node, std::string_view name) {
  for (const svgscene::Node& child : node.children) {
    if (xml_local_name_is(child, name)) return &child;
  }
  return nullptr;
}

}  // namespace photodoc
