// The script editor's colouring and line commands, and the token ranges
// checked against acorn's tokenizer.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "Brenlow/models/scripts/WexoJSHighlighter.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using K = WexoJSTokenClass;

// Widens byte by byte, which is right for ASCII text alone. It also keeps byte offsets and UTF-16
// offsets equal, and the helper below relies on that.
std::u16string u(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Scans the whole text and cuts each token out of the byte string by the offsets found in the
// UTF-16 one, so a table row can be written as plain text.
std::vector<std::pair<std::string, K>> tokens(const std::string& text) {
  const std::u16string t = u(text);
  std::vector<std::pair<std::string, K>> out;
  for (const WexoJSToken& tok : scan_javascript(t, 0, t.size()).tokens) {
    out.emplace_back(text.substr(tok.start, tok.length), tok.kind);
  }
  return out;
}

TEST(JSHighlighter, TokenTable) {
  // Names give no token, so e1 and x.y are missing from the first row and ifx is not read as if. A
  // directive counts only as the first thing on its line. An unclosed string stops at the line
  // end, which leaves next as a plain name, while a template literal runs over it.
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, K>> expected;
  } cases[] = {
      {"0x1F 1.5 .5 e1 1e5 x.y", {{"0x1F", K::number}, {"1.5", K::number}, {".5", K::number}, {"1e5", K::number}}},
      {"#target illustrator", {{"#target", K::directive}}},
      {"  #include x", {{"#include", K::directive}}},
      {"a #target", {}},
      {"var s = \"open\nnext", {{"var", K::keyword}, {"\"open", K::string}}},
      {"'a\\'b' // note", {{"'a\\'b'", K::string}, {"// note", K::comment}}},
      {"`a\nb` if", {{"`a\nb`", K::templateLiteral}, {"if", K::keyword}}},
      {"/* a */ return", {{"/* a */", K::comment}, {"return", K::keyword}}},
      {"ifx of get", {{"of", K::keyword}, {"get", K::keyword}}},
  };
  for (const Case& c : cases) EXPECT_EQ(tokens(c.text), c.expected) << c.text;
  // The open state tells a later scan what it starts inside of, so an editor can go on from a line
  // without scanning the text before it again.
  EXPECT_EQ(scan_javascript(u("a /* open"), 0, 9).open, WexoJSOpen::blockComment);
  EXPECT_EQ(scan_javascript(u("`open"), 0, 5).open, WexoJSOpen::templateLiteral);
  const WexoJSScan rest = scan_javascript(u("still */ var"), 0, 12, WexoJSOpen::blockComment);
  EXPECT_EQ(rest.open, WexoJSOpen::none);
  ASSERT_EQ(rest.tokens.size(), 2u);
  EXPECT_EQ(rest.tokens[0], (WexoJSToken{0, 8, K::comment}));
}

TEST(JSHighlighter, LineCommentsToggleAndRestore) {
  // The marker goes in at the smallest indent, 2 here, so the deeper line keeps its other two
  // spaces after "// ". Blank lines are left bare, and a second toggle gives back the exact text.
  const std::u16string lines = u("  word\n    word\n\n");
  const std::u16string commented = toggle_line_comments(lines);
  EXPECT_EQ(commented, u("  // word\n  //   word\n\n"));
  EXPECT_EQ(toggle_line_comments(commented), lines);
  // Uncommenting takes the slashes and at most one space: "//code" loses two characters, and "//
  // code" keeps one of its two spaces.
  EXPECT_EQ(toggle_line_comments(u("//code\n")), u("code\n"));
  EXPECT_EQ(toggle_line_comments(u("//  code")), u(" code"));
  EXPECT_EQ(toggle_line_comments(u("\n\n")), u("\n\n"));

  // The order of the calls matters, because each one is judged against the version that the calls
  // before it left in the gate.
  WexoJSTextGate gate;
  EXPECT_TRUE(gate.apply(1, u"a", u""));
  EXPECT_FALSE(gate.apply(1, u"b", u"a")) << "the same version never touches the view";
  EXPECT_FALSE(gate.apply(2, u"a", u"a")) << "a new version with the same text changes nothing";
}

// Strings, numbers, comments and the keywords acorn reads as keywords, by
// their ranges in the text.
TEST(JSHighlighterOutside, RangesMatchAcornsTokenizer) {
  const std::filesystem::path acorn = "/usr/share/nodejs/acorn/dist/acorn.js";
  // Node can be present without the acorn package, so both are looked for. A machine lacking
  // either skips the test and does not fail it.
  if (!korvi::testing::program_on_path("node") || !std::filesystem::exists(acorn)) {
    GTEST_SKIP() << "node with acorn is not installed";
  }
  // The sample stays in ASCII, because u() widens bytes and acorn counts UTF-16 units. It also
  // holds no template literal or directive, and has "of" only inside a comment, since these are
  // not compared or are classed differently by the two scanners.
  const std::string sample =
      "// Lay out a grid of boxes.\n"
      "var doc = app.activeDocument, n = 0x10, step = 12.5, tiny = .5, big = 1e3;\n"
      "/* a block\n   comment */\n"
      "function box(i) {\n"
      "  if (i % 2 === 0) { return doc.pathItems.rectangle(-i * step, i, 10, 10); }\n"
      "  else return null;\n"
      "}\n"
      "for (var i = 0; i < n; i++) { try { box(i); } catch (e) { $.writeln('failed: ' + e); } }\n"
      "var label = \"Grid \\\"done\\\"\"; typeof label; delete doc.x; new Object(); this.y = true || false;\n"
      "while (false) { break; } do { continue; } while (false); switch (n) { case 1: default: }\n";
  korvi::testing::TempDir dir;
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before node opens it. The script below is written the same way.
  std::ofstream(dir / "sample.js") << sample;
  // The script prints [class, start, end] triples as JSON. Acorn does not yield comments as
  // tokens, so they are gathered through onComment and added after the rest. argv[2] is the
  // sample's path, after node and the script.
  std::ofstream(dir / "tokens.js")
      << "const acorn = require('" << acorn.string() << "');\n"
      << "const text = require('fs').readFileSync(process.argv[2], 'utf8');\n"
      << "const out = [];\n"
      << "const comments = [];\n"
      << "for (const t of acorn.tokenizer(text, {ecmaVersion: 2020, onComment: comments})) {\n"
      << "  if (t.type === acorn.tokTypes.string) out.push(['string', t.start, t.end]);\n"
      << "  else if (t.type === acorn.tokTypes.num) out.push(['number', t.start, t.end]);\n"
      << "  else if (t.type.keyword) out.push(['keyword', t.start, t.end]);\n"
      << "}\n"
      << "for (const c of comments) out.push(['comment', c.start, c.end]);\n"
      << "console.log(JSON.stringify(out));\n";
  std::string output, error;
  ASSERT_TRUE(korvi::testing::run_program_output({"node", (dir / "tokens.js").string(), (dir / "sample.js").string()},
                                                 &output, {}, &error))
      << error;
  // Sets make the order irrelevant, as acorn's comments come last while the highlighter's stand in
  // text order.
  std::set<std::tuple<std::string, std::size_t, std::size_t>> theirs, ours;
  for (const auto& t : nlohmann::json::parse(output)) {
    theirs.insert({t[0].get<std::string>(), t[1].get<std::size_t>(), t[2].get<std::size_t>()});
  }
  // Classes missing from this map, such as template literals and directives, are dropped from our
  // side because the script reports nothing to match them.
  const std::map<K, std::string> names = {
      {K::string, "string"}, {K::number, "number"}, {K::comment, "comment"}, {K::keyword, "keyword"}};
  const std::u16string text = u(sample);
  for (const WexoJSToken& t : scan_javascript(text, 0, text.size()).tokens) {
    auto name = names.find(t.kind);
    // Acorn gives an end one past the last unit, so the length is added to the start to get the
    // same form.
    if (name != names.end()) ours.insert({name->second, t.start, t.start + t.length});
  }
  EXPECT_EQ(ours, theirs);
}

}  // namespace
}  // namespace brenlow
