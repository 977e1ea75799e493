/*
 * Turns the program's arguments into a request and an action in one pass from left to right, and
 * builds the help text. Options that take a value are matched against a table of member pointers,
 * so a new one needs a row there and its own line in the help. Parsing ends at the first help,
 * version or bad option, and what was gathered before it stays in the result.
 */
#include "quick-action/request/command_line.h"

namespace quickaction {

namespace {

// The options that take a value, and where the value goes.
struct ValueOption {
  const char* name;
  std::optional<std::string> QuickActionRequest::*field;
};

constexpr ValueOption kValueOptions[] = {
    {"--kind", &QuickActionRequest::kind},
    {"--name", &QuickActionRequest::name},
};

}  // namespace

std::string usage_text() {
  std::string kinds;
  for (const KindRow& row : all_kinds()) kinds += std::string("  ") + row.raw_value + "\n";
  return "Usage: korvi-quick-action --kind KIND [--name TITLE] [--] FILE...\n"
         "Converts the given images in place or beside them.\n\nKinds:\n" +
         kinds + "\n  --name TITLE  heads the alert that lists files that could not be converted\n";
}

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  CommandLine out;
  bool files_only = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    // An empty argument and a lone - count as files, and after -- so does everything else.
    if (files_only || arg.empty() || arg[0] != '-' || arg == "-") {
      out.request.items.push_back(arg);
      continue;
    }
    if (arg == "--") {
      files_only = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      out.action = CommandLine::Action::help;
      return out;
    }
    if (arg == "--version" || arg == "-v") {
      out.action = CommandLine::Action::version;
      return out;
    }
    bool known = false;
    for (const ValueOption& option : kValueOptions) {
      const std::string name = option.name;
      if (arg == name) {
        if (i + 1 >= arguments.size()) {
          out.action = CommandLine::Action::usage_error;
          out.message = "The option " + name + " needs a value.";
          return out;
        }
        // The next argument is taken whatever it looks like: --kind --name sets the kind to
        // "--name". A repeated option overwrites the earlier value.
        out.request.*option.field = arguments[++i];
        known = true;
      } else if (arg.rfind(name + "=", 0) == 0) {
        // --kind=srgb stores "srgb"; --kind= stores an empty string, which is not the same as an
        // unset field.
        out.request.*option.field = arg.substr(name.size() + 1);
        known = true;
      }
      if (known) break;
    }
    if (!known) {
      out.action = CommandLine::Action::usage_error;
      out.message = "Unknown option " + arg + ".";
      return out;
    }
  }
  return out;
}

}  // namespace quickaction
