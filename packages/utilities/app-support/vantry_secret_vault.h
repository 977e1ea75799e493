#pragma once

// The identities' copy in the desktop's Secret Service (libsecret), so that
// they outlive a reset of the settings.

#include <memory>
#include <optional>
#include <string>

#include "packages/utilities/app-support/QiroVantryLite.h"

namespace utilities {

class SecretServiceStore;

class SecretServiceVantryIdentityVault final : public VantryIdentityVault {
 public:
  explicit SecretServiceVantryIdentityVault(std::shared_ptr<SecretServiceStore> store);
  // None without a session bus to reach a Secret Service on.
  static std::shared_ptr<VantryIdentityVault> makeIfReachable();
  void setService(const std::string& service) override;
  std::optional<std::string> keychainString(const std::string& account) override;
  bool setKeychainString(const std::string& value, const std::string& account) override;

 private:
  std::shared_ptr<SecretServiceStore> store_;
  std::string service_ = "com.vantry.analytics";
};

}  // namespace utilities
