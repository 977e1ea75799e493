/*
 * Saves a window's flattened picture under a free name, in stages that hop between threads. The
 * command posts a run to a later main-queue turn; the run settles format and folder, takes a copy
 * of the picture and hands it to a serial queue, which encodes and writes it. The outcome comes
 * back to the main thread, where it is reported or, at most once, leads to a folder panel and a
 * second write. The tool form goes through the same format, folder and writing steps in one
 * blocking call. The panel, the toast and the Pictures lookup are static hooks shared by all
 * windows.
 */
#include "Brenlow/doc-manager/WexoQuickSaveRoad.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileDialog>
#include <QMainWindow>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include <nlohmann/json.hpp>
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "platform/atomic_file.h"
#include "Brenlow/models/settings/quick_save_settings.h"
#include "Brenlow/views/WexoQuickSaveToast.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/WexoDivuzSaveFormat.h"
#include "SkiaBridge/divuz_save_options.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "platform/main_queue.h"
#include "platform/serial_queue.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"

namespace brenlow {

namespace {

using skiabridge::WexoDivuzSaveFormat;

std::optional<std::filesystem::path> qt_folder_panel(const std::string& message, const std::filesystem::path& start) {
  QFileDialog panel(nullptr, QString::fromStdString(message));
  panel.setFileMode(QFileDialog::Directory);
  panel.setOption(QFileDialog::ShowDirsOnly);
  panel.setLabelText(QFileDialog::Accept, "Save Here");
  // With an empty start the panel keeps the directory Qt gives it.
  if (!start.empty()) panel.setDirectory(QString::fromStdString(start.string()));
  if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return std::nullopt;
  return std::filesystem::path(panel.selectedFiles().front().toStdString());
}

void qt_toast(const std::filesystem::path& file, QWidget* window) { present_quick_save_toast(file, window); }

std::optional<std::filesystem::path> xdg_pictures() {
  const QString path = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (path.isEmpty()) return std::nullopt;
  return std::filesystem::path(path.toStdString());
}

// Quick Save's encodes and writes, one after another, off the main thread.
platform::SerialQueue& write_queue() {
  // Never deleted, so static destruction at exit cannot tear the queue down under a pending write.
  static platform::SerialQueue* queue = new platform::SerialQueue("korvi.quick-save");
  return *queue;
}

bool is_folder(const std::filesystem::path& path) {
  // With the error_code overload a path that cannot be examined reads as false instead of
  // throwing.
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

}  // namespace

WexoQuickSaveRoad::FolderPanel WexoQuickSaveRoad::folder_panel = qt_folder_panel;
std::function<void(const std::filesystem::path&, QWidget*)> WexoQuickSaveRoad::present_toast = qt_toast;
std::function<std::optional<std::filesystem::path>()> WexoQuickSaveRoad::pictures_folder = xdg_pictures;

void WexoQuickSaveRoad::reset() {
  folder_panel = qt_folder_panel;
  present_toast = qt_toast;
  pictures_folder = xdg_pictures;
}

bool WexoQuickSaveRoad::canQuickSave() const { return manager_.has_raster_document(); }

void WexoQuickSaveRoad::quickSave() {
  if (!canQuickSave()) {
    manager_.dialogs().present_error("Quick Save needs a raster document.");
    return;
  }
  // The window is held weakly and the model strongly: a window closed before the posted turn drops
  // the save, and the run gets the model that was current when the command was given.
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  std::shared_ptr<skiabridge::RasterSession> model = manager_.raster().divuz_model();
  platform::main_queue_post([weak, model] {
    if (const std::shared_ptr<WexoWindowSession> self = weak.lock()) self->roads().quick_save_road().run(model);
  });
}

bool WexoQuickSaveRoad::folderUsable(const std::filesystem::path& folder) {
  // Making a new name in a directory takes search permission as well as write permission, hence
  // both bits. The answer can be out of date by the time of the write, so writeInto still reports
  // a refusal of its own.
  return is_folder(folder) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::optional<std::filesystem::path> WexoQuickSaveRoad::defaultFolder() const {
  // The order is the rule: the fixed folder wins, then the parent of the document's file, and a
  // document with an empty file URL falls through to Pictures. Nothing here tests that the folder
  // takes files; run and toolForm do that with folderUsable.
  if (auto fixed = resolve_quick_save_folder(kQuickSaveFixedFolder)) return fixed;
  if (manager_.document().xdoc() && !manager_.document().xdoc()->fileURL().empty())
    return manager_.document().xdoc()->fileURL().parent_path();
  if (pictures_folder) return pictures_folder();
  return std::nullopt;
}

std::optional<std::filesystem::path> WexoQuickSaveRoad::chooseFolder(const std::string& message) {
  std::optional<std::filesystem::path> start = resolve_quick_save_folder(kQuickSaveLastFolder);
  if (!start) start = defaultFolder();
  if (!folder_panel) return std::nullopt;
  std::optional<std::filesystem::path> chosen = folder_panel(message, start.value_or(std::filesystem::path()));
  if (!chosen || chosen->empty()) return std::nullopt;
  // Reached only after a real choice, so a cancelled panel keeps the last folder as it was. Making
  // the choice the fixed folder as well is left to the callers.
  store_quick_save_folder(*chosen, kQuickSaveLastFolder);
  return chosen;
}

std::optional<std::filesystem::path> WexoQuickSaveRoad::writeInto(const PictureWriter& write,
                                                                  const std::filesystem::path& folder,
                                                                  const std::string& base, std::string* error) {
  // The staging file sits in the destination folder because link() cannot cross filesystems.
  // `error` must come in empty: the check after the loop reads an empty one as having run out of
  // names.
  const std::string extension = quick_save_file_extension(quick_save_format());
  // The finished file waits under a hidden name of its own in the folder.
  std::string pattern = (folder / (".korvi-quick-save-XXXXXX." + extension)).string();
  // mkstemps replaces the X's in place, so it needs a writable buffer ending in NUL. Its suffix
  // length counts the dot: a three-letter extension gives 3 + 1 = 4.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemps(name.data(), static_cast<int>(extension.size() + 1));
  if (fd < 0) {
    *error = "The folder " + folder.string() + " refused a new file: " + std::strerror(errno) + ".";
    return std::nullopt;
  }
  // The writer keeps the mode of the file it replaces: give the staging file
  // the mode of every other picture we save, not mkstemps' private one.
  ::fchmod(fd, platform::kUserFileMode & ~platform::current_umask());
  ::close(fd);
  const std::filesystem::path staged(name.data());
  std::optional<std::filesystem::path> written;
  if (write(staged, error)) {
    // Tries run from 0 to kQuickSaveLastTry inclusive, and only EEXIST moves on to the next. If
    // the names for 0 and 1 are taken, the picture lands under the name for 2; another error ends
    // the search with its reason in `error`.
    for (int n = 0; n <= kQuickSaveLastTry && !written; ++n) {
      const std::filesystem::path candidate = folder / quick_save_candidate_name(base, extension, n);
      // The link itself claims the name, with no earlier existence check to go stale. Afterwards
      // both names lead to the same file, so the unlink below removes just the staging name; when
      // no link was made, it removes the picture too.
      if (::link(staged.c_str(), candidate.c_str()) == 0) {
        written = candidate;
      } else if (errno != EEXIST) {
        *error = "The file " + candidate.string() + " could not be made: " + std::strerror(errno) + ".";
        break;
      }
    }
    if (!written && error->empty()) *error = "Every name for the picture in " + folder.string() + " is taken.";
  }
  ::unlink(staged.c_str());
  return written;
}

void WexoQuickSaveRoad::report_written(const Picture& picture, const std::filesystem::path& file) {
  const WexoQuickSaveFormat format = quick_save_format();
  std::string line = "NE-3442: Quick Save wrote " + quick_save_display_name(format) + " " +
                     std::to_string(picture.width) + "\u00D7" + std::to_string(picture.height) + " px";
  if (format == WexoQuickSaveFormat::jpeg) line += " (quality " + std::to_string(quick_save_jpeg_quality()) + ")";
  line += " \u2192 " + file.string();
  // A size that cannot be read is left out of the line; the save still counts as done.
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (!ec) line += " (" + std::to_string(size) + " bytes)";
  utilities::QiroLogger::shared().debug(line);
  if (present_toast) present_toast(file, manager_.document().current_vc().data());
}

void WexoQuickSaveRoad::write_then_report(std::shared_ptr<const Picture> picture, const std::filesystem::path& folder,
                                          bool ask_on_refusal, std::optional<std::filesystem::path> usual) {
  // Raised here and lowered in written(), both on the main thread, so the count needs no lock.
  ++writes_in_flight_;
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  // Folder and `usual` are captured as copies, since the caller's own are gone when the queue gets
  // to this. The shared picture keeps its writer alive across both hops. If the window closes
  // meanwhile, the file is still written but nobody is told.
  write_queue().async([weak, picture, folder, ask_on_refusal, usual] {
    std::string error;
    const std::optional<std::filesystem::path> file = writeInto(picture->write, folder, picture->base, &error);
    platform::main_queue_post([weak, picture, folder, file, error, ask_on_refusal, usual] {
      if (const std::shared_ptr<WexoWindowSession> self = weak.lock())
        self->roads().quick_save_road().written(picture, folder, file, error, ask_on_refusal, usual);
    });
  });
}

void WexoQuickSaveRoad::written(std::shared_ptr<const Picture> picture, const std::filesystem::path& folder,
                                const std::optional<std::filesystem::path>& file, const std::string& error,
                                bool ask_on_refusal, const std::optional<std::filesystem::path>& usual) {
  // Lowered before anything else because this write is over; a retry below raises the count again
  // for its own write.
  --writes_in_flight_;
  if (file) {
    report_written(*picture, *file);
    return;
  }
  if (!ask_on_refusal) {
    utilities::QiroLogger::shared().error("NE-3442: Quick Save failed for " + folder.string() + " \u2014 " + error);
    manager_.dialogs().present_error(error);
    return;
  }
  utilities::QiroLogger::shared().warning("NE-3442: the write into " + folder.string() + " was refused (" + error +
                                          ") \u2014 asking for a folder");
  const std::optional<std::filesystem::path> chosen = chooseFolder(quick_save_panel_message(usual));
  if (!chosen) {
    // A refused write is still said when the user gives no other folder.
    manager_.dialogs().present_error(error);
    return;
  }
  store_quick_save_folder(*chosen, kQuickSaveFixedFolder);
  // Passing false ends the chain: a second refusal goes to the alert instead of opening another
  // panel.
  write_then_report(std::move(picture), *chosen, false, usual);
}

void WexoQuickSaveRoad::run(const std::shared_ptr<skiabridge::RasterSession>& model) {
  // The model may have lost its document between the command and this turn, which ends the run
  // silently.
  if (!model || !model->hasDocument()) return;
  const WexoQuickSaveFormat format = quick_save_format();
  const WexoDivuzSaveFormat* row = WexoDivuzSaveFormat::lookup(quick_save_type_identifier(format));
  if (!row) {
    manager_.dialogs().present_error("This system cannot write " + quick_save_display_name(format) + " files.");
    return;
  }
  std::optional<std::filesystem::path> folder;
  const bool ask = quick_save_ask_for_folder();
  // `usual` stays empty when the setting asks each time, as the user's choice then replaces the
  // default.
  const std::optional<std::filesystem::path> usual = ask ? std::nullopt : defaultFolder();
  if (ask) {
    folder = chooseFolder("Choose where Quick Save should write this picture.");
    if (!folder) return;
  } else if (!usual) {
    utilities::QiroLogger::shared().warning("NE-3442: the Quick Save folder (none) is not writable \u2014 asking");
  } else if (!folderUsable(*usual)) {
    utilities::QiroLogger::shared().warning("NE-3442: the Quick Save folder " + usual->string() +
                                            " is not writable \u2014 asking");
  } else {
    folder = usual;
  }
  // Only a refusal of the usual folder asks for another.
  const bool ask_on_refusal = folder.has_value() && !ask;
  // Gets here only with asking off and a usual folder that is missing or unusable. The choice
  // becomes the fixed folder, unlike one made under the asking setting. `ask_on_refusal` was
  // worked out while `folder` was still empty, so it is false here and a refused write goes
  // straight to the alert.
  if (!folder) {
    folder = chooseFolder(quick_save_panel_message(usual));
    if (!folder) return;
    store_quick_save_folder(*folder, kQuickSaveFixedFolder);
  }
  // The picture as the document is now; the queue does the rest.
  std::optional<double> quality;
  // The setting is a percentage and the writer takes a fraction: 85 becomes 0.85. Other formats
  // pass no quality.
  if (format == WexoQuickSaveFormat::jpeg) quality = quick_save_jpeg_quality() / 100.0;
  auto picture = std::make_shared<Picture>();
  std::string error;
  // The copy is taken now, on the main thread, so edits made while the queue encodes do not reach
  // the file.
  picture->write = skiabridge::divuz_save_writer_of_copy(*model, *row, quality, &error);
  if (!picture->write) {
    manager_.dialogs().present_error(error);
    return;
  }
  picture->base = quick_save_clean_base(manager_.document().document_base_name());
  picture->width = model->cols();
  picture->height = model->rows();
  write_then_report(std::move(picture), *folder, ask_on_refusal, usual);
}

// Calls writeInto on the calling thread, past the write queue, so the file exists before the
// answer does. Such a save does not show in writing(). It may overlap a queued save into the same
// folder; link() then gives the two different names.
nlohmann::json WexoQuickSaveRoad::toolForm(const std::shared_ptr<skiabridge::RasterSession>& model) {
  const auto refuse = [](const std::string& why) { return nlohmann::json{{"ok", false}, {"error", "bq_quick_save: " + why}}; };
  if (!model || !model->hasDocument()) return refuse("this window holds no raster document.");
  const WexoQuickSaveFormat format = quick_save_format();
  const WexoDivuzSaveFormat* row = WexoDivuzSaveFormat::lookup(quick_save_type_identifier(format));
  if (!row) return refuse("this system cannot write " + quick_save_display_name(format) + " files.");
  // No panel can be shown: asking for a folder takes the last one chosen.
  const bool ask = quick_save_ask_for_folder();
  // With asking on, the last chosen folder comes first and the default only stands in when there
  // is none; with asking off, the default is used directly.
  std::optional<std::filesystem::path> folder = ask ? resolve_quick_save_folder(kQuickSaveLastFolder) : std::nullopt;
  if (!folder) folder = defaultFolder();
  if (!folder) return refuse("no destination folder \u2014 choose one in Settings \u25B8 Quick Save.");
  if (!folderUsable(*folder))
    return refuse("Korvi cannot write to " + folder->string() + " \u2014 choose a folder in Settings \u25B8 Quick Save.");
  std::optional<double> quality;
  if (format == WexoQuickSaveFormat::jpeg) quality = quick_save_jpeg_quality() / 100.0;
  std::string error;
  const PictureWriter write = skiabridge::divuz_save_writer_of_copy(*model, *row, quality, &error);
  if (!write) return refuse(error);
  const std::optional<std::filesystem::path> file =
      writeInto(write, *folder, quick_save_clean_base(manager_.document().document_base_name()), &error);
  if (!file) return refuse(error);
  utilities::QiroLogger::shared().debug("NE-3442: bq_quick_save wrote " + quick_save_display_name(format) +
                                        " \u2192 " + file->string());
  nlohmann::json record = {{"ok", true},
                           {"path", file->string()},
                           {"format", quick_save_raw_value(format)},
                           {"folder", folder->string()},
                           {"asked_folder", false}};
  // The record carries the percentage, such as 85, not the 0.85 given to the writer.
  if (format == WexoQuickSaveFormat::jpeg) record["quality"] = quick_save_jpeg_quality();
  if (ask)
    record["note"] = "Ask for folder is on, but MCP cannot show a panel: the last Quick Save folder was used.";
  return record;
}

WexoMenuRowCommands WexoQuickSaveRoad::menuCommands() {
  WexoMenuRowCommands t;
  // The first handler runs the command and the second answers whether it is available. Both look
  // the window up from the widget and cope with finding none. quickSave() checks availability
  // again itself, so a call that skips the second handler ends in an alert.
  t["x_quick_save"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                         if (WexoWindowSession* c = document_controller(w)) c->roads().quick_save_road().quickSave();
                       },
                       [](const auto&, QWidget* w) {
                         WexoWindowSession* c = document_controller(w);
                         return c && c->roads().quick_save_road().canQuickSave();
                       }};
  return t;
}

}  // namespace brenlow
