/*
 * Opens a log file at the first write and sends later text to the same descriptor, with one mutex
 * over folder, state and writes. The first write settles the folder, after which set_folder has no
 * effect. A failed open is not tried again: opened_ stays true, fd_ stays -1 and later writes do
 * nothing.
 */
#include "platform/private_log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "platform/paths.h"

namespace platform {

namespace {

// write() may take just part of the text, so the rest is offered again; an error or a zero return
// drops what is left.
void write_all(int fd, std::string_view text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n <= 0) return;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace

PrivateLogFile::PrivateLogFile(std::string file_name, bool truncate, std::string header)
    : file_name_(std::move(file_name)), truncate_(truncate), header_(std::move(header)) {}

PrivateLogFile::~PrivateLogFile() {
  if (fd_ >= 0) ::close(fd_);
}

void PrivateLogFile::set_folder(const std::filesystem::path& folder) {
  std::lock_guard<std::mutex> hold(lock_);
  if (!opened_) folder_ = folder;
}

std::filesystem::path PrivateLogFile::path() const {
  std::lock_guard<std::mutex> hold(lock_);
  return (folder_.empty() ? application_support_dir() / "logs" : folder_) / file_name_;
}

void PrivateLogFile::write(std::string_view text) {
  std::lock_guard<std::mutex> hold(lock_);
  if (!opened_) {
    opened_ = true;
    if (folder_.empty()) folder_ = application_support_dir() / "logs";
    // A folder of our own and a file that is no link: nobody else can
    // redirect these writes.
    if (ensure_private_dir(folder_)) {
      const int mode = truncate_ ? O_TRUNC : O_APPEND;
      fd_ = ::open((folder_ / file_name_).c_str(), O_WRONLY | O_CREAT | mode | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (fd_ >= 0 && !header_.empty()) write_all(fd_, header_);
  }
  if (fd_ >= 0) write_all(fd_, text);
}

}  // namespace platform
