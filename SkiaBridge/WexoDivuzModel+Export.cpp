// Flat files through the system encoder, the export bake, and the facts a
// save asks about the document: the facade's names for the file road's.
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"

namespace skiabridge {

// Passes export, save and metadata calls from the facade to FileRoad. The bake setting and the two
// type queries are called on the class itself, so they need no open document and are not tied to
// one model. The rest goes through files_, which must be set before those methods are used.
// Failures come back as the callee's bool and error string, unchanged.
void WexoDivuzModel::setExportBakeEnabled(bool enabled, const std::vector<std::uint8_t>& profile,
                                          const std::string& lookPath) {
  FileRoad::setExportBakeEnabled(enabled, profile, lookPath);
}

bool WexoDivuzModel::exportBakeEnabled() { return FileRoad::exportBakeEnabled(); }

bool WexoDivuzModel::canWriteFlatImageType(const std::string& uti) { return FileRoad::canWriteFlatImageType(uti); }

bool WexoDivuzModel::imageIOCanWriteType(const std::string& uti) { return FileRoad::imageIOCanWriteType(uti); }

// The two flags sit side by side as plain bools, so swapping matteWhite and gainMap at a call site
// would still compile.
bool WexoDivuzModel::writeImageToURL(const std::filesystem::path& url, const std::string& uti, double quality,
                                     bool matteWhite, bool gainMap, std::string* error) {
  return files_->writeImageToURL(url, uti, quality, matteWhite, gainMap, error);
}

bool WexoDivuzModel::writeFlatImageToURL(const std::filesystem::path& url, const std::string& uti,
                                         std::string* error) {
  return files_->writeFlatImageToURL(url, uti, error);
}

bool WexoDivuzModel::writeWebPToURL(const std::filesystem::path& url, double quality, bool lossless,
                                    std::string* error) {
  return files_->writeWebPToURL(url, quality, lossless, error);
}

bool WexoDivuzModel::writeJXLToURL(const std::filesystem::path& url, double quality, bool lossless,
                                   std::string* error) {
  return files_->writeJXLToURL(url, quality, lossless, error);
}

bool WexoDivuzModel::writeQOIToURL(const std::filesystem::path& url, std::string* error) {
  return files_->writeQOIToURL(url, error);
}

bool WexoDivuzModel::writePFMToURL(const std::filesystem::path& url, std::string* error) {
  return files_->writePFMToURL(url, error);
}

// An int stands between two bools here, and C++ converts silently between them, so a call with
// misplaced arguments compiles without complaint.
bool WexoDivuzModel::writeDPXToURL(const std::filesystem::path& url, bool cineon, int bits, bool log,
                                   std::string* error) {
  return files_->writeDPXToURL(url, cineon, bits, log, error);
}

int WexoDivuzModel::animationFrameCount() const { return files_->animationFrameCount(); }

// Format, delay and loop count are three ints in a row; keep this order at call sites, since the
// compiler cannot tell them apart.
bool WexoDivuzModel::writeAnimationToURL(const std::filesystem::path& url, int format, int defaultDelayMS,
                                         int loopCount, double quality, bool lossless, std::string* error) {
  return files_->writeAnimationToURL(url, format, defaultDelayMS, loopCount, quality, lossless, error);
}

bool WexoDivuzModel::writePNGToURL(const std::filesystem::path& url, std::string* error) {
  return files_->writePNGToURL(url, error);
}

bool WexoDivuzModel::writeORAToURL(const std::filesystem::path& url, std::string* error) {
  return files_->writeORAToURL(url, error);
}

// Taken by value and moved on, so a caller that passes a temporary or a moved object avoids a copy
// at this level.
void WexoDivuzModel::setSourceMetadata(photodoc::FlatMetadata metadata) {
  files_->setSourceMetadata(std::move(metadata));
}

// Hands out a reference rather than a copy; take a copy if the values must outlast the model or a
// later setSourceMetadata.
const photodoc::FlatMetadata& WexoDivuzModel::sourceMetadata() const { return files_->sourceMetadata(); }

// Returned by value, so the caller holds a snapshot that does not follow later edits.
WexoDivuzDocumentFeatures WexoDivuzModel::documentFeatures() const { return files_->documentFeatures(); }

int WexoDivuzModel::bitDepth() const { return files_->bitDepth(); }

}  // namespace skiabridge
