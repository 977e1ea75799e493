#pragma once

// A printing service of a test's own (cupsd on a socket in the test's
// folder) with one cups-pdf queue that writes the printed PDF pages into
// the folder. The test process and the programs it starts with CUPS_SERVER
// set to `socket()` print there. Needs root (cups-pdf reads its settings
// from /etc/cups).

#include <cups/cups.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "testing/programs.h"

namespace brenlow {

// A printing service of the test's own, on a socket in its folder, with a
// cups-pdf queue writing into the folder.
class PrivatePrintService {
 public:
  static bool installed() {
    return std::filesystem::exists("/usr/sbin/cupsd") && std::filesystem::exists("/usr/lib/cups/backend/cups-pdf") &&
           std::filesystem::exists("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd") && korvi::testing::program_on_path("lpadmin") &&
           korvi::testing::program_on_path("cupsdisable") && geteuid() == 0;
  }

  explicit PrivatePrintService(const std::filesystem::path& root) : root_(root) {
    queue_ = "KorviPDF" + std::to_string(getpid());
    std::filesystem::create_directories(root_ / "spool" / "tmp");
    std::filesystem::create_directories(root_ / "cache");
    std::filesystem::create_directories(root_ / "state");
    std::filesystem::create_directories(root_ / "log");
    std::filesystem::create_directories(root_ / "ppd");
    std::filesystem::create_directories(out());
    std::filesystem::permissions(out(), std::filesystem::perms::all);
    socket_ = (root_ / "cups.sock").string();
    write("cupsd.conf", "Listen " + socket_ + "\nLogLevel warn\nBrowsing Off\nWebInterface No\n"
                        "<Location />\nOrder allow,deny\nAllow all\n</Location>\n");
    write("cups-files.conf", "ServerRoot " + root_.string() + "\nRequestRoot " + (root_ / "spool").string() +
                                 "\nTempDir " + (root_ / "spool" / "tmp").string() + "\nCacheDir " +
                                 (root_ / "cache").string() + "\nStateDir " + (root_ / "state").string() +
                                 "\nErrorLog " + (root_ / "log" / "error_log").string() + "\nAccessLog " +
                                 (root_ / "log" / "access_log").string() + "\nPageLog " +
                                 (root_ / "log" / "page_log").string() + "\nFileDevice Yes\n");
    // cups-pdf reads the settings named by its device address
    // ("cups-pdf:/NAME") beside the system's own.
    queue_conf_ = std::filesystem::path("/etc/cups") / ("cups-pdf-" + queue_ + ".conf");
    std::ofstream(queue_conf_) << "Out " << out().string() << "\nAnonDirName " << out().string()
                               << "\nLabel 0\nOutputName Korvi\n";
    pid_ = fork();
    if (pid_ == 0) {
      execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (root_ / "cupsd.conf").c_str(), "-s",
            (root_ / "cups-files.conf").c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // The client library keeps its server once asked; tell it anew.
    setenv("CUPS_SERVER", socket_.c_str(), 1);
    cupsSetServer(socket_.c_str());
    // The socket's file is there once it is bound, before cupsd answers on
    // it: wait until it takes a connection.
    for (int i = 0; i < 100 && !accepts(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ~PrivatePrintService() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    unsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
    std::error_code ignored;
    std::filesystem::remove(queue_conf_, ignored);
    std::filesystem::remove(std::filesystem::path("/var/log/cups") / ("cups-pdf-" + queue_ + "_log"), ignored);
  }
  bool addQueue(std::string* error) {
    return korvi::testing::run_program({"lpadmin", "-h", socket_, "-p", queue_, "-E", "-v", "cups-pdf:/" + queue_, "-P",
                        "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"},
                       {}, error);
  }
  // The queue's default sheet, a PWG media name ("iso_a4_210x297mm").
  bool setDefaultMedia(const std::string& media, std::string* error) {
    return korvi::testing::run_program({"lpadmin", "-h", socket_, "-p", queue_, "-o", "media-default=" + media}, {},
                                       error);
  }
  bool disable(std::string* error) { return korvi::testing::run_program({"cupsdisable", "-h", socket_, queue_}, {}, error); }
  const std::string& queue() const { return queue_; }
  const std::string& socket() const { return socket_; }
  // Whether cupsd takes a connection on its socket now.
  bool accepts() const {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socket_.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, socket_.c_str(), socket_.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
  }
  std::filesystem::path out() const { return root_ / "out"; }

 private:
  void write(const char* name, const std::string& text) { std::ofstream(root_ / name) << text; }

  std::filesystem::path root_;
  std::string socket_, queue_;
  std::filesystem::path queue_conf_;
  pid_t pid_ = -1;
};

}  // namespace brenlow
