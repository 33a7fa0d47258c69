// GS1 DataBar Expanded and Expanded Stacked: pairs of characters around finders, as many per line as it crosses.
#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/symbologies/databar.h"
#include "decoders/qvo/linear/symbologies/databar_line.h"
#include "decoders/qvo/linear/symbologies/databar_store.h"
#include "decoders/symbology/gs1/databar_characters.h"

namespace kestro::qvo {

namespace {

constexpr int kFewestElements = 23;
constexpr int kPairElements = 21;  // from one finder's end to the next
constexpr int kMostPairs = 11;
constexpr int kNearLineStart = 5;
// From the end of a finder: the last element of the character behind it, the first of the one before it; and where
// the symbol starts when nothing lies in front.
constexpr int kCharacterBehind = 8, kCharacterBefore = 12;
constexpr int kStartBeforeFinderEnd = 5, kStartAfterMissingFinder = 7;
constexpr int kCharacterWidths = databar::kCharacterElements + 1;
constexpr uint32_t kCharacterBits = 12;
constexpr uint32_t kDataValues = 1u << kCharacterBits;
constexpr int kFewestSymbolCharacters = 4;  // the check character's value counts the characters above these
constexpr int kMostSymbolCharacters = 22;
constexpr int kFirstDataCharacter = 2;  // positions 0 and 1 are the check character and the header character

constexpr uint32_t FirstFinderWidth(uint8_t finder) { return databar::kExpandedFinders[finder][0]; }

// The slot of a character by finder value, form (1 or 2, as 0 and 1) and side of the finder.
constexpr int SlotOf(int finder, int form, int side) { return 2 * (2 * finder + form) + side; }

// The encodation method as the first character gives it, behind the linkage flag.
struct Method {
  uint32_t value;       // the method's bits as a number
  uint32_t headerBits;  // linkage flag, method and length field
  int lengthField;      // bit offset of the two-bit length field in the seven method bits, or -1
  int fixedCharacters;  // the symbol characters the method requires, or 0
};

std::optional<Method> MethodOf(uint32_t m) {
  if (m < 32) return Method{0, 5, 3, 0};
  if (m < 48) return Method{m / 8, 5, -1, 6};
  if (m < 56) return Method{m / 4, 8, 0, 0};
  if (m < 64) return Method{m, 8, -1, 8};
  return Method{1, 4, 4, 0};
}

class ExpandedRead {
 public:
  ExpandedRead(QvoEngine& engine, QvoSymbolResult& result)
      : engine_(engine),
        linear_(QvoLinear(engine)),
        state_(linear_.dataBar.expanded),
        line_(DataBarLineOf(engine)),
        result_(result) {}

  uint8_t Decode() {
    Status(QvoLineStatus::Decoded);
    state_.checkCharacterRead = false;
    state_.charactersOnLine = 0;
    state_.heldLine.noteNext = false;
    if (!line_.Enough(kFewestElements)) return Fail(QvoLineStatus::TooFew);
    if (!line_.Dark(line_.c)) return Fail(QvoLineStatus::NoStartStop);
    const auto first = FirstFinder();
    if (!first) return Fail(QvoLineStatus::NoStartStop);
    const int start = ReadPairs(first->first, first->second);
    if (start == kCharacterFailed) return 0;
    if (state_.charactersOnLine < 2) return Fail(QvoLineStatus::CharactersFailed);
    const int symbolStart = line_.Dark(start) ? start - 1 : start;
    line_.Place(result_, symbolStart, reversed_);
    if (state_.slots[0].count == 0 || state_.slots[1].count == 0 || !Complete()) return Hold();
    return Finish();
  }

 private:
  static constexpr int kCharacterFailed = -0x10000;

  void Status(QvoLineStatus s) { linear_.lineStatus = s; }
  uint8_t Fail(QvoLineStatus s) {
    Status(s);
    return 0;
  }
  uint8_t CheckFailed() {
    QvoDataBarExpandedReset(engine_);
    return Fail(QvoLineStatus::CheckFailed);
  }

  // The finder nearest c: just before the guard when the last pair lacks its second character, else behind it.
  std::optional<std::pair<int, QvoDataBarFinder>> FirstFinder() {
    const auto at = [&](int back) { return line_.FinderEndingAt(line_.Back(back), QvoFinderSet::Expanded); };
    if (const auto f = at(1); f && line_.Light(line_.Back(1))) {
      reversed_ = false;
      return std::pair{line_.Back(1), *f};
    }
    if (const auto f = at(2); f && !f->printedOrder && line_.Dark(line_.Back(2))) {
      reversed_ = false;
      return std::pair{line_.Back(2), *f};
    }
    if (const auto f = at(9); f && line_.Light(line_.Back(9))) {
      reversed_ = !f->printedOrder;
      return std::pair{line_.Back(9), *f};
    }
    if (const auto f = at(10); f && line_.Dark(line_.Back(10))) {
      reversed_ = f->printedOrder;
      return std::pair{line_.Back(10), *f};
    }
    return std::nullopt;
  }

  // Pair by pair toward the line start; the element where the symbol starts, or kCharacterFailed.
  int ReadPairs(int end, QvoDataBarFinder finder) {
    for (int p = 0; p < kMostPairs; ++p) {
      const int at = end - kPairElements * p;
      if (at - line_.lineStart < kNearLineStart) return at + kStartAfterMissingFinder;
      if (p > 0) {
        const auto next = line_.FinderEndingAt(at, QvoFinderSet::Expanded);
        if (!next) return at + kStartAfterMissingFinder;
        finder = *next;
      }
      const int o = finder.printedOrder ? 1 : 0;
      const int behindSlot = reversed_ ? SlotOf(finder.value, o, 0) : SlotOf(finder.value, 1 - o, 1);
      const int beforeSlot = reversed_ ? SlotOf(finder.value, o, 1) : SlotOf(finder.value, 1 - o, 0);
      const uint32_t wideEnd = FirstFinderWidth(finder.value);
      if (at + kCharacterBehind < line_.c) {
        if (!Character(behindSlot, at + kCharacterBehind, false, o == 0 ? wideEnd : 1, finder.value)) {
          Status(QvoLineStatus::CharactersFailed);
          return kCharacterFailed;
        }
      }
      const int beforeFrom = at - kCharacterBefore;
      if (beforeFrom <= line_.lineStart || !Character(beforeSlot, beforeFrom, true, o == 0 ? 1 : wideEnd, finder.value))
        return at - kStartBeforeFinderEnd;
    }
    return end - kPairElements * kMostPairs + kStartAfterMissingFinder;
  }

  bool Character(int slot, int from, bool forwards, uint32_t known, uint8_t tag) {
    std::array<uint16_t, kCharacterWidths> widths;
    line_.Read(from, forwards, widths);
    std::array<int, databar::kCharacterElements> m;
    if (!QvoNormaliseWidths(std::span(widths).first(m.size()), widths.back(), databar::kExpandedModules, known,
                            QvoNormalise::Neighbour, m))
      return false;
    const int value = databar::ExpandedValue(m);
    if (value == kNoValue) return false;
    const int checksum = slot == 0 ? 0 : databar::ChecksumShare(m, slot - 1, databar::kExpandedModulus);
    QvoDataBarMerge(state_.slots[size_t(slot)], uint16_t(value), tag, uint8_t(checksum), QvoSlotRule::Expanded);
    ++state_.charactersOnLine;
    if (slot == 0) state_.checkCharacterRead = true;
    return true;
  }

  // The number of symbol characters the check character gives; 0 when it gives an impossible one.
  int SymbolCharacters() const {
    const int n = state_.slots[0].value / databar::kExpandedModulus + kFewestSymbolCharacters;
    return n > kMostSymbolCharacters ? 0 : n;
  }

  // The slot of the character at position k (from 0, the check character) of a symbol of n characters.
  static int SlotAt(int n, int k) {
    const std::string_view finders = databar::kExpandedFinderSequences[(n - 3) / 2];
    return SlotOf(finders[size_t(k / 2)] - 'A', (k / 2) % 2, k % 2);
  }

  bool Complete() const {
    const int n = SymbolCharacters();
    if (n == 0) return true;  // an impossible length: the check below fails it
    uint32_t sum = state_.slots[1].checksum;
    for (int k = kFirstDataCharacter; k < n; ++k) {
      const QvoDataBarSlot& slot = state_.slots[size_t(SlotAt(n, k))];
      if (slot.count == 0) return false;
      sum += slot.checksum;
    }
    return sum % databar::kExpandedModulus == state_.slots[0].value % databar::kExpandedModulus;
  }

  uint8_t Hold() {
    state_.heldLine.noteNext = true;
    QvoHoldPartialRead(engine_, kDataBarExpandedBit, kDataBarNarrowMs, 0, QvoDataBarExpandedReset, kDataBarDiscardMs);
    Status(QvoLineStatus::PartialHeld);
    result_.kind = QvoResultKind::StackedRows;
    result_.symbology = result_.firstSymbology = kDataBarExpandedId;
    result_.leftPartFlag = result_.firstPartFlag = state_.checkCharacterRead;
    return 1;
  }

  uint8_t Finish() {
    constexpr uint32_t kLinkageBit = 1u << 11;
    constexpr int kMethodShift = 4;
    constexpr uint32_t kMethodMask = 0x7F;
    const int n = SymbolCharacters();
    if (n == 0) return CheckFailed();
    const uint32_t header = state_.slots[1].value;
    const bool linked = header & kLinkageBit;
    const uint32_t m = header >> kMethodShift & kMethodMask;
    const auto method = MethodOf(m);
    if (!method || (method->fixedCharacters != 0 && n != method->fixedCharacters)) return CheckFailed();
    if (method->lengthField >= 0) {
      const uint32_t field = m >> method->lengthField & 3;
      if ((field >> 1) != uint32_t(n % 2) || (field & 1) != uint32_t(n > 14)) return CheckFailed();
    }
    std::array<uint16_t, kQvoBitFieldWords> bits{};
    const uint32_t headerBits = method->headerBits;
    QvoPutBitField(bits, 0, int(kCharacterBits - headerBits), header);
    uint32_t count = kCharacterBits - headerBits;
    for (int k = kFirstDataCharacter; k < n; ++k, count += kCharacterBits) {
      const uint16_t value = state_.slots[size_t(SlotAt(n, k))].value;
      if (value >= kDataValues) return CheckFailed();  // only the check character passes twelve bits
      QvoPutBitField(bits, count, int(kCharacterBits), value);
    }
    const std::span<uint8_t> out = linear_.CharOutput();
    TextWriter text(out.first(out.size() - 1));
    if (!QvoDataBarExpandedFields(bits, count, method->value, text)) return CheckFailed();
    if (state_.charactersOnLine < n && state_.heldLine.held) linear_.dataBar.completedFrom = state_.heldLine;
    out[text.Size()] = 0;
    DataBarFillResult(result_, out.first(text.Size()), kDataBarExpandedId);
    result_.kindCode = linked ? 1 : 0;
    result_.leftPartFlag = result_.firstPartFlag = state_.checkCharacterRead;
    if (engine_.api.readerMode != QvoReaderMode::Imager) result_.familyMask = kDataBarExpandedBit;
    const bool enabled = DataBarEnabled(engine_, databar_store::kExpandedEnabled);
    Status(enabled || linked ? QvoLineStatus::Decoded : QvoLineStatus::NotReportedAlone);
    QvoDataBarExpandedReset(engine_);
    return 1;
  }

  QvoEngine& engine_;
  QvoLinearContext& linear_;
  QvoDataBarExpandedState& state_;
  DataBarLine line_;
  QvoSymbolResult& result_;
  bool reversed_ = false;
};

}  // namespace

uint8_t QvoDataBarExpandedDecode(QvoEngine& engine, QvoSymbolResult& result) {
  return ExpandedRead(engine, result).Decode();
}

}  // namespace kestro::qvo
