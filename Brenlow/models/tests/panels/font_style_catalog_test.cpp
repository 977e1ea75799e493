// A family's styles: the entry rules, and the faces against fc-list.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/text/WexoFontStyleCatalog.h"
#include "SkiaBridge/vector-facade/font_families.h"
#include "testing/programs.h"

namespace brenlow {
namespace {

using json = nlohmann::json;
using Member = WexoFontStyleCatalog::Member;

}  // namespace

namespace WexoFontStyleCatalog {
// GoogleTest finds this printer by argument-dependent lookup, so it has to sit in the namespace of
// Member. The unnamed namespace is closed and reopened around it for that reason.
void PrintTo(const Member& m, std::ostream* out) {
  *out << "{" << m.style << ", " << m.psName << ", " << m.bold << ", " << m.italic << "}";
}
}  // namespace WexoFontStyleCatalog

namespace {

TEST(FontStyleCatalog, entries_become_members_with_their_traits) {
  struct Case {
    const char* name;
    json entries;
    std::vector<Member> expected;
  };
  // An entry holds PostScript name, style, weight and traits, in that order. In the traits, 1
  // gives italic and 2 gives bold, so 3 sets both and 64 neither. Both names must be strings and
  // the traits a number, while the "w" in F's weight passes and its fifth element is ignored. No
  // answer or an empty list gives one Regular member named after the family, but a list with only
  // malformed entries gives no member.
  const Case cases[] = {
      {"no answer", json(nullptr), {{"Regular", "Fam", false, false}}},
      {"empty list", json::array(), {{"Regular", "Fam", false, false}}},
      {"traits",
       json::array({json::array({"F-R", "Regular", 5, 0}), json::array({"F-BI", "Bold Italic", 9, 3}),
                    json::array({"F-C", "Condensed", 5, 64}), json::array({"F-I", "Italic", 5, 1}),
                    json::array({"F-B", "Bold", 9, 2})}),
       {{"Regular", "F-R", false, false},
        {"Bold Italic", "F-BI", true, true},
        {"Condensed", "F-C", false, false},
        {"Italic", "F-I", false, true},
        {"Bold", "F-B", true, false}}},
      {"order and duplicates kept",
       json::array({json::array({"B", "Bold", 9, 2}), json::array({"A", "Regular", 5, 0}),
                    json::array({"B", "Bold", 9, 2})}),
       {{"Bold", "B", true, false}, {"Regular", "A", false, false}, {"Bold", "B", true, false}}},
      {"malformed skipped",
       json::array({json::array({"A", "Regular", 5}), json::array({1, "Regular", 5, 0}),
                    json::array({"C", 2, 5, 0}), json::array({"D", "Bold", 9, "2"}), json("E"),
                    json::array({"F", "Light", "w", 0, "extra"})}),
       {{"Light", "F", false, false}}},
      {"all malformed gives none", json::array({json::array({"A"}), json(3)}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WexoFontStyleCatalog::membersFromEntries("Fam", c.entries), c.expected);
  }
}

TEST(FontStyleCatalog, members_hash_by_all_fields) {
  // Three go in and two stay: the first and third are equal, while the second differs from them
  // only in italic.
  std::unordered_set<Member> set{{"Bold", "X", true, false}, {"Bold", "X", true, true}, {"Bold", "X", true, false}};
  EXPECT_EQ(set.size(), 2u);
}

TEST(FontStyleCatalog, an_unknown_family_has_one_regular_member) {
  EXPECT_EQ(WexoFontStyleCatalog::members("No Such Family Korvi"),
            std::vector<Member>({{"Regular", "No Such Family Korvi", false, false}}));
}

// fc-list's faces of the family: whole variable fonts and named instances
// stand for axes, not faces.
std::set<std::tuple<std::string, std::string, int, int>> fc_list_faces(const std::string& family) {
  std::string listing;
  // The doubled backslash hands fc-list the two characters \n, which it turns into a line break
  // itself. The loop below picks the fields by position, so a change of their order here must be
  // carried over to its indexes.
  EXPECT_TRUE(korvi::testing::run_program_output(
      {"fc-list", "--format",
       "%{family}|%{style}|%{postscriptname}|%{weight}|%{slant}|%{variable}|%{color}|%{index}\\n", family},
      &listing));
  std::set<std::tuple<std::string, std::string, int, int>> out;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::stringstream parts(line);
    for (std::string field; std::getline(parts, field, '|');) fields.push_back(field);
    // The size test comes first, so the indexes after it exist. The upper 16 bits of a face index
    // number a named instance: 65536 >> 16 is 1 and the line is skipped, while index 2, the third
    // face of a collection file, gives 0 and stays.
    if (fields.size() < 8 || fields[5] == "True" || (std::stol(fields[7]) >> 16) != 0) continue;
    // fc-list joins a face's localised style names with commas; the first is the face's own.
    out.emplace(fields[1].substr(0, fields[1].find(',')), fields[2], std::stoi(fields[3]), std::stoi(fields[4]));
  }
  return out;
}

TEST(FontStyleCatalog, faces_equal_fc_list) {
  for (const char* family : {"DejaVu Sans", "Inter", "Noto Color Emoji"}) {
    SCOPED_TRACE(family);
    const auto expected = fc_list_faces(family);
    // An empty listing is taken to mean that the family is missing. GTEST_SKIP returns from the
    // whole test, which also ends the loop.
    if (expected.empty()) GTEST_SKIP() << family << " is not installed";
    const std::vector<skiabridge::FontFace> faces = skiabridge::font_family_faces(family);
    std::set<std::tuple<std::string, std::string, int, int>> got;
    for (const skiabridge::FontFace& f : faces) got.emplace(f.style, f.postscript_name, f.weight, f.slant);
    EXPECT_EQ(got, expected);
    // The set swallows repeated faces, so equal sizes are needed to show that the bridge lists no
    // face twice.
    EXPECT_EQ(got.size(), faces.size());
    // Weight decides first, then width, slant and style name, each one only where those before it
    // are equal.
    EXPECT_TRUE(std::is_sorted(faces.begin(), faces.end(), [](const auto& a, const auto& b) {
      return std::tie(a.weight, a.width, a.slant, a.style) < std::tie(b.weight, b.width, b.slant, b.style);
    }));
  }
}

TEST(FontStyleCatalog, dejavu_faces_carry_bold_and_italic_in_weight_order) {
  if (fc_list_faces("DejaVu Sans").empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  const std::vector<Member> got = WexoFontStyleCatalog::members("DejaVu Sans");
  // fontconfig also lists the condensed and light faces, whose files name
  // "DejaVu Sans" as their second family, between these.
  const std::vector<Member> expected = {{"Book", "DejaVuSans", false, false},
                                        {"Oblique", "DejaVuSans-Oblique", false, true},
                                        {"Bold", "DejaVuSans-Bold", true, false},
                                        {"Bold Oblique", "DejaVuSans-BoldOblique", true, true}};
  std::vector<Member> plain;
  for (const Member& m : got) {
    // Keeps the order of the catalog, so the comparison fails when one of the four is missing,
    // repeated or out of place, while other faces in between do not matter.
    if (std::find(expected.begin(), expected.end(), m) != expected.end()) plain.push_back(m);
  }
  EXPECT_EQ(plain, expected);
}

}  // namespace
}  // namespace brenlow
