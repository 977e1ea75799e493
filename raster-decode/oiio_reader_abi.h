#pragma once

// The plain-C face of the OpenImageIO module (readers, and the writers of
// the formats without a codec of their own). The decoder opens the
// module only when a file of a format it routes there comes: OpenImageIO
// pulls a few hundred shared libraries into a process.

#include <stddef.h>

extern "C" {

// One image of an opened file, as the reader saw its header.
struct KorviOiioImage {
  int width;
  int height;
  int channels;
  int alpha_channel;  // -1 when none
  int depth;          // 1 for flat images
  int bits;           // per sample: 8, 16 or 32
  int is_float;
  int unassociated_alpha;
  int orientation;  // 0 when the file names none
  double x_resolution;  // 0 when the file names none
  double y_resolution;
  char resolution_unit[16];  // "in", "cm", "none", ...
  char color_space[32];      // the reader's colour space name; "" when none
  const unsigned char* icc;  // owned by the reader; null when none
  size_t icc_size;
};

enum KorviOiioStatus {
  KORVI_OIIO_OK = 0,
  KORVI_OIIO_FAILED = 1,      // `message` says why, in the reader's words
  KORVI_OIIO_NO_MEMORY = 2,
  KORVI_OIIO_NO_READER = 3,   // OpenImageIO has no reader of that name
  KORVI_OIIO_NEEDS_FILE = 4,  // the reader takes files only: hand it a path
};

enum KorviOiioSampleType { KORVI_OIIO_UINT8 = 0, KORVI_OIIO_UINT16 = 1, KORVI_OIIO_FLOAT = 2, KORVI_OIIO_HALF = 3 };

typedef struct KorviOiioReader KorviOiioReader;

// Every call catches what OpenImageIO throws and answers a status instead.
struct KorviOiioReaderApi {
  // Applies the process-wide limits; called before the first open.
  void (*configure)(int max_channels, int max_image_megabytes);
  // Opens `bytes` when `size` is not zero or `path` is null, else the file at
  // `path`, with the reader OpenImageIO calls `format`; lists up to
  // `max_images` images. On failure `*status` and `message` are set, and the
  // reader is null unless the file was read in vain (KORVI_OIIO_FAILED): then
  // it only answers `ran_out`. Close every reader it gives.
  KorviOiioReader* (*open)(const char* format, const unsigned char* bytes, size_t size, const char* path,
                           int max_images, int* status, char* message, size_t message_size);
  int (*image_count)(const KorviOiioReader* reader);
  void (*image)(const KorviOiioReader* reader, int index, KorviOiioImage* out);
  // Reads the whole image as interleaved samples of `channels` components.
  int (*read)(KorviOiioReader* reader, int index, int channels, int sample_type, void* pixels, char* message,
              size_t message_size);
  // True when a read asked for bytes past the end of the data.
  int (*ran_out)(const KorviOiioReader* reader);
  void (*close)(KorviOiioReader* reader);
  // Encodes one image of interleaved `sample_type` samples, top row first,
  // with the writer OpenImageIO calls `format`, stored as
  // `file_sample_type`. Alpha is the last of 2 or 4 channels; `quality`
  // (0 to 1) and `dpi` are stored where above 0. The file's bytes come back
  // in `*bytes` (give them to `release`) when the writer works in memory;
  // otherwise `*bytes` stays null and the file at `path` holds them, read
  // back whole before OK is answered.
  int (*write)(const char* format, const char* path, const void* pixels, int width, int height, int channels,
               int sample_type, int file_sample_type, double quality, double dpi, unsigned char** bytes,
               size_t* size, char* message, size_t message_size);
  void (*release)(unsigned char* bytes);
};

typedef const KorviOiioReaderApi* (*KorviOiioReaderApiFn)(void);

#define KORVI_OIIO_READER_API_SYMBOL "korvi_oiio_reader_api"
#define KORVI_OIIO_READER_FILE "korvi-oiio-reader.so"
}
