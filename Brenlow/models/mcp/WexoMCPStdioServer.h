#pragma once

// "--mcp-stdio": the MCP server over standard input and output, JSON-RPC 2.0
// with one message per line. It answers the protocol's housekeeping itself,
// lists the tool catalogue and forwards each tool call to the running
// application through the folder bridge. No application object, no window;
// one thread, one message at a time. The one thing it keeps between lines is
// the protocol version it last agreed on, which decides whether a batch (a
// JSON array of messages) is read.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/mcp/WexoMCPBridgeClient.h"
#include "Brenlow/models/mcp/WexoMCPTool.h"

namespace brenlow {

class WexoMCPStdioServer {
 public:
  // A line longer than this is answered as unparsable without being read.
  // Reading one costs a few times its length, so the bound is far above
  // any tool call's arguments and far below the memory it may take.
  static constexpr std::size_t kMaxLineBytes = std::size_t(16) << 20;

  using Send = std::function<std::variant<std::string, WexoMCPBridgeError>(const std::string& request)>;

  // The server of a catalogue; `send` carries a request to the application
  // and `externalControl` reads the switch (both the real ones by default).
  explicit WexoMCPStdioServer(const std::vector<WexoMCPTool>& tools, Send send = {},
                              std::function<bool()> externalControl = {});

  // The whole stdio mode; exits the process with status 0 at the end of input.
  [[noreturn]] static void run();

  // The reply line (without its line feed) to one trimmed, non-empty input
  // line; none for notifications and client responses.
  std::optional<std::string> handleLine(std::string_view line);
  // The reply to a line that was too long to read.
  static std::string overlongLineReply();

  static nlohmann::json initializeResult(const nlohmann::json& params);
  // A "tools/call": the tool result's text and its isError flag.
  std::pair<std::string, bool> callTool(const nlohmann::json& params);
  static nlohmann::json toolResult(std::string text, bool isError);
  static std::string wrapToolScript(const std::string& body, const nlohmann::json& arguments);
  static std::string rasterRequestText(const std::string& tool, const nlohmann::json& arguments);
  // The tool result text and its isError flag for a script tool's reply.
  static std::pair<std::string, bool> normalizeToolReply(std::string reply);

  static nlohmann::json resultReply(const nlohmann::json& id, nlohmann::json result);
  static nlohmann::json errorReply(const nlohmann::json& id, int code, const std::string& message);
  static std::string resultLine(const nlohmann::json& id, nlohmann::json result);
  static std::string errorLine(const nlohmann::json& id, int code, const std::string& message);
  // True once nobody can read what is written to `replyFd` any more (the
  // client that reads the replies ended): its call need not be waited for.
  static bool clientGone(int replyFd);
  // "[wexo-mcp] " and the text on standard error, unbuffered.
  static void log(const std::string& text);

 private:
  // One message's reply: its tree, or a tool call's id and answer, whose
  // text goes into the reply line as it stands instead of into a tree.
  struct Reply {
    Reply(nlohmann::json tree) : tree(std::move(tree)) {}
    Reply(nlohmann::json id, std::pair<std::string, bool> answer) : tree(std::move(id)), tool(std::move(answer)) {}
    nlohmann::json toTree() &&;
    std::string line() &&;

    nlohmann::json tree;
    std::optional<std::pair<std::string, bool>> tool;
  };
  // The reply to one message of a line or of a batch; none for
  // notifications and client responses.
  std::optional<Reply> handleMessage(const nlohmann::json& message, bool tooDeep, bool inBatch);
  std::optional<std::string> handleBatch(const nlohmann::json& batch, bool tooDeep);

  const std::vector<WexoMCPTool>& tools_;
  Send send_;
  std::function<bool()> externalControl_;
  // The protocol version of the last "initialize" answered; empty before.
  std::string protocolVersion_;
};

// Splits the bytes of a descriptor into lines; a line longer than the limit
// is skipped to its end and reported as overlong, never held in memory.
class WexoMCPLineReader {
 public:
  WexoMCPLineReader(int fd, std::size_t maxLineBytes) : fd_(fd), max_(maxLineBytes) {}
  enum class Status { line, overlong, end };
  Status next(std::string* line);

 private:
  bool fill();
  int fd_;
  std::size_t max_;
  std::string buffer_;
  std::size_t start_ = 0;
  bool eof_ = false;
};

}  // namespace brenlow
