#include "decoders/fastlinear/line/line_reader.h"

#include "decoders/fastlinear/symbols/hex_code.h"
#include "decoders/fastlinear/symbols/readers.h"

namespace kestro::fld {
namespace {

// Cuts a line at its quiet zones: spaces wider than 3/16 of the 17 elements on their inner side.
class SegmentCutter {
 public:
  explicit SegmentCutter(const Elements& line) : line_(line) {}

  // The segment whose closing quiet zone ends at this edge. Edges must be offered in ascending order.
  std::optional<Segment> ClosedAt(int edge) {
    const int end = edge - 1;
    const int windowStart = end - kWindowElements;
    if (windowStart < 1 || line_.IsBar(end)) return std::nullopt;
    const int quietWidth = 3 * line_.Span(windowStart, kWindowElements) / 16;
    if (line_.Width(windowStart - 1) > quietWidth) start_ = windowStart;
    const bool closes = line_.Width(end) > quietWidth || edge == line_.Count();
    if (!closes || end - start_ < kMinElements) return std::nullopt;
    return Segment{line_.From(start_), end - start_};
  }

 private:
  static constexpr int kWindowElements = 17;
  static constexpr int kMinElements = 15;

  Elements line_;
  int start_ = 1;
};

// In the order they are tried. Each refuses at once an element count that its symbols cannot have.
constexpr std::array kSegmentReaders = {ReadCode128,         ReadCodabar, ReadUpcEan,
                                        ReadInterleaved2Of5, ReadCode39,  ReadCode93};

std::optional<Symbol> ReadSegment(const Segment& segment, const Settings& settings) {
  for (const auto read : kSegmentReaders) {
    if (auto symbol = read(segment, settings)) return symbol;
  }
  return std::nullopt;
}

}  // namespace

LineReading LineReader::Read(const Elements& line) {
  if (settings_.IsOn(FldProperty::HexCodeEnable)) {
    if (auto symbol = FindHexCode(line)) return {symbol};
  }
  SegmentCutter cutter(line);
  for (int edge = 1; edge <= line.Count(); ++edge) {
    if (const auto segment = cutter.ClosedAt(edge)) {
      if (auto symbol = ReadSegment(*segment, settings_)) return {symbol};
    }
  }
  return dataBar_.Read(line);
}

}  // namespace kestro::fld
