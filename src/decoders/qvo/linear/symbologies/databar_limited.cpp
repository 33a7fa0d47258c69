// GS1 DataBar Limited: two data characters around a check character, all on one line.
#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/symbologies/databar.h"
#include "decoders/qvo/linear/symbologies/databar_line.h"
#include "decoders/qvo/linear/symbologies/databar_store.h"
#include "decoders/symbology/gs1/databar_characters.h"

namespace kestro::qvo {

namespace {

constexpr int kCharacterElements = databar::kLimitedElements;
constexpr int kSymbolElements = 46;  // two guards and three characters
constexpr int kWholeElements = 45;   // from the first bar to c
// Counted back from c: the check character's elements (with the first element of the character behind it), and
// where the character behind it begins when the symbol runs along the line.
constexpr int kCheckNearest = 15, kCheckFarthest = 29;
constexpr int kRightStartBack = 15;
constexpr int kToOtherCharacter = 28;

// A linked symbol adds this to its item's number (thirteen digits).
constexpr std::array<uint8_t, 13> kLinkedFrom{2, 0, 1, 5, 1, 3, 3, 5, 3, 1, 0, 9, 6};

enum class Side : uint8_t { Left = 0, Right = 1 };

class LimitedRead {
 public:
  LimitedRead(QvoEngine& engine, QvoSymbolResult& result)
      : engine_(engine), linear_(QvoLinear(engine)), line_(DataBarLineOf(engine)), result_(result) {}

  uint8_t Decode() {
    Status(QvoLineStatus::Decoded);
    if (!line_.Enough(kSymbolElements)) return Fail(QvoLineStatus::TooFew);
    if (!line_.Dark(line_.c)) return Fail(QvoLineStatus::NoStartStop);
    // Seen backwards first (its first bar at c), else forwards.
    if (CheckCharacter(true)) {
      reversed_ = true;
    } else if (CheckCharacter(false)) {
      reversed_ = false;
    } else {
      return Fail(QvoLineStatus::NoStartStop);
    }
    // The characters lie in printed order when read toward the line start from the symbol's start, and toward the
    // line end from its end.
    const bool forwards = !reversed_;
    const int firstFrom = reversed_ ? line_.Back(1) : line_.Back(kRightStartBack);
    const Side firstSide = reversed_ ? Side::Left : Side::Right;
    const int secondFrom = firstFrom - kToOtherCharacter;
    const Side secondSide = reversed_ ? Side::Right : Side::Left;
    if (!Character(firstFrom, forwards, firstSide) || !Character(secondFrom, forwards, secondSide))
      return Fail(QvoLineStatus::CharactersFailed);
    if (checkValue_ != checksum_ % databar::kLimitedModulus) return Fail(QvoLineStatus::CheckFailed);
    return Finish();
  }

 private:
  void Status(QvoLineStatus s) { linear_.lineStatus = s; }
  uint8_t Fail(QvoLineStatus s) {
    Status(s);
    return 0;
  }

  // The check character's fourteen elements in printed order; it closes with two single modules.
  bool CheckCharacter(bool symbolReversed) {
    std::array<uint16_t, kCharacterElements> widths;
    // Printed order runs toward the line start when the symbol is reversed on the line.
    const int from = symbolReversed ? line_.Back(kCheckNearest) : line_.Back(kCheckFarthest);
    line_.Read(from, !symbolReversed, widths);
    std::array<int, kCharacterElements> m;
    if (!QvoNormaliseWidths(widths, 0, databar::kLimitedCheckModules, 1, QvoNormalise::ClosingPair, m)) return false;
    const int value = databar::LimitedCheckValue(m);
    if (value == kNoValue) return false;
    checkValue_ = value;
    checkFirstWidth_ = uint32_t(m[0]);
    return true;
  }

  // A data character in printed order from `from`; the element after it is the check character's first (left) or
  // the guard's single module (right).
  bool Character(int from, bool forwards, Side side) {
    std::array<uint16_t, kCharacterElements + 1> widths;
    line_.Read(from, forwards, widths);
    const uint32_t known = side == Side::Left ? checkFirstWidth_ : 1;
    std::array<int, kCharacterElements> m;
    if (!QvoNormaliseWidths(std::span(widths).first(m.size()), widths.back(), databar::kLimitedModules, known,
                            QvoNormalise::Neighbour, m))
      return false;
    const int value = databar::LimitedValue(m);
    if (value == kNoValue) return false;
    (side == Side::Left ? left_ : right_) = uint32_t(value);
    checksum_ += databar::ChecksumShare(m, int(side), databar::kLimitedModulus);
    return true;
  }

  uint8_t Finish() {
    constexpr uint32_t kPerCharacter = 2013571;  // values of a data character
    QvoDecimal digits{};
    QvoDecimalMultiply(left_, kPerCharacter, digits);
    QvoDecimalAdd(right_, digits);
    const std::span<uint8_t, 13> number(digits.begin() + 1, 13);
    const bool linked =
        !std::lexicographical_compare(number.begin(), number.end(), kLinkedFrom.begin(), kLinkedFrom.end());
    if (linked) QvoDecimalSubtract(kLinkedFrom, number);
    digits[0] = 0;
    const std::span<uint8_t> text = linear_.CharOutput().first(kDataBarGtinText);
    DataBarGtinText(digits, text);
    DataBarFillResult(result_, text, kDataBarLimitedId);
    result_.kindCode = linked ? 1 : 0;
    line_.Place(result_, line_.Back(kWholeElements), reversed_);
    const bool enabled = DataBarEnabled(engine_, databar_store::kLimitedEnabled);
    Status(enabled || linked ? QvoLineStatus::Decoded : QvoLineStatus::NotReportedAlone);
    return 1;
  }

  QvoEngine& engine_;
  QvoLinearContext& linear_;
  DataBarLine line_;
  QvoSymbolResult& result_;
  bool reversed_ = false;
  int checkValue_ = -1;
  uint32_t checkFirstWidth_ = 1;
  uint32_t left_ = 0, right_ = 0;
  int checksum_ = 0;
};

}  // namespace

uint8_t QvoDataBarLimitedDecode(QvoEngine& engine, QvoSymbolResult& result) {
  return LimitedRead(engine, result).Decode();
}

}  // namespace kestro::qvo
