/*
 * Gives pictures from encoded bytes, a file or raw pixels the same scaling and JPEG settings, by
 * passing one shared spec to the SkiaBridge encoders. The size calculation takes its limit from
 * that spec too, so a change there keeps it in step with the encoding.
 */
#include "Brenlow/models/ai/ai_attachment_images.h"

namespace brenlow::ai {

const skiabridge::ScaledJPEGSpec& attachment_picture_spec() {
  static const skiabridge::ScaledJPEGSpec spec{1024, 0.85, std::uint64_t(1) << 30};
  return spec;
}

// Only the longer-side limit is handed on, so the size can be asked for without any picture data.
std::optional<std::pair<std::int32_t, std::int32_t>> attachment_scaled_size(double width, double height) {
  return skiabridge::scaled_picture_size(width, height, attachment_picture_spec().long_side);
}

std::optional<WexoAIAttachmentPicture> make_attachment_picture(std::span<const std::uint8_t> bytes,
                                                               std::string_view name, std::string* error) {
  return skiabridge::scaled_jpeg(bytes, name, attachment_picture_spec(), error);
}

std::optional<WexoAIAttachmentPicture> make_attachment_picture_from_file(const std::string& path, std::string* error) {
  return skiabridge::scaled_jpeg_from_file(path, attachment_picture_spec(), error);
}

std::optional<WexoAIAttachmentPicture> make_attachment_picture_from_rgba(const std::uint8_t* rgba, std::int32_t width,
                                                                         std::int32_t height, std::string* error) {
  return skiabridge::scaled_jpeg_from_rgba(rgba, width, height, attachment_picture_spec(), error);
}

}  // namespace brenlow::ai
