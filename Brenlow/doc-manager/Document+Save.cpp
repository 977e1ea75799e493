// The save road, revert and the close review of a document.

#include <sys/stat.h>

#include <cctype>
#include <cmath>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoAutoRecovery.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocTabGroup.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/doc-manager/WexoArtworkExportRoads.h"
#include "Brenlow/doc-manager/WexoDivuzQualityAccessory.h"
#include "Brenlow/models/settings/WexoTIFFOptions.h"
#include "Brenlow/models/menus/WexoRecentDocuments.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/WexoDivuzSaveFormat.h"
#include "SkiaBridge/WexoDivuzSaveWarning.h"
#include "SkiaBridge/divuz_save_options.h"
#include "platform/log.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/set_error.h"
#include "packages/utilities/app-support/WexoAnalyticsSetup.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"

namespace brenlow {

namespace {

using skiabridge::WexoDivuzSaveFormat;

// Saves, reverts and closes documents that hold pixels or vector art. runSaveOperation sends
// vector art to save_vector or save_artwork, and pixels through saveToURL, save_raster,
// writeSafelyToURL and finish_raster_save, with a save panel first when no file can be written
// over. A successful save other than a copy updates the document's file address, type and change
// state, plus a disk stamp for pixels that revert compares later. The close review runs a save and
// hands its outcome to whoever asked to close. Questions to the user go through WexoSaveRoadUI
// hooks, which may be unset.
void log_debug(const std::string& line) { platform::log(platform::LogLevel::Debug, "", line); }

// These identifiers are compared as text with the document's file type and with the type a panel
// returns, so a changed spelling would send a save down another branch.
const char* const kTiffType = "public.tiff";
const char* const kPsdType = "com.adobe.photoshop-image";
const char* const kSvgType = "public.svg-image";
const char* const kAiType = "com.adobe.illustrator.ai-image";

// The type a vector document's save writes: the typed extension decides,
// then the panel's choice.
std::string vector_save_type(const std::filesystem::path& url, const std::string& chosen) {
  // The extension is lowered first, so "Art.TIF" with SVG chosen in the panel still gives the TIFF
  // type. Without one of the four known extensions, a chosen TIFF or Illustrator type stands and
  // any other choice becomes SVG.
  std::string extension = url.extension().string();
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".tif" || extension == ".tiff") return kTiffType;
  if (extension == ".ai") return kAiType;
  if (extension == ".svg") return kSvgType;
  if (chosen == kTiffType || chosen == kAiType) return chosen;
  return kSvgType;
}

// Gives one spelling per file, so that two paths to the same place compare equal. weakly_canonical
// resolves links in the part of the path that exists and accepts a file not yet written; if it
// fails, the path is only tidied as text, which turns "a/../b.tif" into "b.tif".
std::string standardised(const std::filesystem::path& url) {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::weakly_canonical(url, ec);
  return (ec ? url.lexically_normal() : path).string();
}

bool same_time(const std::timespec& a, const std::timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Whole seconds and nanoseconds are subtracted apart and then added, which keeps small gaps exact
// enough where a full clock time in a double would lose digits. With a at 5 s and b at 4 s
// 999800000 ns the result is 1 - 0.9998 = 0.0002. It is negative when a is the earlier time.
double seconds_between(const std::timespec& a, const std::timespec& b) {
  return static_cast<double>(a.tv_sec - b.tv_sec) + static_cast<double>(a.tv_nsec - b.tv_nsec) * 1e-9;
}

// The cancelled flag is what keeps the alert in runSaveOperation from showing, so a user's change
// of mind must end with this result and not with an empty error.
WexoSaveResult cancelled_result() {
  WexoSaveResult result;
  result.cancelled = true;
  return result;
}

// The file a panel choice writes. The typed extension decides the format;
// a name without one takes the chosen format's; an extension of no format
// Korvi writes is put to the user. None when the user goes back.
std::optional<std::filesystem::path> settled_save_url(Document& document, const WexoSavePanelChoice& choice) {
  std::string extension = choice.url.extension().string();
  // path::extension keeps the leading dot, while the format table is asked without it.
  if (!extension.empty()) extension.erase(0, 1);
  const WexoDivuzSaveFormat* chosen = WexoDivuzSaveFormat::lookup(choice.type);
  // The address goes back unchanged when the chosen type has no format row, since there is then no
  // extension to offer, or when the typed extension already belongs to a format.
  if (!chosen || WexoDivuzSaveFormat::for_extension(extension)) return choice.url;
  std::filesystem::path url = choice.url;
  if (extension.empty()) {
    url += "." + chosen->ext;
    return url;
  }
  // With no hook to ask, the answer counts as cancel, so nothing is written under a name the user
  // has not agreed to.
  const WexoExtensionAnswer answer =
      WexoSaveRoadUI::ask_foreign_extension
          ? WexoSaveRoadUI::ask_foreign_extension(document, url.filename().string(), chosen->title, chosen->ext)
          : WexoExtensionAnswer::cancel;
  switch (answer) {
    // For "photo.xyz" and a format whose extension is "psd", this answer gives "photo.psd" and
    // useBoth gives "photo.xyz.psd".
    case WexoExtensionAnswer::useFormatExtension:
      url.replace_extension(chosen->ext);
      return url;
    case WexoExtensionAnswer::useBoth:
      url += "." + chosen->ext;
      return url;
    case WexoExtensionAnswer::cancel:
      break;
  }
  return std::nullopt;
}

// A vector document, also one whose master was lost: its text is known.
bool holds_vector_document(const Document& document) {
  // Pixels win: a document with a raster part takes the raster road even if SVG text is also
  // present.
  if (document.doc_gui->has_raster_document()) return false;
  return document.doc_gui->has_vector_document() || !document.svg_string.empty();
}

// A vector document saves as SVG: over its own SVG file, else where the
// save panel says.
void run_vector_save(Document& document, WexoSaveOperation operation, const Document::SaveCompletion& finish) {
  // Save and autosave both aim at the file the document already has; the other operations go to
  // the panel.
  const bool plain_save = operation == WexoSaveOperation::save || operation == WexoSaveOperation::autosave;
  const std::filesystem::path& current = document.fileURL();
  // A compressed or foreign file is not written over with plain SVG text.
  const bool svg_file = document.fileType() == kSvgType || current.extension() == ".svg";
  if (plain_save && !current.empty() && svg_file) {
    document.save_vector(current, operation, finish);
    return;
  }
  // A TIFF or Illustrator file the document was saved as takes the same road again.
  if (operation == WexoSaveOperation::save && !current.empty() &&
      (document.fileType() == kTiffType || document.fileType() == kAiType)) {
    document.save_artwork(current, document.fileType(), operation, finish);
    return;
  }
  WexoSavePanelRequest request;
  // A plain save that reaches the panel becomes Save As, and this changed operation is what the
  // save methods receive, so the chosen file is noted as recent and becomes the document's own.
  request.operation = plain_save ? WexoSaveOperation::saveAs : operation;
  request.types = {kSvgType, kTiffType, kAiType};
  request.initialType = kSvgType;
  // The stem drops the old extension: "logo.ai" suggests "logo.svg", or "logo copy.svg" for Save a
  // Copy.
  std::string base = current.empty() ? "Untitled" : current.stem().string();
  if (operation == WexoSaveOperation::saveTo) base += " copy";
  request.name = base + ".svg";
  if (!current.empty()) request.directory = current.parent_path();
  std::optional<WexoSavePanelChoice> choice =
      WexoSaveRoadUI::run_save_panel ? WexoSaveRoadUI::run_save_panel(document, request) : std::nullopt;
  if (!choice || choice->url.empty()) {
    finish(cancelled_result());
    return;
  }
  std::filesystem::path url = choice->url;
  const std::string type = vector_save_type(url, choice->type);
  // A name typed without an extension gets the one of the settled type, so "logo" saved as TIFF
  // becomes "logo.tiff". This has to follow vector_save_type, which reads the extension as typed.
  if (!url.has_extension()) url += "." + document.fileNameExtensionForType(type);
  if (type == kSvgType) {
    document.save_vector(url, request.operation, finish);
  } else {
    document.save_artwork(url, type, request.operation, finish);
  }
}

}  // namespace

void Document::save_vector(const std::filesystem::path& url, WexoSaveOperation operation,
                           const SaveCompletion& completion) {
  WexoSaveResult result;
  std::optional<std::string> text;
  // The callback fills locals by reference and the text is read straight after, so the engine has
  // to call back before this call returns.
  doc_gui->vector().native_engine().js_get_svg_string_block(
      [&](const std::optional<std::string>& value, const std::optional<std::string>& error) {
        text = value;
        if (error) result.error = *error;
      });
  // A master that serialised to nothing never empties the file.
  if (text && text->empty()) {
    text.reset();
    result.error = WexoSkiaEngine::saveFailureSentence();
  }
  std::string sentence;
  // A failed write clears the text, and result.saved below is taken from whether text is still
  // there. One test thus covers an engine error, empty output and a disk error.
  if (text && !platform::write_file_atomically(url, *text, &sentence, platform::kUserFileMode)) {
    result.error = sentence.empty() ? std::string("The file could not be written.") : sentence;
    text.reset();
  }
  result.saved = text.has_value();
  if (result.saved) {
    log_debug("save: vector document written → " + url.filename().string());
    // Save As and Save a Copy note the file as recent, and so does a first save with no address
    // yet; a repeated save or an autosave does not. This must run before file_url_ is set below,
    // or a first save would look like a repeated one.
    if (operation != WexoSaveOperation::autosave && (operation != WexoSaveOperation::save || file_url_.empty())) {
      WexoRecentDocuments::note(std::filesystem::absolute(url).lexically_normal().string());
    }
    // A copy leaves the document's address, type and unsaved changes as they were. For the other
    // operations the written text becomes the document's known text, which holds_vector_document
    // can fall back on.
    if (operation != WexoSaveOperation::saveTo) {
      svg_string = std::move(*text);
      doc_gui->vector().skia_model()->markClean();
      file_url_ = url;
      file_type_ = kSvgType;
      updateChangeCount(WexoChangeKind::cleared);
      refresh_window_titles();
    }
  }
  if (completion) completion(result);
}

void Document::save_artwork(const std::filesystem::path& url, const std::string& type, WexoSaveOperation operation,
                            const SaveCompletion& completion) {
  WexoArtworkExportRoads& roads = doc_gui->roads().artwork_export_roads();
  // Any type other than Illustrator is written as TIFF, so callers must settle the type before
  // they come here.
  const WexoArtworkExportRoads::Outcome outcome = type == kAiType ? roads.saveIllustrator(url) : roads.saveTiff(url);
  WexoSaveResult result;
  // The exporter can itself end in a cancel, which is passed on apart from an error so that no
  // alert follows.
  result.cancelled = outcome.cancelled;
  if (outcome.error) result.error = *outcome.error;
  result.saved = outcome.done();
  if (result.saved) {
    log_debug("save: vector document written as " + type + " \u2192 " + url.filename().string());
    // The same rule as in save_vector: the test for an empty address must come before the new
    // address is stored.
    if (operation != WexoSaveOperation::autosave && (operation != WexoSaveOperation::save || file_url_.empty())) {
      WexoRecentDocuments::note(std::filesystem::absolute(url).lexically_normal().string());
    }
    if (operation != WexoSaveOperation::saveTo) {
      doc_gui->vector().skia_model()->markClean();
      file_url_ = url;
      file_type_ = type;
      updateChangeCount(WexoChangeKind::cleared);
      refresh_window_titles();
    }
  }
  if (completion) completion(result);
}

// Records what identifies a file's state on disk: both times, size, device and inode. When stat
// fails it returns false before touching out, so the caller's value stays whole.
bool read_saved_file_stamp(const std::filesystem::path& url, WexoSavedFile* out) {
  struct stat info {};
  if (::stat(url.c_str(), &info) != 0) return false;
  out->url = url;
  out->modified = info.st_mtim;
  out->changed = info.st_ctim;
  out->size = info.st_size;
  out->device = info.st_dev;
  out->inode = info.st_ino;
  return true;
}

// ---- File menu entry points ----

void Document::saveDocument() {
  // The menu commands pass no completion; the user learns of a failure through the alert that
  // runSaveOperation adds.
  runSaveOperation(WexoSaveOperation::save, nullptr);
}

void Document::saveDocumentAs() { runSaveOperation(WexoSaveOperation::saveAs, nullptr); }

void Document::saveDocumentTo() { runSaveOperation(WexoSaveOperation::saveTo, nullptr); }

// Revert needs both a file to go back to and changes to drop. The menu row uses this as its test.
bool Document::canRevert() const { return !file_url_.empty() && isDocumentEdited(); }

void Document::revertDocumentToSaved() {
  if (file_url_.empty()) return;
  // A set hook must agree before changes are dropped; with no hook the revert goes ahead unasked.
  if (WexoSaveRoadUI::confirm_revert && !WexoSaveRoadUI::confirm_revert(*this)) return;
  std::string error;
  if (!revertToContentsOfURL(file_url_, file_type_, &error)) {
    platform::log(platform::LogLevel::Err, "", "revert: " + error);
    if (WexoSaveRoadUI::present_save_error) WexoSaveRoadUI::present_save_error(*this, error);
  }
}

void Document::performClose() {
  // The decision can arrive later through the main queue, when the document may already be gone.
  // The weak pointer turns that case into a no-op.
  QPointer<Document> weak(this);
  canCloseDocument([weak](bool should_close) {
    if (should_close && weak) weak->close();
  });
}

// ---- Save road ----

std::vector<std::string> Document::writableTypesForSaveOperation(WexoSaveOperation operation) const {
  std::vector<std::string> types;
  // Documents without pixels get an empty list, because vector saves settle their types in
  // run_vector_save.
  if (!doc_gui->has_raster_document()) return types;
  const auto& rows = operation == WexoSaveOperation::saveAs || operation == WexoSaveOperation::saveTo
                         ? WexoDivuzSaveFormat::available()
                         : WexoDivuzSaveFormat::inPlaceFormats();
  for (const WexoDivuzSaveFormat& row : rows) types.push_back(row.uti);
  // Save As offers TIFF and Photoshop even if the format table leaves them out. The search before
  // each insertion prevents a doubled row in the panel.
  if (operation == WexoSaveOperation::saveAs) {
    for (const char* type : {kTiffType, kPsdType}) {
      if (std::find(types.begin(), types.end(), type) == types.end()) types.emplace_back(type);
    }
  }
  return types;
}

std::string Document::fileNameExtensionForType(const std::string& type) const {
  // The format table's extension wins for raster documents. Vector documents skip it and use the
  // fixed names below, and an unknown type gives an empty string.
  if (doc_gui->has_raster_document()) {
    if (const WexoDivuzSaveFormat* row = WexoDivuzSaveFormat::lookup(type)) return row->ext;
  }
  if (type == kSvgType) return "svg";
  if (type == kPsdType) return "psd";
  if (type == "com.adobe.illustrator.ai-image") return "ai";
  if (type == kTiffType) return "tiff";
  return {};
}

// Picks the road by what the document holds: vector art first, then an error if there are no
// pixels, then a write in place, and last the panel. Every branch reports through finish, directly
// or by handing it on.
void Document::runSaveOperation(WexoSaveOperation operation, const SaveCompletion& completion) {
  QPointer<Document> weak(this);
  // A failed write shows its alert; a cancel shows nothing.
  SaveCompletion finish = [weak, completion](const WexoSaveResult& result) {
    if (!result.saved && !result.cancelled && weak && WexoSaveRoadUI::present_save_error) {
      WexoSaveRoadUI::present_save_error(*weak, result.error);
    }
    if (completion) completion(result);
  };
  if (holds_vector_document(*this)) {
    run_vector_save(*this, operation, finish);
    return;
  }
  if (!doc_gui->has_raster_document()) {
    WexoSaveResult result;
    result.error = "This document has no pixels to save.";
    finish(result);
    return;
  }
  const std::vector<std::string> in_place = writableTypesForSaveOperation(WexoSaveOperation::save);
  // Only save and autosave may write over the present file, and only if its type is among the
  // in-place formats. A file opened from another type falls through to the panel.
  const bool plain_save = operation == WexoSaveOperation::save || operation == WexoSaveOperation::autosave;
  if (plain_save && !file_url_.empty() &&
      std::find(in_place.begin(), in_place.end(), file_type_) != in_place.end()) {
    // Saving over a file whose open left parts out would lose them for good.
    const std::string note = doc_gui->open_note();
    // The answer is remembered on the document, so once the user agrees, later saves do not ask
    // again. A refusal leaves the flag unset and ends the save as cancelled.
    if (!note.empty() && !dropped_parts_ack_) {
      if (WexoSaveRoadUI::confirm_overwrite_dropped_parts &&
          !WexoSaveRoadUI::confirm_overwrite_dropped_parts(*this, note)) {
        finish(cancelled_result());
        return;
      }
      dropped_parts_ack_ = true;
    }
    saveToURL(file_url_, file_type_, operation, finish);
    return;
  }
  WexoSavePanelRequest request;
  // From here on request.operation is the one to use: a plain save turned into Save As must reach
  // saveToURL in that form for the chosen file to be treated as newly placed.
  request.operation = plain_save ? WexoSaveOperation::saveAs : operation;
  request.types = writableTypesForSaveOperation(request.operation);
  const WexoDivuzSaveFormat* current = WexoDivuzSaveFormat::lookup(file_type_);
  // psd_or_psb may swap the present format for its sibling, judged with the model at hand. Without
  // a known present format the panel starts at TIFF.
  request.initialType =
      current ? skiabridge::psd_or_psb(*current, doc_gui->raster().divuz_model().get()).uti : kTiffType;
  // The starting type must be one the panel lists, and the swap above can produce one that is not,
  // so TIFF steps in.
  if (std::find(request.types.begin(), request.types.end(), request.initialType) == request.types.end()) {
    request.initialType = kTiffType;
  }
  std::string base = file_url_.empty() ? "Untitled" : file_url_.stem().string();
  // The test is on the original operation: "Poster" becomes "Poster copy" for Save a Copy only,
  // and the extension of the starting type is added after it.
  if (operation == WexoSaveOperation::saveTo) base += " copy";
  request.name = base + "." + fileNameExtensionForType(request.initialType);
  if (!file_url_.empty()) request.directory = file_url_.parent_path();
  // The panel's option view: preview, format and the format's options.
  std::vector<WexoDivuzSaveFormat> formats;
  // Types without a row in the format table stay in request.types but get no entry in the option
  // view.
  for (const std::string& type : request.types) {
    if (const WexoDivuzSaveFormat* row = WexoDivuzSaveFormat::lookup(type)) formats.push_back(*row);
  }
  // The accessory is a local and the request carries its view, so it has to stay alive until
  // run_save_panel has returned.
  WexoDivuzQualityAccessory accessory(formats, request.initialType, doc_gui->raster().divuz_model(), file_url_,
                                      nullptr);
  request.accessory = accessory.view();
  std::optional<WexoSavePanelChoice> choice =
      WexoSaveRoadUI::run_save_panel ? WexoSaveRoadUI::run_save_panel(*this, request) : std::nullopt;
  const std::optional<std::filesystem::path> url =
      choice && !choice->url.empty() ? settled_save_url(*this, *choice) : std::nullopt;
  // Hook unset, panel cancelled, empty address and a refused extension all arrive here as no
  // address, and all end as a cancel.
  if (!url) {
    finish(cancelled_result());
    return;
  }
  std::string extension = url->extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  // The type is worked out from extension and choice just as saveToURL does it, so the TIFF
  // question appears exactly when the typed name and choice lead to the native TIFF writer. Saves
  // in place do not pass here and reuse the stored options.
  const WexoDivuzSaveFormat* chosen = WexoDivuzSaveFormat::lookup(skiabridge::effective_save_type(extension, choice->type));
  if (chosen && chosen->writer.kind == skiabridge::WexoDivuzWriterKind::nativeTIFF && !ask_tiff_options()) {
    finish(cancelled_result());
    return;
  }
  // The panel's raw type is passed on, since saveToURL settles it against the extension itself.
  saveToURL(*url, choice->type, request.operation, finish);
}

// Asks for TIFF options and stores them in the model, where the later write finds them; nothing is
// written here. False means no answer came, from the user or for want of a hook, and the caller
// then cancels with the stored options unchanged.
bool Document::ask_tiff_options() {
  skiabridge::RasterSession& model = *doc_gui->raster().divuz_model();
  const std::optional<WexoTIFFOptions> options =
      WexoSaveRoadUI::ask_tiff_options
          ? WexoSaveRoadUI::ask_tiff_options(*this, model.layerCount() > 1, model.files().documentFeatures().hasTransparency)
          : std::nullopt;
  if (!options) return false;
  model.files().setTiffSaveCompression(static_cast<int>(options->compression), options->saveTransparency,
                               options->discardsLayers());
  // The setters below take plain flags: true stands for per-channel pixel order, IBM PC byte order
  // and zip layer compression, and false for any other choice.
  model.files().setTiffPixelOrder(options->pixelOrder == WexoTIFFOptions::PixelOrder::perChannel);
  model.files().setTiffEncoding(options->jpegQuality, options->byteOrder == WexoTIFFOptions::ByteOrder::ibmPC,
                                options->imagePyramid,
                                options->layerCompression == WexoTIFFOptions::LayerCompression::zip);
  return true;
}

void Document::saveToURL(const std::filesystem::path& url, const std::string& type, WexoSaveOperation operation,
                         const SaveCompletion& completion) {
  // The kind is tested again because this method can be called without runSaveOperation. On the
  // vector road the type is not used: the file is written as SVG.
  if (holds_vector_document(*this)) {
    save_vector(url, operation, completion);
    return;
  }
  if (!doc_gui->has_raster_document()) {
    WexoSaveResult result;
    result.error = "This document has no pixels to save.";
    if (completion) completion(result);
    return;
  }
  std::string extension = url.extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  // TIFF saves use the stored TIFF options.
  save_raster(url, skiabridge::effective_save_type(extension, type), operation, completion);
}

void Document::save_raster(const std::filesystem::path& url, const std::string& type, WexoSaveOperation operation,
                           const SaveCompletion& completion) {
  // The format falls back to the first available row when the type is unknown, so the table must
  // not be empty.
  const WexoDivuzSaveFormat* found = WexoDivuzSaveFormat::lookup(type);
  const WexoDivuzSaveFormat& format = found ? *found : WexoDivuzSaveFormat::available().front();
  // Path and format together form the key: agreeing to lose layers in one format does not cover
  // another format of the same file, while two spellings of one path share the answer.
  const std::string key = standardised(url) + "|" + format.uti;
  const skiabridge::WexoDivuzSaveWarning report =
      skiabridge::divuz_save_losses(*doc_gui->raster().divuz_model(), format);
  QPointer<Document> weak(this);
  // Everything but the document is captured by value, so the write does not lean on references the
  // caller may drop. It runs the write and then always the bookkeeping, whether or not the write
  // worked.
  auto write = [weak, url, format, operation, completion] {
    if (!weak) return;
    std::string error;
    const bool ok = weak->writeSafelyToURL(url, format.uti, operation, &error);
    weak->finish_raster_save(url, format.uti, operation, ok, error, completion);
  };
  // No question is asked for a copy, which leaves the document as it is, for a format that loses
  // nothing, or for a file and format already agreed to.
  if (operation == WexoSaveOperation::saveTo || report.losses.empty() || divuz_flatten_ack_.count(key)) {
    write();
    return;
  }
  const WexoSaveLossAnswer answer = WexoSaveRoadUI::ask_save_loss
                                        ? WexoSaveRoadUI::ask_save_loss(*this, report.title(), report.message(),
                                                                        format.holdsAlpha)
                                        : WexoSaveLossAnswer::cancel;
  switch (answer) {
    case WexoSaveLossAnswer::save:
      // The agreement is stored before the write, so trying again after a failed write does not
      // repeat the question.
      divuz_flatten_ack_.insert(key);
      write();
      return;
    case WexoSaveLossAnswer::saveACopy:
      // Posting lets the present call and its question unwind before another panel opens.
      platform::main_queue_post([weak, completion] {
        if (weak) weak->save_a_copy(completion);
      });
      return;
    case WexoSaveLossAnswer::cancel:
      if (completion) completion(cancelled_result());
      return;
  }
}

// Offers a full copy in place of a lossy save. It writes directly and skips finish_raster_save, so
// address, type, change state and recent files stay untouched.
void Document::save_a_copy(const SaveCompletion& completion) {
  WexoSavePanelRequest request;
  request.operation = WexoSaveOperation::saveTo;
  request.types = {kTiffType};
  request.initialType = kTiffType;
  request.name = (file_url_.empty() ? std::string("Untitled") : file_url_.stem().string()) + " copy.tiff";
  if (!file_url_.empty()) request.directory = file_url_.parent_path();
  std::optional<WexoSavePanelChoice> choice =
      WexoSaveRoadUI::run_save_panel ? WexoSaveRoadUI::run_save_panel(*this, request) : std::nullopt;
  const std::optional<std::filesystem::path> url =
      choice && !choice->url.empty() ? settled_save_url(*this, *choice) : std::nullopt;
  // The raster part is checked after the panel, as the document may have changed while the panel
  // was open.
  if (url && doc_gui->has_raster_document()) {
    std::string error;
    std::string extension = url->extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    // The copy keeps the full document unless the typed name asks for another format.
    const WexoDivuzSaveFormat* format =
        WexoDivuzSaveFormat::lookup(skiabridge::effective_save_type(extension, choice->type));
    if (!format) format = WexoDivuzSaveFormat::lookup(kTiffType);
    // This call is the write itself. On failure the result is neither saved nor cancelled, which
    // makes runSaveOperation show the alert; in a success the method ends with a cancel, so a
    // close that waits on the save keeps the document open.
    if (!skiabridge::divuz_save_options(*doc_gui->raster().divuz_model(), *url, *format, std::nullopt, &error)) {
      WexoSaveResult result;
      result.error = error;
      if (completion) completion(result);
      return;
    }
  }
  // The copy never changes the document: the save it replaced ends cancelled.
  if (completion) completion(cancelled_result());
}

// Writes the pixels and reports success, without touching the document's own state;
// finish_raster_save does that. The operation is left unnamed because the write is the same for
// all of them.
bool Document::writeSafelyToURL(const std::filesystem::path& url, const std::string& type, WexoSaveOperation,
                                 std::string* error) {
  log_debug("writeSafely");
  if (!doc_gui->has_raster_document()) return platform::refuse(error, "This document has no pixels to save.");
  const WexoDivuzSaveFormat* found = WexoDivuzSaveFormat::lookup(type);
  const WexoDivuzSaveFormat& format = found ? *found : WexoDivuzSaveFormat::available().front();
  // The write runs here on the main thread, so nothing can change the
  // document while it is written.
  std::string sentence;
  if (!skiabridge::divuz_save_options(*doc_gui->raster().divuz_model(), url, format, std::nullopt, &sentence)) {
    platform::log(platform::LogLevel::Err, "", "writeSafely: raster " + type + " write failed: " + sentence);
    return platform::refuse(error, sentence);
  }
  log_debug("writeSafely: raster document written as " + type + " → " + url.filename().string());
  // Reached after a successful write, so failed saves are not counted.
  utilities::trackFeature("document_save");
  return true;
}

void Document::finish_raster_save(const std::filesystem::path& url, const std::string& type,
                                  WexoSaveOperation operation, bool ok, const std::string& error,
                                  const SaveCompletion& completion) {
  WexoSaveResult result;
  result.saved = ok;
  result.error = error;
  // A file the user chose a place for is a recent file.
  if (ok && operation != WexoSaveOperation::autosave && (operation != WexoSaveOperation::save || file_url_.empty())) {
    WexoRecentDocuments::note(std::filesystem::absolute(url).lexically_normal().string());
  }
  if (ok && operation != WexoSaveOperation::saveTo) {
    // The model keeps its own clean flag beside the document's change count. Both are reset, since
    // raster_file_unchanged reads the model's flag and canRevert the document's.
    doc_gui->raster().divuz_model()->markClean();
    file_url_ = url;
    file_type_ = type;
    updateChangeCount(WexoChangeKind::cleared);
    // The stamp is read back from disk after the write, so it describes the new file and not the
    // one it replaced.
    stamp_raster_save(url);
    refresh_window_titles();
  }
  // The completion runs last, because a close that waited for this save may close the document
  // from within it.
  if (completion) completion(result);
}

void Document::stamp_raster_save(const std::filesystem::path& url) {
  WexoSavedFile stamp;
  if (!read_saved_file_stamp(url, &stamp)) return;
  divuz_saved_file_ = stamp;
  log_debug("NE-1676: raster save stamped " + url.filename().string() + " @ " + std::to_string(stamp.modified.tv_sec) +
            "." + std::to_string(stamp.modified.tv_nsec));
}

void Document::refresh_window_titles() {
  if (window_) window_->synchronizeWindowTitleWithDocumentName();
}

// ---- Revert ----

bool Document::raster_file_unchanged(const std::filesystem::path& url) const {
  if (!divuz_saved_file_ || standardised(divuz_saved_file_->url) != standardised(url)) return false;
  if (!doc_gui->has_raster_document() || doc_gui->raster().divuz_model()->isDirty()) return false;
  WexoSavedFile now;
  if (!read_saved_file_stamp(url, &now)) return false;
  // Modification times may differ by less than half a millisecond: a gap of 0.0002 s passes and
  // 0.0005 s does not. The change time below gets no such slack and must match to the nanosecond.
  if (std::fabs(seconds_between(now.modified, divuz_saved_file_->modified)) >= 0.0005) return false;
  // A rewrite within the same instant still changes the inode, the size or
  // the change time.
  return now.size == divuz_saved_file_->size && now.device == divuz_saved_file_->device &&
         now.inode == divuz_saved_file_->inode && same_time(now.changed, divuz_saved_file_->changed);
}

bool Document::revertToContentsOfURL(const std::filesystem::path& url, const std::string& type, std::string* error) {
  // Read before the reload, which can change what kind of document this is; the later test asks
  // again for that reason.
  const bool was_raster = doc_gui->has_raster_document();
  log_debug("revert(toContentsOf:) " + url.filename().string() + " as " + type + " (raster: " +
            (was_raster ? "true" : "false") + ")");
  // When the file is unchanged, only the address, type and change state are set, and the undo
  // history survives.
  if (was_raster && raster_file_unchanged(url)) {
    file_url_ = url;
    file_type_ = type;
    updateChangeCount(WexoChangeKind::cleared);
    refresh_window_titles();
    log_debug("NE-1676: skipped the reload of " + url.filename().string() +
              " — the raster document in memory is that file (History/canvas kept)");
    return true;
  }
  std::string sentence;
  // A failed read returns before the type and change count are set, so the document still counts
  // as edited.
  if (!readFromURL(url, type, &sentence)) return platform::refuse(error, sentence);
  file_type_ = type;
  if (doc_gui->has_raster_document()) {
    // The model is marked clean before its views are told of the change, so whoever looks at it
    // during that call sees a clean document.
    doc_gui->raster().divuz_model()->markClean();
    doc_gui->raster().divuz_document_did_change();
  }
  updateChangeCount(WexoChangeKind::cleared);
  refresh_window_titles();
  return true;
}

// ---- Close review ----

std::string Document::review_name() const {
  // For "Poster.psd" the question names "Poster"; a document without a file uses its display name.
  if (!file_url_.empty()) return file_url_.stem().string();
  return displayName();
}

// Answers true at once when there are no edits. Otherwise the review starts directly in the active
// window, or from the main queue for a background tab, so callers must accept a decision that
// comes after this returns.
void Document::canCloseDocument(const std::function<void(bool)>& decision) {
  if (!isDocumentEdited()) {
    if (decision) decision(true);
    return;
  }
  QPointer<Document> weak(this);
  if (window_ && window_->isVisible() && window_->isActiveWindow()) {
    review_close(decision);
    return;
  }
  // A background tab comes to the front before it is asked about.
  platform::main_queue_post([weak, decision] {
    if (!weak) return;
    WexoDocTabGroup::bring_to_front(weak, true);
    weak->review_close(decision);
  });
}

void Document::review_close(const std::function<void(bool)>& decision) {
  if (doc_gui->dialogs().aux_dialog() && !doc_gui->dialogs().aux_dialog()->didClose()) {
    // Another dialog of the window is open: it comes to the front and the
    // close is cancelled.
    if (QWidget* window = doc_gui->dialogs().aux_dialog()->window()) {
      window->raise();
      window->activateWindow();
    }
    if (decision) decision(false);
    return;
  }
  QPointer<Document> weak(this);
  // The three actions share this one flag, so that a second click, or a cancel set off by the
  // dialog closing, does nothing after the first.
  auto taken = std::make_shared<bool>(false);
  // Only the first action counts; each closes the dialog if still open.
  auto once = [weak, taken](const std::function<void(Document&)>& action) {
    return [weak, taken, action] {
      if (*taken || !weak) return;
      *taken = true;
      // The flag is already set here, and the dialog is closed before the action runs, because a
      // save may open a panel or question of its own.
      weak->doc_gui->dialogs().close_aux_dialog();
      action(*weak);
    };
  };
  WexoSaveRoadUI::SaveChangesActions actions;
  actions.save = once([decision](Document& document) {
    // The decision is parked on the document while the save runs, which may span panels and
    // questions.
    document.pending_close_reply_ = decision;
    QPointer<Document> held(&document);
    document.runSaveOperation(WexoSaveOperation::save, [held](const WexoSaveResult& result) {
      if (!held) return;
      // The reply is moved out and the member cleared before the call, since a true reply may
      // close the document and its members with it.
      std::function<void(bool)> reply = std::move(held->pending_close_reply_);
      held->pending_close_reply_ = nullptr;
      // The close goes on only if the file was saved; a cancel, a failure or a copy saved instead
      // keeps the document open.
      if (reply) reply(result.saved);
    });
  });
  actions.dontSave = once([decision](Document&) {
    if (decision) decision(true);
  });
  actions.cancel = once([decision](Document&) {
    if (decision) decision(false);
  });
  // With no way to ask, the close is refused, so edits are not dropped without an answer.
  if (!WexoSaveRoadUI::present_save_changes) {
    actions.cancel();
    return;
  }
  WexoSaveRoadUI::present_save_changes(*this, review_name(), actions);
}

}  // namespace brenlow
