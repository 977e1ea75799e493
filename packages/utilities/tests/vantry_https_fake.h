#pragma once

// A loopback HTTPS analytics backend for tests: python3's http.server behind
// ssl with a certificate made by openssl for 127.0.0.1. It answers each
// request from a script the test sets (status, body, headers, a stall, a cut
// connection; "ack" answers {"accepted": <events in the body>}) and keeps
// every request for the test to read. Absent python3 or openssl: not ready.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "testing/temp_dir.h"

namespace korvi::testing {

class VantryHttpsFake {
 public:
  VantryHttpsFake() {
    const std::string dir = temp_.path().string();
    // Only a missing program is a reason to skip; a backend that does not
    // start with both installed is a failure the tests report.
    absent_ = std::system("command -v python3 >/dev/null 2>&1 && command -v openssl >/dev/null 2>&1") != 0;
    if (absent_) return;
    std::ofstream(temp_ / "server.py") << kScript;
    setScript(nlohmann::json::array({{{"ack", true}}}));
    const std::string cert = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                             "-addext subjectAltName=IP:127.0.0.1 -keyout '" + dir + "/key.pem' -out '" + dir +
                             "/cert.pem' >/dev/null 2>&1";
    if (std::system(cert.c_str()) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      const std::string out = dir + "/port";
      ::execlp("python3", "python3", (dir + "/server.py").c_str(), dir.c_str(), nullptr);
      ::_exit(127);
    }
    // A loaded machine can take seconds to start python and its TLS context.
    for (int i = 0; i < 2400 && port_.empty(); ++i) {
      std::ifstream in(temp_ / "port");
      std::getline(in, port_);
      if (!port_.empty()) break;
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  ~VantryHttpsFake() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  VantryHttpsFake(const VantryHttpsFake&) = delete;
  VantryHttpsFake& operator=(const VantryHttpsFake&) = delete;

  bool absent() const { return absent_; }
  bool ready() const { return !port_.empty(); }
  std::string endpoint() const { return "https://127.0.0.1:" + port_; }
  std::string caFile() const { return (temp_ / "cert.pem").string(); }

  // Entries answer requests in turn from the first; the last one answers all
  // later ones.
  void setScript(const nlohmann::json& entries) {
    std::ofstream(temp_ / "script.json.tmp") << entries.dump();
    std::rename((temp_ / "script.json.tmp").c_str(), (temp_ / "script.json").c_str());
  }

  // {"method", "path", "headers" (lower-case names), "body"} of each request so far.
  // The server may be writing a line as it is read: only whole lines count.
  std::vector<nlohmann::json> requests() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(temp_ / "requests.jsonl", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
      if (end > start) out.push_back(nlohmann::json::parse(text.substr(start, end - start)));
      start = end + 1;
    }
    return out;
  }
  bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (requests().size() < count) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

 private:
  static constexpr const char* kScript = R"PY(
import http.server, json, os, ssl, sys, time
folder = sys.argv[1]
count = [0]
last = [None]
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *args):
        pass
    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode("utf-8")
        record = {"method": "POST", "path": self.path,
                  "headers": {k.lower(): v for k, v in self.headers.items()}, "body": body}
        with open(os.path.join(folder, "script.json")) as f:
            text = f.read()
        if text != last[0]:
            last[0] = text
            count[0] = 0  # a new script starts from its first entry
        script = json.loads(text)
        entry = script[min(count[0], len(script) - 1)]
        count[0] += 1
        with open(os.path.join(folder, "requests.jsonl"), "a") as f:
            f.write(json.dumps(record) + "\n")
        if entry.get("cut"):
            self.close_connection = True
            self.connection.shutdown(2)
            return
        if entry.get("stall"):
            time.sleep(entry["stall"])
        if entry.get("ack"):
            try:
                answer = json.dumps({"accepted": len(json.loads(body)["events"])})
            except Exception:
                answer = "{}"
        else:
            answer = entry.get("body", "")
        data = answer.encode("utf-8") * int(entry.get("repeat", 1))
        self.send_response(int(entry.get("status", 200)))
        for name, value in entry.get("headers", {}).items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Connection", "close")
        self.close_connection = True
        self.end_headers()
        self.wfile.write(data)
class Server(http.server.HTTPServer):
    def handle_error(self, request, client_address):
        pass  # clients that hang up on huge or stalled answers
server = Server(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem"))
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(os.path.join(folder, "port.tmp"), "w") as f:
    f.write(str(server.server_address[1]) + "\n")
os.rename(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
server.serve_forever()
)PY";

  TempDir temp_;
  pid_t pid_ = -1;
  bool absent_ = false;
  std::string port_;
};

}  // namespace korvi::testing
