#include "packages/utilities/app-support/vantry_secret_vault.h"

#include <cstdlib>
#include <mutex>

#include <libsecret/secret.h>

namespace utilities {

namespace {

const SecretSchema* vantryIdentitySchema() {
  static const SecretSchema schema = {"org.korvi.VantryIdentity",
                                      SECRET_SCHEMA_NONE,
                                      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

std::mutex& vaultMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

std::shared_ptr<VantryIdentityVault> SecretServiceVantryIdentityVault::makeIfReachable() {
  // Without a session bus libsecret would try to start one of its own.
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!bus || !*bus) return nullptr;
  return std::make_shared<SecretServiceVantryIdentityVault>();
}

void SecretServiceVantryIdentityVault::setService(const std::string& service) {
  std::lock_guard lock(vaultMutex());
  service_ = service;
}

std::optional<std::string> SecretServiceVantryIdentityVault::keychainString(const std::string& account) {
  std::lock_guard lock(vaultMutex());
  GError* error = nullptr;
  gchar* value = secret_password_lookup_sync(vantryIdentitySchema(), nullptr, &error, "service", service_.c_str(),
                                             "account", account.c_str(), nullptr);
  if (error) g_error_free(error);
  if (!value) return std::nullopt;
  std::string out(value);
  secret_password_free(value);
  return out;
}

bool SecretServiceVantryIdentityVault::setKeychainString(const std::string& value, const std::string& account) {
  std::lock_guard lock(vaultMutex());
  GError* error = nullptr;
  const std::string label = "Korvi usage analytics " + account;
  const gboolean ok =
      secret_password_store_sync(vantryIdentitySchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
                                 nullptr, &error, "service", service_.c_str(), "account", account.c_str(), nullptr);
  if (error) g_error_free(error);
  return ok;
}

}  // namespace utilities
