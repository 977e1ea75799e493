#pragma once

// The OpenFX store's catalogue: the copy shipped in the resources and the
// published copy, which is taken only when its Ed25519 signature (the file
// "<address>.sig", base64) verifies with the build's catalogue key. Every
// failure keeps the list shown and leaves a sentence in `remoteNote`. Main
// thread only; the transfer runs on the HTTP session's thread.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/observable/WexoObservableObject.h"
#include "Brenlow/models/ofx/WexoOFXCatalogEntry.h"
#include "platform/http_session.h"

namespace brenlow {

struct WexoOFXCatalogOrigin {
  // Empty for the shipped copy, else the address the list came from.
  std::string remote;
  bool bundled() const { return remote.empty(); }
  bool operator==(const WexoOFXCatalogOrigin&) const = default;
};

class WexoOFXCatalogStore : public WexoObservableObject {
 public:
  struct Environment {
    // The published address; none switches the fetch off.
    std::function<std::optional<std::string>()> remote_url = default_remote_url;
    std::function<std::optional<std::filesystem::path>()> shipped_url = default_shipped_url;
    // Base64 of the raw 32-byte Ed25519 public key; empty: nothing published
    // can be trusted.
    std::string verification_key = default_verification_key();
    std::chrono::milliseconds timeout{12000};
    std::function<void(platform::HttpRequest, std::function<void(platform::HttpResponse)>)> send;
  };

  static WexoOFXCatalogStore& shared();
  WexoOFXCatalogStore();
  explicit WexoOFXCatalogStore(Environment environment);
  ~WexoOFXCatalogStore();

  const std::vector<WexoOFXCatalogEntry>& entries() const { return entries_.get(); }
  // A catalogue was accepted: `entries` is what it lists, which may be
  // nothing. Off while no copy could be read.
  bool catalogueRead() const { return catalogue_read_.get(); }
  const WexoOFXCatalogOrigin& origin() const { return origin_.get(); }
  const std::optional<std::string>& remoteNote() const { return remote_note_.get(); }
  bool refreshing() const { return refreshing_.get(); }
  bool loadedOnce = false;

  std::optional<std::string> remoteURL() const { return environment_.remote_url(); }
  std::optional<std::filesystem::path> shippedURL() const { return environment_.shipped_url(); }

  void loadShipped();
  // Returns at once; the outcome lands on the main queue.
  void refresh();

  // The user default "WexoOFXCatalogURL" when it holds a text (none when that
  // is no valid address), else the build's default address.
  static std::optional<std::string> default_remote_url();
  static std::optional<std::filesystem::path> default_shipped_url();
  static std::string default_verification_key();
  // True when `signature_text` (base64) signs `document` under `key` (base64).
  static bool signature_verifies(const std::string& document, const std::string& signature_text,
                                 const std::string& key);

 private:
  void finish(std::vector<WexoOFXCatalogEntry> list, const std::string& address, std::optional<std::string> note);

  Environment environment_;
  WexoPublished<std::vector<WexoOFXCatalogEntry>> entries_{*this, {}};
  WexoPublished<bool> catalogue_read_{*this, false};
  WexoPublished<WexoOFXCatalogOrigin> origin_{*this, {}};
  WexoPublished<std::optional<std::string>> remote_note_{*this, std::nullopt};
  WexoPublished<bool> refreshing_{*this, false};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
