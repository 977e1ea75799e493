/*
 * Tells whether a PDF page's content streams, together with the form XObjects it can reach, can be
 * read within a limit. page_within opens the document with qpdf on first use, runs the page's
 * streams through one limited reader and remembers the answer by page index. Passing the limit
 * gives false; a document qpdf cannot handle gives true, leaving the page to the later renderer.
 */
#include "raster-formats/import/pdf_page_budget.h"

#include "raster-formats/import/pdf_stream_reader.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <exception>
#include <map>
#include <stdexcept>
#include <set>
#include <utility>
#include <vector>

namespace photodoc {

namespace {

// Thrown once the limit is passed.
struct LimitPassed {};

// The page's own resources count as depth 1, so forms are followed through four levels of
// resources and no deeper.
constexpr int kFormDepth = 4;

// Page contents may be one stream or an array of them; anything else, such as a missing entry,
// adds nothing.
void count_streams(QPDFObjectHandle contents, PdfStreamReader& left) {
  std::vector<QPDFObjectHandle> streams;
  if (contents.isStream()) streams.push_back(contents);
  if (contents.isArray())
    for (int i = 0; i < contents.getArrayNItems(); ++i) streams.push_back(contents.getArrayItem(i));
  for (QPDFObjectHandle& stream : streams) {
    if (!stream.isStream()) continue;
    const PdfStreamRead read = left.read(stream);
    // Throwing leaves all levels of the form recursion at once. LimitPassed does not derive from
    // std::exception, so page_within can tell it from a read failure.
    if (read.capped) throw LimitPassed{};
    // What qpdf cannot read, poppler may still repair.
    if (read.faulted) throw std::runtime_error("unreadable stream");
  }
}

void count_forms(QPDFObjectHandle resources, int depth, std::set<QPDFObjGen>& seen, PdfStreamReader& left) {
  if (depth > kFormDepth || !resources.isDictionary()) return;
  QPDFObjectHandle xobjects = resources.getKey("/XObject");
  if (!xobjects.isDictionary()) return;
  for (const std::string& key : xobjects.getKeys()) {
    QPDFObjectHandle form = xobjects.getKey(key);
    // A form is read once per page however many resources name it, which also ends the recursion
    // when forms refer to each other in a circle.
    if (!form.isStream() || !seen.insert(form.getObjGen()).second) continue;
    QPDFObjectHandle dict = form.getDict();
    if (!dict.getKey("/Subtype").isNameAndEquals("/Form")) continue;
    count_streams(form, left);
    count_forms(dict.getKey("/Resources"), depth + 1, seen, left);
  }
}

}  // namespace

struct PdfContentBudget::Impl {
  // qpdf reads from this buffer without copying it, so it must outlive `pdf`; being declared
  // first, it is destroyed last.
  std::shared_ptr<const std::string> data;
  std::unique_ptr<QPDF> pdf;
  bool unreadable = false;
  std::map<std::int32_t, bool> answers;
};

PdfContentBudget::PdfContentBudget(std::shared_ptr<const std::string> data) : impl_(std::make_unique<Impl>()) {
  impl_->data = std::move(data);
}

// Defined here because destroying the unique_ptr needs the complete Impl.
PdfContentBudget::~PdfContentBudget() = default;

bool PdfContentBudget::page_within(std::int32_t index, std::size_t limit) {
  // The key is the index alone, so a repeated question gets the answer worked out for the first
  // call's limit.
  if (const auto known = impl_->answers.find(index); known != impl_->answers.end()) return known->second;
  if (impl_->unreadable || !impl_->data) return true;
  bool within = true;
  try {
    if (!impl_->pdf) {
      impl_->pdf = std::make_unique<QPDF>();
      impl_->pdf->setSuppressWarnings(true);
      impl_->pdf->processMemoryFile("page", impl_->data->data(), impl_->data->size());
    }
    const std::vector<QPDFObjectHandle>& pages = impl_->pdf->getAllPages();
    // An index outside the document reads nothing and is recorded as within the limit.
    if (index >= 0 && static_cast<std::size_t>(index) < pages.size()) {
      QPDFObjectHandle page = pages[static_cast<std::size_t>(index)];
      // One reader serves the contents and the forms, so they draw on the same limit.
      PdfStreamReader left(limit, qpdf_dl_generalized);
      std::set<QPDFObjGen> seen;
      count_streams(page.getKey("/Contents"), left);
      // getAttribute also finds resources inherited from the page tree, which a plain getKey on
      // the page would miss.
      count_forms(QPDFPageObjectHelper(page).getAttribute("/Resources", false), 1, seen, left);
    }
  } catch (const LimitPassed&) {
    within = false;
  } catch (const std::exception&) {
    // qpdf cannot read what poppler may still repair.
    impl_->unreadable = true;
    // From here on, pages without a stored answer return true at once, while answers already
    // stored still stand.
    impl_->pdf.reset();
    return true;
  }
  impl_->answers[index] = within;
  return within;
}

}  // namespace photodoc
