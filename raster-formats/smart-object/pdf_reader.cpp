#include "raster-formats/smart-object/pdf_reader.h"

#include "raster-formats/smart-object/pdf_reader.h"

#include <qpdf/QPDFPageObjectHelper.hh>

#include <exception>
#include <utility>

namespace photodoc::smart_object {

std::unique_ptr<QPDF> open_pdf(const std::uint8_t* data, std::size_t length) {
  if (data == nullptr || length == 0) return nullptr;
  try {
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    pdf->processMemoryFile("smart object", reinterpret_cast<const char*>(data), length);
    return pdf;
  } catch (const std::exception&) {
    return nullptr;
  }
}

bool page_media_box(QPDFObjectHandle page, PdfBox& out) {
  try {
    QPDFPageObjectHelper helper(std::move(page));
    QPDFObjectHandle box = helper.getMediaBox();
    if (!box.isRectangle()) return false;
    const QPDFObjectHandle::Rectangle r = box.getArrayAsRectangle();
    out = {r.llx, r.lly, r.urx - r.llx, r.ury - r.lly};
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace photodoc::smart_object
