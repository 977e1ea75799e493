// Isolate Background's request as the tool's arguments give it and as a
// recorded step stores it.
#include "Brenlow/models/nuvra/WexoAIFilterRunner.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace brenlow::nuvra {
namespace {

using nlohmann::json;

TEST(AIIsolateRequest, tool_arguments_read_by_the_table_and_write_back_what_a_step_replays) {
  struct Case {
    json args;
    WexoAIIsolateSource source;
    bool refine;
    std::int64_t radius;
    WexoAIIsolateOutput output;
    WexoDivuzCombine combine;
    std::int64_t most;
  } cases[] = {
      {json::object(), WexoAIIsolateSource::automatic, false, 4, WexoAIIsolateOutput::subjectAndBackground,
       WexoDivuzCombine::replace, 3},
      {{{"radius", 0}, {"max_candidates", 7}}, WexoAIIsolateSource::automatic, false, 1,
       WexoAIIsolateOutput::subjectAndBackground, WexoDivuzCombine::replace, 3},
      {{{"radius", 99}, {"max_candidates", 0}, {"refine", true}}, WexoAIIsolateSource::automatic, true, 20,
       WexoAIIsolateOutput::subjectAndBackground, WexoDivuzCombine::replace, 1},
      {{{"radius", "7"}, {"refine", "true"}}, WexoAIIsolateSource::automatic, false, 4,
       WexoAIIsolateOutput::subjectAndBackground, WexoDivuzCombine::replace, 3},
      {{{"source", "Selection"}, {"output", "LAYER_MASK"}, {"refine", 1}}, WexoAIIsolateSource::selection, true, 4,
       WexoAIIsolateOutput::layerMask, WexoDivuzCombine::replace, 3},
      {{{"output", "mask"}, {"combine", "ADD"}}, WexoAIIsolateSource::automatic, false, 4,
       WexoAIIsolateOutput::subjectAndBackground, WexoDivuzCombine::add, 3},
      {{{"source", 5}, {"combine", "sideways"}}, WexoAIIsolateSource::automatic, false, 4,
       WexoAIIsolateOutput::subjectAndBackground, WexoDivuzCombine::replace, 3},
  };
  for (const Case& c : cases) {
    const WexoAIIsolateRequest r = WexoAIIsolateRequest::fromToolArgs(c.args);
    EXPECT_EQ(r.source, c.source) << c.args.dump();
    EXPECT_EQ(r.refine, c.refine) << c.args.dump();
    EXPECT_EQ(r.radius, c.radius) << c.args.dump();
    EXPECT_EQ(r.output, c.output) << c.args.dump();
    EXPECT_EQ(r.combine, c.combine) << c.args.dump();
    EXPECT_EQ(r.maxCandidates, c.most) << c.args.dump();
  }
  const WexoAIIsolateRequest text = WexoAIIsolateRequest::fromToolArgs(
      {{"source", "text"}, {"prompt", "the cat"}, {"output", "selection"}, {"combine", "add"}, {"radius", 6}});
  EXPECT_EQ(text.toolArguments(), json({{"source", "text"},
                                        {"refine", false},
                                        {"radius", 6},
                                        {"invert", false},
                                        {"output", "selection"},
                                        {"prompt", "the cat"},
                                        {"combine", "add"}}));
  EXPECT_EQ(WexoAIIsolateRequest::fromToolArgs(text.toolArguments()).maxCandidates, 3);
  EXPECT_FALSE(WexoAIIsolateRequest{}.toolArguments().contains("prompt"));
  EXPECT_FALSE(WexoAIIsolateRequest{}.toolArguments().contains("combine"));
}

}  // namespace
}  // namespace brenlow::nuvra
