// "bq_apply_image" and "bq_calculate" over open documents as a window's
// channel commands collect them: Apply Image's drawn pixels in one step,
// the request Calculations is given, and the refusals.

#include <gtest/gtest.h>

#include "Brenlow/models/mcp/mcp_channel_source_tools.h"
#include "Brenlow/models/tests/mcp/mcp_tool_fixture.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

class ChannelSourceTools : public testing::MCPToolFixture {
 protected:
  void SetUp() override {
    MCPToolFixture::SetUp();
    other = skiabridge::WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(other->files().newDocumentWithWidth(40, 30, 72, 3, 0, 0xFFFFFF, &error)) << error;
    // The other document is black.
    skiabridge::WexoDivuzFillOptions black;
    black.use = 3;
    ASSERT_TRUE(other->fillStroke().fillWithOptions(black, &error)) << error;
    sources.thisDocument = [this] { return static_cast<const void*>(&self_key); };
    sources.applyImageSources = [this](std::int64_t, std::int64_t) {
      WexoApplyImageDoc a{0, "This", {{0, "Merged"}}, {"RGB"}, {-1}};
      WexoApplyImageDoc b{1, "Night", {{0, "Merged"}}, {"RGB", "Red"}, {-1, 0}};
      return std::make_pair(std::vector<WexoMCPChannelSources::OpenDocument>{{&self_key, model, "This"},
                                                                            {&other_key, other, "Night"}},
                            std::vector<WexoApplyImageDoc>{a, b});
    };
    sources.calculationSources = [this](std::int64_t, std::int64_t) {
      return std::make_pair(std::vector<WexoMCPChannelSources::OpenDocument>{{&self_key, model, "This"}},
                            std::vector<WexoCalculateDoc>{{0, "This", {"Red", "Green", "Blue"}}});
    };
    sources.runCalculations = [this](const WexoCalculateRequest& request, const auto&, std::int64_t, std::int64_t,
                                     double) {
      asked = request;
      return true;
    };
    sources.frontDocumentName = [] { return std::string("Multiply 1"); };
  }
  std::shared_ptr<skiabridge::WexoDivuzModel> other;
  WexoMCPChannelSources sources;
  std::optional<WexoCalculateRequest> asked;
  int self_key = 0, other_key = 0;
};

TEST_F(ChannelSourceTools, apply_image_lists_and_draws_another_document_in_one_step) {
  const json listed = mcp_apply_image_tool(*model, {{"action", "list_sources"}}, sources);
  EXPECT_EQ(listed["this_document"], 0);
  EXPECT_EQ(listed["documents"][1]["channels"][1], (json{{"name", "Red"}, {"code", 0}}));
  const json applied = one_step("Apply Image", [&] {
    return mcp_apply_image_tool(*model, {{"source_doc", 1}, {"blending", "MULTIPLY"}, {"opacity", 250}}, sources);
  });
  EXPECT_EQ(applied["blending"], "multiply");
  EXPECT_EQ(applied["source_channel"], -1);
  EXPECT_EQ(pixel(5, 5), 0x000000u) << std::hex << pixel(5, 5);
  struct Case {
    json args;
    std::string error;
  };
  const Case cases[] = {
      {{{"source_doc", 2}}, "bq_apply_image: `source_doc` 2 is not one of the listed documents (0\u20261 \u2014 call "
                            "action:'list_sources')."},
      {{{"blending", "composite"}},
       "bq_apply_image: unknown blending 'composite' \u2014 use normal, blend, add, subtract, multiply, lighter, "
       "darker, difference, screen, overlay, soft-light, hard-light, color-dodge, color-burn, linear-burn, "
       "linear-light, vivid-light, pin-light, hard-mix, exclusion or divide."},
      {{{"action", "mix"}}, "bq_apply_image: unknown action 'mix'."},
  };
  for (const Case& c : cases) refused(c.error, [&] { return mcp_apply_image_tool(*model, c.args, sources); });
}

TEST_F(ChannelSourceTools, calculate_checks_the_sources_its_kind_uses) {
  const json made = mcp_calculate_tool(*model, {{"op", "Multiply"}, {"source2", {{"doc", 0}, {"channel", 2}}}, {"scale", 0}},
                                       sources);
  EXPECT_EQ(made["ok"], true) << made.dump();
  EXPECT_EQ(made["document"], "Multiply 1");
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->kind, WexoCalculateKind::multiply);
  EXPECT_EQ(asked->source2, (WexoCalculateSource{0, 2}));
  EXPECT_EQ(asked->scale, 1);

  struct Case {
    json args;
    std::string error;
  };
  const Case cases[] = {
      {json::object(), "bq_calculate: `op` is required \u2014 blend, add, subtract, multiply, lighter, darker, "
                       "difference, screen, overlay, soft-light, hard-light, color-dodge, color-burn, linear-burn, "
                       "linear-light, vivid-light, pin-light, hard-mix, exclusion, divide, composite, constant or "
                       "duplicate."},
      {{{"op", "constant"}, {"fore", 3}}, "bq_calculate: `fore` must be an object {doc, channel} (see action:'list_sources')."},
      {{{"op", "add"}, {"source1", {{"doc", 4}}}}, "bq_calculate: source1.doc 4 is not an open source (0\u20260)."},
      {{{"op", "duplicate"}, {"source1", {{"channel", 3}}}},
       "bq_calculate: source1.channel 3 is out of range for \u201cThis\u201d (0\u20262)."},
  };
  for (const Case& c : cases) refused(c.error, [&] { return mcp_calculate_tool(*model, c.args, sources); });
  // Constant reads no source; a bad source2 is not looked at for Duplicate.
  EXPECT_EQ(mcp_calculate_tool(*model, {{"op", "constant"}, {"source1", {{"doc", 9}}}}, sources)["ok"], true);
  EXPECT_EQ(mcp_calculate_tool(*model, {{"op", "duplicate"}, {"source2", {{"doc", 9}}}}, sources)["ok"], true);
}

}  // namespace
}  // namespace brenlow
