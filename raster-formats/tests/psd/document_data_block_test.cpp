// The Photoshop document data block of layered TIFF files.

#include <gtest/gtest.h>

#include <cstring>

#include "raster-formats/psd/document_data_block.h"

namespace {

using phototiff::Bytes;

// The text is 35 characters long, so with its NUL the tagged blocks begin at offset 36, a multiple
// of four.
const char kText[] = "Adobe Photoshop Document Data Block";

// Padding is measured from the start of the whole buffer, not of each block: 36 + 12 + 5 = 53
// grows to 56. Without the NUL the same payload ends at 52 and gets none.
Bytes block_of(const std::vector<std::pair<std::string, Bytes>>& tagged, bool big, bool with_nul = true) {
  Bytes b(kText, kText + 35);
  if (with_nul) b.push_back(0);
  for (const auto& [key, data] : tagged) {
    const std::string sig = key == "Lr16" ? "8B64" : "8BIM";
    for (const std::string& code : {sig, key}) {
      // In little-endian files the four-character codes are reversed along with the numbers, so
      // "Layr" is stored as "ryaL".
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(code[static_cast<std::size_t>(big ? i : 3 - i)]));
    }
    const auto n = static_cast<std::uint32_t>(data.size());
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(n >> (big ? 24 - 8 * i : 8 * i)));
    b.insert(b.end(), data.begin(), data.end());
    while (b.size() % 4 != 0) b.push_back(0);
  }
  return b;
}

TEST(DocumentDataBlock, the_writer_wraps_the_payload_in_one_padded_block) {
  const Bytes payload(10, 7);
  const Bytes block = phototiff::write_document_data_block(payload, 8);
  // 36 for the text and NUL, 12 for the tagged header, 10 of payload and 2 of padding. The length
  // field checked below stays at 10, because padding is not counted.
  ASSERT_EQ(block.size(), 60u);
  EXPECT_EQ(std::memcmp(block.data(), kText, 35), 0);
  EXPECT_EQ(block[35], 0);
  EXPECT_EQ(Bytes(block.begin() + 36, block.begin() + 44), (Bytes{'8', 'B', 'I', 'M', 'L', 'a', 'y', 'r'}));
  EXPECT_EQ(Bytes(block.begin() + 44, block.begin() + 48), (Bytes{0, 0, 0, 10}));
  EXPECT_EQ(block[58], 0);
  // Only depth 16 changes the key; 32 is written under "Layr" as 8 is.
  for (int depth : {16, 32}) {
    const Bytes b = phototiff::write_document_data_block(payload, depth);
    EXPECT_EQ(std::string(b.begin() + 40, b.begin() + 44), depth == 16 ? "Lr16" : "Layr");
  }
}

TEST(DocumentDataBlock, the_reader_finds_the_layer_block_in_either_byte_order) {
  struct Case {
    const char* name;
    Bytes block;
    bool big;
    const char* verdict;
    int depth;
    std::size_t size;
  };
  const Bytes payload = {1, 2, 3, 4, 5};
  Bytes long_claim = block_of({{"Layr", payload}}, true);
  long_claim[47] = 100;  // claims 100 bytes, 8 are there
  // A length past the end is cut to what is there, so the long claim yields the 5 payload bytes
  // and their 3 padding bytes. An Lr32 block is passed over when a usable one follows, and is
  // reported only when none does.
  const Case cases[] = {
      {"plain", block_of({{"Layr", payload}}, true), true, "ok", 8, 5},
      {"no NUL after the text", block_of({{"Layr", payload}}, true, false), true, "ok", 8, 5},
      {"another block first", block_of({{"Patt", Bytes(7, 9)}, {"Lr16", payload}}, true), true, "ok", 16, 5},
      {"little-endian", block_of({{"Layr", payload}}, false), false, "ok", 8, 5},
      {"little-endian read as big", block_of({{"Layr", payload}}, false), true,
       "no Layr/Lr16 block in the PSD document data", 8, 0},
      {"32-bit only", block_of({{"Lr32", payload}}, true), true, "unsupported PSD feature: 32-bit layer data (Lr32)", 8, 0},
      {"32-bit then 16-bit", block_of({{"Lr32", payload}, {"Lr16", payload}}, true), true, "ok", 16, 5},
      {"wrong text", Bytes(40, 'x'), true, "not a PSD Document Data Block", 8, 0},
      {"length past the end", long_claim, true, "ok", 8, 8},
  };
  for (const Case& c : cases) {
    Bytes out;
    std::string error;
    // Starts at 0, a value no case expects, so the 8 seen after a failure must have been set by
    // the reader.
    int depth = 0;
    const bool ok =
        phototiff::read_document_data_block(c.block.data(), c.block.size(), c.big, out, &error, &depth);
    EXPECT_EQ(ok ? "ok" : error, c.verdict) << c.name;
    EXPECT_EQ(depth, c.depth) << c.name;
    EXPECT_EQ(out.size(), c.size) << c.name;
  }
}

}  // namespace
