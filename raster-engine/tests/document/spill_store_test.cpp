/*
 * Drives the history's spilling of steps to disk against real files in a temporary folder. Tests
 * store fake changes that raise the document's dpi by one per step, then set a spill limit and a
 * resident budget, which makes the history write steps away from its position to numbered files.
 * Undo, redo and jumps read them back, and the tests compare dpi, record data, file bytes and
 * warnings. The failure tests damage or remove files, limit file size or make a record misbehave,
 * and check that a step is either kept whole or dropped, with the document left in a state it
 * really had.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/atomic_file.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/tests/history_test_support.h"
#include "testing/file_size_limit.h"
#include "testing/temp_dir.h"

namespace photodoc {
namespace {

using testing::FakeChange;
using testing::store_step;
namespace fs = std::filesystem;

std::string file_bytes(const fs::path& path) {
  std::string bytes;
  EXPECT_TRUE(platform::read_file(path, &bytes));
  return bytes;
}

using korvi::testing::FileSizeLimit;

// The folder is declared before the history, so it is destroyed after it and the history can still
// delete its files there.
struct SpillFixture : ::testing::Test {
  korvi::testing::TempDir dir;
  std::unique_ptr<DivuzDocument> doc = DivuzDocument::create(Mode::RGB, 2, 2, false, 1);
  History history;
  std::vector<std::string> warnings;

  void SetUp() override {
    history.warning_sink = [this](const std::string& w) { warnings.push_back(w); };
    history.set_spill_directory(dir.path().string());
  }

  // From now on every step that is not hot spills.
  void spill_eagerly() {
    // A limit of 0 lets even the smallest payload qualify, and a budget of 1 byte is exceeded by
    // whatever is stored. The budget must not be 0, which the tests below use to keep steps
    // resident.
    history.set_spill_limit(0);
    history.set_resident_budget(1);
  }

  std::vector<bool> spilled_steps() const {
    std::vector<bool> out;
    for (const auto& step : history.steps) out.push_back(!step->spill_path.empty());
    return out;
  }

  std::string path(int n) const { return (dir.path() / ("step-" + std::to_string(n) + ".bin")).string(); }

  // Undoes step by step, checking each undo really restores its state.
  void undo_all_checked() {
    // A stored step raised dpi by one, so undoing it must lower dpi by one. A failed assertion
    // here leaves this helper, not the test that called it.
    while (history.position > 0) {
      const double expected = doc->dpi - 1;
      ASSERT_TRUE(history.undo(*doc));
      ASSERT_EQ(doc->dpi, expected);
    }
  }
};

TEST_F(SpillFixture, first_file_layout) {
  FakeChange* first = store_step(history, *doc, 4);
  // Known bytes are put in before anything spills, so the file can be compared literally;
  // `original` follows them for the check after undo.
  first->data = {7, 0, 0, 0};
  first->original = first->data;
  for (int i = 0; i < 3; ++i) store_step(history, *doc, 8);
  spill_eagerly();
  // The position is 4, so the two steps just behind it stay resident and the two older ones go to
  // disk.
  EXPECT_EQ(spilled_steps(), (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(history.steps[0]->spill_path, path(1));
  // The explicit length of 20 keeps the zero bytes in the string: 8 bytes of file header, an
  // 8-byte record length of 4, and the 4 data bytes.
  EXPECT_EQ(file_bytes(path(1)), std::string("PHSP\x01\0\0\0\x04\0\0\0\0\0\0\0\x07\0\0\0", 20));
  struct stat st {};
  ASSERT_EQ(::stat(path(1).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(history.spilled_step_count(), 2u);
  // Only payload is counted, 4 + 8 bytes, not the headers and lengths in the files.
  EXPECT_EQ(history.spilled_bytes(), 12u);
  EXPECT_EQ(history.steps[0]->spilled_bytes, 4u);

  undo_all_checked();
  EXPECT_EQ(first->data, first->original);
  EXPECT_TRUE(history.steps[0]->spill_path.empty());
  EXPECT_FALSE(fs::exists(path(1)));
  EXPECT_EQ(spilled_steps(), (std::vector<bool>{false, false, true, true}));  // far redo steps now
  EXPECT_TRUE(warnings.empty());
}

// Two steps behind the position and two ahead of it stay resident. At position 2 those are indices
// 0 to 3, so 4 and 5 spill; at position 5 they are 3 to 5, as there is just one step ahead, and 0
// to 2 spill.
TEST_F(SpillFixture, policy_spares_the_steps_around_the_position) {
  struct Case {
    std::uint64_t position;
    std::vector<bool> spilled;
  };
  for (const Case& c : {Case{2, {false, false, false, false, true, true}},
                        Case{5, {true, true, true, false, false, false}},
                        Case{6, {true, true, true, true, false, false}}}) {
    // A new history numbers its files from 1 again, in the same folder. That works because the
    // previous one deleted its files when its pass of the loop ended.
    History h;
    h.warning_sink = history.warning_sink;
    for (int i = 0; i < 6; ++i) store_step(h, *doc, 100);
    // The jump comes before the folder and the budget are set, so the spill decision is made once,
    // at the final position.
    ASSERT_TRUE(h.jump_to(*doc, c.position));
    h.set_spill_directory(dir.path().string());
    h.set_spill_limit(0);
    h.set_resident_budget(1);
    std::vector<bool> spilled;
    for (const auto& step : h.steps) spilled.push_back(!step->spill_path.empty());
    EXPECT_EQ(spilled, c.spilled) << c.position;
  }
  EXPECT_TRUE(warnings.empty());
}

// Notes the history's resident cost whenever it is applied or unapplied.
class CostProbe : public FakeChange {
 public:
  // `history` and `peak` are kept as references, so both must outlive the last apply or unapply of
  // the record.
  CostProbe(double before, double after, std::size_t payload, const History& history, std::uint64_t& peak)
      : FakeChange(before, after, payload), history_(history), peak_(peak) {}
  void apply(DivuzDocument& document) override {
    FakeChange::apply(document);
    // The cost is sampled in the middle of a jump, where a step has just been read back and
    // crossed ones may not have been written out yet.
    peak_ = std::max(peak_, history_.total_bytes());
  }
  void unapply(DivuzDocument& document) override {
    FakeChange::unapply(document);
    peak_ = std::max(peak_, history_.total_bytes());
  }

 private:
  const History& history_;
  std::uint64_t& peak_;
};

TEST_F(SpillFixture, a_jump_across_spilled_steps_keeps_the_budget_on_the_way) {
  constexpr std::uint64_t kPayload = 10000;
  constexpr std::uint64_t kBudget = 25000;
  std::uint64_t peak = 0;
  for (int i = 0; i < 20; ++i) {
    const double from = doc->dpi;
    auto record = std::make_unique<CostProbe>(from, from + 1, kPayload, history, peak);
    // The history takes records whose change is already made, so the change is applied here first.
    record->apply(*doc);
    history.begin("step")->add(std::move(record));
    ASSERT_TRUE(history.end_step());
  }
  history.set_spill_limit(0);
  // The 20 payloads make 200000 bytes, and the budget has room for two of them. At position 20 the
  // two newest steps stay, which is why two payloads are taken off below to find the fixed cost.
  history.set_resident_budget(kBudget);
  // What a spilled step still costs: its record and label.
  const std::uint64_t bookkeeping = history.total_bytes() - 2 * kPayload;
  const double top = doc->dpi;
  for (const std::uint64_t target : {std::uint64_t{0}, std::uint64_t{20}, std::uint64_t{7}}) {
    // Building the steps and the previous jump also raised the peak, so it starts again for this
    // jump.
    peak = 0;
    ASSERT_TRUE(history.jump_to(*doc, target));
    EXPECT_EQ(doc->dpi, top - static_cast<double>(20 - target));
    // Past the budget only the steps around the start and the target.
    EXPECT_LE(peak, kBudget + 4 * kPayload + bookkeeping) << "jumping to " << target;
    // At rest, two steps on either side of the target may be resident: for target 7 these are
    // indices 5 to 8.
    EXPECT_LE(history.total_bytes(), 4 * kPayload + bookkeeping);
  }
  ASSERT_TRUE(history.jump_to(*doc, 20));
  EXPECT_EQ(doc->dpi, top);
  EXPECT_TRUE(warnings.empty());
}

// A record whose saved side alternates between two payloads, as a swap of
// unequal sides does: each apply or unapply trades them.
class SwapProbe : public FakeChange {
 public:
  // The base gets no payload size; `data` is filled here instead. `original` remembers the first
  // side, which is what an unapplied record must hold.
  SwapProbe(double before, double after, std::vector<std::uint8_t> first, std::vector<std::uint8_t> second)
      : FakeChange(before, after), other(std::move(second)) {
    data = std::move(first);
    original = data;
  }
  void apply(DivuzDocument& document) override {
    FakeChange::apply(document);
    // After an apply `data` is the second side, and after an unapply the first again. A step that
    // was crossed therefore has different bytes, and perhaps a different length, from those in the
    // file it was read from.
    data.swap(other);
  }
  void unapply(DivuzDocument& document) override {
    FakeChange::unapply(document);
    data.swap(other);
  }
  std::vector<std::uint8_t> other;
};

// The file a fresh spill of `data` in `blocks` records writes.
std::string spill_file_of(const std::vector<std::uint8_t>& data, std::size_t blocks) {
  // The length is given because the header has zero bytes, which would otherwise end the literal.
  std::string out("PHSP\x01\0\0\0", 8);
  // Rounds up, so the last record takes the shorter rest: 301 bytes in 3 blocks give 101, 101 and
  // 99. With empty data the part is 0, but the loop below does not run.
  const std::size_t part = (data.size() + blocks - 1) / blocks;
  for (std::size_t at = 0; at < data.size(); at += part) {
    const std::uint64_t n = std::min(part, data.size() - at);
    out.append(reinterpret_cast<const char*>(&n), sizeof n);
    out.append(reinterpret_cast<const char*>(data.data() + at), n);
  }
  return out;
}

TEST_F(SpillFixture, a_jump_writes_crossed_steps_back_over_their_own_files_byte_for_byte) {
  struct Case {
    std::size_t first, second, blocks;
  };
  // The sides are equal, shrink, grow, or are split over three records. Writing back over a file
  // must cope with contents that become longer as well as shorter, with nothing of the old length
  // left at the end.
  for (const Case& c : {Case{300, 300, 1}, Case{300, 120, 1}, Case{120, 300, 1}, Case{301, 77, 3}}) {
    korvi::testing::TempDir folder;
    History h;
    h.warning_sink = history.warning_sink;
    h.set_spill_directory(folder.path().string());
    std::vector<SwapProbe*> probes;
    for (int i = 0; i < 8; ++i) {
      // Sizes and patterns depend on the step, so a file written for the wrong step is noticed.
      // Step 2 of the 300/120 case has sides of 302 and 124 bytes.
      std::vector<std::uint8_t> a(c.first + i), b(c.second + 2 * i);
      for (std::size_t k = 0; k < a.size(); ++k) a[k] = static_cast<std::uint8_t>(k * 13 + i);
      for (std::size_t k = 0; k < b.size(); ++k) b[k] = static_cast<std::uint8_t>(k * 7 + 100 + i);
      const double from = doc->dpi;
      auto record = std::make_unique<SwapProbe>(from, from + 1, std::move(a), std::move(b));
      record->blocks = c.blocks;
      record->apply(*doc);
      // The history owns the record; the plain pointer stays usable because no step is dropped in
      // this test.
      probes.push_back(record.get());
      h.begin("step")->add(std::move(record));
      ASSERT_TRUE(h.end_step());
    }
    const double top = doc->dpi;
    h.set_spill_limit(0);
    h.set_resident_budget(1);
    // The paths are noted before a jump, since a step that is read back and then stays resident
    // loses its path.
    std::vector<std::string> before;
    for (const auto& step : h.steps) before.push_back(step->spill_path);
    ASSERT_FALSE(before[0].empty());
    const auto where = "sizes " + std::to_string(c.first) + "/" + std::to_string(c.second);
    std::uint64_t from = h.position;
    // Goes fully back, fully forward, then to the middle, so that steps are written back after
    // both unapply and apply, and the last stop has spilled steps on both sides.
    for (const std::uint64_t target : {std::uint64_t{0}, std::uint64_t{8}, std::uint64_t{3}}) {
      ASSERT_TRUE(h.jump_to(*doc, target)) << where;
      EXPECT_EQ(doc->dpi, top - static_cast<double>(8 - target)) << where;
      std::size_t files = 0;
      for (std::size_t i = 0; i < h.steps.size(); ++i) {
        const History::Step& step = *h.steps[i];
        if (step.spill_path.empty()) continue;
        ++files;
        // A crossed step that went back to disk on the way is written over
        // the file it was read from.
        const bool crossed = i >= std::min(from, target) && i < std::max(from, target);
        // The same window as in the policy test, with 2 added to `i` instead of taken from
        // `target`, because an unsigned target of 0 or 1 would wrap around.
        const bool near_target = i + 2 >= target && i <= target + 1;
        // A step that was resident before the jump had no file to write over, so its new name is
        // not checked.
        if (crossed && !near_target && !before[i].empty())
          EXPECT_EQ(step.spill_path, before[i]) << where << " step " << i;
        // Its bytes are those a fresh spill of what it holds now writes: an
        // applied step holds the second side, an unapplied one the first.
        const bool applied = i < target;
        std::vector<std::uint8_t> expected(applied ? c.second + 2 * i : c.first + i);
        for (std::size_t k = 0; k < expected.size(); ++k)
          expected[k] = static_cast<std::uint8_t>(applied ? k * 7 + 100 + i : k * 13 + i);
        EXPECT_EQ(file_bytes(step.spill_path), spill_file_of(expected, c.blocks)) << where << " step " << i;
      }
      // One directory entry per spilled step also rules out leftover files from steps that are
      // resident again.
      EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(folder.path()), {})), files)
          << where << ": no file is left behind";
      before.clear();
      for (const auto& step : h.steps) before.push_back(step->spill_path);
      from = target;
    }
    // With a budget of 0 the steps read back from here on stay in memory. The two jumps cross them
    // all and end unapplied, so the records can be compared with their first side.
    h.set_resident_budget(0);
    ASSERT_TRUE(h.jump_to(*doc, 8));
    ASSERT_TRUE(h.jump_to(*doc, 0));
    for (std::size_t i = 0; i < probes.size(); ++i) EXPECT_EQ(probes[i]->data, probes[i]->original) << where << i;
  }
  EXPECT_TRUE(warnings.empty());
}

TEST_F(SpillFixture, cheap_steps_stay_resident) {
  for (int i = 0; i < 5; ++i) store_step(history, *doc, 100);
  // 500 bytes are far over the budget set next, yet below this limit, so no step is written. The
  // limit is set first so that it already holds when the budget takes effect.
  history.set_spill_limit(1 << 20);
  history.set_resident_budget(1);
  EXPECT_EQ(history.spilled_step_count(), 0u);
}

TEST_F(SpillFixture, a_step_with_nothing_to_spill_leaves_no_file) {
  for (int i = 0; i < 3; ++i) store_step(history, *doc, 0);
  spill_eagerly();
  // Of three steps only the oldest is outside the spared window. Its attempt uses up a file number
  // although no file remains, so a second attempt takes number 2.
  EXPECT_EQ(history.spill_counter, 1u);
  EXPECT_EQ(history.spilled_step_count(), 0u);
  EXPECT_TRUE(fs::is_empty(dir.path()));
  history.set_spill_limit(0);  // the policy tries again
  EXPECT_EQ(history.spill_counter, 2u);
}

TEST_F(SpillFixture, a_lost_spill_file_drops_the_undo_side) {
  for (int i = 0; i < 6; ++i) store_step(history, *doc, 100);
  spill_eagerly();
  ASSERT_TRUE(history.undo(*doc));
  ASSERT_TRUE(history.undo(*doc));
  // Two undos bring the position to 4, so this is the next step to undo. Being near the position
  // does not read it back; that happens when the undo needs it.
  ASSERT_FALSE(history.steps[3]->spill_path.empty());
  const std::string lost = history.steps[3]->spill_path;
  fs::remove(lost);
  const double dpi = doc->dpi;
  EXPECT_FALSE(history.undo(*doc));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "unspill: cannot open " + lost + ": No such file or directory");
  // Steps 0 to 3 can no longer be reached and are dropped together. The two undone steps remain,
  // now starting at position 0, and the document keeps its dpi, so redo still fits.
  EXPECT_EQ(history.position, 0u);
  EXPECT_EQ(history.steps.size(), 2u);
  EXPECT_EQ(history.saved_position, -1);
  EXPECT_EQ(doc->dpi, dpi);
  EXPECT_TRUE(history.redo(*doc));
  EXPECT_EQ(doc->dpi, dpi + 1);
}

// The file of the second step (step-2.bin) is damaged before it is read back.
TEST_F(SpillFixture, damaged_files_fail_to_load) {
  struct Case {
    const char* what;
    std::function<std::string(std::string)> damage;
    bool loads;
  };
  // Byte 4 is the format version. Byte 12 lies inside the first record's 8-byte length, which
  // starts at byte 8, so changing it makes the length enormous. Extra bytes after the last record
  // are ignored.
  const Case cases[] = {
      {"version 2", [](std::string b) { b[4] = 2; return b; }, false},
      {"cut inside the last record", [](std::string b) { return b.substr(0, b.size() - 1); }, false},
      {"trailing bytes", [](std::string b) { return b + "junk"; }, true},
      {"length beyond the file", [](std::string b) { b[12] = 0x7f; return b; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    History h;
    warnings.clear();
    h.warning_sink = history.warning_sink;
    // Starting each case from 1 allows fixed numbers below: four steps give 5, two undos give 3,
    // and the third gives 2 if the file loads.
    doc->dpi = 1;
    for (int i = 0; i < 4; ++i) store_step(h, *doc, 100);
    h.set_spill_directory(dir.path().string());
    h.set_spill_limit(0);
    h.set_resident_budget(1);
    const std::string file = h.steps[1]->spill_path;
    ASSERT_FALSE(file.empty());
    ASSERT_TRUE(platform::write_file_atomically(file, c.damage(file_bytes(file))));
    // Turns spilling off, so the undos below do not write steps again while the damaged file is
    // being tested.
    h.set_resident_budget(0);
    ASSERT_TRUE(h.undo(*doc));
    ASSERT_TRUE(h.undo(*doc));
    EXPECT_EQ(h.undo(*doc), c.loads);
    if (c.loads) {
      EXPECT_TRUE(warnings.empty());
      EXPECT_EQ(doc->dpi, 2);
    } else {
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_EQ(warnings[0], "unspill: " + file + " is truncated or corrupt (step 'step 2')");
      EXPECT_EQ(doc->dpi, 3);
      EXPECT_EQ(h.position, 0u);
      EXPECT_FALSE(fs::exists(file));
    }
  }
}

TEST_F(SpillFixture, a_record_breaking_the_sink_contract_stays_resident) {
  for (auto misbehave : {FakeChange::WriteTooMuch, FakeChange::EndEarly}) {
    History h;
    warnings.clear();
    h.warning_sink = history.warning_sink;
    // The misbehaving record is in the oldest of three steps, the one step outside the spared
    // window, so exactly one spill is tried.
    FakeChange* bad = store_step(h, *doc, 10);
    bad->misbehave = misbehave;
    for (int i = 0; i < 2; ++i) store_step(h, *doc, 10);
    h.set_spill_directory(dir.path().string());
    h.set_spill_limit(0);
    h.set_resident_budget(1);
    EXPECT_FALSE(bad->spilled);
    // Once a record has broken the contract, its later calls to the sink must fail too, so it
    // cannot end up looking successfully written.
    EXPECT_FALSE(bad->later_call_succeeded);
    EXPECT_EQ(bad->data, bad->original);
    EXPECT_TRUE(h.steps[0]->spill_path.empty());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("spill: write failed for ", 0), 0u);
    EXPECT_NE(warnings[0].find(": Input/output error"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

TEST_F(SpillFixture, a_missing_folder_keeps_steps_resident_and_undoable) {
  const std::string gone = (dir.path() / "gone").string();
  history.set_spill_directory(gone);
  for (int i = 0; i < 3; ++i) store_step(history, *doc, 10);
  spill_eagerly();
  ASSERT_FALSE(warnings.empty());
  // Setting the folder does not create it. Its absence shows up at the first spill, which leaves
  // the step's data in memory.
  EXPECT_EQ(warnings[0], "spill: cannot create " + gone + "/step-1.bin: No such file or directory");
  EXPECT_EQ(history.spilled_step_count(), 0u);
  undo_all_checked();
}

// A planted link is never followed: the spill refuses to create the file.
TEST_F(SpillFixture, an_existing_name_is_never_reused_or_followed) {
  const fs::path target = dir.path() / "target";
  std::ofstream(target) << "keep";
  // The link has the name the first spill will use and points to an existing file, so following it
  // would overwrite "keep".
  fs::create_symlink(target, path(1));
  for (int i = 0; i < 3; ++i) store_step(history, *doc, 10);
  spill_eagerly();
  ASSERT_FALSE(warnings.empty());
  EXPECT_EQ(warnings[0], "spill: cannot create " + path(1) + ": File exists");
  EXPECT_EQ(file_bytes(target), "keep");
  undo_all_checked();
}

// The disk fills while the second record is written: the first takes its
// data back from the file, the step stays resident and undoes correctly.
TEST_F(SpillFixture, a_full_disk_leaves_the_step_whole) {
  FakeChange* small = store_step(history, *doc, 1000);
  auto big = std::make_unique<FakeChange>(0, 0, 200000);
  FakeChange* big_raw = big.get();
  // A second record joins the already closed step. Its 200000 bytes pass the file size limit of
  // 100000, while the first record's 1000 are written without trouble.
  history.steps[0]->add(std::move(big));
  for (int i = 0; i < 2; ++i) store_step(history, *doc, 10);
  {
    FileSizeLimit limit(100000);
    spill_eagerly();
  }
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "spill: write failed for " + path(1) + ": File too large");
  EXPECT_TRUE(history.steps[0]->spill_path.empty());
  EXPECT_FALSE(small->spilled);
  EXPECT_EQ(small->data, small->original);
  EXPECT_EQ(big_raw->data, big_raw->original);
  EXPECT_FALSE(fs::exists(path(1)));
  undo_all_checked();
}

// A crossed step goes back to disk on another thread while the next is read:
// when the disk is full it stays whole, the jump goes on, and the warnings
// reach the sink on the thread that jumped.
TEST_F(SpillFixture, a_jump_whose_crossed_steps_cannot_go_back_keeps_them_whole) {
  std::vector<FakeChange*> records;
  for (int i = 0; i < 8; ++i) records.push_back(store_step(history, *doc, 150000));
  spill_eagerly();
  // At position 8 two of the eight steps are spared, so six files exist before the size limit is
  // set and the jump has real files to read.
  ASSERT_GT(history.spilled_step_count(), 4u);
  const auto jumper = std::this_thread::get_id();
  bool other_thread = false;
  history.warning_sink = [&](const std::string& w) {
    other_thread = other_thread || std::this_thread::get_id() != jumper;
    warnings.push_back(w);
  };
  warnings.clear();
  {
    // Existing files can still be read under the limit, but a payload of 150000 bytes no longer
    // fits when a crossed step is written back.
    FileSizeLimit limit(100000);
    ASSERT_TRUE(history.jump_to(*doc, 0));
  }
  EXPECT_EQ(doc->dpi, 1);
  EXPECT_FALSE(other_thread);
  ASSERT_FALSE(warnings.empty());
  for (const std::string& w : warnings) EXPECT_EQ(w.rfind("spill: write failed for ", 0), 0u) << w;
  // A spilled record has given its data to the file, so only resident ones can be compared.
  for (FakeChange* record : records)
    if (!record->spilled) EXPECT_EQ(record->data, record->original);
  ASSERT_TRUE(history.jump_to(*doc, 8));
  EXPECT_EQ(doc->dpi, 9);
  for (FakeChange* record : records)
    if (!record->spilled) EXPECT_EQ(record->data, record->original);
  undo_all_checked();
  EXPECT_EQ(doc->dpi, 1);
}

// The disk fills and the part already written cannot be read back: the step
// lost data, so it goes with every step behind it, and no undo ever claims
// to restore what it cannot.
TEST_F(SpillFixture, a_step_that_lost_data_is_dropped_not_undone) {
  FakeChange* unreadable = store_step(history, *doc, 1000);
  // The first record is written, the second hits the size limit, and taking the first one back
  // from the file then fails, so its data is gone.
  unreadable->fail_unspill = true;
  history.steps[0]->add(std::make_unique<FakeChange>(0, 0, 200000));
  for (int i = 0; i < 4; ++i) store_step(history, *doc, 10);
  {
    FileSizeLimit limit(100000);
    spill_eagerly();
  }
  ASSERT_GE(warnings.size(), 2u);
  EXPECT_EQ(warnings[0], "spill: " + path(1) +
                             ": write failed AND the partial payload could not be reloaded — the step 'step 1' lost data");
  EXPECT_EQ(warnings[1], "spill: write failed for " + path(1) + ": File too large");
  // The lost step is the oldest of five, so no other goes with it. The position falls from 5 to 4
  // because its index has shifted, not because anything was undone.
  EXPECT_EQ(history.steps.size(), 4u);
  EXPECT_EQ(history.position, 4u);
  EXPECT_EQ(history.saved_position, -1);
  EXPECT_EQ(history.labels().front(), "step 2");
  EXPECT_GT(history.spilled_step_count(), 0u);

  undo_all_checked();
  // The dropped step's change remains in the document: dpi went from 1 to 2 with it, and 2 is now
  // the earliest state undo can reach.
  EXPECT_EQ(doc->dpi, 2);
  EXPECT_FALSE(history.undo(*doc));
  EXPECT_EQ(doc->dpi, 2);
}

TEST_F(SpillFixture, moving_the_spill_folder_reads_steps_back) {
  for (int i = 0; i < 5; ++i) store_step(history, *doc, 100);
  spill_eagerly();
  ASSERT_EQ(history.spilled_step_count(), 3u);
  const std::uint64_t counter = history.spill_counter;
  history.set_spill_directory(dir.path().string());
  // Setting the same folder again changes nothing; reading back and spilling anew would have used
  // more file numbers.
  EXPECT_EQ(history.spill_counter, counter);
  history.set_spill_directory("");
  EXPECT_EQ(history.spilled_step_count(), 0u);
  EXPECT_TRUE(fs::is_empty(dir.path()));
  undo_all_checked();
  EXPECT_TRUE(warnings.empty());
}

TEST_F(SpillFixture, clearing_and_destruction_delete_spill_files) {
  {
    History h;
    for (int i = 0; i < 4; ++i) store_step(h, *doc, 100);
    h.set_spill_directory(dir.path().string());
    h.set_spill_limit(0);
    h.set_resident_budget(1);
    ASSERT_FALSE(fs::is_empty(dir.path()));
  }
  // The history in the inner block is gone here, and its files with it. The next one can then use
  // the same names, as it also numbers from 1.
  EXPECT_TRUE(fs::is_empty(dir.path()));
  for (int i = 0; i < 4; ++i) store_step(history, *doc, 100);
  spill_eagerly();
  ASSERT_FALSE(fs::is_empty(dir.path()));
  history.clear();
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A script run's steps, spilled while it ran, are read back into its one
// step, or taken back when it failed; either way their files go.
TEST_F(SpillFixture, a_run_closed_over_spilled_steps_reads_them_back_and_leaves_no_file) {
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "kept" : "failed");
    History h;
    h.set_spill_directory(dir.path().string());
    h.set_spill_limit(0);
    // Spilling is set up before the run starts, so steps go to disk while it is still adding more.
    h.set_resident_budget(1);
    doc->dpi = 1;
    const History::RunMark mark = h.mark_run();
    std::vector<FakeChange*> made;
    for (int i = 0; i < 6; ++i) made.push_back(store_step(h, *doc, 64));
    ASSERT_GT(h.spilled_step_count(), 0u);
    ASSERT_TRUE(h.close_run(*doc, mark, keep, "Run Script: X"));
    EXPECT_TRUE(fs::is_empty(dir.path()));
    // A failed run has its steps undone and removed, so the pointers in `made` must not be read on
    // this path.
    if (!keep) {
      EXPECT_TRUE(h.steps.empty());
      EXPECT_EQ(doc->dpi, 1);
      continue;
    }
    ASSERT_EQ(h.labels(), std::vector<std::string>{"Run Script: X"});
    for (FakeChange* change : made) EXPECT_EQ(change->data, change->original);
    // One undo now covers the six merged steps and takes dpi from 7 to 1.
    ASSERT_TRUE(h.undo(*doc));
    EXPECT_EQ(doc->dpi, 1);
    ASSERT_TRUE(h.redo(*doc));
    EXPECT_EQ(doc->dpi, 7);
  }
}

}  // namespace
}  // namespace photodoc
