#pragma once

// The encoders of flat image files over the codec libraries. Each takes a
// FlatImage and a quality from 0 to 1 (ignored by lossless formats) and
// gives the whole file in memory; on failure the output is left as it was
// and `error` receives a sentence.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "raster-formats/bytes/byte_writing.h"
#include "raster-formats/encode/flat_image.h"

namespace photodoc {

// Baseline JPEG through libjpeg-turbo, 4:2:0 below quality 0.9 and 4:4:4
// from there, like the usual camera and editor settings. Alpha is dropped:
// callers matte first. 16-bit samples are reduced to 8 bits.
bool encode_jpeg(const FlatImage& image, double quality, std::vector<std::uint8_t>* out, std::string* error);

// GIF through giflib: a palette of 256 (255 and a transparent index when
// some alpha is below 128), the picture's own colours exactly when they fit,
// else reduced to it.
bool encode_gif(const FlatImage& image, double quality, std::vector<std::uint8_t>* out, std::string* error);

// HEIC (HEVC) or AVIF (AV1) through libheif, 8 bits per sample, 4:2:0.
enum class HeifCodec { hevc, av1 };
bool heif_encoder_available(HeifCodec codec);
bool encode_heif(const FlatImage& image, HeifCodec codec, double quality, std::vector<std::uint8_t>* out,
                 std::string* error);
// Several images as the top-level images of one HEIF file, the first the
// primary one, each encoded as it is added (only its compressed form is
// kept): the image sequence of Export HEIF Sequence. libheif 1.15 writes no
// sequence tracks, so readers list them as the file's images.
class HeifCollectionWriter {
 public:
  HeifCollectionWriter(HeifCodec codec, double quality);
  ~HeifCollectionWriter();
  HeifCollectionWriter(const HeifCollectionWriter&) = delete;
  HeifCollectionWriter& operator=(const HeifCollectionWriter&) = delete;
  bool add(const FlatImage& image, std::string* error);
  std::size_t count() const;
  // The whole file; false with a sentence without images or on failure.
  bool finish(std::vector<std::uint8_t>* out, std::string* error);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// HEIC at 10 bits from 16-bit RGB samples already in Rec. 2100 PQ, tagged
// nclx BT.2020 primaries, PQ transfer, BT.2020 non-constant matrix, full
// range, 4:2:0. Three channels, or four with the fourth skipped (the picture
// has no alpha). The samples go straight into the encoder's Y, Cb and Cr
// planes on the worker pool and are not read after that: `samples_done`,
// when given, is called then, before the encoder runs.
bool encode_heic_pq10(const FlatImage& image, double quality, std::vector<std::uint8_t>* out, std::string* error,
                      const std::function<void()>& samples_done = {});

// JPEG 2000 (JP2) through OpenJPEG at 8 bits per sample, alpha as its own
// component: quality 1 lossless (the reversible wavelet), below 1 lossy, one
// quality layer at a compression rate that rises as the quality falls.
bool encode_jpeg2000(const FlatImage& image, double quality, std::vector<std::uint8_t>* out, std::string* error);

// Binary PGM (gray) or PPM (RGB) at the image's depth, 16-bit samples most
// significant byte first; alpha is dropped.
bool encode_pnm(const FlatImage& image, std::vector<std::uint8_t>* out, std::string* error);

// PNG at the image's depth (16-bit samples stay 16-bit).
bool encode_png_image(const FlatImage& image, double quality, std::vector<std::uint8_t>* out, std::string* error);
// The same PNG written to `sink` as it is made, a stripe of rows at a time.
bool write_png_image(const FlatImage& image, double quality, phototiff::ByteSink& sink, std::string* error);

}  // namespace photodoc
