#pragma once

// Outside programs that tests and benchmarks use as fixture makers and
// reference renderers. Arguments go to the program as they are; no shell.

#include <string>
#include <string_view>
#include <vector>

namespace korvi::testing {

// Runs argv[0] (looked up on PATH) with an empty standard input and standard
// output discarded, and waits for it. True when it exited with status 0;
// otherwise `error` receives why (not found, exit status or signal) with the
// start of what the program wrote to standard error. `environment` empty: the
// program inherits ours; otherwise it gets exactly these "NAME=value" lines.
bool run_program(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {},
                 std::string* error = nullptr);

// As run_program, with the program's standard output collected in `output`.
bool run_program_output(const std::vector<std::string>& argv, std::string* output,
                        const std::vector<std::string>& environment = {}, std::string* error = nullptr);

// True when an executable `name` is found on PATH.
bool program_on_path(std::string_view name);

// True when xmllint (libxml2-utils) finds `xml` well-formed; otherwise
// `error` receives its complaint. Callers skip when xmllint is not on PATH.
bool xmllint_accepts(std::string_view xml, std::string* error = nullptr);

// True when Debian's /usr/bin/python3 imports every one of `modules` (as
// "PIL, numpy"): a peer that is installed and then fails on a fixture is a
// failure, not a skip, so tests ask this apart from running their script.
// Remembered for the process.
bool python_imports(const std::string& modules);

// The first number a program printed (spaces before it skipped), read
// locale-free; 0 when there is none.
double leading_number(std::string_view text);

}  // namespace korvi::testing
