#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/linear/code128/decode.h"

namespace kestro {
namespace {

using code128::CodeSet;

constexpr int kDigitPairs = 100;
constexpr int kShortVariantPairs = 4;
constexpr int kFirstControl = 64;  // set A's control characters from here
constexpr int kSetBLast = 95;
constexpr uint8_t kGroupSeparator = 0x1D;
constexpr uint8_t kExtendedOffset = 128;
// Function characters as bytes when they are not interpreted.
constexpr uint8_t kFnc1Byte = 0xF1;
constexpr uint8_t kFnc2Byte = 0xF2;
constexpr uint8_t kFnc3Byte = 0xF3;
constexpr uint8_t kFnc4Byte = 0xF4;

// FNC4 counts 0..3: one shifts the next data character to the upper half, two latch it, and inside the latch one
// unshifts a character and two unlatch.
class ExtendedAscii {
 public:
  void Fnc4() { count_ = (count_ + 1) % 4; }
  uint8_t Offset() const { return count_ == 1 || count_ == 2 ? kExtendedOffset : 0; }
  void AfterData() { count_ &= 2; }

 private:
  int count_ = 0;
};

class Assembler {
 public:
  explicit Assembler(IntgCode128State& s)
      : s_(s), interpret_(s.codablockMode || s.Option(code128_option::kInterpretFunctionsBit)) {}

  // False at an invalid value, or when the text is full.
  bool Character(int value, CodeSet set, int index) {
    s_.setAtLastData = set;
    if (value == code128::kFnc1 && s_.codablockMode) {
      // Only the message's first character says GS1.
      if (index == 0 && s_.codablock.firstRow) {
        s_.flags |= code128_flag::kFnc1First;
        return true;
      }
    } else if (value == code128::kFnc1 && interpret_ && index <= 1) {
      // In first or second place FNC1 says what the data are; it is not data itself.
      s_.flags |= index == 0 ? code128_flag::kFnc1First : code128_flag::kFnc1Second;
      if (index == 1) extended_.AfterData();
      return true;
    }
    if (value < 0) return true;  // undecided
    return set == CodeSet::C ? SetC(value) : SetAOrB(value, set);
  }

  bool shifted = false;  // the next character is read in the other of sets A and B
  CodeSet latched = CodeSet::B;

 private:
  bool Data(uint8_t byte) {
    extended_.AfterData();
    return s_.text.Put(byte);
  }
  bool Fnc1() { return Data(interpret_ ? kGroupSeparator : kFnc1Byte); }
  bool Flag(uint32_t flag, uint8_t byte) {
    if (!interpret_) return Data(byte);
    s_.flags |= flag;
    extended_.AfterData();
    return true;
  }

  bool SetC(int value) {
    if (value < kDigitPairs)
      return Data(static_cast<uint8_t>('0' + value / 10)) && Data(static_cast<uint8_t>('0' + value % 10));
    switch (value) {
      case code128::kCodeB:
        latched = CodeSet::B;
        return true;
      case code128::kCodeA:
        latched = CodeSet::A;
        return true;
      case code128::kFnc1:
        return Fnc1();
      default:
        return false;
    }
  }

  bool SetAOrB(int value, CodeSet set) {
    if (value <= kSetBLast) {
      const int ascii = set == CodeSet::A && value >= kFirstControl ? value - kFirstControl : value + ' ';
      return Data(static_cast<uint8_t>(ascii + extended_.Offset()));
    }
    const int fnc4 = set == CodeSet::A ? code128::kCodeA : code128::kCodeB;
    const int otherSet = set == CodeSet::A ? code128::kCodeB : code128::kCodeA;
    if (value == fnc4) {
      if (!interpret_) return Data(kFnc4Byte);
      extended_.Fnc4();
      return true;
    }
    if (value == otherSet) {
      latched = set == CodeSet::A ? CodeSet::B : CodeSet::A;
      return true;
    }
    switch (value) {
      case code128::kFnc3:
        return Flag(code128_flag::kFnc3, kFnc3Byte);
      case code128::kFnc2:
        return Flag(code128_flag::kFnc2, kFnc2Byte);
      case code128::kShift:
        shifted = true;
        return true;
      case code128::kCodeC:
        latched = CodeSet::C;
        return true;
      case code128::kFnc1:
        return Fnc1();
      default:
        return false;
    }
  }

  IntgCode128State& s_;
  bool interpret_;
  ExtendedAscii extended_;
};

CodeSet OtherOfAB(CodeSet set) { return set == CodeSet::A ? CodeSet::B : CodeSet::A; }

}  // namespace

bool IntgCode128AssembleText(IntgCode128State& s) {
  if (!s.codablockMode) s.text.length = 0;  // the rows of a stack follow one another
  Assembler assembler(s);
  int col = kIntgCode128FirstColumn;
  if (s.ShortVariant()) {
    assembler.latched = CodeSet::C;
  } else {
    const int startColumn = s.mode == IntgCode128Mode::FromStop ? s.endColumn : kIntgCode128FirstColumn;
    const int start = s.Result(startColumn).value;
    if (!code128::IsStart(start)) return false;
    assembler.latched = code128::SetOfStart(start);
    col = startColumn + 1;
  }
  for (int index = 0;; ++index, ++col) {
    if (s.ShortVariant() ? index == kShortVariantPairs : s.Result(col + 1).value == code128::kStop) {
      s.codablock.setInForce = assembler.latched;
      return true;
    }
    if (col >= kIntgCode128LastColumn) return false;  // no stop within the lattice
    const bool shifted = assembler.shifted;
    assembler.shifted = false;
    const CodeSet set = shifted ? OtherOfAB(assembler.latched) : assembler.latched;
    if (!assembler.Character(s.Result(col).value, set, index)) return false;
  }
}

}  // namespace kestro
