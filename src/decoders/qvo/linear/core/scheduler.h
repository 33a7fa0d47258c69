// The linear scheduler: which symbology modules are tried on a line of element widths, in which order and from
// which candidates; the hold that narrows the modules while part of a multi-read symbol is kept; and the final
// stage that turns a module's outcome into the result the front end sees.
#pragma once

#include <cstdint>
#include <span>

#include "decoders/qvo/api/services.h"

namespace kestro::qvo {

// Scheduler bits, one per symbology module (or row stage).
namespace linear_bit {
inline constexpr uint32_t kCode39 = 1u << 0;
inline constexpr uint32_t kEanUpc = 1u << 1;
inline constexpr uint32_t kCode128 = 1u << 2;
inline constexpr uint32_t kCodabar = 1u << 3;
inline constexpr uint32_t kInterleaved25 = 1u << 4;
inline constexpr uint32_t kStraight25 = 1u << 5;
inline constexpr uint32_t kMatrix25 = 1u << 6;
inline constexpr uint32_t kCode11 = 1u << 7;
inline constexpr uint32_t kMsi = 1u << 8;
inline constexpr uint32_t kPlessey = 1u << 9;
inline constexpr uint32_t kCode93 = 1u << 10;
inline constexpr uint32_t kTelepen = 1u << 11;
inline constexpr uint32_t kDataBarOmni = 1u << 12;
inline constexpr uint32_t kDataBarLimited = 1u << 13;
inline constexpr uint32_t kDataBarExpanded = 1u << 14;
inline constexpr uint32_t kPdf417Rows = 1u << 15;
inline constexpr uint32_t kMicroPdfRows = 1u << 16;
inline constexpr uint32_t kModules = 0x7FFF;    // bits 0 to 14 go through the candidate loop
inline constexpr uint32_t kBoost = 0x80000000;  // QvoSetLinearMask: add PDF417 rows and Code 128
inline constexpr uint32_t kAll = 0xFFFFFFFF;    // QvoSetLinearMask: the enabled mask
}  // namespace linear_bit

using QvoDiscardCallback = void (*)(QvoEngine&);

struct QvoLinearScheduler {
  uint32_t enabledMask = 0;
  uint32_t pendingMask = 0;  // requested by holds since the last tick
  uint32_t activeMask = 0;   // tried on the current line
  uint32_t rereadReference = 0;
  uint16_t narrowingMs = 0;
  uint32_t holdStamp = 0;  // bit 0 always set while a hold runs
  QvoDiscardCallback discard = nullptr;
  uint16_t discardMs = 0;
  uint16_t ticks = 0;  // while no hold is in force
  uint8_t lastSymbology = 0;
  uint8_t runCount = 0;
};

// The decoded-character buffer every module writes into.
inline constexpr int kQvoCharBufferSize = 150;
inline constexpr int kQvoCharWriteMargin = 9;  // bytes the element reader keeps free at the end

// A module's line decode: nonzero claims the line.
using QvoModuleDecode = uint8_t (*)(QvoEngine&, QvoSymbolResult&);

uint32_t runLinearScanLine(QvoEngine& engine, QvoSymbolResult& result, uint8_t lineMode);
void QvoInstallScanLine(QvoEngine& engine, const QvoElementLine& line, QvoSymbolResult& result);
void QvoLinearLineReset(QvoEngine& engine);
void buildLinearEnableMask(QvoEngine& engine);
void QvoHoldPartialRead(QvoEngine& engine, uint32_t bits, uint16_t narrowMs, uint32_t rereadValue,
                        QvoDiscardCallback discard, uint16_t discardMs);
void QvoSchedulerTick(QvoEngine& engine);
uint32_t QvoTakeDecodeStatus(QvoEngine& engine, std::span<uint8_t> out);

}  // namespace kestro::qvo
