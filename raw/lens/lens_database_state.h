#pragma once

// The process-wide lens database shared by the reader, the matching and the
// correction record: one instance, its file list and its mutex.

#include <mutex>
#include <string>
#include <vector>

#include "raw/raw_engine.h"

namespace korvi::raw {

struct LensDatabaseState {
  std::mutex mutex;
  HeskLensDatabase db;
  std::vector<std::string> files;
};

LensDatabaseState& lens_database_state();

// Reads every installed file into the database unless a load was already
// attempted since the last reset. The caller holds the mutex.
void HeskLensDBLoad(LensDatabaseState& state);

// The file's camera among the database's cameras, or null; the caller holds
// the mutex and has loaded the database.
const HeskCameraRecord* HeskLensFindCamera(const HeskLensDatabase& db, const HeskFileLensInfo& info);

}  // namespace korvi::raw
