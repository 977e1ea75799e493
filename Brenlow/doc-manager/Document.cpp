#include "Brenlow/doc-manager/Document.h"

#include <QGuiApplication>
#include <QScreen>

#include <cctype>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

#include "Brenlow/doc-manager/WexoAutoRecovery.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/doc-manager/WexoDocTabGroup.h"
#include "Brenlow/doc-manager/WexoQuitReview.h"
#include "Brenlow/doc-manager/ViewController.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoPDFPagesOpener.h"
#include "Brenlow/dialogs/pdf_page_prompts.h"
#include "Brenlow/models/dialogs/WexoPDFImportResolutionRowModel.h"
#include "Brenlow/doc-manager/file_signatures.h"
#include "Brenlow/doc-manager/launch_prefetch.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/depth_map_job.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "Brenlow/doc-manager/WexoHistoricalFormatDesc.h"
#include "Brenlow/windowing/menu_host.h"
#include "Brenlow/windowing/screen_geometry.h"
#include "SkiaBridge/WexoDivuzSaveFormat.h"
#include "SkiaBridge/raster-facade/camera_raw_documents.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "platform/atomic_file.h"
#include "vector-engine/export/css_flattening.h"
#include "vector-engine/export/declared_encoding.h"
#include "vector-engine/export/source_svg_markers.h"
#include "vector-engine/scene/scene.h"
#include "platform/log.h"
#include "platform/main_queue.h"
#include "platform/notification_center.h"
#include "platform/numbers.h"
#include "platform/perf_log.h"
#include "platform/set_error.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-formats/compression/inflate.h"
#include "raster-formats/encode/flat_metadata.h"
#include "raster-formats/import/pdf_page_raster.h"

namespace brenlow {

namespace {

constexpr int kMinWindowWidth = 320;
constexpr int kMinWindowHeight = 240;

void log_debug(const std::string& message) { platform::log(platform::LogLevel::Debug, "", message); }

// Compressed SVG text is held to what deflate can give its bytes, and to a
// size no drawing needs.
constexpr std::uint64_t kMaxSvgzText = std::uint64_t(256) << 20;
constexpr std::uint64_t kDeflateBestRatio = 1032;

bool inflate_svgz(const std::string& bytes, std::string* text, std::string* error) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::uint64_t limit = std::min<std::uint64_t>(kMaxSvgzText, bytes.size() * kDeflateBestRatio);
  switch (phototiff::inflate_bounded(data, bytes.size(), phototiff::InflateWrapper::Gzip, limit, text)) {
    case phototiff::BoundedInflate::Done: return true;
    case phototiff::BoundedInflate::CutShort: return platform::refuse(error, "The compressed SVG file is cut short.");
    case phototiff::BoundedInflate::TooLarge:
      return platform::refuse(error, "The compressed SVG file holds more text than can be opened.");
    case phototiff::BoundedInflate::Damaged: break;
  }
  return platform::refuse(error, "The compressed SVG file is damaged.");
}

// Runs `body` on the main thread: at once when already there, else queued with
// the document held weakly.
void on_main(Document* document, void (*body)(Document&)) {
  if (platform::is_main_thread()) {
    body(*document);
    return;
  }
  QPointer<Document> weak(document);
  platform::main_queue_post([weak, body] {
    if (weak) body(*weak);
  });
}

}  // namespace

Document::Document() : doc_gui(std::make_shared<WexoDocManager>()) { doc_gui->document().set_xdoc(this); }

Document::~Document() = default;

std::shared_ptr<WexoWindowSession> Document::session() const { return doc_gui; }

std::string Document::displayName() const {
  if (!display_name_.empty() && file_url_ == display_name_url_) return display_name_;
  if (!file_url_.empty()) return file_url_.filename().string();
  return display_name_.empty() ? std::string("Untitled") : display_name_;
}

std::string Document::scriptPath() const { return file_url_.empty() ? std::string() : file_url_.string(); }

// ---- Edited state ----

void Document::updateChangeCount(WexoChangeKind kind) {
  bool was_edited = isDocumentEdited();
  change_count_ = kind == WexoChangeKind::done ? change_count_ + 1 : 0;
  if (!platform::is_main_thread() || was_edited == isDocumentEdited()) return;
  if (window_) window_->setWindowModified(isDocumentEdited());
  if (was_edited) WexoAutoRecovery::shared().drop(this);
  platform::NotificationCenter::shared().post("WexoDocumentTabsChanged");
}

void Document::mark_edited() {
  on_main(this, [](Document& d) {
    if (!d.boot_dirty_window) {
      d.updateChangeCount(WexoChangeKind::done);
    } else {
      d.boot_dirty_requested = true;
    }
  });
}

void Document::mark_edited_unless_booting() {
  on_main(this, [](Document& d) {
    if (!d.boot_dirty_window) d.updateChangeCount(WexoChangeKind::done);
  });
}

void Document::mark_clean_unless_booting() {
  on_main(this, [](Document& d) {
    if (!d.boot_dirty_window) d.updateChangeCount(WexoChangeKind::cleared);
  });
}

void Document::end_boot_window() {
  on_main(this, [](Document& d) {
    if (!d.boot_dirty_window) return;
    d.boot_dirty_window = false;
    if (d.boot_dirty_requested) {
      d.boot_dirty_requested = false;
      d.updateChangeCount(WexoChangeKind::done);
    } else {
      d.updateChangeCount(WexoChangeKind::cleared);
    }
  });
}

// ---- Read road ----

bool Document::readFromURL(const std::filesystem::path& url, const std::string& type, std::string* error) {
  reading_url = url;
  double start = platform::now_ms();
  std::error_code ec;
  auto bytes_on_disk = std::filesystem::file_size(url, ec);
  double megabytes = ec ? 0 : static_cast<double>(bytes_on_disk) / 1048576.0;
  platform::perf_log("open: ---- READ START " + url.filename().string() + " (" + platform::perf_ms(megabytes) +
                      " MB on disk, type " + type + ")");
  std::string read_bytes;
  std::string read_error;
  bool ok = false;
  // A page of a PDF the page road already holds is read from its bytes.
  const std::shared_ptr<const std::string> held = WexoPDFPagesOpener::pendingPageBytes(url);
  const std::string& bytes = held ? *held : read_bytes;
  if (held) {
    ok = readFromData(bytes, type, error);
  } else if (std::optional<PrefetchedFile> ahead = LaunchPrefetch::shared().take(url)) {
    read_bytes = std::move(ahead->bytes);
    decoded_ahead_ = std::move(ahead->document);
    ok = readFromData(bytes, type, error);
    decoded_ahead_.reset();
  } else if (platform::read_file(url, &read_bytes, &read_error)) {
    ok = readFromData(bytes, type, error);
  } else {
    platform::set_error(error, read_error);
  }
  if (ok) {
    file_url_ = url;
    // The type Save writes in place: the format the name's extension names,
    // else the read's own type, which Save does not write over.
    std::string extension = url.extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    const auto* row = skiabridge::WexoDivuzSaveFormat::for_extension(extension);
    file_type_ = row ? row->uti : (type.empty() ? std::string("public.data") : type);
    // Artwork reopened from its TIFF or Illustrator file saves back the same way.
    if (!doc_gui->has_raster_document()) {
      for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (extension == "tif" || extension == "tiff") file_type_ = "public.tiff";
      if (extension == "ai") file_type_ = "com.adobe.illustrator.ai-image";
    }
    // A page taken out of a PDF is not the file: Save asks where, so that
    // one page never replaces the whole document it came from.
    if (doc_gui->has_raster_document() && photodoc::looks_like_pdf(bytes)) file_type_ = "org.korvi.pdf-page";
    // A save over the file keeps what it says about the picture.
    if (doc_gui->has_raster_document()) {
      doc_gui->raster().divuz_model()->files().setSourceMetadata(
          photodoc::read_flat_metadata({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}));
      // The file's own depth fits the picture only as it was opened.
      doc_gui->raster().divuz_model()->depth().noteOpenedFile(url);
    }
  }
  platform::perf_log("open: Document.read TOTAL " + platform::perf_ms(platform::now_ms() - start) +
                      " ms (slurp + decode + adopt)");
  reading_url.reset();
  return ok;
}

bool Document::readFromData(const std::string& bytes, const std::string& type, std::string* error) {
  return read_contents(bytes, type, error);
}

bool Document::read_contents(const std::string& bytes, const std::string& type, std::string* error) {
  auto fail = [&](std::string sentence) {
    platform::set_error(error, sentence);
    return false;
  };
  svg_string.clear();
  std::string name = reading_url ? reading_url->filename().string() : type;
  std::string path = reading_url ? reading_url->string() : std::string();

  // File ▸ Open As: the chosen reader, or the raw description, and no other road.
  if (const std::optional<WexoOpenAsChoice> choice = pending_open_as_choice(reading_url)) {
    decoded_ahead_.reset();
    std::string sentence;
    skiabridge::FileRoad& files = doc_gui->raster().ensure_divuz_model().files();
    const bool opened =
        choice->nativeUTI
            ? files.openForcedFormatAtPath(path, *choice->nativeUTI, &sentence)
            : files.openHistoricalAtPath(path, choice->format,
                                         choice->format == photodoc::kHistoricalRaw && choice->raw ? &*choice->raw
                                                                                                   : nullptr,
                                         &sentence);
    if (!opened) {
      return fail("Could not open this file as the chosen format: " +
                  (sentence.empty() ? std::string("the file could not be opened") : sentence));
    }
    log_debug("read(): Open As " + std::to_string(choice->format) + " \u2192 " + doc_gui->divuz_summary() + " from " +
              name);
    return true;
  }

  // Camera files before any signature test: DNG, CR2 and NEF are TIFF
  // containers, and their road is the develop or the raw decoder.
  if (reading_url && skiabridge::CameraRawDocuments::developerForCameraRawURL(*reading_url) != 0) {
    if (bytes.empty()) return fail("The file is empty.");
    std::string sentence;
    if (doc_gui->open_camera_raw(bytes, *reading_url, &sentence)) {
      log_debug("read(): camera raw " + doc_gui->divuz_summary() + " from " + name);
      return true;
    }
    return fail(sentence.empty() ? std::string("This camera raw file could not be opened.") : sentence);
  }

  // Files only the historical readers open (Targa by its name): a refusal
  // goes on to the other roads.
  if (reading_url && has_extension(path, WexoExtensionSet::historical)) {
    std::string sentence;
    if (doc_gui->raster().ensure_divuz_model().files().openHistoricalAtPath(path, photodoc::kHistoricalAutomatic,
                                                                            nullptr, &sentence)) {
      log_debug("read(): historical " + name + " \u2192 " + doc_gui->divuz_summary());
      return true;
    }
    platform::log(platform::LogLevel::Warn, "",
                  "read(): VAV historical reader failed for " + name + ": " +
                      (sentence.empty() ? std::string("?") : sentence) + " \u2014 falling back");
  }

  // A TIFF or PDF-based Illustrator file this program wrote from a vector
  // document carries its SVG: it reopens as that document.
  {
    const std::string_view head(bytes);
    std::optional<std::string> source;
    if (head.starts_with("II*") || head.starts_with("MM\0*")) {
      source = svgexport::tiff_embedded_source_svg(head);
    } else if (head.starts_with("%PDF")) {
      source = svgexport::ai_embedded_source_svg(head);
    }
    if (source && !source->empty()) {
      log_debug("read(): the SVG source carried by " + name);
      return open_vector_text(*source, name, error);
    }
  }

  // Every raster file takes the import road, which opens layered TIFF and
  // PSD files with their own readers, whoever asks.
  if (looks_like_raster_image(bytes) || has_extension(path, WexoExtensionSet::further_raster)) {
    std::string sentence;
    const bool opened = decoded_ahead_ ? doc_gui->open_decoded_image(std::move(decoded_ahead_), &sentence)
                                       : doc_gui->open_raster_image(bytes, name, &sentence);
    if (opened) {
      log_debug("read(): photo document " + doc_gui->divuz_summary() + " from " + name);
      return true;
    }
    return fail("Could not open this image: " + (sentence.empty() ? std::string("decode failed") : sentence));
  }

  // PDF pages and SVG documents have no reader yet: say so rather than
  // report a rasterisation that never ran.
  std::string_view head(bytes);
  if (photodoc::looks_like_pdf(head)) return open_pdf_page(bytes, name, error);
  if (head.substr(0, 2) == "%!") return fail("Could not convert this PostScript/EPS file to PDF for editing.");
  std::string inflated;
  if (head.substr(0, 2) == "\x1f\x8b") {
    std::string why;
    if (!inflate_svgz(bytes, &inflated, &why)) return fail(why);
  }
  // SVG in UTF-16 or another declared encoding is looked at as the UTF-8
  // it is read as.
  svgexport::FlattenCssResult reading;
  const std::string text = svgexport::as_utf8(inflated.empty() ? bytes : inflated, reading);
  if (text.find("<svg") == std::string::npos) return fail("This file is neither an image nor an SVG/PDF page.");
  return open_vector_text(text, name, error);
}

bool Document::open_pdf_page(const std::string& bytes, const std::string& name, std::string* error) {
  std::optional<WexoPendingPDFPage> request = WexoPDFPagesOpener::takePendingPage(reading_url);
  // One copy of the file and one opened PDF for the choice, the drawing and
  // the refusal's sentence: the road's own copy when it holds one.
  std::shared_ptr<const std::string> shared = request ? request->bytes : nullptr;
  std::shared_ptr<const photodoc::PdfPages> pdf;
  bool opened = false;
  const auto open_shared = [&] {
    if (opened) return;
    opened = true;
    if (!shared) shared = std::make_shared<const std::string>(bytes);
    pdf = photodoc::PdfPages::open(shared);
  };
  if (!request) {
    open_shared();
    WexoPendingPDFPage asked;
    const WexoPDFPageChoice choice = pdfOpenPageChoice(pdf);
    if (choice.cancelled) {
      platform::set_error(error, "");
      return false;
    }
    asked.page = choice.page;
    asked.dpi = WexoPDFImportResolutionRowModel::storedDPI(platform::UserDefaults::shared());
    request = std::move(asked);
  }
  std::unique_ptr<photodoc::DivuzDocument> raster = std::move(request->raster);
  if (!raster) {
    open_shared();
    if (pdf) raster = photodoc::pdf_page_document(*pdf, request->page, request->dpi);
  }
  if (!raster) {
    const std::string page = pdf ? std::to_string(pdf->clamp_page(request->page)) : std::string();
    platform::set_error(error, !pdf ? std::string("This PDF could not be read: it may be damaged or encrypted.")
                               : !pdf->content_within_budget(request->page)
                                   ? "Page " + page +
                                         " of this PDF unpacks to more than 256 MiB of drawing instructions: it is "
                                         "refused as damaged."
                                   : "Page " + page + " of this PDF cannot become a picture at " +
                                         platform::format_trimmed(request->dpi, 2) +
                                         " pixels/inch: it has no area or passes 30720 \u00d7 32767 pixels.");
    return false;
  }
  std::string sentence;
  if (!doc_gui->open_decoded_image(std::move(raster), &sentence)) {
    platform::set_error(error, "Could not open this PDF page: " + (sentence.empty() ? std::string("decode failed") : sentence));
    return false;
  }
  log_debug("read(): PDF page " + std::to_string(request->page) + " at " + platform::format_trimmed(request->dpi, 2) +
            " dpi → " + doc_gui->divuz_summary() + " from " + name);
  return true;
}

bool Document::open_vector_text(const std::string& text, const std::string& name, std::string* error) {
  WexoSkiaEngine& engine = doc_gui->vector().native_engine();
  // The scene reads presentation attributes only: files from other programs
  // style by sheets (classes, ids), so apply them before the master is built.
  std::string flattened = svgexport::flatten_css(text).text;
  if (!engine.bootMaster(flattened)) {
    platform::set_error(error, "Could not read this SVG document.");
    return false;
  }
  const svgscene::Scene* master = engine.native_model->masterScene();
  vector_left_out_ = master && master->report.unclosed_count > 0
                         ? "The file ends early: what it held up to there was opened, and the rest is missing."
                         : std::string();
  engine.applyPreferencesToMaster();
  doc_gui->bind_master_models();
  // The status bar, scroll bars and Navigator read the page size from here.
  if (const auto [w, h] = engine.masterDocumentSize(); w > 0 && h > 0) doc_gui->note_canvas_size(w, h);
  doc_gui->document().set_vector_base_dir(reading_url ? reading_url->parent_path().string() : std::string());
  svg_string = std::move(flattened);
  log_debug("read(): vector document from " + name);
  return true;
}

WexoOpenNotes Document::openNotes() const {
  WexoOpenNotes notes;
  notes.left_out = vector_left_out_;
  if (const skiabridge::RasterSession* model = doc_gui ? doc_gui->raster().divuz_model().get() : nullptr) {
    // A camera file's note says how it was rendered; a reader's remark what
    // it drew otherwise. Only the reader's note tells of parts not read.
    const std::string& raw = model->cameraRaw().lastRawNote();
    notes.done = raw.empty() ? model->files().openRemark() : raw;
    if (notes.left_out.empty()) notes.left_out = model->files().openNote();
  }
  return notes;
}

// ---- Window ----

void Document::makeWindowControllers() {
  double start = platform::now_ms();
  auto* window = new WexoDocWindowController(this);
  auto* content = new ViewController(window);
  content->gui_delegatex = doc_gui;
  content->setupNativeCanvas();
  skiabridge::WexoSkiaViewWidget* canvas = content->skia_view;
  window_ = window;
  if (WexoMenuHost* menus = WexoMenuHost::current()) menus->installMenuBar(window);

  window->setMinimumSize(kMinWindowWidth, kMinWindowHeight);
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  tab_group_owns_frame = WexoDocTabGroup::join(this, window);
  if (screen) {
    if (!tab_group_owns_frame) apply_window_frame(window, false, screen->availableGeometry());
    doc_gui->hold_window_until_booted(window);
  }
  doc_gui->document().set_current_vc(window);
  doc_gui->boot_native_document(canvas);
  platform::NotificationCenter::shared().post("WexoDocumentTabsChanged");
  platform::perf_log("open: makeWindowControllers " + platform::perf_ms(platform::now_ms() - start) +
                      " ms (storyboard + window sizing)");
}

WexoDocWindowController* Document::windowController() const { return window_; }

void Document::showWindows() {
  if (!window_) return;
  window_->synchronizeWindowTitleWithDocumentName();
  window_->show();
  window_->raise();
  window_->activateWindow();
  WexoDocTabGroup::window_revealed(window_);
}

void Document::close() {
  if (closed_) return;
  // A quit without a completed review keeps the snapshot for the next launch.
  if (!(WexoQuitReview::appTerminating && !WexoQuitReview::quitReviewed)) WexoAutoRecovery::shared().drop(this);
  WexoDocTabGroup::leave(this);
  closed_ = true;
  doc_gui->release_controller();
  if (WexoDocWindowController* window = window_) {
    window->detachDocument();
    window->close();
  }
  platform::NotificationCenter::shared().post("WexoDocumentTabsChanged");
  // A copy: the callback may clear on_close while it runs.
  if (on_close) {
    const std::function<void(Document*)> notify = on_close;
    notify(this);
  }
  deleteLater();
}

}  // namespace brenlow
