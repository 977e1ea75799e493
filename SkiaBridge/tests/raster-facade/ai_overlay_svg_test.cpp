// The AI's SVG put into a raster document's paths overlay: added or swapped
// in as one History step that undo takes back whole, with style sheets
// turned into attributes, and nothing changed for text without elements.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/main_queue.h"
#include "raster-engine/paths/path_records.h"
#include "raster-engine/tests/document_state.h"

namespace skiabridge {

namespace {

using photodoc::testing::DocumentState;

class AIOverlaySVGTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(40, 30, 72, 3, 1, 0xFFFFFF, &error)) << error;
  }
  void TearDown() override { platform::drain_main_queue(); }
  std::string state() const { return DocumentState::of(*model_->divuzDocument()); }
  const std::string& paths() const { return model_->divuzDocument()->paths_svg; }
  std::size_t steps() const { return model_->historyLabels().size(); }

  std::shared_ptr<WexoDivuzModel> model_;
};

TEST_F(AIOverlaySVGTest, insert_and_replace_are_one_step_each_that_undo_takes_back) {
  ASSERT_FALSE(model_->pathsJob().createPathWithData("M1,1L9,1L9,9z", "saved", "Kept", "New Path").empty());
  const std::string start = state();
  const std::size_t before = steps();

  ASSERT_TRUE(model_->pathsJob().applyAISVG("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect id=\"r\" width=\"5\" height=\"5\"/>"
                                 "<circle r=\"3\"/></svg>",
                                 false, "AI: Insert"));
  EXPECT_EQ(steps(), before + 1);
  EXPECT_EQ(model_->undoLabel(), "AI: Insert");
  EXPECT_NE(paths().find("Kept"), std::string::npos);
  EXPECT_NE(paths().find("<rect"), std::string::npos);
  EXPECT_NE(paths().find("<circle"), std::string::npos);
  const std::string inserted = state();

  ASSERT_TRUE(model_->pathsJob().applyAISVG("<g><path d=\"M0,0L4,4\"/></g>", true, ""));
  EXPECT_EQ(steps(), before + 2);
  EXPECT_EQ(model_->undoLabel(), "AI");
  EXPECT_EQ(paths().find("Kept"), std::string::npos);
  EXPECT_EQ(paths().find("<rect"), std::string::npos);
  EXPECT_NE(paths().find("<g><path d=\"M0,0L4,4\"/></g>"), std::string::npos);

  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(state(), inserted);
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(state(), start);
}

TEST_F(AIOverlaySVGTest, style_sheets_become_attributes_and_text_without_elements_changes_nothing) {
  ASSERT_TRUE(model_->pathsJob().applyAISVG("<svg><style>.a{fill:#00ff00}</style><rect class=\"a\" width=\"2\" height=\"2\"/></svg>",
                                 false, "AI: Insert"));
  EXPECT_NE(paths().find("fill=\"#00ff00\""), std::string::npos) << paths();
  const std::string start = state();
  const std::size_t before = steps();
  for (const char* nothing : {"", "<svg xmlns=\"http://www.w3.org/2000/svg\">  </svg>", "just prose", "<!-- a -->"}) {
    EXPECT_FALSE(model_->pathsJob().applyAISVG(nothing, false, "AI")) << nothing;
    EXPECT_FALSE(model_->pathsJob().applyAISVG(nothing, true, "AI")) << nothing;
  }
  EXPECT_EQ(state(), start);
  EXPECT_EQ(steps(), before);
}

TEST(AIOverlaySVGWithoutDocument, nothing_is_applied) {
  platform::mark_main_thread();
  std::shared_ptr<WexoDivuzModel> model = WexoDivuzModel::create();
  EXPECT_FALSE(model->pathsJob().applyAISVG("<svg><rect width=\"1\" height=\"1\"/></svg>", false, "AI"));
}

}  // namespace

}  // namespace skiabridge
