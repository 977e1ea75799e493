// Where requests may go, judged by the addresses a host resolves to: the
// many spellings of this machine, through the session against a loopback
// server that must see nothing of a refused request.

#include "platform/http_reach.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/http_session.h"
#include "testing/loopback_http_server.h"

namespace {

using platform::HttpReach;
using Server = korvi::testing::LoopbackHttpServer;

std::string own_host_name() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

// The port of "http://127.0.0.1:<port>".
std::string port_of(const Server& server) {
  const std::string base = server.base_url();
  return base.substr(base.rfind(':') + 1);
}

// Every spelling of this machine the text of a name hides.
std::vector<std::string> this_machine_hosts(const std::string& port) {
  std::vector<std::string> hosts = {"0.0.0.0:" + port,       "[::ffff:127.0.0.1]:" + port, "[::ffff:7f00:1]:" + port,
                                    "localhost.:" + port,    "127.0.0.1:" + port,          "localhost:" + port,
                                    "[::1]:" + port,         "2130706433:" + port,         "127.1.2.3:" + port,
                                    "[::]:" + port,          "LocalHost:" + port,          "a.localhost:" + port};
  if (const std::string own = own_host_name(); !own.empty()) {
    hosts.push_back(own + ":" + port);
    hosts.push_back(own + ".:" + port);
  }
  return hosts;
}

platform::HttpResponse fetch(platform::HttpSession& session, const std::string& url, HttpReach reach) {
  platform::HttpRequest request;
  request.url = url;
  request.reach = reach;
  request.timeout = std::chrono::seconds(10);
  return session.perform(std::move(request));
}

TEST(HttpReach, addresses_that_reach_this_machine_are_refused_before_any_connection) {
  Server server([](const Server::Request&) { return Server::Answer(200, "here"); });
  ASSERT_FALSE(server.base_url().empty());
  platform::HttpSession session;
  for (const std::string& host : this_machine_hosts(port_of(server))) {
    // What a server hands out may never be this machine, over either scheme.
    EXPECT_FALSE(platform::reaches("https://" + host + "/x", HttpReach::elsewhere)) << host;
    EXPECT_FALSE(platform::is_usable_supplied_url("https://" + host + "/x", "https://service.example.test")) << host;
    const platform::HttpResponse r = fetch(session, "http://" + host + "/x", HttpReach::off_machine);
    EXPECT_TRUE(r.address_refused) << host << ": " << r.transport_error.value_or("answered") << " " << r.status;
    EXPECT_TRUE(r.transport_error) << host;
    EXPECT_FALSE(platform::is_transient_transport_failure(r)) << host << ": no other try may help";
  }
  EXPECT_TRUE(server.requests().empty());
  // The same server is reached where no reach is asked.
  EXPECT_EQ(fetch(session, server.base_url() + "/x", HttpReach::anywhere).status, 200);
}

// The user's own server takes plain http wherever its host resolves to this
// machine only, however the address is written; https anywhere.
TEST(HttpReach, the_users_own_server_takes_http_to_this_machine_by_any_spelling) {
  Server server([](const Server::Request&) { return Server::Answer(200, "here"); });
  ASSERT_FALSE(server.base_url().empty());
  const std::string port = port_of(server);
  platform::HttpSession session;
  std::vector<std::string> hosts = {"127.0.0.1:" + port, "[::ffff:127.0.0.1]:" + port, "[::ffff:7f00:1]:" + port,
                                    "0.0.0.0:" + port, "localhost:" + port};
  if (const std::string own = own_host_name(); !own.empty()) hosts.push_back(own + ":" + port);
  for (const std::string& host : hosts) {
    const platform::HttpResponse r = fetch(session, "http://" + host + "/mine", HttpReach::own_server);
    EXPECT_EQ(r.status, 200) << host << ": " << r.transport_error.value_or("");
  }
  EXPECT_EQ(server.requests().size(), hosts.size());

  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://api.example.test/v1", true},      // https may be anywhere, found or not
      {"https://127.0.0.1:8443/v1", true},
      {"http://192.0.2.10/v1", false},            // a key in clear to another machine
      {"http://api.example.invalid/v1", false},   // not found: not shown to be this machine
      {"ftp://127.0.0.1/v1", false},
      {"not an address", false},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::reaches(c.url, HttpReach::own_server), c.allowed) << c.url;
  const platform::HttpResponse remote = fetch(session, "http://192.0.2.10:9/v1", HttpReach::own_server);
  EXPECT_TRUE(remote.address_refused) << remote.transport_error.value_or("answered");
}

std::optional<sockaddr_storage> address_of(const char* text) {
  sockaddr_storage out{};
  auto* v4 = reinterpret_cast<sockaddr_in*>(&out);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&out);
  if (inet_pton(AF_INET, text, &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    return out;
  }
  if (inet_pton(AF_INET6, text, &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    return out;
  }
  return std::nullopt;
}

TEST(HttpReach, this_machine_is_loopback_unspecified_their_mapped_forms_and_its_interfaces) {
  struct Case {
    const char* address;
    bool mine;
  };
  const Case cases[] = {
      {"127.0.0.1", true},        {"127.255.0.9", true},       {"0.0.0.0", true},
      {"::1", true},              {"::", true},                {"::ffff:127.0.0.1", true},
      {"::ffff:0.0.0.0", true},   {"::127.0.0.1", true},       {"8.8.8.8", false},
      {"::ffff:8.8.8.8", false},  {"2001:db8::1", false},      {"128.0.0.1", false},
  };
  for (const Case& c : cases) {
    const std::optional<sockaddr_storage> a = address_of(c.address);
    ASSERT_TRUE(a) << c.address;
    EXPECT_EQ(platform::is_this_machine_address(reinterpret_cast<const sockaddr*>(&*a)), c.mine) << c.address;
  }
  // Every address of this machine's interfaces, whichever network it is on.
  ifaddrs* list = nullptr;
  ASSERT_EQ(getifaddrs(&list), 0);
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (i->ifa_addr && (i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6)) {
      EXPECT_TRUE(platform::is_this_machine_address(i->ifa_addr)) << i->ifa_name;
    }
  }
  freeifaddrs(list);
}

}  // namespace
