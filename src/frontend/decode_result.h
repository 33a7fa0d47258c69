// The record in which a decoded symbol, or a text message, travels from the front end to the host.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/bytes.h"
#include "base/clock.h"
#include "base/static_vector.h"
#include "frontend/engine.h"
#include "frontend/symbology_code.h"
#include "imaging/geometry.h"

namespace kestro {

inline constexpr size_t kMaxResultData = 4096;
inline constexpr size_t kMaxPartData = 128;

enum class MessageKind : uint32_t {
  None = 0,  // a symbol
  NoRead = 1,
  ReadStatistics = 2,
  TestStatistics = 3,
  Overrun = 4,
  Response = 5,
  EndOfBatchWarning = 24,  // an empty record, after which the error beep sounds
};

// The place of a QR Code symbol in a structured-append message.
struct StructuredAppend {
  uint8_t total = 0;
  uint8_t parity = 0;
  uint8_t position = 0;
};

struct DecodeResult {
  int batchIndex = 0;     // place in the output batch
  int batchLast = 0;      // how many more records the batch has
  std::string_view name;  // static text; empty for a message and for a symbology without a name
  SymbologyCode symbologyCode = SymbologyCode::None;
  uint32_t modifiers = 0;  // modifier flags of a symbol, MessageKind of a message
  uint32_t variant = 0;    // for two-dimensional and stacked symbols the low byte is the AIM modifier
  uint8_t symbologyLetter = 0;
  SymbologyClass symbologyClass = SymbologyClass::None;
  StaticVector<uint8_t, kMaxResultData> data;
  StaticVector<uint8_t, kMaxPartData> partData;     // an add-on, a coupon extension or a second half
  StaticVector<uint8_t, kMaxResultData> extraData;  // QR Code data that did not fit into data
  std::optional<StructuredAppend> structuredAppend;
  Quad corners{};
  Quad partCorners{};
  bool isSettingCode = false;  // as the engine reported it
  WallTime readTime{};
  std::optional<Engine> engine;  // who read it

  bool Is(SymbologyCode code) const { return symbologyCode == code; }
  bool Has(uint32_t modifierFlags) const { return (modifiers & modifierFlags) != 0; }
  MessageKind Kind() const { return Is(SymbologyCode::None) ? MessageKind{modifiers} : MessageKind::None; }
  size_t TotalLength() const { return data.size() + partData.size() + extraData.size(); }

  // Makes the record as new without writing its eight kilobytes of buffers.
  void Clear();
};

// A text beyond the record's capacity is cut.
DecodeResult TextMessage(MessageKind kind, ByteView text);

// Whether result has the data of other, or the data that the scan loop last handed on.
bool DecodeResultRepeats(const DecodeResult& result, const DecodeResult& other, ByteView lastReadData);

// Whether the symbol's outline meets the area of interest.
bool ResultIntersectsAoi(const DecodeResult& result, const Rect& area);

}  // namespace kestro
