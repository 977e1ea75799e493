/*
 * Carries the bq_* tool calls to Korvi's documents and answers each through a callback. Creating,
 * opening and running a script are handled here; other tools go to the front document's tool roads
 * once it is known to hold a raster document. A document just made or opened may not have its
 * raster model yet, so those calls poll for it on a timer and then answer with the document's own
 * description. The reply can therefore come before the call returns or some ten seconds later.
 * Failures found here share one shape, an object with "ok" false and an "error" text.
 */
#include "Brenlow/mcp_bq_entry.h"

#include <QPointer>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include <nlohmann/json.hpp>
#include "Brenlow/doc-manager/WexoMCPToolRoads.h"
#include "Brenlow/doc-manager/WexoAIFilterRoads.h"
#include "Brenlow/doc-manager/WexoFilterRoads.h"
#include "Brenlow/doc-manager/WexoHistoricalFormatDesc.h"
#include "Brenlow/doc-manager/WexoOpenAsRoad.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/WexoExternalScriptRunner.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/doc-manager/WexoSplashWindow.h"
#include "Brenlow/models/mcp/mcp_arguments.h"
#include "Brenlow/models/mcp/mcp_json_out.h"
#include "Brenlow/windowing/window_order.h"
#include "Brenlow/models/window-controller/new_divuz_document.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/atomic_file.h"
#include "platform/timer.h"

namespace brenlow {

namespace {

using json = nlohmann::json;

json failure(const std::string& error) { return {{"ok", false}, {"error", error}}; }

// A script file larger than this is not a script.
constexpr std::size_t kMaxScriptBytes = std::size_t(16) << 20;

// The tests run in this order because each one guards the next: a null document, one whose window
// side is not there yet and one without a raster model all give false instead of a null access.
bool has_raster(const Document* document) {
  return document && document->doc_gui && document->session()->raster().divuz_model() &&
         document->session()->raster().divuz_model()->hasDocument();
}

// Looks every 100 ms, for at most 10 s, until `look` gives a value or
// `gone` says there is nothing to wait for; `done` gets the last look's.
template <typename Found>
void look_until_found(std::function<Found()> look, std::function<bool()> gone, std::function<void(Found)> done) {
  // The first look happens at once, so `done` may run before this function returns. Callers must
  // have their state ready before they call.
  if (Found found = look()) {
    done(found);
    return;
  }
  struct Wait {
    platform::Timer timer;
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool finished = false;
  };
  // The callback below shares ownership of this record, which keeps the timer inside it alive
  // after the function has returned.
  auto wait = std::make_shared<Wait>();
  wait->timer = platform::Timer::repeating(std::chrono::milliseconds(100), [wait, look, gone, done] {
    // A tick that still arrives after the end must not call `done` a second time.
    if (wait->finished) return;
    Found found = look();
    // The look comes before the deadline test, so a value that turns up on the last tick still
    // counts. With a look every 100 ms, ten seconds allow about a hundred of them.
    if (!found && !gone() && std::chrono::steady_clock::now() < wait->deadline) return;
    // Marked finished and cancelled before `done` runs, because `done` may do lengthy work or let
    // further events through.
    wait->finished = true;
    wait->timer.cancel();
    done(found);
  });
}

// Until the document's window holds its raster document; `done` gets
// whether it did.
void wait_for_raster_model(QPointer<Document> document, std::function<void(bool)> done) {
  // The QPointer turns null when the document is destroyed, which ends the wait at the next tick
  // with false instead of running on to the deadline.
  look_until_found<bool>([document] { return has_raster(document); }, [document] { return !document; },
                         std::move(done));
}

// Replies once: with `failure_text` when no raster document came up in time or the document went
// away, otherwise with its description. Both bq_open and bq_new_document end here, so they give
// the same answer as bq_get_document_info.
void answer_description(QPointer<Document> document, const std::string& failure_text, const WexoMCPReply& reply) {
  wait_for_raster_model(document, [document, failure_text, reply](bool ready) {
    if (!ready || !document) {
      reply(failure(failure_text));
      return;
    }
    // The window just made is the front one for the next call, also before
    // the window system reports its activation.
    if (WexoDocWindowController* window = document->windowController()) wexo_note_window_activated(window);
    reply(document->session()->roads().mcp_tool_roads().dispatch("bq_get_document_info", json::object()));
  });
}

std::string lowered(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Equal paths match without touching the disk. Otherwise both are resolved through links and dot
// segments, so "/tmp/./x.png" matches "/tmp/x.png" when the file exists; a path that cannot be
// resolved counts as different.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
  if (a == b) return true;
  std::error_code ec_a, ec_b;
  const std::filesystem::path real_a = std::filesystem::canonical(a, ec_a);
  const std::filesystem::path real_b = std::filesystem::canonical(b, ec_b);
  return !ec_a && !ec_b && real_a == real_b;
}

Document* open_document_at(const std::filesystem::path& url) {
  WexoNewDocumentController* documents = WexoNewDocumentController::shared();
  if (!documents) return nullptr;
  for (Document* document : documents->documents()) {
    // Closed documents can still be in the list, and a document without a file has an empty path;
    // neither can be the one asked for.
    if (!document->isClosed() && !document->fileURL().empty() && same_file(document->fileURL(), url)) return document;
  }
  return nullptr;
}

// For the open document of `url`.
void wait_for_document(const std::filesystem::path& url, std::function<void(Document*)> done) {
  // There is no document to watch yet, so nothing can end the wait early: `done` gets null only
  // after the full ten seconds.
  look_until_found<Document*>([url] { return open_document_at(url); }, [] { return false; }, std::move(done));
}

// "bq_open" with `as`: the Open As road with the row the value names.
void open_as(const std::filesystem::path& url, const std::string& as, WexoMCPReply reply) {
  // `as` is compared without regard to case, with the extension or the title of a row, so "PSD"
  // and "psd" ask for the same thing. The first matching row of the table wins.
  const std::string wanted = lowered(as);
  const std::vector<WexoHistoricalFormatDesc>& rows = open_as_formats();
  const WexoHistoricalFormatDesc* row = nullptr;
  for (const WexoHistoricalFormatDesc& entry : rows) {
    // The automatic row is known by a negative format together with no native type. It answers to
    // "auto", and the list of names in the error below uses the same word for it.
    const bool automatic = entry.format < 0 && !entry.nativeUTI;
    if ((automatic && wanted == "auto") || (!entry.ext.empty() && lowered(entry.ext) == wanted) ||
        lowered(entry.title) == wanted) {
      row = &entry;
      break;
    }
  }
  // The error lists the accepted names, taken from the same table as the match, so the caller can
  // correct the request without another lookup.
  if (!row) {
    std::string names;
    for (const WexoHistoricalFormatDesc& entry : rows) {
      if (!names.empty()) names += ", ";
      names += entry.format < 0 && !entry.nativeUTI ? std::string("auto") : entry.ext;
    }
    reply(failure("bq_open: unknown `as` format '" + as + "' \u2014 one of: " + names + "."));
    return;
  }
  // Refused before the road starts, since a call from a tool has nobody to fill in the dialog.
  if (row->format == photodoc::kHistoricalRaw && !row->nativeUTI) {
    reply(failure("bq_open as:'raw': headerless raw pixel data needs the Raw Options dialog (width, height, channels, "
                  "header size \u2014 the file says none of it), so it cannot be opened headlessly. A camera negative "
                  "(.dng / .cr2 / .nef / .arw) is NOT this: it opens with a plain bq_open."));
    return;
  }
  // No document is taken from this call; it is found afterwards by its path among the open
  // documents.
  WexoOpenAsRoad::open_as(url, *row);
  const std::string file_name = url.filename().string();
  wait_for_document(url, [as, file_name, reply](Document* document) {
    if (!document) {
      reply(failure("bq_open as:'" + as + "': " + file_name +
                    " did not open as that format (the reader refused the bytes \u2014 the reason is in the Errors "
                    "window)."));
      return;
    }
    answer_description(document, "bq_open as:'" + as + "': " + file_name + " opened, but not as a raster document.",
                       reply);
  });
}

}  // namespace

void mcp_bq_dispatch_async(const std::string& tool, const json& args, WexoMCPReply reply) {
  WexoSplashWindow::dismiss("MCP " + tool);
  // These three are taken before the front-document checks below, which would otherwise refuse
  // bq_open and bq_new_document just when nothing is open yet.
  if (tool == "bq_new_document") return mcp_bq_new_document(args, std::move(reply));
  if (tool == "bq_open") return mcp_bq_open(args, std::move(reply));
  if (tool == "bq_run_script") return mcp_bq_run_script(args, std::move(reply));
  Document* document = frontDocument();
  if (!document) {
    reply(failure("no document is open in Korvi: use bq_open (a file) or bq_new_document (a blank raster document) "
                  "first."));
    return;
  }
  if (!has_raster(document)) {
    reply(failure("the front document is a VECTOR document, and bq_* tools drive the raster (pixel) document. Open an "
                  "image with bq_open, or create one with bq_new_document; the svg_* tools are the vector family."));
    return;
  }
  document->session()->roads().mcp_tool_roads().bq_dispatch_async(tool, args,
                                                                  [reply](const json& answer) { reply(answer); });
}

void mcp_bq_dispatch_text_async(const std::string& tool, const json& args,
                                std::function<void(const std::string& text)> reply) {
  if (tool == "bq_get_document_info") {
    Document* document = frontDocument();
    // The description has a text form of its own, used when a raster document is in front. In
    // other cases the call falls through to the JSON path, which also words the errors.
    if (has_raster(document)) {
      WexoSplashWindow::dismiss("MCP " + tool);
      reply(document->session()->roads().mcp_tool_roads().describeDocumentText(args));
      return;
    }
  }
  // The JSON answer is made compact here, so callers of this variant receive text whichever way
  // the tool went.
  mcp_bq_dispatch_async(tool, args, [reply = std::move(reply)](const json& result) { reply(mcp_compact_json(result)); });
}

// Checks the arguments in full before anything is created, then leaves the settings as the pending
// new document and opens an untitled one. The order matters: the settings must be pending before
// openUntitledDocument runs.
void mcp_bq_new_document(const json& args, WexoMCPReply reply) {
  const std::optional<std::int64_t> width = mcp_arg_int(args, "width");
  const std::optional<std::int64_t> height = mcp_arg_int(args, "height");
  if (!width || !height || *width < 1 || *height < 1) {
    reply(failure("bq_new_document: width and height (pixels) are required."));
    return;
  }
  // A size the model cannot hold would come up as its 800 × 600 fallback.
  const std::int64_t most = skiabridge::WexoDivuzModel::maxColumns();
  // The model's column limit is applied to the height as well as the width.
  if (*width > most || *height > most) {
    reply(failure("bq_new_document: width and height must be at most " + std::to_string(most) + " pixels."));
    return;
  }
  const std::optional<std::string> name = mcp_arg_string(args, "name");
  const double dpi = mcp_arg_double(args, "dpi").value_or(72);
  // Written as a negated range so that NaN, for which both comparisons are false, is refused too.
  if (!(dpi > 0 && dpi <= 100000)) {
    reply(failure("bq_new_document: `dpi` must be a resolution above 0."));
    return;
  }
  const std::optional<std::string> mode_name = mcp_arg_string(args, "mode");
  // Without a `mode` argument the value stays 3. A name that mcp_mode_from_name does not know
  // leaves the optional empty, which the test below turns into a failure.
  std::optional<int> mode = 3;
  if (mode_name) mode = mcp_mode_from_name(*mode_name);
  if (!mode) {
    reply(failure("bq_new_document: unknown mode '" + *mode_name + "'."));
    return;
  }
  std::string contents = mcp_arg_string(args, "contents").value_or("white");
  for (char& c : contents) c = char(std::tolower(static_cast<unsigned char>(c)));
  // Starts from the stored defaults, so fields not set below keep the values found there.
  WexoNewDocModel settings = new_divuz_settings_from_defaults(name.value_or("Untitled"));
  settings.name = name.value_or("Untitled");
  settings.pageWidth = 612;
  settings.pageHeight = 792;
  settings.isDivuz = true;
  settings.pixelWidth = *width;
  settings.pixelHeight = *height;
  settings.resolution = dpi;
  settings.divuzMode = *mode;
  // "Transparent" is lowered above and gives 2, "background" gives 1; "white" and any other word
  // give 0 without an error.
  settings.contents = contents == "background" ? 1 : contents == "transparent" ? 2 : 0;
  set_pending_new_document(settings);
  WexoNewDocumentController* documents = WexoNewDocumentController::shared();
  Document* document = documents ? documents->openUntitledDocument(true) : nullptr;
  if (!document) {
    // Cleared on failure, so that the settings of this request do not linger for a later new
    // document.
    set_pending_new_document(std::nullopt);
    reply(failure("bq_new_document: the document could not be created."));
    return;
  }
  // The display name is set only when the caller gave one.
  if (name) document->setDisplayName(*name);
  answer_description(document, "bq_new_document: the raster document did not come up.", reply);
}

void mcp_bq_open(const json& args, WexoMCPReply reply) {
  const std::optional<std::string> path = mcp_arg_string(args, "path");
  if (!path) {
    reply(failure("bq_open: `path` is required."));
    return;
  }
  const std::filesystem::path url(mcp_expand_tilde(*path));
  std::error_code ec;
  // The error_code form does not throw: a path that cannot be examined is reported like a missing
  // file.
  if (!std::filesystem::exists(url, ec)) {
    reply(failure("bq_open: no file at " + url.string()));
    return;
  }
  if (std::optional<std::string> as = mcp_arg_string(args, "as")) return open_as(url, *as, std::move(reply));
  WexoNewDocumentController* documents = WexoNewDocumentController::shared();
  if (!documents) {
    reply(failure("bq_open: " + url.filename().string() + " could not be opened."));
    return;
  }
  const std::string file_name = url.filename().string();
  documents->openDocumentWithContentsOfURL(
      url, true, [reply, file_name](Document* document, bool, const std::string& error) {
        // Logged before the document is tested, so an error that comes along with an opened
        // document is recorded too.
        if (!error.empty()) utilities::QiroLogger::shared().error("bq_open: " + error);
        if (!document) {
          reply(failure("bq_open: " + file_name + " could not be opened." +
                        (error.empty() ? std::string() : " \u2014 " + error)));
          return;
        }
        // Opening has succeeded by now, yet the raster model may still be on its way. Only after
        // the wait fails is the file reported as not being a raster document.
        answer_description(document,
                           "bq_open: " + file_name +
                               " opened, but not as a raster document (a vector .svg is placed into a photo document, "
                               "not opened as one).",
                           reply);
      });
}

// `source` wins when both arguments are given, and `path` is then not looked at. The label,
// "source" or the file's name, identifies the script in the answer and in the log.
void mcp_bq_run_script(const json& args, WexoMCPReply reply) {
  std::string script;
  std::string label;
  if (std::optional<std::string> source = mcp_arg_string(args, "source")) {
    script = *source;
    label = "source";
  } else {
    const std::optional<std::string> path = mcp_arg_string(args, "path");
    if (!path) {
      reply(failure("bq_run_script: pass `path` (a .jsx / .js file) or `source` (the script itself)."));
      return;
    }
    const std::filesystem::path url(mcp_expand_tilde(*path));
    // Only script files: a request must not turn any file it names into
    // script text.
    const std::string extension = url.extension().string();
    if (extension != ".jsx" && extension != ".js") {
      reply(failure("bq_run_script: `path` must name a .jsx or .js file."));
      return;
    }
    // The size cap goes into the read itself, and an empty file is refused along with an
    // unreadable one.
    if (!platform::read_file(url, &script, nullptr, kMaxScriptBytes) || script.empty()) {
      reply(failure("bq_run_script: " + url.string() + " could not be read as text."));
      return;
    }
    label = url.filename().string();
  }
  WexoExternalScriptRunner::run(script, [reply, label](const std::string& text) {
    // The runner hands back one text for success and failure alike, and only a leading "ERROR:"
    // marks a failure; the same word further on belongs to the result.
    if (text.rfind("ERROR:", 0) == 0) {
      // Six characters are the length of "ERROR:". Spaces and tabs are then trimmed at both ends,
      // so "ERROR:  x is undefined " becomes "x is undefined".
      std::string rest = text.substr(6);
      const std::size_t first = rest.find_first_not_of(" \t");
      rest = first == std::string::npos ? std::string() : rest.substr(first);
      while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
      reply(failure("bq_run_script (" + label + "): " + rest));
      return;
    }
    utilities::WexoDebugLog::log("mcp", "bq_run_script \u2014 " + label);
    reply({{"ok", true},
           {"script", label},
           {"result", text},
           {"note", "the script ran in the front document's engine, the same road the Scripts palette takes; every "
                    "document change it made is in that document's History."}});
  });
}

}  // namespace brenlow
