// The vector facade's brushes checked from outside: definition texts are
// what `jq -S -c` writes for the same object, and a document brushed
// through the facade draws in rsvg-convert as its Expand does.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/brushes.h"
#include "SkiaBridge/vector-facade/structure.h"
#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/tests/rsvg_compare.h"

namespace skiabridge {

namespace {

// Leaves the filter's result as jq prints it: -S sorts the keys of nested objects too and -c drops
// the whitespace between tokens. The input goes through in.json, which a later call with the same
// folder overwrites. Failures are recorded with EXPECT because the function returns a value, so a
// caller goes on with whatever text was read.
std::string run_jq(const std::string& filter, const std::string& json, const std::filesystem::path& folder) {
  const auto file = folder / "in.json";
  EXPECT_TRUE(platform::write_file_atomically(file, json));
  std::string out;
  std::string error;
  EXPECT_TRUE(korvi::testing::run_program_output({"jq", "-S", "-c", filter, file.string()}, &out, {}, &error))
      << error << json;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST(VectorBrushesOutsideCheck, definition_text_is_what_jq_writes_sorted_and_compact) {
  if (!korvi::testing::program_on_path("jq")) GTEST_SKIP() << "jq is not installed";
  korvi::testing::TempDir dir;
  svgscene::Rect box;
  // The two corners give x = -1.5, y = 2, w = 18.5 + 1.5 = 20 and h = 12.25 - 2 = 10.25. The jq
  // filter below repeats these four numbers by hand, so change both together.
  box.add_point(-1.5, 2);
  box.add_point(18.5, 12.25);
  // The inputs spell numbers in ways a writer has to normalise (2.50, 1e2, 2.0, 1e-7), nest an
  // object inside an array, and hold a non-ASCII letter and markup characters inside strings.
  const char* inputs[] = {
      R"({"markup":"<path d='M0 0h10'/>","id":"leaf","spacing":2.50,"scale":1e2,"x":0,"w":3})",
      R"({"z":{"b":[1,2.0,{"d":0.1,"c":"é"}],"a":null},"markup":"<g>&amp;</g>","follow":true,"count":-7})",
      R"({"markup":"x","fade_start":0.333333333333,"seed":4294967295,"h":1e-7})",
  };
  for (const char* input : inputs) {
    const std::string ours = wexo_brush_def_json(input, box);
    // The filter assigns the box over keys the input may already have: x 0 and w 3 in the first
    // input and h 1e-7 in the third have to give way to the box's values.
    EXPECT_EQ(ours, run_jq(".x=-1.5|.y=2|.w=20|.h=10.25", input, dir.path())) << input;
  }
}

TEST(VectorBrushesOutsideCheck, a_brushed_document_draws_as_its_expansion) {
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  if (!korvi::testing::program_on_path("compare")) GTEST_SKIP() << "ImageMagick's compare is not installed";
  WexoSkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG(
      R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="200" height="120">)~"
      R"~(<defs><symbol id="star" viewBox="0 0 20 20"><path d="M10 0L13 7L20 7L14 12L16 20L10 15L4 20L6 12L0 7L7 7Z"/></symbol></defs>)~"
      R"~(<rect width="200" height="120" fill="#fff"/><g><title>Layer 1</title>)~"
      R"~(<path data-wexo-nid="1" d="M20 60C60 10 140 110 180 60" stroke="#c00" fill="none"/>)~"
      R"~(<ellipse data-wexo-nid="2" cx="100" cy="95" rx="60" ry="15" fill="#06c" transform="rotate(5 100 95)"/></g></svg>)~"));
  const std::optional<std::vector<std::string>> groups = model.brushes().applyBrushToSelection(
      {"1", "2"}, R"({"id":"stars","markup":"<use xlink:href='#star' width='10' height='10'/>","w":10,"h":10,)"
                  R"("spacing":12,"scale_jitter":30,"rot_style":"vibrate","rot_jitter":40,"seed":3})");
  ASSERT_TRUE(groups);
  ASSERT_EQ(groups->size(), 2u);
  // Saved between brushing and expanding, because expandSelection changes this same model and the
  // brushed state could not be read afterwards.
  const std::string before = *model.serializeMasterForSave();
  ASSERT_EQ(model.structure().expandSelection(*groups, false).size(), 2u);
  const std::string after = *model.serializeMasterForSave();
  // An Expand that changed nothing would draw identically, so the pixel comparison alone would
  // accept it. The missing use elements show that the symbol instances were replaced.
  EXPECT_EQ(after.find("<use"), std::string::npos);

  korvi::testing::TempDir dir;
  EXPECT_EQ(svgscene::testing::rsvg_differing_pixels(dir.path(), "brushed", before, after), 0);
}

}  // namespace
}  // namespace skiabridge
