// The text job's Text Pencil command: the runs the tool sends are kept only
// when they add up to the text, the paint and font fall back as the tool
// expects, and the path with its text is one undo step.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "SkiaBridge/tests/skia_model_support.h"
#include "SkiaBridge/vector-facade/text.h"

namespace skiabridge {

namespace {

using korvi::testing::in_layer;
using korvi::testing::ModelFixture;

// The last test compares the carrier path with this string character by character, so the stroke
// has to be stored as given and not reformatted.
const char* kStroke = "M 10 50 C 40 20 80 20 120 50";

// Starts from an empty layer and adds a shorthand for the command plus two readers for the tree it
// writes.
struct PencilFixture : ModelFixture {
  PencilFixture() : ModelFixture(in_layer("")) {}

  // Answers with the nid of the new text, or nothing when the command refuses. The default size of
  // 20 is the base for the run sizes expected below, so a scale of 2 shows as 40 and a scale of
  // 0.5 as 10.
  std::optional<std::string> write(const std::string& text, const std::vector<std::string>& runs,
                                   const std::vector<double>& scales,
                                   const std::vector<std::optional<std::string>>& fills = {},
                                   std::optional<std::string_view> fill = std::nullopt, double size = 20,
                                   double spacing = 0) {
    return model.text().textPencilStroke(kStroke, text, runs, scales, fills, "DejaVu Sans", size, spacing, fill,
                                         std::nullopt);
  }
  // Null stands both for an unknown nid and for a text without a textPath, so callers check once
  // before reading.
  const svgscene::Node* on_path(const std::string& nid) {
    const svgscene::Node* text = by_nid(nid);
    if (text == nullptr) return nullptr;
    for (const svgscene::Node& child : text->children) {
      if (child.type == svgscene::NodeType::element && svgscene::local_name(child.tag) == "textPath") return &child;
    }
    return nullptr;
  }
  // Each piece under the textPath: its text and its own font size ("" when none).
  std::vector<std::pair<std::string, std::string>> pieces(const std::string& nid) {
    std::vector<std::pair<std::string, std::string>> out;
    const svgscene::Node* path = on_path(nid);
    if (path == nullptr) return out;
    for (const svgscene::Node& child : path->children) {
      // A run with a size or fill of its own is an element, while a run that needs neither stays a
      // bare text node. That difference is how the tests tell whether a scale was applied.
      if (child.type == svgscene::NodeType::element) {
        std::string text;
        for (const svgscene::Node& leaf : child.children) text += leaf.text;
        out.emplace_back(text, child.attr("font-size"));
      } else {
        out.emplace_back(child.text, "");
      }
    }
    return out;
  }
};

using Pieces = std::vector<std::pair<std::string, std::string>>;

TEST(VectorTextPencil, runs_are_kept_only_when_they_add_up_to_the_text) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Scales belong to runs by position, so dropping the empty run drops its scale too, and "de"
  // gets 0.5 and becomes 20 * 0.5 = 10. With one scale for two runs just "abc" is left, which no
  // longer spells "abcde", so the runs are discarded and the text is written as one plain piece.
  struct Case {
    const char* what;
    std::vector<std::string> runs;
    std::vector<double> scales;
    Pieces want;
  } cases[] = {
      {"an empty run is dropped", {"abc", "", "de"}, {2, 1, 0.5}, {{"abc", "40"}, {"de", "10"}}},
      {"fewer scales than runs cut the runs short", {"abc", "de"}, {2}, {{"abcde", ""}}},
      {"no runs", {}, {}, {{"abcde", ""}}},
      {"runs that spell another text", {"abc", "dx"}, {2, 2}, {{"abcde", ""}}},
      {"zero, negative, infinite and NaN scales count as 1",
       {"a", "b", "c", "d", "e"}, {0, -2, inf, nan, 0.5}, {{"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}, {"e", "10"}}},
  };
  for (const Case& c : cases) {
    PencilFixture f;
    const std::optional<std::string> nid = f.write("abcde", c.runs, c.scales);
    ASSERT_TRUE(nid) << c.what;
    // An empty size means that the piece inherits the size of the text, which is also what a scale
    // counted as 1 looks like.
    EXPECT_EQ(f.pieces(*nid), c.want) << c.what;
  }
}

TEST(VectorTextPencil, run_fills_are_trimmed_and_blank_ones_are_none_of_their_own) {
  PencilFixture f;
  // The scales are 1, so a fill is the sole reason a run could become an element. The second fill
  // is just white space and the third is absent.
  const std::optional<std::string> nid =
      f.write("abc", {"a", "b", "c"}, {1, 1, 1}, {std::string(" #ff0000\n"), std::string(" \t"), std::nullopt});
  ASSERT_TRUE(nid);
  const svgscene::Node* path = f.on_path(*nid);
  ASSERT_NE(path, nullptr);
  // Neighbouring plain runs stay separate nodes, so there are three children and not two.
  ASSERT_EQ(path->children.size(), 3u);
  EXPECT_EQ(path->children[0].attr("fill"), "#ff0000");
  EXPECT_EQ(path->children[1].type, svgscene::NodeType::text);
  EXPECT_EQ(path->children[2].type, svgscene::NodeType::text);
}

TEST(VectorTextPencil, the_fill_falls_back_to_the_current_text_fill_and_none_to_black) {
  // The last row fixes the order of the rules: the fallback to the current fill comes first and
  // the change of "none" to black second, so a current fill of "none" ends up black too.
  struct Case {
    const char* what;
    std::optional<std::string> current;
    std::optional<std::string_view> fill;
    const char* want;
  } cases[] = {
      {"a given fill is trimmed", std::nullopt, " #00ff00 ", "#00ff00"},
      {"no fill takes the current text fill", "#123456", std::nullopt, "#123456"},
      {"a blank fill takes the current text fill", "#123456", " \r\n", "#123456"},
      {"a fill of none is black", "#123456", "none", "#000000"},
      {"a current fill of none is black", "none", std::nullopt, "#000000"},
  };
  for (const Case& c : cases) {
    PencilFixture f;
    // A row without a current fill leaves the model's setting untouched.
    if (c.current) f.model.setCurrentTextPaint(*c.current, std::nullopt);
    const std::optional<std::string> nid = f.write("abc", {"abc"}, {1}, {}, c.fill);
    ASSERT_TRUE(nid) << c.what;
    EXPECT_EQ(f.by_nid(*nid)->attr("fill"), c.want) << c.what;
  }
}

TEST(VectorTextPencil, sizes_fall_back_to_24_and_what_is_not_finite_or_empty_is_refused_untouched) {
  // Zero and negative sizes are replaced, whereas the infinite size further down makes the command
  // refuse.
  for (const double size : {0.0, -3.0}) {
    PencilFixture f;
    const std::optional<std::string> nid = f.write("abc", {"abc"}, {1}, {}, std::nullopt, size);
    ASSERT_TRUE(nid);
    EXPECT_EQ(f.by_nid(*nid)->attr("font-size"), "24");
  }
  const double inf = std::numeric_limits<double>::infinity();
  PencilFixture f;
  const std::string before = *f.model.serializeMaster();
  // The count is taken before the attempts, so the check does not depend on how many steps the
  // fixture starts with.
  const std::size_t steps = f.model.undoStackLabels().size();
  EXPECT_FALSE(f.write("abc", {"abc"}, {1}, {}, std::nullopt, inf));
  EXPECT_FALSE(f.write("abc", {"abc"}, {1}, {}, std::nullopt, 20, inf));
  EXPECT_FALSE(f.write("", {}, {}));
  // This calls the facade directly, because the write helper always passes the same valid stroke
  // and could not test an empty one.
  EXPECT_FALSE(f.model.text().textPencilStroke("", "abc", {"abc"}, {1}, {}, "", 20, 0, std::nullopt, std::nullopt));
  EXPECT_EQ(*f.model.serializeMaster(), before);
  EXPECT_EQ(f.model.undoStackLabels().size(), steps);
}

TEST(VectorTextPencil, one_step_writes_the_path_and_its_text_and_undo_takes_both) {
  PencilFixture f;
  const std::string before = *f.model.serializeMaster();
  const std::size_t steps = f.model.undoStackLabels().size();
  // An empty family is passed directly here, since the helper names a font, and the result must
  // show the default family.
  const std::optional<std::string> nid =
      f.model.text().textPencilStroke(kStroke, "abc", {"abc"}, {1}, {}, "", 20, 1.5, std::nullopt, std::nullopt);
  ASSERT_TRUE(nid);
  const svgscene::Node* text = f.by_nid(*nid);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->attr("font-family"), "Helvetica");
  EXPECT_EQ(text->attr("letter-spacing"), "1.5");
  const svgscene::Node* path = f.on_path(*nid);
  ASSERT_NE(path, nullptr);
  const std::string href = path->href();
  // The reference has to hold more than the "#" before its first character is cut off to get the
  // id of the carrier path.
  ASSERT_GT(href.size(), 1u);
  const svgscene::Node* carrier = svgscene::find_element_by_id(f.scene().root, href.substr(1));
  ASSERT_NE(carrier, nullptr);
  EXPECT_EQ(carrier->attr("d"), kStroke);
  // The carrier is a guide for the letters, so it must not draw a stroke of its own.
  EXPECT_EQ(carrier->attr("stroke"), "none");
  const std::vector<std::string> labels = f.model.undoStackLabels();
  ASSERT_EQ(labels.size(), steps + 1);
  EXPECT_EQ(labels.back(), "Text Pencil");
  // A single undo has to remove the carrier path together with the text, or the document would not
  // match the one before.
  ASSERT_TRUE(f.model.undo());
  EXPECT_EQ(*f.model.serializeMaster(), before);
}

}  // namespace

}  // namespace skiabridge
