#pragma once

// The folder in which the MCP stdio process and the running application
// meet, and the only ways either side touches its files. The folder is a
// local control channel, so it must be this user's own and private (0700);
// files are taken only when they are regular files of this user, opened
// without following links, and written through exclusive temporaries.

#include <dirent.h>
#include <fcntl.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brenlow {

inline constexpr const char* kMCPBridgeFolderName = "WexoMCPBridge";
inline constexpr const char* kMCPHeartbeatName = "host.alive";
inline constexpr const char* kMCPHostLockName = "host.lock";
inline constexpr const char* kMCPRasterMarker = "//!BQ1";
// A request or reply larger than this is not one of ours.
inline constexpr std::size_t kMCPMaxFileBytes = std::size_t(96) << 20;

// Which folder the one look of `bridgeFolderURL` found at its place: a
// folder made again there is another.
struct BridgeFolderId {
  std::uint64_t device = 0, inode = 0;
  bool operator==(const BridgeFolderId&) const = default;
};

// "WexoMCPBridge" in Application Support, made (0700, with its parents) when
// missing. None, with a sentence, when it cannot be made, is not a folder
// (a link included), is not this user's, or others may enter it; `id`
// names the folder found.
std::optional<std::filesystem::path> bridgeFolderURL(std::string* error = nullptr, BridgeFolderId* id = nullptr);

// Takes the folder's host lock (an exclusive flock on "host.lock", a regular
// file of this user opened without following a link): the descriptor that
// holds it, which the caller keeps open for as long as it serves the folder,
// or -1 with a sentence when another process holds it or it cannot be had.
// One bridge folder has one serving application.
// When another process holds it and `waiting` is given, `waiting` gets the
// open descriptor of the lock file (not locked), to wait on.
int takeBridgeHostLock(const std::filesystem::path& folder, std::string* error = nullptr, int* waiting = nullptr);

// Writes `text` to "<target>.tmp" (created exclusively, never through a
// link, mode 0600) and renames it over `target`; a failure removes the
// temporary and leaves `target` as it was.
bool writeFileAtomically(const std::string& text, const std::filesystem::path& target);

// The same for a request whose writer waits for its reply: the file is
// written holding an exclusive flock on it, and the descriptor that holds
// it (read-only, so closing it is no write to anyone watching the folder)
// is returned (-1 on failure). The writer keeps it open while it waits;
// closing it, or the writer's end, tells the reader nobody waits any more.
int writeHeldFileAtomically(const std::string& text, const std::filesystem::path& target);

// One file of the folder kept open to carry one message after another: each
// text is written into the same file, which then appears whole under the
// message's name through a link to "<target>.tmp" and its rename, so a
// message makes no new file. (Without a journal, ext4 looks past every
// inode removed in the last half minute before it hands out a new one, so
// a new file per message costs more the more messages went before.) Its
// own name is "<random UUID>.spare.tmp", a temporary the start-up sweep
// removes once it is stale. Not for a message that another reader may
// still be reading: see `reusable`.
class BridgeSpareFile {
 public:
  BridgeSpareFile() = default;
  ~BridgeSpareFile() { drop(); }
  BridgeSpareFile(const BridgeSpareFile&) = delete;
  BridgeSpareFile& operator=(const BridgeSpareFile&) = delete;

  // Writes `text` into the spare (made in the target's folder when there is
  // none there, or when the last message is still there to be read) and
  // makes it appear at `target`; false when that fails, the spare then
  // dropped and `target` untouched. With `locked`, the spare is locked
  // (an exclusive flock) before its text appears, as a held request is,
  // until `unlock` or `drop`. With `folder_fd`, the open handle of the
  // target's folder, the link and the rename find their names from it
  // rather than walking the folder's path.
  bool publish(std::string_view text, const std::filesystem::path& target, bool locked = false, int folder_fd = -1);
  void unlock();
  // True while the spare is open and no name but its own is left on it:
  // whoever read the last message has removed it.
  bool reusable() const;
  // Drops the spare unless it is reusable; the next publish takes that
  // answer instead of looking again.
  void dropUnlessReusable();
  // Closes the spare and removes its name; the message last published, if
  // its name is still there, stays whole.
  void drop();
  // The open spare, -1 when there is none.
  int fd() const { return fd_; }
  // How many spare files this one has made.
  std::size_t made() const { return made_; }
  // How many times the spare's links were counted.
  std::size_t looks() const { return looks_; }
  // How many of its links went through /proc rather than by its descriptor.
  std::size_t procLinks() const { return proc_links_; }
  // How many of its links and renames walked the whole path of the folder.
  std::size_t pathWalks() const { return path_walks_; }

 private:
  // Links the open spare at `name` (found from the folder `at`); errno
  // tells why not.
  bool link_at(int at, const char* name);

  int fd_ = -1;
  std::filesystem::path file_;
  // The length of the text last written.
  std::size_t size_ = 0;
  // Linking failed for good: every message is left to a fresh file.
  bool unlinkable_ = false;
  std::size_t made_ = 0;
  mutable std::size_t looks_ = 0;
  std::size_t proc_links_ = 0;
  std::size_t path_walks_ = 0;
  // Found reusable since the last publish.
  bool known_reusable_ = false;
};

// Reads a bridge file: a regular file of this user, not through a link, at
// most kMCPMaxFileBytes. False for anything else. With `kept`, the file
// stays open and `kept` gets its descriptor (the caller closes it). A
// relative `file` is found from the folder descriptor `at`.
bool readBridgeFile(const std::filesystem::path& file, std::string* text, int* kept = nullptr, int at = AT_FDCWD);

// True when another open description holds a flock on the file of `fd`
// (its writer still waits); false once none does, when this one takes it.
bool bridgeFileLockHeld(int fd);

// The modification time of a regular file of this user (not a link), in
// seconds since 1970; none otherwise.
std::optional<double> bridgeFileModified(const std::filesystem::path& file);

// The names in the folder that end in `suffix`, in ascending order.
std::vector<std::string> bridgeFileNames(const std::filesystem::path& folder, const std::string& suffix);

// The same listing of one folder again and again, on a handle kept open
// from one to the next (opened without following a link, and afresh once
// the folder it holds was removed): opening the folder for each listing
// cost each call.
class BridgeFolderListing {
 public:
  BridgeFolderListing() = default;
  ~BridgeFolderListing() { close(); }
  BridgeFolderListing(const BridgeFolderListing&) = delete;
  BridgeFolderListing& operator=(const BridgeFolderListing&) = delete;

  // As bridgeFileNames.
  std::vector<std::string> names(const std::filesystem::path& folder, const std::string& suffix);
  void close();
  // The descriptor of the folder last listed, -1 when none is open: its
  // names are found from it without walking the folder's path again.
  int fd() const { return dir_ ? ::dirfd(dir_) : -1; }
  // How many times a folder was opened for listing.
  std::size_t opened() const { return opened_; }

 private:
  bool open(const std::filesystem::path& folder);

  DIR* dir_ = nullptr;
  std::filesystem::path folder_;
  std::size_t opened_ = 0;
};

// Writes every byte to a descriptor, through short writes and signals.
bool writeAllBytes(int fd, std::string_view bytes);

// Seconds since 1970, as the file system dates files.
double bridgeNow();

}  // namespace brenlow
