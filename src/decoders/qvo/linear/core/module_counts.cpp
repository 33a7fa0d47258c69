// Module counts: the unit and ink spread derived from one character, and the classification of a character's
// elements as one to four modules each.
#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "decoders/qvo/imaging/maths.h"
#include "decoders/qvo/linear/core/element_reader.h"

namespace kestro::qvo {

namespace {

constexpr int kQuarters = 4;  // widths against the unit, which is four times the module width
constexpr int kMostModules = 4;
constexpr int kMostCorrection = 127;
constexpr int kCorrectionDivisor = 16;   // from the excess difference to the correction
constexpr int kDifferenceMask = 0x3FFF;  // a corrected width is kept in 14 bits

int RoundDiv(int a, int b) { return b == 0 ? 0 : (2 * a + b) / (2 * b); }

// The character's first two bars and first two spaces, in quarters, each pair ordered narrower first.
struct FirstPairs {
  int narrowerBar = 0, widerBar = 0, narrowerSpace = 0, widerSpace = 0;
};

FirstPairs FirstPairsOf(const QvoReaderContext& context) {
  const auto quarters = [&](int k) { return kQuarters * context.line.Width(context.reader.current - k); };
  const auto [narrowerBar, widerBar] = std::minmax({quarters(0), quarters(2)});
  const auto [narrowerSpace, widerSpace] = std::minmax({quarters(1), quarters(3)});
  return {narrowerBar, widerBar, narrowerSpace, widerSpace};
}

// The ink spread of a character from its first pairs: how much more the bars exceed their whole modules than the
// spaces do. Its sign follows the measure, or keeps that of the correction before.
int32_t CorrectionOf(const QvoElementReader& reader, const FirstPairs& p) {
  const int u = reader.unit;
  // Sums of a bar and a space do not change with the ink spread. A sum that lies halfway between two module counts
  // is taken as the smaller one: both narrow elements single rather than one of them double.
  const auto modules = [u](int sum) { return int(ImgDivRound16(uint32_t(sum), uint32_t(u))); };
  const int k = modules(p.narrowerBar + p.narrowerSpace) - 1;
  const bool barNarrower = p.narrowerBar < p.narrowerSpace;
  const int narrowBar = barNarrower ? 1 : k, narrowSpace = barNarrower ? k : 1;
  const int wideBar = modules(p.widerBar + p.narrowerSpace) - narrowSpace;
  const int wideSpace = modules(p.widerSpace + p.narrowerBar) - narrowBar;
  const int barExcess = p.narrowerBar + p.widerBar - u * (narrowBar + wideBar - 2);
  const int spaceExcess = p.narrowerSpace + p.widerSpace - u * (narrowSpace + wideSpace - 2);
  const int size = std::min(RoundDiv(std::abs(barExcess - spaceExcess), kCorrectionDivisor), kMostCorrection);
  const bool negative = reader.mode & reader_mode::kMeasuredSign ? barExcess < spaceExcess : reader.correction <= 0;
  return negative ? -size : size;
}

}  // namespace

void QvoDeriveModuleUnit(QvoReaderContext& context) {
  QvoElementReader& reader = context.reader;
  uint32_t sum = 0;
  for (int k = 0; k < reader.elementsPerCharacter; ++k) sum += context.line.Width(reader.current - k);
  reader.widthSum = QvoSaturate16(sum);
  const uint32_t modules = reader.modulesPerCharacter;
  if ((reader.mode & reader_mode::kUnitPerCharacter) && modules)
    reader.unit = QvoSaturate16((2 * kQuarters * sum + modules) / (2 * modules));
  if (!(reader.mode & reader_mode::kCorrectionPerCharacter) || reader.unit == 0) return;
  reader.correction = CorrectionOf(reader, FirstPairsOf(context));
}

uint16_t QvoClassifyModules(QvoReaderContext& context) {
  QvoElementReader& reader = context.reader;
  const int n = reader.elementsPerCharacter;
  if (reader.current - (n - 1) < 0) {
    reader.error = QvoReaderError::LineStart;
    return kQvoNoPattern;
  }
  uint8_t barBits = 0, spaceBits = 0;
  const bool lowestFirst = reader.mode & reader_mode::kFirstReadLowest;
  for (int k = 0; k < n; ++k) {
    const bool bar = (k & 1) == 0;
    const int w = context.line.Width(reader.current - k);
    const int corrected = (bar ? w - reader.correction : w + reader.correction) & kDifferenceMask;
    const int count = RoundDiv(kQuarters * corrected, reader.unit) - 1;  // stored as modules less one
    if (reader.unit == 0 || count < 0 || count >= kMostModules) {
      reader.error = QvoReaderError::Unclassified;
      return kQvoNoPattern;
    }
    const int pair = k / 2;
    const int position = lowestFirst ? 2 * pair : n - 2 - 2 * pair;
    (bar ? barBits : spaceBits) |= uint8_t(count << position);
  }
  return lowestFirst ? QvoClassPattern(spaceBits, barBits) : QvoClassPattern(barBits, spaceBits);
}

}  // namespace kestro::qvo
