// Colours of used CMYK swatches written back as CMYK operators: the swatch
// list and what counts as used, the content stream rewrite, and the file
// rewrite over the renderer's own PDFs (direct and indirect lengths, page
// content arrays, forms), with every PDF it does not understand returned
// unchanged.
#include "SkiaBridge/pdf_cmyk_rewrite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkiaBridge/svg_export_render.h"
#include "platform/base64.h"
#include "vector-engine/tests/comma_locale.h"

namespace svgexport {
namespace {

const char* kRedSwatch = "{&quot;name&quot;:&quot;Red&quot;,&quot;hex&quot;:&quot;#FF0000&quot;,&quot;id&quot;:&quot;s1&quot;,"
                         "&quot;c&quot;:0,&quot;m&quot;:100,&quot;y&quot;:100,&quot;k&quot;:0}";

std::string with_swatches(const std::string& list, const std::string& body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:se=\"urn:se\" width=\"100\" height=\"50\" se:swatches=\"" +
         list + "\">" + body + "</svg>";
}

std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }
std::string text(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }

TEST(SwatchList, reads_json_or_base64_and_keeps_the_used_swatches) {
  const std::string red = kRedSwatch;
  const std::string plain_red = "{\"name\":\"Red\",\"hex\":\"#ff0000\",\"id\":\"s1\",\"c\":0,\"m\":100,\"y\":100,\"k\":0}";
  const std::string plain_lower_red =
      "{&quot;name&quot;:&quot;Red&quot;,&quot;hex&quot;:&quot;#ff0000&quot;,&quot;id&quot;:&quot;s1&quot;,"
      "&quot;c&quot;:0,&quot;m&quot;:100,&quot;y&quot;:100,&quot;k&quot;:0}";
  const std::string other = "{\"name\":\"B\",\"hex\":\"#0000ff\",\"id\":\"s2\",\"c\":12.5,\"m\":0,\"y\":0,\"k\":50}";
  struct Case {
    const char* what;
    std::string svg;
    std::size_t pdf_count;    // first of a colour wins, complete lists only
    std::size_t plate_count;  // last of a colour wins
  };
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
  EXPECT_DOUBLE_EQ(pdf_swatch_metadata(twice).at(0xFF0000).m, 1.0);
  EXPECT_DOUBLE_EQ(cmyk_plates(twice).at(0xFF0000).m, 0.9);
}

TEST(ContentStream, swatch_colours_become_cmyk_operators) {
  const svgscene::testing::CommaLocale comma;
  SwatchMap map;
  map[0xFF0000] = {0, 1, 1, 0};
  map[0x808080] = {0, 0, 0, 0.125};
  struct Case {
    const char* in;
    const char* out;  // null: not rewritten
    std::int32_t count;
  };
  const Case cases[] = {
      {"1 0 0 rg 0 0 10 10 re f", "0 1 1 0 k 0 0 10 10 re f", 1},
      {"q 1 0 0 RG S Q", "q 0 1 1 0 K S Q", 1},
      {"0.5 g f 0.5 G", "0 0 0 0.125 k f 0 0 0 0.125 K", 2},
      {"/Cs1 cs 1 0 0 scn f 0 0 1 scn f", "/Cs1 cs /DeviceCMYK cs 0 1 1 0 scn f /Cs1 cs 0 0 1 scn f", 1},
      {"+1 .0 0. rg", "0 1 1 0 k", 1},
      {"-0 1 0 0 rg", nullptr, 0},  // four numbers before rg
      {"1e0 0 0 rg", nullptr, 0},
      {"0 0 1 rg f", nullptr, 0},
      {"1 0 0 rg BI /W 1 ID x EI", nullptr, 0},
      {"(1 0 0 rg) Tj [1 0 0] TJ", nullptr, 0},
      {"1 0 0 0 scn", nullptr, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> out;
    std::int32_t count = -1;
    const bool changed = pdf_rgb_to_cmyk(bytes(c.in), map, out, count);
    EXPECT_EQ(changed, c.out != nullptr) << c.in;
    if (c.out) {
      EXPECT_EQ(text(out), c.out) << c.in;
      EXPECT_EQ(count, c.count) << c.in;
    }
  }
  EXPECT_EQ(pdf_number(0.25), "0.25");
  EXPECT_EQ(pdf_number(0.00001), "0");
  EXPECT_EQ(pdf_number(-2), "-2");
  EXPECT_EQ(pdf_cmyk_text({0.125, 1, 0, 0.5}), "0.125 1 0 0.5");
}

// Every cross-reference entry points at its object's number.
void expect_sound_xref(const std::string& pdf) {
  const std::size_t startxref = pdf.rfind("startxref\n");
  ASSERT_NE(startxref, std::string::npos);
  const std::size_t xref = std::stoul(pdf.substr(startxref + 10));
  ASSERT_EQ(pdf.compare(xref, 5, "xref\n"), 0);
  std::size_t p = pdf.find('\n', xref + 5) + 1;
  const std::size_t count = std::stoul(pdf.substr(xref + 7));
  EXPECT_EQ(pdf.compare(p, 20, "0000000000 65535 f \n"), 0);
  for (std::size_t k = 1; k < count; ++k) {
    const std::size_t offset = std::stoul(pdf.substr(p + 20 * k, 10));
    EXPECT_EQ(pdf.compare(offset, std::to_string(k).size() + 6, std::to_string(k) + " 0 obj"), 0) << k;
  }
}

TEST(PdfRewrite, the_renderers_pdf_gets_cmyk_for_used_swatches_and_sound_offsets) {
  const std::string svg = with_swatches(
      std::string("[") + kRedSwatch + "]",
      "<rect width=\"50\" height=\"50\" fill=\"#ff0000\"/><rect x=\"50\" width=\"50\" height=\"50\" fill=\"#0000ff\"/>");
  std::vector<std::uint8_t> rgb, cmyk;
  std::int32_t changed = -1;
  std::string error;
  ASSERT_TRUE(render_pdf(svg, {}, false, true, &rgb, nullptr, nullptr, nullptr, &changed, &error)) << error;
  EXPECT_EQ(changed, 0);
  ASSERT_TRUE(render_pdf(svg, {}, true, true, &cmyk, nullptr, nullptr, nullptr, &changed, &error)) << error;
  EXPECT_EQ(changed, 1);
  const std::string pdf = text(cmyk);
  expect_sound_xref(pdf);
  // Find the rewritten content stream and read it back.
  const std::size_t at = pdf.find("stream\n", pdf.find("/FlateDecode"));
  ASSERT_NE(at, std::string::npos);
  const std::size_t end = pdf.find("\nendstream", at);
  std::vector<std::uint8_t> decoded;
  ASSERT_TRUE(flate_inflate(std::vector<std::uint8_t>(pdf.begin() + at + 7, pdf.begin() + end), decoded));
  const std::string stream = text(decoded);
  EXPECT_NE(stream.find("0 1 1 0 k"), std::string::npos) << stream;
  EXPECT_EQ(stream.find("1 0 0 rg"), std::string::npos) << stream;
  EXPECT_NE(stream.find("0 0 1 rg"), std::string::npos) << stream;
  // The same text without a used swatch: the bytes the renderer wrote.
  EXPECT_EQ(postprocess_pdf(text(rgb), "<svg/>"), text(rgb));
}

TEST(PdfRewrite, what_it_does_not_understand_comes_back_unchanged) {
  const std::string svg = with_swatches(std::string("[") + kRedSwatch + "]", "");
  const std::string stream = "1 0 0 rg 0 0 5 5 re f";
  const auto pdf_with = [&](const std::string& objects, const std::string& tail) {
    return "%PDF-1.5\n" + objects + tail;
  };
  const std::string page = "1 0 obj\n<< /Type /Page /Contents [ 2 0 R 3 0 R ] >>\nendobj\n";
  const std::string two = "2 0 obj\n<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream +
                          "\nendstream\nendobj\n";
  const std::string three = "3 0 obj\n<< /Length 4 0 R >>\nstream\n" + stream + "\nendstream\nendobj\n4 0 obj\n   " +
                            std::to_string(stream.size()) + "\nendobj\n";
  const std::string tail = "xref\n0 5\ntrailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n0\n%%EOF\n";
  // Both streams of a Contents array, with a direct and an indirect length.
  std::int32_t replaced = 0;
  const std::string good = pdf_with(page + two + three, tail);
  const std::string out = postprocess_pdf(good, svg, &replaced);
  EXPECT_EQ(replaced, 2);
  expect_sound_xref(out);
  EXPECT_NE(out.find("3 0 obj\n\n<< /Length 22 >>\nstream\n0 1 1 0 k 0 0 5 5 re f\nendstream\nendobj\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("4 0 obj\n   21\nendobj"), std::string::npos) << "the old length object stays";
  EXPECT_NE(out.find("trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n"), std::string::npos);
  const std::string cases[] = {
      pdf_with(page + two + three, tail + "/Type /XRef"),
      pdf_with(page + two + three, "trailer\n<< /Encrypt 9 0 R >>\n"),
      pdf_with(page + two + "5 0 obj\n1\nendobj\n", tail),  // a gap
      pdf_with(page + "2 0 obj\n<< /Length 21 /Filter /LZWDecode >>\nstream\n" + stream + "\nendstream\nendobj\n", tail),
      pdf_with(page + "2 0 obj\n<< /Length 21 /DecodeParms << >> >>\nstream\n" + stream + "\nendstream\nendobj\n", tail),
      pdf_with(page + "2 0 obj\n<< /Length 9999 >>\nstream\n" + stream + "\nendstream\nendobj\n", tail),
      pdf_with(page + two + three, ""),  // no trailer
      "%PDF-1.5\n",
      "not a pdf at all, just bytes",
  };
  for (const std::string& c : cases) {
    replaced = -1;
    EXPECT_EQ(postprocess_pdf(c, svg, &replaced), c);
    EXPECT_EQ(replaced, 0);
  }
}

TEST(PdfRewrite, flate_reads_streams_with_or_without_a_zlib_header) {
  const std::vector<std::uint8_t> plain = bytes(std::string(5000, 'a') + "1 0 0 rg");
  std::vector<std::uint8_t> packed, back;
  ASSERT_TRUE(flate_deflate(plain, packed));
  EXPECT_EQ(packed[0], 0x78);
  ASSERT_TRUE(flate_inflate(packed, back));
  EXPECT_EQ(back, plain);
  // Raw DEFLATE without the header reads the same.
  ASSERT_TRUE(flate_inflate(std::vector<std::uint8_t>(packed.begin() + 2, packed.end() - 4), back));
  EXPECT_EQ(back, plain);
  EXPECT_FALSE(flate_inflate(bytes("xy"), back));
  EXPECT_FALSE(flate_inflate(bytes("\x78\x5E garbage that is not deflate"), back));
}

}  // namespace
}  // namespace svgexport
