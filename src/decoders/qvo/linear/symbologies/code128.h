// The Code 128 module of engine M: reads Code 128 from a line of element widths, recognises GS1-128 and ISBT 128,
// joins two ISBT 128 symbols that stand side by side, and rebuilds element widths from a result.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "decoders/qvo/api/state.h"

namespace kestro::qvo {

// What the interpretation learns of the function characters of one symbol.
namespace code128_flag {
inline constexpr uint16_t kFnc1Seen = 1 << 0;
inline constexpr uint16_t kFnc2 = 1 << 1;
inline constexpr uint16_t kFnc3 = 1 << 2;
inline constexpr uint16_t kJoinedPair = 1 << 3;
inline constexpr uint16_t kFnc1Second = 1 << 4;
inline constexpr uint16_t kAi01Candidate = 1 << 5;  // GS1-128 whose FNC1 is in set C and whose first value is 01
inline constexpr uint16_t kFnc1First = 1 << 6;      // GS1-128
inline constexpr int kCheckShift = 7;               // bits 7-14: the check character value
inline constexpr uint16_t kCheckMask = 0x7F << kCheckShift;
inline constexpr uint16_t kGs1WhileDisabled = 1 << 15;
}  // namespace code128_flag
namespace code128_link {
inline constexpr uint16_t kTablePair = 1 << 0;
inline constexpr int kKindShift = 7;  // bits 7-14: the result's kind code
}  // namespace code128_link

// The settings of group 'C' as the module reads them.
struct QvoCode128Settings {
  uint8_t fnc1Replacement = 29;
  bool enabled = false, gs1Prefix = false, isbtJoining = false;
  uint8_t joinMode = 0;
  bool joinAny = false, fixedFormat = false, gtinMode = false;
  uint8_t security = 0;
  bool gs1Enabled = false, edgeDecoder = false, rawValues = false;
  uint8_t options = 0;
  uint8_t length1 = 0, length2 = 0, length3 = 0, lengthMode = 0;
  uint8_t codeIdentifier = 0, gs1CodeIdentifier = 0;
};
QvoCode128Settings QvoCode128SettingsOf(const QvoEngine& engine);

// One half of an ISBT 128 pair as kept while its partner is sought.
struct QvoIsbtHalf {
  std::array<uint8_t, 150> text{};
  uint16_t length = 0;
  uint16_t start = 0, end = 0;
  uint16_t type = 0;
  uint8_t status = 0;
  bool printedDirection = false;
};

inline constexpr int kQvoCode128MaxValues = 258;  // start, up to 255 more and the stop

struct QvoCode128State {
  uint16_t flags = 0;  // code128_flag
  uint16_t link = 0;   // code128_link
  uint8_t minElements = 27;
  uint8_t savedMinElements = 27;
  std::array<uint8_t, kQvoCode128MaxValues> values{};   // as read, in reading order
  std::array<uint8_t, kQvoCode128MaxValues> ordered{};  // start to stop, as printed
  uint16_t valueCount = 0;
  bool printedDirection = false;  // the stop pattern was met first
  bool codeSetAorBUsed = false;
  // The ISBT layer's state for one call.
  QvoIsbtHalf first, partner;
  bool isbtActive = false;
  // The running check of the re-encoder.
  uint16_t reencodeSum = 0, reencodeWeight = 0;
};

void QvoCode128Setup(QvoEngine& engine);
void QvoIsbtSetup(QvoEngine& engine);
void QvoCode128Reset(QvoEngine& engine);
void QvoIsbtReset(QvoEngine& engine);
void QvoCode128RestoreMinElements(QvoEngine& engine, bool force);

uint8_t QvoCode128Decode(QvoEngine& engine, QvoSymbolResult& result);
uint8_t QvoCode128ReadSymbol(QvoEngine& engine, QvoSymbolResult& result);
uint8_t QvoCode128Interpret(QvoEngine& engine, QvoSymbolResult& result);
// The symbol check of values from the start to the stop in printed order: the value before the stop is the weighted
// sum of the start and the data values mod 103, weights 1, 1, 2, 3, ... False for fewer than four values.
bool QvoCode128ChecksumOk(std::span<const uint8_t> values);
bool QvoCode128ToText(QvoEngine& engine, QvoSymbolResult& result, bool programming);
uint32_t QvoCode128Accept(QvoEngine& engine, QvoSymbolResult& result);
uint32_t QvoCode128CharCheck(void* engine, uint16_t value);

// The re-encoders: the result's text, or its stored symbol values.
bool QvoCode128ReencodeText(QvoEngine& engine, const QvoSymbolResult& result, QvoWidthBuffer& widths, uint32_t mode);
bool QvoCode128ReencodeValues(QvoEngine& engine, const QvoSymbolResult& result, QvoWidthBuffer& widths, uint32_t mode);
bool QvoCode128ReencodeSpan(QvoEngine& engine, std::span<const uint8_t> text, int8_t direction, QvoWidthBuffer& widths);
bool QvoCode128ReencodeValueSpan(std::span<const uint8_t> values, int8_t direction, QvoWidthBuffer& widths);

}  // namespace kestro::qvo
