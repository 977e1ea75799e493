/*
 * Runs a stream through qpdf into a sink that charges the decoded bytes to the reader's allowance
 * and stops the decoding once it is exceeded. The sink holds the remaining count by reference, so
 * successive reads draw down one total. Running out marks the reader spent, and later reads return
 * at once. Failures during decoding come back as flags, not exceptions.
 */
#include "raster-formats/import/pdf_stream_reader.h"

#include <qpdf/Pipeline.hh>

#include <exception>
#include <string>

namespace photodoc {

namespace {

// Thrown by the sink once the allowance is spent; not a std::exception, so
// qpdf's handlers of its own failures let it through.
struct AllowanceSpent {};

class CappedSink final : public Pipeline {
 public:
  CappedSink(std::size_t& left, std::string* out) : Pipeline("capped stream", nullptr), left_(left), out_(out) {}
  void write(unsigned char const* data, size_t len) override {
    // Filling the allowance exactly is allowed: with 10 left, 10 bytes pass, while 11 store 10 and
    // throw.
    const bool over = len > left_;
    const std::size_t taken = over ? left_ : len;
    if (out_) out_->append(reinterpret_cast<const char*>(data), taken);
    left_ -= taken;
    if (over) throw AllowanceSpent{};
  }
  void finish() override {}

 private:
  std::size_t& left_;
  std::string* out_;
};

bool is_image_filter(QPDFObjectHandle filter) {
  if (!filter.isName()) return false;
  const std::string name = filter.getName();
  return name == "/DCTDecode" || name == "/JPXDecode" || name == "/DCT";
}

bool has_image_filter(QPDFObjectHandle filter) {
  if (is_image_filter(filter)) return true;
  if (filter.isArray())
    for (int i = 0; i < filter.getArrayNItems(); ++i)
      if (is_image_filter(filter.getArrayItem(i))) return true;
  return false;
}

}  // namespace

PdfStreamRead PdfStreamReader::read(QPDFObjectHandle stream, std::string* out) {
  PdfStreamRead read;
  if (spent_ || left_ < toll_) {
    spent_ = true;
    read.capped = true;
    return read;
  }
  // Charged before the stream is looked at, so objects that are not streams and skipped images
  // cost it too.
  left_ -= toll_;
  if (!stream.isStream()) return read;
  QPDFObjectHandle filter = stream.getDict().getKey("/Filter");
  const bool filtered = filter.isArray() ? filter.getArrayNItems() > 0 : !filter.isNull();
  if (skip_images_ && has_image_filter(filter)) return read;
  bool attempted = false;
  try {
    CappedSink sink(left_, out);
    read.whole = stream.pipeStreamData(&sink, &attempted, 0, level_, true, false);
  } catch (const AllowanceSpent&) {
    spent_ = true;
    read.capped = true;
  } catch (const std::exception&) {
    read.faulted = true;
  }
  read.decoded = !filtered || attempted;
  return read;
}

}  // namespace photodoc
