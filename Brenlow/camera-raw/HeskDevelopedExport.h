#pragma once

// Writing the developed full-resolution picture beside the raw file: the
// target names, the 16-bit TIFF and the save job's outcome texts. No Qt:
// the edit view runs the job on its own thread and shows the message.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "raster-formats/encode/flat_metadata.h"
#include "raw/raw_engine.h"

namespace brenlow {

// In the folder of `url`, the file name without its extension + suffix +
// "." + extension; while that exists, base + suffix + " N." + extension
// for N = 2, 3, … without end.
std::filesystem::path HeskDevelopedURL(const std::filesystem::path& url, const std::string& suffix,
                                       const std::string& extension);

// The same rule, each name taken with O_EXCL (an empty file holds it), so
// two saves at once never pick one name. Empty when the folder refuses.
std::filesystem::path HeskReserveDevelopedURL(const std::filesystem::path& url, const std::string& suffix,
                                              const std::string& extension);

// 16-bit RGB (the fourth sample skipped), LZW with the horizontal
// predictor, with the ICC profile, rows top first, written to a hidden file
// in the target's folder and renamed onto `target` only when `target` is
// still the empty file that holds the name. The TIFF writer packs and
// compresses the strips on the worker pool straight from `rgba`, a few at a
// time, and `progress` hears the fraction written after each batch. The
// metadata, when given, goes in as a TIFF save of a document writes it. False,
// with nothing left behind but the held name, on failure.
bool HeskWriteDevelopedTIFF16(const std::filesystem::path& target, const std::uint16_t* rgba, int width, int height,
                              const std::vector<std::uint8_t>& icc,
                              const std::function<void(float)>& progress = {},
                              const photodoc::FlatMetadata* metadata = nullptr);

// What the developed TIFF keeps of the raw file's own metadata, as a save of
// the opened raw keeps it: its EXIF (camera, lens, exposure) made true of a
// width × height upright picture, and its IPTC; not its XMP, whose develop
// settings the pixels already carry. Empty when the file holds none.
photodoc::FlatMetadata HeskDevelopedMetadata(const std::filesystem::path& raw, int width, int height);

// 10-bit HEVC of 16-bit RGB samples already in Rec. 2100 PQ (nclx BT.2020,
// PQ, BT.2020 matrix), quality 0.9, published as the TIFF is. `rgba` is
// read only until the encoder's own planes are filled; `samplesDone` is
// then called, so a caller can free it before the encoder runs.
bool HeskWriteDevelopedHEICPQ(const std::filesystem::path& target, const std::uint16_t* rgba, int width, int height,
                              std::string* error, const std::function<void(float)>& progress = {},
                              const std::function<void()>& samplesDone = {});

// The ICC profile a TIFF in the output profile is tagged with: the output
// profile's bytes when they open as an RGB profile, else sRGB's.
std::vector<std::uint8_t> HeskDevelopedTIFFProfile(const std::vector<std::uint8_t>& profileICC);

// The save job. `mode` 2 (PQ) writes "<base>_dev_hdr.heic"; mode 1 the
// sRGB "<base>_dev.tif" (the develop's values converted from the output
// profile); any other mode "<base>_dev.tif" with the values left in the
// output profile and tagged with it (HeskDevelopedTIFFProfile). `image` is
// the picture already framed (orientation, lens, straighten and crop
// applied), null when none could be had. A TIFF keeps the raw's metadata
// (HeskDevelopedMetadata). The result is the status text
// ("Saved: " or "Saved HDR: " and the file name, or what failed); a failed
// save leaves no file under any name.
std::string HeskSaveDeveloped(const korvi::raw::HeskImageRef& image, const korvi::raw::HeskAdjustValues& values,
                              bool preserveHighlights, const std::vector<std::uint8_t>& profileICC, int mode,
                              const std::filesystem::path& url, const std::function<void(float)>& progress);

}  // namespace brenlow
