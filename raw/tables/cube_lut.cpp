// 3D lookup tables from .cube files, packed into the atlas the develop
// program reads, with a cache by path and file time.

#include <sys/stat.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>

#include "platform/numbers.h"
#include "raw/image/pixel_math.h"
#include "raw/raw_engine.h"

namespace korvi::raw {

namespace {

constexpr long kMaxLutFileBytes = 64L << 20;

// A failed read is stored too, with n 0 and a null atlas, so a bad file is not parsed again until
// its time changes.
struct CubeCacheEntry {
  long long mtime = 0;
  int n = 0;
  HeskImageRef atlas;
};

struct CubeCache {
  std::mutex mutex;
  std::map<std::string, CubeCacheEntry> entries;
};

// The cache is allocated once and not deleted, so no destructor runs at exit while another thread
// may still use it.
CubeCache& cube_cache() {
  static CubeCache* cache = new CubeCache();
  return *cache;
}

// A file that cannot be examined gets time 0, which then serves as its cache time like any other.
long long modification_time(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_mtime) : 0;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Three numbers separated by white space at the start of the line.
bool read_triple(std::string_view line, float out[3]) {
  const char* p = line.data();
  const char* end = p + line.size();
  for (int k = 0; k < 3; ++k) {
    while (p < end && (is_blank(*p) || *p == '\r')) ++p;
    double v = 0;
    const char* next = platform::parse_double_prefix(p, end, &v);
    if (!next) return false;
    // The first two numbers need a separator after them, so "1,2,3" fails at the first comma. The
    // third may be followed by anything, which lets a trailing remark pass.
    if (k < 2 && next < end && !is_blank(*next) && *next != '\r') return false;
    out[k] = float(v);
    p = next;
  }
  return true;
}

}  // namespace

// Fails on an empty file as well as on one above kMaxLutFileBytes. A failed ftell gives -1, which
// the size > 0 test also catches.
bool HeskReadWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes) {
  if (path.empty() || !bytes) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bool ok = false;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    const long size = std::ftell(f);
    if (size > 0 && size <= korvi::raw::kMaxLutFileBytes && std::fseek(f, 0, SEEK_SET) == 0) {
      bytes->resize(std::size_t(size));
      ok = std::fread(bytes->data(), 1, bytes->size(), f) == bytes->size();
    }
  }
  std::fclose(f);
  return ok;
}

// Parses line by line and returns null, with *n_out left at 0, unless a size of 2 to 256 and a
// full table were found.
HeskImageRef HeskReadCubeLUT(const std::string& path, int* n_out) {
  if (n_out) *n_out = 0;
  std::vector<std::uint8_t> bytes;
  if (!HeskReadWholeFile(path, &bytes)) return nullptr;
  bytes.push_back('\n');
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  int n = 0;
  std::vector<float> rows;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    while (!line.empty() && korvi::raw::is_blank(line.front())) line.remove_prefix(1);
    if (line.empty() || line.front() == '#') continue;
    if (line.rfind("LUT_3D_SIZE ", 0) == 0) {
      long long size = 0;
      std::string_view digits = line.substr(12);
      while (!digits.empty() && korvi::raw::is_blank(digits.front())) digits.remove_prefix(1);
      std::size_t k = 0;
      while (k < digits.size() && digits[k] >= '0' && digits[k] <= '9') ++k;
      if (k == 0 || !platform::parse_int(digits.substr(0, k), &size) || size < 2 || size > 256) return nullptr;
      n = int(size);
      // A second size line starts the table again, so rows of two sizes cannot mix.
      rows.clear();
      // Room for the table, but never more than the file can hold (a row
      // takes at least six bytes).
      rows.reserve(std::min(std::size_t(n) * n * n, text.size() / 6) * 3);
      continue;
    }
    if (line.rfind("LUT_1D_SIZE", 0) == 0) return nullptr;
    if (line.rfind("TITLE", 0) == 0 || line.rfind("DOMAIN_MIN", 0) == 0 || line.rfind("DOMAIN_MAX", 0) == 0) continue;
    float v[3];
    // Lines that do not begin with three numbers are skipped, not treated as errors.
    if (!korvi::raw::read_triple(line, v)) continue;
    // Rows ahead of the size line are dropped, and so are rows beyond a full table. Too few rows
    // are refused after the loop.
    if (n > 0 && rows.size() < std::size_t(n) * n * n * 3) rows.insert(rows.end(), v, v + 3);
  }
  if (n < 2 || rows.size() != std::size_t(n) * n * n * 3) return nullptr;
  std::shared_ptr<HeskImage> atlas = HeskImage::allocate(n * n, n);
  if (!atlas) return nullptr;
  // Red fastest, then green, then blue; node (r, g, b) at texel (b·N + r, g).
  std::size_t i = 0;
  for (int b = 0; b < n; ++b)
    for (int g = 0; g < n; ++g)
      for (int r = 0; r < n; ++r, i += 3) {
        // With n = 33, node (r 1, g 2, b 3) lies in row 2 at texel 3 * 33 + 1 = 100, which is 400
        // half floats into the row. The loop below writes three of the four channels.
        std::uint16_t* p = atlas->mutable_row(g) + (std::size_t(b) * n + std::size_t(r)) * 4;
        for (int k = 0; k < 3; ++k) p[k] = korvi::raw::float_to_half(rows[i + std::size_t(k)]);
      }
  if (n_out) *n_out = n;
  return atlas;
}

HeskImageRef HeskLoadCubeLUT(const std::string& path, int* n_out) {
  korvi::raw::CubeCache& cache = korvi::raw::cube_cache();
  // The time is taken before the read. If the file is replaced meanwhile with a later time, the
  // entry keeps the older one and the next call reads again.
  const long long mtime = korvi::raw::modification_time(path);
  {
    std::lock_guard lock(cache.mutex);
    const auto it = cache.entries.find(path);
    if (it != cache.entries.end() && it->second.mtime == mtime) {
      if (n_out) *n_out = it->second.n;
      return it->second.atlas;
    }
  }
  int n = 0;
  HeskImageRef atlas = HeskReadCubeLUT(path, &n);
  // The lock is not held while parsing, so a slow file does not block other lookups. Two threads
  // may parse the same path at once; the later one replaces the entry.
  std::lock_guard lock(cache.mutex);
  cache.entries[path] = korvi::raw::CubeCacheEntry{mtime, n, atlas};
  if (n_out) *n_out = n;
  return atlas;
}

// Looks for "ACEScct" on the first "# Input:" line within the first 4096 bytes. Gives 3 when it is
// there and -1 otherwise, also when the file cannot be read.
int HeskSniffLUTDomain(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (!HeskReadWholeFile(path, &bytes)) return -1;
  const std::string_view head(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 4096));
  const std::size_t at = head.find("# Input:");
  if (at == std::string_view::npos) return -1;
  const std::size_t end = head.find('\n', at);
  const std::string_view rest = head.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
  return rest.find("ACEScct") != std::string_view::npos ? 3 : -1;
}

}  // namespace korvi::raw
