#pragma once

// Crash-recovery copies of edited raster documents: a repeating timer writes
// each edited document as a layered TIFF with a small JSON sidecar into the
// private Recovery folder; a snapshot goes when its document turns clean or
// closes, and a quit clears or refreshes this run's snapshots. The document
// is encoded on the main thread (an immutable copy) and the files are
// written, and deleted, in order on one serial queue.

#include <QPointer>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/serial_queue.h"
#include "platform/timer.h"

namespace brenlow {

class Document;

class WexoAutoRecovery {
 public:
  struct Record {
    QPointer<Document> doc;
    std::string id;
    std::int64_t cursor = std::numeric_limits<std::int64_t>::min();
    std::uint64_t epoch = 0;
    bool written = false;
    bool tooBigLogged = false;
    // A snapshot of this record is on its way to the disk.
    bool writing = false;
  };

  static WexoAutoRecovery& shared();
  WexoAutoRecovery();
  ~WexoAutoRecovery();
  WexoAutoRecovery(const WexoAutoRecovery&) = delete;
  WexoAutoRecovery& operator=(const WexoAutoRecovery&) = delete;

  const std::string sessionID;
  std::vector<std::shared_ptr<Record>> records;

  void start();
  void tick();
  void snapshot(Document* document, bool force);
  void drop(Document* document);
  // Completed review: this run's snapshots go; otherwise they are brought up
  // to date for the next launch. Waits for the disk.
  void quit(bool reviewed);

  // "$XDG_DATA_HOME/Korvi/Recovery", made private (0700) when missing.
  static std::optional<std::filesystem::path> recoveryFolder();
  static void deleteSnapshotFiles(const std::string& id, const std::filesystem::path& folder);
  static std::int64_t intervalMinutes();
  static std::uint64_t capBytes();
  static bool hasEditedDocuments();

  // Returns once every queued write and deletion has reached the disk.
  void wait_for_disk();
  // Main-thread time of the last snapshot (encoding the copy), in ms.
  double last_main_thread_ms() const { return last_main_thread_ms_; }
  // Forgets every record and stops the timer (tests).
  void reset();

 private:
  std::shared_ptr<Record> record_of(const Document* document) const;
  void write_sidecar(const Record& record, const std::string& title, const std::string& original_path,
                     const std::filesystem::path& folder);

  platform::Timer timer_;
  bool started_ = false;
  double last_main_thread_ms_ = 0;
  platform::SerialQueue io_{"auto-recovery"};
};

}  // namespace brenlow
