/*
 * Manages the script files of the demo and user folders and runs them against a target's engine.
 * File operations change the disk first, then call reload to rebuild the list, and set the
 * selection and status text before announcing the change. A run started for a script reads its
 * parameters, asks for values if the target can, and ends in the longer run overload, which adds
 * the values and calls the engine. save and rename hand errors back to their caller, while the
 * interactive actions put them into output. The busy flag keeps a second run from starting inside
 * the first.
 */
#include "Brenlow/models/scripts/WexoScriptsVM.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <system_error>

#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/utf8.h"

namespace brenlow {

namespace {

namespace fs = std::filesystem;

bool library_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string library_trim(std::string_view s) {
  while (!s.empty() && library_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && library_space(s.back())) s.remove_suffix(1);
  return std::string(s);
}

std::string library_lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The extension is compared in lower case, so "A.JSX" counts as well.
bool is_script_file(const fs::path& p) {
  const std::string ext = library_lower(p.extension().string());
  return ext == ".jsx" || ext == ".js";
}

// User-perceived characters of UTF-8 text.
std::size_t grapheme_count(const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
  std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  // Without a break iterator the count falls back to code points, which can be higher than the
  // number of visible characters.
  if (U_FAILURE(status)) return std::size_t(u.countChar32());
  it->setText(u);
  std::size_t n = 0;
  // Each step ends one character, so the number of steps is the count; empty text ends at once
  // with 0.
  for (std::int32_t p = it->next(); p != icu::BreakIterator::DONE; p = it->next()) ++n;
  return n;
}

bool write_text(const fs::path& path, const std::string& text, std::string* error) {
  return platform::write_file_atomically(path, text, error);
}

std::optional<std::string> read_text(const fs::path& path) {
  // Binary mode keeps line endings and byte counts as they are on disk.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

}  // namespace

// Builds a title from the file name: "01-align_left.jsx" loses its ordering number and becomes
// "Align Left".
std::string WexoScript::displayName() const {
  std::string stem = url.stem().string();
  std::size_t digits = 0;
  while (digits < stem.size() && std::isdigit(static_cast<unsigned char>(stem[digits]))) ++digits;
  // The number goes only when a separator follows it, so "3d-box" keeps its 3 and a name made of
  // digits alone stays whole.
  if (digits > 0 && digits < stem.size() && (stem[digits] == '-' || stem[digits] == '_')) stem.erase(0, digits + 1);
  for (char& c : stem) {
    if (c == '-' || c == '_') c = ' ';
  }
  std::string out, piece;
  auto flush = [&] {
    // Skipping empty pieces collapses runs of separators into one space.
    if (piece.empty()) return;
    piece[0] = char(std::toupper(static_cast<unsigned char>(piece[0])));
    if (!out.empty()) out += ' ';
    out += piece;
    piece.clear();
  };
  for (char c : stem) {
    if (c == ' ') {
      flush();
    } else {
      piece += c;
    }
  }
  flush();
  return out;
}

// payload is the file name for exists and nameTaken and the finished message for io; the other
// kinds ignore it.
std::string WexoScriptLibraryError::errorDescription() const {
  switch (kind) {
    case WexoScriptLibraryErrorKind::exists:
      return "A script named '" + payload + "' already exists \u2014 pass overwrite:true to replace it.";
    case WexoScriptLibraryErrorKind::nameTaken:
      return "A script named \u201c" + payload + "\u201d already exists in your Scripts folder. Choose a different name.";
    case WexoScriptLibraryErrorKind::io:
      return payload;
    case WexoScriptLibraryErrorKind::badName:
      return "Invalid script name: use letters, digits, spaces, '-' or '_' only (max 64 chars), e.g. 'Duplicate "
             "Selection'.";
    case WexoScriptLibraryErrorKind::noFolder:
      return "The user Scripts folder is not available.";
    case WexoScriptLibraryErrorKind::readOnly:
      return "Demo scripts are built into the app and cannot be renamed. Only imported scripts can.";
    case WexoScriptLibraryErrorKind::emptySource:
      return "The script source is empty.";
    case WexoScriptLibraryErrorKind::tooBig:
      return "The script source is too large (max 200000 characters).";
  }
  return payload;
}

// Returns the bare name without a script extension, or nothing if it breaks the rules. Dots and
// path separators are refused, so the result is a single file name: "Foo.jsx" gives "Foo", while
// "a/b" is rejected.
std::optional<std::string> valid_script_name(std::string_view proposed) {
  std::string name = library_trim(proposed);
  const std::string low = library_lower(name);
  // Only one extension is removed; "a.js.jsx" leaves "a.js", which then fails on its dot.
  if (low.size() >= 4 && low.compare(low.size() - 4, 4, ".jsx") == 0) {
    name.resize(name.size() - 4);
  } else if (low.size() >= 3 && low.compare(low.size() - 3, 3, ".js") == 0) {
    name.resize(name.size() - 3);
  }
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.erase(0, 1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  if (name.empty() || name.size() > 64) return std::nullopt;
  for (char c : name) {
    const bool allowed = std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '_' || c == '-';
    // The second test refuses non-ASCII bytes even where the current locale counts them as
    // letters.
    if (!allowed || static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
  }
  return name;
}

// Stricter than read_text: a file that is not valid UTF-8 gives no text.
std::optional<std::string> read_script_text(const fs::path& file) {
  std::optional<std::string> text = read_text(file);
  if (!text || !platform::is_valid_utf8(*text)) return std::nullopt;
  return text;
}

// Orders names as people expect, ignoring case and comparing digit runs by value, so "Script 2"
// comes before "Script 10". Names differing only in case are equal, and neither is less than the
// other, as a sort requires.
bool script_name_less(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  int zeros_tie = 0;  // equal numbers: the one written with more leading zeros first
  while (i < a.size() && j < b.size()) {
    const unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
    if (std::isdigit(ca) && std::isdigit(cb)) {
      std::size_t ei = i, ej = j;
      while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
      while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
      std::string_view da(a.data() + i, ei - i), db(b.data() + j, ej - j);
      // Remembers only the first difference in digit count. It decides at the very end, so "07"
      // precedes "7" only if all else is equal.
      if (zeros_tie == 0 && da.size() != db.size()) zeros_tie = da.size() > db.size() ? -1 : 1;
      while (da.size() > 1 && da[0] == '0') da.remove_prefix(1);
      while (db.size() > 1 && db[0] == '0') db.remove_prefix(1);
      // Without leading zeros, the longer digit run is the larger number. Comparing text this way
      // cannot overflow, however long the run.
      if (da.size() != db.size()) return da.size() < db.size();
      if (da != db) return da < db;
      i = ei;
      j = ej;
      continue;
    }
    const int la = std::tolower(ca), lb = std::tolower(cb);
    if (la != lb) return la < lb;
    ++i;
    ++j;
  }
  // One name has run out here; the one with nothing left goes first.
  if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
  return zeros_tie < 0;
}

WexoScriptsVM& WexoScriptsVM::shared() {
  // Created at the first call and shared by all later ones.
  static WexoScriptsVM model;
  return model;
}

WexoScriptsVM::WexoScriptsVM() = default;

// Call this after the state is complete, since listeners may read the model at once.
void WexoScriptsVM::changed() {
  if (onChange) onChange();
  observers_.notify();
}

// Does not check that the folder exists; reload simply finds nothing in a missing one.
std::optional<fs::path> WexoScriptsVM::demoScriptsFolder() const {
  if (demoFolderOverride) return demoFolderOverride;
  const fs::path resources = platform::resources_dir();
  if (resources.empty()) return std::nullopt;
  return resources / "vorpane" / "jsadd" / "illustrator" / "demo";
}

std::optional<fs::path> WexoScriptsVM::userScriptsFolder() const {
  fs::path folder = userFolderOverride ? *userFolderOverride : platform::application_support_dir() / "Scripts";
  std::error_code ec;
  // A failed creation is not reported here; it shows when a later read or write in the folder
  // fails.
  if (!fs::exists(folder, ec)) fs::create_directories(folder, ec);
  return folder;
}

// Rebuilds the list from disk and announces it. A selection that is already set stays, even if its
// file is gone; otherwise the first script is chosen.
void WexoScriptsVM::reload() {
  std::vector<WexoScript> list;
  auto scan = [&](const std::optional<fs::path>& folder, bool builtin) {
    if (!folder) return;
    std::error_code ec;
    // With an error code the iterator does not throw; an unreadable folder ends the loop and keeps
    // what was found so far.
    for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (is_script_file(it->path())) list.push_back({it->path(), builtin});
    }
  };
  scan(demoScriptsFolder(), true);
  scan(userScriptsFolder(), false);
  // The stable sort keeps demo scripts ahead of user scripts with an equal name, because they are
  // scanned first.
  std::stable_sort(list.begin(), list.end(), [](const WexoScript& a, const WexoScript& b) {
    return script_name_less(a.url.filename().string(), b.url.filename().string());
  });
  scripts = std::move(list);
  if (!selection) selection = scripts.empty() ? std::nullopt : std::optional<fs::path>(scripts.front().url);
  changed();
}

// Gives nothing when the selected path is not in the list, so a set selection alone does not mean
// there is a script.
std::optional<WexoScript> WexoScriptsVM::selectedScript() const {
  if (!selection) return std::nullopt;
  for (const WexoScript& s : scripts) {
    if (s.url == *selection) return s;
  }
  return std::nullopt;
}

std::optional<WexoScript> WexoScriptsVM::newScript() {
  std::optional<fs::path> folder = userScriptsFolder();
  if (!folder) {
    output = "The user Scripts folder is not available.";
    changed();
    return std::nullopt;
  }
  std::string name = "New Script";
  std::error_code ec;
  // Tries "New Script", then "New Script 2", "New Script 3" and so on until the file name is free.
  for (int n = 2; fs::exists(*folder / (name + ".jsx"), ec); ++n) name = "New Script " + std::to_string(n);
  const std::string text = "// " + name +
                           "\n// New Wexo script (Illustrator-compatible ExtendScript / JSX).\n"
                           "// Runs against the active document \u2014 edit below, then press Run.\n//\n// Example:\n"
                           "//   var doc = app.activeDocument;\n//   doc.pathItems.rectangle(0, -100, 100, 100);\n";
  const fs::path file = *folder / (name + ".jsx");
  std::string error;
  if (!write_text(file, text, &error)) {
    output = "\u274c Could not create script: " + error;
    changed();
    return std::nullopt;
  }
  reload();
  // Set after reload, which keeps an earlier selection and would not choose the new file; the
  // second notification announces it.
  selection = file;
  changed();
  if (std::optional<WexoScript> entry = selectedScript()) return entry;
  // Used when the scan did not list the new file, so the caller still gets an entry for it.
  return WexoScript{file, false};
}

void WexoScriptsVM::importScripts() {
  if (!chooseImportFiles) return;
  const std::vector<fs::path> chosen = chooseImportFiles();
  std::optional<fs::path> folder = userScriptsFolder();
  if (chosen.empty() || !folder) return;
  for (const fs::path& source : chosen) {
    const fs::path destination = *folder / source.filename();
    std::error_code ec;
    // For a destination that does not exist yet this is false with an error code, and the import
    // goes on.
    if (fs::equivalent(source, destination, ec)) continue;  // already in the folder
    // Without a confirmReplace callback an existing script is kept and the chosen file skipped.
    if (fs::exists(destination, ec) && !(confirmReplace && confirmReplace(source.filename().string()))) continue;
    // Copied under a temporary name first: a failed copy leaves the old
    // script as it was.
    const fs::path temporary = *folder / ("." + source.filename().string() + ".importing");
    fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      fs::remove(temporary, ec);
      continue;
    }
    fs::rename(temporary, destination, ec);
    if (ec) fs::remove(temporary, ec);
  }
  reload();
}

// Writes a script into the user folder and selects it. Name, source and size are checked before
// the disk is touched, and an existing file is replaced only with overwrite set.
WexoScriptOutcome<fs::path> WexoScriptsVM::save(const std::string& name, const std::string& source, bool overwrite) {
  using K = WexoScriptLibraryErrorKind;
  std::optional<std::string> clean = valid_script_name(name);
  if (!clean) return {std::nullopt, WexoScriptLibraryError{K::badName, ""}};
  const std::string file_name = *clean + ".jsx";
  if (library_trim(source).empty()) return {std::nullopt, WexoScriptLibraryError{K::emptySource, ""}};
  // A character takes at least one byte, so a source within the limit in bytes needs no slower
  // character count.
  if (source.size() > kMaxScriptSourceCharacters && grapheme_count(source) > kMaxScriptSourceCharacters) {
    return {std::nullopt, WexoScriptLibraryError{K::tooBig, ""}};
  }
  std::optional<fs::path> folder = userScriptsFolder();
  if (!folder) return {std::nullopt, WexoScriptLibraryError{K::noFolder, ""}};
  const fs::path destination = *folder / file_name;
  std::error_code ec;
  if (fs::exists(destination, ec) && !overwrite) return {std::nullopt, WexoScriptLibraryError{K::exists, file_name}};
  std::string error;
  if (!write_text(destination, source, &error)) return {std::nullopt, WexoScriptLibraryError{K::io, error}};
  reload();
  selection = destination;
  changed();
  return {destination, std::nullopt};
}

// Matches the whole file name, its stem or the display name, ignoring case; the first hit in list
// order wins. Part of a name is not enough.
std::optional<WexoScript> WexoScriptsVM::find(const std::string& name) {
  const std::string query = library_lower(library_trim(name));
  if (query.empty()) return std::nullopt;
  // Loads the list on first need. This also notifies listeners, even though the call looks like a
  // plain query.
  if (scripts.empty()) reload();
  for (const WexoScript& s : scripts) {
    if (library_lower(s.url.filename().string()) == query || library_lower(s.url.stem().string()) == query ||
        library_lower(s.displayName()) == query) {
      return s;
    }
  }
  return std::nullopt;
}

std::vector<std::map<std::string, std::string>> WexoScriptsVM::listForAssistant() {
  if (scripts.empty()) reload();
  std::vector<std::map<std::string, std::string>> out;
  for (const WexoScript& s : scripts) {
    out.push_back({{"name", s.url.filename().string()},
                   {"display_name", s.displayName()},
                   {"kind", s.builtin ? "demo" : "imported"}});
  }
  return out;
}

// Renames a user script and selects it under the new name. Failures come back in the outcome and
// leave output alone; finishRename turns them into status text.
WexoScriptOutcome<fs::path> WexoScriptsVM::rename(const WexoScript& script, const std::string& newName) {
  using K = WexoScriptLibraryErrorKind;
  if (script.builtin) return {std::nullopt, WexoScriptLibraryError{K::readOnly, ""}};
  std::optional<fs::path> folder = userScriptsFolder();
  if (!folder) return {std::nullopt, WexoScriptLibraryError{K::noFolder, ""}};
  std::optional<std::string> clean = valid_script_name(newName);
  if (!clean) return {std::nullopt, WexoScriptLibraryError{K::badName, ""}};
  // The script keeps its own extension: entering "Foo.jsx" for a ".js" script gives "Foo.js".
  const fs::path destination = *folder / (*clean + script.url.extension().string());
  const fs::path from = script.url.lexically_normal(), to = destination.lexically_normal();
  // An unchanged name succeeds without touching the disk or notifying anyone.
  if (from == to) return {script.url, std::nullopt};
  std::error_code ec;
  // On a file system that ignores case, changing "foo" to "Foo" would find the script itself and
  // look taken, so the check is skipped for names differing only in case.
  if (library_lower(from.string()) != library_lower(to.string()) && fs::exists(to, ec)) {
    return {std::nullopt, WexoScriptLibraryError{K::nameTaken, to.filename().string()}};
  }
  fs::rename(from, to, ec);
  if (ec) {
    return {std::nullopt, WexoScriptLibraryError{K::io, "Could not rename " + from.filename().string() + ": " +
                                                            ec.message()}};
  }
  // Listeners learn the old and new path before the list is rebuilt, so they can move what they
  // keep under the old path first.
  if (onRenamed) onRenamed(from, to);
  reload();
  selection = destination;
  changed();
  return {destination, std::nullopt};
}

void WexoScriptsVM::beginRename() {
  const std::optional<WexoScript> script = selectedScript();
  if (!script) return;
  if (script->builtin) {
    showRenameError(WexoScriptLibraryError{WexoScriptLibraryErrorKind::readOnly, ""});
    return;
  }
  if (!presentRenameDialog) return;
  auto dialog = std::make_shared<WexoScriptRenameDialog>();
  dialog->currentName = script->url.stem().string();
  const std::string extension = script->url.extension().string();
  // The dialog gets the extension without its dot, "jsx" for ".jsx".
  dialog->fileExtension = extension.empty() ? extension : extension.substr(1);
  dialog->name = dialog->currentName;
  // The dialog's actions close it first; the completion then runs only
  // while this model lives.
  auto close = std::make_shared<std::function<void()>>();
  std::weak_ptr<bool> alive = alive_;
  // The function that closes the dialog exists only after presentRenameDialog returns, so the
  // callbacks share a holder that is filled afterwards and test it before the call.
  dialog->onCancel = [close] {
    if (*close) (*close)();
  };
  // The script is captured by value, so the rename applies to the one selected at opening even if
  // the selection changes meanwhile.
  dialog->onRename = [this, close, alive, script = *script](const std::string& newName) {
    if (*close) (*close)();
    if (alive.lock()) finishRename(script, newName);
  };
  *close = presentRenameDialog(std::move(dialog));
}

void WexoScriptsVM::finishRename(const WexoScript& script, const std::string& newName) {
  const WexoScriptOutcome<fs::path> outcome = rename(script, newName);
  if (outcome.error) {
    showRenameError(*outcome.error);
    return;
  }
  // The outcome holds a path whenever it holds no error, so it can be read here unchecked.
  output = "Renamed to " + outcome.value->filename().string() + ".";
  changed();
}

void WexoScriptsVM::showRenameError(const WexoScriptLibraryError& error) {
  const std::string reason = error.errorDescription();
  output = "\u274c " + reason;
  // The alert comes first, so that the interface knows this status line
  // has been shown.
  if (presentRenameAlert) presentRenameAlert("The script was not renamed", reason);
  changed();
}

// Demo scripts and an empty selection are ignored without a message.
void WexoScriptsVM::deleteSelected() {
  std::optional<WexoScript> script = selectedScript();
  if (!script || script->builtin) return;
  // To the Trash, so that a deleted script can be brought back.
  if (!moveToTrash || !moveToTrash(script->url)) {
    output = "\u274c Could not move " + script->url.filename().string() + " to the Trash.";
    changed();
    return;
  }
  // Cleared before reload, which then selects the first remaining script instead of keeping the
  // deleted path.
  selection.reset();
  reload();
}

// Puts the verdict below whatever the script printed: output "3 items" with success becomes "3
// items" and a second line "✓ Done."
std::string WexoScriptsVM::composeOutput(const WexoScriptResult& result) {
  std::string text = result.output;
  const std::string separator = text.empty() ? "" : "\n";
  // An empty error text counts as no error, so ok decides in that case.
  if (result.error && !result.error->empty()) {
    text += separator + "\u274c " + *result.error;
    if (result.committed) {
      text += "\nThe changes it made before stopping (" + std::to_string(result.changes) +
              ") were kept as one undo step.";
    }
  } else if (result.ok) {
    text += separator + "\u2713 Done.";
  } else if (text.empty()) {
    text = "\u274c The script failed.";
  }
  if (text.empty()) text = "\u2713 Done.";
  return text;
}

// First stage of a run: selects the script, finds its parameters and collects their values before
// the actual run.
void WexoScriptsVM::run(const WexoScript& script, const std::optional<WexoScriptRunTarget>& target) {
  if (busy) return;
  selection = script.url;
  changed();
  std::optional<std::string> text = target ? read_text(script.url) : std::nullopt;
  if (!target || !text) {
    // Passed on even though it cannot succeed, because the other overload reports the missing
    // document or unreadable file.
    run(target, script, {}, {});
    return;
  }
  std::vector<WexoScriptParam> params = parseScriptParams(*text);
  if (params.empty() || !target->presentParams) {
    // With nobody to ask, the declared defaults run as if they had been entered.
    std::vector<std::string> defaults;
    for (const WexoScriptParam& p : params) defaults.push_back(p.defaultValue);
    run(target, script, defaults, params);
    return;
  }
  // The answer may arrive after this call has returned, so the callback holds its own copy of the
  // target instead of the reference.
  WexoScriptRunTarget held = *target;
  target->presentParams(script.displayName(), params, [this, held, script, params](std::vector<std::string> values) {
    run(held, script, values, params);
  });
}

void WexoScriptsVM::runScript(const std::string& path, const std::optional<WexoScriptRunTarget>& target) {
  const fs::path url = fs::path(path).lexically_normal();
  if (scripts.empty()) reload();
  // A path outside the list still runs, but it counts as built in, which makes rename refuse the
  // entry.
  WexoScript entry{url, true};
  for (const WexoScript& s : scripts) {
    if (s.url.lexically_normal() == url) {
      entry = s;
      break;
    }
  }
  selection = entry.url;
  changed();
  run(entry, target);
}

// Second stage, which does the run. Without a given script it takes the selected one; params and
// values must come from the same parse so that the indexes fit.
void WexoScriptsVM::run(const std::optional<WexoScriptRunTarget>& target, const std::optional<WexoScript>& script,
                        const std::vector<std::string>& values, const std::vector<WexoScriptParam>& params) {
  if (busy) return;
  std::optional<WexoScript> chosen = script ? script : selectedScript();
  if (!chosen) return;
  if (!target || !target->engine) {
    output = "No active document.";
    changed();
    return;
  }
  // Read again even after values were asked for, so the text that runs is the file as it is now.
  std::optional<std::string> text = read_text(chosen->url);
  if (!text) {
    output = "Could not read " + chosen->url.filename().string() + ".";
    changed();
    return;
  }
  const std::string name = chosen->displayName();
  // Set before the notification, so listeners already see the model as busy and a run they start
  // returns at once.
  busy = true;
  output = "Running " + name + "\u2026";
  changed();
  utilities::WexoDebugLog::log("script", "run \"" + name + "\"");
  const std::string label = "Run Script: " + name;
  // The arguments go only into the copy handed to the engine; the file on disk stays as it is.
  const std::string source = !params.empty() && !values.empty() ? injectScriptArgs(*text, params, values) : *text;
  WexoScriptResult result = target->engine->js_run_jsx(source, label);
  output = composeOutput(result);
  // Cleared before the last notification, so listeners see the result and can start the next run.
  busy = false;
  changed();
}

}  // namespace brenlow
