// What the linked searches share: their counters, the line decode they lay their lines through, and the
// scheduler mask that a search narrows to the modules of the part it looks for.
#pragma once

#include <cstdint>

#include "decoders/qvo/api/services.h"
#include "decoders/qvo/geometry/lines.h"
#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/result/result_context.h"

namespace kestro::qvo::linked_lines {

// Scheduler masks of the searches: the PDF417 rows alone, or the MicroPDF417 rows, which also read the composite
// components.
inline constexpr uint32_t kPdf417Only = linear_bit::kPdf417Rows;
inline constexpr uint32_t kMicroPdfOnly = linear_bit::kMicroPdfRows;

// Scan modes of the line decode.
inline constexpr int kLineMode = 1;
inline constexpr int kRowMode = 2;

inline QvoLinkedSearch& SearchOf(QvoEngine& engine) { return Results(engine).linked; }

// The last line recognised a part that is read elsewhere.
inline bool Abort(const QvoEngine& engine) { return engine.lineGeometry.decodeFound != 0; }
// The image's segment budget is used up.
inline bool Stop(const QvoEngine& engine) { return engine.lineScan.budgetExhausted != 0; }

inline int DecodeLine(QvoEngine& engine, const QvoSegment& s, int mode, QvoLineResult* lineResult = nullptr) {
  QvoResultContext& results = Results(engine);
  if (results.lineDecoder) return results.lineDecoder(s.x0, s.y0, s.x1, s.y1, mode, lineResult);
  return QvoScanLineSegment(engine, s.x0, s.y0, s.x1, s.y1, mode, nullptr, lineResult, false);
}

// Sets the scheduler's mask for a search and back to all modules afterwards. A search nested in another one that
// narrowed the mask gives the outer one its narrowing back: widening it to all modules would let the outer
// search's remaining lines read the linear part again instead of its component.
class MaskFor {
 public:
  MaskFor(QvoEngine& engine, uint32_t mask) : engine_(engine) {
    const QvoLinearScheduler& scheduler = QvoLinear(engine).scheduler;
    if (scheduler.activeMask != scheduler.enabledMask) before_ = scheduler.activeMask;
    QvoSetLinearMask(engine, mask);
  }
  ~MaskFor() { QvoSetLinearMask(engine_, before_); }
  MaskFor(const MaskFor&) = delete;
  MaskFor& operator=(const MaskFor&) = delete;

 private:
  QvoEngine& engine_;
  uint32_t before_ = linear_bit::kAll;
};

}  // namespace kestro::qvo::linked_lines
