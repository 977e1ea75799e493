#pragma once

// Where a document tab bar sends the user's requests; the bar never closes,
// opens or moves documents itself. An empty callback is one the owner does
// not implement.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace brenlow {

struct WexoDocumentTabBarDelegate {
  std::function<void(const std::string& identifier)> didSelectIdentifier;
  std::function<void(const std::string& identifier)> didCloseIdentifier;
  std::function<void()> didRequestNewDocument;
  std::function<std::filesystem::path(const std::string& identifier)> fileURLForIdentifier;
  // Screen coordinates.
  std::function<void(const std::string& identifier, double x, double y)> didTearOffIdentifier;
  std::function<bool(const std::string& identifier)> canMoveToNewWindowIdentifier;
  std::function<void(const std::string& identifier)> moveToNewWindowIdentifier;
  std::function<bool()> canConsolidateAll;
  std::function<void(const std::string& identifier)> consolidateAllToIdentifier;
  // Opening a document goes up the window's own road (File ▸ Open).
  std::function<void()> openDocument;
};

}  // namespace brenlow
