#include "decoders/qvo/linear/core/element_reader.h"

#include <algorithm>

#include "decoders/qvo/imaging/maths.h"

namespace kestro::qvo {

namespace {

constexpr uint16_t kNoPattern = 0xFFFF;
constexpr uint8_t kInvalidValue = 255;
constexpr uint8_t kLastValueBit = 0x80;
constexpr uint16_t kUnbounded = 0xFFFF;  // a width that the candidate window never accepts

uint16_t SaturatingAdd(uint16_t a, uint32_t b) { return uint16_t(std::min<uint32_t>(a + b, 0xFFFF)); }

// Widest and narrowest of one colour, with their indexes.
struct Extremes {
  uint16_t widest = 0, narrowest = 0xFFFF;
  int widestAt = 0, narrowestAt = 0;
};

}  // namespace

uint16_t QvoLineElements::Position(int i) const {
  uint32_t sum = 0;
  for (int k = 0; k <= i && k < Count(); ++k) sum += widths[size_t(k)];
  return uint16_t(std::min<uint32_t>(sum, 0xFFFF));
}

// ---------------------------------------------------------------------------------------------------------------
// Candidate scan

void QvoCandidateScanDefaults(QvoCandidateScan& scan) { scan = QvoCandidateScan{}; }

void QvoRaiseRatioLimit(QvoCandidateScan& scan, uint32_t n) {
  if (scan.maxWindowRatio < n) scan.maxWindowRatio = uint8_t(std::min<uint32_t>(n, 15));
}

void QvoLowerMinElements(QvoCandidateScan& scan, uint32_t n) {
  if (scan.minimumInFront > n) scan.minimumInFront = uint16_t(n);
}

bool QvoCandidateScanStart(QvoReaderContext& context) {
  QvoCandidateScan& scan = context.scan;
  const int count = context.line.Count();
  if (count < scan.minimumOnLine) return false;
  scan.current = count - 1;
  scan.lineStart = 0;
  scan.lowest = int(scan.minimumInFront) - 1;
  return true;
}

bool QvoCheckCandidateWindow(QvoReaderContext& context, int q) {
  QvoCandidateScan& scan = context.scan;
  const QvoLineElements& line = context.line;
  for (;;) {
    if (q < scan.lowest) {
      scan.current = q;
      return false;
    }
    const uint16_t quiet = line.Width(q);
    if (quiet != kUnbounded) {
      const uint16_t m = std::min(line.Width(q - 1), line.Width(q - 2));
      if (quiet < m || m == 0 || quiet / m < scan.quietZoneRatio) {
        --q;
        continue;
      }
    }
    // Pair k (window down to 1) lies k - 1 pairs away from the quiet zone.
    Extremes bars, spaces;
    for (int pair = 0; pair < scan.window; ++pair) {
      const int bar = q - 1 - 2 * pair, space = q - 2 - 2 * pair;
      for (auto [at, extremes] : {std::pair{bar, &bars}, std::pair{space, &spaces}}) {
        const uint16_t w = line.Width(at);
        if (w > extremes->widest) extremes->widest = w, extremes->widestAt = at;
        if (w < extremes->narrowest) extremes->narrowest = w, extremes->narrowestAt = at;
      }
    }
    const auto fails = [&](const Extremes& e) {
      return e.narrowest == 0 || e.widest == kUnbounded || e.widest / e.narrowest > scan.maxWindowRatio;
    };
    const bool barsFail = fails(bars), spacesFail = fails(spaces);
    if (!barsFail && !spacesFail) {
      scan.current = q - 1;
      return true;
    }
    const Extremes& decide =
        barsFail && spacesFail ? (spaces.widestAt > bars.widestAt ? spaces : bars) : (barsFail ? bars : spaces);
    // Resume at the widest element, unless the narrowest lies nearer the quiet zone: then just beyond it.
    q = decide.narrowestAt > decide.widestAt ? decide.narrowestAt - 1 : decide.widestAt;
  }
}

bool QvoNextCandidate(QvoReaderContext& context) {
  QvoCandidateScan& scan = context.scan;
  const QvoLineElements& line = context.line;
  int p = scan.current;
  for (;;) {
    while (p >= scan.lowest && line.Width(p) < scan.minimumQuietZone) --p;
    if (p < scan.lowest) {
      scan.current = p;
      return false;
    }
    if (!QvoCheckCandidateWindow(context, p)) return false;
    if (line.Width(scan.current + 1) >= scan.minimumQuietZone) {
      scan.perCandidate = 0;
      ++scan.produced;
      return true;
    }
    p = scan.current;
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Pair reading

namespace {

// The n elements of the current character in reading order.
int ElementOf(const QvoElementReader& reader, int k) {
  return reader.towardEnd ? reader.current + k : reader.current - k;
}

bool ElementsLeft(const QvoReaderContext& context) {
  const QvoElementReader& reader = context.reader;
  const int n = reader.elementsPerCharacter;
  return reader.towardEnd ? reader.current + n <= context.line.Count() : reader.current - (n - 1) >= 0;
}

void SumCharacter(QvoReaderContext& context, uint32_t& total) {
  QvoElementReader& reader = context.reader;
  reader.barSum = reader.spaceSum = 0;
  for (int k = 0; k < reader.elementsPerCharacter; ++k) {
    const int at = ElementOf(reader, k);
    (context.line.Dark(at) ? reader.barSum : reader.spaceSum) += context.line.Width(at);
  }
  total = reader.barSum + reader.spaceSum;
}

uint32_t NibbleShift(const QvoElementReader& reader, int pair) {
  const int pairs = reader.elementsPerCharacter - 1;
  return uint32_t(4 * (reader.firstPairHighest ? pairs - 1 - pair : pair));
}

void Advance(QvoElementReader& reader) {
  reader.current += reader.towardEnd ? reader.elementsPerCharacter : -reader.elementsPerCharacter;
}

}  // namespace

void QvoMeasureCharacter(QvoReaderContext& context) {
  QvoElementReader& reader = context.reader;
  uint32_t total = 0;
  SumCharacter(context, total);
  reader.packed = reader.alternativePacked = 0;
  reader.widthSum = uint16_t(std::min<uint32_t>(total, 0xFFFF));
  if (total != 0) {
    // An ambiguous pair lies within a fifth of a module of a half module.
    const uint64_t lowAmbiguous = 8ull * total / 20, highAmbiguous = 12ull * total / 20;
    int ambiguous = 0;
    for (int pair = 0; pair + 1 < reader.elementsPerCharacter; ++pair) {
      const uint64_t sum =
          uint64_t(context.line.Width(ElementOf(reader, pair))) + context.line.Width(ElementOf(reader, pair + 1));
      const uint64_t product = reader.modulesPerCharacter * sum;
      const uint32_t down = uint32_t(product / total), r = uint32_t(product % total);
      const uint32_t nearest = 2ull * r >= total ? down + 1 : down;
      uint32_t other = nearest;
      if (reader.ambiguityOption && r >= lowAmbiguous && r <= highAmbiguous) {
        other = nearest == down ? down + 1 : down;
        ++reader.retries;
        if (++ambiguous > 1) {
          reader.packed = reader.alternativePacked = 0;
          Advance(reader);
          return;
        }
      }
      reader.packed |= (nearest & 15) << NibbleShift(reader, pair);
      reader.alternativePacked |= (other & 15) << NibbleShift(reader, pair);
    }
  }
  Advance(reader);
}

void QvoMeasureCharacterAlt(QvoReaderContext& context) {
  QvoElementReader& reader = context.reader;
  uint32_t total = 0;
  SumCharacter(context, total);
  reader.packed = 0;
  if (total != 0) {
    std::array<uint32_t, 32> modules{};
    const int n = std::min<int>(reader.elementsPerCharacter, int(modules.size()));
    for (int k = 0; k < n; ++k) {
      const uint64_t product = uint64_t(reader.modulesPerCharacter) * context.line.Width(ElementOf(reader, k));
      modules[size_t(k)] = uint32_t((2 * product + total) / (2 * total));
    }
    for (int pair = 0; pair + 1 < n; ++pair)
      reader.packed |= ((modules[size_t(pair)] + modules[size_t(pair) + 1]) & 15) << NibbleShift(reader, pair);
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

// ---------------------------------------------------------------------------------------------------------------
// Two-width limits and classification

namespace {

// Elements of colour `phase` (0 the character's first element's colour) of the current character.
template <typename F>
void ForEachOfColour(const QvoReaderContext& context, int phase, F&& f) {
  const QvoElementReader& reader = context.reader;
  for (int k = phase; k < reader.elementsPerCharacter; k += 2) f(k, context.line.Width(reader.current - k));
}

struct References {
  uint16_t wide = 0, narrow = 0;
};

References ReferencesOf(const QvoReaderContext& context, int phase, bool wideMean, bool narrowMean, uint32_t& sum) {
  std::array<uint16_t, 16> widths{};
  size_t n = 0;
  ForEachOfColour(context, phase, [&](int, uint16_t w) {
    if (n < widths.size()) widths[n++] = w;
    sum += w;
  });
  std::sort(widths.begin(), widths.begin() + n);
  References r;
  if (n == 0) return r;
  r.wide = wideMean && n >= 2 ? uint16_t((widths[n - 1] + widths[n - 2] + 1) / 2) : widths[n - 1];
  r.narrow = narrowMean && n >= 2 ? uint16_t((widths[0] + widths[1] + 1) / 2) : widths[0];
  return r;
}

// Ratio bytes are sixteenths: (byte >> 2) against four times the width.
bool TooWide(const QvoElementReader& reader, References r) { return r.narrow * (reader.maxRatio >> 2) < r.wide * 4; }
bool TooUniform(const QvoElementReader& reader, References r) { return r.wide * 4 < r.narrow * (reader.minRatio >> 2); }
void FallBackToOneWidth(References& r) {
  r.wide = uint16_t((r.wide + r.narrow + 1) & ~1);
  r.narrow = uint16_t(r.wide / 2);
}

QvoWidthLimits LimitsOf(const QvoElementReader& reader, References r, int margin) {
  QvoWidthLimits limits;
  const int h = (r.wide + 1 - r.narrow) / 2;
  const int d = h - margin;
  limits.wideMin = uint16_t(std::max(r.wide - d, 0));
  limits.narrowMax = uint16_t(std::max(r.narrow + d, 0));
  if (limits.narrowMax >= limits.wideMin) limits.narrowMax = limits.wideMin;
  const uint32_t ceiling[] = {r.wide / 2u, r.wide, 2u * r.wide, 3u * r.wide};
  limits.wideMax = uint16_t(std::min<uint32_t>(r.wide + ceiling[(reader.tolerance >> 4) & 3], 0xFFFF));
  constexpr int kFloorShift[] = {4, 3, 2, 1};
  limits.narrowMin = uint16_t(std::max(r.narrow >> kFloorShift[reader.tolerance & 3], 2));
  return limits;
}

int DeadBandShift(const QvoElementReader& reader) {
  constexpr int kShift[] = {0, 4, 3, 2};
  return kShift[(reader.tolerance >> 2) & 3];
}

}  // namespace

bool QvoDeriveWidthLimits(QvoReaderContext& context) {
  QvoElementReader& reader = context.reader;
  uint32_t sum = 0;
  References bar = ReferencesOf(context, 0, reader.widthReference & width_reference::kWideBarMean,
                                reader.widthReference & width_reference::kNarrowBarMean, sum);
  if (TooWide(reader, bar)) {
    reader.error = QvoReaderError::Ratio;
    return false;
  }
  bool barsFellBack = false;
  if (TooUniform(reader, bar)) {
    if (!(reader.widthReference & width_reference::kBarsOneWidth)) {
      reader.error = QvoReaderError::Ratio;
      return false;
    }
    FallBackToOneWidth(bar);
    barsFellBack = true;
  }
  const int shift = DeadBandShift(reader);
  const int halfGap = (bar.wide + 1 - bar.narrow) / 2;
  const int barMargin = shift == 0 ? 0 : std::max(halfGap >> shift, 1);
  reader.wideBar = bar.wide;
  reader.narrowBar = bar.narrow;
  reader.bars = LimitsOf(reader, bar, barMargin);
  reader.widthSum = uint16_t(std::min<uint32_t>(sum, 0xFFFF));
  if (reader.mode & reader_mode::kBarsOnly) return true;
  if (reader.widthReference & width_reference::kShared) {
    reader.spaces = reader.bars;
    return true;
  }
  uint32_t spaceSum = 0;
  References space =
      ReferencesOf(context, 1, barsFellBack || (reader.widthReference & width_reference::kWideSpaceMean),
                   !barsFellBack && (reader.widthReference & width_reference::kNarrowSpaceMean), spaceSum);
  reader.widthSum = SaturatingAdd(reader.widthSum, spaceSum);
  const uint32_t smaller = std::min(bar.narrow, space.narrow), larger = std::max(bar.narrow, space.narrow);
  if (larger * 4 > smaller * (reader.balanceRatio >> 2) || TooWide(reader, space)) {
    reader.error = QvoReaderError::Ratio;
    return false;
  }
  if (TooUniform(reader, space)) {
    if (!(reader.widthReference & width_reference::kSpacesOneWidth)) {
      reader.error = QvoReaderError::SpacesUniform;
      return false;
    }
    FallBackToOneWidth(space);
  }
  const int spaceMargin = shift == 0 ? 0 : std::max(barMargin >> shift, 1);
  reader.wideSpace = space.wide;
  reader.narrowSpace = space.narrow;
  reader.spaces = LimitsOf(reader, space, spaceMargin);
  return true;
}

namespace {

// 1 wide, 0 narrow, -1 outside every class.
int WidthClass(const QvoWidthLimits& limits, uint16_t w) {
  if (w < limits.narrowMax) return w >= limits.narrowMin ? 0 : -1;
  return w >= limits.wideMin && w <= limits.wideMax ? 1 : -1;
}

// Bit k of a colour's byte for its i-th element of `count`.
int BitOf(const QvoElementReader& reader, int i, int count) {
  return reader.mode & reader_mode::kFirstReadLowest ? i : count - 1 - i;
}

}  // namespace

uint16_t QvoClassifyWideNarrow(QvoReaderContext& context) {
  QvoElementReader& reader = context.reader;
  const int n = reader.elementsPerCharacter;
  if (reader.current - (n - 1) < 0) {
    reader.error = QvoReaderError::LineStart;
    return kNoPattern;
  }
  const int barCount = (n + 1) / 2, spaceCount = n / 2;
  uint8_t barBits = 0, spaceBits = 0;
  bool failed = false;
  ForEachOfColour(context, 0, [&](int k, uint16_t w) {
    const int c = WidthClass(reader.bars, w);
    if (c < 0) failed = true;
    if (c == 1) barBits |= uint8_t(1 << BitOf(reader, k / 2, barCount));
  });
  const bool shared = reader.widthReference & width_reference::kShared;
  const bool classifySpaces = reader.widthReference & width_reference::kClassifySpaces;
  if (!failed && (!shared || classifySpaces)) {
    const QvoWidthLimits& limits = shared ? reader.bars : reader.spaces;
    ForEachOfColour(context, 1, [&](int k, uint16_t w) {
      const int c = WidthClass(limits, w);
      if (c < 0) failed = true;
      if (c == 1) spaceBits |= uint8_t(1 << BitOf(reader, k / 2, spaceCount));
    });
    if (shared && reader.unit == 0 && spaceBits == 0) failed = true;
  }
  if (failed) {
    reader.error = QvoReaderError::Unclassified;
    return kNoPattern;
  }
  if (shared) return barBits;
  uint16_t pattern = uint16_t(barBits << 8 | spaceBits);
  if ((reader.mode & reader_mode::kFirstReadLowest) && !(reader.mode & reader_mode::kGapElement))
    pattern = uint16_t(pattern >> 8 | (pattern & 0xFF) << 8);
  return pattern;
}

// ---------------------------------------------------------------------------------------------------------------
// Module counts

namespace {

int RoundDiv(int a, int b) { return b == 0 ? 0 : (2 * a + b) / (2 * b); }

}  // namespace

void QvoDeriveModuleUnit(QvoReaderContext& context) {
  QvoElementReader& reader = context.reader;
  uint32_t sum = 0;
  for (int k = 0; k < reader.elementsPerCharacter; ++k) sum += context.line.Width(reader.current - k);
  reader.widthSum = uint16_t(std::min<uint32_t>(sum, 0xFFFF));
  if ((reader.mode & reader_mode::kUnitPerCharacter) && reader.modulesPerCharacter)
    reader.unit =
        uint16_t(std::min<uint32_t>((8 * sum + reader.modulesPerCharacter) / (2 * reader.modulesPerCharacter), 0xFFFF));
  if (!(reader.mode & reader_mode::kCorrectionPerCharacter) || reader.unit == 0) return;
  const int u = reader.unit;
  int b1 = 4 * context.line.Width(reader.current), b2 = 4 * context.line.Width(reader.current - 2);
  int s1 = 4 * context.line.Width(reader.current - 1), s2 = 4 * context.line.Width(reader.current - 3);
  if (b2 < b1) std::swap(b1, b2);
  if (s2 < s1) std::swap(s1, s2);
  // Sums of a bar and a space do not change with the ink spread. A sum that lies halfway between two module counts
  // is taken as the smaller one: both narrow elements single rather than one of them double.
  const auto modules = [u](int sum) { return int(ImgDivRound16(uint32_t(sum), uint32_t(u))); };
  const int k = modules(b1 + s1) - 1;
  const int narrowBar = b1 < s1 ? 1 : k, narrowSpace = b1 < s1 ? k : 1;
  const int wideBar = modules(b2 + s1) - narrowSpace;
  const int wideSpace = modules(s2 + b1) - narrowBar;
  const int barExcess = b1 + b2 - u * (narrowBar + wideBar - 2);
  const int spaceExcess = s1 + s2 - u * (narrowSpace + wideSpace - 2);
  const int size = std::min(RoundDiv(std::abs(barExcess - spaceExcess), 16), 127);
  const bool negative = reader.mode & reader_mode::kMeasuredSign ? barExcess < spaceExcess : reader.correction <= 0;
  reader.correction = negative ? -size : size;
}

uint16_t QvoClassifyModules(QvoReaderContext& context) {
  QvoElementReader& reader = context.reader;
  const int n = reader.elementsPerCharacter;
  if (reader.current - (n - 1) < 0) {
    reader.error = QvoReaderError::LineStart;
    return kNoPattern;
  }
  constexpr int kDifferenceMask = 0x3FFF;
  uint8_t barBits = 0, spaceBits = 0;
  const bool lowestFirst = reader.mode & reader_mode::kFirstReadLowest;
  for (int k = 0; k < n; ++k) {
    const bool bar = (k & 1) == 0;
    const int w = context.line.Width(reader.current - k);
    const int corrected = (bar ? w - reader.correction : w + reader.correction) & kDifferenceMask;
    const int count = RoundDiv(4 * corrected, reader.unit) - 1;
    if (reader.unit == 0 || count < 0 || count > 3) {
      reader.error = QvoReaderError::Unclassified;
      return kNoPattern;
    }
    const int pair = k / 2;
    const int position = lowestFirst ? 2 * pair : n - 2 - 2 * pair;
    (bar ? barBits : spaceBits) |= uint8_t(count << position);
  }
  uint16_t pattern = uint16_t(barBits << 8 | spaceBits);
  if (lowestFirst) pattern = uint16_t(pattern >> 8 | (pattern & 0xFF) << 8);
  return pattern;
}

uint8_t QvoLookupWidthValue(const QvoElementReader& reader, uint32_t pattern) {
  if (pattern == kNoPattern || reader.valueColumns == 0) return kInvalidValue;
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
    case 1:
      ok = w >= s.narrowMin && w <= s.narrowMax;
      break;
    case 2:
      ok = w >= s.wideMin && w <= s.wideMax;
      break;
    case 3:
      ok = w >= s.wideMax;
      break;
    case 4:
      ok = w <= s.wideMax;
      break;
    case 5:
      ok = w <= reader.widthSum;
      break;
    default:
      break;
  }
  if (!ok) context.reader.error = QvoReaderError::Gap;
  return ok;
}

// ---------------------------------------------------------------------------------------------------------------
// Reading loops of the two-width and module-count symbologies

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

uint32_t ReadCharacters(QvoReaderContext& context, uint32_t count, Classing how) {
  QvoElementReader& reader = context.reader;
  const int n = reader.elementsPerCharacter;
  const bool adaptive = reader.mode & reader_mode::kAdaptive;
  reader.error = QvoReaderError::None;
  reader.retries = 0;
  // An adaptive call takes its unit and ink spread (or limits) from its first character. Module counts keep them
  // for the rest of the call: a character of another width then fails, and only its retry takes those of the
  // character before it, so a run of bars that merely sums to whole characters is not read as a symbol.
  if (adaptive && !DeriveAt(context, how, reader.current)) return count == 0 ? kNoPattern : 0;
  if (count == 0) return Classify(context, how);
  const int gapElements = reader.mode & reader_mode::kGapElement ? 1 : 0;
  const int outputStep = how == Classing::Width && (reader.mode & reader_mode::kBarsOnly) ? 2 : 1;
  for (uint32_t read = 0; read < count;) {
    if (reader.current - (n - 1) < 0) {
      reader.error = QvoReaderError::LineStart;
      return 0;
    }
    if (how == Classing::Width && adaptive && read > 0) {
      // Limits of the character itself; one whose own limits cannot be derived keeps the previous ones.
      const QvoElementReader saved = reader;
      if (!DeriveAt(context, how, reader.current)) {
        const uint16_t charactersRead = reader.charactersRead;
        reader = saved;
        reader.charactersRead = charactersRead;
        reader.error = QvoReaderError::None;
      }
    }
    uint8_t value = QvoLookupWidthValue(reader, Classify(context, how));
    if (value == kInvalidValue) {
      if (!adaptive || read == 0) {
        reader.error = QvoReaderError::Unclassified;
        return 0;
      }
      value = RetryUnderPrevious(context, how, gapElements);
      if (value == kInvalidValue) return 0;
    }
    if (reader.outputAt + outputStep > int(reader.output.size())) {
      reader.error = QvoReaderError::OutputFull;
      return 0;
    }
    reader.output[size_t(reader.outputAt)] = uint8_t(value & ~kLastValueBit);
    reader.outputAt += outputStep;
    ++reader.charactersRead;
    ++read;
    reader.current -= n;
    if (gapElements) {
      const int gap = reader.current;
      reader.current -= 1;
      if (reader.gapCheck != 0 && !QvoCheckGap(context, gap)) return 0;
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

// ---------------------------------------------------------------------------------------------------------------
// Consistency tests of the Code 39 module

bool QvoCheckGapRatio(QvoReaderContext& context, int gap, uint32_t count, uint32_t maxRatio) {
  const int step = context.reader.elementsPerCharacter + 1;
  uint16_t widest = 0, narrowest = 0xFFFF;
  for (uint32_t i = 0; i + 1 < count; ++i) {
    const uint16_t w = context.line.Width(gap - int(i) * step);
    widest = std::max(widest, w);
    narrowest = std::min(narrowest, w);
  }
  if (count < 2 || narrowest == 0 || widest / narrowest <= maxRatio) return true;
  context.reader.error = QvoReaderError::Gap;
  return false;
}

bool QvoCheckCharRatios(QvoReaderContext& context, int first, uint32_t count, uint32_t n, bool withGap,
                        uint8_t maxRatio) {
  int at = first;
  for (uint32_t c = 0; c < count; ++c) {
    const uint32_t elements = n + (withGap && c + 1 < count ? 1 : 0);
    std::array<uint16_t, 2> widest{}, narrowest{0xFFFF, 0xFFFF};
    for (uint32_t k = 0; k < elements; ++k) {
      const uint16_t w = context.line.Width(at - int(k));
      widest[k & 1] = std::max(widest[k & 1], w);
      narrowest[k & 1] = std::min(narrowest[k & 1], w);
    }
    for (int colour = 0; colour < 2; ++colour) {
      if (narrowest[size_t(colour)] == 0 || narrowest[size_t(colour)] == 0xFFFF) continue;
      if (widest[size_t(colour)] / narrowest[size_t(colour)] > maxRatio) {
        context.reader.error = QvoReaderError::Unclassified;
        return false;
      }
    }
    at -= int(n) + (withGap ? 1 : 0);
  }
  return true;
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
