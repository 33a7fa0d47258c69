// What a refused host command would have taken, in words, for the tools that pass commands to the scanner.
#pragma once

#include <string>
#include <string_view>

namespace kestro {

// One indented line for each command of `text` that `response` answers NAK: its tag and the values that its row of the
// command table takes, or that no such command exists. Empty when none was refused.
std::string Refusals(std::string_view text, std::string_view response);

}  // namespace kestro
