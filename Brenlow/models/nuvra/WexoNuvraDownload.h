#pragma once

// A file the image server sent, received into a private temporary file and
// mapped read-only; the file itself is gone once the mapping is made, so
// nothing is left behind and its pages come back from the mapping on demand
// instead of sitting in the heap. Copies share the one mapping.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace platform {
class MappedFile;
}

namespace brenlow::nuvra {

class WexoNuvraDownload {
 public:
  WexoNuvraDownload() = default;
  // Maps `path` and removes it with its folder `folder` whatever happens;
  // false with a sentence when it cannot be mapped.
  bool adopt(const std::filesystem::path& path, const std::filesystem::path& folder, std::string* error);

  std::size_t size() const;
  std::span<const std::uint8_t> span() const;
  std::string_view view() const;
  // A heap copy for the readers that take text; the mapped pages it read
  // are handed back.
  std::string bytes() const;

 private:
  std::shared_ptr<const platform::MappedFile> file_;
};

}  // namespace brenlow::nuvra
