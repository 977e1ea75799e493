// The shaper's kept lines: after any edit, and from several threads at once,
// a line shapes to exactly what a shaper that kept nothing gives; the memo
// keeps its bound.
#include "vector-engine/text/shaped_line_memo.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "vector-engine/tests/text_support.h"
#include "vector-engine/text/run_handlers.h"

namespace svgscene {
namespace {

using testing::font_of;
using testing::shared_engine;

// Every glyph with its run's typeface, level and advance.
struct Glyphs {
  std::vector<std::uint16_t> ids;
  // Places in the source text; an edit early in the line shifts them, so a stale replay would show
  // here.
  std::vector<std::uint32_t> clusters;
  std::vector<Point> positions;
  // Compared by identity and not dereferenced, so two shapers agree only if they hand out the same
  // typeface objects.
  std::vector<const Typeface*> faces;
  // One entry for each reported run, not for each glyph, so differing run boundaries can show too.
  std::vector<std::uint8_t> levels;
  double pen = 0;
  bool operator==(const Glyphs& o) const {
    // Numbers are compared without tolerance, because a replay has to equal a new shaping exactly.
    // The size check comes first: std::equal is given no end for the second list and would read
    // past a shorter one.
    return ids == o.ids && clusters == o.clusters && faces == o.faces && levels == o.levels && pen == o.pen &&
           positions.size() == o.positions.size() &&
           std::equal(positions.begin(), positions.end(), o.positions.begin(),
                      [](Point a, Point b) { return a.x == b.x && a.y == b.y; });
  }
};

class Recorder : public text_runs::CollectRunHandler {
 public:
  // The start is away from zero, so a replay that ignored the handler's own start would give
  // different positions.
  Recorder() : CollectRunHandler({7, 3}) {}
  void run_info(const ShapedRunInfo& info) override { levels_.push_back(info.bidi_level); }
  Glyphs glyphs() const {
    Glyphs g;
    g.levels = levels_;
    g.pen = pen.x;
    // Runs are flattened into parallel lists, with the run's typeface repeated for each of its
    // glyphs.
    for (const text_runs::CollectedRun& run : runs) {
      for (const text_runs::CollectedGlyph& glyph : run.glyphs) {
        g.ids.push_back(glyph.glyph);
        g.clusters.push_back(glyph.cluster);
        g.positions.push_back(glyph.position);
        g.faces.push_back(run.font.typeface().get());
      }
    }
    return g;
  }

 private:
  std::vector<std::uint8_t> levels_;
};

std::vector<hb_feature_t> kerning_off(std::size_t length) {
  // The value 0 turns the feature off, from offset 0 up to the given length, so the whole line is
  // covered.
  return {{HB_TAG('k', 'e', 'r', 'n'), 0, 0, static_cast<unsigned>(length)}};
}

Glyphs shape_with(const TextShaper& shaper, const std::string& text, const Font& font,
                  const std::vector<hb_feature_t>& features = {}) {
  // A new recorder for each call means that only the shaper can carry anything from one call to
  // the next.
  Recorder r;
  shaper.shape(text, font, {}, 0, features, r);
  return r.glyphs();
}

// Words with kerning pairs, a right-to-left word, and characters the font
// lacks (they fall back), repeated past the length lines are kept from.
std::string story() {
  // The size counts UTF-8 bytes: one round of the phrase is 44, so the loop stops after 21 rounds,
  // at 924.
  std::string s;
  while (s.size() < 900) s += "AVA Type LTA \u05E9\u05DC\u05D5\u05DD fox \u4F60\u597D jumps over ";
  return s;
}

TEST(ShapedLineMemo, a_kept_line_replays_what_shaping_anew_gives_after_any_edit) {
  TextEngine& engine = shared_engine();
  if (!engine.ready()) GTEST_SKIP() << "no fonts";
  const Font font = engine.make_font(font_of("DejaVu Sans", 16));
  ASSERT_TRUE(font.typeface());
  const std::string base = story();
  struct Edit {
    const char* what;
    std::string before, after;
  };
  const Edit edits[] = {
      {"a letter typed at the start", base, "x" + base},
      {"a letter typed in the middle", base, base.substr(0, 400) + "x" + base.substr(400)},
      {"a letter typed at the end", base, base + "x"},
      {"the letter taken out again", base + "x", base},
      {"a word deleted", base, base.substr(0, 200) + base.substr(206)},
      {"a right-to-left word pasted", base, base.substr(0, 300) + "\u05D0\u05D1\u05D2 " + base.substr(300)},
      {"the same text again", base, base},
      {"shorter than what is kept", base, "AVA short"},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.what);
    const TextShaper& kept = *engine.shaper;
    shape_with(kept, e.before, font);
    // Whether this is a replay depends on the case and on what earlier cases left in the shared
    // shaper: with the same text again it is one, since the call before has just shaped it.
    const Glyphs replayed_or_new = shape_with(kept, e.after, font);
    const Glyphs again = shape_with(kept, e.after, font);
    // This shaper starts with nothing kept but uses the same font manager, so its typeface
    // pointers can be compared with those above.
    const TextShaper fresh(engine.font_mgr);
    const Glyphs full = shape_with(fresh, e.after, font);
    // Two empty results would be equal and prove nothing.
    ASSERT_FALSE(full.ids.empty());
    EXPECT_EQ(replayed_or_new, full);
    EXPECT_EQ(again, full) << "replayed from the kept line";
  }
}

TEST(ShapedLineMemo, a_line_is_replayed_only_for_the_same_font_and_features) {
  TextEngine& engine = shared_engine();
  if (!engine.ready()) GTEST_SKIP() << "no fonts";
  const std::string text = story();
  const TextShaper& kept = *engine.shaper;
  const TextShaper fresh(engine.font_mgr);
  const Font small = engine.make_font(font_of("DejaVu Sans", 16));
  const Font large = engine.make_font(font_of("DejaVu Sans", 24));
  const Font serif = engine.make_font(font_of("DejaVu Serif", 16));
  // The text is first kept at the small size, so a lookup that ignored size or typeface would
  // wrongly replay it in the next two comparisons.
  shape_with(kept, text, small);
  EXPECT_EQ(shape_with(kept, text, large), shape_with(fresh, text, large)) << "another size";
  EXPECT_EQ(shape_with(kept, text, serif), shape_with(fresh, text, serif)) << "another typeface";
  shape_with(kept, text, small);
  const Glyphs unkerned = shape_with(kept, text, small, kerning_off(text.size()));
  EXPECT_EQ(unkerned, shape_with(fresh, text, small, kerning_off(text.size())));
  // Without this the equality above could hold even if features were left out of the lookup,
  // because kerning might have made no difference.
  EXPECT_FALSE(unkerned == shape_with(fresh, text, small)) << "kerning shows in AVA, so the features count";
}

TEST(ShapedLineMemo, keeps_its_bound_and_lets_the_least_recent_lines_go) {
  ShapedLineMemo memo;
  // Counts the calls to the shaping function, which are the requests the memo could not answer.
  int shaped = 0;
  const ShapedLineMemo::ShapeFn shape = [&] {
    ++shaped;
    return std::make_shared<const ShapedLine>();
  };
  const Font font;
  // The padding brings each line to the length from which lines are kept, and the number makes it
  // distinct.
  const auto line = [](std::size_t i) { return std::string(ShapedLineMemo::kMinBytes, 'a') + std::to_string(i); };
  const std::size_t count = ShapedLineMemo::kMaxLines + 10;
  for (std::size_t i = 0; i < count; ++i) memo.get_or_shape(line(i), font, {}, 0, {}, shape);
  EXPECT_EQ(shaped, static_cast<int>(count));
  EXPECT_EQ(memo.size(), ShapedLineMemo::kMaxLines);
  memo.get_or_shape(line(count - 1), font, {}, 0, {}, shape);
  EXPECT_EQ(shaped, static_cast<int>(count)) << "a recent line is replayed";
  memo.get_or_shape(line(0), font, {}, 0, {}, shape);
  EXPECT_EQ(shaped, static_cast<int>(count) + 1) << "the oldest went";
  memo.get_or_shape("short", font, {}, 0, {}, shape);
  memo.get_or_shape("short", font, {}, 0, {}, shape);
  EXPECT_EQ(shaped, static_cast<int>(count) + 3) << "short lines are always shaped";
  memo.get_or_shape(line(1), font, {}, 0, {}, [] { return std::shared_ptr<const ShapedLine>(); });
  EXPECT_EQ(memo.get_or_shape(line(1), font, {}, 0, {}, shape) != nullptr, true) << "a failed shaping is not kept";
}

TEST(ShapedLineMemo, threads_asking_for_one_new_line_at_once_all_get_it) {
  TextEngine& engine = shared_engine();
  if (!engine.ready()) GTEST_SKIP() << "no fonts";
  const Font font = engine.make_font(font_of("DejaVu Sans", 16));
  const TextShaper fresh(engine.font_mgr);
  for (int round = 0; round < 4; ++round) {
    // The round number in front makes the text new, so no earlier round can have left it in the
    // memo.
    const std::string text = std::to_string(round) + story();
    const Glyphs expected = shape_with(fresh, text, font);
    // Sized before the threads start: each thread writes its own element, and the vector does not
    // move while they run.
    std::vector<Glyphs> got(8);
    std::vector<std::thread> threads;
    for (Glyphs& g : got) threads.emplace_back([&] { g = shape_with(*engine.shaper, text, font); });
    for (std::thread& t : threads) t.join();
    for (const Glyphs& g : got) EXPECT_EQ(g, expected) << "round " << round;
  }
}

}  // namespace
}  // namespace svgscene
