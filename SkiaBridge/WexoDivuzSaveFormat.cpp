/*
 * Builds the table of raster save formats once and answers questions about it: which row belongs
 * to a type identifier or a file extension, and which type a save ends up writing. build_all()
 * makes the rows through row(), all() keeps them, available() copies those whose writer can run
 * here, and inPlaceFormats() narrows that copy again. The lists are function-local statics filled
 * on first use, so row pointers handed out by the lookups stay valid for the rest of the run. The
 * lookups search available() rather than all(), so a row without a writer is not found.
 */
#include "SkiaBridge/WexoDivuzSaveFormat.h"

#include <cctype>
#include <string_view>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/log.h"
#include "raster-decode/system_formats.h"

namespace skiabridge {

namespace {

using K = WexoDivuzWriterKind;
using M = photodoc::Mode;

// build_all() fills these flags by position, so the member order is part of the table: {false,
// true, false, true, true} means alpha, grayscale and 16 bits, but neither layers nor extras.
struct Holds {
  bool layers, alpha, extras, gray, deep;
};
// Traits a row has to ask for. The defaults switch all of them off, so a table row passes only
// what sets it apart.
struct Options {
  bool lossy = false, paletted = false, quality = false, lossless = false, deepLossless = false;
  std::vector<int> depths = {};
  bool log = false, gain = false;
};

// The row of the format catalogue's `format` (its title, type identifier and
// extensions) with the writer and what the format holds.
WexoDivuzSaveFormat row(const char* format, WexoDivuzWriter writer, Holds holds, Options options = {},
                        std::vector<M> keeps = {}, bool in_place = true) {
  WexoDivuzSaveFormat f;
  // Without a catalogue entry that has a save title, the row keeps an empty type, title and
  // extension, though its flags are still filled in. Both lookups turn empty text away first, so
  // such a row cannot match by accident.
  const photodoc::SystemFormat* entry = photodoc::format_with_identifier(format);
  if (entry && entry->save.title) {
    f.uti = photodoc::saved_type(*entry);
    f.title = entry->save.title;
    // The first extension in the catalogue's list becomes the main one, which
    // effective_save_type() compares; the others go to altExts in their order.
    for (std::string_view ext : photodoc::blank_separated(entry->save.extensions)) {
      if (f.ext.empty()) {
        f.ext = ext;
      } else {
        f.altExts.emplace_back(ext);
      }
    }
  }
  f.writer = writer;
  f.holdsLayers = holds.layers;
  f.holdsAlpha = holds.alpha;
  f.holdsExtras = holds.extras;
  f.holdsGray = holds.gray;
  f.holds16Bit = holds.deep;
  f.lossyPixels = options.lossy;
  f.paletted = options.paletted;
  f.needsQuality = options.quality;
  f.supportsLossless = options.lossless;
  f.deepNeedsLossless = options.deepLossless;
  // options and keeps are this call's own copies, so moving out of them leaves the Options objects
  // shared by several rows in build_all() intact.
  f.bitDepthChoices = std::move(options.depths);
  f.supportsLogTransfer = options.log;
  f.supportsGainMap = options.gain;
  f.keepsModes = std::move(keeps);
  f.inPlace = in_place;
  return f;
}

WexoDivuzWriter w(K kind) { return {kind, false, 0}; }
// The historical and retro numbers are separate series: 1 is the com.ea.iff-ilbm row here and the
// org.korvi.sunraster row in retro(). A number means something only together with its writer kind.
WexoDivuzWriter historical(int format) { return {K::historical, false, format}; }
WexoDivuzWriter retro(int format) { return {K::nativeRetro, false, format}; }

// Row order carries meaning: for_extension() returns the first match, and effective_save_type()
// falls back to the first row, so a new row should not go to the top or ahead of one that shares
// an extension without intent.
std::vector<WexoDivuzSaveFormat> build_all() {
  const Holds all5{true, true, true, true, true};
  const Holds none{false, false, false, false, false};
  const Holds gray{false, false, false, true, false};
  const Holds alpha{false, true, false, false, false};
  const Holds gray16{false, false, false, true, true};
  Options lossy_q;
  lossy_q.lossy = lossy_q.quality = true;
  Options lossy_q_gain = lossy_q;
  lossy_q_gain.gain = true;
  Options lossy_q_ll = lossy_q;
  lossy_q_ll.lossless = true;
  // Each of these option sets is copied from an earlier one and extended. This one is lossy with a
  // quality and a lossless choice, and adds that 16 bits survive only when lossless is chosen.
  Options pdf = lossy_q_ll;
  pdf.deepLossless = true;
  Options gif;
  gif.lossy = gif.paletted = true;
  Options dpx;
  dpx.depths = {8, 10, 12, 16};
  dpx.log = true;
  return {
      row("public.tiff", w(K::nativeTIFF), all5),
      row("com.adobe.photoshop-image", w(K::nativePSD), all5),
      row("com.adobe.photoshop-large-image", w(K::nativePSB), all5),
      row("org.openraster.ora", w(K::nativeORA), {true, true, false, false, false}),
      row("public.png", w(K::imageIO), {false, true, false, true, true}),
      row("public.jpeg", w(K::imageIO), none, lossy_q_gain),
      row("com.compuserve.gif", w(K::imageIO), alpha, gif),
      row("com.microsoft.bmp", w(K::imageIO), none),
      row("public.heic", w(K::imageIO), alpha, lossy_q_gain),
      row("org.webmproject.webp", w(K::nativeWebP), alpha, lossy_q_ll),
      row("public.jpeg-xl", w(K::nativeJXL), {false, true, false, true, true}, lossy_q_ll),
      row("public.avif", w(K::imageIO), {false, true, false, false, true}, lossy_q),
      row("com.ilm.openexr-image", w(K::imageIO), {false, true, false, false, true}),
      row("public.jpeg-2000", w(K::imageIO), alpha, lossy_q),
      row("public.pbm", w(K::imageIO), gray16),
      row("org.korvi.qoi", w(K::nativeQOI), alpha),
      row("org.korvi.pfm", w(K::nativePFM), gray16),
      row("org.korvi.dpx", {K::nativeDPX, false, 0}, gray16, dpx),
      row("org.korvi.cineon", {K::nativeDPX, true, 0}, gray16, dpx),
      row("com.adobe.pdf", w(K::nativePDF), {false, true, false, true, true}, pdf, {}, false),
      row("com.truevision.tga-image", historical(11), alpha),
      row("com.apple.pict", historical(5), none),
      row("org.korvi.brenlow.pixar", historical(7), none),
      row("com.adobe.encapsulated-postscript", historical(3), none, {}, {}, false),
      row("org.korvi.brenlow.raw", historical(9), none, {}, {}, false),
      row("com.zsoft.pcx", retro(0), gray, {}, {M::Bitmap, M::Indexed}),
      row("org.korvi.sunraster", retro(1), gray, {}, {M::Bitmap, M::Indexed}),
      row("public.xbitmap-image", retro(2), gray, {}, {M::Bitmap}),
      row("org.korvi.xpm", retro(3), alpha),
      row("org.korvi.wbmp", retro(4), gray, {}, {M::Bitmap}),
      row("com.ea.iff-ilbm", historical(1), gray, {}, {M::Bitmap, M::Indexed}),
      row("com.apple.macpaint-image", historical(4), gray, {}, {M::Bitmap}),
      row("org.korvi.pixelpaint", historical(8), gray, {}, {M::Bitmap, M::Indexed}),
      row("org.korvi.scitex-ct", historical(10), gray, {}, {M::CMYK}),
      row("org.korvi.brenlow.thunderscan", historical(12), gray, {}, {M::Bitmap}),
  };
}

std::string lower(std::string text) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, which a plain char can hold for non-ASCII bytes.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

const std::vector<WexoDivuzSaveFormat>& WexoDivuzSaveFormat::all() {
  static const std::vector<WexoDivuzSaveFormat> rows = build_all();
  return rows;
}

bool WexoDivuzSaveFormat::writer_available(const WexoDivuzSaveFormat& row) {
  switch (row.writer.kind) {
    case K::nativeTIFF:
    case K::nativePSD:
    case K::nativePSB:
    case K::nativeORA:
    case K::nativeWebP:
    case K::nativeJXL:
    case K::nativeQOI:
    case K::nativePFM:
    case K::nativeDPX:
      return true;
    case K::nativeRetro:
    case K::nativePDF:
      return true;
    case K::historical:
      // Of the historical codes only Targa and raw pixel data are written;
      // the others always refuse and are listed nowhere.
      return row.writer.format == 9 || row.writer.format == 11;
    case K::imageIO:
      // available() keeps the answer from its first call, so a change in what the system can write
      // is not seen by the lists later in the run.
      return FileRoad::imageIOCanWriteType(row.uti);
    // nativePNG ends here; the table writes public.png through imageIO instead.
    default:
      return false;
  }
}

const std::vector<WexoDivuzSaveFormat>& WexoDivuzSaveFormat::available() {
  static const std::vector<WexoDivuzSaveFormat> rows = [] {
    std::vector<WexoDivuzSaveFormat> out;
    for (const WexoDivuzSaveFormat& row : all()) {
      // Of the ten historical rows in the table, two pass this test: formats 11 and 9.
      if (writer_available(row)) out.push_back(row);
    }
    return out;
  }();
  return rows;
}

const std::vector<WexoDivuzSaveFormat>& WexoDivuzSaveFormat::inPlaceFormats() {
  static const std::vector<WexoDivuzSaveFormat> rows = [] {
    std::vector<WexoDivuzSaveFormat> out;
    for (const WexoDivuzSaveFormat& row : available()) {
      // This drops the PDF row and historical format 9. Historical format 3 is marked the same way
      // but has already been left out of available().
      if (row.inPlace) out.push_back(row);
    }
    return out;
  }();
  return rows;
}

// The pointer refers to the static list of available(); callers must not delete it.
const WexoDivuzSaveFormat* WexoDivuzSaveFormat::lookup(const std::string& uti) {
  if (uti.empty()) return nullptr;
  const std::string wanted = lower(uti);
  for (const WexoDivuzSaveFormat& row : available()) {
    if (lower(row.uti) == wanted) return &row;
  }
  return nullptr;
}

std::optional<std::string> WexoDivuzSaveFormat::title_for(const std::string& uti) {
  if (const WexoDivuzSaveFormat* row = lookup(uti)) return row->title;
  return std::nullopt;
}

// Returns a reference either to the caller's own format or to a static row. In the first case it
// lives only as long as the argument, so do not bind the result to a name when passing a
// temporary. The null test on model has to precede the calls through it.
const WexoDivuzSaveFormat& psd_or_psb(const WexoDivuzSaveFormat& format, const RasterSession* model) {
  if (lower(format.uti) != "com.adobe.photoshop-image" || !model || !model->hasDocument() ||
      !model->files().requiresLargeDocumentFormat()) {
    return format;
  }
  const WexoDivuzSaveFormat* psb = WexoDivuzSaveFormat::lookup("com.adobe.photoshop-large-image");
  if (!psb) return format;
  platform::log(platform::LogLevel::Debug, "",
                "NE-2314: " + std::to_string(model->cols()) + "×" + std::to_string(model->rows()) +
                    " exceeds what a PSD can hold (estimate " + std::to_string(model->files().estimatedPSDBytes()) +
                    " bytes) — Save As proposes PSB");
  return *psb;
}

const WexoDivuzSaveFormat* WexoDivuzSaveFormat::for_extension(const std::string& extension) {
  const std::string wanted = lower(extension);
  if (wanted.empty()) return nullptr;
  // A row's further extensions are tried before the next row's main one, so an earlier row wins
  // even if it matches only through altExts.
  for (const WexoDivuzSaveFormat& row : available()) {
    if (lower(row.ext) == wanted) return &row;
    for (const std::string& alt : row.altExts) {
      if (lower(alt) == wanted) return &row;
    }
  }
  return nullptr;
}

std::string effective_save_type(const std::string& path_extension, const std::string& type) {
  const WexoDivuzSaveFormat* by_extension = WexoDivuzSaveFormat::for_extension(path_extension);
  const WexoDivuzSaveFormat* by_type = WexoDivuzSaveFormat::lookup(type);
  if (by_extension && by_type) {
    // Main extensions are compared, not type identifiers, so a further extension of the same row
    // does not count as a change. If the extension belongs to row A and the type to row B with
    // another main extension, A's type is returned; if the main extensions agree, B's type stays.
    return lower(by_extension->ext) == lower(by_type->ext) ? by_type->uti : by_extension->uti;
  }
  if (by_extension) return by_extension->uti;
  if (by_type) return by_type->uti;
  // A type that no available row knows passes through unchanged. Only when it is empty too does
  // the first row of the table decide.
  if (!type.empty()) return type;
  return WexoDivuzSaveFormat::all().front().uti;
}

}  // namespace skiabridge
