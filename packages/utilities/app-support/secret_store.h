#pragma once

// The application's secrets (session tokens, provider keys) by service and
// account: the desktop's Secret Service (libsecret) when a session bus is
// reachable, else memory only, so nothing secret ever lands in a file of ours.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace utilities {

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  virtual std::optional<std::string> read(const std::string& service, const std::string& account) = 0;
  // False when the secret could not be kept.
  virtual bool write(const std::string& service, const std::string& account, const std::string& value,
                     const std::string& label) = 0;
  virtual void remove(const std::string& service, const std::string& account) = 0;
  // True when what is written outlives the process (a keyring); false for a
  // store that forgets at exit, so callers can say a secret was not kept.
  virtual bool keepsAcrossLaunches() const = 0;

  // The process's store, made on first use.
  static std::shared_ptr<SecretStore> shared();
};

class MemorySecretStore final : public SecretStore {
 public:
  std::optional<std::string> read(const std::string& service, const std::string& account) override;
  bool write(const std::string& service, const std::string& account, const std::string& value,
             const std::string& label) override;
  void remove(const std::string& service, const std::string& account) override;
  bool keepsAcrossLaunches() const override { return false; }

 private:
  std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, std::string> values_;
};

class SecretServiceStore final : public SecretStore {
 public:
  // Items are kept under the schema name with "service" and "account"
  // attributes; the analytics ids keep a schema of their own.
  explicit SecretServiceStore(std::string schemaName = "org.korvi.Secret");
  // None without a session bus to reach a Secret Service on.
  static std::shared_ptr<SecretServiceStore> makeIfReachable(std::string schemaName = "org.korvi.Secret");
  std::optional<std::string> read(const std::string& service, const std::string& account) override;
  bool write(const std::string& service, const std::string& account, const std::string& value,
             const std::string& label) override;
  void remove(const std::string& service, const std::string& account) override;
  bool keepsAcrossLaunches() const override { return true; }

 private:
  std::string schemaName_;
};

}  // namespace utilities
