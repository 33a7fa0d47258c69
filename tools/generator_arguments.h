// The generators of checked-in files take no arguments: they answer --help, and refuse anything else in one line.
#pragma once

#include <cstdio>
#include <optional>
#include <string_view>

namespace kestro::tools {

// The exit status when the arguments leave nothing to generate; nothing when the tool goes on.
// `usage` begins "Usage: " and the tool's name, and ends in a line feed.
inline std::optional<int> AnswerArguments(int argc, char** argv, std::string_view name, std::string_view usage) {
  if (argc < 2) return std::nullopt;
  const std::string_view argument = argv[1];
  if (argc == 2 && (argument == "--help" || argument == "-h")) {
    std::fwrite(usage.data(), 1, usage.size(), stdout);
    return 0;
  }
  std::fprintf(stderr, "%.*s: takes no %s %s; see --help\n", static_cast<int>(name.size()), name.data(),
               argument.starts_with('-') ? "option" : "argument", argv[1]);
  return 2;
}

}  // namespace kestro::tools
