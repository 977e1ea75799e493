/*
 * Loads a font face from a file or from memory and offers it in two forms: a HarfBuzz font for
 * glyph lookup, axes and outlines, and a Cairo face made through FreeType on first request. Both
 * loading functions end in make, which checks the data and sets the starting axis coordinates.
 * Clones share the file data and the HarfBuzz face but get their own font, coordinates and id. A
 * typeface has no size: outlines are cached in one fixed scale and mapped to a size and origin as
 * they are appended.
 */
#include "vector-engine/text/typeface.h"

#include <cairo-ft.h>
#include <hb-ot.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "platform/numbers.h"
#include "platform/set_error.h"

namespace svgscene {

namespace {

// Drawn by loads and clones alike, so a clone with other coordinates or synthetic styles can be
// told apart from its source.
std::atomic<std::uint32_t> next_unique_id{1};

constexpr std::size_t kMaxCachedOutlines = 8192;


// FreeType's library is not safe for concurrent face creation and
// destruction; faces are made and released under this lock. Cairo locks each
// face itself while it draws with it.
struct FreeType {
  std::mutex lock;
  FT_Library library = nullptr;
  bool ready = false;
};

FreeType& freetype() {
  // Not deleted, so release_holder can still take the lock when a Cairo face goes away during
  // program exit.
  static FreeType* instance = [] {
    auto* ft = new FreeType;
    ft->ready = FT_Init_FreeType(&ft->library) == 0;
    return ft;
  }();
  return *instance;
}

// What a Cairo face keeps alive: its FreeType face and the bytes under it.
struct CairoFaceHolder {
  FT_Face face = nullptr;
  hb_blob_t* blob = nullptr;
};

// Cairo tells user data apart by the address of the key; its content plays no part.
const cairo_user_data_key_t kHolderKey{};

// Cairo calls this when its face is destroyed. The FreeType face reads the blob's memory in place,
// so it has to go before the blob reference. The mutex is not recursive: a caller must not hold
// it.
void release_holder(void* data) {
  auto* holder = static_cast<CairoFaceHolder*>(data);
  {
    std::lock_guard<std::mutex> lock(freetype().lock);
    FT_Done_Face(holder->face);
  }
  hb_blob_destroy(holder->blob);
  delete holder;
}

struct OutlineSink {
  PathData* out;
  // Set by lines and curves but not by moves or closes, so an outline of bare moves counts as
  // blank.
  bool any = false;
};

void move_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
  auto* sink = static_cast<OutlineSink*>(data);
  PathSegment s;
  s.kind = SegmentKind::move;
  s.p0 = {x, y};
  sink->out->segments.push_back(s);
}

void line_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
  auto* sink = static_cast<OutlineSink*>(data);
  PathSegment s;
  s.kind = SegmentKind::line;
  s.p0 = {x, y};
  sink->out->segments.push_back(s);
  sink->any = true;
}

void quadratic_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float cx, float cy, float x, float y, void*) {
  auto* sink = static_cast<OutlineSink*>(data);
  PathSegment s;
  s.kind = SegmentKind::quad;
  s.p0 = {cx, cy};
  s.p1 = {x, y};
  sink->out->segments.push_back(s);
  sink->any = true;
}

void cubic_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float c1x, float c1y, float c2x, float c2y, float x,
              float y, void*) {
  auto* sink = static_cast<OutlineSink*>(data);
  PathSegment s;
  s.kind = SegmentKind::cubic;
  s.p0 = {c1x, c1y};
  s.p1 = {c2x, c2y};
  s.p2 = {x, y};
  sink->out->segments.push_back(s);
  sink->any = true;
}

void close_path(hb_draw_funcs_t*, void* data, hb_draw_state_t*, void*) {
  auto* sink = static_cast<OutlineSink*>(data);
  PathSegment s;
  s.kind = SegmentKind::close;
  sink->out->segments.push_back(s);
}

hb_draw_funcs_t* outline_funcs() {
  static hb_draw_funcs_t* funcs = [] {
    hb_draw_funcs_t* f = hb_draw_funcs_create();
    hb_draw_funcs_set_move_to_func(f, move_to, nullptr, nullptr);
    hb_draw_funcs_set_line_to_func(f, line_to, nullptr, nullptr);
    hb_draw_funcs_set_quadratic_to_func(f, quadratic_to, nullptr, nullptr);
    hb_draw_funcs_set_cubic_to_func(f, cubic_to, nullptr, nullptr);
    hb_draw_funcs_set_close_path_func(f, close_path, nullptr, nullptr);
    hb_draw_funcs_make_immutable(f);
    return f;
  }();
  return funcs;
}

}  // namespace

struct Typeface::FileData {
  std::string path;
  std::string bytes;  // the font itself when made from memory
  hb_blob_t* blob = nullptr;

  // A destructor's body runs before the members are destroyed, so the blob goes while `bytes`
  // still exists.
  ~FileData() { hb_blob_destroy(blob); }
};

TypefaceRef Typeface::from_file(const std::string& path, std::uint32_t index, std::string* error) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    platform::set_error(error, "The font file " + path + " cannot be read.");
    return nullptr;
  }
  if (size > kMaxFontFileBytes) {
    platform::set_error(error, "The font file " + path + " is too large to be a font.");
    return nullptr;
  }
  auto file = std::make_shared<FileData>();
  file->path = path;
  file->blob = hb_blob_create_from_file_or_fail(path.c_str());
  if (file->blob == nullptr) {
    platform::set_error(error, "The font file " + path + " cannot be read.");
    return nullptr;
  }
  return make(std::move(file), index, error);
}

TypefaceRef Typeface::from_data(std::string bytes, std::uint32_t index, std::string* error) {
  if (bytes.size() > kMaxFontFileBytes) {
    platform::set_error(error, "The font data is too large to be a font.");
    return nullptr;
  }
  auto file = std::make_shared<FileData>();
  file->bytes = std::move(bytes);
  // HarfBuzz does not copy the data in this mode. The bytes are therefore moved into the FileData
  // first and only then pointed at: a short string keeps its characters inside the object, and
  // their address would change with the move.
  file->blob = hb_blob_create(file->bytes.data(), static_cast<unsigned>(file->bytes.size()), HB_MEMORY_MODE_READONLY,
                              nullptr, nullptr);
  return make(std::move(file), index, error);
}

TypefaceRef Typeface::make(std::shared_ptr<FileData> file, std::uint32_t index, std::string* error) {
  // The low 16 bits pick the face, the high 16 bits a named instance counted from 1. 0x00020001 is
  // face 1 with its second instance, which HarfBuzz numbers 1.
  const unsigned face_index = index & 0xFFFF;
  if (face_index >= hb_face_count(file->blob)) {
    platform::set_error(error, "The font holds no face " + std::to_string(face_index) + ".");
    return nullptr;
  }
  hb_face_t* face = hb_face_create(file->blob, face_index);
  const unsigned upem = hb_face_get_upem(face);
  if (hb_face_get_glyph_count(face) == 0 || upem < 16 || upem > 16384) {
    hb_face_destroy(face);
    platform::set_error(error, "The font data is damaged or not a font.");
    return nullptr;
  }
  std::shared_ptr<Typeface> t(new Typeface);
  t->file_ = std::move(file);
  t->index_ = index;
  t->face_ = face;
  t->upem_ = upem;
  t->unique_id_ = next_unique_id.fetch_add(1);
  t->font_ = hb_font_create(face);
  const int scale = static_cast<int>(upem) * kShapeUnitsPerFontUnit;
  // HarfBuzz now reports kShapeUnitsPerFontUnit steps for each font unit. sibling must set the
  // same scale, because append_glyph_path divides by it.
  hb_font_set_scale(t->font_, scale, scale);

  const unsigned axes = hb_ot_var_get_axis_count(face);
  std::vector<float> coords(axes);
  if (axes > 0) {
    std::vector<hb_ot_var_axis_info_t> infos(axes);
    unsigned n = axes;
    hb_ot_var_get_axis_infos(face, 0, &n, infos.data());
    // These defaults stand when the index names no instance or one the face does not have.
    for (unsigned i = 0; i < n; ++i) coords[i] = infos[i].default_value;
    const unsigned instance = index >> 16;
    if (instance > 0 && instance <= hb_ot_var_get_named_instance_count(face)) {
      unsigned count = axes;
      hb_ot_var_named_instance_get_design_coords(face, instance - 1, &count, coords.data());
    }
  }
  t->set_coordinates(std::move(coords));
  return t;
}

void Typeface::set_coordinates(std::vector<float> coords) {
  coords_ = std::move(coords);
  // A face without axes ends with an empty list and string. Otherwise the coordinates go to the
  // HarfBuzz font and into a text form in axis order, such as wght=700,wdth=85.
  cairo_variations_.clear();
  if (coords_.empty()) return;
  hb_font_set_var_coords_design(font_, coords_.data(), static_cast<unsigned>(coords_.size()));
  const std::vector<VariationAxis> axes = variation_axes();
  for (std::size_t i = 0; i < axes.size() && i < coords_.size(); ++i) {
    if (!cairo_variations_.empty()) cairo_variations_ += ',';
    cairo_variations_ += axis_tag_string(axes[i].tag) + "=" + platform::format_shortest(coords_[i]);
  }
}

Typeface::~Typeface() {
  if (cairo_face_ != nullptr) cairo_font_face_destroy(cairo_face_);
  hb_font_destroy(font_);
  hb_face_destroy(face_);
}

TypefaceRef Typeface::clone_with_variations(const std::vector<FontVariation>& coordinates) const {
  const std::vector<VariationAxis> axes = variation_axes();
  if (axes.empty()) return nullptr;
  // Starts from the current coordinates, so axes that are not named keep theirs. Tags the face
  // lacks are ignored, and when a tag comes twice the later value wins.
  std::vector<float> coords = coords_;
  for (const FontVariation& v : coordinates) {
    for (std::size_t i = 0; i < axes.size(); ++i) {
      if (axes[i].tag == v.tag) coords[i] = v.value;
    }
  }
  std::shared_ptr<Typeface> t = sibling();
  t->set_coordinates(std::move(coords));
  return t;
}

// Leaves the coordinates unset; both callers follow with set_coordinates. The face is shared by
// reference, but the font is made anew because HarfBuzz keeps scale and coordinates on the font.
std::shared_ptr<Typeface> Typeface::sibling() const {
  std::shared_ptr<Typeface> t(new Typeface);
  t->file_ = file_;
  t->index_ = index_;
  t->face_ = hb_face_reference(face_);
  t->upem_ = upem_;
  t->unique_id_ = next_unique_id.fetch_add(1);
  t->font_ = hb_font_create(t->face_);
  const int scale = static_cast<int>(upem_) * kShapeUnitsPerFontUnit;
  hb_font_set_scale(t->font_, scale, scale);
  t->synthetic_bold_ = synthetic_bold_;
  t->synthetic_oblique_ = synthetic_oblique_;
  return t;
}

TypefaceRef Typeface::clone_with_synthetic(bool bold, bool oblique) const {
  std::shared_ptr<Typeface> t = sibling();
  t->set_coordinates(coords_);
  // Replaces the flags that sibling copied, so passing false switches a synthetic style off again.
  t->synthetic_bold_ = bold;
  t->synthetic_oblique_ = oblique;
  return t;
}

std::int32_t Typeface::weight_class() const {
  const std::string os2 = table(make_axis_tag('O', 'S', '/', '2'));
  if (os2.size() < 6) return 400;
  // The weight is stored high byte first: 0x02 0xBC gives 2 * 256 + 188 = 700. A missing or short
  // table and a stored 0 all count as the regular 400.
  const std::int32_t weight = (static_cast<unsigned char>(os2[4]) << 8) | static_cast<unsigned char>(os2[5]);
  return weight > 0 ? weight : 400;
}

bool Typeface::slanted() const {
  const std::string os2 = table(make_axis_tag('O', 'S', '/', '2'));
  if (os2.size() >= 64) {
    // Bit 0 marks italic and bit 9 oblique. The style bits of the head table are asked only when
    // OS/2 is missing or too short to hold this field.
    const unsigned selection = (static_cast<unsigned char>(os2[62]) << 8) | static_cast<unsigned char>(os2[63]);
    return (selection & 0x1) != 0 || (selection & 0x200) != 0;
  }
  const std::string head = table(make_axis_tag('h', 'e', 'a', 'd'));
  return head.size() >= 46 && (static_cast<unsigned char>(head[45]) & 0x2) != 0;
}

const std::string& Typeface::file_path() const { return file_->path; }

std::uint16_t Typeface::glyph_for(char32_t code_point) const {
  hb_codepoint_t glyph = 0;
  // A character the face lacks and a glyph id that does not fit 16 bits both give 0, the missing
  // glyph.
  if (!hb_font_get_nominal_glyph(font_, code_point, &glyph) || glyph > 0xFFFF) return 0;
  return static_cast<std::uint16_t>(glyph);
}

void Typeface::map_glyphs(const char32_t* code_points, std::size_t count, std::uint32_t* glyphs) const {
  static_assert(sizeof(char32_t) == sizeof(hb_codepoint_t) && sizeof(std::uint32_t) == sizeof(hb_codepoint_t));
  std::size_t i = 0;
  while (i < count) {
    // HarfBuzz stops at the first code point the face lacks.
    i += hb_font_get_nominal_glyphs(font_, static_cast<unsigned>(count - i),
                                    reinterpret_cast<const hb_codepoint_t*>(code_points + i), sizeof(char32_t),
                                    reinterpret_cast<hb_codepoint_t*>(glyphs + i), sizeof(std::uint32_t));
    // With five code points of which the third is missing, the first call fills two slots, this
    // line sets the third to 0, and the next call fills the last two.
    if (i < count) glyphs[i++] = 0;
  }
}

std::uint32_t Typeface::glyph_count() const { return hb_face_get_glyph_count(face_); }

std::vector<VariationAxis> Typeface::variation_axes() const {
  const unsigned count = hb_ot_var_get_axis_count(face_);
  std::vector<VariationAxis> out;
  if (count == 0) return out;
  std::vector<hb_ot_var_axis_info_t> infos(count);
  unsigned n = count;
  hb_ot_var_get_axis_infos(face_, 0, &n, infos.data());
  out.reserve(n);
  for (unsigned i = 0; i < n; ++i) {
    const hb_ot_var_axis_info_t& a = infos[i];
    out.push_back({a.tag, a.min_value, a.default_value, a.max_value, (a.flags & HB_OT_VAR_AXIS_FLAG_HIDDEN) != 0});
  }
  return out;
}

bool Typeface::find_axis(AxisTag tag, VariationAxis* axis, double* coordinate) const {
  hb_ot_var_axis_info_t info{};
  if (!hb_ot_var_find_axis_info(face_, tag, &info)) return false;
  *axis = {info.tag, info.min_value, info.default_value, info.max_value, (info.flags & HB_OT_VAR_AXIS_FLAG_HIDDEN) != 0};
  if (coordinate != nullptr) {
    *coordinate = info.axis_index < coords_.size() ? coords_[info.axis_index] : info.default_value;
  }
  return true;
}

std::string Typeface::table(AxisTag tag) const {
  hb_blob_t* blob = hb_face_reference_table(face_, tag);
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob, &length);
  std::string out = data != nullptr ? std::string(data, length) : std::string();
  hb_blob_destroy(blob);
  return out;
}

bool Typeface::append_glyph_path(std::uint16_t glyph, double size, Point origin, PathData* out) const {
  std::shared_ptr<const PathData> outline;
  {
    // The lock covers the cache but not the reading of an outline, so two threads may read the
    // same glyph at once; emplace then keeps the one stored first. Outlines are held by shared
    // pointer, so one in use outlives a clearing of the cache by another thread.
    std::lock_guard<std::mutex> lock(outlines_lock_);
    if (auto it = outlines_.find(glyph); it != outlines_.end()) outline = it->second;
  }
  if (!outline) {
    auto read = std::make_shared<PathData>();
    OutlineSink sink{read.get()};
    hb_font_get_glyph_shape(font_, glyph, outline_funcs(), &sink);
    // A glyph that draws nothing, such as a space, is cached empty, and later calls return false
    // without asking HarfBuzz again.
    if (!sink.any) read->segments.clear();
    outline = read;
    std::lock_guard<std::mutex> lock(outlines_lock_);
    // A face with many glyphs in use (CJK text) starts over rather than grow
    // without end.
    if (outlines_.size() >= kMaxCachedOutlines) outlines_.clear();
    outlines_.emplace(glyph, outline);
  }
  if (outline->segments.empty()) return false;
  // The factor undoes the font's scale: in a face of 1000 units per em at size 20, a point 500
  // font units up lands 10 above the origin.
  const double s = size / (static_cast<double>(upem_) * kShapeUnitsPerFontUnit);
  // The lean of a synthetic oblique, as other renderers draw one (about 12°).
  const double lean = synthetic_oblique_ ? kSyntheticLean : 0;
  const int strikes = synthetic_bold_ ? 2 : 1;
  // Grown geometrically: a line of text appends glyph after glyph, and an
  // exact reserve each time would copy the whole outline again per glyph.
  const std::size_t need = out->segments.size() + outline->segments.size() * strikes;
  // With room for 100 segments and a need of 110, this reserves 200.
  if (need > out->segments.capacity()) out->segments.reserve(std::max(need, 2 * out->segments.capacity()));
  for (int strike = 0; strike < strikes; ++strike) {
    // The second strike overlaps the first: under the non-zero rule the two
    // fill as their union, stems widened and counters narrowed.
    const double dx = strike * size * kSyntheticBoldOffset;
    // Font outlines have y up and the result has y down, hence the subtraction. The lean shifts x
    // in proportion to the height, so points on the baseline stay where they are.
    const auto map = [&](Point p) { return Point{origin.x + dx + (p.x + p.y * lean) * s, origin.y - p.y * s}; };
    for (PathSegment seg : outline->segments) {
      if (seg.kind != SegmentKind::close) seg.p0 = map(seg.p0);
      if (seg.kind == SegmentKind::quad || seg.kind == SegmentKind::cubic) seg.p1 = map(seg.p1);
      if (seg.kind == SegmentKind::cubic) seg.p2 = map(seg.p2);
      out->segments.push_back(seg);
    }
  }
  return true;
}

cairo_font_face_t* Typeface::cairo_face() const {
  // A failed attempt returns normally and so counts as done: later calls do not try again.
  std::call_once(cairo_once_, [this] {
    FreeType& ft = freetype();
    unsigned length = 0;
    const char* data = hb_blob_get_data(file_->blob, &length);
    FT_Face face = nullptr;
    {
      // The lock ends with this block, before release_holder can run below and take it itself.
      // FreeType reads the index in the same two halves as make does, so it is passed whole.
      std::lock_guard<std::mutex> lock(ft.lock);
      if (!ft.ready || data == nullptr ||
          FT_New_Memory_Face(ft.library, reinterpret_cast<const FT_Byte*>(data), static_cast<FT_Long>(length),
                             static_cast<FT_Long>(index_), &face) != 0) {
        return;
      }
      if (!coords_.empty() && FT_HAS_MULTIPLE_MASTERS(face)) {
        std::vector<FT_Fixed> fixed(coords_.size());
        // FreeType takes coordinates as 16.16 fixed point: 1.5 becomes 98304.
        for (std::size_t i = 0; i < coords_.size(); ++i) fixed[i] = static_cast<FT_Fixed>(std::lround(coords_[i] * 65536.0));
        FT_Set_Var_Design_Coordinates(face, static_cast<FT_UInt>(fixed.size()), fixed.data());
      }
    }
    cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
    auto* holder = new CairoFaceHolder{face, hb_blob_reference(file_->blob)};
    // Cairo does not own the FreeType face it is given, so the holder is attached to release it
    // with the Cairo face. On failure nothing is attached, and the holder is released by hand,
    // after the Cairo face that refers to it.
    if (cairo_font_face_status(cf) != CAIRO_STATUS_SUCCESS ||
        cairo_font_face_set_user_data(cf, &kHolderKey, holder, release_holder) != CAIRO_STATUS_SUCCESS) {
      cairo_font_face_destroy(cf);
      release_holder(holder);
      return;
    }
    cairo_face_ = cf;
  });
  return cairo_face_;
}

}  // namespace svgscene
