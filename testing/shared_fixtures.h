#pragma once

// Files that outside programs make for the tests (GIMP, Krita, PIL,
// ImageMagick) take seconds each. A test run makes each one once and every
// test process of the run reads it: CTest names the run's folder in
// KORVI_SHARED_FIXTURES, which `make test` empties first. A program run
// without it keeps its fixtures to itself, in its own temporary folder.
// Tests only read what they find there.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace korvi::testing {

// The folder of the fixtures of one kind: `name` (a word fit for a file
// name) with `version` folded in, so that a change of the version (the text
// of the script that makes them, say) leaves the old fixtures unused. Made on
// first use.
std::filesystem::path shared_fixture_folder(const std::string& name, std::string_view version);

// Makes the fixture `key` (a word fit for a file name) in `folder` once
// across every process of the run. The first caller runs `make` while it
// holds the fixture's lock, callers meanwhile wait for it, and later ones
// find its outcome: true, or false with the reason in `why` that the first
// caller's `make` gave, without trying again. `make` writes its files into
// `folder`; a process that dies while making leaves the next caller to try.
bool make_fixture_once(const std::filesystem::path& folder, const std::string& key,
                       const std::function<bool(std::string* why)>& make, std::string* why);

// A short digest of `text` that stays the same from run to run, for versions.
std::string fixture_digest(std::string_view text);

}  // namespace korvi::testing
