/*
 * Carries the swatch rewrite through a whole PDF held in memory. The swatches are read from the
 * SVG text, qpdf opens the PDF, and each drawing stream is decoded, passed to pdf_rgb_to_cmyk and
 * put back if it changed. When there is nothing to replace, the caller gets the input bytes as
 * they were, without a pass through the writer.
 */
#include "SkiaBridge/export/pdf_cmyk_rewrite.h"

// Only the smart pointers of qpdf 11 on; none of its old holders.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/set_error.h"

namespace svgexport {

namespace {

bool is_form(QPDFObjectHandle object) {
  if (!object.isStream()) return false;
  QPDFObjectHandle subtype = object.getDict().getKey("/Subtype");
  return subtype.isName() && subtype.getName() == "/Form";
}

// The pages' content streams and every form XObject (the renderer draws
// groups and soft masks as forms), each once.
std::vector<QPDFObjectHandle> drawing_streams(QPDF& pdf) {
  std::vector<QPDFObjectHandle> streams;
  std::set<QPDFObjGen> seen;
  // The object and generation number identify a stream, so one shared by several pages, or met
  // again in the walk over all objects, is taken once.
  const auto add = [&](QPDFObjectHandle stream) {
    if (stream.isStream() && seen.insert(stream.getObjGen()).second) streams.push_back(stream);
  };
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    QPDFObjectHandle contents = page.getObjectHandle().getKey("/Contents");
    // A page may hold its content as one stream or as an array of streams.
    if (contents.isArray()) {
      for (int i = 0; i < contents.getArrayNItems(); ++i) add(contents.getArrayItem(i));
    } else {
      add(contents);
    }
  }
  for (QPDFObjectHandle& object : pdf.getAllObjects()) {
    if (is_form(object)) add(object);
  }
  return streams;
}

}  // namespace

bool postprocess_pdf(const std::string& pdf, const std::string& svg, std::string* out, std::int32_t* replaced,
                     std::string* error) {
  if (replaced != nullptr) *replaced = 0;
  const SwatchMap swatches = pdf_swatch_metadata(svg);
  if (swatches.empty()) {
    *out = pdf;
    return true;
  }
  try {
    QPDF document;
    document.setSuppressWarnings(true);
    document.processMemoryFile("exported PDF", pdf.data(), pdf.size());
    std::int32_t total = 0;
    for (QPDFObjectHandle& stream : drawing_streams(document)) {
      // This level undoes general-purpose filters such as Flate. A stream that cannot be decoded
      // throws, which ends the whole rewrite in the catch below.
      const std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
      const std::vector<std::uint8_t> decoded(data->getBuffer(), data->getBuffer() + data->getSize());
      std::vector<std::uint8_t> changed;
      std::int32_t count = 0;
      // A stream without a replaced colour keeps its stored data.
      if (!pdf_rgb_to_cmyk(decoded, swatches, changed, count) || count == 0) continue;
      // Stored unfiltered here; the writer compresses it again.
      stream.replaceStreamData(std::string(changed.begin(), changed.end()), QPDFObjectHandle::newNull(),
                               QPDFObjectHandle::newNull());
      total += count;
    }
    if (total == 0) {
      *out = pdf;
      return true;
    }
    QPDFWriter writer(document);
    writer.setOutputMemory();
    writer.setCompressStreams(true);
    // The same drawing gives the same file.
    if (!document.isEncrypted()) writer.setDeterministicID(true);
    writer.write();
    const std::shared_ptr<Buffer> written = writer.getBufferSharedPointer();
    // The output is assigned after the writer has finished, so an error from qpdf leaves *out
    // untouched and *replaced at 0.
    out->assign(reinterpret_cast<const char*>(written->getBuffer()), written->getSize());
    if (replaced != nullptr) *replaced = total;
    return true;
  } catch (const std::exception& failure) {
    platform::set_error(error, std::string("the CMYK swatch colours could not be written into the PDF: ") +
                                   failure.what());
    return false;
  }
}

}  // namespace svgexport
