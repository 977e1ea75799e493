/*
 * Checks the saved form of a liquify mesh at byte level, and its base64 wrapping. The file is a
 * 44-byte header followed by float blocks for dx, dy and optionally freeze, covering only a stored
 * rectangle of the grid. Writer tests read fields back by offset; reader tests assemble files by
 * hand with header() and append_float(), including ones the writer would not produce. A refused
 * file must leave the caller's mesh as it was.
 */
#include "raster-engine/kernels/liquify_mesh_file.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "raster-engine/kernels/liquify_mesh.h"
#include "raster-engine/tests/liquify_meshes.h"

namespace photodoc::liquify {
namespace {

// Little-endian read: the loop starts at the highest byte and shifts, so bytes 1E 00 00 00 give
// 30.
std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = v << 8 | b[at + static_cast<std::size_t>(k)];
  return v;
}

// Writes the signature and then the given fields. A full header needs ten: version, cols, rows,
// fieldW, fieldH, then the rectangle's x0, y0, width and height, then flags. That is 4 + 10 * 4 =
// 44 bytes. Field k, counted from 0, lies at offset 4 + 4k. The constant's low byte goes first, so
// the file begins with "KVQM".
std::vector<std::uint8_t> header(std::vector<std::int32_t> fields) {
  std::vector<std::uint8_t> out;
  append_u32_le(out, 0x4D51564Bu);
  for (const std::int32_t f : fields) append_u32_le(out, static_cast<std::uint32_t>(f));
  return out;
}

// Stores the float's bit pattern, so NaN and infinity can be written too.
void append_float(std::vector<std::uint8_t>& out, float v) { append_u32_le(out, std::bit_cast<std::uint32_t>(v)); }

TEST(LiquifyMeshFile, the_writer_stores_only_the_changed_rectangle) {
  const Mesh plain = testing::identity_mesh(30, 20);
  const std::vector<std::uint8_t> empty = mesh_to_file(plain);
  ASSERT_EQ(empty.size(), 44u);
  EXPECT_EQ(std::string(empty.begin(), empty.begin() + 4), "KVQM");
  EXPECT_EQ(u32(empty, 4), 1u);
  EXPECT_EQ(u32(empty, 8), 30u);
  // An identity mesh has an empty stored rectangle, so the header is the whole file.
  EXPECT_EQ(u32(empty, 32), 0u);
  EXPECT_EQ(u32(empty, 40), 0u);
  Mesh back;
  ASSERT_TRUE(mesh_from_file(empty.data(), empty.size(), &back, nullptr));
  EXPECT_EQ(back.cols, 30);
  EXPECT_EQ(back.fieldH, 20);
  EXPECT_TRUE(mesh_is_identity(back));

  Mesh one = testing::identity_mesh(30, 20);
  // Node column 5, row 7. A change in dy alone still stores both blocks: 44 + 4 for dx + 4 for dy
  // = 52 bytes, with dy at offset 48.
  one.dy[7 * 30 + 5] = 2.5f;
  std::vector<std::uint8_t> bytes = mesh_to_file(one);
  ASSERT_EQ(bytes.size(), 52u);
  EXPECT_EQ(u32(bytes, 24), 5u);
  EXPECT_EQ(u32(bytes, 28), 7u);
  EXPECT_EQ(u32(bytes, 32), 1u);
  EXPECT_EQ(u32(bytes, 36), 1u);
  EXPECT_EQ(std::bit_cast<float>(u32(bytes, 48)), 2.5f);
  one.freeze[7 * 30 + 5] = 0.5f;
  bytes = mesh_to_file(one);
  EXPECT_EQ(bytes.size(), 56u);  // 44 + 3 blocks of one float
  // Bit 0 of the flags says that a freeze block follows.
  EXPECT_EQ(u32(bytes, 40), 1u);

  Mesh invalid = one;
  // An array that no longer matches the grid makes the mesh invalid, and both writers answer with
  // an empty result.
  invalid.freeze.clear();
  EXPECT_TRUE(mesh_to_file(invalid).empty());
  EXPECT_TRUE(mesh_to_base64(invalid).empty());
}

TEST(LiquifyMeshFile, hostile_and_broken_files_are_refused_and_the_mesh_kept) {
  // An 8 x 8 mesh with a 2 x 1 rectangle at (1, 1). Complete data is 2 dx + 2 dy = 4 floats, or 6
  // with freeze, so 3 and 5 values below are each one float short.
  const auto stored = [](std::int32_t flags, int values) {
    std::vector<std::uint8_t> b = header({1, 8, 8, 8, 8, 1, 1, 2, 1, flags});
    for (int k = 0; k < values; ++k) append_float(b, 1);
    return b;
  };
  std::vector<std::uint8_t> bad_signature = stored(0, 4);
  bad_signature[0] = 'X';
  std::vector<std::uint8_t> version2 = stored(0, 4);
  version2[4] = 2;
  // The sizes probe the limits: 2001 * 2000 = 4002000 is just over four million nodes, and a
  // rectangle at x0 4 of width 5 ends at 9 in a grid of 8. The huge grid and the huge rectangle
  // must be refused from the header alone, since their products do not fit 32 bits.
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"43 bytes", std::vector<std::uint8_t>(43, 0), "liquify: not a mesh file (too short)"},
      {"bad signature", bad_signature, "liquify: not a mesh file (bad signature)"},
      {"version 2", version2, "liquify: unsupported mesh file version"},
      {"zero cols", header({1, 0, 8, 1, 1, 0, 0, 0, 0, 0}), "liquify: the mesh file's sizes are not a mesh"},
      {"grid wider than plane", header({1, 8, 8, 9, 8, 0, 0, 0, 0, 0}), "liquify: the mesh file's sizes are not a mesh"},
      {"plane too wide", header({1, 30721, 8, 8, 8, 0, 0, 0, 0, 0}), "liquify: the mesh file's sizes are not a mesh"},
      {"huge grid, 44 bytes", header({1, 30720, 30720, 30720, 30720, 0, 0, 30720, 30720, 1}),
       "liquify: the mesh file's grid is larger than a mesh can be"},
      {"just above four million nodes", header({1, 2001, 2000, 2001, 2000, 0, 0, 0, 0, 0}),
       "liquify: the mesh file's grid is larger than a mesh can be"},
      {"negative x0", header({1, 8, 8, 8, 8, -1, 0, 1, 1, 0}),
       "liquify: the mesh file's stored rectangle is outside its grid"},
      {"rect past the grid", header({1, 8, 8, 8, 8, 4, 0, 5, 1, 0}),
       "liquify: the mesh file's stored rectangle is outside its grid"},
      {"huge rect", header({1, 8, 8, 8, 8, 0, 0, 0x7fffffff, 0x7fffffff, 0}),
       "liquify: the mesh file's stored rectangle is outside its grid"},
      {"truncated dy", stored(0, 3), "liquify: the mesh file is truncated"},
      {"truncated freeze", stored(1, 5), "liquify: the mesh file is truncated"},
  };
  for (const Case& c : cases) {
    // A small mesh with one marked node, to show that a refusal changes neither its size nor its
    // values.
    Mesh kept = testing::identity_mesh(3, 3);
    kept.dx[4] = 9;
    std::string error;
    EXPECT_FALSE(mesh_from_file(c.bytes.data(), c.bytes.size(), &kept, &error)) << c.name;
    EXPECT_EQ(error, c.message) << c.name;
    EXPECT_EQ(kept.cols, 3) << c.name;
    EXPECT_EQ(kept.dx[4], 9) << c.name;
  }
  std::string error;
  // A null mesh with a null-free byte buffer must fail without a crash, and so must null data,
  // whatever length is claimed.
  EXPECT_FALSE(mesh_from_file(cases[1].bytes.data(), cases[1].bytes.size(), nullptr, &error));
  Mesh m;
  EXPECT_FALSE(mesh_from_file(nullptr, 100, &m, &error));
  EXPECT_EQ(error, "liquify: not a mesh file (too short)");
}

TEST(LiquifyMeshFile, values_are_cleaned_and_flags_read_by_bit_zero) {
  for (const std::int32_t flags : {0, 1, 2, 3}) {
    // The rectangle starts at (1, 2) and is 3 x 1 in a 4 x 4 grid, so its nodes are 2 * 4 + 1 = 9,
    // 10 and 11. The freeze values are appended even when bit 0 is clear; they then count as
    // trailing bytes.
    std::vector<std::uint8_t> b = header({1, 4, 4, 4, 4, 1, 2, 3, 1, flags});
    for (const float v : {5000.0f, std::numeric_limits<float>::quiet_NaN(), -2.5f}) append_float(b, v);
    for (const float v : {-std::numeric_limits<float>::infinity(), 1.0f, -7000.0f}) append_float(b, v);
    for (const float v : {1.5f, -0.5f, 0.25f}) append_float(b, v);
    Mesh m;
    std::string error;
    ASSERT_TRUE(mesh_from_file(b.data(), b.size(), &m, &error)) << error;
    // 5000 is limited to 1023, NaN becomes 0 and -2.5 is kept. Nodes outside the rectangle are 0.
    EXPECT_EQ(m.dx, (std::vector<float>{0, 0, 0, 0, 0, 0, 0, 0, 0, 1023, 0, -2.5f, 0, 0, 0, 0}));
    // Infinity becomes 0 rather than the limit, unlike the finite -7000, which becomes -1023.
    EXPECT_EQ(m.dy[9], 0);
    EXPECT_EQ(m.dy[11], -1023);
    const bool freeze = (flags & 1) != 0;
    // Freeze is limited to 0..1: 1.5 becomes 1 and -0.5 becomes 0.
    EXPECT_EQ(m.freeze[9], freeze ? 1.0f : 0.0f) << flags;
    EXPECT_EQ(m.freeze[10], 0.0f);
    EXPECT_EQ(m.freeze[11], freeze ? 0.25f : 0.0f);
  }
  // Four million nodes exactly is a mesh; bytes past the blocks are ignored.
  std::vector<std::uint8_t> big = header({1, 2000, 2000, 2000, 2000, 0, 0, 0, 0, 0});
  big.resize(60, 0xEE);
  Mesh m;
  ASSERT_TRUE(mesh_from_file(big.data(), big.size(), &m, nullptr));
  EXPECT_EQ(m.dx.size(), 4000000u);
}

TEST(LiquifyMeshFile, base64_round_trips_and_refuses_foreign_characters) {
  struct Case {
    std::string bytes, text;
  } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}};
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> raw(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(base64_encode(raw.data(), raw.size()), c.text);
    // Starts non-empty, so the decoder has to replace the old content, even for the empty text.
    std::vector<std::uint8_t> back{1, 2};
    EXPECT_TRUE(base64_decode(c.text, &back));
    EXPECT_EQ(back, raw);
  }
  std::vector<std::uint8_t> out;
  EXPECT_TRUE(base64_decode("Zm9v\r\n Ym\tE", &out));  // broken lines, no padding
  EXPECT_EQ(std::string(out.begin(), out.end()), "fooba");
  EXPECT_TRUE(base64_decode("Zg==Zm9v", &out));  // the first "=" ends the text
  EXPECT_EQ(std::string(out.begin(), out.end()), "f");
  // "-" belongs to the URL-safe base64 alphabet, which is not accepted.
  EXPECT_FALSE(base64_decode("Zm-9", &out));

  Mesh m = testing::identity_mesh(50, 40);
  // The values are small multiples of 0.125 within the limits, with freeze at 0, 0.5 or 1. The
  // reader's cleaning leaves them alone, so the round trip can be compared exactly.
  for (std::size_t k = 0; k < m.dx.size(); k += 7) {
    m.dx[k] = static_cast<float>(k % 13) - 6.5f;
    m.dy[k] = static_cast<float>(k % 5) * 0.125f;
    m.freeze[k] = (k % 3) * 0.5f;
  }
  std::string text = mesh_to_base64(m);
  // Breaks the text after every 76 characters; the step is 77 because each inserted newline shifts
  // the rest by one.
  for (std::size_t at = 76; at < text.size(); at += 77) text.insert(at, "\n");
  Mesh back;
  std::string error;
  ASSERT_TRUE(filters::liquify_mesh_from_base64(text, &back, &error)) << error;
  EXPECT_EQ(back.cols, 50);
  EXPECT_EQ(back.dx, m.dx);
  EXPECT_EQ(back.dy, m.dy);
  EXPECT_EQ(back.freeze, m.freeze);

  EXPECT_FALSE(filters::liquify_mesh_from_base64("-" + text, &back, &error));
  EXPECT_EQ(error, "liquify: the mesh argument is not base64");
  // One character carries only 6 bits, not a whole byte. It passes as base64 and is refused as too
  // short a file.
  EXPECT_FALSE(filters::liquify_mesh_from_base64("S", &back, &error));
  EXPECT_EQ(error, "liquify: not a mesh file (too short)");
  // Neither failure touched the mesh decoded before.
  EXPECT_EQ(back.dx, m.dx);
}

}  // namespace
}  // namespace photodoc::liquify
