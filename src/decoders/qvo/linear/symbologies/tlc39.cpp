/*
 * Joins a linked Code 39 read and a MicroPDF417 component into one TLC39 message. QvoTlc39Update
 * takes each part: QvoTlc39Part sorts it, QvoTlc39Hold opens the wait in the linear context's held
 * part, and the arrival of the other symbology leads to QvoTlc39Assemble and then a reset of the
 * held part. Either part may come first. QvoTlc39FindLinkage works apart from that state: it looks
 * beyond the far end of a linear symbol for a lone 'T', across the image in imager mode, else in
 * the scan line's own elements.
 */
#include "decoders/qvo/linear/symbologies/tlc39.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/line/sampling.h"
#include "decoders/qvo/linear/symbologies/composite.h"
#include "decoders/qvo/linear/symbologies/tlc39_store.h"
#include "decoders/qvo/result/utilities.h"
#include "decoders/symbology/linear/code39.h"

namespace kestro::qvo {

namespace {

constexpr uint8_t kCode39 = 13, kMicroPdf417 = 36, kTlc39 = 70;
constexpr uint32_t kLinkedKindCode = 1;
constexpr uint32_t kComponentKindCode = 5;
constexpr uint8_t kCcAComponentId = 43;
constexpr uint16_t kPartnerNarrowingMs = 1000;
constexpr uint32_t kCode39Reread = 0x10000;
constexpr uint8_t kRecordSeparator = 30, kGroupSeparator = 29, kEndOfTransmission = 4;
constexpr uint8_t kAimPrefixLength = 3;

struct Tlc39Settings {
  bool enabled = false;
  bool linearAlone = false;
};
Tlc39Settings SettingsOf(const QvoEngine& engine) {
  const auto store = QvoModuleStore(engine, tlc39_store::kGroup);
  return {.enabled = store.Bit(0, 0), .linearAlone = store.Bit(0, 1)};
}

// The two flags of the held linkage record that mark a TLC39 hold.
enum HeldFlag : size_t { kFirstHeldFlag = 0, kSecondHeldFlag = 1 };

bool IsLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// ---------------------------------------------------------------------------------------------------------------
// The lone 'T' beyond the linear part

constexpr int kWindow = code39::kCharacterElements;
constexpr int kQuarters = 4;                       // the linkage lines are cut in quarter samples
constexpr int kShortestLine = 200;                 // quarter samples of the interpolated line
constexpr int kMostElements = 40;                  // a line across more is no lone character
constexpr int kOffsetStep = 5, kOffsetReach = 15;  // pixels across the line
constexpr int kThresholdStepPercent = 7, kThresholdSteps = 3;
constexpr int kAgreementLimit = 49;  // 200 |difference| / sum of the two units

// The symbol's own narrow width and wide-to-narrow ratio of one colour.
struct ColourWidths {
  int narrow = 0;  // in the units of the widths searched
  int ratio = 3;
};

// Bars and spaces of the symbol's characters (the gaps between them left out).
std::array<ColourWidths, 2> MeasureSymbol(const QvoTlc39Symbol& symbol, int scale, int divisor) {
  std::array<ColourWidths, 2> out{};
  for (int colour = 0; colour < 2; ++colour) {
    int low = 0x7FFF, high = 0;
    for (int i = symbol.lowest; i <= symbol.highest; ++i) {
      if (symbol.line.Dark(i) != (colour == 0)) continue;
      low = std::min<int>(low, symbol.line.Width(i));
      high = std::max<int>(high, symbol.line.Width(i));
    }
    if (high == 0) continue;
    // The middle of the extremes parts narrow from wide. When all widths of a colour are equal
    // none lies above it, so all count as narrow and the ratio stays 3.
    const int middle = (low + high) / 2;
    int narrowSum = 0, narrowCount = 0, wideSum = 0, wideCount = 0;
    for (int i = symbol.lowest; i <= symbol.highest; ++i) {
      if (symbol.line.Dark(i) != (colour == 0)) continue;
      const int w = symbol.line.Width(i);
      (w > middle ? wideSum : narrowSum) += w;
      ++(w > middle ? wideCount : narrowCount);
    }
    if (narrowCount == 0) continue;
    out[size_t(colour)].narrow = narrowSum * scale / (narrowCount * divisor);
    // Mean wide over mean narrow, rounded by adding a half: means of 10 and 4 give 2.5 and so 3.
    // The clamp holds the ratio to 2 to 4.
    if (wideCount != 0 && narrowSum != 0)
      out[size_t(colour)].ratio =
          std::clamp((2 * wideSum * narrowCount + wideCount * narrowSum) / (2 * wideCount * narrowSum), 2, 4);
  }
  return out;
}

// Whether the nine widths (a bar first, in reading order) are a 'T' of the symbol's narrow widths, with light of at
// least one and a half wide elements on each side.
bool IsLoneT(std::span<const uint16_t> widths, int at, const std::array<ColourWidths, 2>& symbol) {
  if (at < 1 || at + kWindow >= int(widths.size())) return false;
  constexpr int kT = 29;
  const uint16_t pattern = code39::kPatterns[kT];
  std::array<int, 2> sums{}, wides{}, counts{};
  for (int k = 0; k < kWindow; ++k) {
    const int colour = k & 1;  // 0 bars, 1 spaces
    sums[size_t(colour)] += widths[size_t(at + k)];
    ++counts[size_t(colour)];
    wides[size_t(colour)] += (pattern >> (kWindow - 1 - k)) & 1;
  }
  std::array<int, 2> units4{};  // units in quarters of the widths, for the rounding
  for (int colour = 0; colour < 2; ++colour) {
    const int r = symbol[size_t(colour)].ratio;
    const int units = wides[size_t(colour)] * r + (counts[size_t(colour)] - wides[size_t(colour)]);
    // The sum is divided by the units a 'T' should have. Code 39 gives it two wide bars of five
    // and one wide space of four, so at ratio 3 there are 9 and 6 units; a bar sum of 36 makes a
    // narrow bar 4, kept as 16 quarters.
    units4[size_t(colour)] = 4 * sums[size_t(colour)] / units;
    const int own = 4 * symbol[size_t(colour)].narrow;
    if (own <= 0 || units4[size_t(colour)] <= 0) return false;
    // The two units may differ by up to 49 percent of their mean: in quarters, 26 against the
    // symbol's 16 passes and 27 fails.
    if (200 * std::abs(units4[size_t(colour)] - own) > kAgreementLimit * (units4[size_t(colour)] + own)) return false;
  }
  for (int k = 0; k < kWindow; ++k) {
    const int colour = k & 1;
    const int r = symbol[size_t(colour)].ratio;
    const int w4 = 4 * widths[size_t(at + k)];
    // Wide begins halfway between 1 and r units and ends at one and a half wide widths. With r = 3
    // and a narrow width of 4, widths of 8 to 18 are wide, smaller ones are narrow and 19 fails.
    const bool wide = 2 * w4 >= (r + 1) * units4[size_t(colour)];
    const bool expected = (pattern >> (kWindow - 1 - k)) & 1;
    if (wide != expected || 2 * w4 > 3 * r * units4[size_t(colour)]) return false;
  }
  const int wideSpace = symbol[1].ratio * units4[1];
  return 8 * widths[size_t(at - 1)] >= 3 * wideSpace && 8 * widths[size_t(at + kWindow)] >= 3 * wideSpace;
}

// Searches widths that begin with a light element, windows at every second element.
bool SearchWidths(std::span<const uint16_t> widths, bool firstDark, const std::array<ColourWidths, 2>& symbol,
                  int stride) {
  // A window needs a dark first element. Stride 2 stays on the dark ones, stride 1 meets both
  // colours and skips the light ones below; at = 0 is refused by IsLoneT, as no margin lies before
  // it.
  for (int at = firstDark ? 0 : 1; at + kWindow < int(widths.size()); at += stride) {
    const bool dark = ((at & 1) == 0) == firstDark;
    if (dark && IsLoneT(widths, at, symbol)) return true;
  }
  return false;
}

// Seven lines beside the scan line, from the far end of the symbol outward, each interpolated to quarter samples
// and cut at seven levels about its mean.
bool SearchImage(QvoEngine& engine, const QvoTlc39Symbol& symbol) {
  const QvoLineGeometry& g = engine.lineGeometry;
  const QvoSegment& s = g.segment;
  const int f = QvoLineInterpolation(engine);
  const int n = std::max(g.sampleCount - 1, 1);
  const int farPosition =
      symbol.farAtHighest ? symbol.line.Position(symbol.highest) : symbol.line.Position(symbol.lowest - 1);
  const int farIndex = std::clamp((farPosition + f / 2) / f, 0, n);
  const auto onLine = [&](int i) {
    return QvoPoint{s.x0 + ((s.x1 - s.x0) * i + n / 2) / n, s.y0 + ((s.y1 - s.y0) * i + n / 2) / n};
  };
  // The lines run from the symbol's far end to the end of the scan segment on that side, so the
  // widths come in outward order and the 'T' is matched in that direction alone.
  const QvoPoint from = onLine(farIndex), to = onLine(symbol.farAtHighest ? n : 0);
  const auto measured = MeasureSymbol(symbol, kQuarters, f);
  const QvoPoint along = QvoStepVector(s.x0, s.y0, s.x1, s.y1);
  const QvoPoint across{-along.y, along.x};
  // The line being read keeps its own block statistics; the interpolated profile is scratch by now.
  const QvoElementWidths lineStatistics = engine.elements;
  std::array<uint8_t, kQvoMaxGreySamples> grey{};
  std::array<uint16_t, kQvoMaxElements + 1> widths{};
  bool found = false;
  for (int offset = -kOffsetReach; offset <= kOffsetReach && !found; offset += kOffsetStep) {
    const QvoPoint shift = QvoStepRounded(across, offset);
    const std::array<int32_t, 4> line{from.x + shift.x, from.y + shift.y, to.x + shift.x, to.y + shift.y};
    const QvoSampledLine sampled = QvoSampleSegment(engine, line, grey, false);
    if (sampled.count < 2) continue;
    QvoInterpolateQuarter(engine, std::span<const uint8_t>(grey).first(sampled.count));
    if (engine.elements.profileLength < kShortestLine) continue;
    const int mean = engine.elements.blockMean;
    for (int step = -kThresholdSteps; step <= kThresholdSteps && !found; ++step) {
      QvoPoll(engine);
      // Steps of 7 percent from 79 to 121 percent: a mean of 100 is cut at 79, 86, 93, 100, 107,
      // 114 and 121.
      const int level = mean + mean * step * kThresholdStepPercent / 100;
      const QvoProfileCut cut = QvoBinarizeWholeProfile(engine, kQuarters, level, widths);
      if (cut.count >= uint32_t(kMostElements)) continue;
      found = SearchWidths(std::span<const uint16_t>(widths).first(cut.count), cut.firstColour != 0, measured, 2);
    }
  }
  // The loops above end through their conditions and never return, so the saved statistics are put
  // back whether or not a 'T' was found; a new exit must keep to that.
  engine.elements.blockMean = lineStatistics.blockMean;
  engine.elements.blockMin = lineStatistics.blockMin;
  engine.elements.blockMax = lineStatistics.blockMax;
  engine.elements.centre = lineStatistics.centre;
  engine.elements.profileLength = lineStatistics.profileLength;
  return found;
}

// The elements of the line itself beyond the far end, tried at every element.
bool SearchLine(const QvoTlc39Symbol& symbol) {
  const QvoLineElements& line = symbol.line;
  std::array<uint16_t, kQvoMaxElements> outward{};
  int count = 0;
  bool firstDark = false;
  // Both branches collect from the symbol outward, so index 0 touches the symbol and the order
  // matches the one SearchImage uses. The widths keep the line's units, hence scale and divisor 1
  // below.
  if (symbol.farAtHighest) {
    for (int i = symbol.highest + 1; i < line.Count() && count < int(outward.size()); ++i) {
      if (count == 0) firstDark = line.Dark(i);
      outward[size_t(count++)] = line.Width(i);
    }
  } else {
    for (int i = symbol.lowest - 1; i >= 0 && count < int(outward.size()); --i) {
      if (count == 0) firstDark = line.Dark(i);
      outward[size_t(count++)] = line.Width(i);
    }
  }
  if (count == 0) return false;
  const auto measured = MeasureSymbol(symbol, 1, 1);
  return SearchWidths(std::span<const uint16_t>(outward).first(size_t(count)), firstDark, measured, 1);
}

}  // namespace

bool QvoTlc39FindLinkage(QvoEngine& engine, const QvoTlc39Symbol& symbol) {
  if (symbol.lowest < 1 || symbol.highest >= symbol.line.Count()) return false;
  if (engine.api.readerMode == QvoReaderMode::Imager) return SearchImage(engine, symbol);
  return SearchLine(symbol);
}

// Sets only the kind, and returns false with nothing changed for results that are no TLC39 part. A
// linked Code 39 counts whatever the settings are; a component is marked PartNotAllowed unless the
// module is enabled and the linear part is not wanted alone.
bool QvoTlc39Part(QvoEngine& engine, QvoSymbolResult& result) {
  if (result.symbology == kCode39 && result.kindCode == kLinkedKindCode) {
    result.kind = QvoResultKind::PartContinues;
    return true;
  }
  if (result.symbology == kMicroPdf417 && result.kindCode == kComponentKindCode) {
    const Tlc39Settings s = SettingsOf(engine);
    result.kind = s.enabled && !s.linearAlone ? QvoResultKind::ComponentContinues : QvoResultKind::PartNotAllowed;
    return true;
  }
  return false;
}

// Opens the wait for the opposite symbology: a held Code 39 waits for MicroPDF417 rows, a held
// component for Code 39. No data are passed here, since QvoTlc39Update stores them afterwards.
// pairMask names both kinds and later becomes the joined result's familyMask.
void QvoTlc39Hold(QvoEngine& engine, uint8_t symbology) {
  QvoHeldLinkage& linkage = QvoLinear(engine).heldPart.linkage;
  if (symbology == kCode39) {
    QvoHoldPartialRead(engine, linear_bit::kMicroPdfRows, kPartnerNarrowingMs, 0, nullptr, 0);
  } else {
    QvoHoldPartialRead(engine, linear_bit::kCode39, kPartnerNarrowingMs, kCode39Reread, nullptr, 0);
  }
  linkage.pairMask = linear_bit::kMicroPdfRows | linear_bit::kCode39;
  linkage.moduleBytes[kFirstHeldFlag] = 1;
  linkage.moduleBytes[kSecondHeldFlag] = 1;
}

bool QvoTlc39Update(QvoEngine& engine, QvoSymbolResult& result) {
  if (!QvoTlc39Part(engine, result)) return false;
  QvoHeldPart& held = QvoLinear(engine).heldPart;
  result.flags &= uint8_t(~result_flag::kNotEnabledVariant);
  if (result.kind == QvoResultKind::PartNotAllowed) return true;
  if (SettingsOf(engine).linearAlone && result.symbology == kCode39) {
    result.kind = QvoResultKind::Decoded;
    return true;
  }
  // A linked Code 39 meets a held TLC39 part of the other symbology, but the current linked id is
  // not kCcAComponentId: that part is dropped, and once heldKind is back at 0 the new one is held
  // in its place below.
  if (held.linkage.heldKind != 0 && result.kind == QvoResultKind::PartContinues &&
      held.data.symbology != result.symbology && held.linkage.moduleBytes[kFirstHeldFlag] &&
      QvoLinkedIdGet(engine) != kCcAComponentId) {
    QvoHeldPartReset(engine);
  }
  if (held.linkage.heldKind == 0) {
    QvoTlc39Hold(engine, result.symbology);
    held.linkage.heldKind = uint8_t(result.kind);
    // A part that cannot be stored must not leave a wait behind, so the linkage is cleared again.
    if (!QvoHeldPartStore(engine, result)) held.linkage = {};
    return true;
  }
  if (held.data.symbology == result.symbology) return true;
  const bool component = held.data.kindCode == kComponentKindCode || result.kindCode == kComponentKindCode;
  if (held.data.length != 0 && component) {
    const uint32_t stamp = held.linkage.pairMask;
    QvoTlc39Assemble(engine, result);
    result.kind = QvoResultKind::Decoded;
    result.flags &= uint8_t(~(result_flag::kAimPrefixed | result_flag::kNotEnabledVariant));
    result.familyMask = stamp;
  }
  // After a join, result.data points into held.join, so the reset has to leave those bytes in
  // place.
  QvoHeldPartReset(engine);
  return true;
}

// 5 and 6 are the formats written as 05 and 06. A leading '0' or an empty text gives 0, which
// QvoTlc39Assemble treats like 6.
uint8_t QvoTlc39FormatClass(std::span<const uint8_t> text) {
  if (text.empty()) return 0;
  if (text[0] >= '1' && text[0] <= '9') return 5;
  return IsLetter(text[0]) ? 6 : 0;
}

// The position in kBetweenLetters is the digit: in A@B the '@' stands fourth and becomes 3, while
// in 1@B it stays '@'. An asterisk becomes a group separator whatever its neighbours are.
uint8_t QvoTlc39MapChar(uint8_t previous, uint8_t character, uint8_t next) {
  constexpr std::string_view kBetweenLetters = ";<>@[\\]_`~";  // the digits 0 to 9 between two letters
  if (character == '*') return kGroupSeparator;
  if (IsLetter(previous) && IsLetter(next)) {
    const size_t at = kBetweenLetters.find(char(character));
    if (at != std::string_view::npos) return uint8_t('0' + at);
  }
  return character;
}

void QvoTlc39Assemble(QvoEngine& engine, QvoSymbolResult& result) {
  QvoHeldPart& held = QvoLinear(engine).heldPart;
  // The linear part and the 2D part in reading order, whichever was held.
  std::array<uint8_t, kQvoHeldBufferSize> linear{}, twoD{};
  // With a negative direction, data points at the first character read and the text runs down in
  // memory, so stepping by -1 restores reading order.
  const auto copyResult = [&](std::span<uint8_t> out) {
    const int step = result.direction < 0 ? -1 : 1;
    const size_t n = std::min<size_t>(result.data ? result.dataLength : 0, out.size());
    for (size_t i = 0; i < n; ++i) out[i] = result.data[step * int(i)];
    return n;
  };
  const auto copyHeld = [&](std::span<uint8_t> out) {
    const size_t n = std::min<size_t>(held.data.length, out.size());
    std::copy_n(held.data.data, n, out.begin());
    return n;
  };
  const bool resultLinear = result.symbology == kCode39;
  size_t linearLength = resultLinear ? copyResult(linear) : copyHeld(linear);
  const size_t twoDLength = resultLinear ? copyHeld(twoD) : copyResult(twoD);
  const bool prefixed = resultLinear ? (result.flags & result_flag::kAimPrefixed) : (held.data.optionBit & 1);
  size_t skip = prefixed ? std::min<size_t>(kAimPrefixLength, linearLength) : 0;

  std::span<uint8_t> out(held.join);
  size_t at = 0;
  const auto put = [&](uint8_t c) {
    if (at < out.size()) out[at++] = c;
  };
  const auto text = [&](std::string_view t) {
    for (const char c : t) put(uint8_t(c));
  };
  const auto m = std::span<const uint8_t>(twoD).first(twoDLength);
  const bool numeric = QvoTlc39FormatClass(m) == 5;
  // Linear ABC and component XY1 give [)>, RS, 06, GS, 6PABC, GS, SXY1, RS, EOT; a component 12345
  // gives 05 and 906PABC, then 800412345.
  text("[)>");
  put(kRecordSeparator);
  text(numeric ? "05" : "06");
  put(kGroupSeparator);
  if (numeric) text("90");
  text("6P");
  for (; skip < linearLength; ++skip) put(linear[skip]);
  put(kGroupSeparator);
  text(numeric ? "8004" : "S");
  for (size_t i = 0; i < m.size(); ++i) {
    // Neighbours are taken from the text as read, not as already mapped; the first and last
    // characters lack one, so only the asterisk rule applies to them.
    const bool inner = i > 0 && i + 1 < m.size();
    if (inner)
      put(QvoTlc39MapChar(m[i - 1], m[i], m[i + 1]));
    else
      put(m[i] == '*' ? kGroupSeparator : m[i]);
  }
  put(kRecordSeparator);
  put(kEndOfTransmission);
  (void)linearLength;

  result.data = held.join.data();
  result.dataLength = uint16_t(at);
  result.direction = 1;
  result.dataForm = QvoDataForm::Text;
  result.symbology = kTlc39;
  result.aimCode = 'L';
  result.aimModifier = '2';
  const auto store = QvoModuleStore(engine, tlc39_store::kGroup);
  result.codeIdentifier = store.Byte(tlc39_store::kCodeIdentifier.offset);
  result.identifierExtra = QvoStoreCodeString(engine, tlc39_store::kGroup, tlc39_store::kCodeString.offset);
  result.postCheck = nullptr;
  result.reencoder = nullptr;
  result.reencoderWord = 0;
  result.formatter = nullptr;
  result.secondPostCheck = nullptr;
}

// Nothing to prepare or drop here: the parts are kept in the linear context's held part, not in a
// state of this module.
void QvoTlc39Setup(QvoEngine&) {}
void QvoTlc39Discard(QvoEngine&) {}

}  // namespace kestro::qvo
