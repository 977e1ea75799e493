// The aspect a Fujifilm RAF header records: a table of headers made here,
// each with the record the crop presets read, and the damaged ones that
// must give no aspect.
#include "raw/decode/camera_metadata.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace {

// Writes big-endian at a given place and grows the buffer if needed; put16 appends instead.
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (24 - 8 * i));
}

void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.push_back(std::uint8_t(v >> 8));
  b.push_back(std::uint8_t(v));
}

// size is written as the record's byte length without being checked against data, so a case can
// state what it likes. Two words make 4 bytes.
struct Record {
  std::uint16_t tag, size;
  std::vector<std::uint16_t> data;
};

// A RAF head: the signature, the directory's offset and length at 92 and
// 96, and the directory at 120.
std::vector<std::uint8_t> raf(const std::vector<Record>& records, std::uint32_t declared = 0, bool sign = true,
                              std::uint32_t offset = 120) {
  // The directory is appended right behind these 120 bytes, whatever offset says. Passing 100
  // therefore points back into the zeroed head.
  std::vector<std::uint8_t> b(120, 0);
  const std::string magic = sign ? "FUJIFILMCCD-RAW " : "FUJIFILMCCD-RAX ";
  std::copy(magic.begin(), magic.end(), b.begin());
  std::vector<std::uint8_t> dir;
  put32(dir, 0, std::uint32_t(records.size()));
  for (const Record& r : records) {
    put16(dir, r.tag);
    put16(dir, r.size);
    for (std::uint16_t v : r.data) put16(dir, v);
  }
  put32(b, 92, offset);
  // A declared length of 0 means the directory's true length.
  put32(b, 96, declared ? declared : std::uint32_t(dir.size()));
  b.insert(b.end(), dir.begin(), dir.end());
  return b;
}

TEST(CameraFileRafAspect, reads_the_sensor_aspect_record_and_refuses_what_is_off) {
  korvi::testing::TempDir dir;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    float aspect;
  };
  // The record's words are height and then width, so {4000, 6000} expects 6000 / 4000 = 1.5.
  // Refusals expect 0. A length of 3 cannot hold even the four-byte record count, whereas an
  // overlong one still gives the aspect. The limit of 5 is inclusive: 500 / 100 passes and 600 /
  // 100 does not.
  const Case cases[] = {
      {"a 3:2 record after another", raf({{0x100, 4, {4000, 6000}}, {0x115, 4, {4000, 6000}}}), 1.5f},
      {"a portrait record", raf({{0x115, 4, {6000, 4000}}}), 4000.0f / 6000.0f},
      {"a zero height", raf({{0x115, 4, {0, 6000}}}), 0},
      {"a zero width", raf({{0x115, 4, {4000, 0}}}), 0},
      {"a ratio above 5", raf({{0x115, 4, {100, 600}}}), 0},
      {"a ratio of exactly 5", raf({{0x115, 4, {100, 500}}}), 5.0f},
      {"a record of another size", raf({{0x115, 6, {4000, 6000, 1}}}), 0},
      {"no aspect record", raf({{0x100, 4, {4000, 6000}}}), 0},
      {"not a RAF", raf({{0x115, 4, {4000, 6000}}}, 0, false), 0},
      {"a directory inside the head", raf({{0x115, 4, {4000, 6000}}}, 0, true, 100), 0},
      {"a directory length of 3", raf({{0x115, 4, {4000, 6000}}}, 3), 0},
      {"a directory longer than the file", raf({{0x115, 4, {4000, 6000}}}, 4096), 1.5f},
      {"a head cut short", std::vector<std::uint8_t>(60, 'F'), 0},
  };
  for (const Case& c : cases) {
    const std::string path = (dir / "shot.raf").string();
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before it is read. The next case overwrites the same path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()),
                                                std::streamsize(c.bytes.size()));
    EXPECT_FLOAT_EQ(korvi::raw::camera_file_raf_aspect(path), c.aspect) << c.name;
  }
  // A file that cannot be opened gives the same 0 as a damaged header.
  EXPECT_EQ(korvi::raw::camera_file_raf_aspect((dir / "missing.raf").string()), 0.0f);
}

}  // namespace
