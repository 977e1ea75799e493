/*
 * Writes a mesh's displacement and freeze fields as little-endian bytes and reads them back,
 * directly or as base64 text. Writing first finds the smallest rectangle that holds the non-zero
 * nodes, so untouched areas take no space, then emits the header and that rectangle's values.
 * Reading checks the header before allocating, fills a zeroed local mesh and hands it over only
 * when complete. The text functions wrap these two steps.
 */
#include "raster-engine/kernels/liquify_mesh_file.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>

#include "platform/base64.h"
#include "raster-engine/compositor/set_error.h"

namespace photodoc {

// Shifting the value rather than copying its memory gives the same bytes on any machine:
// 0x01020304 is appended as 04, 03, 02, 01.
void append_u32_le(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
}

}  // namespace photodoc

namespace photodoc::liquify {

namespace {

constexpr std::uint32_t kSignature = 0x4D51564Bu;  // "KVQM"

std::uint32_t u32_at(const std::uint8_t* p) {
  // Each byte is widened to unsigned before its shift; as a promoted int, a top byte of 128 or
  // more shifted by 24 would run into the sign bit.
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::int32_t i32_at(const std::uint8_t* p) { return static_cast<std::int32_t>(u32_at(p)); }

// The finite test has to come first, because clamp only compares and would hand a NaN back
// unchanged. Infinities also become 0, not the nearest limit.
float clean(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f; }

}  // namespace

std::vector<std::uint8_t> mesh_to_file(const Mesh& m) {
  std::vector<std::uint8_t> out;
  // An invalid mesh gives an empty result, which mesh_to_base64 passes on as empty text.
  if (!mesh_valid(m)) return out;
  const bool has_freeze = mesh_has_freeze(m);
  // The rectangle starts inside out, so the first non-zero node sets all four edges, and x1 still
  // at -1 after the scan means there was none. Non-zero nodes in columns 3 and 7 give x0 = 3, x1 =
  // 7 and w = 5.
  std::int32_t x0 = m.fieldW, y0 = m.fieldH, x1 = -1, y1 = -1;
  for (std::int32_t j = 0; j < m.fieldH; ++j) {
    for (std::int32_t i = 0; i < m.fieldW; ++i) {
      const std::size_t k = static_cast<std::size_t>(j) * static_cast<std::size_t>(m.fieldW) + static_cast<std::size_t>(i);
      if (m.dx[k] == 0 && m.dy[k] == 0 && m.freeze[k] == 0) continue;
      x0 = std::min(x0, i);
      y0 = std::min(y0, j);
      x1 = std::max(x1, i);
      y1 = std::max(y1, j);
    }
  }
  std::int32_t w = 0, h = 0;
  if (x1 < 0) {
    x0 = y0 = 0;
  } else {
    w = x1 - x0 + 1;
    h = y1 - y0 + 1;
  }
  const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  out.reserve(kMeshHeaderBytes + 4 * n * (has_freeze ? 3 : 2));
  // Eleven values of four bytes fill exactly kMeshHeaderBytes. The reader fetches them by fixed
  // offsets, so order and number must change in both places together.
  for (const std::int32_t v : {static_cast<std::int32_t>(kSignature), 1, m.cols, m.rows, m.fieldW, m.fieldH, x0, y0, w,
                               h, has_freeze ? 1 : 0})
    append_u32_le(out, static_cast<std::uint32_t>(v));
  const auto block = [&](const std::vector<float>& a) {
    for (std::int32_t j = 0; j < h; ++j)
      for (std::int32_t i = 0; i < w; ++i)
        append_u32_le(out, std::bit_cast<std::uint32_t>(a[static_cast<std::size_t>(y0 + j) * static_cast<std::size_t>(m.fieldW) +
                                                          static_cast<std::size_t>(x0 + i)]));
  };
  block(m.dx);
  block(m.dy);
  if (has_freeze) block(m.freeze);
  return out;
}

bool mesh_from_file(const std::uint8_t* bytes, std::size_t length, Mesh* mesh, std::string* error) {
  if (mesh == nullptr) return false;
  if (bytes == nullptr || length < kMeshHeaderBytes) return refuse(error, "liquify: not a mesh file (too short)");
  if (u32_at(bytes) != kSignature) return refuse(error, "liquify: not a mesh file (bad signature)");
  if (u32_at(bytes + 4) != 1) return refuse(error, "liquify: unsupported mesh file version");
  const std::int32_t cols = i32_at(bytes + 8), rows = i32_at(bytes + 12);
  const std::int32_t fw = i32_at(bytes + 16), fh = i32_at(bytes + 20);
  if (cols < 1 || cols > kMaxPlaneSide || rows < 1 || rows > kMaxPlaneSide || fw < 1 || fw > cols || fh < 1 || fh > rows)
    return refuse(error, "liquify: the mesh file's sizes are not a mesh");
  if (static_cast<std::int64_t>(fw) * fh > kMaxNodes)
    return refuse(error, "liquify: the mesh file's grid is larger than a mesh can be");
  // Held in 64 bits so that x0 + w and y0 + h cannot wrap and slip past the bounds check.
  const std::int64_t x0 = i32_at(bytes + 24), y0 = i32_at(bytes + 28), w = i32_at(bytes + 32), h = i32_at(bytes + 36);
  if (x0 < 0 || y0 < 0 || w < 0 || h < 0 || x0 + w > fw || y0 + h > fh)
    return refuse(error, "liquify: the mesh file's stored rectangle is outside its grid");
  const bool has_freeze = (u32_at(bytes + 40) & 1u) != 0;
  const std::uint64_t n = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
  // Only a shortfall is refused; extra bytes at the end are ignored. A 5 x 2 rectangle with freeze
  // needs 44 + 4 * 10 * 3 = 164 bytes.
  if (length < kMeshHeaderBytes + 4 * n * (has_freeze ? 3 : 2)) return refuse(error, "liquify: the mesh file is truncated");
  Mesh made;
  made.cols = cols;
  made.rows = rows;
  made.fieldW = fw;
  made.fieldH = fh;
  const std::size_t nodes = static_cast<std::size_t>(fw) * static_cast<std::size_t>(fh);
  try {
    // Zeroing the whole grid supplies the nodes outside the stored rectangle, and the freeze field
    // when the file has none.
    made.dx.assign(nodes, 0.0f);
    made.dy.assign(nodes, 0.0f);
    made.freeze.assign(nodes, 0.0f);
  } catch (const std::bad_alloc&) {
    return refuse(error, "liquify: could not allocate the mesh");
  }
  const auto block = [&](std::size_t index, std::vector<float>& a, float lo, float hi) {
    // The source bytes run on without gaps, while the target index jumps to the rectangle's place
    // in each grid row.
    const std::uint8_t* p = bytes + kMeshHeaderBytes + 4 * n * index;
    for (std::int64_t j = 0; j < h; ++j)
      for (std::int64_t i = 0; i < w; ++i, p += 4)
        a[static_cast<std::size_t>((y0 + j) * fw + x0 + i)] = clean(std::bit_cast<float>(u32_at(p)), lo, hi);
  };
  block(0, made.dx, -kMaxDisplacement, kMaxDisplacement);
  block(1, made.dy, -kMaxDisplacement, kMaxDisplacement);
  if (has_freeze) block(2, made.freeze, 0.0f, 1.0f);
  *mesh = std::move(made);
  return true;
}

std::string base64_encode(const std::uint8_t* bytes, std::size_t length) {
  if (bytes == nullptr || length == 0) return {};
  return platform::base64_encode(std::string_view(reinterpret_cast<const char*>(bytes), length));
}

bool base64_decode(const std::string& text, std::vector<std::uint8_t>* bytes) {
  if (bytes == nullptr) return false;
  bytes->clear();
  std::string out;
  // Without a "=" find returns npos, and substr then keeps the whole text.
  const bool ok = platform::base64_decode_wrapped(std::string_view(text).substr(0, text.find('=')), &out);
  if (!ok) {
    bytes->clear();
    return false;
  }
  bytes->assign(out.begin(), out.end());
  return true;
}

std::string mesh_to_base64(const Mesh& m) {
  const std::vector<std::uint8_t> file = mesh_to_file(m);
  return base64_encode(file.data(), file.size());
}

}  // namespace photodoc::liquify

namespace photodoc::filters {

bool liquify_mesh_from_base64(const std::string& text, liquify::Mesh* mesh, std::string* error) {
  // Read from the decoded text itself: a whole-picture mesh is tens of megabytes.
  std::string bytes;
  if (!platform::base64_decode_wrapped(std::string_view(text).substr(0, text.find('=')), &bytes))
    return refuse(error, "liquify: the mesh argument is not base64");
  return liquify::mesh_from_file(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), mesh, error);
}

}  // namespace photodoc::filters
