#pragma once

// Korvi's own reading of the headers of formats that OpenImageIO decodes.
// Some of its readers allocate what a header declares, or decode the whole
// image, inside their open; so the declared size is checked against the
// file's length and the import guard before OpenImageIO sees a byte, and a
// PSD is handed over as its composite alone.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "raster-decode/image_codec.h"

namespace platform {
class MappedFile;
}

namespace photodoc {

class FileReader;

// The encoded input read at any offset, from memory or from its file.
class InputBytes {
 public:
  explicit InputBytes(const EncodedInput& input);
  ~InputBytes();
  std::uint64_t length() const { return length_; }
  // Copies `n` bytes from `offset`; false when they are not all there.
  bool read(std::uint64_t offset, void* out, std::size_t n) const;
  // The whole input in place: the bytes in memory, or the file mapped into
  // `mapping`. False when the file cannot be mapped.
  bool whole(platform::MappedFile* mapping, std::span<const std::uint8_t>* out) const;

 private:
  std::span<const std::uint8_t> bytes_;
  std::string path_;
  std::unique_ptr<FileReader> file_;
  std::uint64_t length_ = 0;
};

// What a checked header leaves for OpenImageIO.
struct FallbackInput {
  // Bytes handed over in place of the input (a PSD without its layers and
  // thumbnails); empty: the input as it is.
  std::vector<std::uint8_t> replacement;
  // The composite's first channel past its colours is its transparency (PSD).
  bool merged_alpha = false;
};

// Checks one format's header; false with a sentence when the file is cut
// short, damaged or declares more than an import may decode.
using FallbackCheck = bool (*)(const InputBytes& input, FallbackInput* out, std::string* err);

bool check_psd_header(const InputBytes& input, FallbackInput* out, std::string* err);
bool check_dpx_header(const InputBytes& input, FallbackInput* out, std::string* err);
bool check_cineon_header(const InputBytes& input, FallbackInput* out, std::string* err);
bool check_pnm_header(const InputBytes& input, FallbackInput* out, std::string* err);
// The whole data set is walked and bounded (raster-decode/dicom_structure.h):
// OpenImageIO's DICOM parser recurses into sequences without a bound.
bool check_dicom_header(const InputBytes& input, FallbackInput* out, std::string* err);

}  // namespace photodoc
