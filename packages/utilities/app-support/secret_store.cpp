#include "packages/utilities/app-support/secret_store.h"

#include <cstdlib>

#include <libsecret/secret.h>

namespace utilities {

namespace {

const SecretSchema* secretSchema() {
  static const SecretSchema schema = {"org.korvi.Secret",
                                      SECRET_SCHEMA_NONE,
                                      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

std::mutex& serviceMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

std::shared_ptr<SecretStore> SecretStore::shared() {
  static std::shared_ptr<SecretStore> store = [] {
    std::shared_ptr<SecretStore> s = SecretServiceStore::makeIfReachable();
    return s ? s : std::static_pointer_cast<SecretStore>(std::make_shared<MemorySecretStore>());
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

std::shared_ptr<SecretStore> SecretServiceStore::makeIfReachable() {
  // Without a session bus libsecret would try to start one of its own.
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!bus || !*bus) return nullptr;
  return std::make_shared<SecretServiceStore>();
}

std::optional<std::string> SecretServiceStore::read(const std::string& service, const std::string& account) {
  std::lock_guard lock(serviceMutex());
  GError* error = nullptr;
  gchar* value = secret_password_lookup_sync(secretSchema(), nullptr, &error, "service", service.c_str(), "account",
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
  const gboolean ok = secret_password_store_sync(secretSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                 value.c_str(), nullptr, &error, "service", service.c_str(),
                                                 "account", account.c_str(), nullptr);
  if (error) g_error_free(error);
  return ok;
}

void SecretServiceStore::remove(const std::string& service, const std::string& account) {
  std::lock_guard lock(serviceMutex());
  GError* error = nullptr;
  secret_password_clear_sync(secretSchema(), nullptr, &error, "service", service.c_str(), "account",
                             account.c_str(), nullptr);
  if (error) g_error_free(error);
}

}  // namespace utilities
