#pragma once

// Where a request may go, judged by the addresses its host resolves to and
// never by the text of its name: "0.0.0.0", "[::ffff:127.0.0.1]",
// "localhost." and this machine's own host name all reach this machine.
// HttpSession judges every request that names a reach again, on its own
// lookup, and connects only to the addresses it judged.

#include <sys/socket.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class HttpReach {
  // Not judged.
  anywhere,
  // The user's own server: https anywhere, plain http only when every
  // address of the host is this machine.
  own_server,
  // An address that a server or a document handed out: https, and no
  // address of the host is this machine.
  elsewhere,
  // http or https, and no address of the host is this machine (a redirect
  // away from the address the user gave).
  off_machine,
};

// Loopback, the unspecified address, their IPv4-mapped and -compatible
// forms, and the addresses of this machine's interfaces.
bool is_this_machine_address(const sockaddr* address);

struct HttpReachVerdict {
  bool allowed = false;
  // Why not, as a sentence without a final stop; empty when allowed.
  std::string refusal;
  // The host a transfer looks up (an international name in its ASCII form,
  // no brackets) and the port it reaches.
  std::string host;
  int port = 0;
  // Whether the host is a numeric address (nothing to look up).
  bool numeric = false;
  // Whether the judgement looked the host up; then `addresses` holds what
  // it resolved to, numeric, as judged (empty when the name was not found).
  bool looked_up = false;
  std::vector<std::string> addresses;
};

// Judges `url` under `reach`, looking its host up (every address it has).
// A name that is not found is allowed where this machine is refused (there
// is nothing to reach); the session then fails it as a host not found.
HttpReachVerdict judge_reach(std::string_view url, HttpReach reach);
inline bool reaches(std::string_view url, HttpReach reach) { return judge_reach(url, reach).allowed; }

// The reach of an address that a service handed out (an upload target, a
// file to fetch), given the address the user configured for the service:
// on the service's own scheme, host and port it is the user's own server;
// anything else is elsewhere.
HttpReach supplied_url_reach(std::string_view url, std::string_view service_url);
// So plain http, and this machine, are reached only when the user's own
// server is there.
inline bool is_usable_supplied_url(std::string_view url, std::string_view service_url) {
  return reaches(url, supplied_url_reach(url, service_url));
}

}  // namespace platform
