/*
 * Keeps one received file as a shared mapping: adopt makes it, span reads it, and view and bytes
 * both go through span.
 */
#include "Brenlow/models/nuvra/WexoNuvraDownload.h"

#include <system_error>

#include "platform/mapped_file.h"

namespace brenlow::nuvra {

bool WexoNuvraDownload::adopt(const std::filesystem::path& path, const std::filesystem::path& folder,
                              std::string* error) {
  auto file = std::make_shared<platform::MappedFile>();
  const bool mapped = file->open(path.string(), error);
  std::error_code ignored;
  // Only after the open, which still needs the path; a failed removal does not fail the adoption.
  std::filesystem::remove_all(folder, ignored);
  // An earlier mapping stays in place when the new one fails.
  if (!mapped) return false;
  file_ = std::move(file);
  return true;
}

std::size_t WexoNuvraDownload::size() const { return file_ ? file_->size() : 0; }

std::span<const std::uint8_t> WexoNuvraDownload::span() const {
  // Nothing adopted gives an empty span.
  if (!file_ || !file_->data()) return {};
  return {file_->data(), file_->size()};
}

std::string_view WexoNuvraDownload::view() const {
  const std::span<const std::uint8_t> bytes = span();
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string WexoNuvraDownload::bytes() const {
  std::string copy(view());
  if (file_) file_->release(0, file_->size());
  return copy;
}

}  // namespace brenlow::nuvra
