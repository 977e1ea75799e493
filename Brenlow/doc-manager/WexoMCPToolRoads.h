#pragma once

// The window's raster tools of outside requests ("bq_…"): the synchronous
// dispatcher, which checks that the window holds a raster document and picks
// the handler by name, and the handlers that need the window's document
// (save, close, print). Main thread only.

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace brenlow {

class WexoWindowSession;
struct WexoMCPDocumentFacts;

class WexoMCPToolRoads {
 public:
  explicit WexoMCPToolRoads(WexoWindowSession& manager) : manager_(manager) {}
  WexoMCPToolRoads(const WexoMCPToolRoads&) = delete;
  WexoMCPToolRoads& operator=(const WexoMCPToolRoads&) = delete;

  // The result dictionary of a raster tool; never throws.
  nlohmann::json dispatch(const std::string& tool, const nlohmann::json& args);
  // The window's asynchronous dispatcher (outside requests, and recorded
  // steps played back): the two AI tools wait on the image server, every
  // other tool goes to dispatch. `reply` runs once, on the main thread.
  void bq_dispatch_async(const std::string& tool, const nlohmann::json& args,
                         std::function<void(const nlohmann::json&)> reply);

  nlohmann::json describeDocument(const nlohmann::json& args);
  // The same as its compact JSON text, for an answer that goes out as text.
  std::string describeDocumentText(const nlohmann::json& args);
  nlohmann::json saveTIFF(const nlohmann::json& args);
  nlohmann::json closeDocument(const nlohmann::json& args);
  nlohmann::json printDocument(const nlohmann::json& args);
  // The print settings record of the stored print choices.
  static nlohmann::json printSettingsRecord();

 private:
  WexoMCPDocumentFacts documentFacts() const;

  WexoWindowSession& manager_;
};

}  // namespace brenlow
