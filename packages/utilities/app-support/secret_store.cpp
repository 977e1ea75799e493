/*
 * Keeps secret strings under a service and account pair, either in the desktop keyring through
 * libsecret or in a map in memory. The choice is made once, on first use, and callers then work
 * through the base interface without knowing which one they got. Each keyring call builds its
 * schema afresh, holds one process-wide lock and blocks until libsecret answers. Errors from
 * libsecret are freed here, so they reach a caller at most as an empty result or false.
 */
#include "packages/utilities/app-support/secret_store.h"

#include <cstdlib>
#include <utility>

#include <libsecret/secret.h>

namespace utilities {

namespace {

// The schema only borrows the characters of `name`, so that string must outlive it; a temporary
// would leave a dangling pointer. The entry with a null name ends the attribute list.
SecretSchema schemaNamed(const std::string& name) {
  return {name.c_str(),
          SECRET_SCHEMA_NONE,
          {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
           {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
           {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
          0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
}

// Shared by all keyring stores, so two stores with different schema names also wait for each
// other.
std::mutex& serviceMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

std::shared_ptr<SecretStore> SecretStore::shared() {
  // Initialised once even when threads race here. The choice is not revisited, so a session bus
  // that appears later changes nothing.
  static std::shared_ptr<SecretStore> store = [] {
    std::shared_ptr<SecretStore> s = SecretServiceStore::makeIfReachable();
    if (!s) s = std::make_shared<MemorySecretStore>();
    return s;
  }();
  return store;
}

std::optional<std::string> MemorySecretStore::read(const std::string& service, const std::string& account) {
  std::lock_guard lock(mutex_);
  auto it = values_.find({service, account});
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool MemorySecretStore::write(const std::string& service, const std::string& account, const std::string& value,
                              const std::string&) {
  std::lock_guard lock(mutex_);
  values_[{service, account}] = value;
  return true;
}

void MemorySecretStore::remove(const std::string& service, const std::string& account) {
  std::lock_guard lock(mutex_);
  values_.erase({service, account});
}

SecretServiceStore::SecretServiceStore(std::string schemaName) : schemaName_(std::move(schemaName)) {}

std::shared_ptr<SecretServiceStore> SecretServiceStore::makeIfReachable(std::string schemaName) {
  // Without a session bus libsecret would try to start one of its own.
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // An empty variable counts as unset. No connection is tried, so calls on the returned store can
  // still fail.
  if (!bus || !*bus) return nullptr;
  return std::make_shared<SecretServiceStore>(std::move(schemaName));
}

std::optional<std::string> SecretServiceStore::read(const std::string& service, const std::string& account) {
  std::lock_guard lock(serviceMutex());
  GError* error = nullptr;
  const SecretSchema schema = schemaNamed(schemaName_);
  // Null comes back both for a missing item and for an error, so both read as none.
  gchar* value = secret_password_lookup_sync(&schema, nullptr, &error, "service", service.c_str(), "account",
                                             account.c_str(), nullptr);
  if (error) g_error_free(error);
  if (!value) return std::nullopt;
  std::string out(value);
  secret_password_free(value);
  return out;
}

bool SecretServiceStore::write(const std::string& service, const std::string& account, const std::string& value,
                               const std::string& label) {
  std::lock_guard lock(serviceMutex());
  GError* error = nullptr;
  const SecretSchema schema = schemaNamed(schemaName_);
  const gboolean ok = secret_password_store_sync(&schema, SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                 value.c_str(), nullptr, &error, "service", service.c_str(),
                                                 "account", account.c_str(), nullptr);
  if (error) g_error_free(error);
  return ok;
}

void SecretServiceStore::remove(const std::string& service, const std::string& account) {
  std::lock_guard lock(serviceMutex());
  GError* error = nullptr;
  const SecretSchema schema = schemaNamed(schemaName_);
  secret_password_clear_sync(&schema, nullptr, &error, "service", service.c_str(), "account",
                             account.c_str(), nullptr);
  if (error) g_error_free(error);
}

}  // namespace utilities
