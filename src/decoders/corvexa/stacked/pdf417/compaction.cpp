/*
 * Turns corrected codewords into a message and records what kind of symbol they describe.
 * CvxPdf417DecodeData refuses a sequence with a codeword out of range and otherwise runs an
 * Interpreter over it. Data codewords are read by the current mode, while function codewords
 * change the mode, the traits or the message. Byte and numeric data collect in a group before they
 * are written. Text goes straight into ctx.result.message, so a failed run can leave some there,
 * and the result state tells whether it counts.
 */
#include "decoders/corvexa/stacked/pdf417/compaction.h"

#include <algorithm>
#include <optional>
#include <ranges>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/linear/checks.h"
#include "decoders/corvexa/stacked/pdf417/composite_data.h"
#include "decoders/symbology/linear/check_digit.h"
#include "decoders/symbology/pdf417/compaction.h"

namespace kestro::cvx_pdf417 {
namespace {

using namespace pdf417;

struct TextSwitch {
  Mode from;
  int value;
  Mode to;
  bool latches;
};

constexpr TextSwitch kTextSwitches[] = {
    {Mode::Alpha, 27, Mode::Lower, true},        {Mode::Alpha, 28, Mode::Mixed, true},
    {Mode::Alpha, 29, Mode::Punctuation, false}, {Mode::Lower, 27, Mode::Alpha, false},
    {Mode::Lower, 28, Mode::Mixed, true},        {Mode::Lower, 29, Mode::Punctuation, false},
    {Mode::Mixed, 25, Mode::Punctuation, true},  {Mode::Mixed, 27, Mode::Lower, true},
    {Mode::Mixed, 28, Mode::Alpha, true},        {Mode::Mixed, 29, Mode::Punctuation, false},
    {Mode::Punctuation, 29, Mode::Alpha, true},
};

// By Mode.
constexpr std::string_view kTextTables[] = {kAlphaCharacters, kLowerCharacters, kMixedCharacters,
                                            kPunctuationCharacters};

// The encoder has put a 1 before the digits, to keep their leading zeros.
void CvxPdf417FlushNumeric(std::span<const int> group, TextWriter& message) {
  // The group is one number in base 900, converted to decimal a codeword at a time. Codewords 1
  // and 100 give 1 * 900 + 100 = 1000; the marker is dropped and 000 is written.
  std::array<uint8_t, 3 * kNumericGroupCodewords> digits{};
  for (int carry : group) {
    for (uint8_t& digit : std::views::reverse(digits)) {
      carry += digit * kDataValues;
      digit = carry % 10;
      carry /= 10;
    }
  }
  const auto* const marker = std::ranges::find(digits, 1);
  if (marker == digits.end()) return;
  for (const uint8_t digit : std::span(marker + 1, digits.cend())) message.Put('0' + digit);
}

// What the function codewords say about the symbol as a whole.
struct Traits {
  CvxAimId aim;
  Linkage linkage = Linkage::None;
  bool readerProgramming = false;
  bool macro = false;
};

// What was latched is in mode_, and shift_ overrides it for one value. Only byte and numeric data
// fill group_, which must be finished before mode_ changes, because mode_ decides how it is read.
class Interpreter {
 public:
  Interpreter(std::span<const int> codewords, Mode mode, bool escapes, TextWriter& message)
      : codewords_(codewords), message_(message), escapes_(escapes), mode_(mode) {
    traits_.aim = {'L', static_cast<uint8_t>(escapes ? '1' : '2')};
  }

  std::optional<Traits> Run() {
    while (const auto codeword = CvxPdf417NextCodeword()) {
      if (!(*codeword < kDataValues ? TakeData(*codeword) : TakeFunction(*codeword))) return std::nullopt;
    }
    FinishGroup();
    if (traits_.linkage == Linkage::None && !CompleteMessage()) return std::nullopt;
    return traits_;
  }

 private:
  std::optional<int> CvxPdf417NextCodeword() {
    if (next_ == codewords_.size()) return std::nullopt;
    return codewords_[next_++];
  }
  // The codeword in hand is already consumed, so next_ is 1 at the first, not 0.
  bool AtFirstCodeword() const { return next_ == 1; }

  bool TakeData(int codeword) {
    switch (shift_.value_or(mode_)) {
      case Mode::Byte:
        // A full group waits for another data codeword, which shows that it is not the last. The
        // last may hold five single bytes or six packed ones, and FinishGroup decides that.
        if (group_.Count() == kByteGroupCodewords) CvxPdf417FlushBytes();
        return group_.Push(codeword);
      case Mode::Numeric:
        if (group_.Full()) FinishGroup();
        return group_.Push(codeword);
      case Mode::ShiftedByte:
        shift_.reset();
        message_.Put(static_cast<uint8_t>(codeword));
        return codeword <= UINT8_MAX;
      case Mode::Unknown:
        if (escapes_) CvxPdf417WriteControl(codeword);
        return escapes_;  // a message with a piece missing is a wrong read
      default:
        // Two text values share a codeword: 815 is 27 and 5, which in Alpha latches Lower and then
        // writes f.
        TakeText(codeword / kTextValues);
        TakeText(codeword % kTextValues);
        return true;
    }
  }

  void TakeText(int value) {
    // The shift is used up before the value is looked at, so the value can set a new one.
    const Mode mode = std::exchange(shift_, std::nullopt).value_or(mode_);
    const auto* const change =
        std::ranges::find_if(kTextSwitches, [&](const TextSwitch& s) { return s.value == value && s.from == mode; });
    if (change == std::end(kTextSwitches)) {
      // The mode is the index here, so the four text modes must stay first in Mode, in the order
      // of the tables.
      CvxPutData(message_, kTextTables[static_cast<int>(mode)][value], escapes_);
    } else if (change->latches) {
      mode_ = change->to;
    } else {
      shift_ = change->to;
    }
  }

  bool TakeFunction(int codeword) {
    // Must come before any latch, as the group still belongs to the old mode.
    FinishGroup();
    shift_.reset();  // text of odd length is padded with a shift
    switch (codeword) {
      case kLatchText:
        return Latch(Mode::Alpha);
      case kLatchBytes:
      case kLatchSixBytes:
        // Matters for a last group of exactly five codewords, which is six bytes after
        // kLatchSixBytes and otherwise five.
        lastGroupIsPacked_ = codeword == kLatchSixBytes;
        return Latch(Mode::Byte);
      case kLatchNumeric:
        return Latch(Mode::Numeric);
      case kShiftByte:
        shift_ = Mode::ShiftedByte;
        return true;
      case kEciUser:
        return TakeEci(kFirstUserEci, 1);
      case kEciGeneral:
        return TakeEci(kFirstGeneralEci, 2);
      case kEciCharacterSet:
        return TakeEci(0, 1);
      case kMacroBlock:
        return TakeMacroBlock();
      default:
        return TakeHeader(codeword);
    }
  }

  // The functions that say what kind of symbol this is.
  bool TakeHeader(int codeword) {
    switch (codeword) {
      case kGs1Alpha:
        return TakeFnc1("", Mode::Alpha);
      case kGs1Mixed:
        return TakeFnc1("", Mode::Mixed);
      case kGs1Gtin:
        // The digits come without their check digit, which InsertGtinCheckDigit adds after the
        // run.
        return TakeFnc1("01", Mode::Numeric);
      case kIndustryAlpha:
      case kIndustryNumeric:
        traits_.aim = {'C', '2'};
        return Latch(codeword == kIndustryAlpha ? Mode::Alpha : Mode::Numeric);
      case kCode128Alpha:
      case kCode128Numeric:
        traits_.aim = {'C', '0'};
        return Latch(codeword == kCode128Alpha ? Mode::Alpha : Mode::Numeric);
      case kFormat05:
        return OpenEnvelope("05", Mode::Numeric);
      case kFormat06:
        return OpenEnvelope("06", Mode::Mixed);
      case kLinkTlc39:
        traits_.linkage = Linkage::Tlc39;
        return AtFirstCodeword();
      case kLinkComposite:
        traits_.linkage = Linkage::Composite;
        escapes_ = false;  // the bytes are a bit string
        return AtFirstCodeword();
      case kReaderProgramming:
        traits_.readerProgramming = true;
        return AtFirstCodeword();
      default:
        if (escapes_) CvxPdf417WriteControl(codeword);
        // The function itself does not fail the read. With escapes off, a data codeword read in
        // this mode does.
        return Latch(Mode::Unknown);
    }
  }

  bool Latch(Mode mode) {
    mode_ = mode;
    return true;
  }

  bool TakeFnc1(std::string_view impliedIdentifier, Mode mode) {
    if (AtFirstCodeword()) {
      traits_.aim = {'C', '1'};
      message_.Put(impliedIdentifier);
    } else {
      message_.Put(ascii::kGs);
    }
    return Latch(mode);
  }

  bool OpenEnvelope(const char* format, Mode mode) {
    // Later in the symbol the codeword is passed over and the mode stays. In first place,
    // CompleteMessage adds the closing characters.
    if (!AtFirstCodeword()) return true;
    message_.Printf("[)>\x1E%s\x1D", format);
    return Latch(mode);
  }

  bool TakeEci(int firstOfRange, int operands) {
    constexpr int kLastEci = 999999;
    int offset = 0;
    for (; operands > 0; --operands) {
      const auto codeword = CvxPdf417NextCodeword();
      if (!codeword) return false;
      // For kEciGeneral, operands 1 and 2 give 1 * 900 + 2 = 902, counted from kFirstGeneralEci.
      offset = offset * kDataValues + *codeword;
    }
    if (escapes_ && firstOfRange + offset <= kLastEci) CvxPutEci(message_, firstOfRange + offset);
    return true;
  }

  // The block goes into the message, where the commit finds the symbol's place in its set.
  bool TakeMacroBlock() {
    constexpr size_t kIndexCodewords = 2;
    constexpr int kIndexDigits = 5;
    if (codewords_.size() - next_ < kIndexCodewords) return false;
    traits_.macro = true;
    CvxPdf417WriteControl(kMacroBlock);
    const size_t index = message_.Size();
    CvxPdf417FlushNumeric(codewords_.subspan(next_, kIndexCodewords), message_);
    // Two codewords make a number of at most six digits, so no more than five follow the marker.
    // Zeros in front make up for fewer and keep the index at a fixed width.
    CvxInsertZeros(message_, index, kIndexDigits - static_cast<int>(message_.Size() - index));
    // Stops in front of kLatchText without consuming it, so that Run takes it next and returns to
    // text.
    for (next_ += kIndexCodewords; next_ < codewords_.size() && codewords_[next_] != kLatchText; ++next_) {
      CvxPdf417WriteControl(codewords_[next_]);
    }
    return true;
  }

  void CvxPdf417WriteControl(int codeword) { message_.Printf("\\C%03dC", codeword); }

  void CvxPdf417FlushBytes() {
    uint64_t number = 0;
    // Five codewords make one number, written as six bytes from the highest down: 0, 0, 0, 1 and
    // 100 give 1000, hence 0, 0, 0, 0, 3 and 232.
    for (const int codeword : group_) number = number * kDataValues + codeword;
    for (int byte = kByteGroupBytes; byte-- > 0;) PutByte(number >> 8 * byte);
    group_.Clear();
  }

  void PutByte(uint64_t lowBits) { CvxPutData(message_, static_cast<uint8_t>(lowBits), escapes_); }

  void FinishGroup() {
    if (mode_ == Mode::Numeric) {
      CvxPdf417FlushNumeric(group_, message_);
    } else if (lastGroupIsPacked_ && group_.Count() == kByteGroupCodewords) {
      CvxPdf417FlushBytes();
    } else {
      for (const int codeword : group_) PutByte(codeword);
    }
    group_.Clear();
  }

  // Adds what the first codeword implies.
  bool CompleteMessage() {
    if (codewords_.empty()) return true;
    if (codewords_[0] == kFormat05 || codewords_[0] == kFormat06) message_.Put("\x1E\x04");
    return codewords_[0] != kGs1Gtin || InsertGtinCheckDigit();
  }

  bool InsertGtinCheckDigit() {
    constexpr size_t kIdentifierDigits = 2;
    constexpr size_t kGtinDigits = 14;
    constexpr size_t kCheckAt = kIdentifierDigits + kGtinDigits - 1;
    // Needs 01 and thirteen digits in front: 011234567890123 becomes 0112345678901231, and what
    // follows moves back by one.
    if (message_.Size() < kCheckAt || !std::ranges::all_of(message_.Written().first(kCheckAt), IsDigit)) return false;
    CvxInsertChar(message_, '0', kCheckAt);
    // If the digit found no room, the span taken next would reach past the written text.
    if (message_.Overflowed()) return false;
    const auto gtin = message_.Written().subspan(kIdentifierDigits, kGtinDigits);
    gtin.back() = Mod10CheckDigit(gtin.first(kGtinDigits - 1));
    return true;
  }

  std::span<const int> codewords_;
  size_t next_ = 0;
  TextWriter& message_;
  bool escapes_;  // ECIs and unknown functions are passed on behind a backslash
  Mode mode_;
  std::optional<Mode> shift_;  // for the next value only
  StaticVector<int, kNumericGroupCodewords> group_;
  bool lastGroupIsPacked_ = false;
  Traits traits_;
};

void DecodeCompositeBytes(CorvexaContext& ctx) {
  StaticVector<uint8_t, 1200> bytes;  // more than the largest symbol holds
  // Copied out first, because CvxPdf417DecodeCompositeData resets the result and writes to the
  // same message.
  if (bytes.Assign(ctx.result.message.Written())) CvxPdf417DecodeCompositeData(ctx, BitReader(bytes));
}

}  // namespace

Linkage CvxPdf417DecodeData(CorvexaContext& ctx, std::span<const int> codewords, Mode mode) {
  MxResult& result = ctx.result;
  ctx.FeedTheDog();
  result.Reset();
  result.state = CvxState::Nothing;
  CvxClearSymbolFlags(ctx);
  if (std::ranges::any_of(codewords, [](int value) { return value < 0 || value > kMacroBlock; })) return Linkage::None;
  const auto traits = Interpreter(codewords, mode, ctx.menu.On(MenuTag::Pdf417SendEci), result.message).Run();
  // None is returned for a failed run as well as for an unlinked symbol; the result state, still
  // Nothing here, tells them apart.
  if (!traits) return Linkage::None;

  // A linkage is returned even if its menu setting is off, and the result then stays Nothing.
  if (traits->linkage == Linkage::Composite) {
    if (ctx.menu.On(MenuTag::CompositeOn)) DecodeCompositeBytes(ctx);
  } else if (traits->linkage == Linkage::Tlc39) {
    if (ctx.menu.On(MenuTag::Tlc39On)) result.MarkRead(CvxLetter::Pdf417, traits->aim, CvxAppend::Tlc39Stacked);
  } else {
    const bool joinsSet = traits->macro && !ctx.menu.On(MenuTag::QualityReport);
    result.MarkRead(CvxLetter::Pdf417, traits->aim, joinsSet ? CvxAppend::Structured : CvxAppend::None);
    result.menuFlag = traits->readerProgramming;
    if (result.menuFlag) ctx.statusCharacter = '2';
  }
  return traits->linkage;
}

}  // namespace kestro::cvx_pdf417
