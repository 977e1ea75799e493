#pragma once

// The CMYK profile of a raster document: the process-wide built-in profile
// generated from the press model, or one parsed from the ICC bytes a document
// embeds. Converts CMYK planes (ink inverted: 255 or 65535 is no ink) to RGB.
// Immutable once made, apart from a lazily built lookup table; shared by
// every band of a conversion.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "raster-colour/press_model.h"

namespace photodoc::color {

struct CmykProfileCore;

class CmykProfile {
 public:
  enum Kind : std::uint8_t { kBuiltin = 0, kEmbedded = 1 };

  // The shared profile for a document's embedded ICC bytes (may be empty):
  // the built-in one for empty, built-in or unusable bytes. Never null.
  static std::shared_ptr<const CmykProfile> for_document(const std::vector<std::uint8_t>& icc);

  ~CmykProfile();
  CmykProfile(const CmykProfile&) = delete;
  CmykProfile& operator=(const CmykProfile&) = delete;

  Kind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  const std::vector<std::uint8_t>& icc() const { return icc_; }
  const CmykProfileCore& core() const { return *core_; }

  // Rows of n pixels from four CMYK planes to three sRGB planes. A null
  // plane or n < 1 writes nothing. `to_rgb_row_u8` is exact (through the
  // colour-management library for embedded profiles); `_fast` goes through
  // a 17⁴ table and is meant for display.
  void to_rgb_row_u8(const std::uint8_t* c, const std::uint8_t* m, const std::uint8_t* y, const std::uint8_t* k,
                     std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, int n) const;
  void to_rgb_row_u8_fast(const std::uint8_t* c, const std::uint8_t* m, const std::uint8_t* y,
                          const std::uint8_t* k, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, int n) const;
  void to_rgb_row_u16(const std::uint16_t* c, const std::uint16_t* m, const std::uint16_t* y,
                      const std::uint16_t* k, std::uint16_t* r, std::uint16_t* g, std::uint16_t* b, int n) const;

  // One colour: ink fractions 0 (none) .. 1 (full) to linear-light RGB in sRGB
  // primaries (D50-adapted). False, with rgb zeroed, when the library fails.
  bool to_linear_rgb(const double cmyk[4], double rgb[3]) const;

  // The press model of the built-in kind; null for embedded profiles.
  const PressModel* press_model() const;

 private:
  friend std::unique_ptr<CmykProfile> make_builtin_cmyk_profile(const PressModel& model,
                                                                std::vector<std::uint8_t> icc);
  friend std::unique_ptr<CmykProfile> parse_embedded_cmyk_profile(const std::vector<std::uint8_t>& icc);

  CmykProfile(Kind kind, std::string name, std::vector<std::uint8_t> icc);

  Kind kind_;
  std::string name_;
  std::vector<std::uint8_t> icc_;
  std::unique_ptr<CmykProfileCore> core_;
};

// As `CmykProfile::to_rgb_row_u8`, the profile last; null means the built-in.
void cmyk_to_rgb_row_u8(const std::uint8_t* c, const std::uint8_t* m, const std::uint8_t* y, const std::uint8_t* k,
                        std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, int n, const CmykProfile* profile);

}  // namespace photodoc::color
