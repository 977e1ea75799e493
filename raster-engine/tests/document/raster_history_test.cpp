/*
 * Drives the undo history with fake changes whose effect shows in the document's dpi: it starts at
 * 1 and a stored step adds 1, so dpi tells which steps are applied. position counts the applied
 * steps, and the steps after it can be redone. saved_position marks the saved state, or is -1 once
 * that state cannot be reached. The fixture's observer collects the notices, so tests can check
 * how often and with what dirty areas the history reports. The last tests fold the steps made
 * since mark_run into one with close_run, or take them back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "raster-engine/history/raster_history.h"
#include "raster-engine/tests/history_test_support.h"

namespace photodoc {
namespace {

using testing::FakeChange;
using testing::store_step;

struct Notice {
  HistoryEvent event;
  DirtyList dirty;
};

// A document whose dpi records the steps.
struct HistoryFixture : ::testing::Test {
  std::unique_ptr<DivuzDocument> doc = DivuzDocument::create(Mode::RGB, 2, 2, false, 1);
  History history;
  std::vector<Notice> notices;

  void SetUp() override {
    history.observer = [this](HistoryEvent e, const DirtyList& d) { notices.push_back({e, d}); };
  }

  FakeChange* store(std::size_t payload = 0, std::uint64_t layer = 0) {
    return store_step(history, *doc, payload, layer);
  }
};

TEST_F(HistoryFixture, a_step_without_records_is_not_stored) {
  store();
  ASSERT_TRUE(history.undo(*doc));
  notices.clear();
  history.begin("empty");
  // An empty step leaves no trace: end_step returns false, and the undone step is not cut from the
  // redo side as a stored step would cut it.
  EXPECT_FALSE(history.end_step());
  EXPECT_EQ(history.open, nullptr);
  EXPECT_EQ(history.steps.size(), 1u);  // the redo step survives
  EXPECT_TRUE(notices.empty());
  EXPECT_FALSE(history.end_step());
}

TEST_F(HistoryFixture, a_new_step_cuts_the_redo_tail) {
  struct Case {
    std::int64_t saved, expected;
  };
  // After two undos the position is 1, and the new step replaces steps 2 and 3. A save at 1
  // survives. A save at 2 does not, although the new position is also 2, because a different step
  // now leads there.
  for (const Case& c : {Case{1, 1}, Case{2, -1}, Case{3, -1}}) {
    History h;
    for (int i = 0; i < 3; ++i) store_step(h, *doc);
    h.saved_position = c.saved;
    ASSERT_TRUE(h.undo(*doc));
    ASSERT_TRUE(h.undo(*doc));
    store_step(h, *doc);
    EXPECT_EQ(h.steps.size(), 2u);
    EXPECT_EQ(h.position, 2u);
    EXPECT_EQ(h.saved_position, c.expected) << c.saved;
  }
}

TEST_F(HistoryFixture, undo_redo_labels_and_notifications) {
  EXPECT_FALSE(history.undo(*doc));
  EXPECT_FALSE(history.redo(*doc));
  store(0, 5);
  store(0, 6);
  EXPECT_EQ(history.undo_label(), "step 2");
  EXPECT_EQ(history.redo_label(), "");
  ASSERT_TRUE(history.undo(*doc));
  EXPECT_EQ(doc->dpi, 2);
  EXPECT_EQ(history.redo_label(), "step 2");
  EXPECT_EQ(history.labels(), (std::vector<std::string>{"step 1", "step 2"}));
  ASSERT_TRUE(history.redo(*doc));
  EXPECT_EQ(doc->dpi, 3);
  EXPECT_FALSE(history.redo(*doc));
  // Two stores, one undo and one redo; the three refused calls sent nothing.
  ASSERT_EQ(notices.size(), 4u);
  EXPECT_EQ(notices[0].event, HistoryEvent::Commit);
  EXPECT_EQ(notices[0].dirty.size(), 1u);
  EXPECT_EQ(notices[2].event, HistoryEvent::Undo);
  EXPECT_EQ(notices[2].dirty.size(), 2u);  // before and after
  EXPECT_EQ(notices[3].event, HistoryEvent::Redo);
}

TEST_F(HistoryFixture, jump_moves_several_steps_with_one_notice) {
  for (int i = 0; i < 3; ++i) store(0, 10 + i);
  notices.clear();
  EXPECT_FALSE(history.jump_to(*doc, 4));
  // Going to the current position succeeds without a notice, while 4 is refused because three
  // steps give positions 0 to 3.
  EXPECT_TRUE(history.jump_to(*doc, 3));
  EXPECT_TRUE(notices.empty());
  // A stale flag planted here shows that the jump works out the summary anew.
  history.summary.properties_only = true;
  ASSERT_TRUE(history.jump_to(*doc, 0));
  EXPECT_EQ(doc->dpi, 1);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].event, HistoryEvent::Jump);
  EXPECT_EQ(notices[0].dirty.size(), 6u);
  EXPECT_TRUE(history.summary.changes_pixels);
  EXPECT_FALSE(history.summary.properties_only);
  ASSERT_TRUE(history.jump_to(*doc, 2));
  EXPECT_EQ(doc->dpi, 3);
}

TEST_F(HistoryFixture, summary_follows_the_records) {
  auto record = std::make_unique<FakeChange>(1, 2);
  record->pixels = false;
  record->properties = true;
  record->translation = true;
  record->touched = {4, 5};
  history.begin("props")->add(std::move(record));
  ASSERT_TRUE(history.end_step());
  EXPECT_FALSE(history.summary.changes_pixels);
  EXPECT_TRUE(history.summary.properties_only);
  EXPECT_TRUE(history.summary.pure_translation);
  EXPECT_EQ(history.summary.touched_layers, (std::vector<std::uint64_t>{4, 5}));

  History::Step* step = history.begin("props and dirt");
  step->add(std::make_unique<FakeChange>(2, 3));
  static_cast<FakeChange*>(step->records.back().get())->properties = true;
  step->add_dirty(1, {0, 0, 1, 1});
  ASSERT_TRUE(history.end_step());
  EXPECT_FALSE(history.summary.properties_only);  // explicit dirty entries
}

TEST_F(HistoryFixture, byte_cap_keeps_the_last_undo_step_and_every_redo_step) {
  store(1000);
  history.set_max_bytes(10);
  EXPECT_EQ(history.steps.size(), 1u);
  // Both steps together exceed the cap, yet the newest undo step stays although it is over the cap
  // by itself. The dropped step takes the saved state with it, hence -1.
  store(1000);
  EXPECT_EQ(history.steps.size(), 1u);
  EXPECT_EQ(history.position, 1u);
  EXPECT_EQ(history.saved_position, -1);

  // A cap of 0 means no limit, so five steps build up. The cap of 1 then drops the two oldest,
  // leaving one undo and two redo steps: position goes from 3 to 1 and the save from 4 to 2.
  history.set_max_bytes(0);
  for (int i = 0; i < 4; ++i) store(1000);
  history.saved_position = 4;
  ASSERT_TRUE(history.undo(*doc));
  ASSERT_TRUE(history.undo(*doc));  // position 3 of 5
  history.set_max_bytes(1);
  EXPECT_EQ(history.steps.size(), 3u);
  EXPECT_EQ(history.position, 1u);
  EXPECT_EQ(history.saved_position, 2);
  EXPECT_EQ(history.footprint_bytes(), history.total_bytes());
}

TEST_F(HistoryFixture, clear_and_abort) {
  store();
  // Even a lost save point becomes 0 on clear, the position of the emptied list.
  history.saved_position = -1;
  history.clear();
  EXPECT_TRUE(history.steps.empty());
  EXPECT_EQ(history.position, 0u);
  EXPECT_EQ(history.saved_position, 0);
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.back().event, HistoryEvent::Clear);
  EXPECT_TRUE(notices.back().dirty.empty());

  const double before = doc->dpi;
  auto record = std::make_unique<FakeChange>(before, 99);
  record->dirty.push_back({3, IRect{0, 0, 2, 2}});
  // The change is already in the document when it is recorded, so the abort has to bring dpi back
  // from 99 as well as drop the step.
  record->apply(*doc);
  history.begin("aborted")->add(std::move(record));
  history.abort_step(*doc);
  EXPECT_EQ(doc->dpi, before);
  EXPECT_EQ(history.open, nullptr);
  EXPECT_EQ(notices.back().event, HistoryEvent::Rollback);
  EXPECT_EQ(notices.back().dirty.size(), 1u);
  EXPECT_TRUE(history.steps.empty());
}

TEST_F(HistoryFixture, is_hot_covers_two_steps_each_side) {
  for (int i = 0; i < 6; ++i) store();
  ASSERT_TRUE(history.jump_to(*doc, 3));
  std::vector<bool> hot;
  for (std::uint64_t i = 0; i < 6; ++i) hot.push_back(history.is_hot(i));
  // At position 3, indices 1 and 2 are the next steps to undo, 3 and 4 the next to redo.
  EXPECT_EQ(hot, (std::vector<bool>{false, true, true, true, true, false}));
}

// A nested begin is a programming error: debug builds stop on it, release
// builds refuse it with a message and keep the open step.
TEST_F(HistoryFixture, nested_begin_is_refused) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  history.begin("outer");
  std::string err;
  // Neither null nor a real step, so the null check below proves that begin returned null. It must
  // not be dereferenced.
  History::Step* inner = reinterpret_cast<History::Step*>(1);
  // In a debug build the statement runs in a child process and leaves inner here unchanged; in a
  // release build it runs in place, so its results can be checked.
  EXPECT_DEBUG_DEATH(inner = history.begin("inner", &err), "nested begin");
#ifdef NDEBUG
  EXPECT_EQ(inner, nullptr);
  EXPECT_EQ(err, "a History step is already open");
  EXPECT_EQ(history.open->label, "outer");
#else
  (void)inner;
#endif
}

// A script run's steps end as one step under the run's label, or, when the
// run failed, as none, the document back where it was.
TEST_F(HistoryFixture, a_run_keeps_its_steps_as_one_or_takes_them_all_back) {
  using Run = std::function<void(History&, DivuzDocument&)>;
  const Run three = [](History& h, DivuzDocument& d) {
    for (int i = 0; i < 3; ++i) store_step(h, d);
  };
  // The two steps made first leave dpi at 3, and a run of three takes it to 6, or to 5 if it undid
  // its last one. A failed run that stored over a redo step does not bring that step back, so only
  // step 1 remains.
  struct Case {
    const char* name;
    int undone_before;  // of the two steps made before the run
    Run run;
    bool keep;
    std::vector<std::string> labels;
    std::uint64_t position;
    double dpi;
  } cases[] = {
      {"kept", 0, three, true, {"step 1", "step 2", "Run Script: X"}, 3, 6},
      {"failed", 0, three, false, {"step 1", "step 2"}, 2, 3},
      {"failed after going back itself", 0,
       [&](History& h, DivuzDocument& d) {
         three(h, d);
         h.jump_to(d, 2);
       },
       false, {"step 1", "step 2"}, 2, 3},
      {"kept less the step it undid", 0,
       [&](History& h, DivuzDocument& d) {
         three(h, d);
         h.undo(d);
       },
       true, {"step 1", "step 2", "Run Script: X"}, 3, 5},
      {"failed after only undoing", 0, [](History& h, DivuzDocument& d) { h.undo(d); }, false,
       {"step 1", "step 2"}, 2, 3},
      {"failed over a redo step", 1, three, false, {"step 1"}, 1, 2},
      {"kept with nothing stored", 0, [](History&, DivuzDocument&) {}, true, {"step 1", "step 2"}, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = DivuzDocument::create(Mode::RGB, 2, 2, false, 1);
    History h;
    store_step(h, *d);
    store_step(h, *d);
    for (int i = 0; i < c.undone_before; ++i) ASSERT_TRUE(h.undo(*d));
    // The mark has to be taken before the run, since close_run tells from it which steps to fold
    // or take back.
    const History::RunMark mark = h.mark_run();
    c.run(h, *d);
    ASSERT_TRUE(h.close_run(*d, mark, c.keep, "Run Script: X"));
    EXPECT_EQ(h.labels(), c.labels);
    EXPECT_EQ(h.position, c.position);
    EXPECT_EQ(d->dpi, c.dpi);
    // The kept step undoes and redoes the run whole.
    if (c.keep && c.labels.size() == 3) {
      ASSERT_TRUE(h.undo(*d));
      EXPECT_EQ(d->dpi, 3);
      ASSERT_TRUE(h.redo(*d));
      EXPECT_EQ(d->dpi, c.dpi);
    }
  }
}

TEST_F(HistoryFixture, a_kept_run_keeps_a_save_made_at_its_end_and_tells_the_list_changed) {
  store();
  const History::RunMark mark = history.mark_run();
  store();
  store();
  // The save sits at the run's end. Folding steps 2 and 3 into one moves that end from position 3
  // to 2, and the save moves along.
  history.saved_position = 3;
  notices.clear();
  ASSERT_TRUE(history.close_run(*doc, mark, true, "Run Script: X"));
  EXPECT_EQ(history.saved_position, 2);
  ASSERT_EQ(notices.size(), 1u);
  // Folding alters the step list but no pixels, and the summary has to say so.
  EXPECT_TRUE(history.summary.properties_only);
  EXPECT_FALSE(history.summary.changes_pixels);
  // A save before the mark stays where it is when the run is taken back.
  history.saved_position = 1;
  const History::RunMark again = history.mark_run();
  store();
  ASSERT_TRUE(history.close_run(*doc, again, false, "Run Script: X"));
  EXPECT_EQ(history.saved_position, 1);
  EXPECT_EQ(history.steps.size(), 2u);
}

}  // namespace
}  // namespace photodoc
