#pragma once

// The AI console's HTTP client: the bounded-retry transport every provider
// and native-backend request goes through, the key test, the one-shot
// completion and the native backend's configuration. Operations hold no
// state (the server configuration cache aside) and block the calling thread,
// which is never the interface's; the task stops one from another thread.
// Keys, headers and bodies never reach a log line.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/ai/WexoAIError.h"
#include "Brenlow/models/ai/WexoAIPrefs.h"
#include "platform/http_session.h"

namespace brenlow::ai {

struct WexoAISpeedOption {
  std::string id;
  std::string label;
  std::int64_t position = 0;
  bool operator==(const WexoAISpeedOption&) const = default;
};

class WexoOpenAIClient {
 public:
  WexoOpenAIClient() = delete;

  struct Reply {
    long status = 0;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
  };
  // At most `attempts` tries (at least 1). A request that cannot have reached
  // the server, or any request but a POST, is tried again on a transient
  // transport failure; 429 and 503 (any 5xx but for a POST) again after a
  // wait that honours "Retry-After" up to 60 s. A final transport failure
  // throws `api` with the network sentence; the last reply is returned
  // whatever its status.
  static Reply send(WexoAITask& task, platform::HttpRequest request, int attempts);

  // A failure below HTTP whose CURLcode is one of the transient ones.
  static bool isTransientTransportError(const platform::HttpResponse& failure);
  static std::string networkErrorMessage(const platform::HttpResponse& failure, const std::optional<std::string>& url);

  // A JSON POST with the providers' error envelope turned into `http`; only
  // to https addresses (plain http to this machine only).
  static nlohmann::json postJSON(WexoAITask& task, const std::string& url,
                                 const std::map<std::string, std::string>& headers, const nlohmann::json& body);

  // None when the provider accepted the key, else the text to show.
  static std::optional<std::string> testKey(WexoAITask& task, WexoAIPrefs::Provider provider, std::string_view key);
  // The GET of the provider's model list; `forTest` leaves out the list query.
  // None for native or an address that is neither https nor loopback.
  static std::optional<platform::HttpRequest> modelListRequest(WexoAIPrefs::Provider provider, std::string_view key,
                                                               bool forTest);

  static std::string complete(WexoAITask& task, WexoAIPrefs::Provider provider, std::string_view key,
                              const std::string& system, const std::string& user,
                              const std::vector<WexoAIAttachment>& attachments);
  static nlohmann::json anthropicUserContent(const std::string& user, const std::vector<WexoAIAttachment>& attachments);
  static nlohmann::json openAIUserContent(const std::string& user, const std::vector<WexoAIAttachment>& attachments);
  static nlohmann::json geminiParts(const std::string& user, const std::vector<WexoAIAttachment>& attachments);

  // The native backend on the app-support server.
  struct ServerConfig {
    std::optional<std::string> model;
    std::optional<std::string> promptVersion;
    std::vector<WexoAISpeedOption> speedOptions;
    std::optional<std::string> defaultSpeed;
  };
  static std::optional<ServerConfig> fetchServerConfig(WexoAITask& task);
  static std::vector<WexoAISpeedOption> parseSpeedOptions(const nlohmann::json* value);
  struct NativeReply {
    std::string content;
    std::optional<std::int64_t> ms;
  };
  static NativeReply nativeComplete(WexoAITask& task, const std::string& model, const std::string& system,
                                    const std::string& user, bool systemCustom,
                                    const std::vector<WexoAIAttachment>& images,
                                    const std::optional<std::string>& purpose);
  // The native completion's request, for callers that send it themselves.
  static platform::HttpRequest nativeRequest(const std::string& url, const nlohmann::json& body);
  // Forgets the cached configuration (tests).
  static void clearServerConfigCache();
};

// One pixel representation of a picture (a size of an icon, a page's bitmap).
struct WexoAIImageRepresentation {
  double pixelsWide = 0;
  double pixelsHigh = 0;
};
struct WexoAIPixelSize {
  double width = 0;
  double height = 0;
  bool operator==(const WexoAIPixelSize&) const = default;
};
// The size an attachment is scaled from: the representation with both sides
// above 0 and the largest pixel area (the first of equal ones), else the
// picture's size in points.
WexoAIPixelSize attachmentPixelSize(const std::vector<WexoAIImageRepresentation>& representations,
                                    WexoAIPixelSize pointSize);

std::string normalizedNativeModel(const std::optional<std::string>& choice);
bool isToolOrReasoningRejection(std::string_view message);

bool aiNeedsKey();
std::string aiKeyStateTag();
std::string aiKeyStatusLine(WexoAIPrefs::Provider provider);

}  // namespace brenlow::ai
