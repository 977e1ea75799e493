// Colours of used CMYK swatches written back as CMYK operators: the swatch
// list and what counts as used, the content stream rewrite, and the file
// rewrite over the renderer's own PDFs and over any PDF qpdf reads (direct
// and indirect lengths, page content arrays, object streams), with a PDF it
// cannot read refused with a sentence.
#include "SkiaBridge/export/pdf_cmyk_rewrite.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SkiaBridge/export/svg_export_render.h"
#include "platform/atomic_file.h"
#include "platform/base64.h"
#include "raster-formats/compression/inflate.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/tests/comma_locale.h"

namespace svgexport {
namespace {

// Drives the swatch-to-CMYK conversion at three depths: the swatch lookup in an SVG, the operator
// rewrite of a bare content stream, and the rewrite of whole PDF files. The SVG helpers build the
// drawing, stream_texts turns a finished PDF back into searchable operator text, and
// expect_sound_xref checks that offsets still fit once streams have changed length. In the file
// tests red is the swatch colour, so "1 0 0 rg" has to vanish and "0 1 1 0 k" has to appear, while
// blue, where drawn, keeps its RGB operator. Quotes are written as &quot; here because the text
// goes inside a double-quoted attribute.
const char* kRedSwatch = "{&quot;name&quot;:&quot;Red&quot;,&quot;hex&quot;:&quot;#FF0000&quot;,&quot;id&quot;:&quot;s1&quot;,"
                         "&quot;c&quot;:0,&quot;m&quot;:100,&quot;y&quot;:100,&quot;k&quot;:0}";

// The list is pasted in unescaped, so the caller must pass JSON with its quotes already written as
// entities, or base64. A raw double quote would end the attribute early.
std::string with_swatches(const std::string& list, const std::string& body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:se=\"urn:se\" width=\"100\" height=\"50\" se:swatches=\"" +
         list + "\">" + body + "</svg>";
}

// Both conversions go by length and keep zero and high bytes. A C string passed in is cut at its
// first zero byte though, so the stream cases below use \x01 and \xff as binary samples but no \0.
std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }
std::string text(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }

// Each SVG goes to two lookups with different rules, so a case holds two counts. The PDF lookup
// gives up the whole list when one entry is incomplete; the plate lookup drops just that entry.
TEST(SwatchList, reads_json_or_base64_and_keeps_the_used_swatches) {
  const std::string red = kRedSwatch;
  const std::string plain_red = "{\"name\":\"Red\",\"hex\":\"#ff0000\",\"id\":\"s1\",\"c\":0,\"m\":100,\"y\":100,\"k\":0}";
  // The same red in lower-case hex with escaped quotes, for the self-closing root below, which has
  // neither a body nor a declaration of the se prefix.
  const std::string plain_lower_red =
      "{&quot;name&quot;:&quot;Red&quot;,&quot;hex&quot;:&quot;#ff0000&quot;,&quot;id&quot;:&quot;s1&quot;,"
      "&quot;c&quot;:0,&quot;m&quot;:100,&quot;y&quot;:100,&quot;k&quot;:0}";
  // Unlike the red one, this swatch has fractional and partial inks, and its hex is lower case so
  // that a fill of #0000FF tests matching without regard to case.
  const std::string other = "{\"name\":\"B\",\"hex\":\"#0000ff\",\"id\":\"s2\",\"c\":12.5,\"m\":0,\"y\":0,\"k\":50}";
  struct Case {
    const char* what;
    std::string svg;
    std::size_t pdf_count;    // first of a colour wins, complete lists only
    std::size_t plate_count;  // last of a colour wins
  };
  // In the first case the body is empty, so #FF0000 occurs nowhere but in the list itself, and
  // that is enough to count as used. Base64 hides the hex, so there the drawing must name the
  // colour or the id: red in base64 beside a green rect gives 0. In the skipped trio one entry
  // lacks k, one has the hex "none" and one has three digits.
  const Case cases[] = {
      {"plain JSON counts its own hex as used", with_swatches("[" + red + "]", ""), 1, 1},
      {"base64 is used only by the drawing",
       with_swatches(platform::base64_encode("[" + plain_red + "]"), "<rect fill=\"#00ff00\"/>"), 0, 0},
      {"base64 used by its id", with_swatches(platform::base64_encode("[" + other + "]"), "<rect se:fill-swatch=\"s2\"/>"),
       1, 1},
      {"base64 used by its colour in another case",
       with_swatches(platform::base64_encode("[" + other + "]"), "<rect fill=\"#0000FF\"/>"), 1, 1},
      {"an entry without id empties the PDF list only",
       with_swatches(platform::base64_encode("[" + other + ",{\"name\":\"x\",\"hex\":\"#000000\"}]"),
                     "<rect se:stroke-swatch=\"s2\"/>"),
       0, 1},
      {"no k, none, short hex are skipped",
       with_swatches("[{&quot;name&quot;:&quot;a&quot;,&quot;hex&quot;:&quot;#ff0000&quot;,&quot;id&quot;:&quot;1&quot;,"
                     "&quot;c&quot;:0,&quot;m&quot;:0,&quot;y&quot;:0},"
                     "{&quot;name&quot;:&quot;b&quot;,&quot;hex&quot;:&quot;none&quot;,&quot;id&quot;:&quot;2&quot;,"
                     "&quot;c&quot;:0,&quot;m&quot;:0,&quot;y&quot;:0,&quot;k&quot;:0},"
                     "{&quot;name&quot;:&quot;c&quot;,&quot;hex&quot;:&quot;#fff&quot;,&quot;id&quot;:&quot;3&quot;,"
                     "&quot;c&quot;:0,&quot;m&quot;:0,&quot;y&quot;:0,&quot;k&quot;:0}]",
                     ""),
       0, 0},
      {"neither JSON nor base64", with_swatches("{not json", ""), 0, 0},
      {"no list", "<svg><rect fill=\"#ff0000\"/></svg>", 0, 0},
      {"a bare root", "<svg se:swatches=\"[" + plain_lower_red + "]\"/>", 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pdf_swatch_metadata(c.svg).size(), c.pdf_count) << c.what;
    EXPECT_EQ(cmyk_plates(c.svg).size(), c.plate_count) << c.what;
  }
  // Two used swatches of one colour: the PDF takes the first, the plates the last.
  const std::string twice = with_swatches(
      platform::base64_encode("[" + plain_red + ",{\"name\":\"R2\",\"hex\":\"#FF0000\",\"id\":\"s9\",\"c\":10,\"m\":90,"
                              "\"y\":80,\"k\":5}]"),
      "<rect fill=\"#ff0000\"/>");
  // Percentages become fractions: m 100 of the first entry reads 1.0, m 90 of the second reads
  // 0.9. Both spellings, #ff0000 and #FF0000, fall on the one key 0xFF0000, which is what makes
  // them compete.
  EXPECT_DOUBLE_EQ(pdf_swatch_metadata(twice).at(0xFF0000).m, 1.0);
  EXPECT_DOUBLE_EQ(cmyk_plates(twice).at(0xFF0000).m, 0.9);
}

TEST(ContentStream, swatch_colours_become_cmyk_operators) {
  // Has to live until the end of the test. Under a locale with a decimal comma, the C library's
  // number functions would read and write 0,125, and the expected "0.125" texts would no longer
  // match.
  const svgscene::testing::CommaLocale comma;
  SwatchMap map;
  map[0xFF0000] = {0, 1, 1, 0};
  // Reached from "0.5 g" below: half of 255 is 127.5, so the grey is found only if it lands on
  // 128, which is 0x80 in all three channels.
  map[0x808080] = {0, 0, 0, 0.125};
  struct Case {
    const char* in;
    const char* out;  // null: not rewritten
    std::int32_t count;
  };
  // An scn colour is wrapped: the space changes to DeviceCMYK for four operands, then back to
  // /Cs1, or the following "0 0 1 scn" would be read in the wrong space. Operand counts must fit
  // exactly, and 1e0 is refused because PDF numbers have no exponent form. The second image needs
  // 10 bytes, which are \x01, the eight characters "1 0 0 rg" and \xff, so the operator-like text
  // is sample data. With no EI, even the valid rg in front stays unchanged.
  const Case cases[] = {
      {"1 0 0 rg 0 0 10 10 re f", "0 1 1 0 k 0 0 10 10 re f", 1},
      {"q 1 0 0 RG S Q", "q 0 1 1 0 K S Q", 1},
      {"0.5 g f 0.5 G", "0 0 0 0.125 k f 0 0 0 0.125 K", 2},
      {"/Cs1 cs 1 0 0 scn f 0 0 1 scn f", "/Cs1 cs /DeviceCMYK cs 0 1 1 0 scn f /Cs1 cs 0 0 1 scn f", 1},
      {"+1 .0 0. rg", "0 1 1 0 k", 1},
      {"-0 1 0 0 rg", nullptr, 0},  // four numbers before rg
      {"1e0 0 0 rg", nullptr, 0},
      {"0 0 1 rg f", nullptr, 0},
      // Inline images keep their samples; the operators around them change,
      // never the bytes of the samples, whatever they look like.
      {"1 0 0 rg BI /W 1 /H 1 /BPC 8 /CS /G ID x EI f", "0 1 1 0 k BI /W 1 /H 1 /BPC 8 /CS /G ID x EI f", 1},
      {"BI /W 10 /H 1 /BPC 8 /CS /G ID \x01" "1 0 0 rg\xff EI 1 0 0 RG S",
       "BI /W 10 /H 1 /BPC 8 /CS /G ID \x01" "1 0 0 rg\xff EI 0 1 1 0 K S", 1},
      {"BI /W 2 /H 1 /CS /RGB /BPC 8 /F /AHx ID 00ff00ff0000> EI Q 0.5 g",
       "BI /W 2 /H 1 /CS /RGB /BPC 8 /F /AHx ID 00ff00ff0000> EI Q 0 0 0 0.125 k", 1},
      {"1 0 0 rg BI /W 1 ID", nullptr, 0},  // data without an end
      {"(1 0 0 rg) Tj [1 0 0] TJ", nullptr, 0},
      {"1 0 0 0 scn", nullptr, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> out;
    // Starts at a value no rewrite can report, so a count that was never written fails the
    // comparison.
    std::int32_t count = -1;
    // False means nothing was rewritten; the output and the count are then not looked at, so a
    // caller should go by the return value first.
    const bool changed = pdf_rgb_to_cmyk(bytes(c.in), map, out, count);
    EXPECT_EQ(changed, c.out != nullptr) << c.in;
    if (c.out) {
      EXPECT_EQ(text(out), c.out) << c.in;
      EXPECT_EQ(count, c.count) << c.in;
    }
  }
  EXPECT_EQ(pdf_number(0.25), "0.25");
  // Tiny values collapse to 0, since a general float format would give 1e-05, which is not a PDF
  // number.
  EXPECT_EQ(pdf_number(0.00001), "0");
  EXPECT_EQ(pdf_number(-2), "-2");
  EXPECT_EQ(pdf_cmyk_text({0.125, 1, 0, 0.5}), "0.125 1 0 0.5");
}

// Every cross-reference entry points at its object's number.
void expect_sound_xref(const std::string& pdf) {
  // Searched from the end because the last startxref is the one that counts in a PDF. The keyword
  // and its line feed are the 10 characters skipped before the number is read.
  const std::size_t startxref = pdf.rfind("startxref\n");
  // A fatal assertion leaves only this helper, not the test that called it, and it requires the
  // helper to return void.
  ASSERT_NE(startxref, std::string::npos);
  const std::size_t xref = std::stoul(pdf.substr(startxref + 10));
  // Only a classic table passes; an offset that leads to a cross-reference stream object fails
  // here.
  ASSERT_EQ(pdf.compare(xref, 5, "xref\n"), 0);
  std::size_t p = pdf.find('\n', xref + 5) + 1;
  // Skips "xref\n" and "0 ", 7 characters, to read the entry count. That presumes a single section
  // starting at object 0, and p is then the start of its first entry.
  const std::size_t count = std::stoul(pdf.substr(xref + 7));
  EXPECT_EQ(pdf.compare(p, 20, "0000000000 65535 f \n"), 0);
  // Entries are 20 bytes each, so entry k starts at p + 20 * k with a ten-digit offset. For k = 12
  // the 8 characters "12 0 obj" must stand there. A free entry would fail as well, so the
  // numbering may have no gaps.
  for (std::size_t k = 1; k < count; ++k) {
    const std::size_t offset = std::stoul(pdf.substr(p + 20 * k, 10));
    EXPECT_EQ(pdf.compare(offset, std::to_string(k).size() + 6, std::to_string(k) + " 0 obj"), 0) << k;
  }
}

// The text of every stream of the file, Flate streams inflated, one after
// another: where the rewritten colour operators can be looked for.
std::string stream_texts(const std::string& pdf) {
  std::string all;
  for (std::size_t at = pdf.find("stream"); at != std::string::npos; at = pdf.find("stream", at + 6)) {
    // "endstream" contains the word too; without this skip the text after a stream would be taken
    // for another one.
    if (at >= 3 && pdf.compare(at - 3, 3, "end") == 0) continue;
    std::size_t begin = at + 6;
    if (begin < pdf.size() && pdf[begin] == '\r') ++begin;
    // A line feed, optionally after a carriage return, must follow the keyword; any other
    // occurrence of the word is passed over.
    if (begin >= pdf.size() || pdf[begin] != '\n') continue;
    ++begin;
    // The end is found by keyword and not by /Length, so the range can include the line break
    // written before endstream.
    const std::size_t end = pdf.find("endstream", begin);
    if (end == std::string::npos) break;
    // The nearest "obj" before the keyword belongs to the stream's own object header, so the
    // filter is looked for in this dictionary and not in an earlier one.
    const std::size_t dict = pdf.rfind("obj", at);
    const bool flate = dict != std::string::npos && pdf.find("/FlateDecode", dict) < at;
    const auto* data = reinterpret_cast<const std::uint8_t*>(pdf.data() + begin);
    std::vector<std::uint8_t> inflated;
    // Inflation is capped at 1 << 24 bytes, 16 MiB. A stream that does not inflate adds nothing
    // but the line feed below, so a search for an expected operator then fails and prints the
    // text.
    if (!flate) {
      all.append(pdf, begin, end - begin);
    } else if (phototiff::inflate_bounded(data, end - begin, phototiff::InflateWrapper::Zlib, 1 << 24, &inflated) ==
               phototiff::BoundedInflate::Done) {
      all += text(inflated);
    }
    // Keeps streams apart, so that a searched operator cannot be pieced together from the end of
    // one and the start of the next.
    all += '\n';
  }
  return all;
}

// Negative window bits make zlib leave out its header and checksum. The result claims to be Flate
// in the PDF but is not in the form that filter requires.
std::string raw_deflate(const std::string& plain) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // The 64 spare bytes let short input finish in the single deflate call below, even where
  // compression makes it longer; Z_STREAM_END confirms that it did.
  std::string out(plain.size() + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  z.avail_in = static_cast<uInt>(plain.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::string zlib_deflate(const std::string& plain) {
  // The size goes in as the capacity and comes back as the length used. The bound is the worst
  // case, so compress cannot run out of room.
  uLongf size = compressBound(static_cast<uLong>(plain.size()));
  std::string out(size, '\0');
  EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(plain.data()),
                     static_cast<uLong>(plain.size())),
            Z_OK);
  out.resize(size);
  return out;
}

TEST(PdfRewrite, the_renderers_pdf_gets_cmyk_for_used_swatches_and_sound_offsets) {
  const std::string svg = with_swatches(
      std::string("[") + kRedSwatch + "]",
      "<rect width=\"50\" height=\"50\" fill=\"#ff0000\"/><rect x=\"50\" width=\"50\" height=\"50\" fill=\"#0000ff\"/>");
  std::vector<std::uint8_t> rgb, cmyk;
  std::int32_t changed = -1;
  std::string error;
  // The third argument switches the CMYK rewrite. The same drawing is rendered without and with
  // it, and the count must be set to 0 in the first run, not left at -1.
  ASSERT_TRUE(render_pdf(svg, {}, false, true, &rgb, nullptr, nullptr, nullptr, &changed, &error)) << error;
  EXPECT_EQ(changed, 0);
  ASSERT_TRUE(render_pdf(svg, {}, true, true, &cmyk, nullptr, nullptr, nullptr, &changed, &error)) << error;
  // One fill of the two is a swatch colour, so the blue rect must keep "0 0 1 rg".
  EXPECT_EQ(changed, 1);
  const std::string pdf = text(cmyk);
  expect_sound_xref(pdf);
  const std::string streams = stream_texts(pdf);
  EXPECT_NE(streams.find("0 1 1 0 k"), std::string::npos) << streams;
  EXPECT_EQ(streams.find("1 0 0 rg"), std::string::npos) << streams;
  EXPECT_NE(streams.find("0 0 1 rg"), std::string::npos) << streams;
  // The same text without a used swatch: the bytes the renderer wrote.
  std::string copy;
  // With no swatch in use the input must come back byte for byte, not parsed and written anew.
  ASSERT_TRUE(postprocess_pdf(text(rgb), "<svg/>", &copy, &changed, &error)) << error;
  EXPECT_EQ(copy, text(rgb));
  EXPECT_EQ(changed, 0);
}

TEST(PdfRewrite, every_pdf_qpdf_reads_is_rewritten_and_one_it_cannot_read_is_refused) {
  // The body is empty, yet red counts as used because the plain JSON list itself contains its hex.
  const std::string svg = with_swatches(std::string("[") + kRedSwatch + "]", "");
  const std::string stream = "1 0 0 rg 0 0 5 5 re f";
  // The page is object 5 and draws from streams 2 and 3. Together with the length in object 4 and
  // the catalogue in 6 this makes the /Size 7 of the trailer.
  const std::string page =
      "1 0 obj\n<< /Type /Pages /Kids [ 5 0 R ] /Count 1 >>\nendobj\n"
      "5 0 obj\n<< /Type /Page /Parent 1 0 R /MediaBox [ 0 0 10 10 ] /Contents [ 2 0 R 3 0 R ] >>\nendobj\n";
  const auto with_stream = [](const std::string& number, const std::string& dict, const std::string& data) {
    return number + " 0 obj\n<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream\nendobj\n";
  };
  const std::string two = with_stream("2", "", stream);
  // The length is held in object 4, so it has to be looked up; for the 21 bytes of the stream that
  // object reads 21 after some blanks.
  const std::string three = "3 0 obj\n<< /Length 4 0 R >>\nstream\n" + stream + "\nendstream\nendobj\n4 0 obj\n   " +
                            std::to_string(stream.size()) + "\nendobj\n";
  const std::string catalog = "6 0 obj\n<< /Type /Catalog /Pages 1 0 R >>\nendobj\n";
  // The table announces 7 entries but lists none, and startxref is 0, so objects can only be found
  // by scanning the file. The trailer still names the root.
  const std::string tail = "xref\n0 7\ntrailer\n<< /Size 7 /Root 6 0 R >>\nstartxref\n0\n%%EOF\n";
  const auto pdf_with = [&](const std::string& objects, const std::string& end) {
    return "%PDF-1.5\n" + page + objects + catalog + end;
  };
  struct Case {
    const char* what;
    std::string pdf;
    std::int32_t replaced;  // -1: refused
  };
  // The usual count is 2, one rg in each stream. The image case gives 3, since stream 2 has one
  // before and one after the image; its 6 sample bytes need an explicit length because they
  // contain zeros. One page stream that cannot be decoded refuses the whole file, although stream
  // 3 could be rewritten.
  const Case cases[] = {
      {"a contents array of a direct and an indirect length", pdf_with(two + three, tail), 2},
      {"a table without entries and a number gap", pdf_with(two + three + "9 0 obj\n1\nendobj\n", tail), 2},
      {"a stream with decode parameters", pdf_with(with_stream("2", "/DecodeParms << >>", stream) + three, tail), 2},
      {"a page stream with an inline image",
       pdf_with(with_stream("2", "", "q 1 0 0 rg BI /W 2 /H 1 /CS /RGB /BPC 8 ID " + std::string("\xff\0\0\xff\0\0", 6) +
                                         " EI Q 1 0 0 rg 0 0 5 5 re f") + three, tail), 3},
      {"a length running past the data", pdf_with("2 0 obj\n<< /Length 9999 >>\nstream\n" + stream +
                                                      "\nendstream\nendobj\n" + three, tail), 2},
      {"Flate with the zlib header", pdf_with(with_stream("2", "/Filter /FlateDecode", zlib_deflate(stream)) + three,
                                              tail), 2},
      {"LZW that is no LZW", pdf_with(with_stream("2", "/Filter /LZWDecode", stream) + three, tail), -1},
      {"Flate without its header", pdf_with(with_stream("2", "/Filter /FlateDecode", raw_deflate(stream)) + three,
                                            tail), -1},
      {"no trailer and no catalogue", "%PDF-1.5\n" + page + two + three, -1},
      {"a header only", "%PDF-1.5\n", -1},
      {"no PDF at all", "not a pdf at all, just bytes", -1},
  };
  for (const Case& c : cases) {
    std::string out = "untouched";
    std::string error;
    std::int32_t replaced = -1;
    const bool ok = postprocess_pdf(c.pdf, svg, &out, &replaced, &error);
    // A refusal must also set the count to 0; it starts at -1 to show that.
    if (c.replaced < 0) {
      EXPECT_FALSE(ok) << c.what;
      EXPECT_NE(error.find("could not be written into the PDF"), std::string::npos) << c.what << ": " << error;
      EXPECT_EQ(replaced, 0) << c.what;
      continue;
    }
    ASSERT_TRUE(ok) << c.what << ": " << error;
    EXPECT_EQ(replaced, c.replaced) << c.what;
    expect_sound_xref(out);
    const std::string streams = stream_texts(out);
    EXPECT_NE(streams.find("0 1 1 0 k 0 0 5 5 re f"), std::string::npos) << c.what << ": " << streams;
    EXPECT_EQ(streams.find("1 0 0 rg"), std::string::npos) << c.what << ": " << streams;
  }
}

// qpdf writes a PDF of object streams with a cross-reference stream; the
// swatch colours inside it become CMYK like in any other PDF, and qpdf
// still finds the file sound.
TEST(PdfRewrite, a_pdf_of_object_streams_and_a_cross_reference_stream_gets_cmyk) {
  if (!korvi::testing::program_on_path("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  const std::string svg = with_swatches(
      std::string("[") + kRedSwatch + "]",
      "<rect width=\"50\" height=\"50\" fill=\"#ff0000\"/><rect x=\"50\" width=\"50\" height=\"50\" fill=\"#0000ff\"/>");
  std::vector<std::uint8_t> rgb;
  std::string error;
  // The change count may be null when the caller does not want it.
  ASSERT_TRUE(render_pdf(svg, {}, false, true, &rgb, nullptr, nullptr, nullptr, nullptr, &error)) << error;
  const korvi::testing::TempDir dir;
  const std::filesystem::path plain = dir.path() / "plain.pdf", packed = dir.path() / "packed.pdf",
                              rewritten = dir.path() / "rewritten.pdf";
  ASSERT_TRUE(platform::write_file_atomically(plain, text(rgb)));
  // Packing objects into object streams makes qpdf write a cross-reference stream as well, as a
  // classic table cannot point into them.
  ASSERT_TRUE(korvi::testing::run_program({"qpdf", "--object-streams=generate", plain.string(), packed.string()}, {},
                                          &error))
      << error;
  std::string input;
  ASSERT_TRUE(platform::read_file(packed, &input));
  // Guards the premise: if qpdf had written an ordinary file, the rest would pass without testing
  // anything new.
  ASSERT_NE(input.find("/ObjStm"), std::string::npos);
  ASSERT_NE(input.find("/XRef"), std::string::npos);

  std::string out;
  std::int32_t replaced = -1;
  ASSERT_TRUE(postprocess_pdf(input, svg, &out, &replaced, &error)) << error;
  EXPECT_EQ(replaced, 1);
  const std::string streams = stream_texts(out);
  EXPECT_NE(streams.find("0 1 1 0 k"), std::string::npos) << streams;
  EXPECT_EQ(streams.find("1 0 0 rg"), std::string::npos) << streams;
  EXPECT_NE(streams.find("0 0 1 rg"), std::string::npos) << streams;
  ASSERT_TRUE(platform::write_file_atomically(rewritten, out));
  std::string report;
  // Stands in for expect_sound_xref, which reads classic tables only, and checks the structure of
  // the file as well, which the text searches above cannot do.
  EXPECT_TRUE(korvi::testing::run_program_output({"qpdf", "--check", rewritten.string()}, &report)) << report;
  EXPECT_NE(report.find("No syntax or stream encoding errors found"), std::string::npos) << report;
}

}  // namespace
}  // namespace svgexport
