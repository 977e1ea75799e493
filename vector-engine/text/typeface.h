#pragma once

// One face of a font file, possibly at a point of its variation space: the
// HarfBuzz font that shapes with it and gives its outlines, and the Cairo
// font face (through FreeType) that draws it. A typeface never changes once
// made; it is shared by fonts, shaped runs and caches, and every operation is
// safe from any thread.

#include <cairo.h>
#include <hb.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "vector-engine/geometry/path_data.h"
#include "vector-engine/text/font_values.h"
#include "vector-engine/text/text_font.h"

namespace svgscene {

class Typeface;
using TypefaceRef = std::shared_ptr<const Typeface>;

// The synthetic styles' geometry, in ems: an oblique leans each point by
// this much of its height, a bold strikes the outline a second time this far
// along the line.
inline constexpr double kSyntheticLean = 0.2;
inline constexpr double kSyntheticBoldOffset = 0.04;

// Larger font files are refused before they are read.
inline constexpr std::size_t kMaxFontFileBytes = std::size_t(256) << 20;

// HarfBuzz works at this many units per font unit, so that positions keep
// 1/64 of a font unit.
inline constexpr int kShapeUnitsPerFontUnit = 64;

class Typeface {
 public:
  // Face `index` of a font file; the upper 16 bits of `index` name a named
  // instance (counted from 1) of a variable font, as fontconfig reports it.
  // Null, with a sentence, when the file cannot be read, is too large, or
  // holds no such face.
  static TypefaceRef from_file(const std::string& path, std::uint32_t index, std::string* error = nullptr);
  // The same from font bytes in memory.
  static TypefaceRef from_data(std::string bytes, std::uint32_t index, std::string* error = nullptr);

  ~Typeface();
  Typeface(const Typeface&) = delete;
  Typeface& operator=(const Typeface&) = delete;

  // The same face at these coordinates; axes not named keep this typeface's
  // coordinates, tags the face has no axis for are ignored, synthetic styles
  // stay. Null when the face has no variation axes.
  TypefaceRef clone_with_variations(const std::vector<FontVariation>& coordinates) const;

  // The same face drawn with synthetic styles, for a family that has no
  // bold or no italic face of its own: bold strikes each outline twice, a
  // little apart; oblique leans it. Advances do not change.
  TypefaceRef clone_with_synthetic(bool bold, bool oblique) const;
  bool synthetic_bold() const { return synthetic_bold_; }
  bool synthetic_oblique() const { return synthetic_oblique_; }
  // The face's own weight class (OS/2, 400 without one) and whether it is an
  // italic or oblique face.
  std::int32_t weight_class() const;
  bool slanted() const;

  // Distinct for every typeface made in the process.
  std::uint32_t unique_id() const { return unique_id_; }
  // Empty for a typeface made from bytes.
  const std::string& file_path() const;
  // The index the typeface was made from, named instance included.
  std::uint32_t face_index() const { return index_; }
  unsigned units_per_em() const { return upem_; }

  // The nominal glyph of a code point; 0 when the face has none.
  std::uint16_t glyph_for(char32_t code_point) const;
  std::uint32_t glyph_count() const;
  // The nominal glyphs of `count` code points at once (0 where the face has
  // none): the fast form of glyph_for for whole texts.
  void map_glyphs(const char32_t* code_points, std::size_t count, std::uint32_t* glyphs) const;

  std::vector<VariationAxis> variation_axes() const;
  // The axis of that tag and this face's coordinate on it, without listing
  // them all; false when the face has none.
  bool find_axis(AxisTag tag, VariationAxis* axis, double* coordinate = nullptr) const;
  // One coordinate per axis, in axis order; empty without axes.
  const std::vector<float>& coordinates() const { return coords_; }

  // A copy of the table's bytes; empty when the face has none.
  std::string table(AxisTag tag) const;

  // At kShapeUnitsPerFontUnit × units_per_em units to the em, with this
  // typeface's coordinates.
  hb_font_t* hb_font() const { return font_; }

  // Appends the glyph's outline at `size` pixels to the em, y down, moved to
  // `origin`. False, nothing appended, when the glyph has no outline.
  bool append_glyph_path(std::uint16_t glyph, double size, Point origin, PathData* out) const;

  // The Cairo face, made on first use; null when FreeType cannot read the
  // face. Owned by the typeface. It draws the face without its synthetic
  // styles: the font's matrix leans it (Font::select_into) and a second
  // strike bolds it, so that a PDF embeds the font itself and its advances.
  cairo_font_face_t* cairo_face() const;
  // The coordinates as Cairo's variation text ("wght=500,wdth=80"); empty
  // without axes.
  const std::string& cairo_variations() const { return cairo_variations_; }

 private:
  struct FileData;
  Typeface() = default;
  static TypefaceRef make(std::shared_ptr<FileData> file, std::uint32_t index, std::string* error);
  void set_coordinates(std::vector<float> coords);
  // A new face over the same file and index, with its own font and id, this
  // one's synthetic styles and no coordinates set yet.
  std::shared_ptr<Typeface> sibling() const;

  std::shared_ptr<FileData> file_;
  std::uint32_t index_ = 0;  // face index with the named instance in the upper bits
  hb_face_t* face_ = nullptr;
  hb_font_t* font_ = nullptr;
  unsigned upem_ = 1000;
  std::uint32_t unique_id_ = 0;
  std::vector<float> coords_;
  std::string cairo_variations_;
  bool synthetic_bold_ = false;
  bool synthetic_oblique_ = false;
  mutable std::once_flag cairo_once_;
  mutable cairo_font_face_t* cairo_face_ = nullptr;
  // Outlines read so far, in HarfBuzz units with y up; an empty path for a
  // glyph without one.
  mutable std::mutex outlines_lock_;
  mutable std::unordered_map<std::uint16_t, std::shared_ptr<const PathData>> outlines_;
};

}  // namespace svgscene
