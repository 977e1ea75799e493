/*
 * Checks the small services around the drawing engine by calling them directly: JSON replies to
 * host requests, loose conversions of values, number, colour and identifier texts, gradient
 * requests, SVG symbols and support folders. The symbol reader gets three passes: a short
 * document, a table of edge cases, and a comparison with xmllint on installed SVG files, which is
 * skipped where the tool or the files are absent. The tests share no fixture. The number test does
 * switch the numeric locale of the whole process and has to put it back, or later tests would run
 * under it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/models/engine/WexoURLUtility.h"
#include "Brenlow/models/engine/engine_host_services.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

TEST(EngineHostServices, host_requests_answer_in_json) {
  // The empty background comes back as white, and the given foreground in lower case.
  WexoHostWindow window{"#FF0000", "", nullptr};
  EXPECT_EQ(json::parse(referenceDOMHostReply(&window, R"({"tool":"ps_host_env"})")),
            (json{{"ok", true}, {"foreground", "#ff0000"}, {"background", "#ffffff"}}));
  const json malformed = {{"ok", false}, {"error", "malformed reference-editor DOM host request"}};
  // No object, no tool, a tool that is no text, and no JSON at all: one reply covers them.
  for (const char* request : {"[]", "{}", R"({"tool":3})", "not json"}) {
    EXPECT_EQ(json::parse(referenceDOMHostReply(&window, request)), malformed) << request;
  }
  EXPECT_EQ(json::parse(referenceDOMHostReply(&window, R"({"tool":"draw"})"))["error"], "unknown host tool: draw");
  EXPECT_EQ(json::parse(referenceDOMHostReply(nullptr, R"({"tool":"ps_host_env"})"))["error"],
            "the document is no longer open");

  json seen_args;
  window.raster_tool = [&seen_args](const std::string& tool, const json& args) {
    seen_args = args;
    // The byte FF is not valid UTF-8, and the json library refuses to write it out. The reply
    // turns that into an error naming the tool.
    if (tool == "bq_bad") return json{{"ok", true}, {"text", std::string("\xff")}};
    return json{{"ok", true}, {"tool", tool}};
  };
  EXPECT_EQ(json::parse(referenceDOMHostReply(&window, R"({"tool":"bq_fill","args":"x"})")),
            (json{{"ok", true}, {"tool", "bq_fill"}}));
  EXPECT_EQ(seen_args, json::object()) << "args that are no object count as empty";
  EXPECT_EQ(json::parse(referenceDOMHostReply(&window, R"({"tool":"bq_bad"})"))["error"],
            "bq_bad: the result could not be encoded");
  EXPECT_EQ(referenceDOMHostReply(&window, R"({"tool":"bq_fill"})").find(' '), std::string::npos) << "compact";
}

TEST(EngineHostServices, loose_values_and_number_texts) {
  // Of these texts "0" and "" are false and "False" is true; an array or a null pointer gives no
  // answer rather than false. As a number the whole text must parse, so 12px gives nothing.
  json zero_text = "0", empty = "", capital = "False", array = json::array(), trailing = "12px", seven = 7;
  json yes = true, three_half = "3.5";
  EXPECT_EQ(anyToBool(&zero_text), false);
  EXPECT_EQ(anyToBool(&empty), false);
  EXPECT_EQ(anyToBool(&capital), true);
  EXPECT_EQ(anyToBool(&array), std::nullopt);
  EXPECT_EQ(anyToBool(nullptr), std::nullopt);
  EXPECT_EQ(anyToDouble(&trailing), std::nullopt);
  EXPECT_EQ(anyToDouble(&seven), 7.0);
  EXPECT_EQ(anyToDouble(&yes), 1.0);
  EXPECT_EQ(anyToDouble(&three_half), 3.5);

  // Copied to a string because a later setlocale call may overwrite the returned text. German
  // writes a decimal comma, which must not reach the output.
  std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  EXPECT_EQ(numberText(3.0), "3");
  EXPECT_EQ(numberText(-0.0), "0");
  EXPECT_EQ(numberText(2.5), "2.5");
  EXPECT_EQ(svgNumberString(-12.25), "-12.25");
  // Into documents: plain decimals at every magnitude, never an exponent.
  EXPECT_EQ(numberText(1e15), "1000000000000000");
  EXPECT_EQ(numberText(1e-7), "0.0000001");
  // Rounded to fewer digits, this would read back as a different double.
  EXPECT_EQ(svgNumberString(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(numberText(999999999999999.0), "999999999999999");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(EngineHostServices, colour_texts_labels_and_identifiers) {
  EXPECT_EQ(normalized_hex_color("  #A1b2C3 "), "#A1b2C3");
  EXPECT_EQ(normalized_hex_color("A1b2C3"), std::nullopt);
  EXPECT_EQ(normalized_hex_color("#abc"), std::nullopt);
  // C's hex parsers accept a leading sign, so +abcde would otherwise slip through as a number.
  EXPECT_EQ(normalized_hex_color("#+abcde"), std::nullopt) << "six digits, no sign";
  EXPECT_EQ(hex_to_rgb_default_black("+abcde"), 0u);
  EXPECT_EQ(hex_to_rgb_default_white("#+abcde"), 0xFFFFFFu);
  EXPECT_EQ(hex_to_rgb_default_black("abcdef"), 0xABCDEFu);
  EXPECT_EQ(hex_to_rgb_default_white("zzzzzz"), 0xFFFFFFu);

  // Three, six and eight digits pass, the six also without the #; four and five do not.
  for (const char* yes : {"#abc", "#a1b2c3", "#a1b2c3d4", "a1b2c3"}) EXPECT_TRUE(isHexColor(yes)) << yes;
  for (const char* no : {"##abc", "#abcd", "#abcde", "#ghijkl", ""}) EXPECT_FALSE(isHexColor(no)) << no;

  EXPECT_EQ(paintContextKind("textpencil"), "text");
  EXPECT_EQ(paintContextKind("Text"), "shape");
  EXPECT_EQ(transformUndoLabel("rotate"), "Rotate");
  EXPECT_EQ(transformUndoLabel("Rotate"), "Transform");
  EXPECT_EQ(librarySymbolId(""), "wexo_libsym_glyph");
  EXPECT_EQ(librarySymbolId("Star 5"), "wexo_libsym_Star_5");
  // The accented letter is two bytes in UTF-8 but gives one underscore, after the one that ends
  // the prefix.
  EXPECT_EQ(librarySymbolId("é-2"), "wexo_libsym__-2");

  EXPECT_EQ(hex_rgb_string(1, 0, 0), "#FF0000");
  // 0.5 times 255 is 127.5, which rounds up to 128, hex 80.
  EXPECT_EQ(hex_rgb_string(0.5, 0.5, 0.5), "#808080");
  // A component above 1 makes the whole colour white; clamping it would give #FF0000.
  EXPECT_EQ(hex_rgb_string(2, 0, 0), "#FFFFFF");
}

TEST(EngineHostServices, gradient_requests_and_svg_helpers) {
  WexoGradientRequest defaults = gradientRequest(json::object());
  EXPECT_EQ(defaults.target, "fill");
  EXPECT_EQ(defaults.kind, "linear");
  EXPECT_EQ(defaults.angle, 0);
  EXPECT_EQ(defaults.spreadMethod, "pad");
  EXPECT_TRUE(defaults.stops.empty());
  EXPECT_FALSE(defaults.params);
  // A number as the type falls back to linear, and a text as focusOffset is left out of params,
  // while the good endRadius stays.
  WexoGradientRequest given = gradientRequest(
      json{{"target", "stroke"}, {"type", 3}, {"angle", 45}, {"stops", json::array({{{"offset", 0}}})},
           {"endRadius", 2.5}, {"focusOffset", "x"}});
  EXPECT_EQ(given.target, "stroke");
  EXPECT_EQ(given.kind, "linear") << "a value of the wrong type counts as missing";
  EXPECT_EQ(given.angle, 45);
  EXPECT_EQ(given.stops.size(), 1u);
  ASSERT_TRUE(given.params);
  EXPECT_EQ(*given.params, (std::vector<std::pair<std::string, double>>{{"endRadius", 2.5}}));

  EXPECT_EQ(removingFirstElement("title", "<g><title/>x</g>"), "<g>x</g>");
  EXPECT_EQ(removingFirstElement("title", "<g><title>A</title>x<title>B</title></g>"), "<g>x<title>B</title></g>");
  EXPECT_EQ(removingFirstElement("title", "<g>x</g>"), "<g>x</g>");

  auto symbols = documentSymbols(R"(<svg><defs><linearGradient id="g"/></defs>
      <symbol id="s" viewBox="0 0 4 4"><title>Star</title><path d="M0 0"/></symbol><symbol><path/></symbol>
      <use href="#s"/><use xlink:href="#s"/><use href="s"/></svg>)");
  // Of the three use elements the last lacks the # and does not count. The title is taken out of
  // the markup and the document's defs are put in front, so the gradient a symbol may refer to
  // travels with it.
  ASSERT_EQ(symbols.size(), 1u) << "a symbol without an id makes no record";
  EXPECT_EQ(symbols[0].id, "s");
  EXPECT_EQ(symbols[0].useCount, 2);
  EXPECT_EQ(symbols[0].title, "Star");
  EXPECT_EQ(symbols[0].viewBox, "0 0 4 4");
  EXPECT_EQ(symbols[0].markup, R"(<defs><linearGradient id="g"/></defs><path d="M0 0"/>)");
}

TEST(DocumentSymbols, read_symbols_uses_and_titles_as_an_svg_reader_sees_them) {
  struct Expected {
    std::string id, title, viewBox, markup;
    int useCount;
  };
  // In the fourth case the first and the last use count, giving 2: user is another element, and
  // the use with both attributes follows its href to #x. In the last case the outer defs loses its
  // id attribute, and the nested one stays inside it rather than being added a second time.
  struct Case {
    const char* name;
    const char* svg;
    std::vector<Expected> symbols;
  } cases[] = {
      {"inner markup kept as written, a self-closing symbol empty",
       R"(<svg><symbol id="a"><path  d='M0 0'/></symbol><symbol id="b"/></svg>)",
       {{"a", "a", "", "<path  d='M0 0'/>", 0}, {"b", "b", "", "", 0}}},
      {"a symbol the text leaves open makes no record",
       R"(<svg><symbol id="a">x</symbol><symbol id="b">y)", {{"a", "a", "", "x", 0}}},
      {"markup inside comments and CDATA is text", R"(<svg><!-- <symbol id="c"/> --><![CDATA[<use href="#d"/>]]>
        <symbol id="d"/></svg>)", {{"d", "d", "", "", 0}}},
      {"only use elements count, by href before xlink:href, entities decoded",
       R"(<svg><symbol id="a&amp;b"/><user href="#a&amp;b"/><use
        href='#a&amp;b'/><use xlink:href="#a&amp;b" href="#x"/><use xlink:href="#a&amp;b"/></svg>)",
       {{"a&b", "a&b", "", "", 2}}},
      {"titles trimmed and decoded, found below the symbol's children, blank ones give the id",
       "<svg><symbol id=\"t\"><g><title>\n  Tom &amp; Jerry </title></g></symbol>"
       "<symbol id=\"u\"><title>  \n</title></symbol></svg>",
       {{"t", "Tom & Jerry", "", "<g></g>", 0}, {"u", "u", "", "", 0}}},
      {"every defs joins the markup, a nested one inside its outer one",
       R"(<svg><defs id="1"><defs><stop/></defs></defs><symbol id="s" viewBox="0 0 2 2"><path/></symbol><defs/></svg>)",
       {{"s", "s", "0 0 2 2", "<defs><defs><stop/></defs></defs><defs></defs><path/>", 0}}},
  };
  for (const Case& c : cases) {
    const std::vector<WexoDocumentSymbol> symbols = documentSymbols(c.svg);
    // Must stop the test, since the loop below indexes the expected list by the size of the found
    // one.
    ASSERT_EQ(symbols.size(), c.symbols.size()) << c.name;
    for (std::size_t i = 0; i < symbols.size(); ++i) {
      EXPECT_EQ(symbols[i].id, c.symbols[i].id) << c.name;
      EXPECT_EQ(symbols[i].title, c.symbols[i].title) << c.name;
      EXPECT_EQ(symbols[i].viewBox, c.symbols[i].viewBox) << c.name;
      EXPECT_EQ(symbols[i].markup, c.symbols[i].markup) << c.name;
      EXPECT_EQ(symbols[i].useCount, c.symbols[i].useCount) << c.name;
    }
  }
}

// An unreadable path gives an empty string, not an error.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// xmllint's value of an XPath number expression; -1 when it cannot tell.
long long xmllint_number(const std::filesystem::path& file, const std::string& xpath) {
  std::string output;
  // The nonet option keeps xmllint from fetching anything a file refers to over the network.
  if (!korvi::testing::run_program_output({"xmllint", "--nonet", "--xpath", xpath, file.string()}, &output)) return -1;
  return std::atoll(output.c_str());
}

TEST(DocumentSymbols, counts_match_xmllint_on_inkscapes_example_and_symbol_files) {
  if (!korvi::testing::program_on_path("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  std::vector<std::filesystem::path> files;
  for (const char* folder : {"/usr/share/inkscape/symbols", "/usr/share/inkscape/examples"}) {
    std::error_code ec;
    // The error_code form makes a missing folder an empty listing instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      if (entry.path().extension() == ".svg") files.push_back(entry.path());
    }
  }
  if (files.empty()) GTEST_SKIP() << "Inkscape's example files are not installed";
  std::sort(files.begin(), files.end());
  // Comparing name() gets round the SVG namespace; a plain //symbol would find nothing in it
  // without a registered prefix.
  const std::string symbol = R"(//*[name()="symbol"][@id])";
  // Counts uses by the reader's own rule: href wins, and xlink:href is read when there is no href.
  // XPath counts characters from 1, so substring(@href, 2) turns "#s" into "s", which is then
  // compared with the symbol ids.
  const std::string uses = R"(count(//*[name()="use"][(@href and starts-with(@href, "#") and substring(@href, 2) = )" +
                           symbol + R"(/@id) or (not(@href) and starts-with(@*[name()="xlink:href"], "#") and )" +
                           R"(substring(@*[name()="xlink:href"], 2) = )" + symbol + "/@id)])";
  int compared = 0, with_symbols = 0;
  for (const std::filesystem::path& file : files) {
    const long long expected = xmllint_number(file, "count(" + symbol + ")");
    const long long expected_uses = xmllint_number(file, uses);
    if (expected < 0 || expected_uses < 0) continue;
    const std::vector<WexoDocumentSymbol> symbols = documentSymbols(read_file(file));
    EXPECT_EQ(static_cast<long long>(symbols.size()), expected) << file;
    long long use_count = 0;
    for (const WexoDocumentSymbol& s : symbols) use_count += s.useCount;
    EXPECT_EQ(use_count, expected_uses) << file;
    ++compared;
    if (expected > 0) ++with_symbols;
  }
  // These floors keep the test from passing on files that were skipped or hold no symbols, where 0
  // equals 0.
  EXPECT_GT(compared, 10);
  EXPECT_GE(with_symbols, 3);
}

TEST(EngineHostServices, support_folders_and_unique_names) {
  korvi::testing::TempDir dir;
  std::filesystem::create_directories(dir / "Downloads");
  for (const char* name : {"image.png", "image_1.png", "notes"}) std::ofstream(dir / "Downloads" / name) << "x";
  // The suffix goes before the extension and takes the first free number: image.png and
  // image_1.png exist, so 2 is next.
  EXPECT_EQ(HexFSUtility::unique_file_url(dir / "Downloads" / "image.png"), dir / "Downloads" / "image_2.png");
  EXPECT_EQ(HexFSUtility::unique_file_url(dir / "Downloads" / "notes"), dir / "Downloads" / "notes_1");
  EXPECT_EQ(HexFSUtility::unique_file_url(dir / "Downloads" / "new.png"), dir / "Downloads" / "new.png");

  std::string error;
  ASSERT_TRUE(WexoURLUtility::create_urls(&error)) << error;
  std::optional<std::filesystem::path> data = WexoURLUtility::app_support_url("WexoData");
  ASSERT_TRUE(data);
  EXPECT_TRUE(std::filesystem::is_directory(*data / "EditorPref"));
  EXPECT_FALSE(std::filesystem::exists(*data / "vorpane")) << "no web editor folder exists";
  EXPECT_TRUE(WexoURLUtility::create_urls(&error)) << "a second launch finds the folders";
}

}  // namespace
}  // namespace brenlow
