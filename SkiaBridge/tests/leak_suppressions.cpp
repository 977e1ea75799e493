// Libraries that keep blocks for the life of the process: x265 once it has
// encoded, OpenImageIO 2.4's JPEG 2000 writer (drops its image on close),
// fontconfig's default configuration, which the canvas's text measuring
// loads the first time a text is selected, and Cairo 1.16, which drops the
// variation description FreeType gives it for each face of a variable font
// it draws with (the block is FreeType's, and its stack ends there).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libx265.so\nleak:opj_image_create\nleak:libfontconfig.so\nleak:libfreetype.so\n";
}
