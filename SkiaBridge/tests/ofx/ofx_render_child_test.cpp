// The render child seen from a plug-in that misbehaves on purpose: each
// failure names the plug-in and the stage it came in, the caller and its
// picture stay as they were, and Cancel ends a render that never asks.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "SkiaBridge/tests/ofx_bundle_fixture.h"
#include "SkiaBridge/wexoofx/parameter_session.h"
#include "SkiaBridge/wexoofx/plugin_scan.h"
#include "SkiaBridge/wexoofx/registry.h"
#include "SkiaBridge/wexoofx/render_driver.h"
#include "testing/temp_dir.h"

namespace {

// The deed is asked only after the scan, which loads and describes the
// plug-in in this process: only the render's child misbehaves.
class OfxRenderChild : public ::testing::Test {
 protected:
  void SetUp() override {
    plugins_.add_plugin("Mischief", "Mischief");
    wexoofx::scan_plugins();
  }
  void TearDown() override {
    unsetenv("KORVI_TEST_OFX_MISCHIEF");
    unsetenv("KORVI_TEST_OFX_SPINNING");
  }

  const wexoofx::FoundPlugin& plugin() {
    std::lock_guard lock(wexoofx::registry_mutex);
    const wexoofx::FoundPlugin* found = wexoofx::find_plugin("org.korvi.test.Mischief");
    EXPECT_NE(found, nullptr);
    return *found;
  }

  static std::vector<float> picture() {
    std::vector<float> p(4 * 3 * 4);
    for (size_t i = 0; i < p.size(); ++i) p[i] = i % 4 == 3 ? 1.0f : static_cast<float>(i % 5) / 4.0f;
    return p;
  }

  OfxBundleFolder plugins_;
  korvi::testing::TempDir temp_;
};

}  // namespace

TEST_F(OfxRenderChild, every_failure_names_the_plugin_and_its_stage_and_leaves_the_picture) {
  const std::string unchanged = "; the picture is unchanged.";
  struct Case {
    const char* deed;
    std::string starts;
    std::string ends;
  };
  const Case cases[] = {
      {"crash@OfxActionLoad", "The plug-in \u201CTest Effect\u201D crashed while it was loaded (", ")" + unchanged},
      {"crash@OfxActionDescribe", "The plug-in \u201CTest Effect\u201D crashed while it described itself (",
       ")" + unchanged},
      {"crash@OfxActionCreateInstance", "The plug-in \u201CTest Effect\u201D crashed while it made its instance (",
       ")" + unchanged},
      {"crash@OfxImageEffectActionRender", "The plug-in \u201CTest Effect\u201D crashed while it rendered (",
       ")" + unchanged},
      // Its junk reaches neither the shared block nor the report.
      {"junk@OfxActionLoad", "The plug-in \u201CTest Effect\u201D crashed while it was loaded (", ")" + unchanged},
      {"junk@OfxImageEffectActionRender", "The plug-in \u201CTest Effect\u201D crashed while it rendered (",
       ")" + unchanged},
      {"exit@OfxImageEffectActionRender",
       "The plug-in \u201CTest Effect\u201D ended its program while it rendered, before the render was done" +
           unchanged,
       ""},
      // Its group is the child's alone: this process lives on to hear it.
      {"killgroup@OfxImageEffectActionRender",
       "The plug-in \u201CTest Effect\u201D crashed while it rendered (signal 15)" + unchanged, ""},
  };
  const std::vector<float> source = picture();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deed);
    setenv("KORVI_TEST_OFX_MISCHIEF", c.deed, 1);
    std::vector<float> pixels = source;
    const std::string error = wexoofx::render_plugin(plugin(), pixels.data(), 4, 3, false, {}, std::nullopt);
    EXPECT_EQ(error.rfind(c.starts, 0), 0u) << error;
    EXPECT_TRUE(error.size() >= c.ends.size() && error.compare(error.size() - c.ends.size(), c.ends.size(), c.ends) == 0)
        << error;
    EXPECT_EQ(pixels, source);
  }
  // Asked for nothing, it renders.
  unsetenv("KORVI_TEST_OFX_MISCHIEF");
  std::vector<float> pixels = source;
  EXPECT_EQ(wexoofx::render_plugin(plugin(), pixels.data(), 4, 3, false, {}, std::nullopt), "");
  EXPECT_FLOAT_EQ(pixels[1], 1.0f - source[1]);
}

TEST_F(OfxRenderChild, cancel_ends_a_render_that_never_asks_within_a_second) {
  const std::filesystem::path spinning = temp_.path() / "spinning";
  setenv("KORVI_TEST_OFX_MISCHIEF", "spin@OfxImageEffectActionRender", 1);
  setenv("KORVI_TEST_OFX_SPINNING", spinning.c_str(), 1);
  const std::vector<float> source = picture();
  std::vector<float> pixels = source;
  std::atomic<bool> cancel{false};
  std::future<std::string> render = std::async(std::launch::async, [&] {
    wexoofx::RenderCancelScope scope(&cancel);
    return wexoofx::render_plugin(plugin(), pixels.data(), 4, 3, false, {}, std::nullopt);
  });
  while (!std::filesystem::exists(spinning)) {
    ASSERT_NE(render.wait_for(std::chrono::milliseconds(10)), std::future_status::ready) << render.get();
  }
  const auto pressed = std::chrono::steady_clock::now();
  cancel = true;
  const std::string error = render.get();
  EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::seconds(1));
  EXPECT_EQ(error, "The plug-in's render was cancelled.");
  EXPECT_EQ(pixels, source);
}
