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
#include <functional>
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

  // A snapshot an earlier run left, as its sidecar describes it.
  struct Leftover {
    std::string id;
    std::string title = "Untitled";
    std::string originalPath;
    double savedAt = 0;  // seconds since 1970 UTC
    std::filesystem::path url;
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
  // Writes the document's snapshot now and lets it outlive the document: a
  // close after it keeps the files for the next launch's recovery offer.
  // False when no snapshot could be written. Waits for the disk.
  bool keep(Document* document);
  // Completed review: this run's snapshots go; otherwise they are brought up
  // to date for the next launch. Waits for the disk.
  void quit(bool reviewed);

  // Shortly after launch: one alert lists the snapshots earlier runs left
  // and offers to recover them as untitled documents or discard them; either
  // way the offered files go. Snapshots a running copy refreshed within 30
  // minutes are left alone.
  void offerRecovery();
  // The sidecars of `folder` in name order. A sidecar is taken only when its
  // name is its "id" and the id an upper-case UUID, so no path leaves the
  // folder; one whose snapshot is missing is deleted.
  static std::vector<Leftover> scanLeftovers(const std::filesystem::path& folder);
  // Opens one snapshot as an untitled, edited document.
  bool reopen(const Leftover& leftover);
  // Asks Recover (true) or Discard; replaceable so a test can answer.
  std::function<bool(const std::string& message, const std::string& informative)> ask_recovery;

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
