// Match Font: the signature arithmetic, faces drawn and ranked against a
// sample of their own, recognition of a drawn line, and the dialog model's
// debounce and stale tokens on a manual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Brenlow/models/text/WexoMatchFontMatcher.h"
#include "Brenlow/models/text/WexoMatchFontVM.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/fill_stroke_job.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "platform/timer.h"

namespace brenlow {
namespace {

namespace M = WexoMatchFontMatcher;

// Gives back a copy of the first face whose psName equals the name exactly, or nullopt when that
// face is not installed. Callers assert on the result before they dereference it.
std::optional<WexoMatchFontFace> faceNamed(const std::vector<WexoMatchFontFace>& faces, const std::string& ps) {
  for (const auto& face : faces)
    if (face.psName == ps) return face;
  return std::nullopt;
}

// A face's drawing of the text as the gray picture a document would hold.
WexoMatchFontGray drawnGray(const WexoMatchFontFace& face, int side, bool negate) {
  // Ink mask through the shape-free path: render a line and paint its cells.
  WexoMatchFontGray out;
  out.width = side * 4;
  out.height = side;
  // The ground is painted before the face is rendered, so a face that cannot draw the line still
  // yields a full-sized picture, only without ink.
  out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, negate ? 20 : 240);
  const auto drawn = M::render("OPEN LATE", face);
  if (!drawn) return out;
  for (int y = side / 8; y < side - side / 8; ++y) {
    // Maps each pixel row inside the margin back to a grid row. The divisor matches the number of
    // rows walked when side is a multiple of 8: for 120 the margin is 15, y runs from 15 to 104
    // and the divisor is 90, so the last row gives 89 * kRows / 90, which stays below kRows.
    const int r = (y - side / 8) * WexoMatchFontShape::kRows / (side - side / 4);
    for (int x = side / 8; x < out.width - side / 8; ++x) {
      // Same mapping across the width: at side 120 the picture is 480 wide, x runs from 15 to 464
      // and the divisor is 450. The product is formed as long before the division, and dividing
      // last keeps the cells evenly spread.
      const int c = static_cast<int>(static_cast<long>(x - side / 8) * WexoMatchFontShape::kColumns / (out.width - side / 4));
      if (drawn->grid[static_cast<std::size_t>(r) * WexoMatchFontShape::kColumns + c])
        out.pixels[static_cast<std::size_t>(y) * out.width + x] = negate ? 230 : 30;
    }
  }
  return out;
}

TEST(MatchFontSignature, OtsuBinarizeAndShape) {
  // The histogram holds one count per gray level, and the second argument is the number of pixels
  // those counts add up to. Inputs that offer nothing to split come back as the middle value 127.
  std::vector<std::uint64_t> flat(256, 0);
  flat[90] = 100;
  EXPECT_EQ(M::otsuThreshold(flat, 100), 127) << "one gray level";
  EXPECT_EQ(M::otsuThreshold(std::vector<std::uint64_t>(10, 1), 10), 127) << "not 256 bins";
  std::vector<std::uint64_t> two(256, 0);
  two[20] = 50;
  two[200] = 50;
  // Any cut from 20 to 199 parts the two levels when the cut itself goes with the lower class, so
  // the test checks that range and does not pin one value.
  const int t = M::otsuThreshold(two, 100);
  EXPECT_GE(t, 20);
  EXPECT_LT(t, 200);

  // A 4 x 2 block of dark ink on light ground, and the same negated: the
  // smaller class is ink either way.
  for (bool negate : {false, true}) {
    std::vector<std::uint8_t> gray(10 * 10, negate ? 10 : 250);
    // Ink covers columns 2 to 5 of rows 3 and 4, which is 8 of the 100 pixels. Its tight box is 4
    // wide and 2 high, hence the aspect of 2.0 below.
    for (int y = 3; y < 5; ++y)
      for (int x = 2; x < 6; ++x) gray[y * 10 + x] = negate ? 250 : 10;
    const auto mask = M::binarize(gray, 10, 10);
    EXPECT_EQ(std::count(mask.begin(), mask.end(), 1), 8) << negate;
    const auto s = M::shape(mask, 10, 10);
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(s->aspect, 2.0);
    EXPECT_DOUBLE_EQ(s->density, 1.0) << "the box is all ink";
    EXPECT_DOUBLE_EQ(M::similarity(*s, *s), 100.0);
  }
  EXPECT_FALSE(M::shape(std::vector<std::uint8_t>(16, 0), 4, 4)) << "no ink";
  EXPECT_FALSE(M::shape(std::vector<std::uint8_t>(3, 1), 4, 4)) << "short mask";

  // A half-filled box against a full one scores below a perfect match.
  std::vector<std::uint8_t> half(8 * 8, 1);
  // Clears the right half except its top corner pixel. That one pixel keeps the box of the ink at
  // 8 x 8, so both shapes have the same aspect and the lower score has to come from how the box is
  // filled: 33 of 64 pixels against all 64.
  for (int y = 0; y < 8; ++y)
    for (int x = 4; x < 8; ++x) half[y * 8 + x] = (y == 0 && x == 7);
  const auto a = M::shape(std::vector<std::uint8_t>(64, 1), 8, 8);
  const auto b = M::shape(half, 8, 8);
  ASSERT_TRUE(a && b);
  EXPECT_LT(M::similarity(*a, *b), 90.0);
}

TEST(MatchFontCrop, OnlyTheSelectionsRectangleIsComposited) {
  auto model = skiabridge::WexoDivuzModel::create();
  EXPECT_FALSE(M::crop(*model)) << "no document";
  std::string error;
  ASSERT_TRUE(model->files().newDocumentWithWidth(40, 30, 72, 3, 0, 0xFFFFFF, &error)) << error;
  // The rectangle is x, y, width, height: it starts at (10, 5) and covers 12 x 10 pixels, the 120
  // black ones counted below.
  ASSERT_TRUE(model->selection().selectRect({10, 5, 12, 10}, 0, 0, false, &error)) << error;
  skiabridge::WexoDivuzFillOptions black;
  black.use = 3;
  ASSERT_TRUE(model->fillStroke().fillWithOptions(black, &error)) << error;

  const auto inside = M::crop(*model);
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->width, 12);
  EXPECT_EQ(inside->height, 10);
  EXPECT_EQ(std::count(inside->pixels.begin(), inside->pixels.end(), 0), 120) << "no margin of paper";

  // The full height of 30 is selected so that only the width of 7 can be the reason for the
  // refusal.
  ASSERT_TRUE(model->selection().selectRect({0, 0, 7, 30}, 0, 0, false, &error)) << error;
  EXPECT_FALSE(M::crop(*model)) << "narrower than 8 pixels";

  ASSERT_TRUE(model->selection().deselect(&error)) << error;
  // With nothing selected the crop falls back to the whole canvas. Its 1200 pixels less the 120
  // filled ones leave 1080 white, which also shows that the fill stayed inside the selection.
  const auto whole = M::crop(*model);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->width, 40);
  EXPECT_EQ(whole->height, 30);
  EXPECT_EQ(std::count(whole->pixels.begin(), whole->pixels.end(), 255), 40 * 30 - 120);
}

TEST(MatchFontSignature, DownscaleKeepsTheLongerSideInBounds) {
  WexoMatchFontGray big{std::vector<std::uint8_t>(4000 * 10, 0), 4000, 10};
  // The scale is 3000 / 4000 = 0.75, so the height of 10 becomes 7.5 and rounds up to 8.
  const auto small = M::downscaled(big, 3000);
  EXPECT_EQ(small.width, 3000);
  EXPECT_EQ(small.height, 8);
  const auto same = M::downscaled(small, 3000);
  EXPECT_EQ(same.width, 3000);
  const WexoMatchFontGray empty;
  EXPECT_EQ(M::downscaled(empty, 10).width, 0);
}

TEST(MatchFontRanking, TheSourceFaceRanksFirstWithAPerfectScore) {
  const auto faces = M::installedFaces();
  const auto dejavu = faceNamed(faces, "DejaVuSans");
  ASSERT_TRUE(dejavu) << "fonts-dejavu-core is installed";
  const auto sample = M::render("OPEN LATE", *dejavu);
  ASSERT_TRUE(sample);
  std::size_t lastDone = 0, reports = 0;
  auto token = std::make_shared<WexoMatchFontToken>();
  // The callback keeps the largest count it is given, so the check on lastDone does not depend on
  // the order of the reports. Reports have to be thinned out: at most 8 are allowed, however many
  // faces are installed.
  const auto ranked = M::rank(*sample, "OPEN LATE", faces, token, [&](std::size_t done, std::size_t total) {
    lastDone = std::max(lastDone, done);
    ++reports;
    EXPECT_EQ(total, faces.size());
  });
  ASSERT_FALSE(ranked.empty());
  EXPECT_LE(ranked.size(), M::kMaxCandidates);
  EXPECT_EQ(lastDone, faces.size());
  EXPECT_LE(reports, 8u);
  // Any of the first three places will do, because the list is only ordered by score and a face
  // ahead of this one must score at least as much. The min keeps the search range inside a list
  // shorter than three.
  const auto top3 = std::find_if(ranked.begin(), ranked.begin() + std::min<std::size_t>(3, ranked.size()),
                                 [](const auto& c) { return c.psName == "DejaVuSans"; });
  ASSERT_NE(top3, ranked.begin() + std::min<std::size_t>(3, ranked.size()));
  EXPECT_DOUBLE_EQ(top3->score, 100.0);
  EXPECT_EQ(top3->family, "DejaVu Sans");
  for (std::size_t i = 1; i < ranked.size(); ++i) EXPECT_GE(ranked[i - 1].score, ranked[i].score);

  // A cancelled job delivers nothing; a text no face can draw ranks none.
  auto cancelled = std::make_shared<WexoMatchFontToken>();
  cancelled->cancel();
  EXPECT_TRUE(M::rank(*sample, "OPEN LATE", faces, cancelled, {}).empty());
  EXPECT_TRUE(M::rank(*sample, "\xF3\xB0\x80\x80", faces, token, {}).empty()) << "a private-use character";
  EXPECT_TRUE(M::rank(*sample, "", faces, token, {}).empty());
}

TEST(MatchFontRecognition, ReadsALineAndItsInk) {
  const auto faces = M::installedFaces();
  const auto dejavu = faceNamed(faces, "DejaVuSans-Bold");
  ASSERT_TRUE(dejavu);
  for (bool negate : {false, true}) {
    const auto found = M::recognize(drawnGray(*dejavu, 120, negate));
    ASSERT_TRUE(found) << negate;
    EXPECT_EQ(found->text, "OPEN LATE") << negate;
    EXPECT_GT(found->shape.density, 0.1);
  }
  WexoMatchFontGray blank{std::vector<std::uint8_t>(200 * 50, 255), 200, 50};
  EXPECT_FALSE(M::recognize(blank));
}

// The jobs queue here and run when the test says; results post straight back.
struct Jobs {
  std::deque<std::function<void()>> pending;
  int ranks = 0;
  std::vector<std::string> rankedTexts;
  // Left unset, it makes the fake recognizer answer that no text was found.
  std::optional<M::Recognition> recognition;

  // The callbacks capture this, so the Jobs object must stay where it is and outlive whatever
  // still holds them or the jobs they queued.
  WexoMatchFontVM::Services services() {
    WexoMatchFontVM::Services s;
    s.recognize = [this](const WexoMatchFontGray&) { return recognition; };
    s.rank = [this](const WexoMatchFontShape&, const std::string& text, const std::vector<WexoMatchFontFace>&,
                    const std::shared_ptr<WexoMatchFontToken>&, const std::function<void(std::size_t, std::size_t)>& p) {
      ++ranks;
      rankedTexts.push_back(text);
      // Reports only half the work, so a progress of 1.0 seen later must have been set by the
      // model itself when the ranking ended.
      p(1, 2);
      // The names are built from the ranked text, which lets a test tell from the family alone
      // which ranking landed: "NEW" gives "Family NEW".
      return std::vector<WexoMatchFontCandidate>{{"Ps-" + text, text + " Regular", "Family " + text, 86.6}};
    };
    s.installed = [] { return std::vector<WexoMatchFontFace>{}; };
    s.background = [this](std::function<void()> job) { pending.push_back(std::move(job)); };
    s.post = [](std::function<void()> task) { task(); };
    return s;
  }
  // Each job leaves the queue before it runs, since running it may queue another. Recognition does
  // so, and the ranking it asks for is then run in this same call.
  void runAll() {
    while (!pending.empty()) {
      auto job = std::move(pending.front());
      pending.pop_front();
      job();
    }
  }
};

WexoMatchFontGray someCrop() { return {std::vector<std::uint8_t>(16 * 16, 255), 16, 16}; }

TEST(MatchFontVM, RecognitionRanksOnceAndEditsDebounce) {
  // The clock is not handed to the model, so it is set up before the model exists. Time then moves
  // only through advance.
  platform::ManualTimerClock clock;
  Jobs jobs;
  jobs.recognition = M::Recognition{"OPEN", WexoMatchFontShape{}};
  auto vm = WexoMatchFontVM::make(someCrop(), jobs.services());
  vm->start();
  // A second start must not queue a second recognition; the single ranking counted below depends
  // on it.
  vm->start();
  EXPECT_TRUE(vm->busy.get());
  EXPECT_EQ(vm->status.get(), "Looking for text in the selection\u2026");
  jobs.runAll();
  EXPECT_EQ(vm->text.get(), "OPEN");
  vm->textDidChange();  // the field filled by recognition starts nothing more
  // 400 ms is longer than the debounce delay, so a timer started by the recognized text would have
  // fired by now.
  clock.advance(std::chrono::milliseconds(400));
  jobs.runAll();
  EXPECT_EQ(jobs.ranks, 1);
  EXPECT_EQ(vm->status.get(), "Closest matches, best first.");
  ASSERT_TRUE(vm->selectedCandidate());
  EXPECT_EQ(vm->selectedCandidate()->family, "Family OPEN");
  EXPECT_DOUBLE_EQ(vm->progress.get(), 1.0);

  // Three quick edits: one ranking, 0.35 s after the last.
  for (const char* typed : {"L", "LA", "LAT"}) {
    vm->text.set(typed);
    vm->textDidChange();
    // Each gap of 200 ms is shorter than the delay, so every edit restarts the wait. After the
    // loop 200 ms have passed since "LAT" was typed, and the next 150 ms complete the 350.
    clock.advance(std::chrono::milliseconds(200));
  }
  jobs.runAll();
  EXPECT_EQ(jobs.ranks, 1);
  clock.advance(std::chrono::milliseconds(150));
  jobs.runAll();
  EXPECT_EQ(jobs.ranks, 2);
  EXPECT_EQ(jobs.rankedTexts.back(), "LAT");

  // Clearing the field empties the list and asks for text.
  vm->text.set("  ");
  // Two spaces count as no text. No queued job is run after the advance, so the list must empty
  // without background work.
  vm->textDidChange();
  clock.advance(WexoMatchFontVM::kRematchDelay);
  EXPECT_TRUE(vm->matches.get().empty());
  EXPECT_FALSE(vm->selectedCandidate());
  EXPECT_EQ(vm->status.get(), "Type the text that appears in the image.");
  EXPECT_EQ(WexoMatchFontVM::scoreText(86.6), "87 %");
  // Halves round up: rounding to even would give 86 here.
  EXPECT_EQ(WexoMatchFontVM::scoreText(86.5), "87 %");
}

TEST(MatchFontVM, StaleAndCancelledJobsAreDropped) {
  platform::ManualTimerClock clock;
  Jobs jobs;
  jobs.recognition = M::Recognition{"OPEN", WexoMatchFontShape{}};
  auto vm = WexoMatchFontVM::make(someCrop(), jobs.services());
  vm->start();
  jobs.runAll();
  ASSERT_EQ(vm->matches.get().size(), 1u);

  // Two rankings queued: the first one's late result must not land.
  vm->text.set("OLD");
  // runMatch queues its ranking at once, without the debounce, which is why the job can be taken
  // from the queue on the next line.
  vm->runMatch();
  auto first = std::move(jobs.pending.front());
  jobs.pending.clear();
  vm->text.set("NEW");
  vm->runMatch();
  EXPECT_EQ(vm->matches.get().front().family, "Family OPEN") << "the list stays until replaced";
  jobs.runAll();
  // The superseded job finishes last, the harder order: were its result accepted, "Family OLD"
  // would replace the newer list.
  first();
  EXPECT_EQ(vm->matches.get().front().family, "Family NEW");

  // Cancel drops a running job and a pending edit.
  vm->text.set("GONE");
  vm->textDidChange();
  vm->cancel();
  clock.advance(std::chrono::seconds(1));
  jobs.runAll();
  EXPECT_EQ(vm->matches.get().front().family, "Family NEW");

  // No text found: final, edits start nothing.
  Jobs none;
  auto empty = WexoMatchFontVM::make(someCrop(), none.services());
  empty->start();
  none.runAll();
  EXPECT_EQ(empty->status.get(), "No text was found in the selection.");
  EXPECT_FALSE(empty->busy.get());
  empty->text.set("X");
  empty->textDidChange();
  clock.advance(std::chrono::seconds(1));
  none.runAll();
  EXPECT_EQ(none.ranks, 0);

  // A model that has gone receives nothing.
  Jobs late;
  late.recognition = M::Recognition{"A", WexoMatchFontShape{}};
  auto gone = WexoMatchFontVM::make(someCrop(), late.services());
  gone->start();
  // The recognition job is still queued when the model goes. Running it must neither touch the
  // model nor queue a ranking.
  gone.reset();
  late.runAll();
  EXPECT_EQ(late.ranks, 0);
}

}  // namespace
}  // namespace brenlow
