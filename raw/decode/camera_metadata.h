#pragma once

// What a camera file says about itself outside its pixels: the XMP packet
// it embeds and the orientation its first image declares. Either may be
// called from any thread; neither decodes pixels.

#include <string>

namespace korvi::raw {

// The XMP packet embedded in the file as UTF-8 text, or empty.
std::string camera_file_xmp(const std::string& path);

// The Exif orientation the raw decoder reads for the file; 1 when the file
// cannot be read or declares a code outside 1 to 8.
int camera_file_orientation(const std::string& path);

}  // namespace korvi::raw
