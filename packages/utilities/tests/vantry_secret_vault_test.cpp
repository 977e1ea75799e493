/*
 * Checks the identity vault against a real Secret Service by running this executable twice. In a
 * plain run the first test skips, and the second starts the same executable inside a private bus
 * session with an unlocked keyring, filtered to the first test. An environment variable tells the
 * two runs apart and keeps the session from starting another. The last test covers a process with
 * no session bus.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "packages/utilities/app-support/vantry_secret_vault.h"

namespace utilities {
namespace {

// Runs inside a private bus with gnome-keyring's Secret Service (see below).
TEST(VantrySecretVault, ids_round_trip_through_the_secret_service) {
  if (!std::getenv("KORVI_VANTRY_KEYRING_SESSION")) GTEST_SKIP() << "runs inside its own keyring session";
  auto vault = SecretServiceVantryIdentityVault::makeIfReachable();
  ASSERT_TRUE(vault);
  vault->setService("org.korvi.Korvi.vantry");
  EXPECT_EQ(vault->keychainString("c.v.a.u.i"), std::nullopt);
  const std::string id = vantryNewUUID();
  ASSERT_TRUE(vault->setKeychainString(id, "c.v.a.u.i"));
  EXPECT_EQ(vault->keychainString("c.v.a.u.i"), id);
  EXPECT_EQ(vault->keychainString("c.v.a.i.i"), std::nullopt);
  // Ids belong to a service name, so the one just stored must not be found under another.
  vault->setService("another.vantry");
  EXPECT_EQ(vault->keychainString("c.v.a.u.i"), std::nullopt);
}

TEST(VantrySecretVault, a_private_keyring_session_keeps_the_ids) {
  if (std::getenv("KORVI_VANTRY_KEYRING_SESSION")) GTEST_SKIP() << "the session itself";
  if (std::system("command -v dbus-run-session >/dev/null && command -v gnome-keyring-daemon >/dev/null") != 0)
    GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed";
  // The path uses this process's id because /proc/self/exe would name the shell that expands it,
  // not the test executable.
  const std::string run =
      "KORVI_VANTRY_KEYRING_SESSION=1 dbus-run-session -- sh -c '"
      "printf korvi | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; "
      "exec /proc/" + std::to_string(::getpid()) +
      "/exe --gtest_filter=VantrySecretVault.ids_round_trip_through_the_secret_service'";
  EXPECT_EQ(std::system(run.c_str()), 0);
}

TEST(VantrySecretVault, without_a_session_bus_there_is_no_vault) {
  const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // Copied before the variable is unset, since the pointer from getenv may not outlive that.
  const std::string keep = saved ? saved : "";
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  EXPECT_EQ(SecretServiceVantryIdentityVault::makeIfReachable(), nullptr);
  if (saved) ::setenv("DBUS_SESSION_BUS_ADDRESS", keep.c_str(), 1);
}

}  // namespace
}  // namespace utilities
