#pragma once

// PDF streams decoded through qpdf against one allowance of bytes that every
// stream read through a reader shares: a few kilobytes of Flate can unpack
// to gigabytes, and the read stops where the allowance ends. A read may also
// cost a fixed toll first, so that a fan of empty streams cannot make a walk
// endless either. qpdf's headers: include from files built as C++17 only.
// One thread at a time per object.

#include <cstddef>
#include <string>

// Only the smart pointers of qpdf 11 on; none of its old holders.
#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif
#include <qpdf/Constants.h>
#include <qpdf/QPDFObjectHandle.hh>

namespace photodoc {

struct PdfStreamRead {
  // The bytes read are the stream's content: it has no filters, or qpdf
  // undid them all (false: still encoded, or never read).
  bool decoded = false;
  // Read to its end without damage.
  bool whole = false;
  // The allowance ran out in this read or before it; every later read is
  // capped too.
  bool capped = false;
  // qpdf failed on the stream outside its own decoding.
  bool faulted = false;
};

class PdfStreamReader {
 public:
  // `level` is how far qpdf decodes; with `skip_images` a stream of image
  // data (JPEG, JPEG 2000) costs the toll only and is not read.
  PdfStreamReader(std::size_t allowance, qpdf_stream_decode_level_e level, std::size_t toll = 0,
                  bool skip_images = false)
      : left_(allowance), level_(level), toll_(toll), skip_images_(skip_images) {}

  // Decodes `stream`, appending its bytes to `out` when given (counting
  // only otherwise), no more than the allowance has left.
  PdfStreamRead read(QPDFObjectHandle stream, std::string* out = nullptr);

  std::size_t left() const { return left_; }

 private:
  std::size_t left_;
  qpdf_stream_decode_level_e level_;
  std::size_t toll_;
  bool skip_images_;
  bool spent_ = false;
};

}  // namespace photodoc
