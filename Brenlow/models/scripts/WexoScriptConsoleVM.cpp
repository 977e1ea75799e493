/*
 * Edits one script file, runs its text and lets a language model revise it. `source` is the
 * editor's text and `saved_source` the text last read or written; `dirty` says whether they
 * differ. Text that the model itself puts into the editor is announced by raising editor_version.
 * A revision goes from send() through handle_reply() to apply_draft(), and a run goes from run()
 * to run_with(), directly or after a parameter form. Runs and requests have separate busy flags,
 * so neither blocks the other.
 */
#include "Brenlow/models/scripts/WexoScriptConsoleVM.h"

#include "Brenlow/models/ai/WexoAIPrefs.h"
#include "Brenlow/models/ai/WexoOpenAIClient.h"
#include "Brenlow/models/scripts/ai_script_request.h"
#include "packages/utilities/foundation/extensions.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "packages/utilities/logging/WexoLogFile.h"
#include "platform/atomic_file.h"
#include "platform/log.h"

namespace brenlow {

namespace {

using Provider = ai::WexoAIPrefs::Provider;
namespace fs = std::filesystem;

// Counted in characters, not bytes; see revision_request().
constexpr std::size_t kRevisionSourceLimit = 60000;

std::size_t characters(const std::string& text) { return utilities::user_character_count(text); }

}  // namespace

std::shared_ptr<WexoScriptConsoleVM> WexoScriptConsoleVM::make(WexoScript script, std::string text) {
  auto model = std::make_shared<WexoScriptConsoleVM>(std::move(script), std::move(text));
  // Done after construction, because weak_from_this() is empty until a shared pointer owns the
  // object.
  model->observe_settings();
  return model;
}

WexoScriptConsoleVM::WexoScriptConsoleVM(WexoScript script_, std::string text)
    : script(std::move(script_)), source(text), saved_source(std::move(text)) {
  needs_key = ai::aiNeedsKey();
  append(Line::Role::info, welcome());
}

void WexoScriptConsoleVM::observe_settings() {
  std::weak_ptr<WexoScriptConsoleVM> weak = weak_from_this();
  prefs_observer_ = ai_script_observe_settings([weak] {
    if (std::shared_ptr<WexoScriptConsoleVM> model = weak.lock()) model->refresh_needs_key();
  });
}

void WexoScriptConsoleVM::refresh_needs_key() {
  if (ai_script_refresh_needs_key(needs_key)) changed();
}

std::string WexoScriptConsoleVM::window_title() const { return "AI Script Console \u2014 " + displayName(); }

// Follows the same test as save(), which sends a builtin script to save_copy().
std::string WexoScriptConsoleVM::save_title() const { return script.builtin ? "Save a Copy" : "Save"; }

std::string WexoScriptConsoleVM::welcome() const {
  return "AI Script Console \u2014 " + displayName() + ". Edit the script here, Run it, or ask for a change below.";
}

// Takes text that comes from the editor, so editor_version stays as it is. Observers hear only of
// a flip of `dirty`: with `ab` saved, `abc` notifies, `abcd` is silent, and going back to `ab`
// notifies again.
void WexoScriptConsoleVM::set_source(const std::string& text) {
  source = text;
  const bool d = text != saved_source;
  if (d == dirty) return;
  dirty = d;
  changed();
  state_changed();
}

void WexoScriptConsoleVM::revert() {
  // Reads the file again instead of using saved_source, so changes made to it elsewhere are picked
  // up. If the read fails, the editor's text and `dirty` stay as they were.
  std::optional<std::string> text = read_script_text(script.url);
  if (!text) {
    output = "Could not read " + fileName() + ".";
    changed();
    return;
  }
  source = *text;
  saved_source = *text;
  // Set before observers are notified, as it describes the push that the raised version announces:
  // this one is not an undoable edit.
  editor_undoable = false;
  ++editor_version;
  dirty = false;
  changed();
  state_changed();
}

bool WexoScriptConsoleVM::save() {
  if (script.builtin) return save_copy();
  std::string error;
  if (!platform::write_file_atomically(script.url, source, &error)) {
    output = "\u274c Could not save " + fileName() + ": " + error;
    changed();
    return false;
  }
  // Reached only after the write succeeded; a failed one leaves `dirty` set and the edits unsaved.
  saved_source = source;
  dirty = false;
  output = "Saved " + fileName() + ".";
  WexoScriptsVM::shared().reload();
  changed();
  state_changed();
  return true;
}

// Stores the text under the script's own name without its extension, then makes this console edit
// the stored file. Returns false when the save fails or the user declines a replacement; the
// script and its saved state are then unchanged.
bool WexoScriptConsoleVM::save_copy() {
  WexoScriptsVM& library = WexoScriptsVM::shared();
  const std::string name = script.url.stem().string();
  WexoScriptOutcome<fs::path> saved = library.save(name, source, false);
  if (saved.error && saved.error->kind == WexoScriptLibraryErrorKind::exists) {
    // A missing callback counts as a refusal, so an existing file is not replaced unasked.
    if (!confirmReplace || !confirmReplace(saved.error->payload)) return false;
    saved = library.save(name, source, true);
  }
  if (!saved.value) {
    output = "\u274c " + (saved.error ? saved.error->errorDescription() : std::string("The copy was not saved."));
    changed();
    return false;
  }
  // Taken before `script` is overwritten, since on_rebind needs both paths. Both are normalised so
  // that differences such as a `./` part do not matter when they are compared.
  const fs::path old = script.url.lexically_normal();
  const fs::path now = saved.value->lexically_normal();
  script = WexoScript{*saved.value, false};
  saved_source = source;
  dirty = false;
  output = "Saved a copy as " + saved.value->filename().string() +
           " in the Scripts folder \u2014 this console now edits the copy.";
  changed();
  // Called when the script, saved text and `dirty` already describe the copy, so the callback sees
  // the finished state.
  if (on_rebind) on_rebind(old, now);
  state_changed();
  return true;
}

// Changes only which file is edited. `source`, `saved_source` and `dirty` stay, so unsaved edits
// survive the rename.
void WexoScriptConsoleVM::follow_rename(const fs::path& newURL) {
  const std::string old = fileName();
  script = WexoScript{newURL, false};
  output = "\u201c" + old + "\u201d was renamed to " + newURL.filename().string() +
           " \u2014 this console now edits the renamed file.";
  changed();
  state_changed();
}

// Runs the editor's text, saved or not. Without parameters it starts at once; with parameters but
// no form to show, it uses their defaults; otherwise it waits for the form's values.
void WexoScriptConsoleVM::run(const std::optional<WexoScriptRunTarget>& target) {
  if (busy) return;
  if (!target || !target->engine) {
    output = "No active document.";
    changed();
    return;
  }
  std::vector<WexoScriptParam> params = parseScriptParams(source);
  if (params.empty()) {
    run_with(*target, source, {}, {});
    return;
  }
  // The form's values match the parameters parsed from this text, so the copy is what runs, even
  // if the editor changes while the form is open.
  const std::string text = source;
  if (!target->presentParams) {
    std::vector<std::string> defaults;
    for (const WexoScriptParam& p : params) defaults.push_back(p.defaultValue);
    run_with(*target, text, params, defaults);
    return;
  }
  // The form may outlast the console. Its callback holds the model weakly and drops the values if
  // the console is gone, while the target is copied because the caller's reference may have ended
  // by then.
  std::weak_ptr<WexoScriptConsoleVM> weak = weak_from_this();
  WexoScriptRunTarget held = *target;
  target->presentParams(displayName(), params, [weak, held, text, params](std::vector<std::string> values) {
    if (std::shared_ptr<WexoScriptConsoleVM> model = weak.lock()) model->run_with(held, text, params, values);
  });
}

void WexoScriptConsoleVM::run_with(const WexoScriptRunTarget& target, const std::string& text,
                                   const std::vector<WexoScriptParam>& params, const std::vector<std::string>& values) {
  // Checked again here because another run may have started while the form was open.
  if (busy || !target.engine) return;
  const std::string name = displayName();
  busy = true;
  output = "Running " + name + "\u2026";
  changed();
  utilities::WexoDebugLog::log("script", "run \"" + name + "\" (script console)");
  // The road of every other script run: the same text preparation, the
  // window's engine, the same status line.
  const std::string prepared = !params.empty() && !values.empty() ? injectScriptArgs(text, params, values) : text;
  // Keeps the model alive during the run, so that the writes to `output` and `busy` below still
  // have an object if the last other owner lets go meanwhile.
  std::shared_ptr<WexoScriptConsoleVM> keep = shared_from_this();
  WexoScriptResult result = target.engine->js_run_jsx(prepared, "Run Script: " + name);
  output = WexoScriptsVM::composeOutput(result);
  busy = false;
  changed();
}

std::string WexoScriptConsoleVM::revision_request(const std::string& request) const {
  std::string out = "You are editing an existing script of this app, \"" + displayName() + "\" (" + fileName() +
                    "). Answer with the COMPLETE new source in \"source\".\n\n";
  // The byte size is tested first, so a source of at most 60000 bytes is not counted at all. One
  // of 70000 bytes holding 50000 characters is still included in full.
  if (source.size() > kRevisionSourceLimit && characters(source) > kRevisionSourceLimit) {
    out += "(The current source is too large to include in full.)\n\n";
  } else {
    out += "Current source:\n" + source + "\n\n";
  }
  out += "Request: " + request;
  return out;
}

void WexoScriptConsoleVM::send() {
  bool said = false;
  const std::optional<WexoAIScriptSend> begun = ai_script_begin_send(prompt, ai_busy, lines, &said);
  if (!begun) {
    if (said) changed();
    return;
  }
  const std::string& text = begun->text;
  const Provider provider = begun->route.provider;
  ai_busy = true;
  changed();
  utilities::WexoLogFile::log("AIScript", "\u25b8 " + ai::WexoAIPrefs::rawValue(provider) + " \u00b7 console " + displayName());
  std::shared_ptr<WexoScriptConsoleVM> self = shared_from_this();
  // The request is built from the editor's text at this moment, unsaved edits included.
  ai_script_complete_in_background(provider, begun->route.key, ai_script_system_prompt(), revision_request(text),
                                   [self](WexoAIScriptOutcome outcome) {
                                     if (outcome.reply) {
                                       self->handle_reply(*outcome.reply);
                                     } else {
                                       platform::log(platform::LogLevel::Err, "", "AIScript \u2717 error: " + outcome.error);
                                       self->append(Line::Role::error, outcome.error);
                                     }
                                     // Lowered after the reply is handled, on both paths.
                                     // Observers notified from handle_reply() still see ai_busy as
                                     // true, so another notification follows.
                                     self->ai_busy = false;
                                     self->changed();
                                   });
}

// A reply that does not parse is shown as plain text. One without a source is treated as
// conversation and leaves the editor alone, as does a refused source. An accepted source goes
// straight into the editor.
void WexoScriptConsoleVM::handle_reply(const std::string& reply) {
  std::optional<WexoAIScriptReply> decoded = ai_script_parse_reply(reply);
  if (!decoded) {
    append(Line::Role::assistant, utilities::trimmed(reply));
    changed();
    return;
  }
  if (decoded->message) {
    const std::string message = utilities::trimmed(*decoded->message);
    if (!message.empty()) append(Line::Role::assistant, message);
  }
  const std::string src = utilities::trimmed(decoded->source.value_or(""));
  if (src.empty()) {
    // Shows the raw reply when it parsed but held neither a message nor a source.
    if (!decoded->message) append(Line::Role::assistant, reply);
    draft.reset();
    changed();
    return;
  }
  WexoAIScriptCheck check = ai_script_validate_source(src);
  if (!check.source) {
    draft.reset();
    append(Line::Role::error, check.refusal);
    changed();
    return;
  }
  draft = *check.source;
  append(Line::Role::info,
         "A new version is ready \u2014 " + std::to_string(characters(*check.source)) + " characters.");
  // No changed() is needed on this path, since apply_draft() notifies.
  apply_draft();
}

void WexoScriptConsoleVM::apply_draft() {
  if (!draft) return;
  // Counted before the draft is reset, as the lines below report it.
  const std::string n = std::to_string(characters(*draft));
  source = *draft;
  // Marks the push as an undoable edit, which the Ctrl+Z hint in the messages depends on.
  editor_undoable = true;
  ++editor_version;
  // Compared rather than set to true: a revision identical to the saved text leaves nothing to
  // save.
  dirty = source != saved_source;
  draft.reset();
  // Never written behind the user's back: the new version waits in the
  // editor, unsaved, until the user keeps it (or undoes it).
  if (script.builtin) {
    append(Line::Role::info, "Applied the new version (" + n +
                                 " characters) to the editor \u2014 press Save (Ctrl+S) to keep it as a copy. Ctrl+Z "
                                 "undoes it.");
  } else {
    append(Line::Role::info, "Applied the new version (" + n +
                                 " characters) to the editor \u2014 press Save (Ctrl+S) to write it. Ctrl+Z undoes "
                                 "it.");
  }
  changed();
  state_changed();
}

}  // namespace brenlow
