/*
 * Keeps copies of edited raster documents on disk and offers them again at a later launch. A
 * timer, or a forced call at quit, has snapshot() copy the document on the main thread; the io_
 * queue encodes and writes the TIFF, and a completion on the main queue updates the record and
 * queues the JSON sidecar. Records tie each open document to the id that names both files, and
 * dropping one queues their deletion behind pending writes. At launch, sidecars are matched to
 * their TIFFs, and those not held by a live process with a recent save are offered for reopening.
 */
#include "Brenlow/doc-manager/WexoAutoRecovery.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>
#include <nlohmann/json.hpp>
#include <system_error>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "platform/timer.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/atomic_file.h"
#include "platform/log.h"
#include "platform/main_queue.h"
#include "platform/paths.h"
#include "platform/perf_log.h"
#include "platform/user_defaults.h"
#include "platform/uuid.h"

namespace brenlow {

namespace {

void log_debug(const std::string& line) { platform::log(platform::LogLevel::Debug, "", line); }
void log_warning(const std::string& line) { platform::log(platform::LogLevel::Warn, "", line); }

// Used on the random ids, because is_snapshot_id accepts only A to F in capitals; an id left in
// small letters would be passed over by the next launch.
std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string name_of(const Document* document) {
  if (!document) return "?";
  std::string name = document->displayName();
  return name.empty() ? "?" : name;
}

// Null for a document without a window, a raster model or an open raster document; snapshot() then
// leaves the document alone. The pointer is borrowed from the session and must not be kept.
skiabridge::RasterSession* raster_model(Document* document) {
  if (!document || !document->doc_gui || !document->session()->raster().divuz_model()) return nullptr;
  skiabridge::RasterSession* model = document->session()->raster().divuz_model().get();
  return model->hasDocument() ? model : nullptr;
}

// A list of its own is returned, so callers can loop over it while the controller's list changes.
// No controller gives an empty list.
std::vector<Document*> controller_documents() {
  WexoNewDocumentController* controller = WexoNewDocumentController::shared();
  return controller ? controller->documents() : std::vector<Document*>{};
}

// "0F8FAD5B-D9CB-469F-A165-70867728950E": the only ids a snapshot has.
bool is_snapshot_id(const std::string& id) {
  if (id.size() != 36) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    // The dashes close groups of 8, 4, 4 and 4 digits, which puts them at indexes 8, 13, 18 and
    // 23; the last 12 digits fill the 36 characters.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
      return false;
    }
  }
  return true;
}

// A plain file of the folder itself, not a link to somewhere else.
bool plain_file(const std::filesystem::path& path) {
  std::error_code ec;
  // symlink_status looks at the link itself where status would follow it. A missing file gives
  // another type and so counts as false, without an exception.
  return std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::regular;
}

bool process_runs(std::int64_t pid) {
  // Zero and negative numbers have to be refused, because kill() takes them as process groups
  // rather than as one process.
  if (pid < 1 || pid > INT_MAX) return false;
  // Signal 0 delivers nothing and only asks whether the process exists. EPERM means that it does
  // but belongs to another user, so it counts as running.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::string utc_text(double seconds) {
  // The fraction of a second is cut off: 90.7 gives "1970-01-01 00:01:30 +0000".
  const std::time_t when = static_cast<std::time_t>(seconds);
  std::tm parts{};
  gmtime_r(&when, &parts);
  char text[40];
  std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S +0000", &parts);
  return text;
}

bool ask_with_alert(const std::string& message, const std::string& informative) {
  QMessageBox alert(QMessageBox::Warning, "Korvi", QString::fromStdString(message));
  alert.setInformativeText(QString::fromStdString(informative));
  QPushButton* recover = alert.addButton("Recover", QMessageBox::AcceptRole);
  alert.addButton("Discard", QMessageBox::DestructiveRole);
  alert.setDefaultButton(recover);
  alert.setWindowModality(Qt::ApplicationModal);
  // Blocks until the user answers, so offerRecovery has the decision before it opens or deletes a
  // file. Only the Recover button gives true.
  alert.exec();
  return alert.clickedButton() == recover;
}

double seconds_now() {
  // Wall clock time, because the value is stored in the sidecar and compared by another process,
  // perhaps after a restart; a steady clock has no meaning there.
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

WexoAutoRecovery& WexoAutoRecovery::shared() {
  static WexoAutoRecovery instance;
  return instance;
}

// The alert is only the default for ask_recovery. With an empty function in its place,
// offerRecovery skips the reopening and goes on as for Discard.
WexoAutoRecovery::WexoAutoRecovery() : sessionID(upper(platform::random_uuid_text())), ask_recovery(ask_with_alert) {}

std::vector<WexoAutoRecovery::Leftover> WexoAutoRecovery::scanLeftovers(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // Names are collected before any is handled, since the loop below may remove files from this
  // folder. A missing folder or a read error ends the walk without an exception.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  // Directory order is unspecified; sorting gives the same list for the same files.
  std::sort(names.begin(), names.end());
  std::vector<Leftover> found;
  const double now = seconds_now();
  for (const std::string& name : names) {
    if (!name.ends_with(".json")) continue;
    const std::filesystem::path sidecar = folder / name;
    std::string text;
    if (!plain_file(sidecar) || !platform::read_file(sidecar, &text)) continue;
    // Parsing without exceptions: broken text gives a discarded value, which is no object and is
    // passed over like any other foreign file.
    const nlohmann::json object = nlohmann::json::parse(text, nullptr, false);
    if (!object.is_object()) continue;
    auto id = object.find("id");
    if (id == object.end() || !id->is_string()) continue;
    Leftover leftover;
    leftover.id = id->get<std::string>();
    // Anything else could name a file outside the folder.
    if (!is_snapshot_id(leftover.id) || name != leftover.id + ".json") continue;
    leftover.url = folder / (leftover.id + ".tiff");
    if (!plain_file(leftover.url)) {
      // A sidecar whose TIFF is gone can restore nothing, so it is cleared away here.
      std::filesystem::remove(sidecar, ec);
      continue;
    }
    auto saved = object.find("savedAt");
    // Without a readable time the snapshot counts as saved in 1970, so a process that happens to
    // have the same id cannot hold it back.
    leftover.savedAt = saved != object.end() && saved->is_number() ? saved->get<double>() : 0;
    auto pid = object.find("pid");
    // Identifiers past 32 bits name no process.
    std::int64_t process = 0;
    // The unsigned case has to come first, because is_number_integer() is also true for unsigned
    // values. A stored 5000000000 is above INT_MAX and becomes 0, which process_runs refuses.
    if (pid != object.end() && pid->is_number_unsigned()) {
      process = pid->get<std::uint64_t>() <= INT_MAX ? static_cast<std::int64_t>(pid->get<std::uint64_t>()) : 0;
    } else if (pid != object.end() && pid->is_number_integer()) {
      process = pid->get<std::int64_t>();
    }
    // Both conditions must hold to pass over a snapshot, since ids are reused. With the process
    // alive, one saved 600 seconds ago belongs to a running session and stays; one saved 2400
    // seconds ago is offered, its id probably taken over by another program.
    if (process_runs(process) && now - leftover.savedAt < 1800) continue;
    auto title = object.find("title");
    if (title != object.end() && title->is_string()) leftover.title = title->get<std::string>();
    auto original = object.find("originalPath");
    if (original != object.end() && original->is_string()) leftover.originalPath = original->get<std::string>();
    found.push_back(std::move(leftover));
  }
  return found;
}

void WexoAutoRecovery::offerRecovery() {
  const auto folder = recoveryFolder();
  if (!folder) return;
  const std::vector<Leftover> leftovers = scanLeftovers(*folder);
  if (leftovers.empty()) return;
  const std::string message = leftovers.size() == 1
                                  ? std::string("Korvi found 1 unsaved document from a previous session.")
                                  : "Korvi found " + std::to_string(leftovers.size()) +
                                        " unsaved documents from a previous session.";
  std::string informative;
  for (const Leftover& leftover : leftovers) informative += (informative.empty() ? "" : "\n") + ("• " + leftover.title);
  informative +=
      "\n\nRecover reopens them as untitled documents, so saving asks where to put them and the original files are "
      "untouched. Discard deletes the recovered copies.";
  if (ask_recovery && ask_recovery(message, informative)) {
    for (const Leftover& leftover : leftovers) reopen(leftover);
  }
  for (const Leftover& leftover : leftovers) deleteSnapshotFiles(leftover.id, *folder);
}

bool WexoAutoRecovery::reopen(const Leftover& leftover) {
  WexoNewDocumentController* controller = WexoNewDocumentController::shared();
  if (!controller) return false;
  auto* document = new Document();
  std::string sentence;
  // The document belongs to this method until addDocument, so a failed read has to delete it here.
  if (!document->readFromURL(leftover.url, "image/tiff", &sentence)) {
    platform::log(platform::LogLevel::Err, "",
                  "auto-recovery: could not reopen " + leftover.url.filename().string() + ": " + sentence);
    delete document;
    return false;
  }
  // Clearing the path after the read makes the document untitled, so a save cannot land on the
  // snapshot file, which offerRecovery removes afterwards.
  document->setFileURL({});
  document->setFileType("public.tiff");
  document->setDisplayName(leftover.title + " (Recovered)");
  controller->addDocument(document);
  document->makeWindowControllers();
  document->showWindows();
  // The content exists in no file of the user's yet. Marked as edited, the document is taken up by
  // the next tick, while an unedited one would only have its snapshot dropped.
  document->mark_edited();
  log_debug("auto-recovery: recovered " + leftover.title + " (snapshot of " + utc_text(leftover.savedAt) + ")");
  return true;
}

WexoAutoRecovery::~WexoAutoRecovery() = default;

std::int64_t WexoAutoRecovery::intervalMinutes() {
  // Negative settings become 0, and anything below 1 turns off the timer in start() and the
  // snapshots of an unreviewed quit.
  return std::max<std::int64_t>(0, platform::UserDefaults::shared().get_int("WexoAutoRecoveryMinutes", 5));
}

std::uint64_t WexoAutoRecovery::capBytes() {
  const std::int64_t megabytes =
      std::max<std::int64_t>(0, platform::UserDefaults::shared().get_int("WexoAutoRecoveryMaxMB", 512));
  // A cap beyond what 64 bits of bytes hold is no cap.
  constexpr std::uint64_t kLargest = (std::uint64_t(1) << 44) - 1;
  if (static_cast<std::uint64_t>(megabytes) > kLargest) return 0;
  // The default of 512 gives 536870912 bytes. A setting of 0 gives 0, which snapshot() reads as no
  // cap.
  return static_cast<std::uint64_t>(megabytes) * 1048576u;
}

bool WexoAutoRecovery::hasEditedDocuments() {
  for (Document* document : controller_documents()) {
    if (document && document->isDocumentEdited()) return true;
  }
  return false;
}

std::optional<std::filesystem::path> WexoAutoRecovery::recoveryFolder() {
  const std::filesystem::path support = platform::application_support_dir();
  if (support.empty()) return std::nullopt;
  const std::filesystem::path folder = support / "Recovery";
  std::string error;
  std::error_code ec;
  // Its error is not read; the answer of ensure_private_dir decides whether there is a folder.
  std::filesystem::create_directories(support, ec);
  if (!platform::ensure_private_dir(folder, &error)) {
    log_warning("auto-recovery: cannot create " + folder.string() + ": " + error);
    return std::nullopt;
  }
  return folder;
}

void WexoAutoRecovery::deleteSnapshotFiles(const std::string& id, const std::filesystem::path& folder) {
  std::error_code ignored;
  // The TIFF goes first. If the work stops between the two, a lone sidecar remains, which
  // scanLeftovers clears away; a lone TIFF would never be looked at. Files that do not exist are
  // no error.
  std::filesystem::remove(folder / (id + ".tiff"), ignored);
  std::filesystem::remove(folder / (id + ".json"), ignored);
}

std::shared_ptr<WexoAutoRecovery::Record> WexoAutoRecovery::record_of(const Document* document) const {
  for (const auto& record : records) {
    if (record->doc == document) return record;
  }
  return nullptr;
}

void WexoAutoRecovery::start() {
  if (started_) return;
  // Set before the interval is read, so an interval that is off stays off for the session, and a
  // later change to the setting does not alter a timer already running.
  started_ = true;
  const std::int64_t minutes = intervalMinutes();
  if (minutes < 1) {
    log_debug("auto-recovery: off (WexoAutoRecoveryMinutes = 0)");
    return;
  }
  timer_ = platform::Timer::repeating(std::chrono::minutes(minutes), [this] { tick(); });
  const auto folder = recoveryFolder();
  log_debug("auto-recovery: every " + std::to_string(minutes) + " min → " + (folder ? folder->string() : "-"));
}

void WexoAutoRecovery::tick() {
  if (const auto folder = recoveryFolder()) {
    for (const auto& record : records) {
      // The document pointer clears itself when its document is destroyed, so an empty one marks a
      // snapshot that nobody dropped.
      if (!record->doc) {
        const std::string id = record->id;
        const std::filesystem::path where = *folder;
        io_.async([id, where] { deleteSnapshotFiles(id, where); });
      }
    }
    // Removed after the loop, as erasing inside it would upset the iteration. Without a folder the
    // records stay, so a later tick can still delete their files.
    std::erase_if(records, [](const std::shared_ptr<Record>& r) { return r->doc.isNull(); });
  }
  for (Document* document : controller_documents()) snapshot(document, false);
}

void WexoAutoRecovery::write_sidecar(const Record& record, const std::string& title, const std::string& original_path,
                                     const std::filesystem::path& folder) {
  // savedAt and pid are what the next launch uses to tell a live session's snapshot from a
  // leftover one.
  nlohmann::json sidecar = {
      {"id", record.id},        {"title", title.empty() ? std::string("Untitled") : title},
      {"originalPath", original_path}, {"savedAt", seconds_now()},
      {"pid", static_cast<std::int64_t>(::getpid())},    {"session", sessionID},
      {"version", std::string(KORVI_BUILD_VERSION)},
  };
  const std::string text = sidecar.dump();
  const std::filesystem::path path = folder / (record.id + ".json");
  // The job carries finished text and a path, not the record, so later changes on the main thread
  // cannot reach it.
  io_.async([path, text] { platform::write_file_atomically(path, text); });
}

void WexoAutoRecovery::snapshot(Document* document, bool force) {
  if (!document) return;
  // No longer edited, by a save for example: the copy on disk has lost its purpose and goes.
  if (!document->isDocumentEdited()) {
    drop(document);
    return;
  }
  skiabridge::RasterSession* model = raster_model(document);
  if (!model) return;
  const auto folder = recoveryFolder();
  if (!folder) return;
  std::shared_ptr<Record> record = record_of(document);
  if (!record) {
    record = std::make_shared<Record>();
    record->doc = document;
    record->id = upper(platform::random_uuid_text());
    records.push_back(record);
  }
  const std::string title = document->displayName();
  const std::string original = document->fileURL().empty() ? std::string() : document->fileURL().string();
  const std::uint64_t cap = capBytes();
  // With the default cap a document of 600 MB of layers is passed over by the timer but still
  // written when forced. The flag limits the warning to one per record, not one per tick.
  if (!force && cap != 0 && model->layeredBytes() > cap) {
    if (!record->tooBigLogged) {
      record->tooBigLogged = true;
      log_warning("auto-recovery: " + name_of(document) + " is " + std::to_string(model->layeredBytes() / 1048576) +
                  " MB layered — periodic snapshot skipped (cap " + std::to_string(cap / 1048576) +
                  " MB); it is still taken on quit");
    }
    return;
  }
  // Read before the copy is taken, and on the same thread, so the two values describe exactly the
  // state that gets written.
  const std::int64_t cursor = model->undoCursor();
  const std::uint64_t epoch = model->structureEpoch();
  // One write at a time for each document: a slow disk must not let periodic jobs pile up behind
  // each other.
  if (record->writing && !force) return;
  // Nothing changed since the last good file, so the costly copy and encoding are spared. The
  // sidecar is still rewritten, which keeps savedAt recent for another process that scans the
  // folder and takes up a new title.
  if (record->written && !force && cursor == record->cursor && epoch == record->epoch) {
    write_sidecar(*record, title, original, *folder);
    return;
  }
  // The main thread takes an exact copy that later edits cannot reach; the
  // queue encodes it and writes the file.
  const double start = platform::now_ms();
  std::string error;
  auto encode = model->files().tiffEncoderOfCopy(&error);
  if (!encode) {
    log_warning("auto-recovery: snapshot of " + name_of(document) + " failed: " + error);
    return;
  }
  last_main_thread_ms_ = platform::now_ms() - start;
  record->writing = true;
  const std::filesystem::path tiff = *folder / (record->id + ".tiff");
  // The job holds the record weakly, so a record forgotten in the meantime is not kept alive by a
  // write still on its way.
  std::weak_ptr<Record> weak = record;
  const std::string name = name_of(document);
  io_.async([this, encode, tiff, weak, cursor, epoch, name, title, original, where = *folder]() mutable {
    const double write_start = platform::now_ms();
    std::string sentence;
    std::vector<std::uint8_t> bytes;
    bool ok = encode(&bytes, &sentence);
    // Lets go of the encoder as soon as the bytes exist, before the slower file write.
    encode = nullptr;
    if (ok) {
      ok = platform::write_file_atomically(
          tiff, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &sentence);
    }
    bytes = {};
    const double ms = platform::now_ms() - write_start;
    platform::main_queue_post([this, ok, sentence, weak, cursor, epoch, name, title, original, where, ms, tiff] {
      std::shared_ptr<Record> record = weak.lock();
      if (!record) return;
      record->writing = false;
      // After a failure cursor, epoch and written keep the values of the last good file, so the
      // next tick sees a difference and tries again.
      if (!ok) {
        log_warning("auto-recovery: snapshot of " + name + " failed: " + sentence);
        return;
      }
      record->cursor = cursor;
      record->epoch = epoch;
      record->written = true;
      // Dropped while the file was on its way: the queued deletion follows.
      if (std::find(records.begin(), records.end(), record) == records.end()) return;
      // Queued only once the TIFF has been written, so a sidecar does not announce a file that is
      // still incomplete.
      write_sidecar(*record, title, original, where);
      log_debug("auto-recovery: " + name + " → " + tiff.filename().string() + " in " +
                std::to_string(static_cast<long long>(ms + 0.5)) + " ms");
    });
  });
}

bool WexoAutoRecovery::keep(Document* document) {
  if (!document || !document->isDocumentEdited()) return false;
  const auto folder = recoveryFolder();
  if (!folder) return false;
  snapshot(document, true);
  // Waits for the encoding and the write to end. The completion is still pending on the main
  // queue, so this method looks for the file itself and does the completion's work: the flags and
  // the sidecar.
  wait_for_disk();
  std::shared_ptr<Record> record = record_of(document);
  if (!record) return false;
  std::error_code ec;
  const bool written = std::filesystem::is_regular_file(*folder / (record->id + ".tiff"), ec);
  if (written) {
    record->written = true;
    record->writing = false;
    write_sidecar(*record, document->displayName(),
                  document->fileURL().empty() ? std::string() : document->fileURL().string(), *folder);
  }
  // Forgotten, so that the close does not delete it; the write's own
  // completion then finds no record.
  std::erase(records, record);
  return written;
}

void WexoAutoRecovery::drop(Document* document) {
  std::shared_ptr<Record> record = record_of(document);
  if (!record) return;
  std::erase(records, record);
  // Neither written nor under way means that no file exists, so no deletion is needed. With a
  // write under way, the deletion is queued behind it and removes what it leaves.
  if (!record->written && !record->writing) return;
  const auto folder = recoveryFolder();
  if (!folder) return;
  const std::string id = record->id;
  const std::filesystem::path where = *folder;
  io_.async([id, where] { deleteSnapshotFiles(id, where); });
  log_debug("auto-recovery: dropped the snapshot of " + name_of(document));
}

void WexoAutoRecovery::quit(bool reviewed) {
  const auto folder = recoveryFolder();
  if (!folder) return;
  if (reviewed) {
    for (const auto& record : records) {
      // Counts writes still under way too, since their files appear before the deletion queued
      // here gets its turn.
      if (record->written || record->writing) {
        const std::string id = record->id;
        const std::filesystem::path where = *folder;
        io_.async([id, where] { deleteSnapshotFiles(id, where); });
      }
    }
    records.clear();
    // The deletions have to finish before the process ends, or the next launch would offer
    // documents the user has already decided on.
    wait_for_disk();
    log_debug("auto-recovery: quit reviewed — snapshots cleared");
    return;
  }
  if (intervalMinutes() < 1) return;
  // Forced, so the size cap, a write in progress and an unchanged state do not hold a snapshot
  // back.
  for (Document* document : controller_documents()) snapshot(document, true);
  wait_for_disk();
  // Order matters: the disk queue posts the completions, and draining then runs them. Without this
  // step the new records would not yet be marked as written and the count below would miss them.
  platform::drain_main_queue();
  std::size_t written = 0;
  for (const auto& record : records) written += record->written ? 1 : 0;
  log_debug("auto-recovery: quit WITHOUT a review — " + std::to_string(written) +
            " snapshot(s) left for the next launch");
}

void WexoAutoRecovery::wait_for_disk() {
  // An empty job run synchronously returns after the jobs queued before it; this relies on io_
  // running its jobs in order.
  io_.sync([] {});
}

void WexoAutoRecovery::reset() {
  // Pending writes and their completions run out first, while their records still exist; the timer
  // is then cancelled, and start() can set up a new one.
  wait_for_disk();
  platform::drain_main_queue();
  records.clear();
  timer_.cancel();
  started_ = false;
}

}  // namespace brenlow
