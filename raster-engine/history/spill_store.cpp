// Spill files of History steps: "PHSP", version 1, then the records of the
// step's change records, each an 8-byte little-endian length and its bytes.
// Files live in the History's private folder, created exclusively with mode
// 0600 and never through a symbolic link.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/numbers.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc {

namespace {

constexpr std::uint8_t kHeader[8] = {'P', 'H', 'S', 'P', 1, 0, 0, 0};
constexpr std::uint64_t kMaxSegment = std::uint64_t{1} << 30;
constexpr std::size_t kMaxSegments = 1024;

std::string system_text(int error) { return std::generic_category().message(error); }

// Queues (pointer, length) segments and writes them with gathered writes;
// nothing is copied, so queued bytes must outlive the flush at end_record.
class FileSink : public SpillSink {
 public:
  FileSink(int fd, SpillBlockPool& pool) : fd_(fd), pool_(pool) {
    segments_.reserve(kMaxSegments);
    queue(kHeader, sizeof kHeader);
  }

  bool failed() const { return failed_; }
  int error() const { return error_; }
  bool flush_header() { return flush(); }

  bool begin_record(std::uint64_t length) override {
    if (failed_ || in_record_) return fail();
    length_field_ = length;  // host order is little-endian on every supported machine
    in_record_ = true;
    declared_ = length;
    written_ = 0;
    return queue(&length_field_, sizeof length_field_);
  }

  bool write(const void* data, std::uint64_t length) override {
    if (failed_ || !in_record_ || length > declared_ - written_) return fail();
    written_ += length;
    auto* bytes = static_cast<const std::uint8_t*>(data);
    while (length > 0) {
      const std::uint64_t part = std::min(length, kMaxSegment);
      if (!queue(bytes, part)) return false;
      bytes += part;
      length -= part;
    }
    return true;
  }

  bool end_record() override {
    if (failed_ || !in_record_ || written_ != declared_) return fail();
    in_record_ = false;
    return flush();
  }

  // Written already: end_record flushed it.
  void let_go(Plane8&& plane) override { pool_.give(std::move(plane)); }
  void let_go(Plane16&& plane) override { pool_.give(std::move(plane)); }

 private:
  bool queue(const void* data, std::uint64_t length) {
    segments_.push_back({const_cast<void*>(data), static_cast<std::size_t>(length)});
    pending_ += length;
    if (segments_.size() >= kMaxSegments || pending_ >= kMaxSegment) return flush();
    return true;
  }

  bool flush() {
    std::size_t first = 0;
    while (first < segments_.size()) {
      const int count = static_cast<int>(std::min(kMaxSegments, segments_.size() - first));
      const ssize_t n = ::writev(fd_, segments_.data() + first, count);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error_ = n < 0 ? errno : EIO;
        return fail();
      }
      // Skip what went out; a partial segment continues from its first unwritten byte.
      auto left = static_cast<std::size_t>(n);
      while (first < segments_.size() && left >= segments_[first].iov_len) left -= segments_[first++].iov_len;
      if (left > 0) {
        segments_[first].iov_base = static_cast<std::uint8_t*>(segments_[first].iov_base) + left;
        segments_[first].iov_len -= left;
      }
    }
    segments_.clear();
    pending_ = 0;
    return true;
  }

  bool fail() {
    failed_ = true;
    segments_.clear();
    pending_ = 0;
    return false;
  }

  bool failed_ = false;
  int fd_;
  SpillBlockPool& pool_;
  int error_ = 0;
  bool in_record_ = false;
  std::uint64_t declared_ = 0;
  std::uint64_t written_ = 0;
  std::uint64_t length_field_ = 0;
  std::vector<iovec> segments_;
  std::uint64_t pending_ = 0;
};

// Reads records back. A record longer than what is left of the file fails
// before anyone allocates for it.
class FileSource : public SpillSource {
 public:
  FileSource(int fd, SpillBlockPool& pool) : fd_(fd), pool_(pool) {
    struct stat st {};
    if (::fstat(fd, &st) == 0) file_size_ = static_cast<std::uint64_t>(st.st_size);
  }

  bool read_header() {
    std::uint8_t header[sizeof kHeader];
    if (!read_full(header, sizeof header) || std::memcmp(header, kHeader, sizeof kHeader) != 0) return fail();
    return true;
  }

  bool begin_record(std::uint64_t* length) override {
    if (failed_ || in_record_) return fail();
    std::uint64_t n = 0;
    if (!read_full(&n, sizeof n) || offset_ > file_size_ || n > file_size_ - offset_) return fail();
    *length = n;
    size_ = n;
    consumed_ = 0;
    in_record_ = true;
    return true;
  }

  bool read(void* data, std::uint64_t length) override {
    if (failed_ || !in_record_ || length > size_ - consumed_) return fail();
    if (length == 0) return true;
    if (!read_full(data, length)) return false;
    consumed_ += length;
    return true;
  }

  bool end_record() override {
    if (failed_ || !in_record_ || consumed_ != size_) return fail();
    in_record_ = false;
    return true;
  }

  std::shared_ptr<std::uint8_t> buffer(std::uint64_t length) override { return pool_.take(length); }
  Plane8 plane8(std::int32_t rows, std::int32_t cols, std::int32_t channels) override {
    Plane8 kept = pool_.take_plane8(rows, cols, channels);
    return kept.has_data() ? std::move(kept) : SpillSource::plane8(rows, cols, channels);
  }
  Plane16 plane16(std::int32_t rows, std::int32_t cols) override {
    Plane16 kept = pool_.take_plane16(rows, cols);
    return kept.has_data() ? std::move(kept) : SpillSource::plane16(rows, cols);
  }

  // Gathers the rows into as few reads as the system takes.
  bool read_rows(std::uint8_t* first, std::uint64_t run, std::uint64_t stride, std::uint64_t rows) override {
    if (failed_ || !in_record_ || rows > (size_ - consumed_) / std::max<std::uint64_t>(run, 1)) return fail();
    std::vector<iovec> parts;
    parts.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(rows, kMaxSegments)));
    for (std::uint64_t r = 0; r < rows;) {
      parts.clear();
      std::uint64_t wanted = 0;
      for (; r < rows && parts.size() < kMaxSegments && wanted + run <= kMaxSegment; ++r) {
        parts.push_back({first + r * stride, static_cast<std::size_t>(run)});
        wanted += run;
      }
      if (!read_parts(parts, wanted)) return false;
      consumed_ += wanted;
    }
    return true;
  }

 private:
  bool read_full(void* data, std::uint64_t length) {
    auto* bytes = static_cast<std::uint8_t*>(data);
    while (length > 0) {
      const ssize_t n = ::read(fd_, bytes, static_cast<std::size_t>(std::min(length, kMaxSegment)));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return fail();
      bytes += n;
      length -= static_cast<std::uint64_t>(n);
      offset_ += static_cast<std::uint64_t>(n);
    }
    return true;
  }

  // Fills `parts` (`length` bytes in all) from the file, short reads resumed.
  bool read_parts(std::vector<iovec>& parts, std::uint64_t length) {
    std::size_t first = 0;
    while (length > 0) {
      const ssize_t n = ::readv(fd_, parts.data() + first, static_cast<int>(parts.size() - first));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return fail();
      auto got = static_cast<std::size_t>(n);
      length -= got;
      offset_ += got;
      while (first < parts.size() && got >= parts[first].iov_len) got -= parts[first++].iov_len;
      if (got > 0) {
        parts[first].iov_base = static_cast<std::uint8_t*>(parts[first].iov_base) + got;
        parts[first].iov_len -= got;
      }
    }
    return true;
  }

  bool fail() {
    failed_ = true;
    return false;
  }

  int fd_;
  SpillBlockPool& pool_;
  bool failed_ = false;
  bool in_record_ = false;
  std::uint64_t size_ = 0;
  std::uint64_t consumed_ = 0;
  std::uint64_t offset_ = 0;
  std::uint64_t file_size_ = 0;
};

int open_for_reading(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW); }

// Offers every spilled record of `step`, in order, its data from `fd`.
bool read_back(History::Step& step, int fd, SpillBlockPool& pool) {
  FileSource source(fd, pool);
  if (!source.read_header()) return false;
  for (auto& record : step.records)
    if (record->is_spilled() && !record->unspill(source)) return false;
  return true;
}

}  // namespace

bool History::spill_step(Step& step, bool* lost, const std::string& reuse) {
  if (lost != nullptr) *lost = false;
  if (!step.spill_path.empty() || spill_dir.empty()) {
    if (!reuse.empty()) ::unlink(reuse.c_str());
    return false;
  }
  // Writing over a kept file spares creating one and freeing the old one's
  // blocks; a step crossed by a jump usually writes back as many bytes.
  std::string path = reuse;
  int fd = path.empty() ? -1 : ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (!path.empty()) ::unlink(path.c_str());
    ++spill_counter;
    path = spill_dir + "/step-" + platform::format_shortest(static_cast<double>(spill_counter)) + ".bin";
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  }
  if (fd < 0) {
    warn("spill: cannot create " + path + ": " + system_text(errno));
    return false;
  }

  const std::uint64_t cost = step.byte_size();
  std::uint64_t spilled_records = 0;
  bool sink_failed = false;
  int error = 0;
  {
    FileSink sink(fd, spill_pool_);
    if (sink.flush_header()) {
      for (auto& record : step.records) {
        if (record->spill(sink)) ++spilled_records;
        if (sink.failed()) break;
      }
    }
    sink_failed = sink.failed();
    error = sink.error();
  }
  if (!sink_failed) {
    // A rewritten file ends where this write ended.
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    if (end < 0 || ::ftruncate(fd, end) != 0) {
      sink_failed = true;
      error = errno;
    }
  }
  ::close(fd);

  if (!sink_failed) {
    if (spilled_records == 0) {
      ::unlink(path.c_str());
      return false;
    }
    step.spill_path = path;
    step.spilled_bytes = cost - step.byte_size();
    return true;
  }

  if (spilled_records > 0) {
    // Records that already gave up their data take it back from the file.
    const int in = open_for_reading(path);
    const bool reloaded = in >= 0 && read_back(step, in, spill_pool_);
    if (in >= 0) ::close(in);
    if (!reloaded) {
      warn("spill: " + path + ": write failed AND the partial payload could not be reloaded — the step '" +
           step.label + "' lost data");
      if (lost != nullptr) *lost = true;
    }
  }
  ::unlink(path.c_str());
  warn("spill: write failed for " + path + ": " + system_text(error != 0 ? error : EIO));
  return false;
}

bool History::unspill_step(Step& step, std::string* kept) {
  if (step.spill_path.empty()) {
    // Records marked spilled without a file have lost their data; the step
    // must not be applied as if whole.
    for (const auto& record : step.records) {
      if (record->is_spilled()) {
        warn("unspill: the step '" + step.label + "' lost its spilled data");
        return false;
      }
    }
    return true;
  }
  const int fd = open_for_reading(step.spill_path);
  if (fd < 0) {
    warn("unspill: cannot open " + step.spill_path + ": " + system_text(errno));
    return false;
  }
  const bool ok = read_back(step, fd, spill_pool_);
  ::close(fd);
  if (!ok) {
    warn("unspill: " + step.spill_path + " is truncated or corrupt (step '" + step.label + "')");
    return false;
  }
  if (kept != nullptr)
    *kept = std::move(step.spill_path);
  else
    ::unlink(step.spill_path.c_str());
  step.spill_path.clear();
  step.spilled_bytes = 0;
  return true;
}

}  // namespace photodoc
