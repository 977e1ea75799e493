#pragma once

// The PDF document reader beneath smart objects: page count, media boxes,
// the information dictionary's title and the tokens of a page's content
// streams, through qpdf. The interface holds no qpdf type: qpdf's headers
// build only as C++17 with clang, so only pdf_reader.cpp includes them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace photodoc::smart_object {

struct PdfBox {
  double x = 0, y = 0, width = 0, height = 0;
};

// What a content stream holds, in order: operands, then their operator.
class PdfContentSink {
 public:
  virtual ~PdfContentSink() = default;
  virtual void number(double value) = 0;
  // An operand that is not a number (a name, string, array, ...).
  virtual void other() = 0;
  virtual void op(const std::string& name) = 0;
};

class PdfFile {
 public:
  // Null when the bytes do not open as a PDF document; they must outlive
  // it. Damaged cross-reference tables are recovered as far as qpdf can,
  // quietly.
  static std::unique_ptr<PdfFile> open(const std::uint8_t* data, std::size_t length);
  ~PdfFile();
  PdfFile(const PdfFile&) = delete;
  PdfFile& operator=(const PdfFile&) = delete;

  // -1 when the page tree cannot be read.
  std::int64_t page_count();
  // The page's media box, inherited from its parents when it has none;
  // false when it is missing or not four numbers.
  bool media_box(std::size_t index, PdfBox& out);
  // The information dictionary's "Title" as UTF-8; empty when none.
  std::string title();
  // Hands the page's content streams (filters decoded) to `sink`; false
  // when the scan stopped before their end or read past damage.
  bool scan_page(std::size_t index, PdfContentSink& sink);

 private:
  struct Impl;
  explicit PdfFile(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace photodoc::smart_object
