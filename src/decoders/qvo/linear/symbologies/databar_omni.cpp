// GS1 DataBar Omnidirectional, whole or one half per line (the stacked forms): four characters around two finders.
#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/symbologies/databar.h"
#include "decoders/qvo/linear/symbologies/databar_line.h"
#include "decoders/qvo/linear/symbologies/databar_store.h"
#include "decoders/symbology/gs1/databar_characters.h"

namespace kestro::qvo {

namespace {

// Slots by place in the symbol.
constexpr int kOuterLeft = 0, kInnerLeft = 1, kOuterRight = 2, kInnerRight = 3;
constexpr int kFewestElements = 23;  // a half: guard, two characters and the finder between them
constexpr int kHalfElements = 21;    // from one finder's end to the other's
constexpr int kWholeElements = 45;
constexpr int kMoreThanHalf = 34;  // elements in front of a finder that leave room for the other half
// From the end of a finder: the last element of the character behind it, the first of the one before it.
constexpr int kCharacterBehind = 8, kCharacterBefore = 12;
constexpr int kCharacterWidths = databar::kCharacterElements + 1;  // with the finder element beside it

// The width of each finder's first element, in modules: the known neighbour of the outer characters.
constexpr uint32_t FirstFinderWidth(uint8_t finder) { return databar::kOmniFinders[finder][0]; }

// The checksum's finder combination: 9 x left + right, without the two that no symbol uses.
constexpr int kUnusedLow = 8, kUnusedHigh = 72;

class OmniRead {
 public:
  OmniRead(QvoEngine& engine, QvoSymbolResult& result)
      : engine_(engine),
        linear_(QvoLinear(engine)),
        state_(linear_.dataBar.omni),
        line_(DataBarLineOf(engine)),
        result_(result) {}

  uint8_t Decode() {
    Status(QvoLineStatus::Decoded);
    state_.leftHalfRead = false;
    state_.heldLine.noteNext = false;
    linear_.reading.reader.mode &= uint8_t(~reader_mode::kFirstReadLowest);
    if (!line_.Enough(kFewestElements)) return Fail(QvoLineStatus::TooFew);
    if (!line_.Dark(line_.c)) return Fail(QvoLineStatus::NoStartStop);
    bool onlyOneHalf = true;
    int finderEnd = 0;
    std::optional<QvoDataBarFinder> finder;
    if ((finder = line_.FinderEndingAt(finderEnd = line_.Back(9), QvoFinderSet::Omni))) {
      // Met from the symbol's start (a left half): its finder is seen mirrored when the line runs backwards.
      reversed_ = !finder->printedOrder;
      leftHalf_ = true;
      if (!line_.Light(finderEnd)) return Fail(QvoLineStatus::NoStartStop);
    } else if ((finder = line_.FinderEndingAt(finderEnd = line_.Back(10), QvoFinderSet::Omni))) {
      reversed_ = finder->printedOrder;
      leftHalf_ = false;
      if (!line_.Dark(finderEnd)) return Fail(QvoLineStatus::NoStartStop);
    } else {
      return Fail(QvoLineStatus::NoStartStop);
    }
    if (!Pair(finderEnd, *finder)) return 0;
    if (finderEnd - line_.lineStart > kMoreThanHalf) {
      const int otherEnd = finderEnd - kHalfElements;
      if (const auto other = line_.FinderEndingAt(otherEnd, QvoFinderSet::Omni)) {
        leftHalf_ = !leftHalf_;
        if (Pair(otherEnd, *other)) onlyOneHalf = false;
      }
    }
    // A line that read both halves goes through the same test: a slot whose primary is a character another line
    // read (this line's one only lowered its count) would otherwise enter the number, and with the finder tags of
    // slots 0 and 2 alone the checksum cannot tell.
    if (!Complete()) return Hold(onlyOneHalf);
    return Finish(onlyOneHalf);
  }

 private:
  void Status(QvoLineStatus s) { linear_.lineStatus = s; }
  uint8_t Fail(QvoLineStatus s) {
    Status(s);
    return 0;
  }

  // The two characters beside a finder that ends at `end`: first the one toward c, then the one in front.
  bool Pair(int end, const QvoDataBarFinder& finder) {
    const int d = reversed_ ? 1 : 0;
    const int behind = leftHalf_ ? d ^ 1 : d + 2;
    const int before = leftHalf_ ? d : (reversed_ ? kOuterRight : kInnerRight);
    const bool ok = Character(behind, end + kCharacterBehind, false, finder) &&
                    Character(before, end - kCharacterBefore, true, finder);
    if (!ok) {
      Status(QvoLineStatus::CharactersFailed);
      return false;
    }
    if (leftHalf_) state_.leftHalfRead = true;
    return true;
  }

  // Nine widths read toward the finder: the character's eight and the finder element beside it.
  bool Character(int slot, int from, bool forwards, const QvoDataBarFinder& finder) {
    const bool inner = slot == kInnerLeft || slot == kInnerRight;
    const uint32_t modules = inner ? databar::kInsideModules : databar::kOutsideModules;
    const uint32_t known = inner ? 1 : FirstFinderWidth(finder.value);
    std::array<uint16_t, kCharacterWidths> widths;
    line_.Read(from, forwards, widths);
    std::array<int, databar::kCharacterElements> m;
    if (!QvoNormaliseWidths(std::span(widths).first(m.size()), widths.back(), modules, known, QvoNormalise::Neighbour,
                            m))
      return false;
    const int value = inner ? databar::InsideValue(m) : databar::OutsideValue(m);
    if (value == kNoValue) return false;
    const int checksum = databar::ChecksumShare(m, slot, databar::kOmniModulus);
    QvoDataBarMerge(state_.slots[size_t(slot)], uint16_t(value), finder.value, uint8_t(checksum), QvoSlotRule::Omni);
    return true;
  }

  bool Complete() const {
    const auto& s = state_.slots;
    return std::all_of(s.begin(), s.end(), [](const QvoDataBarSlot& slot) { return slot.Filled(); }) &&
           s[kOuterLeft].tag == s[kInnerLeft].tag && s[kOuterRight].tag == s[kInnerRight].tag;
  }

  uint8_t Hold(bool onlyOneHalf) {
    state_.heldLine.noteNext = true;
    QvoHoldPartialRead(engine_, kDataBarOmniBit, kDataBarNarrowMs, 0, QvoDataBarOmniReset, kDataBarDiscardMs);
    Status(QvoLineStatus::PartialHeld);
    result_.kind = QvoResultKind::StackedRows;
    result_.symbology = result_.firstSymbology = kDataBarOmniId;
    result_.leftPartFlag = result_.firstPartFlag = state_.leftHalfRead;
    line_.Place(result_, line_.Back(onlyOneHalf ? kFewestElements : kWholeElements), reversed_);
    return 1;
  }

  bool ChecksumOk() const {
    const auto& s = state_.slots;
    int v = 9 * s[kOuterLeft].tag + s[kOuterRight].tag;
    if (v == kUnusedLow || v == kUnusedHigh) return false;
    if (v > kUnusedHigh)
      v -= 2;
    else if (v > kUnusedLow)
      v -= 1;
    int sum = 0;
    for (const QvoDataBarSlot& slot : s) sum += slot.checksum;
    return v == sum % databar::kOmniModulus;
  }

  uint8_t Finish(bool onlyOneHalf) {
    constexpr uint32_t kPerCharacter = 1597;  // values of an outer and an inner character
    constexpr uint32_t kPerHalf = 4537077;    // values of a half
    if (!ChecksumOk()) {
      QvoDataBarOmniReset(engine_);
      return Fail(QvoLineStatus::CheckFailed);
    }
    if (onlyOneHalf && state_.heldLine.held) linear_.dataBar.completedFrom = state_.heldLine;
    const auto& s = state_.slots;
    QvoDecimal digits{};
    QvoDecimalMultiply(kPerCharacter * s[kOuterLeft].value + s[kInnerLeft].value, kPerHalf, digits);
    QvoDecimalAdd(kPerCharacter * s[kOuterRight].value + s[kInnerRight].value, digits);
    const bool linked = digits[0] != 0;
    const std::span<uint8_t> text = linear_.CharOutput().first(kDataBarGtinText);
    DataBarGtinText(digits, text);
    DataBarFillResult(result_, text, kDataBarOmniId);
    result_.leftPartFlag = result_.firstPartFlag = state_.leftHalfRead;
    if (engine_.api.readerMode != QvoReaderMode::Imager) result_.familyMask = kDataBarOmniBit;
    result_.kindCode = linked ? (onlyOneHalf ? 2 : 1) : 0;
    line_.Place(result_, line_.Back(onlyOneHalf ? kFewestElements : kWholeElements), reversed_);
    const bool enabled = DataBarEnabled(engine_, databar_store::kOmniEnabled);
    Status(enabled || linked ? QvoLineStatus::Decoded : QvoLineStatus::NotReportedAlone);
    QvoDataBarOmniReset(engine_);
    return 1;
  }

  QvoEngine& engine_;
  QvoLinearContext& linear_;
  QvoDataBarOmniState& state_;
  DataBarLine line_;
  QvoSymbolResult& result_;
  bool reversed_ = false;  // direction bit: the symbol runs toward the line start
  bool leftHalf_ = false;  // the half being read
};

}  // namespace

uint8_t QvoDataBarOmniDecode(QvoEngine& engine, QvoSymbolResult& result) { return OmniRead(engine, result).Decode(); }

}  // namespace kestro::qvo
