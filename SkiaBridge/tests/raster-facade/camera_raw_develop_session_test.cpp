// The camera-raw window's develop session as its view observes it: a shot
// decoded to its full raster and developed at the size it is shown at, the
// newest request alone developed, an unreadable file told once with a
// sentence, nothing heard once the session
// is gone, and the shown edge and sharpening scale the develops use.
#include "SkiaBridge/camera-raw/camera_raw_develop_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "SkiaBridge/tests/raster-facade/camera_raw_test_shot.h"
#include "platform/main_queue.h"
#include "testing/temp_dir.h"

namespace skiabridge {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Every event the view would hear, in order.
struct Heard : CameraRawDevelopListener {
  std::vector<std::string> events;
  std::vector<CameraRawPreview> previews;
  std::string unreadable;
  void developPlaceholderArrived(std::any) override { events.push_back("placeholder"); }
  void developEmbeddedArrived(std::any) override { events.push_back("embedded"); }
  void developDecoded(bool full) override { events.push_back(full ? "full" : "quick"); }
  void developDecodeFailed(const std::string& status, const std::string& sentence) override {
    events.push_back("failed: " + status);
    unreadable = sentence;
  }
  void developPreviewArrived(CameraRawPreview preview) override {
    events.push_back("preview");
    previews.push_back(std::move(preview));
  }
  void developLensChanged(bool) override { events.push_back("lens"); }
  void developSaveProgress(float) override {}
  void developSaved(const std::string& message) override { events.push_back("saved: " + message); }
  bool heard(const std::string& event) const { return std::count(events.begin(), events.end(), event) > 0; }
};

// Pictures as their sizes, so that the test sees what the screen would get.
CameraRawDevelopSession::Pictures sized_pictures() {
  CameraRawDevelopSession::Pictures pictures;
  pictures.fromRGBA = [](std::vector<std::uint8_t>&& rgba, int w, int h) -> std::any {
    return rgba.size() == std::size_t(w) * h * 4 ? std::any(std::pair{w, h}) : std::any();
  };
  pictures.chroma = [](const std::vector<std::uint16_t>&, int, int) { return std::vector<std::uint8_t>(4, 1); };
  return pictures;
}

TEST(CameraRawDevelopSession, a_shot_decodes_to_its_full_raster_and_develops_at_the_size_shown) {
  DNG_OR_SKIP(shot, 1);
  Heard heard;
  CameraRawDevelopSession session(*shot, sized_pictures(), heard);
  session.startDecode(nullptr, false);
  ASSERT_TRUE(platform::run_main_queue_until([&] { return heard.heard("full") || !heard.unreadable.empty(); }, 60s));
  EXPECT_EQ(heard.events.front(), "embedded");
  EXPECT_TRUE(session.haveFullRes());
  const auto [W, H] = session.framedFullSize({0, 0, 1, 1});
  ASSERT_GT(W, H);
  EXPECT_EQ(session.rasterWidth(), W);
  EXPECT_EQ(session.framedFullSize({0, 0, 0.5f, 0.5f}), (std::pair{W / 2, H / 2}));

  // A 150 x 100 point area at one pixel a point shows the 3:2 picture 144
  // pixels wide.
  CameraRawPreviewRequest request;
  request.areaWidth = 150, request.areaHeight = 100, request.pixelsPerPoint = 1;
  request.crop = {0, 0, 1, 1};
  session.requestPreview(request);
  ASSERT_TRUE(platform::run_main_queue_until([&] { return !heard.previews.empty(); }, 60s));
  const CameraRawPreview& preview = heard.previews.back();
  EXPECT_EQ(std::pair(preview.pictureWidth, preview.pictureHeight), (std::pair{W, H}));
  const auto* size = std::any_cast<std::pair<int, int>>(&preview.picture);
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->first, 144);
  EXPECT_EQ(preview.before.size(), 64u);
  EXPECT_FALSE(preview.chroma.empty());

  // A drag's coarse frame stands for no new size.
  request.interactive = true;
  session.requestPreview(request);
  ASSERT_TRUE(platform::run_main_queue_until([&] { return heard.previews.size() >= 2; }, 60s));
  EXPECT_EQ(heard.previews.back().pictureWidth, 0);

  // With the lens correction off the lookup answers at once.
  session.refreshLens({});
  EXPECT_EQ(heard.events.back(), "lens");
  EXPECT_FALSE(session.lensBusy());
}

TEST(CameraRawDevelopSession, a_request_a_newer_one_overtook_is_not_developed) {
  DNG_OR_SKIP(shot, 1);
  Heard heard;
  CameraRawDevelopSession session(*shot, sized_pictures(), heard);
  session.startDecode(nullptr, false);
  // Both wait behind the decode; the first is stale by the time it runs.
  CameraRawPreviewRequest older, newer;
  older.areaWidth = 150, older.areaHeight = 100, older.pixelsPerPoint = 1, older.crop = {0, 0, 1, 1};
  newer = older;
  newer.pixelsPerPoint = 2;
  session.requestPreview(older);
  session.requestPreview(newer);
  ASSERT_TRUE(platform::run_main_queue_until([&] { return !heard.previews.empty(); }, 60s));
  platform::run_main_queue_for(300ms);
  ASSERT_EQ(heard.previews.size(), 1u);
  const auto* size = std::any_cast<std::pair<int, int>>(&heard.previews.front().picture);
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->first, 288) << "the newer request's size";
}

TEST(CameraRawDevelopSession, an_unreadable_file_is_told_once_with_a_sentence) {
  korvi::testing::TempDir dir;
  const fs::path file = dir / "broken.dng";
  std::ofstream(file, std::ios::binary) << "not a camera file at all";
  Heard heard;
  CameraRawDevelopSession session(file, sized_pictures(), heard);
  session.startDecode(nullptr, false);
  ASSERT_TRUE(platform::run_main_queue_until([&] { return !heard.unreadable.empty(); }, 60s));
  platform::run_main_queue_for(100ms);
  EXPECT_EQ(heard.events, (std::vector<std::string>{"embedded", "failed: Developing full-res…",
                                                    "failed: Unsupported format"}));
  EXPECT_FALSE(session.haveFullRes());
  EXPECT_EQ(heard.unreadable,
            "The camera raw file could not be read: it is damaged or of a kind the decoder does not know.");
}

TEST(CameraRawDevelopSession, nothing_is_heard_once_the_session_is_gone) {
  DNG_OR_SKIP(shot, 1);
  Heard heard;
  {
    CameraRawDevelopSession session(*shot, sized_pictures(), heard);
    session.startDecode(nullptr, false);
    session.requestPreview({});
  }
  platform::run_main_queue_for(300ms);
  EXPECT_TRUE(heard.events.empty());
}

TEST(CameraRawDevelopSession, the_shown_edge_and_the_sharpening_scale) {
  struct Edge {
    double w, h, ppp;
    int pw, ph, edge;
  };
  for (const Edge& c : {Edge{150, 100, 1, 300, 200, 144}, Edge{150, 100, 2, 300, 200, 288},
                        Edge{100, 400, 1, 300, 200, 96}, Edge{0, 100, 1, 300, 200, 0}, Edge{150, 100, 1, 0, 200, 0}})
    EXPECT_EQ(CameraRawDevelopSession::shownEdge(c.w, c.h, c.ppp, c.pw, c.ph), c.edge) << c.w << " x " << c.h;
  for (const auto& [ratio, scale] : {std::pair{0.0, 0.0f}, {-1.0, 0.0f}, {0.5, 0.5f}, {2.0, 1.0f}, {0.001, 0.01f}})
    EXPECT_FLOAT_EQ(CameraRawDevelopSession::sharpenScale(ratio), scale) << ratio;
}

}  // namespace
}  // namespace skiabridge
