// The zip reader and writer: round trips, archives from Python's zipfile
// (ZIP64 included), and the checks that stand between a hostile archive and
// an allocation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "raster-decode/decode_limits.h"
#include "raster-formats/tests/allocation_meter.h"
#include "raster-formats/tests/layered_fixtures.h"
#include "raster-formats/zip/zip_reader.h"
#include "raster-formats/zip/zip_writer.h"

namespace {

using fixtures::Bytes;

Bytes sample(std::size_t size, int seed) {
  Bytes out(size);
  for (std::size_t k = 0; k < size; ++k) out[k] = static_cast<std::uint8_t>((k * 131 + seed) % 251 % (seed + 3));
  return out;
}

TEST(ZipArchive, written_archives_read_back_and_pass_unzip) {
  photodoc::ZipWriter writer;
  writer.timestamp = 1700000000;
  const std::vector<std::pair<std::string, Bytes>> items = {
      {"mimetype", Bytes{'a', 'b'}}, {"data/one.bin", sample(100000, 1)}, {"empty", {}}, {"two", sample(9, 200)}};
  for (std::size_t k = 0; k < items.size(); ++k) {
    ASSERT_TRUE(writer.add(items[k].first, items[k].second.data(), items[k].second.size(), k != 0));
  }
  Bytes archive;
  ASSERT_TRUE(writer.finish(&archive));
  EXPECT_EQ(photodoc::zip_first_mimetype(archive.data(), archive.size()), "ab");
  photodoc::ZipReader reader;
  std::string error;
  ASSERT_TRUE(reader.open(archive.data(), archive.size(), &error)) << error;
  ASSERT_EQ(reader.entries().size(), items.size());
  // Out of order, and one entry twice.
  for (std::size_t k : {3u, 1u, 0u, 2u, 1u}) {
    Bytes out;
    ASSERT_TRUE(reader.extract(items[k].first, &out, &error)) << error;
    EXPECT_EQ(out, items[k].second) << items[k].first;
  }
  EXPECT_FALSE(reader.extract("absent", nullptr, &error));
  if (korvi::testing::program_on_path("unzip")) {
    korvi::testing::TempDir dir;
    fixtures::write(dir / "a.zip", archive);
    EXPECT_TRUE(korvi::testing::run_program({"unzip", "-t", "-q", (dir / "a.zip").string()}, {}, &error)) << error;
  }
}

TEST(ZipArchive, python_archives_read_including_zip64) {
  std::string why;
  const Bytes big = sample(70000, 7);
  const Bytes archive = fixtures::python_zip({{"big", big}, {"stored", big, false}}, &why);
  if (archive.empty()) GTEST_SKIP() << why;
  photodoc::ZipReader reader;
  std::string error;
  ASSERT_TRUE(reader.open(archive.data(), archive.size(), &error)) << error;
  Bytes out;
  ASSERT_TRUE(reader.extract("big", &out, &error)) << error;
  EXPECT_EQ(out, big);
  ASSERT_TRUE(reader.extract("stored", &out, &error)) << error;
  EXPECT_EQ(out, big);

  // Python writes ZIP64 records when asked; force them on a small archive.
  korvi::testing::TempDir dir;
  fixtures::write(dir / "big", big);
  if (!korvi::testing::run_program({"/usr/bin/python3", "-c",
                                    "import sys, zipfile\n"
                                    "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                    "    with z.open('big', 'w', force_zip64=True) as f:\n"
                                    "        f.write(open(sys.argv[2], 'rb').read())\n",
                                    (dir / "z64.zip").string(), (dir / "big").string()},
                                   {}, &error)) {
    FAIL() << "python zipfile could not write a ZIP64 archive: " << error;
  }
  const Bytes z64 = fixtures::read(dir / "z64.zip");
  photodoc::ZipReader reader64;
  ASSERT_TRUE(reader64.open(z64.data(), z64.size(), &error)) << error;
  ASSERT_TRUE(reader64.extract("big", &out, &error)) << error;
  EXPECT_EQ(out, big);
}

TEST(ZipArchive, bombs_and_damage_fail_before_allocating) {
  // Four megabytes of zeros deflate to a few kilobytes: the true ratio is
  // allowed, a declared size beyond what the bytes can hold is not.
  photodoc::ZipWriter writer;
  const Bytes zeros(4 << 20, 0);
  ASSERT_TRUE(writer.add_deflated("zeros", zeros.data(), zeros.size()));
  Bytes archive;
  ASSERT_TRUE(writer.finish(&archive));
  photodoc::ZipReader reader;
  std::string error;
  ASSERT_TRUE(reader.open(archive.data(), archive.size(), &error));
  Bytes out;
  {
    photodoc::ImportScope scope;
    EXPECT_TRUE(reader.extract("zeros", &out, &error)) << error;
  }
  // The sizes in both headers raised to 3.9 GB.
  Bytes lying = archive;
  for (std::size_t at = 0; at + 4 <= lying.size(); ++at) {
    if (std::memcmp(lying.data() + at, "PK\x03\x04", 4) == 0) std::fill_n(lying.begin() + at + 22, 4, 0xE8);
    if (std::memcmp(lying.data() + at, "PK\x01\x02", 4) == 0) std::fill_n(lying.begin() + at + 24, 4, 0xE8);
  }
  photodoc::ZipReader liar;
  ASSERT_TRUE(liar.open(lying.data(), lying.size(), &error)) << error;
  EXPECT_FALSE(liar.extract("zeros", &out, &error));
  EXPECT_EQ(error.rfind("zip: ", 0), 0u) << error;
  EXPECT_TRUE(out.empty());
  // A CRC that does not match, and archives cut short.
  Bytes bad_crc = archive;
  bad_crc[14] ^= 0xFF;
  photodoc::ZipReader crc_reader;
  if (crc_reader.open(bad_crc.data(), bad_crc.size(), &error)) {
    EXPECT_FALSE(crc_reader.extract("zeros", &out, &error));
  }
  for (std::size_t cut = 0; cut < archive.size(); cut += archive.size() / 13 + 1) {
    photodoc::ZipReader cut_reader;
    if (cut_reader.open(archive.data(), cut, &error)) {
      EXPECT_FALSE(cut_reader.extract("zeros", &out, &error)) << cut;
    } else {
      EXPECT_EQ(error.rfind("zip: ", 0), 0u) << error;
    }
  }
}

// A directory may claim any size its archive's bytes could inflate to: the
// reader allocates for the bytes that really arrive, and a bound the caller
// sets is kept before anything is inflated.
TEST(ZipArchive, a_claimed_size_costs_only_the_bytes_that_arrive) {
  if (!fixtures::AllocationMeter::available()) GTEST_SKIP() << "allocations are counted under AddressSanitizer only";
  // 1.1 MB that do not deflate: an archive large enough to hold 1 GB of zeros.
  const Bytes noise = sample(1100000, 250);
  photodoc::ZipWriter writer;
  ASSERT_TRUE(writer.add_stored("noise", noise.data(), noise.size()));
  Bytes archive;
  ASSERT_TRUE(writer.finish(&archive));
  for (std::size_t at = 0; at + 4 <= archive.size(); ++at) {
    const std::uint8_t gigabyte[4] = {0, 0, 0, 0x40};
    if (std::memcmp(archive.data() + at, "PK\x03\x04", 4) == 0) std::copy_n(gigabyte, 4, archive.begin() + at + 22);
    if (std::memcmp(archive.data() + at, "PK\x01\x02", 4) == 0) std::copy_n(gigabyte, 4, archive.begin() + at + 24);
  }
  photodoc::ZipReader reader;
  std::string error;
  ASSERT_TRUE(reader.open(archive.data(), archive.size(), &error)) << error;
  ASSERT_EQ(reader.entry_size("noise"), std::uint64_t(1) << 30);
  Bytes out;
  {
    fixtures::AllocationMeter meter;
    EXPECT_FALSE(reader.extract("noise", &out, &error));
    EXPECT_LT(meter.peak_bytes(), std::size_t(16) << 20);
  }
  EXPECT_EQ(error.rfind("zip: entry 'noise'", 0), 0u) << error;
  EXPECT_TRUE(out.empty());

  // The true size read, then refused under a bound the caller sets.
  photodoc::ZipWriter honest_writer;
  ASSERT_TRUE(honest_writer.add_deflated("noise", noise.data(), noise.size()));
  Bytes honest;
  ASSERT_TRUE(honest_writer.finish(&honest));
  photodoc::ZipReader honest_reader;
  ASSERT_TRUE(honest_reader.open(honest.data(), honest.size(), &error)) << error;
  ASSERT_TRUE(honest_reader.extract("noise", &out, &error)) << error;
  EXPECT_EQ(out, noise);
  EXPECT_FALSE(honest_reader.extract("noise", &out, &error, noise.size() - 1));
  EXPECT_EQ(error, "zip: entry 'noise' too large");
  EXPECT_TRUE(honest_reader.extract("noise", &out, &error, noise.size())) << error;
}

}  // namespace
