#include "decoders/qvo/protocol/editing.h"

#include <cstdio>
#include <vector>

#include "decoders/qvo/protocol/param.h"

namespace kestro::qvo {

namespace {

constexpr uint16_t kNoProgramEnabled = 2;
constexpr int kInterpreterVersion = 3;
constexpr size_t kVersionRoom = 5;

enum class Token : uint8_t { Literal, AnyByte, AnyRun, NonDigit, Digit };
struct Element {
  Token token;
  uint8_t byte = 0;
};

std::vector<Element> Compile(ByteView pattern) {
  std::vector<Element> elements;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const uint8_t c = pattern[i];
    if (c == '*') {
      if (elements.empty() || elements.back().token != Token::AnyRun) elements.push_back({Token::AnyRun});
    } else if (c == '?') {
      elements.push_back({Token::AnyByte});
    } else if (c == '\\' && i + 1 < pattern.size()) {
      const uint8_t next = pattern[++i];
      if (next == 'C') {
        elements.push_back({Token::NonDigit});
      } else if (next == 'N') {
        elements.push_back({Token::Digit});
      } else {
        elements.push_back({Token::Literal, next});
      }
    } else {
      elements.push_back({Token::Literal, c});
    }
  }
  return elements;
}

bool Matches(const Element& element, uint8_t byte) {
  switch (element.token) {
    case Token::Literal:
      return element.byte == byte;
    case Token::AnyByte:
      return true;
    case Token::NonDigit:
      return !IsDigit(byte);
    case Token::Digit:
      return IsDigit(byte);
    case Token::AnyRun:
      return false;
  }
  return false;
}

}  // namespace

void EditProgramReset() {}

bool EditProgramRun(uint16_t& status) {
  status = kNoProgramEnabled;
  return false;
}

void PlatformScriptsStart() {}
void PlatformScriptsStop() {}
void PlatformScriptsRestart() {}

uint32_t PlatformVersionText(std::span<uint8_t> buffer) {
  if (buffer.size() < kVersionRoom) return 0;
  const int length = std::snprintf(reinterpret_cast<char*>(buffer.data()), buffer.size(), "%d", kInterpreterVersion);
  return length > 0 ? uint32_t(length) : 0;
}

bool EditPatternMatch(ByteView pattern, ByteView data) {
  const std::vector<Element> elements = Compile(pattern);
  // Each element matches one byte except the runs; on a mismatch the last run takes one more byte.
  size_t p = 0, d = 0;
  size_t runAt = SIZE_MAX, runData = 0;
  while (d < data.size()) {
    if (p < elements.size() && elements[p].token == Token::AnyRun) {
      runAt = p++;
      runData = d;
    } else if (p < elements.size() && Matches(elements[p], data[d])) {
      ++p;
      ++d;
    } else if (runAt != SIZE_MAX) {
      p = runAt + 1;
      d = ++runData;
    } else {
      return false;
    }
  }
  while (p < elements.size() && elements[p].token == Token::AnyRun) ++p;
  return p == elements.size();
}

bool EditPatternMatchPacked(std::span<const uint8_t> packedPattern, ByteView data) {
  if (packedPattern.size() < 2) return data.empty();
  std::vector<uint8_t> field(packedPattern.begin(), packedPattern.end());
  QvoPackedString text(field);
  std::vector<uint8_t> pattern(text.Length());
  text.CopyTo(pattern);
  return EditPatternMatch(pattern, data);
}

}  // namespace kestro::qvo
