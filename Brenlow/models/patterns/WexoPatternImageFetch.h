#pragma once

// An image tile named by an https address: fetched on the HTTP session's
// thread with its answer bounded in bytes, then handed to the main queue as
// a data: URL of a PNG, JPEG, GIF or WebP picture, whose decoder checks its
// pixel size before decoding. Nothing here waits on the network on the main
// thread.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/http_session.h"

namespace brenlow {

inline constexpr std::size_t kMaxRemoteTileBytes = std::size_t{32} << 20;

// Starts a request; `done` may run on any thread.
using WexoHttpStart = std::function<void(platform::HttpRequest, std::function<void(platform::HttpResponse)>)>;

// An absolute https address.
bool isRemoteImageReference(std::string_view href);

// The bytes as a data: URL; none unless they begin as one of the four
// pictures.
std::optional<std::string> imageDataURL(std::string_view bytes);

// `done` runs on a later main-queue turn with the picture's data URL, or none
// when the address, the answer or the bytes are refused. An empty `start`
// uses the process's HTTP session.
void fetchImageTile(const std::string& url, const WexoHttpStart& start,
                    std::function<void(std::optional<std::string>)> done);

}  // namespace brenlow
