// Pair reading: a character measured by the module sums of its adjacent element pairs, which do not change with
// the ink spread, and looked up in its symbology's sorted pair-pattern table.
#include <algorithm>
#include <array>

#include "decoders/qvo/linear/core/element_reader.h"

namespace kestro::qvo {

namespace {

constexpr uint32_t kNibble = 15;  // a pair sum packs into four bits
constexpr int kNibbleBits = 4;

// The n elements of the current character in reading order.
int ElementOf(const QvoElementReader& reader, int k) {
  return reader.towardEnd ? reader.current + k : reader.current - k;
}

bool ElementsLeft(const QvoReaderContext& context) {
  const QvoElementReader& reader = context.reader;
  const int n = reader.elementsPerCharacter;
  return reader.towardEnd ? reader.current + n <= context.line.Count() : reader.current - (n - 1) >= 0;
}

// Sums the character's bars and spaces into the reader; answers their total.
uint32_t SumCharacter(QvoReaderContext& context) {
  QvoElementReader& reader = context.reader;
  reader.barSum = reader.spaceSum = 0;
  for (int k = 0; k < reader.elementsPerCharacter; ++k) {
    const int at = ElementOf(reader, k);
    (context.line.Dark(at) ? reader.barSum : reader.spaceSum) += context.line.Width(at);
  }
  return reader.barSum + reader.spaceSum;
}

uint32_t NibbleShift(const QvoElementReader& reader, int pair) {
  const int pairs = reader.elementsPerCharacter - 1;
  return uint32_t(kNibbleBits * (reader.firstPairHighest ? pairs - 1 - pair : pair));
}

void Advance(QvoElementReader& reader) {
  reader.current += reader.towardEnd ? reader.elementsPerCharacter : -reader.elementsPerCharacter;
}

}  // namespace

void QvoMeasureCharacter(QvoReaderContext& context) {
  QvoElementReader& reader = context.reader;
  const uint32_t total = SumCharacter(context);
  reader.packed = reader.alternativePacked = 0;
  reader.widthSum = QvoSaturate16(total);
  if (total != 0) {
    // An ambiguous pair lies within a fifth of a module of a half module: its remainder from 8/20 to 12/20 of the
    // total, both ends included, compared without dividing.
    const auto isAmbiguous = [total](uint32_t remainder) {
      return 20ull * remainder >= 8ull * total && 20ull * remainder <= 12ull * total;
    };
    int ambiguous = 0;
    for (int pair = 0; pair + 1 < reader.elementsPerCharacter; ++pair) {
      const uint64_t sum =
          uint64_t(context.line.Width(ElementOf(reader, pair))) + context.line.Width(ElementOf(reader, pair + 1));
      const uint64_t product = reader.modulesPerCharacter * sum;
      const uint32_t down = uint32_t(product / total), r = uint32_t(product % total);
      const uint32_t nearest = 2ull * r >= total ? down + 1 : down;
      uint32_t other = nearest;
      if (reader.ambiguityOption && isAmbiguous(r)) {
        other = nearest == down ? down + 1 : down;
        ++reader.retries;
        if (++ambiguous > 1) {
          reader.packed = reader.alternativePacked = 0;
          Advance(reader);
          return;
        }
      }
      reader.packed |= (nearest & kNibble) << NibbleShift(reader, pair);
      reader.alternativePacked |= (other & kNibble) << NibbleShift(reader, pair);
    }
  }
  Advance(reader);
}

void QvoMeasureCharacterAlt(QvoReaderContext& context) {
  QvoElementReader& reader = context.reader;
  const uint32_t total = SumCharacter(context);
  reader.packed = 0;
  if (total != 0) {
    std::array<uint32_t, 32> modules{};
    const int n = std::min<int>(reader.elementsPerCharacter, int(modules.size()));
    for (int k = 0; k < n; ++k) {
      const uint64_t product = uint64_t(reader.modulesPerCharacter) * context.line.Width(ElementOf(reader, k));
      modules[size_t(k)] = uint32_t((2 * product + total) / (2 * total));
    }
    for (int pair = 0; pair + 1 < n; ++pair)
      reader.packed |= ((modules[size_t(pair)] + modules[size_t(pair) + 1]) & kNibble) << NibbleShift(reader, pair);
  }
  Advance(reader);
}

std::optional<uint16_t> QvoFindCharPattern(std::span<const QvoPairPattern> table, uint32_t packed) {
  const auto at = std::lower_bound(table.begin(), table.end(), packed,
                                   [](const QvoPairPattern& entry, uint32_t p) { return entry.packed < p; });
  if (at == table.end() || at->packed != packed) return std::nullopt;
  return at->value;
}

namespace {

// Measures and looks up the current character; falls back on the per-element measurement when both roundings of an
// ambiguous pair are patterns.
std::optional<uint16_t> ReadOnePair(QvoReaderContext& context) {
  QvoElementReader& reader = context.reader;
  const int first = reader.current;
  QvoMeasureCharacter(context);
  const auto main = reader.packed ? QvoFindCharPattern(reader.pairTable, reader.packed) : std::nullopt;
  const auto other = reader.alternativePacked != reader.packed
                         ? QvoFindCharPattern(reader.pairTable, reader.alternativePacked)
                         : std::nullopt;
  std::optional<uint16_t> value = main ? main : other;
  if (main && other) {
    reader.current = first;
    QvoMeasureCharacterAlt(context);
    value = QvoFindCharPattern(reader.pairTable, reader.packed);
  }
  if (!value) {
    reader.error = QvoReaderError::Unclassified;
    return std::nullopt;
  }
  if (reader.valueCheck && reader.valueCheck(reader.valueCheckContext, *value) == 0) {
    reader.error = QvoReaderError::Unclassified;
    return std::nullopt;
  }
  return value;
}

bool StoreValue(QvoElementReader& reader, uint16_t value) {
  if (reader.outputAt + 1 >= int(reader.output.size())) {
    reader.error = QvoReaderError::OutputFull;
    return false;
  }
  reader.output[size_t(++reader.outputAt)] = uint8_t(value);
  ++reader.charactersRead;
  return true;
}

}  // namespace

bool QvoReadPairCharacter(QvoReaderContext& context) {
  QvoElementReader& reader = context.reader;
  if (!ElementsLeft(context)) {
    reader.error = QvoReaderError::LineStart;
    return false;
  }
  const auto value = ReadOnePair(context);
  return value && StoreValue(reader, *value);
}

bool QvoReadPairCharacters(QvoReaderContext& context, uint32_t count, uint32_t stopValue) {
  QvoElementReader& reader = context.reader;
  for (uint32_t i = 0; i < count; ++i) {
    if (!ElementsLeft(context)) {
      reader.error = QvoReaderError::LineStart;
      return false;
    }
    const uint32_t previous = reader.widthSum;
    const int first = reader.current;
    const auto value = ReadOnePair(context);
    // A character's width stays within a quarter of its neighbour's.
    if (value && !(4u * reader.widthSum > 3u * previous && 4u * reader.widthSum < 5u * previous)) {
      reader.current = first;
      reader.error = QvoReaderError::Unclassified;
      return false;
    }
    if (!value) {
      reader.current = first;
      return false;
    }
    if (!StoreValue(reader, *value)) return false;
    if (*value >= stopValue) return true;
  }
  return true;
}

}  // namespace kestro::qvo
