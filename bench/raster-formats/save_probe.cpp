// One whole-process open and save, for timing against other programs that
// read a file and write another: reads the file named first into a raster
// document and saves it through the save road's writer for the type named
// last, then exits.
//   korvi-save-probe IN OUT UTI        (UTI: public.tiff, com.adobe.photoshop-image, ...)

#include <cstdio>
#include <memory>
#include <string>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoDivuzSaveFormat.h"
#include "SkiaBridge/divuz_save_options.h"
#include "raster-formats/import/import_dispatcher.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: korvi-save-probe IN OUT UTI\n", stderr);
    return 64;
  }
  const skiabridge::WexoDivuzSaveFormat* row = skiabridge::WexoDivuzSaveFormat::lookup(argv[3]);
  if (row == nullptr) {
    std::fprintf(stderr, "korvi-save-probe: no writer for %s\n", argv[3]);
    return 64;
  }
  std::string error;
  std::unique_ptr<photodoc::DivuzDocument> document = photodoc::open_file(argv[1], &error);
  if (!document) {
    std::fprintf(stderr, "korvi-save-probe: %s\n", error.c_str());
    return 1;
  }
  auto model = skiabridge::WexoDivuzModel::create();
  model->adoptDocument(document);
  if (!skiabridge::divuz_save_options(*model, argv[2], *row, std::nullopt, &error)) {
    std::fprintf(stderr, "korvi-save-probe: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
