#pragma once

// The script library: the read-only demo scripts among the resources and
// the user's own scripts in the Scripts folder, with the palette's selection
// and status line, and the runs of its scripts on the active document.
// One process-wide model; main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/scripts/WexoScriptParams.h"
#include "Brenlow/models/scripts/WexoScriptRenameDialog.h"
#include "Brenlow/models/window-state/WexoEditorEngine.h"
#include "platform/observer_list.h"

namespace brenlow {

struct WexoScript {
  std::filesystem::path url;
  bool builtin = false;
  std::string displayName() const;
  bool operator==(const WexoScript&) const = default;
};

enum class WexoScriptLibraryErrorKind { exists, nameTaken, io, badName, noFolder, readOnly, emptySource, tooBig };

struct WexoScriptLibraryError {
  WexoScriptLibraryErrorKind kind = WexoScriptLibraryErrorKind::io;
  std::string payload;  // the file name, or the message of `io`
  std::string errorDescription() const;
};

// A value or the library's error.
template <typename T>
struct WexoScriptOutcome {
  std::optional<T> value;
  std::optional<WexoScriptLibraryError> error;
};

// Where a run goes: the active window's engine and the window's way of
// asking for parameters (none: the defaults are used at once).
struct WexoScriptRunTarget {
  std::shared_ptr<WexoEditorEngine> engine;
  std::function<void(const std::string& name, const std::vector<WexoScriptParam>& params,
                     std::function<void(std::vector<std::string>)> onRun)>
      presentParams;
};

inline constexpr std::size_t kMaxScriptSourceCharacters = 200000;

// 1 to 64 characters of letters, digits, space, "-" and "_", after trimming
// and dropping a ".jsx" or ".js" ending.
std::optional<std::string> valid_script_name(std::string_view proposed);
// A script file's text; none when it cannot be read or is not UTF-8.
std::optional<std::string> read_script_text(const std::filesystem::path& file);
// Case-insensitive, digit runs compared as numbers (the file manager's order).
bool script_name_less(const std::string& a, const std::string& b);

class WexoScriptsVM {
 public:
  static WexoScriptsVM& shared();
  WexoScriptsVM();

  std::vector<WexoScript> scripts;
  std::optional<std::filesystem::path> selection;
  std::string output;
  bool busy = false;
  // Called after every change of the published state; then the observers.
  std::function<void()> onChange;
  std::uint64_t addObserver(std::function<void()> observer) { return observers_.add(std::move(observer)); }
  void removeObserver(std::uint64_t id) { observers_.remove(id); }
  // Tells the observers of a change made from outside (a new selection).
  void publish() { changed(); }

  // Set by the interface: the files an open panel chose; whether to replace
  // the user script of this name; moving a file to the desktop's Trash.
  std::function<std::vector<std::filesystem::path>()> chooseImportFiles;
  std::function<bool(const std::string& fileName)> confirmReplace;
  std::function<bool(const std::filesystem::path&)> moveToTrash;
  // Set by the interface: shows the rename dialog as a floating dialog and
  // answers a function that closes it (a no-op once it has closed); runs
  // the warning alert of a refused rename.
  std::function<std::function<void()>(std::shared_ptr<WexoScriptRenameDialog>)> presentRenameDialog;
  std::function<void(const std::string& message, const std::string& reason)> presentRenameAlert;
  // After a rename, so that the file's open console follows it.
  std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)> onRenamed;
  // Folders; the resources' and the user's unless a test points them away.
  std::optional<std::filesystem::path> demoFolderOverride;
  std::optional<std::filesystem::path> userFolderOverride;

  void reload();
  std::optional<WexoScript> selectedScript() const;
  std::optional<std::filesystem::path> userScriptsFolder() const;
  std::optional<std::filesystem::path> demoScriptsFolder() const;
  std::optional<WexoScript> newScript();
  void importScripts();
  WexoScriptOutcome<std::filesystem::path> save(const std::string& name, const std::string& source, bool overwrite);
  std::optional<WexoScript> find(const std::string& name);
  std::vector<std::map<std::string, std::string>> listForAssistant();
  WexoScriptOutcome<std::filesystem::path> rename(const WexoScript& script, const std::string& newName);
  // Rename Script: the dialog for the selected user script; a demo script
  // is refused at once, without a dialog.
  void beginRename();
  void finishRename(const WexoScript& script, const std::string& newName);
  void showRenameError(const WexoScriptLibraryError& error);
  void deleteSelected();

  void run(const WexoScript& script, const std::optional<WexoScriptRunTarget>& target);
  void runScript(const std::string& path, const std::optional<WexoScriptRunTarget>& target);
  void run(const std::optional<WexoScriptRunTarget>& target, const std::optional<WexoScript>& script,
           const std::vector<std::string>& values, const std::vector<WexoScriptParam>& params);

  // The status line of a finished run.
  static std::string composeOutput(const WexoScriptResult& result);

 private:
  void changed();
  platform::ObserverList<> observers_;
  // Held weakly by an open rename dialog, which does nothing once it is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
