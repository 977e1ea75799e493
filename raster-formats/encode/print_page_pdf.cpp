/*
 * Builds one-page PDFs for printing with qpdf, by two routes. One draws a page from raw picture
 * samples with lines, registration marks, colour patches and a label; the other places the first
 * page of an existing PDF in a box on a new sheet. Both end in the same in-memory writer, and the
 * drawn page can also go to disk. qpdf reports failure by throwing, which both routes turn into a
 * false return with a message.
 */
#include "raster-formats/encode/print_page_pdf.h"

// No PointerHolder is used here.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/numbers.h"
#include "platform/set_error.h"

namespace photodoc {

namespace {

// PDF numbers have no exponent form, so fixed decimals are used, and NaN or infinity becomes 0 to
// keep the content stream readable.
std::string num(double value) { return platform::format_fixed(std::isfinite(value) ? value : 0, 4); }

// Latin-1 of the label for the standard font's WinAnsi encoding; other
// characters print as "?".
std::string pdf_label_string(const std::string& utf8) {
  std::string out = "(";
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    unsigned code = '?';
    std::size_t length = 1;
    if (c < 0x80) {
      code = c;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      // For example, é arrives as C3 A9: (3 << 6) | 0x29 gives 0xE9, written below as \351.
      code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      length = 2;
      if (code > 0xFF) code = '?';
    } else {
      // Skips the whole sequence so that a three-byte character such as the euro sign gives one
      // "?", not three. A stray byte moves on by one, and a sequence cut off at the end simply
      // ends the loop.
      length = (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    }
    i += length;
    if (code < 0x20) code = '?';
    // Parentheses delimit the string and the backslash starts an escape, so each needs a backslash
    // before it.
    if (code == '(' || code == ')' || code == '\\') out += '\\';
    // Three octal digits are always written, so a digit that follows in the label can't be read as
    // part of the escape.
    if (code >= 0x80) {
      static const char kOct[] = "01234567";
      out += '\\';
      out += kOct[(code >> 6) & 7];
      out += kOct[(code >> 3) & 7];
      out += kOct[code & 7];
    } else {
      out += static_cast<char>(code);
    }
  }
  return out + ")";
}

// Later items paint over earlier ones: picture, lines, registration marks, patches, outline,
// label. The resource names Im0 and F1 used here must match those the page dictionary defines.
std::string content_stream(const PrintPage& p) {
  // Marks and picture are given from the printable part's top-left corner.
  const double ox = p.printableX;
  // PDF's y grows upward while the page's marks are measured downward, so Y subtracts from the top
  // edge: with printableY 18 and height 756, top is 774 and a mark at y 10 lands at 764.
  const double top = p.printableY + p.printableHeight;
  const auto X = [&](double x) { return num(ox + x); };
  const auto Y = [&](double y) { return num(top - y); };
  std::string s;
  // Makes the printable rectangle the clip without painting it; it holds for everything up to the
  // final Q.
  s += "q\n" + num(p.printableX) + " " + num(p.printableY) + " " + num(p.printableWidth) + " " +
       num(p.printableHeight) + " re W n\n";
  // An image fills the unit square, so the matrix scales it to its size and moves its bottom-left
  // corner, hence imageTop + imageHeight. The inner q and Q keep that scaling away from the marks.
  s += "q\n" + num(p.imageWidth) + " 0 0 " + num(p.imageHeight) + " " + X(p.imageLeft) + " " +
       Y(p.imageTop + p.imageHeight) + " cm\n/Im0 Do\nQ\n";
  // The black stroke and this line width stay in force for the lines, the registration marks and
  // the patch outline.
  s += "0 G 0 g " + num(p.lineWidth) + " w\n";
  if (!p.segments.empty()) {
    for (const PrintPageSegment& seg : p.segments)
      s += X(seg.x0) + " " + Y(seg.y0) + " m " + X(seg.x1) + " " + Y(seg.y1) + " l\n";
    s += "S\n";
  }
  // Control-point distance for a quarter circle, as a share of the radius: a radius of 10 gives k
  // = 5.5228.
  constexpr double kBezier = 0.5522847498;
  for (const PrintPageSegment& c : p.registrationCentres) {
    const double r = p.registrationRadius, k = r * kBezier, cx = c.x0, cy = c.y0;
    s += X(cx + r) + " " + Y(cy) + " m\n";
    // Four curves run from the rightmost point over the top, left and bottom back to the start; cy
    // - r is the upper side because y is measured downward here.
    s += X(cx + r) + " " + Y(cy - k) + " " + X(cx + k) + " " + Y(cy - r) + " " + X(cx) + " " + Y(cy - r) + " c\n";
    s += X(cx - k) + " " + Y(cy - r) + " " + X(cx - r) + " " + Y(cy - k) + " " + X(cx - r) + " " + Y(cy) + " c\n";
    s += X(cx - r) + " " + Y(cy + k) + " " + X(cx - k) + " " + Y(cy + r) + " " + X(cx) + " " + Y(cy + r) + " c\n";
    s += X(cx + k) + " " + Y(cy + r) + " " + X(cx + r) + " " + Y(cy + k) + " " + X(cx + r) + " " + Y(cy) + " c\nS\n";
    s += X(cx - p.registrationArm) + " " + Y(cy) + " m " + X(cx + p.registrationArm) + " " + Y(cy) + " l\n";
    s += X(cx) + " " + Y(cy - p.registrationArm) + " m " + X(cx) + " " + Y(cy + p.registrationArm) + " l\nS\n";
  }
  for (const PrintPagePatch& patch : p.patches) {
    // A PDF rectangle starts at its lower-left corner, so the patch's bottom edge is passed to Y.
    s += num(patch.red) + " " + num(patch.green) + " " + num(patch.blue) + " rg " + X(patch.x) + " " +
         Y(patch.y + patch.height) + " " + num(patch.width) + " " + num(patch.height) + " re f\n";
  }
  if (p.patchOutline) {
    s += "0 g " + X(p.outline.x) + " " + Y(p.outline.y + p.outline.height) + " " + num(p.outline.width) + " " +
         num(p.outline.height) + " re S\n";
  }
  if (!p.labelUtf8.empty()) {
    // The patches leave their last colour as the fill, so black is set again before the text.
    s += "0 g BT /F1 " + num(p.labelSize) + " Tf " + X(p.labelX) + " " + Y(p.labelBaselineY) + " Td " +
         pdf_label_string(p.labelUtf8) + " Tj ET\n";
  }
  s += "Q\n";
  return s;
}

// Compressed streams and a fixed ID, so that the same page gives the same
// bytes.
void write_to_memory(QPDF& pdf, std::string* out) {
  // The buffer can be fetched only after write() has finished, and the caller's string is assigned
  // last, so a throw while writing leaves it unchanged.
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.setCompressStreams(true);
  writer.setStaticID(true);
  writer.write();
  std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
  out->assign(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

}  // namespace

bool make_print_page_pdf(const PrintPage& p, std::string* out, std::string* error) {
  if (p.pixelWidth < 1 || p.pixelHeight < 1 || p.samples == nullptr || (p.components != 3 && p.components != 4))
    return platform::refuse(error, "The page has no picture to print.");
  // Written as !(x > 0) so that NaN is refused too.
  if (!(p.paperWidth > 0) || !(p.paperHeight > 0) || !std::isfinite(p.paperWidth) || !std::isfinite(p.paperHeight))
    return platform::refuse(error, "The paper has no size.");
  // The samples must be tightly packed 8-bit rows, top row first, with this many bytes in total:
  // 2550 × 3300 pixels of CMYK take 33,660,000. They are copied into the image stream.
  const std::size_t bytes = static_cast<std::size_t>(p.pixelWidth) * static_cast<std::size_t>(p.pixelHeight) *
                            static_cast<std::size_t>(p.components);
  try {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf, std::string(reinterpret_cast<const char*>(p.samples), bytes));
    QPDFObjectHandle dict = image.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(p.pixelWidth));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(p.pixelHeight));
    dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName(p.components == 4 ? "/DeviceCMYK" : "/DeviceRGB"));
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    dict.replaceKey("/Interpolate", QPDFObjectHandle::newBool(false));

    // Helvetica is one of PDF's standard fonts, so no font file is embedded.
    QPDFObjectHandle font = QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    QPDFObjectHandle contents = QPDFObjectHandle::newStream(&pdf, content_stream(p));
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Im0", image);
    QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
    fonts.replaceKey("/F1", pdf.makeIndirectObject(font));
    resources.replaceKey("/XObject", xobjects);
    resources.replaceKey("/Font", fonts);
    QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                                     QPDFObjectHandle::newReal(0.0, 4), QPDFObjectHandle::newReal(0.0, 4),
                                     QPDFObjectHandle::newReal(p.paperWidth, 4),
                                     QPDFObjectHandle::newReal(p.paperHeight, 4)}));
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", contents);
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);

    write_to_memory(pdf, out);
    return true;
  } catch (const std::exception& failure) {
    return platform::refuse(error, std::string("The page could not be made: ") + failure.what());
  }
}

bool fit_pdf_page_on_sheet(const std::string& bytes, const PdfPageSheet& sheet, std::string* out, std::string* error) {
  const auto sized = [](double w, double h) { return std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0; };
  // The box must have a size, but its corner need only be finite, so zero or negative positions
  // pass.
  if (!sized(sheet.paperWidth, sheet.paperHeight) || !sized(sheet.boxWidth, sheet.boxHeight) ||
      !std::isfinite(sheet.boxX) || !std::isfinite(sheet.boxY))
    return platform::refuse(error, "The paper has no size.");
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    // qpdf reads from the caller's bytes without copying them, so they must outlive the pdf
    // object. The name serves only in messages.
    pdf.processMemoryFile("artwork.pdf", bytes.data(), bytes.size());
    QPDFPageDocumentHelper pages(pdf);
    const std::vector<QPDFPageObjectHelper> all = pages.getAllPages();
    if (all.empty()) return platform::refuse(error, "The PDF has no page.");
    QPDFPageObjectHelper first = all.front();
    // The whole media box is drawn, not the trim box qpdf would take.
    QPDFObjectHandle form = first.getFormXObjectForPage();
    const QPDFObjectHandle::Rectangle media = first.getMediaBox().getArrayAsRectangle();
    if (!sized(media.urx - media.llx, media.ury - media.lly)) return platform::refuse(error, "The PDF page has no size.");
    // The form's box also clips it, so it must be the media box for content outside the trim to
    // show.
    form.getDict().replaceKey("/BBox", QPDFObjectHandle::newFromRectangle(media));
    QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                                     QPDFObjectHandle::newReal(0.0, 4), QPDFObjectHandle::newReal(0.0, 4),
                                     QPDFObjectHandle::newReal(sheet.paperWidth, 4),
                                     QPDFObjectHandle::newReal(sheet.paperHeight, 4)}));
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Fx0", form);
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xobjects);
    page.replaceKey("/Resources", resources);
    // Made indirect before the helper wraps it, so that the contents added below reach the same
    // object that is finally added as a page.
    page = pdf.makeIndirectObject(page);
    QPDFPageObjectHelper sheet_page(page);
    // Given by two opposite corners, not a size: a 540 × 720 box at 36, 36 runs to 576, 756.
    const QPDFObjectHandle::Rectangle box(sheet.boxX, sheet.boxY, sheet.boxX + sheet.boxWidth,
                                          sheet.boxY + sheet.boxHeight);
    // Upright on the sheet whatever the source page's /Rotate, filling the
    // box along its tighter side.
    const std::string placed = sheet_page.placeFormXObject(form, "/Fx0", box, true, true, true);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, placed));
    // The artwork already lives on in the form, so all source pages can go, leaving the sheet as
    // the only page. The list looped over is a copy, which removal doesn't disturb.
    for (QPDFPageObjectHelper& old : pages.getAllPages()) pages.removePage(old);
    pages.addPage(sheet_page, false);

    write_to_memory(pdf, out);
    return true;
  } catch (const std::exception& failure) {
    return platform::refuse(error, std::string("The PDF could not be read: ") + failure.what());
  }
}

// The PDF is complete in memory before the path is touched, so a page that can't be made leaves
// any file there alone.
bool write_print_page_pdf(const PrintPage& page, const std::filesystem::path& path, std::string* error) {
  std::string bytes;
  if (!make_print_page_pdf(page, &bytes, error)) return false;
  std::string why;
  if (!platform::write_file_atomically(path, bytes, &why, platform::kUserFileMode))
    return platform::refuse(error, "The page could not be written: " + why);
  return true;
}

}  // namespace photodoc
