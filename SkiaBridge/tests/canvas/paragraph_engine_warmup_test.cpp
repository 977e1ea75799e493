// The launch step of the paragraph engine: it fills the area reflow's engine
// slot once per process and reports which way it went.

#include <gtest/gtest.h>

#include "SkiaBridge/paragraph_engine_warmup.h"
#include "vector-engine/text/area_reflow.h"
#include "vector-engine/text/paragraph_engine.h"

namespace skiabridge {
namespace {

TEST(ParagraphEngineWarmup, installs_the_engine_once_and_reports_it) {
  svgscene::remove_paragraph_engine();
  ASSERT_FALSE(svgscene::has_area_paragraph_engine());
  ASSERT_TRUE(svgscene::paragraph_engine_available()) << "fontconfig finds no fonts here";
  const std::string& report = wexo_paragraph_engine_warmup();
  EXPECT_EQ(report,
            "[Wexo-1314] Area-text Paragraph engine (skparagraph) available; used only by boxes carrying "
            "data-wexo-para-engine=\"skia\".");
  EXPECT_TRUE(svgscene::has_area_paragraph_engine());

  // A second launch step in the same process neither installs nor logs again.
  svgscene::remove_paragraph_engine();
  EXPECT_EQ(&wexo_paragraph_engine_warmup(), &report);
  EXPECT_FALSE(svgscene::has_area_paragraph_engine());
}

}  // namespace
}  // namespace skiabridge
