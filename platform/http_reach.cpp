/*
 * Decides whether a request may go to a URL by resolving its host and comparing the addresses
 * found with this machine's own. judge_reach parses the URL, settles the cases that need no
 * lookup, then resolves the host and applies the rule of the reach it was given; its verdict
 * carries the judged addresses, so that a caller can connect to those and no others.
 * supplied_url_reach picks the reach for an address by comparing it with the service's own. No
 * state is kept between calls, but a lookup can block the calling thread.
 */
#include "platform/http_reach.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <strings.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <optional>

#include "platform/http_session.h"

namespace platform {

namespace {

// More addresses than any real host has; a longer answer is judged on these.
constexpr std::size_t kMaxAddresses = 64;

// The host a transfer of `url` looks up (an international name in its
// ASCII form, no brackets) and the port it reaches, its scheme's own when it
// names none; port 0 for no address.
struct Target {
  std::string host;
  int port = 0;
};
Target target_of(std::string_view url) {
  Target out;
  CURLU* u = curl_url();
  if (!u) return out;
  std::string text(url);
  char* port = nullptr;
  char* host = nullptr;
  if (curl_url_set(u, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK) {
    // CURLU_DEFAULT_PORT fills in the scheme's port, so an https address that names none gives
    // 443.
    if (curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
      const std::string_view digits(port);
      std::from_chars(digits.data(), digits.data() + digits.size(), out.port);
    }
    if (curl_url_get(u, CURLUPART_HOST, &host, CURLU_PUNYCODE) == CURLUE_OK) {
      out.host = host;
      // getaddrinfo and inet_pton take "::1", not "[::1]".
      if (out.host.size() >= 2 && out.host.front() == '[' && out.host.back() == ']')
        out.host = out.host.substr(1, out.host.size() - 2);
    }
  }
  // Both pointers start as null, which curl_free accepts, so this cleanup serves every path above.
  curl_free(port);
  curl_free(host);
  curl_url_cleanup(u);
  return out;
}

bool is_this_machine_v4(const in_addr& address) {
  const std::uint32_t a = ntohl(address.s_addr);
  // 127/8 is loopback; 0/8 holds 0.0.0.0, which a connect takes as this machine.
  return (a >> 24) == 127 || (a >> 24) == 0;
}

// The v4 address inside an IPv4-mapped (::ffff:a.b.c.d) or -compatible
// (::a.b.c.d) address.
std::optional<in_addr> embedded_v4(const in6_addr& address) {
  const unsigned char* b = address.s6_addr;
  for (int i = 0; i < 10; ++i)
    if (b[i] != 0) return std::nullopt;
  if (!((b[10] == 0xff && b[11] == 0xff) || (b[10] == 0 && b[11] == 0))) return std::nullopt;
  in_addr v4{};
  // The last four bytes are already in network order, as s_addr wants them, so they are copied
  // without a swap.
  std::memcpy(&v4.s_addr, b + 12, 4);
  return v4;
}

// Compares the address alone, not the port, and different families never match:
// is_this_machine_address has to unwrap an embedded v4 address first.
bool same_address(const sockaddr* a, const sockaddr* b) {
  if (a->sa_family != b->sa_family) return false;
  if (a->sa_family == AF_INET)
    return reinterpret_cast<const sockaddr_in*>(a)->sin_addr.s_addr ==
           reinterpret_cast<const sockaddr_in*>(b)->sin_addr.s_addr;
  if (a->sa_family == AF_INET6)
    return std::memcmp(&reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr,
                       &reinterpret_cast<const sockaddr_in6*>(b)->sin6_addr, sizeof(in6_addr)) == 0;
  return false;
}

bool is_interface_address(const sockaddr* address) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  // An interface without an address has a null ifa_addr, which must be passed over before the
  // comparison.
  for (ifaddrs* i = list; i && !found; i = i->ifa_next)
    found = i->ifa_addr && same_address(i->ifa_addr, address);
  freeifaddrs(list);
  return found;
}

std::string without_final_dot(std::string_view name) {
  if (!name.empty() && name.back() == '.') name.remove_suffix(1);
  return std::string(name);
}

// The sizes are compared first because strncasecmp is given one length for both texts, and a view
// need not end in a zero byte.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Names that reach this machine without a lookup saying so: "localhost"
// and its subdomains (which curl and the system's resolvers answer with
// loopback themselves) and this machine's own host name.
bool names_this_machine(std::string_view host) {
  const std::string name = without_final_dot(host);
  constexpr std::string_view kLocal = ".localhost";
  // The suffix keeps its dot: "a.localhost" matches, while the last ten characters of
  // "notlocalhost" are "tlocalhost" and do not.
  if (same_name(name, kLocal.substr(1)) ||
      (name.size() > kLocal.size() && same_name(std::string_view(name).substr(name.size() - kLocal.size()), kLocal)))
    return true;
  // One byte is held back from gethostname, so the text ends in a zero even if a long name is cut.
  char own[256] = {};
  if (gethostname(own, sizeof own - 1) == 0 && own[0] != '\0') {
    const std::string mine = without_final_dot(own);
    if (same_name(name, mine)) return true;
    // A machine named "desk.lan" is also known by its first label, "desk".
    const std::size_t dot = mine.find('.');
    if (dot != std::string::npos && same_name(name, std::string_view(mine).substr(0, dot))) return true;
  }
  return false;
}

std::string numeric_text(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address->sa_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  else if (address->sa_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
  return text;
}

}  // namespace

bool is_this_machine_address(const sockaddr* address) {
  if (!address) return false;
  if (address->sa_family == AF_INET) {
    if (is_this_machine_v4(reinterpret_cast<const sockaddr_in*>(address)->sin_addr)) return true;
  } else if (address->sa_family == AF_INET6) {
    const in6_addr& v6 = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    if (IN6_IS_ADDR_LOOPBACK(&v6) || IN6_IS_ADDR_UNSPECIFIED(&v6)) return true;
    if (const std::optional<in_addr> v4 = embedded_v4(v6)) {
      if (is_this_machine_v4(*v4)) return true;
      sockaddr_in inner{};
      inner.sin_family = AF_INET;
      inner.sin_addr = *v4;
      if (is_interface_address(reinterpret_cast<const sockaddr*>(&inner))) return true;
    }
  } else {
    return false;
  }
  return is_interface_address(address);
}

HttpReachVerdict judge_reach(std::string_view url, HttpReach reach) {
  HttpReachVerdict verdict;
  const std::optional<HttpUrl> parsed = parse_http_url(url);
  if (!parsed) {
    verdict.refusal = "the address is not an http or https address";
    return verdict;
  }
  Target target = target_of(url);
  // The parsed host stands in when curl gives no ASCII form of the name.
  verdict.host = target.host.empty() ? parsed->host : std::move(target.host);
  verdict.port = target.port;
  if (reach == HttpReach::anywhere) {
    verdict.allowed = true;
    return verdict;
  }
  // Tested before the lookup, so a plain http address is refused here without asking a name
  // server.
  if (reach == HttpReach::elsewhere && parsed->scheme != "https") {
    verdict.refusal = "the address " + parsed->host + " does not use https";
    return verdict;
  }
  // The user's own server over https may be anywhere: nothing to look up.
  if (reach == HttpReach::own_server && parsed->scheme == "https") {
    verdict.allowed = true;
    return verdict;
  }

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type, getaddrinfo lists the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  bool any_this_machine = false;
  // Stays true when nothing was found, which is why the own_server branch tests for an empty
  // address list first.
  bool all_this_machine = true;
  verdict.looked_up = true;
  if (getaddrinfo(verdict.host.c_str(), nullptr, &hints, &found) == 0) {
    for (addrinfo* a = found; a && verdict.addresses.size() < kMaxAddresses; a = a->ai_next) {
      if (a->ai_family != AF_INET && a->ai_family != AF_INET6) continue;
      const bool mine = is_this_machine_address(a->ai_addr);
      any_this_machine = any_this_machine || mine;
      all_this_machine = all_this_machine && mine;
      std::string text = numeric_text(a->ai_addr);
      bool seen = false;
      for (const std::string& known : verdict.addresses) seen = seen || known == text;
      if (!seen && !text.empty()) verdict.addresses.push_back(std::move(text));
    }
    freeaddrinfo(found);
  }
  in6_addr scratch{};
  // Only the result of the parse counts; the v6-sized scratch has room for either family.
  verdict.numeric = inet_pton(AF_INET, verdict.host.c_str(), &scratch) == 1 ||
                    inet_pton(AF_INET6, verdict.host.c_str(), &scratch) == 1;

  if (reach == HttpReach::own_server) {
    if (verdict.addresses.empty()) {
      verdict.refusal = "the address " + parsed->host + " does not use https, and the host was not found on this machine";
    } else if (!all_this_machine) {
      verdict.refusal = "the address " + parsed->host + " does not use https and is not on this machine";
    } else {
      verdict.allowed = true;
    }
    return verdict;
  }
  // A single address of this machine among several is enough to refuse, since a connection might
  // pick that one; own_server above asks the opposite, that all of them be this machine.
  if (any_this_machine || names_this_machine(verdict.host)) {
    verdict.refusal = "the address " + parsed->host + " leads to this machine, which this request may not reach";
    return verdict;
  }
  verdict.allowed = true;
  return verdict;
}

// target_of supplies default ports, so an https address with ":443" and one without a port compare
// equal. A match on plain http still has to pass own_server's check in judge_reach.
HttpReach supplied_url_reach(std::string_view url, std::string_view service_url) {
  const std::optional<HttpUrl> given = parse_http_url(url);
  const std::optional<HttpUrl> own = parse_http_url(service_url);
  if (given && own && given->scheme == own->scheme && same_name(given->host, own->host) &&
      target_of(url).port == target_of(service_url).port)
    return HttpReach::own_server;
  return HttpReach::elsewhere;
}

}  // namespace platform
