// A PDF page imported as a vector document: the converter child's answer
// checked and finished, whole imports through the program's own converter
// mode, hostile files that end in the alert with the editor alive, and the
// imported page drawn beside poppler's own renderings.
#include <gtest/gtest.h>

#include <QMessageBox>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/AppDelegate.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/WexoMenuBuilder.h"
#include "Brenlow/dialogs/pdf_page_prompts.h"
#include "Brenlow/doc-manager/WexoImportPDFRoad.h"
#include "Brenlow/models/engine/WexoPDFVectorImporter.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/tests/pdf-import/pdf_test_files.h"
#include "korvi_build_paths.h"
#include "packages/utilities/tests/log_capture.h"
#include "platform/atomic_file.h"
#include "platform/log.h"
#include "platform/main_queue.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/scene/scene.h"

// The heap bytes live now, from AddressSanitizer's allocator; absent (null)
// in other builds.
extern "C" [[gnu::weak]] std::size_t __sanitizer_get_current_allocated_bytes();

namespace brenlow {

namespace {

using namespace std::chrono_literals;
using skiabridge::testing::PdfBuilder;
using skiabridge::testing::PdfPage;
using Verdict = skiabridge::WexoPDFColorVerdict;

// The importer runs the program built beside the tests, with limits short
// enough for a test to wait them out.
WexoPDFVectorImporter& test_importer(std::chrono::milliseconds time = 60s) {
  // The importer is one shared object, so calling this function is also the way to reset it. Tests
  // that swap in a script or a shorter time call it again at their end, or leave that to the
  // fixture's TearDown; otherwise the next test would run with their settings.
  WexoPDFVectorImporter& importer = WexoPDFVectorImporter::shared();
  importer.converter_program = KORVI_EXECUTABLE;
  // The limits are replaced as a whole before the time is set, so no other limit changed earlier
  // carries over.
  importer.limits = PdfConverterLimits{};
  importer.limits.time = time;
  return importer;
}

// Turns the callback import into a plain call by running the main queue until the callback has set
// the flag. No value comes back both when the import refused the page and when the wait ran out,
// but the second also records a test failure. The callback writes to locals of this function, so
// the 120 s wait has to stay longer than the time limit given to the converter, 60 s by default.
std::optional<std::string> import_page(const std::string& pdf, std::int64_t page) {
  bool finished = false;
  std::optional<std::string> svg;
  WexoPDFVectorImporter::importPage(std::make_shared<const std::string>(pdf), page, [&](std::optional<std::string> text) {
    svg = std::move(text);
    finished = true;
  });
  EXPECT_TRUE(platform::run_main_queue_until([&] { return finished; }, 120s));
  return svg;
}

// Cuts from the first "<svg" through the next '>', both included, so checks on the root's
// attributes cannot be met by an element further down. Text without a root gives an empty string,
// in which every search fails.
std::string root_tag(const std::string& svg) {
  const std::size_t open = svg.find("<svg");
  return open == std::string::npos ? std::string() : svg.substr(open, svg.find('>', open) - open + 1);
}

// Compares whole strings, so the order of the appended attributes and the spaces left by the
// removed ones are part of what is checked. A text whose root is absent or never closed must come
// back unchanged.
TEST(PDFVectorImportFinishing, the_root_tag_is_rewritten_with_size_mode_and_namespaces) {
  const std::string se = std::string(svgscene::kEditorNamespaceUri);
  struct Case {
    const char* svg;
    std::string expected;
  };
  // Removed attributes leave the space before them behind: in the first case two are cut, and with
  // the space that leads the new width three spaces follow "<svg". New attributes go in before ">"
  // or "/>". The third case already declares the three namespaces, so none is added twice, and its
  // own xmlns:se="x" stands. The fourth shows that names are matched whole: data-width and
  // strokewidth are not width.
  const Case cases[] = {
      {"<svg width=\"10\" height=\"20\"><g/></svg>",
       "<svg   width=\"612\" height=\"792\" viewBox=\"0 0 612 792\" data-wexo-color-mode=\"cmyk\" xmlns:se=\"" + se +
           "\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns=\"http://www.w3.org/2000/svg\"><g/></svg>"},
      {"<?xml version=\"1.0\"?>\n<svg width='1pt'/>",
       "<?xml version=\"1.0\"?>\n<svg  width=\"612\" height=\"792\" viewBox=\"0 0 612 792\" data-wexo-color-mode=\"cmyk\" "
       "xmlns:se=\"" + se + "\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns=\"http://www.w3.org/2000/svg\"/>"},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns:se=\"x\" "
       "version=\"1.1\" preserveAspectRatio=\"none\" data-wexo-color-mode = 'rgb' id=\"r\">",
       "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns:se=\"x\"    "
       "id=\"r\" width=\"612\" height=\"792\" viewBox=\"0 0 612 792\" data-wexo-color-mode=\"cmyk\">"},
      {"<svg data-width=\"5\" strokewidth='2'>",
       "<svg data-width=\"5\" strokewidth='2' width=\"612\" height=\"792\" viewBox=\"0 0 612 792\" "
       "data-wexo-color-mode=\"cmyk\" xmlns:se=\"" + se +
           "\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns=\"http://www.w3.org/2000/svg\">"},
      {"no root here", "no root here"},
      {"<svg width=\"3\"", "<svg width=\"3\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WexoPDFVectorImporter::normalizeRoot(c.svg, "cmyk", 612, 792), c.expected) << c.svg;
  }
}

// The first number of the returned pair counts the font rules found, not the faces registered: one
// rule is counted below while the set of faces stays empty. Since the text is passed to be changed
// in place, each half compares it with a copy taken before the call.
TEST(PDFVectorImportFinishing, text_without_embedded_faces_is_left_alone) {
  std::set<std::string> faces;
  std::string svg = "<svg><defs><symbol id=\"glyph0-1\"><path d=\"M0 0\"/></symbol></defs></svg>";
  const std::string before = svg;
  EXPECT_EQ(WexoPDFVectorImporter::registerEmbeddedFonts(svg, faces), (std::pair<std::int64_t, std::int64_t>{0, 0}));
  EXPECT_EQ(svg, before);
  // The first payload is broken by a newline and a space and still counts as a rule. Its eight
  // base64 characters hold only six bytes, too few for a font, so no face comes of it and the text
  // stays as it was. The '*' in the second payload keeps that rule from being counted.
  std::string with_rules =
      "<style>@font-face { font-family: \"F1\"; src: url(data:font/ttf;base64,AAEA\n AAAA) }"
      "@font-face { font-family: 'F2'; src: url(data:font/ttf;base64,AA*A) }</style><text font-family=\"F1\"/>";
  const std::string rules_before = with_rules;
  EXPECT_EQ(WexoPDFVectorImporter::registerEmbeddedFonts(with_rules, faces).first, 1)
      << "a payload outside the base64 alphabet is no rule";
  EXPECT_EQ(with_rules, rules_before);
  EXPECT_TRUE(faces.empty());
}

// Calls finish_answer directly with made-up headers, so no child process takes part. The function
// gets the parsed header, the SVG text, the page asked for and the colour verdict, and gives
// either a finished outcome or nothing plus one warning that says why.
TEST(PDFVectorImportAnswers, answers_are_checked_and_finished_as_the_converter_contract_says) {
  korvi::testing::LogCapture log;
  platform::set_min_log_level(platform::LogLevel::Debug);
  WexoPDFVectorImporter& importer = test_importer();
  // The count of uses is deliberately a floating-point 4.0: the coverage text must still print it
  // as 4.
  const nlohmann::json stats = {{"paths", 2}, {"texts", 0}, {"images", 1}, {"uses", 4.0}, {"gradients", 1},
                                {"patterns", 0}, {"clips", 3}, {"blobRefs", 0}};
  const std::string svg = "<svg width=\"1\"><path d=\"M0 0h1\"/></svg>";

  // The height of 792.5 shows the number format: a fraction is written with two decimals, as
  // 792.50, while whole sizes such as 612 carry none.
  std::optional<WexoPDFVectorImporter::Outcome> plain =
      importer.finish_answer({{"ok", true}, {"width", 612}, {"height", 792.5}, {"stats", stats}}, svg, 3, Verdict::undecided);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->page, 3) << "without \"page\" the requested page stands";
  EXPECT_EQ(plain->pages, 1) << "without \"pages\" the count is 1";
  EXPECT_EQ(plain->coverage, "paths=2 texts=0 images=1 gradients=1 patterns=0 clips=3 uses=4 fonts=0/0");
  EXPECT_NE(plain->svg.find("data-wexo-color-mode=\"cmyk\""), std::string::npos) << "undecided counts as CMYK";
  EXPECT_NE(plain->svg.find("height=\"792.50\""), std::string::npos);

  // Here the header names page 2 of 7 although page 1 was asked for, and the header wins.
  std::optional<WexoPDFVectorImporter::Outcome> rgb = importer.finish_answer(
      {{"ok", true}, {"width", 10}, {"height", 10}, {"stats", stats}, {"page", 2}, {"pages", 7}}, svg, 1, Verdict::rgb);
  ASSERT_TRUE(rgb);
  EXPECT_EQ(rgb->page, 2);
  EXPECT_EQ(rgb->pages, 7);
  EXPECT_NE(rgb->svg.find("data-wexo-color-mode=\"rgb\""), std::string::npos);

  // Surviving blob references cost only a warning. The page is still delivered, unlike in the
  // refusals below.
  nlohmann::json blobs = stats;
  blobs["blobRefs"] = 3;
  EXPECT_TRUE(importer.finish_answer({{"ok", true}, {"width", 10}, {"height", 10}, {"stats", blobs}}, svg, 1,
                                     Verdict::cmyk));
  EXPECT_TRUE(log.contains(
      "WARN PDF vector import: 3 blob: reference(s) survived the conversion — those resources will not render"));

  struct Refusal {
    nlohmann::json answer;
    std::string svg;
    std::string line;
  };
  // Gradients, patterns, clips and blob references draw nothing by themselves, so these counts add
  // up to 0 drawable elements however large they are.
  const nlohmann::json only_defs = {{"gradients", 4}, {"patterns", 1}, {"clips", 2}, {"blobRefs", 1}};
  // Success needs both a true boolean and a non-empty SVG: the string "true" is refused, and so is
  // an empty text under ok. A width that is no number reads as 0.0, and one zero side is enough to
  // make the size unusable. A header without stats counts as 0 elements. In the error text the
  // escape and bell characters go, but the printable "[31m" after the escape stays.
  const Refusal refusals[] = {
      {{{"ok", true}, {"width", 10}, {"height", 10}, {"stats", stats}}, "",
       "WARN PDF vector import: poppler could not convert this page — unknown error"},
      {{{"ok", false}, {"error", "bad \x1b[31mxref\x07"}}, svg,
       "WARN PDF vector import: poppler could not convert this page — bad [31mxref"},
      {{{"ok", "true"}, {"width", 10}, {"height", 10}, {"stats", stats}}, svg,
       "WARN PDF vector import: poppler could not convert this page — unknown error"},
      {{{"ok", true}, {"width", 0}, {"height", 612}, {"stats", stats}}, svg,
       "WARN PDF vector import: the converted page has no usable size (0.0×612.0)"},
      {{{"ok", true}, {"width", "wide"}, {"height", 0.5}, {"stats", stats}}, svg,
       "WARN PDF vector import: the converted page has no usable size (0.0×0.5)"},
      {{{"ok", true}, {"width", 10}, {"height", 10}, {"stats", only_defs}}, svg,
       "WARN PDF vector import: the page converted to 0 drawable elements — falling back"},
      {{{"ok", true}, {"width", 10}, {"height", 10}}, svg,
       "WARN PDF vector import: the page converted to 0 drawable elements — falling back"},
  };
  for (const Refusal& r : refusals) {
    EXPECT_FALSE(importer.finish_answer(r.answer, r.svg, 1, Verdict::rgb)) << r.answer.dump();
    EXPECT_TRUE(log.contains(r.line)) << r.line;
  }
}

TEST(PDFVectorImportAnswers, page_text_loses_control_characters_before_it_is_logged) {
  // Control characters are removed as characters, not bytes: U+0085 and U+009B take two bytes each
  // in UTF-8 and both bytes go. A byte that is not valid UTF-8 becomes the replacement character
  // instead. Some literals are split in two because a hex escape in C++ swallows each hex digit
  // that follows, so "\x1bc" would be a single escape.
  const std::pair<std::string, std::string> cases[] = {
      {"Unknown operator 'ab\x1b" "c\x07'", "Unknown operator 'abc'"},
      {"line\nbreak\r\ttab\x7f", "linebreaktab"},
      {"c1 \xc2\x85 next \xc2\x9b" "31m", "c1  next 31m"},
      {"bad \xff utf-8", "bad \xef\xbf\xbd utf-8"},
      {"é ✓", "é ✓"},
  };
  for (const auto& [text, logged] : cases) EXPECT_EQ(loggable_page_text(text), logged) << text;
  // Without a second argument the text is cut at 300 bytes.
  EXPECT_EQ(loggable_page_text(std::string(1000, 'x')).size(), 300u);
  // The limit counts bytes. Each é takes two, so a limit of 5 leaves room for two of them, 4
  // bytes, and the half of the third that would fit is dropped.
  EXPECT_EQ(loggable_page_text("ééé", 5), "éé") << "never a cut character";
}

TEST(PDFVectorImport, a_page_becomes_vectors_in_its_voted_colour_mode) {
  korvi::testing::LogCapture log;
  // The success lines checked below are written at Debug level, so the level has to be lowered
  // before the import runs.
  platform::set_min_log_level(platform::LogLevel::Debug);
  test_importer();
  korvi::testing::TempDir dir;
  // Three pages with the second one asked for, so that the "2/3" in the log tells the page number
  // and the page count apart.
  const std::string pdf = skiabridge::testing::cairo_pdf(400, 300, 3, skiabridge::testing::draw_sample_page);
  std::optional<std::string> svg = import_page(pdf, 2);
  ASSERT_TRUE(svg);
  const std::string root = root_tag(*svg);
  // The search starts with a space so that it matches the width attribute itself and not the tail
  // of a longer name. The size is in points without a unit, equal to the viewBox, so one user unit
  // is one point.
  EXPECT_NE(root.find(" width=\"400\" height=\"300\" viewBox=\"0 0 400 300\" data-wexo-color-mode=\"rgb\""),
            std::string::npos)
      << root;
  EXPECT_NE(root.find("xmlns:se=\"" + std::string(svgscene::kEditorNamespaceUri) + "\""), std::string::npos);
  EXPECT_EQ(root.find("400pt"), std::string::npos);
  EXPECT_NE(svg->find("<path"), std::string::npos);
  EXPECT_TRUE(log.any_starts_with("DEBUG native PDF import: page 2/3 reconstructed as VECTORS (paths="));
  EXPECT_TRUE(log.any_starts_with("DEBUG native PDF import: page 2/3"));
  // The element counts in the middle of this line are whatever poppler's drawing yields, so only
  // its start, above, and its end, here, are compared.
  bool artboard = false;
  for (const std::string& line : log.lines())
    artboard = artboard || line.find(" fonts=0/0) on a 400×300 pt artboard") != std::string::npos;
  EXPECT_TRUE(artboard);

  // The same page after Ghostscript turned it into CMYK.
  if (korvi::testing::program_on_path("gs")) {
    // Ghostscript is given files, so the bytes go out to the temporary directory and the converted
    // file is read back. Where gs is not installed this part is passed over and the test goes on.
    ASSERT_TRUE(platform::write_file_atomically(dir / "rgb.pdf", pdf));
    std::string error;
    ASSERT_TRUE(korvi::testing::run_program({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                                             "-sColorConversionStrategy=CMYK", "-o", (dir / "cmyk.pdf").string(),
                                             (dir / "rgb.pdf").string()},
                                            {}, &error))
        << error;
    std::string cmyk;
    ASSERT_TRUE(platform::read_file(dir / "cmyk.pdf", &cmyk));
    std::optional<std::string> converted = import_page(cmyk, 1);
    ASSERT_TRUE(converted);
    EXPECT_NE(root_tag(*converted).find("data-wexo-color-mode=\"cmyk\""), std::string::npos);
  }

  // An empty file has to reach the callback too, with no value; import_page would otherwise record
  // a failed wait.
  EXPECT_FALSE(import_page("", 1));
}

// What a converter child writes about the file (its messages, its reason)
// reaches the log without control characters; a child that dies or never
// answers gives no verdict.
TEST(PDFVectorImport, what_the_child_says_about_a_file_is_logged_clean) {
  korvi::testing::LogCapture log;
  platform::set_min_log_level(platform::LogLevel::Debug);
  korvi::testing::TempDir dir;
  struct Case {
    const char* script;
    const char* line;
  };
  // The scripts pass through several layers of quoting. \047 is printf's octal for the single
  // quote, which cannot stand inside the shell's single quotes. The four backslashes before u001b
  // become two in the script and one in printf's output, so the JSON parser is what turns them
  // into an escape character. The third script exits normally but its first line is no JSON, so
  // the warning names no cause of death. The last uses exec so that the process killed at the time
  // limit is the sleep itself, not a shell waiting for it.
  const Case cases[] = {
      {"printf 'Syntax Error: Unknown operator \\047ab\\033[2Jc\\007\\047\\n' >&2\n"
       "printf '{\"ok\":false,\"error\":\"bad\\\\u001b[31m xref\\\\u0085\"}\\n'\n",
       "WARN PDF vector import: poppler could not convert this page — bad[31m xref"},
      {"kill -9 $$\n",
       "WARN PDF vector import: no verdict from the converter (timeout after 90s, or a dead converter process: ended "
       "by signal 9)"},
      {"printf 'not json\\n<svg/>'\n",
       "WARN PDF vector import: no verdict from the converter (timeout after 90s, or a dead converter process)"},
      {"exec sleep 30\n",
       "WARN PDF vector import: no verdict from the converter (timeout after 90s, or a dead converter process: killed "
       "after its time ran out)"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::filesystem::path program = dir / ("converter" + std::to_string(n++));
    // Each script first reads its input to the end, so the importer can hand over the whole file
    // before the script answers or dies. The "#!" line must come first for the system to start the
    // file as a program.
    ASSERT_TRUE(platform::write_file_atomically(program, std::string("#!/bin/sh\ncat >/dev/null\n") + c.script));
    // The written file needs the execute permission before it can be started; without it the case
    // would test a failed start instead.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    // Two seconds is far below the 30 that the last script sleeps, so that case ends by the time
    // limit.
    WexoPDFVectorImporter& importer = test_importer(2s);
    importer.converter_program = program.string();
    EXPECT_FALSE(import_page("%PDF-1.4 whatever", 1)) << c.script;
    EXPECT_TRUE(log.contains(c.line)) << c.line;
  }
  // What the child writes to its error output is logged at Debug level, apart from the reason in
  // its answer. The escape and bell characters are gone while the printable "[2J" remains.
  EXPECT_TRUE(log.contains("DEBUG PDF vector import · Syntax Error: Unknown operator 'ab[2Jc'"));
  // Looks through all captured lines, not just the expected ones, so a control character that
  // slipped in by another message would show as well.
  for (const std::string& line : log.lines()) EXPECT_EQ(line.find_first_of("\x1b\x07"), std::string::npos) << line;
  WexoPDFVectorImporter& importer = test_importer();
  // Nothing was ever written at this path, so the child cannot start at all, and the warning
  // differs from that for a child that started and died.
  importer.converter_program = (dir / "missing").string();
  EXPECT_FALSE(import_page("%PDF-1.4 whatever", 1));
  EXPECT_TRUE(log.contains("WARN PDF vector import: the offscreen converter could not be started"));
  test_importer();
}

// The colour mode comes from the converter's answer, voted beside its
// drawing: the editor reads no PDF itself, so bytes only the child saw
// still get the child's verdict, and an answer without one is undecided.
TEST(PDFVectorImport, the_colour_mode_is_the_one_the_converter_voted) {
  korvi::testing::TempDir dir;
  struct Case {
    const char* mode;
    const char* expected;
  };
  // Each mode text ends in its own comma because it is pasted directly after the opening brace,
  // and the empty one leaves the member out. A mode of the wrong type, the number 7, is treated
  // like a missing one: undecided, which finishing turns into cmyk.
  const Case cases[] = {{R"("colorMode":"rgb",)", "rgb"},
                        {R"("colorMode":"cmyk",)", "cmyk"},
                        {R"("colorMode":7,)", "cmyk"},
                        {"", "cmyk"}};
  int n = 0;
  for (const Case& c : cases) {
    const std::filesystem::path program = dir / ("voter" + std::to_string(n++));
    // The script prints an answer in the converter's format: one line of JSON, then the SVG. The
    // \n inside the raw string is left for printf to turn into the line break between the two,
    // while the "\n" after it only ends the script's last line. One path in the stats is enough
    // for the page to count as drawable.
    ASSERT_TRUE(platform::write_file_atomically(
        program, std::string("#!/bin/sh\ncat >/dev/null\nprintf '{") + c.mode +
                     R"("ok":true,"width":10,"height":10,"stats":{"paths":1}}\n<svg><path d="M0 0H1"/></svg>')" "\n"));
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    test_importer().converter_program = program.string();
    // Bytes a vote of its own would call undecided.
    std::optional<std::string> svg = import_page("%PDF-1.4 whatever", 1);
    ASSERT_TRUE(svg) << c.mode;
    EXPECT_NE(root_tag(*svg).find(std::string("data-wexo-color-mode=\"") + c.expected + "\""), std::string::npos)
        << c.mode << " " << root_tag(*svg);
  }
  test_importer();

  // The program's own converter names its verdict in the answer line.
  const std::string pdf = skiabridge::testing::cairo_pdf(200, 100, 1, skiabridge::testing::draw_sample_page);
  const PdfConverterRun run = run_pdf_converter_child(KORVI_EXECUTABLE, {"--pdf-to-svg", "1"}, pdf, {});
  ASSERT_TRUE(run.succeeded) << run.failure;
  // The header ends at the first newline and the rest of the output is the drawing. Parsing is
  // told not to throw, so a malformed line gives a discarded value and fails the is_object check
  // below.
  const nlohmann::json header = nlohmann::json::parse(run.output.substr(0, run.output.find('\n')), nullptr, false);
  ASSERT_TRUE(header.is_object());
  EXPECT_EQ(header.value("colorMode", ""), "rgb") << header.dump();
}

// A vector window importing hostile files: each ends in the one alert, the
// window keeps its blank page, unedited, and takes commands afterwards.
class PDFImportWindow : public ::testing::Test {
 protected:
  // The prompt hook takes the place of the modal alerts, which would otherwise wait for a click.
  // It notes each alert's text and answers 0 at once; with that answer the import of the two-page
  // file further down goes on.
  void SetUp() override {
    ensure_qt_test_application();
    delegate_ = quiet_test_delegate();
    pdf_prompt_runner() = [this](QMessageBox& alert, WexoPDFPagePicker*, WexoPDFImportResolutionRow*) {
      alerts_.push_back(alert.text().toStdString());
      return 0;
    };
  }
  void TearDown() override {
    // The hook captures this fixture, so it must be cleared before the fixture goes. The delegate
    // is destroyed next, and the event loop then runs briefly so that work left over from closing
    // the windows is done before the next test.
    pdf_prompt_runner() = nullptr;
    delegate_.reset();
    run_events_for(20ms);
    test_importer();
  }

  // A new window importing the PDF; returns once its boot finished.
  Document* import_window(const std::string& pdf, std::int64_t page) {
    // When this returns, the outcome of the import is there to be checked, be it the page or the
    // alert. A null document is recorded and returned rather than asserted, since gtest's fatal
    // assertions cannot be used in a function that returns a value; callers assert it themselves.
    Document* document = WexoImportPDFRoad::open_as_vector_document(pdf, page, "imported");
    EXPECT_NE(document, nullptr);
    if (document) {
      EXPECT_TRUE(run_events_until([&] { return document->doc_gui->document().boot().editor_data_loaded; }, 120s));
      document->end_boot_window();
      run_events_for(20ms);
    }
    return document;
  }

  static std::string root_attr(Document* document, const char* name) {
    // Reads the live scene rather than a saved text, so it shows what the window holds now.
    return document->doc_gui->vector().skia_model()->masterScene()->svg_root()->attr(name);
  }

  std::unique_ptr<AppDelegate> delegate_;
  std::vector<std::string> alerts_;
};

TEST_F(PDFImportWindow, a_page_opens_as_a_new_vector_document_marked_edited) {
  test_importer();
  const std::string pdf = skiabridge::testing::cairo_pdf(400, 300, 1, skiabridge::testing::draw_sample_page);
  Document* document = import_window(pdf, 1);
  ASSERT_NE(document, nullptr);
  EXPECT_TRUE(alerts_.empty());
  EXPECT_EQ(root_attr(document, "width"), "400");
  EXPECT_EQ(root_attr(document, "data-wexo-color-mode"), "rgb");
  EXPECT_EQ(document->doc_gui->document().document_color_mode(), WexoColorMode::rgb);
  EXPECT_TRUE(document->isDocumentEdited());
  // The window lets go of the file's bytes once the import is done, while the page number stays.
  EXPECT_FALSE(document->doc_gui->document().pending_pdf().data);
  EXPECT_EQ(document->doc_gui->document().pending_pdf().page, 1);
  // The window's File ▸ Import PDF… row is there for it.
  WexoMenuBarItem row;
  // Only the action is filled in, as that is all the validation needs to find the row's rule.
  row.action = "x_import_pdf";
  EXPECT_TRUE(WexoMenuBuilder::validate_item(row, document->windowController()));
}

TEST_F(PDFImportWindow, a_page_without_vectors_comes_in_as_its_picture) {
  korvi::testing::LogCapture log;
  platform::set_min_log_level(platform::LogLevel::Debug);
  test_importer();
  // Only an image: poppler's SVG holds it, but no path, text or use; a
  // blank page has nothing drawable at all.
  const std::string blank = skiabridge::testing::pdf_of_pages({PdfPage{"0 g"}});
  Document* document = import_window(blank, 1);
  ASSERT_NE(document, nullptr);
  EXPECT_TRUE(alerts_.empty());
  EXPECT_TRUE(log.contains("WARN PDF vector import: the page converted to 0 drawable elements — falling back"));
  EXPECT_TRUE(log.contains("WARN native PDF import: vector reconstruction unavailable for this page — imported as a "
                           "rasterized image instead (fallback, Wexo-1136)"));
  EXPECT_EQ(root_attr(document, "width"), "200");
  EXPECT_EQ(root_attr(document, "data-wexo-color-mode"), "cmyk") << "an undecided vote";
  // The picture is embedded in the document itself as a PNG data URI, so it shows up in the
  // serialized text.
  EXPECT_NE(document->doc_gui->vector().skia_model()->serializeMaster().value_or("").find("data:image/png;base64,"),
            std::string::npos);
  EXPECT_TRUE(document->isDocumentEdited());
}

// A large file is held once from the window's pending bytes through the page
// picker, the conversion and the picture fallback: the heap never grows by
// anything near the file's size while the import runs.
TEST_F(PDFImportWindow, a_large_file_is_held_once_through_the_picker_and_both_conversions) {
  if (!__sanitizer_get_current_allocated_bytes) GTEST_SKIP() << "the heap is measured only under AddressSanitizer";
  test_importer();
  struct Case {
    const char* name;
    const char* first_page;
    bool picture;
  };
  const Case cases[] = {
      {"paths", "0 0 1 rg 10 10 80 40 re f", false},
      {"picture fallback", "0 g", true},
  };
  // The picture fallback's own page picture and PNG take about 13 MB under
  // load, so the bulk is large enough that half of it stands clear of them.
  constexpr std::size_t padding = std::size_t(64) << 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string pdf;
    {
      // Two pages, so that the picker opens; the bulk is an object no page uses.
      PdfBuilder b;
      // The builder holds the bulk as well, so it lives in an inner scope and is gone before the
      // heap is first measured.
      b.add_stream(std::string(padding, 'x'));
      pdf = skiabridge::testing::pdf_of_pages(b, {PdfPage{c.first_page}, PdfPage{"1 0 0 rg 5 5 20 20 re f"}});
    }
    ASSERT_GT(pdf.size(), padding);
    std::size_t peak = 0;
    const auto sample = [&peak] { peak = std::max(peak, __sanitizer_get_current_allocated_bytes()); };
    // Replaces the fixture's hook for this pass so that the heap is also sampled while the page
    // picker is up. It refers to locals of the loop, so the next pass sets a new one and TearDown
    // clears the last.
    pdf_prompt_runner() = [&](QMessageBox& alert, WexoPDFPagePicker*, WexoPDFImportResolutionRow*) {
      sample();
      alerts_.push_back(alert.text().toStdString());
      return 0;
    };
    // Measured with the finished file already in memory, so the baseline includes the one copy
    // that is allowed. The file is then moved, not copied, into the import.
    const std::size_t before = __sanitizer_get_current_allocated_bytes();
    // Page 0 names no page, which together with the two pages makes the picker ask. The other
    // tests pass 1 and see no prompt.
    Document* document = WexoImportPDFRoad::open_as_vector_document(std::move(pdf), 0, "imported");
    ASSERT_NE(document, nullptr);
    // The waiting condition doubles as the sampler, since it is evaluated again and again while
    // events are handled.
    EXPECT_TRUE(run_events_until(
        [&] {
          sample();
          return document->doc_gui->document().boot().editor_data_loaded;
        },
        120s));
    document->end_boot_window();
    run_events_for(20ms);
    EXPECT_EQ(alerts_, std::vector<std::string>{"Import PDF"});
    alerts_.clear();
    EXPECT_EQ(root_attr(document, "width"), "200");
    EXPECT_EQ(document->doc_gui->vector().skia_model()->serializeMaster().value_or("").find("data:image/png;base64,") !=
                  std::string::npos,
              c.picture);
    // Taking the smaller of the two keeps the unsigned subtraction from wrapping if the heap never
    // rose above the baseline. The bound is 32 MiB: growth of 13 MiB passes, while a second copy
    // of the file adds at least 64 MiB and fails.
    EXPECT_LT(peak - std::min(peak, before), padding / 2) << "a copy of the file was live during the import";
  }
}

TEST_F(PDFImportWindow, a_raster_window_opens_the_chosen_pages_as_raster_documents) {
  korvi::testing::TempDir dir;
  const std::string pdf = skiabridge::testing::cairo_pdf(400, 300, 1, skiabridge::testing::draw_sample_page);
  ASSERT_TRUE(platform::write_file_atomically(dir / "page.pdf", pdf));
  ASSERT_TRUE(platform::write_file_atomically(dir / "other.pdf", pdf));
  const std::size_t before = delegate_->doc_controller.documents().size();
  delegate_->doc_controller.openDocumentWithContentsOfURL(dir / "page.pdf", true, nullptr);
  ASSERT_TRUE(run_events_until([&] { return delegate_->doc_controller.documents().size() == before + 1; }, 30s));
  Document* raster = delegate_->doc_controller.documents().back();
  ASSERT_TRUE(run_events_until([&] { return raster->doc_gui->document().boot().editor_data_loaded; }, 30s));
  ASSERT_TRUE(raster->doc_gui->has_raster_document());
  // The same kind of file is chosen from inside a raster window this time. It must open as a
  // further document, which the count checks, and not replace the one already open.
  WexoImportPDFRoad(*raster->doc_gui).open_chosen(dir / "other.pdf");
  ASSERT_TRUE(run_events_until([&] { return delegate_->doc_controller.documents().size() == before + 2; }, 30s));
  Document* opened = delegate_->doc_controller.documents().back();
  ASSERT_TRUE(run_events_until([&] { return opened->doc_gui->document().boot().editor_data_loaded; }, 30s));
  EXPECT_TRUE(opened->doc_gui->has_raster_document()) << "each chosen page is a raster document";
}

TEST_F(PDFImportWindow, hostile_files_end_in_the_alert_with_the_editor_alive_and_nothing_changed) {
  // Blanks and strokes that inflate to hundreds of megabytes, and a file
  // cut off before its pages and cross-reference table.
  const auto flate_page = [](const std::string& stream) {
    // Builds a one-page file around a content stream that is already compressed. Catalog and page
    // tree get their object numbers first because the references run in a circle: the page names
    // the tree as its parent and the tree lists the page as its child.
    PdfBuilder b;
    const int catalog = b.reserve();
    const int tree = b.reserve();
    const int content = b.add_stream(stream, "/Filter /FlateDecode");
    const int page = b.add("<< /Type /Page /Parent " + PdfBuilder::ref(tree) +
                           " /MediaBox [0 0 200 200] /Contents " + PdfBuilder::ref(content) + " >>");
    b.set(catalog, "<< /Type /Catalog /Pages " + PdfBuilder::ref(tree) + " >>");
    b.set(tree, "<< /Type /Pages /Kids [" + PdfBuilder::ref(page) + "] /Count 1 >>");
    return b.build(catalog);
  };
  std::string strokes;
  for (int i = 0; i < 1000; ++i) strokes += "0 0 m 200 200 l S ";
  std::string endless_stream;
  {
    // Four million strokes, a few hundred kilobytes once compressed.
    std::string many;
    // Each stroke is 18 bytes, so the stream comes to 72 million bytes before compression. The
    // inner scope frees them as soon as the compressed form exists.
    for (int i = 0; i < 4000; ++i) many += strokes;
    endless_stream = skiabridge::testing::deflated_with_blanks(many, 0, "", 9);
  }
  const std::string sample = skiabridge::testing::cairo_pdf(400, 300, 1, skiabridge::testing::draw_sample_page);
  struct Case {
    const char* name;
    std::string pdf;
  };
  // The first file inflates to 1 GiB of blanks, the second keeps the renderer busy with strokes,
  // and the third keeps only the first quarter of a good file.
  const Case cases[] = {
      {"flate bomb", flate_page(skiabridge::testing::deflated_with_blanks("", std::size_t{1} << 30, ""))},
      {"endless page", flate_page(endless_stream)},
      {"cut cross-reference table", sample.substr(0, sample.size() / 4)},
  };
  // With the usual 60 s each endless page would hold up the test for a minute; TearDown puts the
  // usual limits back.
  test_importer(3s);
  for (const Case& c : cases) {
    alerts_.clear();
    Document* document = import_window(c.pdf, 1);
    ASSERT_NE(document, nullptr) << c.name;
    // Comparing the whole list also fails if a second alert follows the first.
    EXPECT_EQ(alerts_, std::vector<std::string>{"Could not open this file"}) << c.name;
    // The width tells whose page is showing: 612 belongs to the blank page, while the crafted
    // files have pages 200 wide and the cut sample would have been 400.
    EXPECT_EQ(root_attr(document, "width"), "612") << c.name << ": the blank page stays";
    EXPECT_FALSE(document->isDocumentEdited()) << c.name;
    // Still a working window.
    document->doc_gui->vector().native_engine().js_create_line_nid_a(10, 10, 90, 90);
    run_events_for(50ms);
    EXPECT_NE(document->doc_gui->vector().skia_model()->serializeMaster().value_or("").find("<line"), std::string::npos)
        << c.name;
  }
}

// An imported page drawn by rsvg-convert at 96 dpi is as close to
// pdftoppm's rendering as the SVG of pdftocairo is.
TEST(PDFVectorImportOutside, an_imported_page_draws_as_close_to_pdftoppm_as_pdftocairo_svg) {
  for (const char* peer : {"pdftoppm", "pdftocairo", "rsvg-convert", "compare"}) {
    if (!korvi::testing::program_on_path(peer)) GTEST_SKIP() << peer << " is not installed";
  }
  test_importer();
  korvi::testing::TempDir dir;
  const std::string pdf = skiabridge::testing::cairo_pdf(400, 300, 1, skiabridge::testing::draw_sample_page);
  ASSERT_TRUE(platform::write_file_atomically(dir / "page.pdf", pdf));
  std::optional<std::string> svg = import_page(pdf, 1);
  ASSERT_TRUE(svg);
  ASSERT_TRUE(platform::write_file_atomically(dir / "ours.svg", *svg));
  std::string error;
  // With -singlefile the output is named reference.png, without a page number added. At 96 dpi the
  // 400 pt width comes to about 533 pixels.
  ASSERT_TRUE(korvi::testing::run_program(
      {"pdftoppm", "-r", "96", "-png", "-singlefile", (dir / "page.pdf").string(), (dir / "reference").string()}, {},
      &error))
      << error;
  ASSERT_TRUE(korvi::testing::run_program({"pdftocairo", "-svg", (dir / "page.pdf").string(),
                                           (dir / "theirs.svg").string()},
                                          {}, &error))
      << error;
  // pdftocairo writes its size in "pt"; ours is in the editor's units,
  // points, which rsvg-convert takes for pixels: ours is drawn at 96/72.
  for (const auto& [name, zoom] : {std::pair{"ours", "1.3333333"}, std::pair{"theirs", "1"}}) {
    // Our width of 400 is read as 400 pixels, and the zoom of 1.3333333 brings it to the same 533
    // as the reference, so that the pictures are compared at one scale.
    ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-d", "96", "-p", "96", "-z", zoom, "-b", "white", "-o",
                                             (dir / (std::string(name) + ".png")).string(),
                                             (dir / (std::string(name) + ".svg")).string()},
                                            {}, &error))
        << name << ": " << error;
  }
  // The two paths go in as $0 and $1 so that the shell does not parse them. compare writes its
  // figure to the error output, hence the redirection, and ends with a failure status when
  // pictures differ, hence the final true. Identical pictures give "inf", which is turned into 99
  // so that it can be compared as a number.
  const auto psnr = [&](const char* name) {
    std::string output;
    korvi::testing::run_program_output({"sh", "-c", "compare -metric PSNR \"$0\" \"$1\" null: 2>&1; true",
                                        (dir / (std::string(name) + ".png")).string(),
                                        (dir / "reference.png").string()},
                                       &output);
    return output.rfind("inf", 0) == 0 ? 99.0 : korvi::testing::leading_number(output);
  };
  const double ours = psnr("ours"), theirs = psnr("theirs");
  // Guards the comparison below: if the yardstick itself were a poor match, nearly any drawing of
  // ours would pass. With 30 dB for pdftocairo, ours has to reach 29.5.
  EXPECT_GT(theirs, 20) << "pdftocairo's own SVG is the yardstick";
  EXPECT_GE(ours, theirs - 0.5) << "ours " << ours << " dB, pdftocairo " << theirs << " dB";
}

}  // namespace

}  // namespace brenlow
