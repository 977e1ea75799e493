// The Filter Gallery's renderer and preview host: one chain render at a
// time, waiting requests collapsed into the newest, failures that keep the
// last picture, thumbnails, and pixels handed on only when they changed.
#include "Brenlow/models/dialogs/WexoFilterGalleryRenderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Brenlow/models/dialogs/WexoFilterGalleryEffect.h"
#include "Brenlow/models/dialogs/WexoFilterGalleryPreviewHost.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// A render source that waits for the test's go-ahead and remembers what it
// rendered; a chain whose first id is "fail" fails.
struct GatedSource {
  // Guards allowed and rendered, which the rendering thread and the test's thread both touch.
  std::mutex mutex;
  std::condition_variable cv;
  int allowed = 0;
  std::vector<json> rendered;

  // The returned function captures this source, so the source must stay alive as long as a
  // renderer may still call it.
  WexoFilterGalleryRenderer::RenderChain function() {
    return [this](const json& chain, std::string* error) -> std::optional<WexoFilterGalleryPicture> {
      std::unique_lock lock(mutex);
      // Holds the render until the test gives a permit, and each render uses up one. Without
      // permits a render stays in flight for as long as the test needs.
      cv.wait(lock, [this] { return allowed > 0; });
      --allowed;
      rendered.push_back(chain);
      if (!chain.empty() && chain[0]["id"] == "fail") {
        if (error) *error = "The chain failed.";
        return std::nullopt;
      }
      // A 1 by 1 picture whose bytes hold the length of the chain, so a test can tell from a pixel
      // which request produced it.
      return WexoFilterGalleryPicture{std::vector<std::uint8_t>(4, static_cast<std::uint8_t>(chain.size())), 1, 1};
    };
  }
  // The inner block releases the mutex before waiting renders are woken, so they need not wait for
  // it again.
  void allow(int n) {
    {
      std::lock_guard lock(mutex);
      allowed += n;
    }
    cv.notify_all();
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return rendered.size();
  }
};

// Chains in these tests differ by length, which the source writes into the picture; the id "fail"
// asks it for an error instead.
json chain_of(int n, const char* id = "invert") {
  json chain = json::array();
  for (int i = 0; i < n; ++i) chain.push_back({{"id", id}});
  return chain;
}

// The chain has to be in pending before drain() looks for work. A later request overwrites
// pending, and so waiting requests collapse into the newest.
void request(WexoFilterGalleryRenderer& renderer, json chain) {
  renderer.pending = std::move(chain);
  renderer.drain();
}

class FilterGalleryRendererTest : public ::testing::Test {
 protected:
  // Results come back through the main queue, which the tests run themselves, so the test's thread
  // is marked as the main one first.
  void SetUp() override { platform::mark_main_thread(); }
  GatedSource source;
};

TEST_F(FilterGalleryRendererTest, three_requests_during_a_render_give_one_more_of_the_third) {
  auto renderer = WexoFilterGalleryRenderer::create(source.function(), {});
  std::vector<bool> busy;
  renderer->add_observer([&] { busy.push_back(true); });
  // No permit has been given yet, so this render hangs in the source while the next three requests
  // arrive and replace one another.
  request(*renderer, chain_of(1));
  EXPECT_TRUE(renderer->busy());
  request(*renderer, chain_of(2));
  request(*renderer, chain_of(3));
  request(*renderer, chain_of(4));
  EXPECT_TRUE(renderer->inFlight());
  // More permits than needed, so that a render of the chains with 2 or 3 entries would not be held
  // back but would show up in the count.
  source.allow(10);
  ASSERT_TRUE(platform::run_main_queue_until([&] { return !renderer->busy(); }, 5s));
  ASSERT_EQ(source.count(), 2u);
  EXPECT_EQ(source.rendered[0], chain_of(1));
  EXPECT_EQ(source.rendered[1], chain_of(4));
  ASSERT_TRUE(renderer->picture());
  // The pixel holds the length of the rendered chain, 4, so the picture comes from the newest
  // request. Two finished renders make generation 2.
  EXPECT_EQ(renderer->picture()->rgba[0], 4);
  EXPECT_EQ(renderer->generation(), 2u);
  EXPECT_FALSE(renderer->inFlight());
}

TEST_F(FilterGalleryRendererTest, a_failed_render_keeps_the_picture_until_the_next_success_clears_the_error) {
  auto renderer = WexoFilterGalleryRenderer::create(source.function(), {});
  source.allow(10);
  // Finishes each request before the next one starts, so no two are merged. The ASSERT inside
  // leaves only this lambda, not the whole test.
  const auto render = [&](json chain) {
    request(*renderer, std::move(chain));
    ASSERT_TRUE(platform::run_main_queue_until([&] { return !renderer->busy(); }, 5s));
  };
  render(chain_of(2));
  const auto first = renderer->picture();
  ASSERT_TRUE(first);
  render(chain_of(1, "fail"));
  // The failure sets the error and leaves the earlier picture as it was; the next success removes
  // the error and brings its own picture.
  EXPECT_EQ(renderer->picture(), first);
  EXPECT_EQ(renderer->lastError(), std::optional<std::string>("The chain failed."));
  render(chain_of(3));
  EXPECT_FALSE(renderer->lastError());
  EXPECT_EQ(renderer->picture()->rgba[0], 3);
}

TEST_F(FilterGalleryRendererTest, thumbnails_render_each_filter_alone_and_skip_failures) {
  // The first function renders chains, the second thumbnails. Only the second is given here, so
  // everything recorded comes from thumbnails.
  auto renderer = WexoFilterGalleryRenderer::create({}, source.function());
  const auto* emboss = skiabridge::FiltersJob::filterSpec("emboss");
  const auto* solarize = skiabridge::FiltersJob::filterSpec("solarize");
  source.allow(10);
  renderer->requestThumbnails({emboss, solarize});
  ASSERT_TRUE(platform::run_main_queue_until([&] { return renderer->thumbnails().size() == 2; }, 5s));
  // The args are copied from the result itself, so this line checks only the id and the enabled
  // flag; the line below compares the args with the filter's defaults.
  EXPECT_EQ(source.rendered[0][0], json({{"id", "emboss"}, {"enabled", true}, {"args", source.rendered[0][0]["args"]}}));
  EXPECT_EQ(source.rendered[0][0]["args"], WexoFilterGalleryEffect::withDefaults(*emboss).dictionary()["args"]);
  EXPECT_EQ(source.rendered[1][0]["id"], "solarize");

  // With no thumbnail function a request yields nothing. The queue runs for 50 ms so that a
  // thumbnail delivered late would still be seen.
  auto none = WexoFilterGalleryRenderer::create(source.function(), {});
  none->requestThumbnails({emboss});
  platform::run_main_queue_for(50ms);
  EXPECT_TRUE(none->thumbnails().empty());
}

TEST_F(FilterGalleryRendererTest, a_renderer_that_goes_away_skips_the_renders_still_queued) {
  // Atomic because the renders count on another thread while the test reads here.
  std::atomic<int> rendered{0};
  const auto slow = [&](const json&, std::string*) -> std::optional<WexoFilterGalleryPicture> {
    std::this_thread::sleep_for(20ms);
    ++rendered;
    return WexoFilterGalleryPicture{std::vector<std::uint8_t>(4, 1), 1, 1};
  };
  auto renderer = WexoFilterGalleryRenderer::create(slow, slow);
  const auto* emboss = skiabridge::FiltersJob::filterSpec("emboss");
  // Forty renders of at least 20 ms each would take 800 ms or more one after another, so plenty
  // are still waiting when the renderer is released.
  renderer->requestThumbnails(std::vector<const photodoc::filters::FilterSpec*>(40, emboss));
  request(*renderer, chain_of(1));
  // Waits for the first thumbnail, so that the release falls in the middle of the work and not
  // before it began.
  ASSERT_TRUE(platform::run_main_queue_until([&] { return !renderer->thumbnails().empty(); }, 5s));
  renderer.reset();
  // The limit leaves room for the renders that finished before the release, yet lies far below the
  // 41 requested.
  EXPECT_LT(rendered.load(), 10);
}

// A picture needs width times height times 4 bytes, so 1 by 2 takes 8. Seven bytes or a zero width
// give no image, and a ninth byte is cut off.
TEST(FilterGalleryPicture, makes_images_only_of_whole_pictures) {
  EXPECT_FALSE(WexoFilterGalleryPicture::makeImage(std::vector<std::uint8_t>(7), 1, 2));
  EXPECT_FALSE(WexoFilterGalleryPicture::makeImage(std::vector<std::uint8_t>(8), 0, 2));
  auto image = WexoFilterGalleryPicture::makeImage(std::vector<std::uint8_t>(9, 1), 1, 2);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->rgba.size(), 8u);
}

// Keeps what the host last passed on and counts the uploads. A null pixel pointer means that the
// picture was taken away, which cleared records.
struct RecordingView : WexoFilterGalleryPreviewHost::View {
  void setCheckerboard(bool on) override { checkerboard = on; }
  void setBusy(bool on) override { busy = on; }
  void setRGBA(const std::uint8_t* rgba, int w, int h) override {
    ++uploads;
    size = {w, h};
    cleared = rgba == nullptr;
  }
  std::pair<int, int> pictureSize() const override { return size; }
  bool checkerboard = false, busy = false, cleared = false;
  int uploads = 0;
  std::pair<int, int> size{0, 0};
};

// The coordinator remembers what was handed on last, so the same one must be passed to each update
// of a view. Before any picture, an empty update uploads nothing.
TEST(FilterGalleryPreviewHost, hands_on_pixels_only_when_size_or_bytes_change) {
  RecordingView view;
  WexoFilterGalleryPreviewHost::Coordinator coordinator;
  WexoFilterGalleryPicture picture{std::vector<std::uint8_t>(8, 5), 2, 1};
  WexoFilterGalleryPreviewHost::update(view, coordinator, std::nullopt, true, false);
  EXPECT_EQ(view.uploads, 0);
  EXPECT_TRUE(view.checkerboard);
  WexoFilterGalleryPreviewHost::update(view, coordinator, picture, true, false);
  // The same pixels with other flags: busy reaches the view, but the upload count stays at 1.
  WexoFilterGalleryPreviewHost::update(view, coordinator, picture, false, true);
  EXPECT_EQ(view.uploads, 1);
  EXPECT_TRUE(view.busy);
  // One changed byte at the same size is enough for a new upload.
  picture.rgba[0] = 6;
  WexoFilterGalleryPreviewHost::update(view, coordinator, picture, false, true);
  EXPECT_EQ(view.uploads, 2);
  // Losing the picture clears the view once, which is the third upload; the repeated empty update
  // adds none.
  WexoFilterGalleryPreviewHost::update(view, coordinator, std::nullopt, false, false);
  WexoFilterGalleryPreviewHost::update(view, coordinator, std::nullopt, false, false);
  EXPECT_EQ(view.uploads, 3);
  EXPECT_TRUE(view.cleared);
  EXPECT_EQ(view.size, std::make_pair(0, 0));
}

}  // namespace

}  // namespace brenlow
