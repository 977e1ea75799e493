#pragma once

// The shape of a DICOM file: where its data set starts and how it is
// encoded, and a walk over the whole data set that bounds it before any
// decoder sees it. Every header and value must lie inside the file (or the
// value around it), sequences and items nest at most kDicomMaxDepth levels,
// the data set holds at most kDicomMaxElements elements, and every VR is one
// DICOM defines. The own reader walks a file so before it looks at its
// transfer syntax, and OpenImageIO's reader is handed only files that pass:
// its parser recurses into every sequence without a bound.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace photodoc {

struct DicomCursor {
  const std::uint8_t* bytes = nullptr;
  std::uint64_t size = 0;  // the end of what the cursor may read
  std::uint64_t position = 0;
  bool big_endian = false;

  std::uint64_t left() const { return position <= size ? size - position : 0; }
  std::uint32_t uint_at(std::uint64_t at, int n) const {
    std::uint32_t v = 0;
    for (int k = 0; k < n; ++k) {
      const std::uint32_t b = bytes[at + k];
      v |= big_endian ? b << (8 * (n - 1 - k)) : b << (8 * k);
    }
    return v;
  }
};

struct DicomElement {
  std::uint16_t group = 0, element = 0, vr = 0;  // vr: first letter in the high byte, 0 when implicit
  std::uint32_t length = 0;
  bool undefined = false;
  std::uint64_t value = 0;
};

// A text value with trailing NULs and spaces and leading spaces removed.
std::string_view dicom_trim_text(const std::uint8_t* p, std::uint32_t n);

inline constexpr int kDicomMaxDepth = 32;
inline constexpr std::uint64_t kDicomMaxElements = 1'000'000;

// Reads one element header at the cursor and moves it to the value; false
// when fewer than 8 bytes remain, or fewer than 12 for the long explicit form.
bool dicom_read_element(DicomCursor& cursor, bool explicit_vr, DicomElement* e);

// Where a file's data set lies and how it is encoded.
struct DicomLayout {
  std::string syntax;  // trimmed; empty when the meta group names none
  std::uint64_t data_set = 0;
  bool explicit_vr = true;
  bool big_endian = false;
  bool deflated = false;  // the data set is one raw deflate stream
};

enum class DicomLayoutRead { Found, NotDicom, Malformed };

// With the preamble the meta group names the transfer syntax; without it
// (taken only when `raw_allowed`) the data set starts at offset 0, little
// endian. A data set whose syntax is not named has explicit VR when bytes 4
// and 5 of its first header are capital letters. On failure `sentence`
// says why.
DicomLayoutRead dicom_layout(const std::uint8_t* bytes, std::uint64_t length, bool raw_allowed, DicomLayout* out,
                             std::string* sentence);

// Inflates a deflated data set into `out`, within what the import may still
// hold; false with a sentence when it is damaged or (`too_large`) when it
// inflates past that.
bool dicom_inflate_data_set(const std::uint8_t* bytes, std::uint64_t length, const DicomLayout& layout,
                            std::vector<std::uint8_t>* out, std::string* sentence, bool* too_large);

// Walks the data set from `start` to `length` (its end). False with the
// sentence for the first fault.
bool dicom_walk_data_set(const std::uint8_t* bytes, std::uint64_t length, std::uint64_t start, bool explicit_vr,
                         bool big_endian, std::string* sentence);

// The whole check: the layout, the data set inflated when it is deflated,
// and the walk. `malformed` tells a file of the wrong shape from one that is
// no DICOM file at all or inflates past what may be held; either way the
// file must go to no decoder.
bool dicom_structure_sound(const std::uint8_t* bytes, std::uint64_t length, bool raw_allowed, DicomLayout* layout,
                           std::string* sentence, bool* malformed);

// Moves the cursor past a value of undefined length whose header `e` it has
// just read: a sequence, or encapsulated pixel data. False when the value is
// malformed (never so in a data set the walk passed).
bool dicom_skip_undefined(DicomCursor& cursor, bool explicit_vr, const DicomElement& e);

}  // namespace photodoc
