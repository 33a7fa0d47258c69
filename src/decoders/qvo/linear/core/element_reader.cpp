// The reading loops of the two-width and module-count symbologies: classify a character, look its value up, retry
// it under its neighbour's measure, check the gap behind it.
#include "decoders/qvo/linear/core/element_reader.h"

#include <algorithm>
#include <array>

namespace kestro::qvo {

namespace {

constexpr uint8_t kInvalidValue = 255;
constexpr uint8_t kLastValueBit = 0x80;  // set in a value table on a symbology's closing character

}  // namespace

uint16_t QvoLineElements::Position(int i) const {
  uint32_t sum = 0;
  for (int k = 0; k <= i && k < Count(); ++k) sum += widths[size_t(k)];
  return QvoSaturate16(sum);
}

uint8_t QvoLookupWidthValue(const QvoElementReader& reader, uint32_t pattern) {
  if (pattern == kQvoNoPattern || reader.valueColumns == 0) return kInvalidValue;
  const uint32_t high = pattern >> 8 & 0xFF, low = pattern & 0xFF;
  const uint32_t row = reader.mode & reader_mode::kBarByteFirst ? high : low;
  const uint32_t column = reader.mode & reader_mode::kBarByteFirst ? low : high;
  const size_t at = size_t(row) * reader.valueColumns + column;
  return column < reader.valueColumns && at < reader.values.size() ? reader.values[at] : kInvalidValue;
}

bool QvoCheckGap(QvoReaderContext& context, int gap) {
  const QvoElementReader& reader = context.reader;
  const uint16_t w = context.line.Width(gap);
  const QvoWidthLimits& s = reader.spaces;
  bool ok = false;
  switch (reader.gapCheck) {
    case gap_check::kNarrowSpace:
      ok = w >= s.narrowMin && w <= s.narrowMax;
      break;
    case gap_check::kWideSpace:
      ok = w >= s.wideMin && w <= s.wideMax;
      break;
    case gap_check::kBeyondWideSpace:
      ok = w >= s.wideMax;
      break;
    case gap_check::kUpToWideSpace:
      ok = w <= s.wideMax;
      break;
    case gap_check::kUpToCharacter:
      ok = w <= reader.widthSum;
      break;
    default:
      break;
  }
  if (!ok) context.reader.error = QvoReaderError::Gap;
  return ok;
}

namespace {

enum class Classing { Width, Modules };

uint16_t Classify(QvoReaderContext& context, Classing how) {
  return how == Classing::Width ? QvoClassifyWideNarrow(context) : QvoClassifyModules(context);
}

// What a module-count derivation takes from a character: its unit and its ink correction, or one of them.
enum class Derived { UnitAndCorrection, Unit, Correction };

// Derives the limits or the unit from the character at `first`.
bool DeriveAt(QvoReaderContext& context, Classing how, int first, Derived derived = Derived::UnitAndCorrection) {
  QvoElementReader& reader = context.reader;
  const int saved = reader.current;
  reader.current = first;
  bool ok = true;
  if (how == Classing::Width) {
    ok = QvoDeriveWidthLimits(context);
  } else {
    const uint8_t mode = reader.mode;
    if (derived == Derived::Unit) reader.mode &= uint8_t(~reader_mode::kCorrectionPerCharacter);
    if (derived == Derived::Correction) reader.mode &= uint8_t(~reader_mode::kUnitPerCharacter);
    QvoDeriveModuleUnit(context);
    reader.mode = mode;
  }
  reader.current = saved;
  return ok;
}

// A character that does not classify under its own limits or unit is tried once more under those of the character
// read before it; with a shared width reference and a correction per character, only the unit comes from there.
uint8_t RetryUnderPrevious(QvoReaderContext& context, Classing how, int gapElements) {
  QvoElementReader& reader = context.reader;
  ++reader.retries;
  const int previous = reader.current + reader.elementsPerCharacter + gapElements;
  const bool split = how == Classing::Modules && (reader.widthReference & width_reference::kShared) &&
                     (reader.mode & reader_mode::kCorrectionPerCharacter);
  if (split) {
    DeriveAt(context, how, previous, Derived::Unit);
    DeriveAt(context, how, reader.current, Derived::Correction);
  } else if (!DeriveAt(context, how, previous)) {
    reader.error = QvoReaderError::Retry;
    return kInvalidValue;
  }
  const uint8_t value = QvoLookupWidthValue(reader, Classify(context, how));
  if (value == kInvalidValue) reader.error = QvoReaderError::Retry;
  return value;
}

// Limits of the current character itself; one whose own limits cannot be derived keeps the previous ones.
void AdaptWidthLimits(QvoReaderContext& context) {
  QvoElementReader& reader = context.reader;
  const QvoElementReader saved = reader;
  if (DeriveAt(context, Classing::Width, reader.current)) return;
  const uint16_t charactersRead = reader.charactersRead;
  reader = saved;
  reader.charactersRead = charactersRead;
  reader.error = QvoReaderError::None;
}

// Stores a character's value, `outputStep` places on; false when the output is full.
bool StoreCharacter(QvoElementReader& reader, uint8_t value, int outputStep) {
  if (reader.outputAt + outputStep > int(reader.output.size())) {
    reader.error = QvoReaderError::OutputFull;
    return false;
  }
  reader.output[size_t(reader.outputAt)] = uint8_t(value & ~kLastValueBit);
  reader.outputAt += outputStep;
  ++reader.charactersRead;
  return true;
}

uint32_t ReadCharacters(QvoReaderContext& context, uint32_t count, Classing how) {
  QvoElementReader& reader = context.reader;
  const int n = reader.elementsPerCharacter;
  const bool adaptive = reader.mode & reader_mode::kAdaptive;
  reader.error = QvoReaderError::None;
  reader.retries = 0;
  // An adaptive call takes its unit and ink spread (or limits) from its first character. Module counts keep them
  // for the rest of the call: a character of another width then fails, and only its retry takes those of the
  // character before it, so a run of bars that merely sums to whole characters is not read as a symbol.
  if (adaptive && !DeriveAt(context, how, reader.current)) return count == 0 ? kQvoNoPattern : 0;
  if (count == 0) return Classify(context, how);
  const int gapElements = reader.mode & reader_mode::kGapElement ? 1 : 0;
  const int outputStep = how == Classing::Width && (reader.mode & reader_mode::kBarsOnly) ? 2 : 1;
  for (uint32_t read = 0; read < count;) {
    if (reader.current - (n - 1) < 0) {
      reader.error = QvoReaderError::LineStart;
      return 0;
    }
    if (how == Classing::Width && adaptive && read > 0) AdaptWidthLimits(context);
    uint8_t value = QvoLookupWidthValue(reader, Classify(context, how));
    if (value == kInvalidValue) {
      if (!adaptive || read == 0) {
        reader.error = QvoReaderError::Unclassified;
        return 0;
      }
      value = RetryUnderPrevious(context, how, gapElements);
      if (value == kInvalidValue) return 0;
    }
    if (!StoreCharacter(reader, value, outputStep)) return 0;
    ++read;
    reader.current -= n;
    if (gapElements) {
      const int gap = reader.current;
      reader.current -= 1;
      if (reader.gapCheck != gap_check::kNone && !QvoCheckGap(context, gap)) return 0;
    }
    if (value & kLastValueBit) return 1;
    if (read < count && reader.current < 0) {
      reader.error = QvoReaderError::LineStart;
      return 0;
    }
  }
  return 1;
}

}  // namespace

uint32_t QvoReadWidthCharacters(QvoReaderContext& context, uint32_t count) {
  return ReadCharacters(context, count, Classing::Width);
}

uint32_t QvoReadModuleCharacters(QvoReaderContext& context, uint32_t count) {
  return ReadCharacters(context, count, Classing::Modules);
}

uint32_t QvoReadBits(std::span<const uint16_t> words, int32_t bitPos, int32_t count) {
  uint32_t value = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t bit = bitPos + i;
    const size_t word = size_t(bit >> 4);
    const uint32_t b = bit >= 0 && word < words.size() ? (words[word] >> (15 - (bit & 15))) & 1 : 0;
    value = value << 1 | b;
  }
  return value;
}

QvoClosing QvoReadToClosing(QvoReaderContext& context, uint8_t closing, int most) {
  QvoElementReader& reader = context.reader;
  while (reader.charactersRead < most) {
    const bool ok = QvoReadWidthCharacters(context, 1) != 0;
    const bool stored = reader.outputAt > 0 && reader.charactersRead > 1;
    const uint8_t last = stored ? reader.output[size_t(reader.outputAt - 1)] : 0;
    if (!ok)
      return stored && last == closing && reader.error == QvoReaderError::Gap ? QvoClosing::Closed : QvoClosing::Broken;
    if (last == closing) return QvoClosing::Closed;
  }
  return QvoClosing::Unclosed;
}

}  // namespace kestro::qvo
