// The colour-mode vote of a PDF page: its content operators, its declared
// colour spaces, its forms, files other programs write, and a Flate bomb.
#include <gtest/gtest.h>

#include "SkiaBridge/pdf-import/WexoPDFColorVote.h"
#include "SkiaBridge/tests/pdf-import/pdf_test_files.h"
#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace skiabridge {

namespace {

using testing::PdfBuilder;
using testing::PdfPage;
using V = WexoPDFColorVerdict;

// Checks which colour mode a PDF page votes for, through two entry points: scanContentStream feeds
// bare operators to a tally, and vote takes a whole file and a page number. The files are
// assembled in memory with PdfBuilder or drawn by Cairo, then some are converted by other programs
// where these are installed. Evidence may come from content, from declared colour spaces or from
// forms; CMYK outweighs RGB when a page sets both, and a page with neither stays undecided. The
// helper here only words a verdict for failure messages.
const char* name_of(V v) { return v == V::cmyk ? "cmyk" : v == V::rgb ? "rgb" : "undecided"; }

// Feeds operator strings straight to a tally, with no file and no resources around them. A name
// such as /C0 therefore cannot be looked up and decides nothing.
TEST(PDFColorVote, content_operators_count_only_with_their_operands) {
  struct Case {
    const char* content;
    V verdict;
  };
  // An operator counts when enough numbers stand directly before it: "0 0 1 k" has three of the
  // four that k needs, and a bracket or a hex string in between breaks the run. Comments and
  // strings hide their text, nested and escaped parentheses included. Inline image data is skipped
  // up to an EI that stands as a word of its own, so "EIx" does not end it, and without an EI the
  // rest of the stream is passed over.
  const Case cases[] = {
      {"0 0 0 1 k 0 0 10 10 re f", V::cmyk},
      {"1 0 0 rg 0 0 10 10 re f", V::rgb},
      {"0.5 0.2 0.1 RG 0 0 m 9 9 l S", V::rgb},
      {"1 0 0 rg 0 0 0 1 K", V::cmyk},
      {"0 0 1 k", V::undecided},
      {"0 1 rg", V::undecided},
      {"/DeviceRGB cs 1 0 0 sc", V::rgb},
      {"/CalRGB CS", V::rgb},
      {"/DeviceCMYK cs", V::cmyk},
      {"/DeviceGray cs 0.5 g", V::undecided},
      {"/C0 cs 1 scn", V::undecided},
      {"% 0 0 0 1 k\n0.5 g", V::undecided},
      {"(0 0 0 1 k) Tj", V::undecided},
      {"(nested (0 0 0 1 k) \\) 1 2 3 4 k) Tj", V::undecided},
      {"0 0 0 [ 1 k", V::undecided},
      {"0 0 0 <00> 1 k", V::undecided},
      {"<< /A 1 >> 0 0 1 rg", V::rgb},
      {"BI /W 4 /H 1 /CS /G /BPC 8 ID 1 2 3 rg 0 0 0 1 k\nEI 0.5 g", V::undecided},
      {"BI /W 1 ID k rg EIx 1 0 0 rg\nEI", V::undecided},
      {"BI /W 1 ID 1 2 3 rg", V::undecided},
      {"+1 -0 .5 rg", V::rgb},
      {"(never closed 1 0 0 rg", V::undecided},
  };
  for (const Case& c : cases) {
    // A new tally for each row, so that a colour found in one string cannot sway the next verdict.
    WexoPDFColorVote tally;
    tally.scanContentStream(c.content);
    EXPECT_EQ(tally.verdict(), c.verdict) << c.content << " gave " << name_of(tally.verdict());
  }
}

// The page content only sets a grey, which leaves the vote open, so each verdict here comes from
// the resources dictionary alone.
TEST(PDFColorVote, declared_colour_spaces_count_whether_used_or_not) {
  PdfBuilder profile_file;
  // The stream bytes are no ICC profile, so only the component count in /N can settle the verdict:
  // 4 means CMYK and 3 means RGB.
  const int icc4 = profile_file.add_stream("not really a profile", "/N 4");
  const int icc3 = profile_file.add_stream("not really a profile", "/N 3");
  struct Case {
    std::string resources;
    V verdict;
  };
  // Wrapped spaces are judged by the space beneath them, such as the base of Indexed or the
  // alternate of Separation and DeviceN. The unwrapping is limited: a single Indexed layer over a
  // device space is followed, but DeviceCMYK under four of them is no longer reached.
  const Case cases[] = {
      {"<< /ColorSpace << /CS0 [/ICCBased " + PdfBuilder::ref(icc4) + "] >> >>", V::cmyk},
      {"<< /ColorSpace << /CS0 [/ICCBased " + PdfBuilder::ref(icc3) + "] >> >>", V::rgb},
      {"<< /ColorSpace << /CS0 [/Indexed /DeviceRGB 1 <FF000000FF00>] >> >>", V::rgb},
      {"<< /ColorSpace << /CS0 [/Separation /Spot /DeviceCMYK 0 0] >> >>", V::cmyk},
      {"<< /ColorSpace << /CS0 [/DeviceN [/A /B] /DeviceRGB 0 0] >> >>", V::rgb},
      {"<< /ColorSpace << /CS0 [/Pattern /DeviceCMYK] >> >>", V::cmyk},
      {"<< /ColorSpace << /CS0 [/CalRGB << /WhitePoint [0.95 1 1.09] >>] >> >>", V::rgb},
      {"<< /ColorSpace << /CS0 [/Lab << /WhitePoint [0.95 1 1.09] >>] /CS1 /DeviceGray >> >>", V::undecided},
      {"<< /ColorSpace << /CS0 [/Indexed [/Indexed [/Indexed [/Indexed /DeviceCMYK 1 <00>] 1 <00>] 1 <00>] 1 <00>] "
       ">> >>",
       V::undecided},
  };
  for (const Case& c : cases) {
    // Copying the builder keeps the two profile streams under the object numbers that the resource
    // strings already refer to, while pdf_of_pages appends this row's own objects after them.
    PdfBuilder b = profile_file;
    const std::string pdf = testing::pdf_of_pages(b, {PdfPage{"0.5 g 0 0 10 10 re f", c.resources}});
    EXPECT_EQ(WexoPDFColorVote::vote(pdf, 1), c.verdict) << c.resources;
  }
}

// A chain of forms, each drawing the next; the last sets a CMYK colour.
std::string nested_forms_pdf(int levels) {
  // Built from the inside out, because a form's resources must name the object number of the form
  // it draws. With levels at 1 the loop does not run and the page draws the coloured form
  // directly.
  PdfBuilder b;
  int inner = b.add_stream("0 0 0 1 k", "/Type /XObject /Subtype /Form /BBox [0 0 10 10]");
  for (int level = 1; level < levels; ++level) {
    inner = b.add_stream("/F Do", "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /F " +
                                      PdfBuilder::ref(inner) + " >> >>");
  }
  return testing::pdf_of_pages(b, {PdfPage{"/F Do", "<< /XObject << /F " + PdfBuilder::ref(inner) + " >> >>"}});
}

TEST(PDFColorVote, forms_are_read_four_levels_deep_and_images_never) {
  EXPECT_EQ(WexoPDFColorVote::vote(nested_forms_pdf(1), 1), V::cmyk);
  EXPECT_EQ(WexoPDFColorVote::vote(nested_forms_pdf(4), 1), V::cmyk);
  // The colour sits in the fifth form, one step past the last one read, so nothing is found.
  EXPECT_EQ(WexoPDFColorVote::vote(nested_forms_pdf(5), 1), V::undecided);

  // One pixel of four 8-bit components, hence four zero bytes. DeviceCMYK is named only in the
  // image's own dictionary, so an undecided vote shows that it was not counted.
  PdfBuilder b;
  const int image = b.add_stream(std::string(4, '\0'), "/Type /XObject /Subtype /Image /Width 1 /Height 1 "
                                                       "/ColorSpace /DeviceCMYK /BitsPerComponent 8");
  const std::string with_image =
      testing::pdf_of_pages(b, {PdfPage{"q 10 0 0 10 0 0 cm /Im Do Q", "<< /XObject << /Im " + PdfBuilder::ref(image) +
                                                                            " >> >>"}});
  EXPECT_EQ(WexoPDFColorVote::vote(with_image, 1), V::undecided) << "an image's colour space is no evidence";
}

TEST(PDFColorVote, pages_out_of_range_vote_on_page_one_and_other_bytes_are_undecided) {
  const std::string pdf = testing::pdf_of_pages({PdfPage{"1 0 0 rg"}, PdfPage{"0 0 0 1 k"}});
  // The two pages vote differently, which shows which one was read. A number past the end falls
  // back to page one, so 3 gives RGB; pdf_page_to_svg instead takes the last page in that case.
  const std::pair<std::int64_t, V> cases[] = {{1, V::rgb}, {2, V::cmyk}, {0, V::rgb}, {-3, V::rgb}, {3, V::rgb}};
  for (const auto& [page, verdict] : cases) EXPECT_EQ(WexoPDFColorVote::vote(pdf, page), verdict) << page;
  EXPECT_EQ(WexoPDFColorVote::vote("", 1), V::undecided);
  EXPECT_EQ(WexoPDFColorVote::vote("GIF89a not a pdf at all", 1), V::undecided);
  EXPECT_EQ(WexoPDFColorVote::vote(pdf.substr(0, pdf.size() / 3), 1), V::undecided) << "no page survives the cut";
}

TEST(PDFColorVote, compressed_content_is_read_and_image_coded_content_skipped) {
  PdfBuilder b;
  const std::string flate = testing::deflated_with_blanks("0 0 0 1 k", 10, "");
  // The catalog and page tree get their numbers first, since the pages name the tree as /Parent
  // before its /Kids list can be written.
  const int catalog = b.reserve();
  const int tree = b.reserve();
  const int content = b.add_stream(flate, "/Filter /FlateDecode");
  // The bytes are plain operators under a JPEG filter name. Reading them as they stand would give
  // RGB, so undecided shows that the stream was skipped.
  const int jpeg_coded = b.add_stream("1 0 0 rg", "/Filter /DCTDecode");
  const int page1 = b.add("<< /Type /Page /Parent " + PdfBuilder::ref(tree) + " /MediaBox [0 0 10 10] /Contents [" +
                          PdfBuilder::ref(content) + "] >>");
  const int page2 = b.add("<< /Type /Page /Parent " + PdfBuilder::ref(tree) + " /MediaBox [0 0 10 10] /Contents " +
                          PdfBuilder::ref(jpeg_coded) + " >>");
  b.set(catalog, "<< /Type /Catalog /Pages " + PdfBuilder::ref(tree) + " >>");
  b.set(tree, "<< /Type /Pages /Kids [" + PdfBuilder::ref(page1) + " " + PdfBuilder::ref(page2) + "] /Count 2 >>");
  const std::string pdf = b.build(catalog);
  EXPECT_EQ(WexoPDFColorVote::vote(pdf, 1), V::cmyk);
  EXPECT_EQ(WexoPDFColorVote::vote(pdf, 2), V::undecided);
}

// CMYK wins whenever both colours are seen, so an RGB verdict is possible only if reading stopped
// before the second colour.
TEST(PDFColorVote, a_flate_bomb_is_read_no_further_than_the_cap) {
  // Four times the cap in blanks between an RGB colour and a CMYK one, in
  // about a megabyte.
  const std::string bomb =
      testing::deflated_with_blanks("1 0 0 rg\n", 4 * WexoPDFColorVote::kDecodeBudget, "\n0 0 0 1 k\n");
  // Guards the test itself: the file must stay small while its content unpacks to over four times
  // the decode budget.
  ASSERT_LT(bomb.size(), std::size_t{2} << 20);
  PdfBuilder b;
  const int catalog = b.reserve();
  const int tree = b.reserve();
  const int content = b.add_stream(bomb, "/Filter /FlateDecode");
  const int page = b.add("<< /Type /Page /Parent " + PdfBuilder::ref(tree) + " /MediaBox [0 0 10 10] /Contents " +
                         PdfBuilder::ref(content) + " >>");
  b.set(catalog, "<< /Type /Catalog /Pages " + PdfBuilder::ref(tree) + " >>");
  b.set(tree, "<< /Type /Pages /Kids [" + PdfBuilder::ref(page) + "] /Count 1 >>");
  EXPECT_EQ(WexoPDFColorVote::vote(b.build(catalog), 1), V::rgb)
      << "the CMYK colour lies past the cap, the RGB one before it";
}

// Files other programs write: Cairo's own (RGB), Ghostscript's conversions
// of it to CMYK and to RGB, and Inkscape's export of an SVG.
TEST(PDFColorVote, files_of_other_programs_vote_their_colour_mode) {
  korvi::testing::TempDir dir;
  const std::string cairo_file = testing::cairo_pdf(400, 300, 1, testing::draw_sample_page);
  ASSERT_TRUE(platform::write_file_atomically(dir / "cairo.pdf", cairo_file));
  EXPECT_EQ(WexoPDFColorVote::vote(cairo_file, 1), V::rgb) << "Cairo";

  // Without Ghostscript this part is passed over and the test can still succeed on the Cairo file
  // alone.
  if (korvi::testing::program_on_path("gs")) {
    // Both runs start from the same Cairo page, so only the conversion strategy can account for
    // the differing verdicts.
    for (const auto& [strategy, verdict] : {std::pair{"CMYK", V::cmyk}, std::pair{"RGB", V::rgb}}) {
      const auto out = dir / (std::string("gs-") + strategy + ".pdf");
      std::string error;
      ASSERT_TRUE(korvi::testing::run_program({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                                               std::string("-sColorConversionStrategy=") + strategy,
                                               "-o", out.string(), (dir / "cairo.pdf").string()},
                                              {}, &error))
          << error;
      std::string bytes;
      ASSERT_TRUE(platform::read_file(out, &bytes));
      EXPECT_EQ(WexoPDFColorVote::vote(bytes, 1), verdict) << "Ghostscript " << strategy;
    }
  }
  if (korvi::testing::program_on_path("inkscape")) {
    ASSERT_TRUE(platform::write_file_atomically(
        dir / "art.svg",
        "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'><rect x='10' y='10' width='80' "
        "height='50' fill='#2a7fd4'/><circle cx='150' cy='50' r='30' fill='none' stroke='#c03' stroke-width='4'/>"
        "</svg>"));
    std::string error;
    // HOME is set to the temporary directory because Inkscape keeps its preferences beneath it.
    ASSERT_TRUE(korvi::testing::run_program({"inkscape", "--export-type=pdf", "--export-filename=" +
                                                 (dir / "inkscape.pdf").string(), (dir / "art.svg").string()},
                                            {"HOME=" + dir.path().string(), "PATH=/usr/bin:/bin"}, &error))
        << error;
    std::string bytes;
    ASSERT_TRUE(platform::read_file(dir / "inkscape.pdf", &bytes));
    EXPECT_EQ(WexoPDFColorVote::vote(bytes, 1), V::rgb) << "Inkscape";
  }
}

}  // namespace

}  // namespace skiabridge
