#pragma once

// The last road for layered files the native readers refuse: the layered
// import's layers, written as SVG text, drawn at 72 dpi into a PNG, and that
// PNG opened as the new document's background.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"

namespace phototiff {

// Draws SVG text at 72 dpi into a PNG file's bytes; false with a sentence.
// The raster facade installs it before the first file is opened; without
// it the layered import opens nothing.
using SvgPngRenderer = bool (*)(const std::string& svg, std::vector<std::uint8_t>* png, std::string* error);
void set_layered_import_renderer(SvgPngRenderer renderer);

// `extension` is lower case without the dot. Null with a sentence when the
// file has no layers this import reads.
std::unique_ptr<photodoc::DivuzDocument> open_layered_import(const std::uint8_t* data, std::uint64_t size,
                                                             const std::string& extension, std::string* message);

// The PSD road of the open and import paths: the layered reader, then the
// merged image (which wins over re-drawn layers), then the layered import.
// The message is the note of an opened document, or the layered reader's
// sentence when nothing opened.
std::unique_ptr<photodoc::DivuzDocument> open_psd_or_layers(const std::uint8_t* data, std::uint64_t size,
                                                            std::string* message);

// The TIFF road's end: after the native reader refused `refusal`, the file
// opens flattened from its layer block or pages, with the refusal as its
// note. Null (the refusal stands) when the layered import reads nothing.
std::unique_ptr<photodoc::DivuzDocument> open_refused_tiff(const std::uint8_t* data, std::uint64_t size,
                                                           const std::string& refusal);

}  // namespace phototiff
