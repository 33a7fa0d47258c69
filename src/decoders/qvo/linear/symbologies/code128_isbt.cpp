// The entry of the Code 128 module: one symbol, and with ISBT 128 concatenation on, the search for the symbol that
// stands beside it on the same line and the joining of the pair.
#include <algorithm>

#include "decoders/qvo/linear/context.h"

namespace kestro::qvo {

namespace {

// Types of ISBT 128 symbols by their first two data characters; above 4 the type is also four times the width of
// the symbol in modules.
namespace isbt_type {
inline constexpr uint16_t kNone = 0;
inline constexpr uint16_t kSmall = 1;
inline constexpr uint16_t kAmpersandLess = 2;
inline constexpr uint16_t kAmpersandBang = 3;
inline constexpr uint16_t kAmpersandSemicolon = 4;
inline constexpr uint16_t kAmpersandGreater = 492;
inline constexpr uint16_t kDonation = 580;  // '=' and a letter or digit
// 581 / 4 and 580 / 4 both give 145 modules, so the odd one changes no width; it keeps the two
// types distinct for the comparisons in IsTablePair and LeadsPair. 405 and 404 share 101 modules
// in the same way.
inline constexpr uint16_t kEqualsLess = 581;
inline constexpr uint16_t kEqualsGreater = 405;
inline constexpr uint16_t kEqualsPercent = 404;
inline constexpr uint16_t kLargestSmallType = 4;
}  // namespace isbt_type

constexpr uint16_t kHoldMs = 300;
constexpr int kNeighbourGapModules = 52;

uint16_t QvoIsbtClassify(std::span<const uint8_t> text) {
  using namespace isbt_type;
  if (text.size() < 2) return kNone;
  const uint8_t a = text[0], b = text[1];
  if (a == '&') {
    if ((b >= 'a' && b <= 'z') || b == '(' || b == ')' || b == '*') return kSmall;
    if (b == '<') return kAmpersandLess;
    if (b == '!') return kAmpersandBang;
    if (b == ';') return kAmpersandSemicolon;
    if (b == '>') return kAmpersandGreater;
  } else if (a == '=') {
    if ((b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')) return kDonation;
    if (b == ')' || b == '*') return kSmall;
    if (b == '<') return kEqualsLess;
    if (b == '>') return kEqualsGreater;
    if (b == '%') return kEqualsPercent;
  }
  return kNone;
}

// Tries both orders, since either half may be met first. No type stands on both sides of the
// table, so exactly one half of a matching pair satisfies LeadsPair.
bool IsTablePair(uint16_t a, uint16_t b) {
  using namespace isbt_type;
  const auto one = [](uint16_t x, uint16_t y) {
    return (x == kDonation && (y == kEqualsPercent || y == kAmpersandBang || y == kAmpersandSemicolon)) ||
           (x == kEqualsLess && (y == kEqualsGreater || y == kAmpersandGreater)) ||
           (x == kAmpersandLess && (y == kEqualsGreater || y == kAmpersandGreater));
  };
  return one(a, b) || one(b, a);
}

bool LeadsPair(uint16_t type) {
  return type == isbt_type::kDonation || type == isbt_type::kEqualsLess || type == isbt_type::kAmpersandLess;
}

std::span<const uint8_t> TextOf(const QvoSymbolResult& result) {
  return result.data ? std::span<const uint8_t>(result.data, result.dataLength) : std::span<const uint8_t>{};
}

// Copies the text out because reading the partner overwrites the result; Restore copies it back.
// At most 150 characters are kept.
void Save(QvoLinearContext& linear, const QvoSymbolResult& result, QvoIsbtHalf& half, uint16_t type) {
  const auto text = TextOf(result);
  half.length = uint16_t(std::min(text.size(), half.text.size()));
  std::copy_n(text.begin(), half.length, half.text.begin());
  half.start = result.geometry.corners[0].x;
  half.end = result.geometry.corners[1].x;
  half.type = type;
  half.status = uint8_t(linear.lineStatus);
  half.printedDirection = linear.code128.printedDirection;
}

// Puts a saved half back as the result.
void Restore(QvoLinearContext& linear, QvoSymbolResult& result, const QvoIsbtHalf& half) {
  std::copy_n(half.text.begin(), half.length, linear.chars.begin());
  result.data = linear.chars.data();
  result.dataLength = half.length;
  result.direction = 1;
  result.geometry.corners[0].x = half.start;
  result.geometry.corners[1].x = half.end;
  linear.lineStatus = QvoLineStatus(half.status);
}

// Pairs a failed status with a claim of 1, so the line counts as taken although no decoded symbol
// is reported.
uint8_t HoldBack(QvoLinearContext& linear) {
  linear.lineStatus = QvoLineStatus::CharactersFailed;
  return 1;
}

uint8_t Deliver(QvoSymbolResult& result, uint8_t claim) {
  result.symbology = qvo_id::kIsbt128;
  return claim;
}

// The far end of the symbol just read and the gap to the next candidate, in line units.
struct Neighbour {
  bool found = false;
  bool near = false;
};

Neighbour NextNeighbour(QvoEngine& engine, QvoLinearContext& linear, const QvoIsbtHalf& first, uint16_t valueCount) {
  Neighbour n;
  const int farEnd = linear.reading.reader.current;
  linear.reading.scan.current = farEnd;
  n.found = QvoNextCandidate(linear.reading);
  if (!n.found) return n;
  const uint32_t w = uint32_t(std::abs(int(first.end) - int(first.start)));
  // Modules in the first symbol: 11 for each value and 2 more for the stop's final bar, so 13
  // values give 145, the same as 580 / 4. Neither branch can give zero, which the divisions below
  // rely on.
  const uint32_t m = first.type > isbt_type::kLargestSmallType ? first.type / 4u : 11u * valueCount + 2u;
  const int gap =
      int(linear.reading.line.Position(farEnd)) - int(linear.reading.line.Position(linear.reading.scan.current));
  constexpr uint32_t kLargeWidth = 10922;  // above this the product would pass 16 bits
  // The limit is 52 modules and a fifth more, in line units: w = 290 and m = 145 give 52 * 6 * 290
  // / 725 = 124, so a gap of 123 is still near. Above 10922, 6 * w would pass 65535, and the
  // division comes first: w = 14500 gives 52 * (100 + 20) = 6240.
  const uint64_t limit = w > kLargeWidth ? kNeighbourGapModules * (w / m + w / m / 5)
                                         : uint64_t(kNeighbourGapModules) * 6 * w / (5 * uint64_t(m));
  // A negative gap means the positions do not run on from the symbol's far end, and such a
  // candidate is not a neighbour.
  n.near = gap >= 0 && uint64_t(gap) < limit;
  (void)engine;
  return n;
}

// Searches the line beyond the first symbol's candidate the other way round; true when characters were read there.
bool ReadReversedSide(QvoEngine& engine, QvoLinearContext& linear, QvoSymbolResult& result, int firstCandidate,
                      bool nearOnly, const QvoIsbtHalf& first, uint16_t valueCount) {
  QvoLineElements& line = linear.reading.line;
  const int count = line.Count();
  if (firstCandidate < 0 || firstCandidate >= count) return false;
  auto& reversed = linear.shiftedWidths;
  const int n = std::min<int>(count - firstCandidate, int(reversed.size()));
  // Mirrors the line from its last element back to the first candidate: with 100 elements and
  // candidate 60, n is 40 and slot 39 holds element 60. A search towards lower indices then moves
  // away from the first symbol on its other side.
  for (int i = 0; i < n; ++i) reversed[size_t(i)] = line.Width(count - 1 - i);
  const bool firstDark = line.Dark(count - 1);
  const QvoLineElements saved = line;
  line.widths = std::span<const uint16_t>(reversed.data(), size_t(n));
  // Element 0 of the mirrored line is the old last element, so the colours must start from that
  // one's.
  line.firstColour = firstDark ? 1 : 0;
  linear.reading.scan.current = n - 1;
  // A fresh reader matters for the test after the read: QvoCode128ReadSymbol can fail before it
  // sets the reader up, and the first symbol's character count would then pass for a new one.
  linear.reading.reader = QvoElementReader{};
  bool read = false;
  const bool candidate = nearOnly ? NextNeighbour(engine, linear, first, valueCount).near
                                  : (linear.reading.scan.current = n - 1, QvoNextCandidate(linear.reading));
  if (candidate) {
    QvoCode128ReadSymbol(engine, result);
    // The answer of the read is ignored; characters from a failed read also count as a sign of
    // another symbol there.
    read = linear.reading.reader.charactersRead != 0;
  }
  // The mirrored widths live in a shared buffer, so the line must get its own span and colour back
  // before anyone else uses it.
  line = saved;
  return read;
}

}  // namespace

void QvoIsbtReset(QvoEngine& engine) {
  QvoCode128State& state = QvoLinear(engine).code128;
  state.first = {};
  state.partner = {};
  state.isbtActive = false;
}

void QvoIsbtSetup(QvoEngine& engine) { QvoIsbtReset(engine); }

uint8_t QvoCode128Decode(QvoEngine& engine, QvoSymbolResult& result) {
  QvoLinearContext& linear = QvoLinear(engine);
  QvoCode128State& state = linear.code128;
  // A pair joined by an earlier call must not mark this symbol; the other bits stay.
  state.flags &= uint16_t(~code128_flag::kJoinedPair);
  state.link &= uint16_t(~code128_link::kTablePair);
  QvoIsbtReset(engine);
  // Kept now because the neighbour search moves scan.current, and the mirrored search needs the
  // original place.
  const int firstCandidate = linear.reading.scan.current;
  const uint8_t answer = QvoCode128ReadSymbol(engine, result);
  const QvoCode128Settings s = QvoCode128SettingsOf(engine);
  if (!s.isbtJoining) return answer;

  result.firstSymbology = result.symbology;
  result.kind = QvoResultKind::None;
  if (answer == 0 || !QvoStatusDecoded(linear.lineStatus)) return answer;
  const uint16_t type = QvoIsbtClassify(TextOf(result));
  if (type == isbt_type::kNone) {
    QvoHoldPartialRead(engine, 0, kHoldMs, 0, QvoIsbtReset, kHoldMs);
    const bool composite = QvoModuleStore(engine, 'V').Bits(0, 0, 2) != 0;
    const bool codablockF = QvoModuleStore(engine, 'M').Bit(0, 1);
    // A symbol of no ISBT 128 type goes out only if another setting or a command form wants it;
    // with joining as the sole active setting it is held back.
    if (s.enabled || s.gs1Enabled || result.dataForm == QvoDataForm::Command || composite || codablockF) return answer;
    return HoldBack(linear);
  }
  // Copied because the partner's read overwrites state.valueCount, while the gap limit still needs
  // the first symbol's count.
  const uint16_t valueCount = state.valueCount;
  Save(linear, result, state.first, type);
  state.isbtActive = true;
  // Starts from the reader's position, so it has to come before the reader is cleared for the
  // partner. It also leaves scan.current on the candidate from which the partner is read.
  const Neighbour neighbour = NextNeighbour(engine, linear, state.first, valueCount);
  const bool joining = s.joinMode != 0 && (s.joinAny || type != isbt_type::kSmall);
  // With join mode 1 single symbols are never delivered, not even those of a type that is not to
  // be joined.
  if (!joining) return s.joinMode == 1 ? HoldBack(linear) : Deliver(result, answer);

  // Ends the search with the first symbol only. The result may hold the partner's data by now,
  // hence the restore before delivery.
  const auto alone = [&]() {
    if (s.joinMode == 1) return HoldBack(linear);
    Restore(linear, result, state.first);
    return Deliver(result, answer);
  };
  const auto reversedSearch = [&](bool nearOnly) {
    if (ReadReversedSide(engine, linear, result, firstCandidate, nearOnly, state.first, valueCount))
      return HoldBack(linear);
    return alone();
  };
  // Nothing close by in the scan direction, so the partner may stand on the other side of the
  // first symbol.
  if (!neighbour.near) return reversedSearch(false);

  linear.reading.reader = QvoElementReader{};
  const uint8_t partnerAnswer = QvoCode128ReadSymbol(engine, result);
  // A partner that was partly read proves that something stands there, so the first symbol is held
  // back instead of going out alone. With no character read, the other side is tried, for near
  // candidates only.
  if (partnerAnswer == 0 || !QvoStatusDecoded(linear.lineStatus)) {
    if (s.joinMode == 1 || linear.reading.reader.charactersRead != 0) return HoldBack(linear);
    return reversedSearch(true);
  }
  const uint16_t partnerType = QvoIsbtClassify(TextOf(result));
  if (partnerType == isbt_type::kNone) return alone();
  Save(linear, result, state.partner, partnerType);
  const bool table = IsTablePair(type, partnerType);
  if (table) state.link |= code128_link::kTablePair;
  if (!table && !s.joinAny) return alone();

  // With joinAny the print order decides: the partner lies further along the scan, so if its stop
  // was met first, it is printed before the first symbol. Otherwise the type decides: '=%'
  // followed by '=A' on the line is joined with '=A' in front.
  const bool partnerFirst = s.joinAny ? state.partner.printedDirection : !LeadsPair(type);
  const QvoIsbtHalf& lead = partnerFirst ? state.partner : state.first;
  const QvoIsbtHalf& follow = partnerFirst ? state.first : state.partner;
  const std::span<uint8_t> out = linear.CharOutput();
  if (size_t(lead.length) + follow.length > out.size()) return alone();
  // Both halves are copied from their own buffers, so it does not matter that the output may still
  // hold the partner's text.
  std::copy_n(lead.text.begin(), lead.length, out.begin());
  std::copy_n(follow.text.begin(), follow.length, out.begin() + lead.length);
  result.data = out.data();
  result.dataLength = uint16_t(lead.length + follow.length);
  result.direction = 1;
  // The status at this point is the partner's alone; a short quiet zone on either half has to mark
  // the whole pair.
  const bool shortQuiet = state.first.status == uint8_t(QvoLineStatus::ShortFarQuietZone) ||
                          state.partner.status == uint8_t(QvoLineStatus::ShortFarQuietZone);
  linear.lineStatus = shortQuiet ? QvoLineStatus::ShortFarQuietZone : QvoLineStatus::Decoded;
  state.flags |= code128_flag::kJoinedPair;
  // The outermost of the four ends span both symbols and the gap between them.
  const auto [low, high] = std::minmax({state.first.start, state.first.end, state.partner.start, state.partner.end});
  // Joined, the pair reads in printed order whatever the directions of its halves.
  result.geometry.corners[0].x = low;
  result.geometry.corners[1].x = high;
  linear.reading.reader.mode &= uint8_t(~reader_mode::kFirstReadLowest);
  return Deliver(result, 1);
}

}  // namespace kestro::qvo
