/*
 * Fetches a remote picture and returns it as a data URL through one callback. fetchImageTile
 * checks the address, sends the request and passes the body to imageDataURL, which picks the type
 * from the leading bytes. Refusals and answers alike go through finish, so the caller's callback
 * is posted to the main queue and not run inside the call.
 */
#include "Brenlow/models/patterns/WexoPatternImageFetch.h"

#include <chrono>
#include <memory>
#include <utility>

#include "platform/base64.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

constexpr std::chrono::seconds kFetchTimeout{30};

}  // namespace

bool isRemoteImageReference(std::string_view href) {
  const std::optional<platform::HttpUrl> url = platform::parse_http_url(href);
  return url && url->scheme == "https" && !url->host.empty();
}

std::optional<std::string> imageDataURL(std::string_view bytes) {
  const char* type = nullptr;
  // WebP needs 12 bytes because its mark sits at offset 8, after RIFF and a four-byte length; the
  // size test also keeps substr in range.
  if (bytes.starts_with("\x89PNG\r\n\x1a\n")) type = "image/png";
  else if (bytes.starts_with("\xff\xd8\xff")) type = "image/jpeg";
  else if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) type = "image/gif";
  else if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") type = "image/webp";
  if (type == nullptr) return std::nullopt;
  std::string url = std::string("data:") + type + ";base64,";
  url.reserve(url.size() + platform::base64_length(bytes.size()));
  platform::base64_append(bytes, &url);
  return url;
}

void fetchImageTile(const std::string& url, const WexoHttpStart& start,
                    std::function<void(std::optional<std::string>)> done) {
  // done is moved out when posted, so finish can be used once only.
  auto finish = [done = std::move(done)](std::optional<std::string> result) mutable {
    platform::main_queue_post(
        [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
  };
  if (!isRemoteImageReference(url)) {
    finish(std::nullopt);
    return;
  }
  platform::HttpRequest request;
  request.url = url;
  // A document's address: never a service of this machine.
  request.reach = platform::HttpReach::elsewhere;
  request.timeout = kFetchTimeout;
  request.max_response_bytes = kMaxRemoteTileBytes;
  auto answered = [finish = std::move(finish)](platform::HttpResponse response) mutable {
    std::optional<std::string> result;
    // The size is tested here as well because start may be any function and need not heed
    // max_response_bytes.
    if (!response.transport_error && response.status == 200 && response.body.size() <= kMaxRemoteTileBytes)
      result = imageDataURL(response.body);
    finish(std::move(result));
  };
  if (start) {
    start(std::move(request), std::move(answered));
  } else {
    platform::HttpSession::shared().start(std::move(request), std::move(answered));
  }
}

}  // namespace brenlow
