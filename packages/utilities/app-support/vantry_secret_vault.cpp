/*
 * Adapts a shared Secret Service store to the identity vault interface. Reads and writes reach the
 * store under the current service name plus an account, and one process-wide mutex is held for the
 * whole call.
 */
#include "packages/utilities/app-support/vantry_secret_vault.h"

#include <mutex>

#include "packages/utilities/app-support/secret_store.h"

namespace utilities {

namespace {

// One mutex for all vault instances, so two vaults sharing a store take turns as well.
std::mutex& vaultMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

SecretServiceVantryIdentityVault::SecretServiceVantryIdentityVault(std::shared_ptr<SecretServiceStore> store)
    : store_(std::move(store)) {}

std::shared_ptr<VantryIdentityVault> SecretServiceVantryIdentityVault::makeIfReachable() {
  std::shared_ptr<SecretServiceStore> store = SecretServiceStore::makeIfReachable("org.korvi.VantryIdentity");
  // Callers must expect null here and do without the vault.
  if (!store) return nullptr;
  return std::make_shared<SecretServiceVantryIdentityVault>(std::move(store));
}

void SecretServiceVantryIdentityVault::setService(const std::string& service) {
  std::lock_guard lock(vaultMutex());
  service_ = service;
}

std::optional<std::string> SecretServiceVantryIdentityVault::keychainString(const std::string& account) {
  std::lock_guard lock(vaultMutex());
  return store_->read(service_, account);
}

bool SecretServiceVantryIdentityVault::setKeychainString(const std::string& value, const std::string& account) {
  std::lock_guard lock(vaultMutex());
  return store_->write(service_, account, value, "Korvi usage analytics " + account);
}

}  // namespace utilities
