/*
 * Lets code that uses libheif leave by any return or exception with its context, handles, images
 * and options released. unique_ptr runs the matching function object on destruction or reset and
 * skips it for an empty owner, so none of them tests for null.
 */
#pragma once

// libheif's objects held by unique_ptr, each freed by its own call.

#include <libheif/heif.h>

#include <memory>

namespace photodoc::heif {

struct ContextDeleter {
  void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleDeleter {
  void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageDeleter {
  void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsDeleter {
  void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};

using Context = std::unique_ptr<heif_context, ContextDeleter>;
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;
using Image = std::unique_ptr<heif_image, ImageDeleter>;
using Options = std::unique_ptr<heif_decoding_options, OptionsDeleter>;

}  // namespace photodoc::heif
