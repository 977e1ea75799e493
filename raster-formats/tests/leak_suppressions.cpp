// libheif 1.15 and dav1d leak small blocks when they give up on a damaged file;
// x265 keeps a few blocks for the life of the process once it has encoded;
// OpenImageIO 2.4's JPEG 2000 writer drops its image on close; fontconfig,
// which poppler's Cairo front reaches for a PDF page's fonts, keeps its
// default configuration for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libheif.so\nleak:libdav1d.so\nleak:libx265.so\nleak:opj_image_create\nleak:libfontconfig.so\n";
}
