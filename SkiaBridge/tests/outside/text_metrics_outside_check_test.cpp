// The caret stops of a text being edited against HarfBuzz's own shaping
// (hb-shape): every stop lies where hb-shape's advances put the start of
// its character, kerning included. Skips only when the program or the font
// is absent.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SkiaBridge/canvas-tools/text_metrics.h"
#include "testing/programs.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/text/text_editor.h"
#include "vector-engine/text/text_engine.h"

namespace skiabridge {

namespace {

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace

TEST(TextMetricsOutside, caret_stops_equal_hb_shape_s_advances) {
  if (!korvi::testing::program_on_path("hb-shape")) GTEST_SKIP() << "hb-shape is not installed";
  if (!std::filesystem::exists(kDejaVuSans)) GTEST_SKIP() << kDejaVuSans << " is not installed";
  svgscene::TextEngine engine;
  ASSERT_TRUE(engine.ready());
  // Kerned pairs (AV, To, Wa) and an accented letter of two bytes.
  const std::vector<std::string> texts = {"AVATAR Today", "Wave caf\xC3\xA9 To", "Hello"};
  for (const std::string& content : texts) {
    SCOPED_TRACE(content);
    svgscene::Scene scene(svgscene::parse_svg(
        "<svg xmlns='http://www.w3.org/2000/svg'><text id='t' x='12' y='40' font-family='DejaVu Sans' "
        "font-size='21'>" +
        content + "</text></svg>"));
    const svgscene::Node* node = svgscene::find_element_by_id(scene.root, "t");
    ASSERT_NE(node, nullptr);
    svgscene::TextEditor editor(scene, node->id);
    TextEditMetrics m;
    TextEditMetrics::resolveTextFontFor(&scene, node->id, m.teFont, m.teAnchor);
    m.teElemX = 12;
    m.teElemY = 40;
    m.rebuildTextMetrics(&scene, &editor, engine);

    std::string json;
    std::string error;
    // In font units (2048 to the em), clusters as byte offsets.
    ASSERT_TRUE(korvi::testing::run_program_output({"hb-shape", "--font-size=2048", "--utf8-clusters",
                                                    "--output-format=json", kDejaVuSans, content},
                                                   &json, {}, &error))
        << error;
    // hb-shape's pen position at the start of each cluster (byte offset).
    std::vector<std::pair<std::size_t, double>> starts;
    double pen = 12;
    for (const nlohmann::json& glyph : nlohmann::json::parse(json)) {
      const std::size_t cluster = glyph["cl"].get<std::size_t>();
      if (starts.empty() || starts.back().first != cluster) starts.push_back({cluster, pen});
      pen += glyph["ax"].get<double>() * 21 / 2048;
    }
    const std::vector<double>& stops = m.teMetrics.stops;
    ASSERT_EQ(stops.size(), m.teGraphemeBytes.size());
    std::size_t compared = 0;
    for (const auto& [byte, x] : starts) {
      for (std::size_t i = 0; i < m.teGraphemeBytes.size(); ++i) {
        if (m.teGraphemeBytes[i] != byte) continue;
        EXPECT_NEAR(stops[i], x, 0.01) << "at byte " << byte;
        ++compared;
      }
    }
    EXPECT_EQ(compared, starts.size());
    EXPECT_NEAR(stops.back(), pen, 0.01);
  }
}

}  // namespace skiabridge
