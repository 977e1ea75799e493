// The MCP reader's tree: what it keeps of deep texts, and a line of many
// small values read whole.

#include <gtest/gtest.h>

#include <string>

#include "Brenlow/models/mcp/mcp_json_reader.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

std::string nested(std::size_t depth, const std::string& inner = "1") {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST(MCPJsonReader, drops_every_container_opened_too_deep_and_keeps_the_rest) {
  // The top-level value is depth 1; a container at depth 257 is dropped with
  // its element or member, a scalar there is kept.
  const std::size_t kept = kMCPMaxJsonDepth;
  struct Case {
    std::string text;
    std::string tree;
    bool tooDeep;
  };
  const Case cases[] = {
      {nested(kept), nested(kept), false},
      {nested(kept, "{}"), nested(kept, ""), true},
      {nested(kept - 1, R"({"a":1,"b":2,"a":{"c":3},"d":[[]]})"), nested(kept - 1, R"({"b":2})"), true},
      {R"({"id":4,"params":{"x":)" + nested(kept + 3) + R"(,"y":[1,2,{}]}})",
       R"({"id":4,"params":{"x":)" + nested(kept - 2, "") + R"(,"y":[1,2,{}]}})", true},
      {"[" + nested(kept + 1) + ",7," + nested(kept - 1) + R"(,{"k":)" + nested(kept) + "},8]",
       "[" + nested(kept - 1, "") + ",7," + nested(kept - 1) + R"(,{"k":)" + nested(kept - 2, "") + "},8]", true},
      {R"({"a":1,"a":[2],"b":[1.5,-3,18446744073709551615,true,null,"s\u00e9"]})",
       R"({"a":[2],"b":[1.5,-3,18446744073709551615,true,null,"s\u00e9"]})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    const std::optional<MCPJsonRead> read = readMCPJson(c.text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->tooDeep, c.tooDeep);
    EXPECT_TRUE(read->overLimit.empty());
    EXPECT_EQ(read->value, json::parse(c.tree));
  }
  for (const char* broken : {"[{},", "{\"a\":}", "[] []", ""}) EXPECT_FALSE(readMCPJson(broken)) << broken;
}

TEST(MCPJsonReader, a_line_of_half_a_million_empty_objects_is_read_whole) {
  // Inside both limits: 499,990 objects and their array hold 499,991 values.
  const std::size_t objects = 499'990;
  std::string line = "[";
  line.reserve(objects * 3 + 2);
  for (std::size_t i = 0; i < objects; ++i) line += i == 0 ? "{}" : ",{}";
  line += "]";
  const std::optional<MCPJsonRead> read = readMCPJson(line);
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->overLimit.empty());
  EXPECT_FALSE(read->tooDeep);
  ASSERT_TRUE(read->value.is_array());
  ASSERT_EQ(read->value.size(), objects);
  EXPECT_TRUE(read->value.front().is_object() && read->value.front().empty());
  EXPECT_TRUE(read->value.back().is_object() && read->value.back().empty());
}

}  // namespace
}  // namespace brenlow
