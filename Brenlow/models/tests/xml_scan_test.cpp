/*
 * Checks the XML scanner on short snippets, then compares its tag counts with xmllint's on
 * installed SVG files. The snippets fix where the scanner departs from a full XML parser: blocks
 * do not nest, and comments are read as text. The file comparison therefore cuts comments and
 * CDATA out first, and skips itself when the tool or the files are absent. A separate test covers
 * the text editor's JSON replies.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <cstring>

#include "Brenlow/models/engine/WexoXMLScan.h"
#include "testing/programs.h"

namespace brenlow {
namespace {

using Attrs = std::map<std::string, std::string>;

TEST(XMLScan, blocks_follow_the_first_close_tag_and_keep_inner_text_raw) {
  auto symbols = WexoXMLScan::blocks("symbol", R"(<symbol id="a"><path d="M0 0"/></symbol><symbol id="b"/>)");
  ASSERT_EQ(symbols.size(), 2u);
  EXPECT_EQ(symbols[0].attrs, (Attrs{{"id", "a"}}));
  EXPECT_EQ(symbols[0].inner, R"(<path d="M0 0"/>)");
  EXPECT_EQ(symbols[1].attrs, (Attrs{{"id", "b"}}));
  EXPECT_EQ(symbols[1].inner, "");

  // The first close tag belongs to the inner element, yet it ends the outer block, and the inner
  // element is not reported as a block of its own.
  auto groups = WexoXMLScan::blocks("g", R"(<g id="o"><g id="i"></g></g>)");
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].attrs.at("id"), "o");
  EXPECT_EQ(groups[0].inner, R"(<g id="i">)");

  EXPECT_EQ(WexoXMLScan::blocks("symbol", R"(<symbol id="a">x</symbol><symbol id="b">y)").size(), 1u)
      << "an element without its close tag ends the scan";
  EXPECT_EQ(WexoXMLScan::blocks("g", "<!-- <g id='c'></g> -->").size(), 1u) << "comments are plain text";
}

TEST(XMLScan, start_tags_and_attribute_rules) {
  // The whole tag name has to match, so "user" is not taken for "use".
  EXPECT_TRUE(WexoXMLScan::startTags("use", R"(<user href="#x"/>)").empty());
  auto tags = WexoXMLScan::startTags("use", "<use/><use\nhref='#s1'/>");
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_TRUE(tags[0].empty());
  EXPECT_EQ(tags[1], (Attrs{{"href", "#s1"}}));

  // The unquoted a=1 is dropped, blanks around "=" are accepted, and of the two values for b the
  // later one, "3", wins.
  EXPECT_EQ(WexoXMLScan::attributes(R"( a=1 b = "2" c="" d='x"y' b="3")"),
            (Attrs{{"b", "3"}, {"c", ""}, {"d", "x\"y"}}));
  // Entities are decoded once: "&amp;lt;" becomes "&lt;" and stops there. Numeric references stay
  // as written.
  EXPECT_EQ(WexoXMLScan::attributes(R"( t="&amp;lt; &#65; &quot;")"), (Attrs{{"t", "&lt; &#65; \""}}));
}

TEST(XMLScan, title_is_trimmed_and_decoded) {
  EXPECT_EQ(WexoXMLScan::title("<svg><title>\n  Tom &amp; Jerry </title></svg>"), "Tom & Jerry");
  EXPECT_EQ(WexoXMLScan::title("<svg><title>  \n</title></svg>"), std::nullopt);
  EXPECT_EQ(WexoXMLScan::title("<svg/>"), std::nullopt);
}

TEST(XMLScan, text_edit_results_read_what_the_editor_replies) {
  EXPECT_EQ(WexoTextEditResult::from_reply(R"({"handled":true,"text":"Hi","has_selection":true,"length":2})"),
            (WexoTextEditResult{true, "Hi", true, 2}));
  // "editing" sets the first field just as "handled" does, while a length given as a string is
  // ignored and stays 0.
  EXPECT_EQ(WexoTextEditResult::from_reply(R"({"editing":true,"length":"2"})"), (WexoTextEditResult{true, "", false, 0}));
  EXPECT_EQ(WexoTextEditResult::from_reply("[1]"), WexoTextEditResult{});
  EXPECT_EQ(WexoTextEditResult::from_reply("not json"), WexoTextEditResult{});
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string without_comments(std::string text) {
  for (auto [open, close] : {std::pair{"<!--", "-->"}, std::pair{"<![CDATA[", "]]>"}}) {
    std::size_t at = 0;
    while ((at = text.find(open, at)) != std::string::npos) {
      // For "a<!--b-->c", at is 1 and end is 6, so 6 + 3 - 1 = 8 characters go and "ac" remains.
      // An opener that is not closed cuts everything after it.
      std::size_t end = text.find(close, at);
      text.erase(at, end == std::string::npos ? std::string::npos : end + std::strlen(close) - at);
    }
  }
  return text;
}

// xmllint's count of the elements named `name`.
long long xmllint_count(const std::filesystem::path& file, const std::string& name) {
  std::string output;
  if (!korvi::testing::run_program_output(
          {"xmllint", "--nonet", "--xpath", "count(//*[name()=\"" + name + "\"])", file.string()}, &output)) {
    // Negative, so that the caller can tell a failed run from a true count of 0.
    return -1;
  }
  return std::atoll(output.c_str());
}

TEST(XMLScan, counts_match_xmllint_on_inkscapes_example_and_symbol_files) {
  if (!korvi::testing::program_on_path("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  std::vector<std::filesystem::path> files;
  for (const char* folder : {"/usr/share/inkscape/symbols", "/usr/share/inkscape/examples"}) {
    std::error_code ec;
    // With the error code, a missing folder gives an empty range instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      if (entry.path().extension() == ".svg") files.push_back(entry.path());
    }
  }
  if (files.empty()) GTEST_SKIP() << "Inkscape's example files are not installed";
  std::sort(files.begin(), files.end());
  int compared = 0;
  for (const std::filesystem::path& file : files) {
    // The scanner reads tags inside comments and CDATA, where xmllint does
    // not; those are cut out of the text the scanner sees.
    const std::string text = without_comments(read_file(file));
    for (const char* name : {"symbol", "use", "defs", "title"}) {
      long long expected = xmllint_count(file, name);
      if (expected < 0) continue;
      EXPECT_EQ(static_cast<long long>(WexoXMLScan::countTags(name, text)), expected) << file << " " << name;
      if (std::string(name) == "symbol") {
        EXPECT_EQ(static_cast<long long>(WexoXMLScan::blocks(name, text).size()), expected) << file;
      }
      ++compared;
    }
  }
  // Each file adds at most four comparisons, so at least eleven files must have been counted;
  // failed xmllint runs cannot pass unnoticed.
  EXPECT_GT(compared, 40);
}

}  // namespace
}  // namespace brenlow
