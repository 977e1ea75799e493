/*
 * Appends SVG source text, as Base64 between marker lines, to the bytes of a PDF or TIFF and finds
 * it again. The writers only add after the last byte, so offsets inside the original file keep
 * their meaning. Both readers share one path that cuts out the text between the markers, decodes
 * it and gives nothing if a step fails; the Illustrator reader starts from the first begin marker,
 * the TIFF reader from the last.
 */
#include "vector-engine/export/source_svg_markers.h"

#include <charconv>
#include <system_error>

#include "platform/base64.h"
#include "platform/utf8.h"

namespace svgexport {

namespace {

constexpr std::string_view kAiBegin = "%WEXO-SOURCE-SVG-BEGIN";
constexpr std::string_view kAiEnd = "%WEXO-SOURCE-SVG-END";
constexpr std::string_view kTiffBegin = "WEXO-TIFF-SOURCE-SVG-BEGIN";
constexpr std::string_view kTiffEnd = "WEXO-TIFF-SOURCE-SVG-END";

// Padding counts as part of the alphabet, since the strict decoder needs it to see whole groups of
// four.
bool in_alphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
         c == '=';
}

// Base64 with every character outside the alphabet skipped; what remains
// must be whole groups of four with padding only at the end.
std::optional<std::string> decode_block(std::string_view body) {
  std::string kept;
  kept.reserve(body.size());
  for (char c : body)
    if (in_alphabet(c)) kept.push_back(c);
  std::string decoded;
  if (!platform::base64_decode_strict(kept, &decoded)) return std::nullopt;
  if (!platform::is_valid_utf8(decoded)) return std::nullopt;
  return decoded;
}

std::optional<std::string> between(std::string_view bytes, std::size_t begin, std::string_view begin_marker,
                                   std::string_view end_marker) {
  // Tested before the addition below, which would wrap npos round to a small offset and search
  // from there.
  if (begin == std::string_view::npos) return std::nullopt;
  const std::size_t from = begin + begin_marker.size();
  // Searching from past the begin marker keeps an end marker earlier in the file from matching.
  const std::size_t end = bytes.find(end_marker, from);
  if (end == std::string_view::npos) return std::nullopt;
  return decode_block(bytes.substr(from, end - from));
}

}  // namespace

std::optional<std::uint64_t> pdf_startxref_offset(std::string_view pdf) {
  const std::size_t at = pdf.rfind("startxref");
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t pos = at + 9;
  // std::from_chars skips no white space itself, so it is passed over here: "startxref", a line
  // feed and "416" give 416.
  while (pos < pdf.size() && (pdf[pos] == ' ' || pdf[pos] == '\t' || pdf[pos] == '\n' || pdf[pos] == '\f' ||
                              pdf[pos] == '\r'))
    ++pos;
  if (pos >= pdf.size()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(pdf.data() + pos, pdf.data() + pdf.size(), value);
  if (ec != std::errc() || end == pdf.data() + pos) return std::nullopt;
  return value;
}

std::string ai_file_data(std::string_view svg, std::string_view pdf) {
  const std::optional<std::uint64_t> offset = pdf_startxref_offset(pdf);
  std::string out(pdf);
  if (!offset) return out;
  const std::string encoded = platform::base64_encode(svg);
  // The 96 covers the fixed parts: markers of 22 and 20 bytes, 21 bytes of line feeds and trailer
  // words, and up to 20 digits, 83 in all.
  out.reserve(pdf.size() + encoded.size() + 96);
  out += '\n';
  out += kAiBegin;
  out += '\n';
  out += encoded;
  out += '\n';
  out += kAiEnd;
  out += "\nstartxref\n";
  out += std::to_string(*offset);
  out += "\n%%EOF\n";
  return out;
}

std::optional<std::string> ai_embedded_source_svg(std::string_view bytes) {
  return between(bytes, bytes.find(kAiBegin), kAiBegin, kAiEnd);
}

std::vector<std::uint8_t> embedSourceSVGMarkers(std::string_view svg, std::vector<std::uint8_t> data) {
  if (svg.empty()) return data;
  std::string trailer = "\n";
  trailer += kTiffBegin;
  trailer += '\n';
  trailer += platform::base64_encode(svg);
  trailer += '\n';
  trailer += kTiffEnd;
  trailer += '\n';
  data.insert(data.end(), trailer.begin(), trailer.end());
  return data;
}

std::optional<std::string> tiff_embedded_source_svg(std::string_view bytes) {
  return between(bytes, bytes.rfind(kTiffBegin), kTiffBegin, kTiffEnd);
}

}  // namespace svgexport
