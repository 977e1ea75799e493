#pragma once

// What a camera file says about itself outside its pixels: the XMP packet
// it embeds, the orientation its first image declares, the size of the
// picture it develops to and the aspect a RAF header records. Any may be called from any thread; none decodes
// pixels.

#include <string>

namespace korvi::raw {

// The XMP packet embedded in the file as UTF-8 text, or empty.
std::string camera_file_xmp(const std::string& path);

// The Exif orientation the raw decoder reads for the file; 1 when the file
// cannot be read or declares a code outside 1 to 8.
int camera_file_orientation(const std::string& path);

// The size in pixels of the picture the file develops to, upright: the
// sensor's active area, turned by the file's orientation. False when no
// raw decoder recognises the file. (A TIFF reader sees a DNG's or a NEF's
// first directory, which is mostly its thumbnail.)
bool camera_file_pixel_size(const std::string& path, int* width, int* height);

// The sensor's aspect (width over height) a Fujifilm RAF header records,
// for the crop presets; 0 for any other file, a record of 0 or a ratio
// outside 0.2 to 5.
float camera_file_raf_aspect(const std::string& path);

}  // namespace korvi::raw
