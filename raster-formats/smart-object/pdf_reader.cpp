/*
 * Wraps one qpdf document and turns the exceptions qpdf throws into null, -1, false or an empty
 * string, so that failures reach the caller as return values. Page access goes through one page
 * list, read on first need, which page_count, media_box and scan_page share. scan_page has qpdf
 * parse a page's content and passes the tokens through Forwarder to the caller's sink.
 */
#include "raster-formats/smart-object/pdf_reader.h"

// Only the smart pointers of qpdf 11 on; none of its old holders.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <exception>
#include <utility>
#include <vector>

namespace photodoc::smart_object {

struct PdfFile::Impl {
  QPDF pdf;
  std::vector<QPDFObjectHandle> pages;
  bool pages_read = false;
  bool pages_ok = false;

  // pages_read is set before the attempt, so a page tree that throws is tried once and later calls
  // answer false from pages_ok.
  bool read_pages() {
    if (!pages_read) {
      pages_read = true;
      try {
        pages = pdf.getAllPages();
        pages_ok = true;
      } catch (const std::exception&) {
        pages.clear();
      }
    }
    return pages_ok;
  }
};

namespace {

class Forwarder final : public QPDFObjectHandle::ParserCallbacks {
 public:
  explicit Forwarder(PdfContentSink& sink) : sink_(sink) {}
  void handleObject(QPDFObjectHandle object) override {
    if (object.isOperator()) {
      sink_.op(object.getOperatorValue());
    } else if (object.isNumber()) {
      sink_.number(object.getNumericValue());
    } else {
      sink_.other();
    }
  }
  void handleEOF() override { reached_end = true; }
  bool reached_end = false;

 private:
  PdfContentSink& sink_;
};

}  // namespace

PdfFile::PdfFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PdfFile::~PdfFile() = default;

std::unique_ptr<PdfFile> PdfFile::open(const std::uint8_t* data, std::size_t length) {
  if (data == nullptr || length == 0) return nullptr;
  try {
    auto impl = std::make_unique<Impl>();
    // This keeps qpdf from printing its warnings; they are still counted, and scan_page depends on
    // that count.
    impl->pdf.setSuppressWarnings(true);
    impl->pdf.processMemoryFile("smart object", reinterpret_cast<const char*>(data), length);
    return std::unique_ptr<PdfFile>(new PdfFile(std::move(impl)));
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::int64_t PdfFile::page_count() {
  return impl_->read_pages() ? static_cast<std::int64_t>(impl_->pages.size()) : -1;
}

bool PdfFile::media_box(std::size_t index, PdfBox& out) {
  if (!impl_->read_pages() || index >= impl_->pages.size()) return false;
  try {
    QPDFPageObjectHelper helper(impl_->pages[index]);
    QPDFObjectHandle box = helper.getMediaBox();
    if (!box.isRectangle()) return false;
    const QPDFObjectHandle::Rectangle r = box.getArrayAsRectangle();
    // qpdf gives two corners; the box wants an origin and a size, so [10 20 110 220] becomes x 10,
    // y 20, width 100, height 200.
    out = {r.llx, r.lly, r.urx - r.llx, r.ury - r.lly};
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string PdfFile::title() {
  try {
    QPDFObjectHandle info = impl_->pdf.getTrailer().getKey("/Info");
    if (!info.isDictionary()) return {};
    QPDFObjectHandle title = info.getKey("/Title");
    return title.isString() ? title.getUTF8Value() : std::string();
  } catch (const std::exception&) {
    return {};
  }
}

bool PdfFile::scan_page(std::size_t index, PdfContentSink& sink) {
  if (!impl_->read_pages() || index >= impl_->pages.size()) return false;
  Forwarder forwarder(sink);
  // The count runs over the whole document and grows with earlier calls, so only the difference
  // across this parse tells of damage met here.
  const std::size_t warnings = impl_->pdf.numWarnings();
  try {
    QPDFPageObjectHelper(impl_->pages[index]).parseContents(&forwarder);
  } catch (const std::exception&) {
    return false;
  }
  // qpdf reads on past damage with a warning: that is no complete scan.
  return forwarder.reached_end && impl_->pdf.numWarnings() == warnings;
}

}  // namespace photodoc::smart_object
