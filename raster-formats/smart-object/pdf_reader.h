#pragma once

// The PDF document reader beneath smart objects: page count, media boxes,
// the information dictionary's title, through qpdf. Internal to this folder.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Only the smart pointers of qpdf 11 on; none of its old holders.
#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif
// JSON first: clang wants it complete where the object headers hold it.
#include <qpdf/JSON.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

namespace photodoc::smart_object {

// Null when the bytes do not open as a PDF document. The bytes must outlive
// the document. Warnings are kept quiet; damaged cross-reference tables are
// recovered as far as qpdf can.
std::unique_ptr<QPDF> open_pdf(const std::uint8_t* data, std::size_t length);

struct PdfBox {
  double x = 0, y = 0, width = 0, height = 0;
};

// The page's media box (inherited from its parents when it has none); false
// when it is missing or not four numbers.
bool page_media_box(QPDFObjectHandle page, PdfBox& out);

}  // namespace photodoc::smart_object
