#pragma once

// The plain-C face of the OpenImageIO plug-in, which the program loads only
// when a file needs it: OpenImageIO pulls hundreds of shared libraries into
// a process.

#include <stddef.h>

extern "C" {

// Receives the image's shape before any pixel; answers the buffer to fill
// (rows packed: width * channels * bits / 8 bytes each), or null to stop.
struct KorviOiioSink {
  void* user;
  unsigned char* (*begin)(void* user, int width, int height, int channels, int bits, int alpha, int premultiplied,
                          int linear, const unsigned char* icc, size_t icc_size);
};

// Both answer 1 on success; on failure 0 with a sentence in `message`.
typedef int (*KorviOiioCountFn)(const char* path, int* count, char* message, size_t message_size);
typedef int (*KorviOiioReadFn)(const char* path, KorviOiioSink* sink, char* message, size_t message_size);

#define KORVI_OIIO_COUNT_SYMBOL "korvi_quick_action_oiio_count"
#define KORVI_OIIO_READ_SYMBOL "korvi_quick_action_oiio_read"
#define KORVI_OIIO_PLUGIN_FILE "korvi-quick-action-oiio.so"
}
