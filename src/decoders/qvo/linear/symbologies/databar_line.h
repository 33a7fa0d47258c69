// The DataBar decoders' view of the current line, and the pieces of a result they all write. Private to the module.
#pragma once

#include <optional>
#include <span>

#include "decoders/qvo/linear/core/element_reader.h"
#include "decoders/qvo/linear/symbologies/databar.h"
#include "decoders/qvo/linear/symbologies/gs1_fields.h"
#include "decoders/qvo/protocol/registry.h"

namespace kestro::qvo {

// Elements are counted back from the candidate c, the symbol's last bar before its quiet zone.
struct DataBarLine {
  const QvoLineElements& line;
  int c;
  int lineStart;

  int Back(int k) const { return c - k; }
  bool Dark(int i) const { return line.Width(i) != 0 && line.Dark(i); }
  bool Light(int i) const { return line.Width(i) != 0 && !line.Dark(i); }
  // At least this many elements up to and including c.
  bool Enough(int elements) const;
  std::optional<QvoDataBarFinder> FinderEndingAt(int last, QvoFinderSet set) const;
  // widths.size() elements from `from`, toward the line end when forwards, else toward its start.
  void Read(int from, bool forwards, std::span<uint16_t> widths) const;
  // The symbol's ends on the line: from the element `start` to c, the other way round when reversed.
  void Place(QvoSymbolResult& result, int start, bool reversed) const;
};

DataBarLine DataBarLineOf(QvoEngine& engine);
bool DataBarEnabled(const QvoEngine& engine, const GroupField& enable);
// Data, identification and the callbacks of a complete result.
void DataBarFillResult(QvoSymbolResult& result, std::span<uint8_t> text, uint8_t symbology);
// The sixteen characters of an Omnidirectional or Limited result from the fourteen digits of its number.
inline constexpr int kDataBarGtinText = 16;
void DataBarGtinText(const QvoDecimal& digits, std::span<uint8_t> out);

// The symbology numbers of the three variants' results.
inline constexpr uint8_t kDataBarOmniId = 37, kDataBarLimitedId = 38, kDataBarExpandedId = 39;

// Stamps of complete reads and the mask bits of held ones.
inline constexpr uint32_t kDataBarOmniBit = 0x1000;
inline constexpr uint32_t kDataBarLimitedBit = 0x2000;
inline constexpr uint32_t kDataBarExpandedBit = 0x4000;
inline constexpr uint16_t kDataBarNarrowMs = 500, kDataBarDiscardMs = 1000;

}  // namespace kestro::qvo
