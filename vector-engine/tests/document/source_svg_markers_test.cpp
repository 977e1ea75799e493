// The SVG source that travels after exported PDF-based Illustrator files and
// TIFF files, and the one reader that finds it again.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/base64.h"
#include "vector-engine/export/source_svg_markers.h"

namespace {

// The literal is split after \x9F because a hex escape takes in as many hex digits as follow, so
// the "e" of the word would otherwise become part of it. The two- and three-byte UTF-8 characters
// make a reader that damages non-ASCII text fail the comparisons.
const std::string kSvg = "<svg width=\"10\" height=\"10\"><text>Gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93</text></svg>";

TEST(SourceSvgMarkers, illustrator_file_repeats_the_last_startxref_and_reads_back_exactly) {
  // Two startxref entries stand for a PDF with an incremental update. The later one, 4567, has to
  // win, and its CRLF and leading space must not reach the copied trailer.
  const std::string pdf = "%PDF-1.4\n...\nstartxref\n123\n%%EOF\n...update...\nstartxref\r\n 4567\n%%EOF\n";
  const std::string file = svgexport::ai_file_data(kSvg, pdf);
  // The appended block repeats the offset in normalised form, so the file again ends in startxref,
  // a number and %%EOF, which is where a PDF reader looks for its cross-reference table.
  const std::string tail = "\n%WEXO-SOURCE-SVG-BEGIN\n" + platform::base64_encode(kSvg) +
                           "\n%WEXO-SOURCE-SVG-END\nstartxref\n4567\n%%EOF\n";
  // Comparing against pdf + tail also proves that the original bytes stay in front untouched,
  // which keeps the offset 4567 valid.
  EXPECT_EQ(file, pdf + tail);
  EXPECT_EQ(svgexport::ai_embedded_source_svg(file), kSvg);
  // A PDF without "startxref" carries no source.
  EXPECT_EQ(svgexport::ai_file_data(kSvg, "%PDF-1.4\nno trailer"), "%PDF-1.4\nno trailer");
  // Several megabytes stay one Base64 line.
  const std::string big = "<svg>" + std::string(3 << 20, 'x') + "</svg>";
  const std::string big_file = svgexport::ai_file_data(big, pdf);
  // 23 is the length of the begin marker with its newline, so this is the index of the first
  // Base64 character.
  const std::size_t line = big_file.find("%WEXO-SOURCE-SVG-BEGIN\n") + 23;
  // The distance to the next newline equals the full encoded length, so no line break was put
  // inside the data.
  EXPECT_EQ(big_file.find('\n', line) - line, platform::base64_encode(big).size());
  EXPECT_EQ(svgexport::ai_embedded_source_svg(big_file), big);
}

TEST(SourceSvgMarkers, startxref_offsets) {
  struct Case {
    const char* pdf;
    std::optional<std::uint64_t> offset;
  };
  // The last keyword counts, tab and form feed are skipped as white space, and digits end at the
  // first other character, so "99x" gives 99. A missing number, or one too large for 64 bits,
  // gives no offset rather than a wrapped value.
  const Case cases[] = {
      {"startxref\n12\n%%EOF", 12},       {"startxref 1 startxref\t\f 99x", 99}, {"startxref\n\n", std::nullopt},
      {"startxref\nabc", std::nullopt}, {"no entry", std::nullopt},           {"startxref", std::nullopt},
      {"startxref 99999999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(svgexport::pdf_startxref_offset(c.pdf), c.offset) << c.pdf;
}

TEST(SourceSvgMarkers, reader_skips_stray_characters_and_refuses_broken_blocks) {
  const std::string b64 = platform::base64_encode(kSvg);
  std::string wrapped;
  // Ten characters to a line, each line with a percent sign, a space and CRLF around it. None of
  // these belong to the Base64 alphabet, so the reader has to drop them before it decodes.
  for (std::size_t i = 0; i < b64.size(); i += 10) wrapped += "% " + b64.substr(i, 10) + "\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::string> svg;
  };
  // An empty block yields an empty string, which differs from nullopt for a block that is missing
  // or broken. Skipping stray characters does not extend to "=": seven characters ending in one
  // "=" do not fill a group of four, and padding before further data is refused. In the last case
  // the bytes decode, but \xC3 lacks its continuation byte.
  const Case cases[] = {
      {"wrapped with comment marks and CRLF", "%WEXO-SOURCE-SVG-BEGIN\n" + wrapped + "%WEXO-SOURCE-SVG-END", kSvg},
      {"spaces and a stray star", "x%WEXO-SOURCE-SVG-BEGIN  " + b64.substr(0, 4) + "*" + b64.substr(4) +
                                      " %WEXO-SOURCE-SVG-END", kSvg},
      {"empty source", "%WEXO-SOURCE-SVG-BEGIN\n\n%WEXO-SOURCE-SVG-END", std::string()},
      {"no end marker", "%WEXO-SOURCE-SVG-BEGIN\n" + b64, std::nullopt},
      {"end before begin", "%WEXO-SOURCE-SVG-END\n" + b64 + "%WEXO-SOURCE-SVG-BEGIN", std::nullopt},
      {"no markers", b64, std::nullopt},
      {"Base64 cut short", "%WEXO-SOURCE-SVG-BEGIN\nPHN2Zw=%WEXO-SOURCE-SVG-END", std::nullopt},
      {"padding inside", "%WEXO-SOURCE-SVG-BEGIN\nPH==N2Zw%WEXO-SOURCE-SVG-END", std::nullopt},
      {"invalid UTF-8", "%WEXO-SOURCE-SVG-BEGIN\n" + platform::base64_encode("<svg>\xC3(</svg>") +
                            "\n%WEXO-SOURCE-SVG-END", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(svgexport::ai_embedded_source_svg(c.bytes), c.svg) << c.name;
}

TEST(SourceSvgMarkers, tiff_trailer_follows_the_file_and_reads_back) {
  const std::vector<std::uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
  // An empty source adds no trailer at all, not even an empty pair of markers.
  EXPECT_EQ(svgexport::embedSourceSVGMarkers("", tiff), tiff);
  const std::vector<std::uint8_t> out = svgexport::embedSourceSVGMarkers("abcdef", tiff);
  // The TIFF above is eight bytes long, so what follows index 8 is the trailer alone.
  const std::string tail(out.begin() + 8, out.end());
  EXPECT_EQ(tail, "\nWEXO-TIFF-SOURCE-SVG-BEGIN\nYWJjZGVm\nWEXO-TIFF-SOURCE-SVG-END\n");
  // Pixel bytes that happen to spell the marker earlier do not hide it.
  std::string file = "II*\0WEXO-TIFF-SOURCE-SVG-BEGIN garbage";
  const std::vector<std::uint8_t> with = svgexport::embedSourceSVGMarkers(kSvg, {file.begin(), file.end()});
  EXPECT_EQ(svgexport::tiff_embedded_source_svg(std::string(with.begin(), with.end())), kSvg);
  EXPECT_EQ(svgexport::tiff_embedded_source_svg(std::string(tiff.begin(), tiff.end())), std::nullopt);
}

}  // namespace
