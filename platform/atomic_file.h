#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Writes `bytes` to a temporary file in the target's folder, flushes it to
// disk and renames it over `path`. On any failure the previous file is left
// as it was and the temporary file is removed. A `path` that is a symbolic
// link is written through: its final target is replaced and the link stays.
// The temporary file (".<name>.korvi-save-<pid>-XXXXXX") is locked (flock)
// until it is renamed, so that the clean-ups below can tell it from one a
// dead writer left; before writing, the folder's stale ones are removed. New
// files get mode 0600 unless `mode` says otherwise, less the process's
// umask, as open(2) gives them; an existing file keeps its permission bits.
bool write_file_atomically(const std::filesystem::path& path, std::string_view bytes, std::string* err = nullptr,
                           unsigned mode = 0600);

// The mode of a file the user saves (documents, exports, libraries): what
// the umask allows, as every other program's saves.
inline constexpr unsigned kUserFileMode = 0666;

// The process's file creation mask, read without changing it (022 when it
// cannot be read).
unsigned current_umask();

// Moves a damaged store file to the first free "<file>.damaged",
// "<file>.damaged-2", … name, never over an earlier copy, so that the next
// write does not lose what the user may still recover; empty when it could
// not be moved.
std::filesystem::path move_damaged_aside(const std::filesystem::path& file);

// The same write made piece by piece, for files too large to build in
// memory first: open() makes the locked temporary file (with its note),
// write() appends, write_at() rewrites bytes already written, commit()
// flushes, sets the mode and renames the file over `path` as
// write_file_atomically does. A writer destroyed without a successful
// commit removes its temporary file and leaves the old file as it was.
// After any failure every later call fails; commit() reports the first.
class AtomicFileWriter {
 public:
  AtomicFileWriter();
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  bool open(const std::filesystem::path& path, std::string* err = nullptr, unsigned mode = 0600);
  bool write(const void* data, std::size_t size);
  bool write_at(std::uint64_t offset, const void* data, std::size_t size);
  // Bytes written so far.
  std::uint64_t size() const { return size_; }
  bool commit(std::string* err = nullptr);
  // The first failure's sentence; empty while all went well.
  const std::string& error() const { return error_; }

 private:
  bool fail(int error, const char* what);
  bool flush();

  std::filesystem::path requested_, path_, dir_;
  std::string temporary_;
  int fd_ = -1;
  unsigned mode_ = 0600;
  std::uint64_t size_ = 0;
  std::vector<char> buffer_;  // small writes gather here
  std::string error_;
  struct Note;
  std::unique_ptr<Note> note_;
};

// Removes the temporary files that writes of `path` left behind when their
// process died: the ".<name>.tmp-*" files of earlier versions and the
// ".<name>.korvi-save-*" ones beside it that no live writer holds and that
// are older than a few seconds (or whose writer is gone). Returns how many
// were removed.
int remove_stale_temporaries(const std::filesystem::path& path);

// The same for the temporary files of every name in `folder`: only
// ".<name>.korvi-save-<pid>-XXXXXX" files of this user that no writer holds,
// whose writer is gone or that are older than a few seconds.
int remove_stale_temporaries_in(const std::filesystem::path& folder);

// While set, each write leaves a note naming its temporary file in `folder`
// (mode 0700, made when needed) until it ends, so that a launch can find the
// temporaries of saves killed in any folder. Empty turns the notes off.
void set_unfinished_save_notes(const std::filesystem::path& folder);
// Removes the temporaries that notes of ended processes name, where they are
// still stale save temporaries as above, and those notes. Returns how many
// temporaries were removed.
int remove_unfinished_saves();

// Reads a whole regular file, refusing one larger than `max_bytes` and
// anything that is not a regular file (a FIFO is refused without waiting).
bool read_file(const std::filesystem::path& path, std::string* out, std::string* err = nullptr,
               std::size_t max_bytes = std::size_t(1) << 31);
bool read_file(const std::filesystem::path& path, std::vector<std::uint8_t>* out, std::string* err = nullptr,
               std::size_t max_bytes = std::size_t(1) << 31);

}  // namespace platform
