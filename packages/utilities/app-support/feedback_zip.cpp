#include "packages/utilities/app-support/feedback_zip.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace utilities {

namespace {

constexpr std::uint16_t kVersion = 20;
constexpr std::uint16_t kMadeByUnix = (3 << 8) | 20;
constexpr std::uint16_t kUtf8Name = 0x0800;
constexpr std::uint32_t kRegularFile0644 = 0x81A40000u;
constexpr std::uint64_t kMaxBytes = 0xFFFFFFEFu;
constexpr std::size_t kMaxNameBytes = 65535;

void put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

std::uint32_t crc32(std::string_view bytes) {
  uLong crc = ::crc32(0L, Z_NULL, 0);
  const auto* p = reinterpret_cast<const Bytef*>(bytes.data());
  std::size_t left = bytes.size();
  // zlib takes lengths as uInt; feed large inputs in pieces.
  while (left > 0) {
    const uInt piece = static_cast<uInt>(std::min<std::size_t>(left, 1u << 30));
    crc = ::crc32(crc, p, piece);
    p += piece;
    left -= piece;
  }
  return static_cast<std::uint32_t>(crc);
}

std::optional<std::string> deflateRaw(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > std::numeric_limits<uInt>::max()) return std::nullopt;
  z_stream stream{};
  // windowBits -15: raw DEFLATE, no zlib header or trailer.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return std::nullopt;
  std::string out(bytes.size() + bytes.size() / 2 + 128, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size(), std::numeric_limits<uInt>::max()));
  // One call: output that does not fit the buffer is a failure, not a loop.
  const int status = deflate(&stream, Z_FINISH);
  const std::size_t produced = stream.total_out;
  deflateEnd(&stream);
  if (status != Z_STREAM_END || produced == 0) return std::nullopt;
  out.resize(produced);
  return out;
}

std::uint32_t dosDateTime(const std::tm& local) {
  const int year = std::clamp(local.tm_year + 1900, 1980, 2107);
  const auto time = static_cast<std::uint32_t>(local.tm_hour * 2048 + local.tm_min * 32 + local.tm_sec / 2);
  const auto date = static_cast<std::uint32_t>((year - 1980) * 512 + (local.tm_mon + 1) * 32 + local.tm_mday);
  return (date << 16) | (time & 0xFFFF);
}

std::uint32_t dosDateTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) {
    local = std::tm{};
    local.tm_year = 80;
    local.tm_mday = 1;
  }
  return dosDateTime(local);
}

std::optional<std::string> makeSingleEntryZip(std::string_view name, std::string_view bytes) {
  if (bytes.size() > kMaxBytes) return std::nullopt;
  if (name.empty() || name.size() > kMaxNameBytes) return std::nullopt;

  const std::uint32_t crc = crc32(bytes);
  std::optional<std::string> deflated = deflateRaw(bytes);
  const bool use_deflate = deflated && !deflated->empty() && deflated->size() < bytes.size();
  const std::string_view data = use_deflate ? std::string_view(*deflated) : bytes;
  const std::uint16_t method = use_deflate ? 8 : 0;
  const std::uint32_t stamp = dosDateTimeNow();
  const auto time = static_cast<std::uint16_t>(stamp & 0xFFFF);
  const auto date = static_cast<std::uint16_t>(stamp >> 16);
  const auto name_length = static_cast<std::uint16_t>(name.size());
  const auto compressed = static_cast<std::uint32_t>(data.size());
  const auto uncompressed = static_cast<std::uint32_t>(bytes.size());

  // The central directory offset is a 32-bit field; an archive whose
  // directory would start beyond it cannot be written in this format.
  const std::uint64_t directory_offset = 30 + std::uint64_t(name.size()) + data.size();
  if (directory_offset > 0xFFFFFFFFu) return std::nullopt;

  std::string out;
  out.reserve(static_cast<std::size_t>(directory_offset) + 46 + name.size() + 22);
  // The fields both headers share, from "version needed" to "extra length".
  const auto put_entry = [&] {
    put16(out, kVersion);
    put16(out, kUtf8Name);
    put16(out, method);
    put16(out, time);
    put16(out, date);
    put32(out, crc);
    put32(out, compressed);
    put32(out, uncompressed);
    put16(out, name_length);
    put16(out, 0);  // extra
  };
  put32(out, 0x04034B50u);
  put_entry();
  out.append(name);
  out.append(data);

  const std::size_t central_start = out.size();
  put32(out, 0x02014B50u);
  // Made by Unix (3): the attributes below are a Unix mode, and Debian's
  // unzip honours the UTF-8 flag only for archives made on such a host.
  put16(out, kMadeByUnix);
  put_entry();
  put16(out, 0);  // comment
  put16(out, 0);  // disk
  put16(out, 0);  // internal attributes
  put32(out, kRegularFile0644);
  put32(out, 0);  // local header offset
  out.append(name);
  const auto central_size = static_cast<std::uint32_t>(out.size() - central_start);

  put32(out, 0x06054B50u);
  put16(out, 0);
  put16(out, 0);
  put16(out, 1);
  put16(out, 1);
  put32(out, central_size);
  put32(out, static_cast<std::uint32_t>(central_start));
  put16(out, 0);
  return out;
}

}  // namespace utilities
