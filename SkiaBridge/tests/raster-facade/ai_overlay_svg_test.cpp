// The AI's SVG put into a raster document's paths overlay: added or swapped
// in as one History step that undo takes back whole, with style sheets
// turned into attributes, and nothing changed for text without elements.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/ai_svg_answer.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/main_queue.h"
#include "raster-engine/paths/path_records.h"
#include "raster-engine/tests/document_state.h"
#include "testing/temp_dir.h"

namespace skiabridge {

namespace {

using photodoc::testing::DocumentState;

// Fixture that gives a test its own model with an open 40 by 30 document, plus short accessors for
// the three things compared: the document as text, the overlay, and the history length.
class AIOverlaySVGTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(40, 30, 72, 3, 1, 0xFFFFFF, &error)) << error;
  }
  // Runs while model_ is still alive, since the fixture's members are destroyed only after
  // TearDown.
  void TearDown() override { platform::drain_main_queue(); }
  std::string state() const { return DocumentState::of(*model_->divuzDocument()); }
  // A reference into the live document, so an earlier overlay must be copied before the next edit.
  const std::string& paths() const { return model_->divuzDocument()->paths_svg; }
  std::size_t steps() const { return model_->historyLabels().size(); }

  std::shared_ptr<WexoDivuzModel> model_;
};

TEST_F(AIOverlaySVGTest, insert_and_replace_are_one_step_each_that_undo_takes_back) {
  ASSERT_FALSE(model_->pathsJob().createPathWithData("M1,1L9,1L9,9z", "saved", "Kept", "New Path").empty());
  // Taken after the path was created, because that call is setup and must not count towards the
  // steps measured below.
  const std::string start = state();
  const std::size_t before = steps();

  // With false the answer joins the existing overlay: "Kept" has to survive beside the two new
  // shapes, and both shapes together cost a single step.
  ASSERT_TRUE(model_->pathsJob().applyAISVG("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect id=\"r\" width=\"5\" height=\"5\"/>"
                                 "<circle r=\"3\"/></svg>",
                                 false, "AI: Insert"));
  EXPECT_EQ(steps(), before + 1);
  EXPECT_EQ(model_->undoLabel(), "AI: Insert");
  EXPECT_NE(paths().find("Kept"), std::string::npos);
  EXPECT_NE(paths().find("<rect"), std::string::npos);
  EXPECT_NE(paths().find("<circle"), std::string::npos);
  const std::string inserted = state();

  // With true the answer takes the place of the overlay. The empty label also checks the fallback,
  // which names the step "AI".
  ASSERT_TRUE(model_->pathsJob().applyAISVG("<g><path d=\"M0,0L4,4\"/></g>", true, ""));
  EXPECT_EQ(steps(), before + 2);
  EXPECT_EQ(model_->undoLabel(), "AI");
  EXPECT_EQ(paths().find("Kept"), std::string::npos);
  EXPECT_EQ(paths().find("<rect"), std::string::npos);
  EXPECT_NE(paths().find("<g><path d=\"M0,0L4,4\"/></g>"), std::string::npos);

  // Undone in reverse order: the first undo must bring back both "Kept" and the inserted shapes,
  // the second only the starting overlay.
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(state(), inserted);
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(state(), start);
}

TEST_F(AIOverlaySVGTest, style_sheets_become_attributes_and_text_without_elements_changes_nothing) {
  ASSERT_TRUE(model_->pathsJob().applyAISVG("<svg><style>.a{fill:#00ff00}</style><rect class=\"a\" width=\"2\" height=\"2\"/></svg>",
                                 false, "AI: Insert"));
  // The rule reaches the rect through its class, so finding the colour as a fill attribute shows
  // that the sheet was resolved onto the element.
  EXPECT_NE(paths().find("fill=\"#00ff00\""), std::string::npos) << paths();
  const std::string start = state();
  const std::size_t before = steps();
  // Empty text, a root holding only spaces, plain prose and a lone comment: none of them contains
  // an element to draw.
  for (const char* nothing : {"", "<svg xmlns=\"http://www.w3.org/2000/svg\">  </svg>", "just prose", "<!-- a -->"}) {
    EXPECT_FALSE(model_->pathsJob().applyAISVG(nothing, false, "AI")) << nothing;
    // Replacing matters most here, since accepting an empty answer would wipe the overlay.
    EXPECT_FALSE(model_->pathsJob().applyAISVG(nothing, true, "AI")) << nothing;
  }
  EXPECT_EQ(state(), start);
  EXPECT_EQ(steps(), before);
}

TEST_F(AIOverlaySVGTest, an_answer_makes_no_clipping_path_or_mask_clashes_no_id_and_is_bounded) {
  ASSERT_FALSE(model_->pathsJob().createPathWithData("M1,1L9,1L9,9z", "saved", "Kept", "New Path").empty());
  const std::vector<photodoc::PathRecord> before = photodoc::parse_paths_scene(paths());
  ASSERT_EQ(before.size(), 1u);
  // The document's own id is reused in the answer to force a clash with it; the two "m" paths
  // clash with each other.
  const std::string kept_id = before[0].id;
  const std::string answer = "<svg xmlns=\"http://www.w3.org/2000/svg\">"
                             "<path id=\"" + kept_id + "\" data-bq-name=\"Clip\" data-bq-kind=\"clipping\" d=\"M0,0L5,5\"/>"
                             "<path id=\"m\" data-bq-name=\"Mask\" data-bq-kind=\"vectorMask:7\" d=\"M0,0L6,6\"/>"
                             "<path id=\"m\" data-bq-name=\"Twin\" data-bq-kind=\"saved\" d=\"M0,0L7,7\"/></svg>";
  ASSERT_TRUE(model_->pathsJob().applyAISVG(answer, false, "AI"));
  const std::vector<photodoc::PathRecord> after = photodoc::parse_paths_scene(paths());
  // One path from before plus three from the answer: a clash must not drop or merge a path.
  ASSERT_EQ(after.size(), 4u) << paths();
  std::set<std::string> ids;
  for (const photodoc::PathRecord& record : after) {
    EXPECT_FALSE(photodoc::is_clipping_path(record)) << record.name;
    EXPECT_FALSE(photodoc::is_vector_mask_path(record)) << record.name;
    // insert() reports false in second when the id is already in the set, which catches
    // duplicates.
    EXPECT_TRUE(ids.insert(record.id).second) << "id " << record.id << " twice";
  }
  EXPECT_EQ(after[0].id, kept_id) << "the document's own path keeps its id";
  // This is the path that arrived as "clipping"; it is kept but demoted to an ordinary saved path.
  EXPECT_EQ(after[1].kind, "saved");
  EXPECT_EQ(model_->divuzDocument()->clipping_path, "");

  const std::size_t steps_before = steps();
  // The padding alone uses up the limit, so the surrounding markup pushes the text over it
  // whatever the constant is.
  const std::string huge = "<svg><path d=\"M0,0" + std::string(kMaxAISVGBytes, ' ') + "\"/></svg>";
  EXPECT_FALSE(model_->pathsJob().applyAISVG(huge, false, "AI"));
  EXPECT_EQ(steps(), steps_before);
}

TEST_F(AIOverlaySVGTest, the_context_stays_well_formed_after_hostile_answers) {
  // The shell's exit status tells whether the tool exists; without it the test is skipped, not
  // failed.
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
  // Escaped text with an event handler, repeated nested ids with CDATA, an unclosed element, and
  // mismatched or cut-off tags. The model is shared by the rounds, so what one answer leaves
  // behind is still there for the next.
  for (const char* hostile : {
           "<svg><text id=\"t\">a &amp; b &lt;c&gt; \"q\"</text><path d=\"M0,0\" onload=\"x()\"/></svg>",
           "<svg><g id=\"g\"><g><g><path id=\"g\" d=\"M1,1\"/></g></g></g><![CDATA[ <x> ]]></svg>",
           "<svg><path d=\"M0,0\" data-bq-name=\"&#x1F600; &apos;\"/><unclosed></svg>",
           "<svg><script>alert(1)</script><g></x><rect width=\"1\" height=\"1\"/></g><rect </svg>",
       }) {
    // The result is ignored on purpose: the context has to be well formed whether the answer was
    // taken or refused.
    model_->pathsJob().applyAISVG(hostile, false, "AI");
    const std::string context = model_->pathsJob().aiContextSVG();
    korvi::testing::TempDir dir;
    const std::filesystem::path file = dir / "context.svg";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before xmllint reads it.
    std::ofstream(file, std::ios::binary) << context;
    const std::string command = "xmllint --noout '" + file.string() + "' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << hostile << "\n" << context;
    EXPECT_EQ(context.find("onload"), std::string::npos);
  }
}

// Uses no fixture, because the fixture would open a document; the main thread therefore has to be
// marked here.
TEST(AIOverlaySVGWithoutDocument, nothing_is_applied) {
  platform::mark_main_thread();
  std::shared_ptr<WexoDivuzModel> model = WexoDivuzModel::create();
  EXPECT_FALSE(model->pathsJob().applyAISVG("<svg><rect width=\"1\" height=\"1\"/></svg>", false, "AI"));
}

}  // namespace

}  // namespace skiabridge
