// Result assembly: the engine's current `QvoSymbolResult` becomes the caller's result block, with its identifier
// prefix, the built-in and the user's editing, 16-bit widening or element widths, and the identifier trailer; and the
// output buffer that the modules build their text in.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/qvo/result/symbol_result.h"

namespace kestro::qvo {

struct QvoEngine;

// Group 0x60, output control: the fields of its first store byte.
namespace output_control {
inline constexpr uint8_t kGroup = 0x60;
inline constexpr uint8_t kPlacementMask = 0x03;  // identifier placement, QvoIdentifierMode
inline constexpr uint8_t kWidthsEnabled = 1 << 2;
inline constexpr int kWidthModeShift = 3;  // two bits: the re-encoding mode
inline constexpr uint8_t kWidthModeMask = 0x03;
}  // namespace output_control

// What is put in front of the data.
enum class QvoIdentifierMode : uint8_t {
  None = 0,
  CodeIdentifier = 1,   // the code-identifier character
  Aim = 2,              // "]", the AIM code and modifier and the AIM extra text
  IdentifierExtra = 3,  // the identifier extra text
};

// The identifier bytes one placement gives: `inserted` bytes go in front of the data, or, for data that already
// begin with their AIM prefix, `overwritten` bytes replace the first bytes of the data.
struct QvoIdentifierPrefix {
  std::array<uint8_t, 3 + 6> bytes{};
  uint8_t inserted = 0;
  uint8_t overwritten = 0;
  uint8_t Count() const { return inserted + overwritten; }
};
QvoIdentifierPrefix QvoInsertIdentifier(const QvoSymbolResult& result, QvoIdentifierMode mode);
// The placement that group 0x60 selects.
QvoIdentifierPrefix QvoApplyIdentifierMode(const QvoEngine& engine, const QvoSymbolResult& result);

// The output buffer.
void QvoOutputReset(QvoEngine& engine);
uint32_t QvoOutputLength(const QvoEngine& engine);
uint32_t QvoOutputCapacity(const QvoEngine& engine);
bool QvoOutputFull(const QvoEngine& engine);
void QvoOutputAppendByte(QvoEngine& engine, uint8_t byte);
void QvoOutputAppendString(QvoEngine& engine, const char* text);
void QvoOutputCommit(QvoEngine& engine, QvoSymbolResult& result);

// Rebuilds a decoded result as element widths when width output is on and the result qualifies; true when it
// applied, also when the re-encoding failed (the result is then dropped).
bool QvoConvertToWidths(QvoEngine& engine, QvoSymbolResult& result, QvoWidthBuffer& widths);
// The run-time width-output override of device control: 0 or 1 is stored (answer 0); a larger value is refused (1).
int QvoSetWidthOverride(QvoEngine& engine, uint32_t value);

}  // namespace kestro::qvo
