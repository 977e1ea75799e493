#pragma once

// The camera-raw decoder the bridge sits on (LibRaw), behind the few
// operations the bridge uses: open a file held in memory, unpack its raw
// image, and report the mosaic, levels, white balance, colour matrices and
// shooting data. Nothing of LibRaw leaks out; its exceptions stop here.
// One object per decode, used by one thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "raw/decode/camera_transform.h"
#include "raw/decode/float_buffer.h"

namespace korvi::raw {

// How the unpacked samples are laid out.
enum class RawLayout {
  Bayer,     // one sample per pixel under a 2x2 red, green, blue mosaic
  Mono,      // one sample per pixel, no mosaic
  Linear,    // three or four samples per pixel
  Processed  // anything else: the decoder develops it (X-Trans, rotated sensors, other mosaics)
};

struct RawShotData {
  int orientation = 0;  // Exif code from the decoder's flip; 0 when none
  float iso = 0, exposure_time = 0, f_number = 0, focal_length = 0;
  std::string make, model;
  std::string lens_make, lens_model;
};

class RawDecoder {
 public:
  RawDecoder();
  ~RawDecoder();
  RawDecoder(const RawDecoder&) = delete;
  RawDecoder& operator=(const RawDecoder&) = delete;

  // Chooses a format decoder for the bytes, which must outlive the object.
  // False when none recognises them or their declared size is implausible.
  bool open(const std::uint8_t* bytes, std::size_t size);
  // Decodes the raw samples; false on any damage or when memory runs out.
  bool unpack();

  RawLayout layout() const;
  bool is_xtrans() const;

  // The active area of the sensor, in samples.
  int width() const;
  int height() const;
  // Colour (0 red, 1 green, 2 blue) of an active-area position of a Bayer layout.
  int bayer_colour(int row, int col) const;
  // The sample rows of the active area: one sample per pixel (Bayer, Mono) or
  // `samples_per_pixel()` (Linear); `row_stride()` samples apart.
  const std::uint16_t* active_samples() const;
  std::size_t row_stride() const;
  int samples_per_pixel() const;

  // Black level of an active-area position and of channel `c` of a linear
  // layout; the first black level and the white level.
  float black_at(int row, int col) const;
  // The black levels of the positions as one row-major table that repeats
  // every `rows` rows and `cols` columns.
  const float* black_table(int* rows, int* cols) const;
  float channel_black(int c) const;
  float first_black() const;
  float white() const;

  // As-shot multipliers of red, green and blue scaled to green 1; the first
  // is NaN when the file gives none.
  void multipliers(float out[3]) const;
  std::vector<CameraColourMatrix> colour_matrices() const;
  // The decoder's own camera-to-sRGB matrix (row-major).
  void camera_to_srgb(float out[9]) const;
  RawShotData shot_data() const;

  // Develops the raw image with the decoder's own 16-bit processing (as-shot
  // white balance, demosaic, camera colour to linear sRGB, no clipping
  // recovery), unturned. The result is width x height x 3 floats with the
  // sensor white at 1.0. False when it fails or memory runs out.
  // `noiseThreshold` above 0 turns on the decoder's wavelet noise
  // reduction; `half` develops at half the sensor's width and height.
  bool develop(FloatBuffer* rgb, int* width, int* height, float noiseThreshold = 0, bool half = false);

  // Frees the raw samples early.
  void release();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// True when a format decoder recognises the bytes (no pixels decoded).
bool raw_decoder_recognises(const std::uint8_t* bytes, std::size_t size);

}  // namespace korvi::raw
