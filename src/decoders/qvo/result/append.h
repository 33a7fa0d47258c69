// Code 128 append and split commands: a symbol beginning FNC2 is a segment that is held and joined with the symbols
// that follow it, and a command symbol (Start B, FNC3, FNC2, part byte) may be split into numbered parts that are
// joined once all have been read. The data here are raw Code 128 symbol values, not text.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "decoders/qvo/result/symbol_result.h"

namespace kestro::qvo {

struct QvoEngine;

namespace code128_value {
inline constexpr uint8_t kFnc3 = 96;
inline constexpr uint8_t kFnc2 = 97;
inline constexpr uint8_t kStartB = 104;
inline constexpr uint8_t kStop = 106;
inline constexpr uint8_t kCheckModulus = 103;
}  // namespace code128_value

inline constexpr uint32_t kQvoAppendAreaSize = 3000;

// Stored segments lie one behind the other: [length including this byte][content]. An append segment's content is
// its marker and the result's data; a command part's content is the symbol's values, Start B to Stop.
struct QvoAppendBuffer {
  static constexpr uint8_t kSegmentMarker = 0xE1;
  static constexpr uint8_t kMostSegments = 31;

  std::span<uint8_t> segments;  // the stored segments
  std::span<uint8_t> output;    // the joined message
  uint8_t stored = 0;           // segments held
  uint8_t expectedParts = 0;    // of a split command, once its last part was read
  bool overflowed = false;      // a segment was lost: the sequence delivers nothing
  uint8_t firstOfImage = 0;     // the first segment stored while reading the current image
  uint32_t image = 0;           // the image the segments from firstOfImage on were read in

  std::array<uint8_t, kQvoAppendAreaSize> ownSegments{};
  std::array<uint8_t, kQvoAppendAreaSize> ownOutput{};
};

void QvoAppendInit(QvoEngine& engine, std::span<uint8_t> segments, std::span<uint8_t> output);
void QvoAppendReset(QvoEngine& engine);
bool QvoAppendHasSegments(const QvoEngine& engine);
// The stored bytes, from the first segment's length byte to the end of the last segment.
std::span<const uint8_t> QvoAppendUsed(const QvoEngine& engine);
void QvoAppendStore(QvoEngine& engine, const QvoSymbolResult& result);
// True when the joined command's check value is right; otherwise the buffer is emptied.
bool QvoAppendVerify(QvoEngine& engine, const QvoSymbolResult& result);
// Takes a Code 128 result that is a segment or a command part, or completes a held sequence; true when the result
// was taken (or completed a command).
bool QvoAppendResult(QvoEngine& engine, QvoSymbolResult& result);

}  // namespace kestro::qvo
