#pragma once

// DPX (SMPTE 268M, version 2.0) and Cineon (version 4.5) files from 16-bit
// gray or RGB samples: a 2048-byte big-endian header, then the rows at 8,
// 10 (filled words, method A), 12 or 16 bits. The log option labels the file
// as printing density; the code values stay those of the samples.

#include <cstdint>
#include <string>
#include <vector>

namespace photodoc {

struct FilmWriteOptions {
  std::int32_t bits = 10;  // 8, 10, 12 or 16
  std::uint8_t log = 0;
  std::string creator;
  std::string file_name;
};

// Bytes of one row of `samples` samples at `bits`.
std::uint64_t film_row_bytes(std::int64_t samples, std::int32_t bits);

bool check_film_write(const std::uint16_t* samples, std::uint32_t width, std::int32_t height, std::int32_t channels,
                      const FilmWriteOptions& options, const char* name, std::string* error);
bool encode_film_body(const std::uint16_t* samples, std::uint32_t width, std::int32_t height, std::int32_t channels,
                      std::int32_t bits, const char* name, std::vector<std::uint8_t>& out, std::uint64_t* row_bytes,
                      std::string* error);

// Samples: 16-bit, interleaved, top row first, no padding.
bool write_dpx(const std::uint16_t* samples, std::uint32_t width, std::int32_t height, std::int32_t channels,
               const FilmWriteOptions& options, std::vector<std::uint8_t>& out, std::string* error);
bool write_cineon(const std::uint16_t* samples, std::uint32_t width, std::int32_t height, std::int32_t channels,
                  const FilmWriteOptions& options, std::vector<std::uint8_t>& out, std::string* error);

}  // namespace photodoc
