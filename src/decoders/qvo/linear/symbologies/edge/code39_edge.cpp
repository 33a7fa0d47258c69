// Code 39 from the wide elements of a blurred line: three wide elements a character are resolved, the narrow ones are
// counted from the distances between them, and the nine-element groups are read with the Code 39 patterns.
#include <algorithm>

#include "decoders/qvo/imaging/maths.h"
#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/symbologies/code39_store.h"
#include "decoders/qvo/linear/symbologies/edge/edge_decoders.h"
#include "decoders/symbology/linear/code39.h"

namespace kestro::qvo {

namespace {

constexpr int kWidePerCharacter = 3;
constexpr int kNarrowPerCharacter = 7;  // six in the character and the gap after it
constexpr int kMostCharacters = 35;
constexpr uint16_t kLeastRatio = 250, kRatioWithoutNarrow = 300;  // percent
constexpr uint32_t kHundredths = 100;
constexpr int kBarBits = 5, kSpaceBits = 4;
constexpr uint8_t kStartStopFlag = 0x80;  // marks '$' and '*' in the table
constexpr uint8_t kNoCharacter = 255;
constexpr int kFewestCharacters = 3;

// Indexed by the five bar bits and the four space bits (1 wide), the first element of each highest.
constexpr std::array<uint8_t, (1 << kBarBits) * (1 << kSpaceBits)> BuildTable() {
  std::array<uint8_t, (1 << kBarBits) * (1 << kSpaceBits)> table{};
  table.fill(kNoCharacter);
  for (size_t v = 0; v < code39::kPatterns.size(); ++v) {
    const unsigned p = code39::kPatterns[v];
    unsigned bars = 0, spaces = 0;
    for (int e = 0; e < code39::kCharacterElements; ++e) {
      const unsigned wide = p >> (code39::kCharacterElements - 1 - e) & 1;
      if (e % 2 == 0)
        bars = bars << 1 | wide;
      else
        spaces = spaces << 1 | wide;
    }
    const char c = code39::kAlphabet[v];
    table[bars << kSpaceBits | spaces] = uint8_t(c) | (c == '$' || c == '*' ? kStartStopFlag : 0);
  }
  return table;
}
constexpr auto kTable = BuildTable();

// The character of nine module counts (1 narrow, 2 wide) in sequence order.
uint8_t CharacterOf(std::span<const uint16_t> group, bool forward) {
  unsigned bars = 0, spaces = 0;
  for (int k = 0; k < code39::kCharacterElements; ++k) {
    const int e = forward ? k : code39::kCharacterElements - 1 - k;
    const uint16_t count = group[size_t(e)];
    if (count < 1 || count > 2) return kNoCharacter;
    const unsigned wide = count - 1u;
    if (k % 2 == 0)
      bars = bars << 1 | wide;
    else
      spaces = spaces << 1 | wide;
  }
  return kTable[bars << kSpaceBits | spaces];
}

// Seeds grid row 1 from the start and stop characters, whose wide elements stand 1 and 2 narrow ones apart.
bool SeedFromEnds(QvoEdgeDecoderState& s, std::span<const uint16_t> d, std::span<const int16_t> peakDeviations) {
  const size_t n = d.size();
  auto& row = s.grid[1];
  if (QvoEdgeSignPositive(peakDeviations[1])) {
    row[1] = (d[2] + d[n - 2]) / 2;
    row[2] = (d[1] + d[n - 3]) / 2;
  } else if (QvoEdgeSignPositive(peakDeviations[peakDeviations.size() - 2])) {
    row[1] = (d[n - 3] + d[1]) / 2;
    row[2] = (d[n - 2] + d[2]) / 2;
  } else {
    return false;
  }
  row[0] = s.rowBase = ImgDivRound(row[2] * s.ratio / kHundredths, 5);
  return true;
}

}  // namespace

void QvoCode39EdgeInit(QvoEdgeDecoders& edge) {
  // One grid row, that of two wide elements, which the decoder fills itself.
  constexpr uint8_t kRows = 1, kWideClass = 2;
  QvoEdgeDecoderInit(edge, kQvoGridColumns, kRows, kWideClass);
  edge.state.sequence = edge.sequence.data();
}

uint8_t QvoCode39EdgeDecode(QvoEngine& engine, QvoSymbolResult& result) {
  QvoLinearContext& linear = QvoLinear(engine);
  QvoEdgeDecoders& edge = linear.edgeDecoders;
  QvoEdgeDecoderState& s = edge.state;
  const QvoEdgeBuffers& b = linear.edgeBuffers;
  const QvoCode39Settings settings = QvoCode39SettingsOf(engine);
  if (QvoModuleStore(engine, 'N').Bit(0, 0)) return 0;  // TLC39 reads its Code 39 part itself
  const auto d = b.CentreDistances();
  const auto widths = b.SignificantWidths();
  const auto deviations = b.SignificantDeviations();
  const int n = int(d.size());
  if (n <= 9 || (n - 1) % kWidePerCharacter != 0 || int(widths.size()) != n - 1 || b.PeakWidths().size() < 3) return 0;
  const int m = (n - 1) / kWidePerCharacter;
  QvoCode39EdgeInit(edge);

  uint32_t wideSum = 0;
  for (const uint16_t w : widths) wideSum += w;
  const uint32_t wide = wideSum / uint32_t(n - 1);
  const uint32_t total = kHundredths * b.spanLength;
  const uint32_t narrow = total > wideSum ? (total - wideSum) / uint32_t(kNarrowPerCharacter * m - 1) : 0;
  s.rowStep = narrow;
  s.ratio = narrow == 0 ? kRatioWithoutNarrow : std::max<uint16_t>(uint16_t(kHundredths * wide / narrow), kLeastRatio);
  s.Class(2, false).estimate = s.Class(2, true).estimate = wide;
  if (m > kMostCharacters) return 0;
  if (!SeedFromEnds(s, d, b.WidthDeviations())) return 0;

  QvoEdgeMarkSigns(edge, deviations, 2);
  if (!QvoBuildModuleSequence(edge, d, 0, n, QvoSequenceMode::WideNarrow, narrow)) return 0;
  const auto seq = edge.Sequence();
  if (int(seq.size()) < (code39::kCharacterElements + 1) * m - 1) return 0;

  // The characters in sequence order; the first one says which way the symbol runs.
  const std::span<uint8_t> out = linear.CharOutput();
  s.direction = true;
  s.characterCount = 0;
  uint8_t startStop = 0;
  constexpr uint8_t kDollarBackwards = '%', kStarBackwards = 'P';
  for (size_t at = 0; at + code39::kCharacterElements <= seq.size(); at += code39::kCharacterElements + 1) {
    uint8_t c = CharacterOf(seq.subspan(at, code39::kCharacterElements), s.direction);
    if (c == kNoCharacter || s.characterCount >= out.size()) return 0;
    if (s.characterCount == 0) {
      const bool dollar = settings.startStop & code39_store::kDollarStartStop;
      const bool star = settings.startStop & code39_store::kStarStartStop;
      if ((c == ('$' | kStartStopFlag) && dollar) || (c == ('*' | kStartStopFlag) && star)) {
        startStop = uint8_t(c & ~kStartStopFlag);
      } else if ((c == kDollarBackwards && dollar) || (c == kStarBackwards && star)) {
        startStop = c == kDollarBackwards ? '$' : '*';
        s.direction = false;
      } else {
        return 0;
      }
      c = startStop;
    }
    out[s.characterCount++] = uint8_t(c & ~kStartStopFlag);
    QvoCode39SetDollarFlag(engine, startStop == '$');
  }
  if (s.characterCount < kFewestCharacters || out[s.characterCount - 1u] != startStop) return 0;

  const uint16_t count = s.characterCount;
  result.data = s.direction ? out.data() : &out[count - 1u];
  result.direction = s.direction ? 1 : -1;
  result.dataLength = count;
  result.symbology = qvo_id::kCode39;
  result.postCheck = QvoCode39Accept;
  result.reencoder = QvoCode39Reencode;
  result.formatter = nullptr;
  result.dataForm = QvoDataForm::Text;
  result.kind = QvoResultKind::Decoded;
  result.rawDataLength = 0;
  result.geometry.corners[0].x = result.geometry.corners[1].x = 0;
  if (settings.security == 0)
    result.confirmationCount = 0;
  else if (settings.security <= 2)
    result.confirmationCount = 3;
  linear.lineStatus = QvoLineStatus::Decoded;
  return 1;
}

}  // namespace kestro::qvo
