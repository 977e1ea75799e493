#pragma once

// File ▸ Import PDF…: chooses a PDF in a sheet of the window. A raster
// window (or none) hands the file to the document controller's open road,
// which asks for pages and a resolution and opens each page as a raster
// document. A vector window opens the chosen page as a new vector document,
// its page rebuilt as editable paths in the page's own colour mode. Main
// thread only; the sheet's completion holds the controller weakly.

#include <cstdint>
#include <filesystem>
#include <string>
#include "Brenlow/doc-manager/WexoMenuRowCommand.h"

namespace brenlow {

class Document;
class WexoWindowSession;

class WexoImportPDFRoad {
 public:
  // The menu rows this job answers, by action.
  static WexoMenuRowCommands menuCommands();

  explicit WexoImportPDFRoad(WexoWindowSession& manager) : manager_(manager) {}

  // Shows the chooser as a sheet of the window.
  void run();
  // What the chooser's OK does with the file.
  void open_chosen(const std::filesystem::path& file);

  // A new vector document whose window imports `page` (from 1; 0 or below
  // lets the page picker ask) of the PDF bytes when it boots; titled after
  // the file. None when the document controller is missing.
  static Document* open_as_vector_document(std::string pdf, std::int64_t page, const std::string& title);

 private:
  bool vector_window() const;

  WexoWindowSession& manager_;
};

}  // namespace brenlow
