/*
 * Unpacks a zip or gzip-compressed tar archive into an existing folder and gives up at the first
 * entry it does not accept. unpack_plugin_archive() chooses the reader from the file's first
 * bytes, then takes each entry through checks of name, type and declared size before writing it.
 * Folders and files are opened relative to their parent's descriptor, so no link below the
 * destination is followed. Entries written before a failure stay on disk for the caller to clear
 * away.
 */
#include "Brenlow/models/ofx/ofx_archive_unpack.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/set_error.h"

namespace brenlow {

namespace {

struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};

// One plain relative name: no empty, "." or ".." components, nothing absolute.
bool split_safe_name(const std::string& name, std::vector<std::string>* parts) {
  // A backslash is refused anywhere in the name, as some systems treat it as a separator.
  if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos) return false;
  std::size_t at = 0;
  // "a//./b" gives the parts a and b, while "a/../b" is refused even though it would stay inside.
  // On refusal, parts may already hold some components.
  while (at <= name.size()) {
    std::size_t end = name.find('/', at);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(at, end - at);
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts->push_back(part);
    at = end + 1;
  }
  return !parts->empty();
}

// Creates the folders of `parts` below `root_fd`, never following a link;
// returns the descriptor of the innermost one, or -1.
int open_folder_chain(int root_fd, const std::vector<std::string>& parts, std::size_t count) {
  // Working on a copy leaves root_fd open for the next entry; the caller closes what is returned.
  // With count 0, a file at the top level, the result is simply that copy.
  int fd = dup(root_fd);
  for (std::size_t k = 0; k < count && fd >= 0; ++k) {
    const char* name = parts[k].c_str();
    // A folder that already exists is fine, since many entries share one. If the name belongs to a
    // file or a link instead, the openat() below fails.
    if (mkdirat(fd, name, 0755) != 0 && errno != EEXIST) {
      close(fd);
      return -1;
    }
    int next = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(fd);
    fd = next;
  }
  return fd;
}

}  // namespace

// Judges by content, not by file name: zip begins with 50 4B and gzip with 1F 8B. A file that
// cannot be opened leaves got at 0 and is unknown.
OFXArchiveKind sniff_plugin_archive(const std::filesystem::path& archive) {
  unsigned char head[4] = {};
  std::size_t got = 0;
  if (FILE* f = std::fopen(archive.c_str(), "rb")) {
    got = std::fread(head, 1, 4, f);
    std::fclose(f);
  }
  if (got >= 4 && head[0] == 0x50 && head[1] == 0x4B) return OFXArchiveKind::zip;
  if (got >= 2 && head[0] == 0x1F && head[1] == 0x8B) return OFXArchiveKind::tar_gz;
  return OFXArchiveKind::unknown;
}

bool unpack_plugin_archive(const std::filesystem::path& path, const std::filesystem::path& destination,
                           std::uint64_t max_total_bytes, std::string* error) {
  const OFXArchiveKind kind = sniff_plugin_archive(path);
  if (kind == OFXArchiveKind::unknown)
    return platform::refuse(error, "The downloaded file is neither a .zip nor a .tar.gz archive.");
  std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
  if (!a) return platform::refuse(error, "The archive reader could not start.");
  // Only the detected format is enabled, so the library does not try its other readers on the
  // file.
  if (kind == OFXArchiveKind::zip) {
    archive_read_support_format_zip(a.get());
  } else {
    archive_read_support_filter_gzip(a.get());
    archive_read_support_format_tar(a.get());
  }
  if (archive_read_open_filename(a.get(), path.c_str(), 1 << 16) != ARCHIVE_OK)
    return platform::refuse(error, std::string("The archive could not be unpacked: ") + archive_error_string(a.get()));
  // The destination must already exist and must not itself be a link.
  int root = open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (root < 0) return platform::refuse(error, "The archive could not be unpacked: its work folder is missing.");
  std::uint64_t total = 0;
  std::vector<char> buffer(1 << 16);
  std::string failure;
  for (;;) {
    archive_entry* entry = nullptr;
    int status = archive_read_next_header(a.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    // Codes below ARCHIVE_WARN are failures; after a mere warning the entry can still be used.
    if (status < ARCHIVE_WARN) {
      failure = std::string("The archive could not be unpacked: ") + archive_error_string(a.get());
      break;
    }
    const char* raw_name = archive_entry_pathname(entry);
    const std::string name = raw_name ? raw_name : "";
    std::vector<std::string> parts;
    if (!split_safe_name(name, &parts)) {
      failure = "The archive was refused: it holds the name \"" + name + "\", which points outside its folder.";
      break;
    }
    const mode_t type = archive_entry_filetype(entry);
    // A hard link can carry the type of a regular file, so the link fields are tested besides the
    // type.
    if (archive_entry_hardlink(entry) || archive_entry_symlink(entry) || (type != AE_IFREG && type != AE_IFDIR)) {
      failure = "The archive was refused: \"" + name + "\" is a link or a device, which plug-ins never need.";
      break;
    }
    // Refuses early on the declared size: with a limit of 100 bytes, 70 already unpacked and 40
    // declared, nothing of the entry is written. The size may be absent or wrong, so the read loop
    // counts the real bytes too.
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0 &&
        total + static_cast<std::uint64_t>(archive_entry_size(entry)) > max_total_bytes) {
      failure = "The archive was refused: its contents are larger than " + std::to_string(max_total_bytes >> 20) + " MB.";
      break;
    }
    if (type == AE_IFDIR) {
      int fd = open_folder_chain(root, parts, parts.size());
      if (fd < 0) {
        failure = "The archive could not be unpacked: the folder \"" + name + "\" could not be made.";
        break;
      }
      close(fd);
      continue;
    }
    int folder = open_folder_chain(root, parts, parts.size() - 1);
    // Of the archived permissions only this one fact survives: any execute bit gives 0755,
    // otherwise 0644, both still subject to the umask.
    const bool executable = (archive_entry_perm(entry) & 0111) != 0;
    // O_EXCL makes a name listed twice fail here, where the second entry would otherwise overwrite
    // the first.
    int out = folder < 0 ? -1
                         : openat(folder, parts.back().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                  executable ? 0755 : 0644);
    if (folder >= 0) close(folder);
    if (out < 0) {
      failure = "The archive could not be unpacked: \"" + name + "\" could not be written (is it listed twice?).";
      break;
    }
    for (;;) {
      la_ssize_t n = archive_read_data(a.get(), buffer.data(), buffer.size());
      if (n == 0) break;
      if (n < 0) {
        failure = std::string("The archive could not be unpacked: ") + archive_error_string(a.get());
        break;
      }
      total += static_cast<std::uint64_t>(n);
      // Tested before the block is written, so the files never hold more than the limit in total.
      if (total > max_total_bytes) {
        failure = "The archive was refused: its contents are larger than " + std::to_string(max_total_bytes >> 20) + " MB.";
        break;
      }
      // write() may accept only part of the block, so the rest is offered again from done onwards.
      for (la_ssize_t done = 0; done < n;) {
        ssize_t w = write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
        if (w <= 0) {
          failure = "The archive could not be unpacked: the disk refused \"" + name + "\".";
          break;
        }
        done += w;
      }
      // Each break leaves just one loop, so the failure text is tested again at every level. This
      // way out and root are closed on failure too.
      if (!failure.empty()) break;
    }
    close(out);
    if (!failure.empty()) break;
  }
  close(root);
  if (!failure.empty()) return platform::refuse(error, failure);
  return true;
}

}  // namespace brenlow
