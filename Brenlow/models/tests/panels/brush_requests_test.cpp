// Tip images, the brush request and the raster brush service's three
// operations, over the real brush engine.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Brenlow/models/brushes/WexoDivuzBrushBridge.h"
#include "Brenlow/models/brushes/brush_requests.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/main_queue.h"
#include "platform/notification_center.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/painting/brush_spec.h"

namespace brenlow {
namespace {

// Values step by 7 and wrap at 256. Since 7 and 256 share no factor, the first 256 bytes all
// differ, so a tip that comes back shifted or reordered cannot compare equal by chance.
std::vector<std::uint8_t> bytes(std::size_t n, std::uint8_t first = 0) {
  std::vector<std::uint8_t> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(first + i * 7);
  return out;
}

TEST(TipMaskImage, a_whole_mask_becomes_black_pixels_with_its_coverage_as_alpha) {
  const std::vector<std::uint8_t> mask{0, 255, 17, 34, 51, 68};
  // Rows come before columns in the call, while the image reports width before height, so 2 and 3
  // swap places in the checks below.
  const std::optional<WexoTipImage> image = makeTipMaskImage(2, 3, mask);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 3);
  EXPECT_EQ(image->height, 2);
  ASSERT_EQ(image->rgba.size(), 24u);
  EXPECT_EQ(image->alpha(0, 0), 0);
  EXPECT_EQ(image->alpha(1, 0), 255);
  // With 3 columns, x 0 in row 1 is mask index 1 * 3 + 0 = 3, which holds 34.
  EXPECT_EQ(image->alpha(0, 1), 34) << "row after row, top row first";
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(image->rgba[i * 4], 0);
    EXPECT_EQ(image->rgba[i * 4 + 1], 0);
    EXPECT_EQ(image->rgba[i * 4 + 2], 0);
  }
}

TEST(TipMaskImage, sizes_that_do_not_match_their_mask_give_none) {
  struct Case {
    std::int64_t rows, cols;
    std::size_t length;
  };
  // The mask must have exactly rows * cols bytes. The case of -2 x -3 with 6 bytes has a matching
  // product, so each side must also be checked for being positive. The 1000-long cases match their
  // length too and fail only because a side may be at most 999.
  for (const Case& c : {Case{2, 3, 5}, Case{2, 3, 7}, Case{0, 3, 0}, Case{3, 0, 0}, Case{-2, -3, 6},
                        Case{1000, 1, 1000}, Case{1, 1000, 1000}}) {
    SCOPED_TRACE(testing::Message() << c.rows << " x " << c.cols << " / " << c.length);
    EXPECT_FALSE(makeTipMaskImage(c.rows, c.cols, bytes(c.length)));
  }
  EXPECT_TRUE(makeTipMaskImage(999, 1, bytes(999)));
}

// The operation passed as the first parameter wins over an "op" among the arguments, and an "out"
// entry is dropped before the request goes out. The answer therefore holds just what an observer
// wrote into the reply, even if the caller hands in a stale one.
TEST(BrushRequest, carries_op_and_arguments_and_the_answer_never_comes_from_the_arguments) {
  platform::mark_main_thread();
  nlohmann::json seen;
  platform::ObserverToken service =
      platform::NotificationCenter::shared().add_observer(kBrushRPCNotification, [&](const platform::Notification& note) {
        seen = note.payload;
        if (note.reply) (*note.reply)["rows"] = 3;
      });
  const nlohmann::json answer = brushRPC("tip_mask", {{"diameter", 9}, {"op", "other"}, {"out", {{"stale", true}}}});
  EXPECT_EQ(answer, (nlohmann::json{{"rows", 3}}));
  EXPECT_EQ(seen.value("op", ""), "tip_mask");
  EXPECT_EQ(seen.value("diameter", 0), 9);
  EXPECT_FALSE(seen.contains("out"));
  // Releasing the token ends the observation, so the next request finds no observer and must
  // return an empty object instead of the stale "out".
  service.reset();
  EXPECT_EQ(brushRPC("tip_mask", {{"out", {{"stale", true}}}}), nlohmann::json::object()) << "nobody answers";
}

// Keeps a bridge alive for one test. Requests are not sent to it directly: brushRPC reaches it
// through the shared notification center, so a test has to hold a Service for as long as it
// expects answers.
struct Service {
  Service() { platform::mark_main_thread(); }
  WexoDivuzBrushBridge bridge;
};

TEST(BrushService, lists_the_built_in_brushes_in_the_engines_order_with_their_tips) {
  Service s;
  const nlohmann::json answer = brushRPC("default_brushes");
  ASSERT_TRUE(answer.contains("brushes"));
  const nlohmann::json& list = answer["brushes"];
  ASSERT_EQ(list.size(), 24u);
  struct Case {
    std::size_t index;
    const char* name;
    int rows, cols, hardness;
  };
  // Samples from both ends and the middle of the list. The shape id counts from 1, so index 23 has
  // id 24, and line-shaped tips show that rows and columns are not swapped: the vertical one is 3
  // x 1, the horizontal one 1 x 11.
  for (const Case& c : {Case{0, "Soft Round 1", 1, 1, 0}, Case{3, "Soft Round 7", 7, 7, 0}, Case{11, "Square 9", 9, 9, 100},
                        Case{14, "Vertical Line 3", 3, 1, 0}, Case{23, "Horizontal Line 11", 1, 11, 0}}) {
    SCOPED_TRACE(c.name);
    const nlohmann::json& entry = list[c.index];
    EXPECT_EQ(entry["shapeId"], c.index + 1);
    EXPECT_EQ(entry["name"], c.name);
    EXPECT_EQ(entry["rows"], c.rows);
    EXPECT_EQ(entry["cols"], c.cols);
    EXPECT_EQ(entry["hardness"], c.hardness);
    EXPECT_EQ(entry["spacing"], 25);
    ASSERT_TRUE(entry["data"].is_binary());
    EXPECT_EQ(entry["data"].get_binary().size(), static_cast<std::size_t>(c.rows * c.cols));
  }
}

// The engine's own round tip, to compare the service's answers with.
photodoc::BrushTip round_tip(int diameter, int hardness) {
  photodoc::BrushSpec spec;
  spec.builtin = false;
  spec.diameter = diameter;
  spec.hardness = hardness;
  photodoc::BrushTip tip;
  // A fatal ASSERT needs a function that returns void, so a failure is recorded here with EXPECT
  // and the tip is returned all the same.
  EXPECT_TRUE(photodoc::builtin_brush_tip(spec, tip));
  return tip;
}

// Sampled data is used only if it is binary, has rows * cols bytes and no side above 999.
// Otherwise the service quietly answers with the round tip of the request's diameter and hardness:
// 99 bytes for 10 x 10 are one short, so that request gets the 20 px tip at hardness 50. A
// diameter of 0 counts as not given and becomes 13.
TEST(BrushService, a_tip_request_takes_a_whole_sampled_tip_else_the_round_tip_of_its_settings) {
  Service s;
  // 120 bytes are exactly 10 x 12, and starting at 3 makes them differ from the other cases' data.
  const std::vector<std::uint8_t> sampled = bytes(120, 3);
  struct Case {
    const char* name;
    nlohmann::json args;
    int rows, cols;
    std::vector<std::uint8_t> data;
  };
  const photodoc::BrushTip default_round = round_tip(13, 0);
  const photodoc::BrushTip round20 = round_tip(20, 50);
  const Case cases[] = {
      {"zero diameter and spacing, no hardness: 13 px at hardness 0", {{"diameter", 0}, {"spacing", 0}},
       default_round.rows, default_round.cols, default_round.bytes},
      {"99 bytes for 10 x 10", {{"diameter", 20}, {"hardness", 50}, {"rows", 10}, {"cols", 10}, {"data", nlohmann::json::binary(bytes(99))}},
       round20.rows, round20.cols, round20.bytes},
      {"sides above 999", {{"diameter", 20}, {"hardness", 50}, {"rows", 1000}, {"cols", 1}, {"data", nlohmann::json::binary(bytes(1000))}},
       round20.rows, round20.cols, round20.bytes},
      {"data as text", {{"diameter", 20}, {"hardness", 50}, {"rows", 2}, {"cols", 2}, {"data", "abcd"}},
       round20.rows, round20.cols, round20.bytes},
      {"a whole 10 x 12 tip", {{"diameter", 20}, {"rows", 10}, {"cols", 12}, {"data", nlohmann::json::binary(sampled)}},
       10, 12, sampled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const nlohmann::json answer = brushRPC("tip_mask", c.args);
    EXPECT_FALSE(answer.contains("error"));
    EXPECT_EQ(answer.value("rows", 0), c.rows);
    EXPECT_EQ(answer.value("cols", 0), c.cols);
    ASSERT_TRUE(answer.contains("data") && answer["data"].is_binary());
    EXPECT_EQ(std::vector<std::uint8_t>(answer["data"].get_binary().begin(), answer["data"].get_binary().end()), c.data);
  }
  // An oversized diameter is not replaced by a default the way 0 is: the answer carries an error
  // text and no data.
  const nlohmann::json refused = brushRPC("tip_mask", {{"diameter", 301}});
  EXPECT_FALSE(refused.value("error", "").empty());
  EXPECT_FALSE(refused.contains("data"));
}

TEST(BrushService, defines_a_brush_from_the_active_windows_document_and_never_from_the_request) {
  Service s;
  skiabridge::WexoDivuzModel::initializeClass();
  EXPECT_EQ(brushRPC("define_brush"), (nlohmann::json{{"error", "No document."}}));

  std::shared_ptr<skiabridge::WexoDivuzModel> model = skiabridge::WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(model->files().newDocumentWithWidth(40, 30, 72, 3, 1, 0xFFFFFF, &error)) << error;
  // The bridge asks this function for the model and gets a plain pointer, so the test's shared
  // pointer has to keep the model alive during the requests.
  s.bridge.setActiveModelSource([&] { return model.get(); });
  const nlohmann::json unselected = brushRPC("define_brush");
  EXPECT_EQ(unselected.value("error", ""), "Define Brush needs a selection");
  EXPECT_FALSE(unselected.contains("data"));

  photodoc::DivuzDocument& doc = *model->divuzDocument();
  photodoc::PixelLayer& layer = *doc.background_layer();
  doc.active_layer = layer.id;
  // Blackens rows 4 to 8 and columns 6 to 12 in all three planes of the white background, a block
  // 5 high and 7 wide.
  for (int r = 4; r < 9; ++r)
    for (int x = 6; x < 13; ++x)
      for (int k = 0; k < 3; ++k) layer.planes[k].row(r)[x] = 0;
  // The selection spans the whole 40 x 30 page, yet the brush must come out as 5 x 7: the white
  // surroundings are trimmed away. The first of its 35 bytes is 255 because black paint means full
  // coverage.
  doc.selection.bounds = {0, 0, 40, 30};
  // The "doc" argument names some other document and must be ignored; the active model is still
  // the one used.
  const nlohmann::json defined = brushRPC("define_brush", {{"doc", 12345}});
  EXPECT_FALSE(defined.contains("error")) << defined.value("error", "");
  EXPECT_EQ(defined.value("rows", 0), 5);
  EXPECT_EQ(defined.value("cols", 0), 7);
  ASSERT_TRUE(defined["data"].is_binary());
  EXPECT_EQ(defined["data"].get_binary().size(), 35u);
  EXPECT_EQ(defined["data"].get_binary()[0], 255);
  EXPECT_EQ(defined.value("name", ""), "Custom");
  EXPECT_TRUE(defined.contains("diameter") && defined.contains("spacing"));
  EXPECT_FALSE(defined.contains("hardness"));
}

// These requests go straight to the notification center, because brushRPC takes the operation as
// its own parameter and could not send a number as "op". An operation the service does not handle
// leaves the reply empty, without even an error entry.
TEST(BrushService, leaves_requests_without_a_box_a_text_op_or_a_known_op_alone) {
  Service s;
  auto& center = platform::NotificationCenter::shared();
  EXPECT_EQ(center.request_now(kBrushRPCNotification, {{"op", 7}}), nlohmann::json::object());
  EXPECT_EQ(center.request_now(kBrushRPCNotification, {{"op", "shuffle"}}), nlohmann::json::object());
  // A post carries no reply box: the service must not write anywhere.
  center.post_now(kBrushRPCNotification, {{"op", "default_brushes"}});
}

}  // namespace
}  // namespace brenlow
