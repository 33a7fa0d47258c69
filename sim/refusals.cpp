/*
 * Pairs the commands of a text with the answers of a response, both split at semicolons and walked
 * in step, and explains each command whose answer ends in NAK from its row in the command table.
 */
#include "sim/refusals.h"

#include <algorithm>
#include <cctype>

#include "base/bytes.h"
#include "config/commands/parser.h"
#include "config/commands/table.h"

namespace kestro {
namespace {

constexpr char kSeparator = ';';

std::string WhatItTakes(std::string_view command) {
  std::string tag(command.substr(0, command.find(' ')));
  for (char& letter : tag) letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (const ConfigCommand& row : CommandTable()) {
    if (row.tag != tag) continue;
    const std::string values = AllowedValues(row);
    return tag + (values.empty() ? "" : " takes " + values) + " (" + std::string(row.meaning) + ")";
  }
  return "\"" + tag + "\" is no command (see docs/commands.md)";
}

}  // namespace

std::string Refusals(std::string_view text, std::string_view response) {
  std::string lines;
  while (!text.empty()) {
    const std::string_view piece = text.substr(0, text.find(kSeparator));
    text.remove_prefix(std::min(piece.size() + 1, text.size()));
    // An empty piece, as in "a;;b", uses up no answer, so the pairs after it stay in step.
    if (piece.empty()) continue;
    // Once the response has run out the answer is empty, which adds no line.
    const std::string_view answer = response.substr(0, response.find(kSeparator));
    response.remove_prefix(std::min(answer.size() + 1, response.size()));
    if (answer.ends_with(static_cast<char>(ascii::kNak))) lines += "\n  " + WhatItTakes(piece);
  }
  return lines;
}

}  // namespace kestro
