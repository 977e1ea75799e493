// x265 keeps a few blocks for the life of the process once it has encoded;
// OpenImageIO 2.4's JPEG 2000 writer drops its image on close.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\nleak:opj_image_create\n"; }
