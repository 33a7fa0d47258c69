// Reread suppression and read confirmation: whether a decoded result is delivered. A repeat of the last symbol within
// the reread timeout is suppressed, a new symbol must be read a symbology-dependent number of times in a row, a
// family of symbologies can be blocked for a while after one of them, several different symbols can be collected in
// one read, and an aim-point rule can keep all but the symbol under the aimer back.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/qvo/geometry/frames.h"
#include "decoders/qvo/result/symbol_result.h"

namespace kestro::qvo {

struct QvoEngine;

// Group 'q': where its fields lie.
namespace reread_group {
inline constexpr uint8_t kGroup = 'q';
inline constexpr uint32_t kSameTimeout = 0;       // u16 ms, T1
inline constexpr uint32_t kOtherTimeout = 2;      // u16 ms, T2
inline constexpr uint32_t kConfirmations = 4;     // the least for every symbology
inline constexpr uint32_t kCollectCount = 6;      // distinct symbols per read, C
inline constexpr uint32_t kAimSelection = 7;      // only the symbol under the aim point
inline constexpr uint32_t kTolerancePercent = 8;  // for linear symbols under aim-point selection
}  // namespace reread_group

struct QvoResultHashes {
  uint16_t h1 = 0, h2 = 0;
  friend bool operator==(const QvoResultHashes&, const QvoResultHashes&) = default;
};
QvoResultHashes QvoResultHash(const QvoEngine& engine, uint16_t n, const QvoSymbolResult& result);

void QvoRereadCheck(QvoEngine& engine, bool timingOn, QvoSymbolResult& result);
bool QvoRereadDecide(QvoEngine& engine, bool timingOn, QvoSymbolResult& result);
bool QvoRereadRepeatList(QvoEngine& engine, QvoSymbolResult& result);

void QvoRereadReset(QvoEngine& engine);
void QvoRereadInit(QvoEngine& engine);
void QvoRereadRestoreRegion(QvoEngine& engine);
// `lineKind` is the line's result kind: 4 and 5 (a read continued elsewhere) switch continuous mode on, 1 off.
void QvoRereadSetMode(QvoEngine& engine, uint32_t lineKind);
void QvoRereadTouch(QvoEngine& engine);
void QvoRereadStamp(QvoEngine& engine, uint32_t mask);
void QvoRereadStampResult(QvoEngine& engine, const QvoSymbolResult& result);
// A composite or TLC39 message whose parts were just joined: the decode loop's repeat test compares the last two.
void QvoRereadRecordJoin(QvoEngine& engine, const QvoSymbolResult& joined);
bool QvoRereadSeen(const QvoEngine& engine);
void QvoSetStatisticsMode(QvoEngine& engine, uint8_t value);

bool QvoLineCentreCheck(const QvoEngine& engine, const QvoSymbolResult& result);
bool QvoAimPointCheck(QvoEngine& engine, QvoPoint aim, int margin, const QvoSymbolResult& result);
// `corners` in order round the quadrilateral.
bool QvoPointInGrownQuad(const std::array<QvoPoint, 4>& corners, int margin, QvoPoint point);

// The symbology families a read of `id` blocks: bit 0 Code 39, 1 EAN/UPC, 2 Code 128, 3 Codabar, 4 Interleaved 2 of 5,
// 5 Straight 2 of 5, 6 Matrix 2 of 5, 7 Code 11, 8 MSI, 9 Plessey, 10 Code 93, 11 Telepen, 12 to 14 GS1 DataBar
// omnidirectional, limited and expanded, 15 PDF417, 16 MicroPDF417 and the composite components.
uint32_t QvoFamilyMask(uint32_t id);

}  // namespace kestro::qvo
