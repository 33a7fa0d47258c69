// The structured-append header that the engines leave in front of Aztec data (ISO/IEC 24778): an optional message id
// between blanks, then the position and the count as capitals.
#pragma once

#include <optional>
#include <string_view>

#include "base/bytes.h"

namespace kestro {

// The numbers are as the symbol gives them, and may be out of range.
struct AztecHeader {
  std::string_view messageId;
  int position = 0;  // from 0
  int count = 0;
  size_t length = 0;
};

inline std::optional<AztecHeader> ReadAztecHeader(std::string_view text) {
  AztecHeader header;
  if (text.starts_with(' ')) {
    header.messageId = text.substr(1, text.find(' ', 1) - 1);
    header.length = header.messageId.size() + 2;
  }
  if (header.length + 2 > text.size()) return std::nullopt;
  const ByteView letters = AsBytes(text.substr(header.length));
  header.position = letters[0] - 'A';
  header.count = letters[1] - 'A' + 1;
  header.length += 2;
  return header;
}

}  // namespace kestro
