// The ECC 200 data codewords to the message: ASCII with digit pairs and the upper shift, the C40, Text, X12,
// EDIFACT and Base 256 schemes, the two macros, FNC1, ECI and structured append.
#include <cstdio>

#include "decoders/qvo/matrix/datamatrix/dm_context.h"
#include "decoders/symbology/datamatrix/encodation.h"

namespace kestro::qvo {

namespace iso = ::kestro::datamatrix;  // what ISO/IEC 16022 fixes

namespace {

// Reads data codewords one after another and writes the message bytes to the engine's output. Run
// hands control to the current scheme's method, which consumes codewords through the shared
// position and names the scheme that follows. A false from any of them abandons the message, and
// QvoDmInterpretCodewords then empties the output and clears matrixStatus. Escape sequences go out
// by a separate path that notes their positions, so that the data's own backslashes can be doubled
// at the end without touching them.
constexpr uint8_t kGroupSeparator = 29;
constexpr uint8_t kEscape = '\\';
constexpr int kUpperShiftOffset = 128;
constexpr int kBase256LongLength = 250;
constexpr int kEdifactBits = 6;

enum class Scheme { Ascii, C40, Text, X12, Edifact, Base256 };

// State for one message; it holds references and a span, so the engine, result and codewords must
// outlive it. A new object is needed for each message, because the flags and counters are not
// reset.
struct Interpreter {
  QvoEngine& engine;
  QvoDataMatrixState& s;
  QvoSymbolResult& result;
  std::span<const uint8_t> words;
  // Index of the next unread codeword. A method that has just consumed the first codeword
  // therefore sees 1, which is what the first-position tests compare with.
  size_t at = 0;
  // Stays pending across values and scheme changes until the next Put uses it.
  bool upperShift = false;
  bool fnc1First = false, fnc1Second = false, eci = false;
  bool macroTrailer = false;
  int dataCharacters = 0;  // characters delivered, for where an FNC1 stands
  // Position at the start of the current turn of Run; it stays put while a C40 or Text stretch
  // reads on.
  int codewordsBefore = 0;

  QvoOutputBuffer& Out() { return engine.output; }

  // Delivers one data character, or fails when the output is full. After an upper shift the byte
  // is raised by 128 once: codeword 106 stands for 105 and goes out as 233.
  bool Put(int byte) {
    if (Out().Full()) return false;
    if (upperShift) {
      byte += kUpperShiftOffset;
      upperShift = false;
    }
    Out().AppendByte(uint8_t(byte));
    ++dataCharacters;
    return true;
  }
  // Bypasses Put, so these characters neither count as data nor use up a pending upper shift. Each
  // backslash is noted at the index it is about to take.
  bool PutEscape(const char* text) {
    for (const char* c = text; *c; ++c) {
      if (Out().Full()) return false;
      if (*c == kEscape) s.escapes.Add(Out().length);
      Out().AppendByte(uint8_t(*c));
    }
    return true;
  }

  // FNC1 in the first or second data position marks GS1 or an industry format; elsewhere it separates fields.
  bool Fnc1() {
    if (at == 1) {
      fnc1First = true;
      return true;
    }
    // A digit pair followed by FNC1 arrives here with at = 2 and two characters delivered, and
    // counts as second position.
    if (dataCharacters <= 2 && codewordsBefore <= 2 && !fnc1First && at <= 3) {
      fnc1Second = true;
      return true;
    }
    return Put(kGroupSeparator);
  }

  // The first codeword sets the length of the number, and the ranges join without a gap: 27 alone
  // gives 26, 128 with 1 gives 127, 191 with 254 gives 16382, and 192 with 1 and 1 gives 16383.
  // The value is written as a backslash and at least six digits.
  bool Eci() {
    if (at >= words.size()) return false;
    const int c1 = words[at++];
    int value = c1 - 1;
    if (c1 >= 128 && c1 <= 191) {
      if (at >= words.size()) return false;
      value = (c1 - 128) * 254 + (words[at++] - 1) + 127;
    } else if (c1 >= 192) {
      if (at + 1 >= words.size()) return false;
      const int c2 = words[at++], c3 = words[at++];
      value = (c1 - 192) * 64516 + (c2 - 1) * 254 + (c3 - 1) + 16383;
    }
    eci = true;
    char text[16];
    std::snprintf(text, sizeof text, "\\%06d", value);
    return PutEscape(text);
  }

  bool StructuredAppend() {
    if (at + 2 >= words.size() + 0 && at + 2 > words.size()) return false;
    if (at + 3 > words.size()) return false;
    const int sequence = words[at++];
    const int file1 = words[at++], file2 = words[at++];
    // The high half holds the position less one, the low half 17 less the total. 0x1D is part 2 of
    // 4, written as \MI1\MO14; the last part also gets \MZ.
    const int position = (sequence >> 4) + 1, total = 17 - (sequence & 0x0F);
    if (total < 2 || position > total) return false;
    // Read again after Run, where it makes the data's backslashes doubled and raises the modifier.
    result.structuredAppendFlags = 1;
    char text[48];
    std::snprintf(text, sizeof text, "\\MI%d\\MO1%d\\MF%03d%03d%s\\MY", position - 1, total, file1, file2,
                  position == total ? "\\MZ" : "");
    return PutEscape(text);
  }

  // Consumes one codeword. The scheme stays ASCII unless a latch changes next.
  bool Ascii(Scheme& next) {
    const int c = words[at++];
    // Codeword 66 is character 65, the letter A.
    if (c >= 1 && c <= 128) return Put(c - 1);
    if (c == iso::kPad) {
      at = words.size();  // the rest is padding
      return true;
    }
    if (c >= iso::kFirstDigitPair && c < iso::kLatchC40) {
      // Codeword 142 is pair 12 and goes out as the characters 1 and 2.
      const int pair = c - iso::kFirstDigitPair;
      return Put('0' + pair / 10) && Put('0' + pair % 10);
    }
    switch (c) {
      case iso::kLatchC40:
        next = Scheme::C40;
        return true;
      case iso::kLatchBase256:
        next = Scheme::Base256;
        return true;
      case iso::kFnc1:
        return Fnc1();
      case iso::kStructuredAppend:
        // Structured append, like reader programming and the macros, is accepted as the first
        // codeword of the symbol and refused elsewhere.
        return at == 1 && StructuredAppend();
      case iso::kReaderProgramming:
        return at == 1;
      case iso::kUpperShift:
        upperShift = true;
        return true;
      case iso::kMacro05:
      case iso::kMacro06:
        if (at != 1) return false;
        macroTrailer = true;
        // The header goes through Put and counts as data, so an FNC1 after it is a separator.
        for (const char ch : c == iso::kMacro05 ? iso::kMacro05Header : iso::kMacro06Header)
          if (!Put(uint8_t(ch))) return false;
        return true;
      case iso::kLatchX12:
        next = Scheme::X12;
        return true;
      case iso::kLatchText:
        next = Scheme::Text;
        return true;
      case iso::kLatchEdifact:
        next = Scheme::Edifact;
        return true;
      case iso::kEci:
        return Eci();
      default:
        return false;
    }
  }

  // C40 and Text: three values in two codewords, with three shift sets.
  bool Triplets(const iso::ShiftedSets& sets, Scheme& next) {
    // Kept outside the loop because a shift can be the last value of one triplet and its character
    // the first of the next.
    int shift = 0;
    while (at < words.size()) {
      if (words[at] == iso::kUnlatch) {
        ++at;
        break;
      }
      if (at + 1 >= words.size()) break;  // a last lone codeword is ASCII
      const int packed = words[at] * 256 + words[at + 1] - 1;
      at += 2;
      const std::array<int, 3> values = {packed / 1600, packed / 40 % 40, packed % 40};
      for (const int v : values) {
        switch (shift) {
          case 0:
            if (v < iso::kShiftValues) {
              // Values 0 to 2 select sets 1 to 3 for the one value that follows.
              shift = v + 1;
            } else if (!Put(uint8_t(sets.basic[size_t(v - iso::kShiftValues)]))) {
              return false;
            }
            break;
          case 1:
            if (!Put(v)) return false;
            shift = 0;
            break;
          case 2:
            shift = 0;
            if (v < int(iso::kPunctuation.size())) {
              if (!Put(uint8_t(iso::kPunctuation[size_t(v)]))) return false;
            } else if (v == iso::kPunctuationFnc1) {
              if (!Fnc1()) return false;
            } else if (v == iso::kPunctuationUpperShift) {
              upperShift = true;
            } else {
              return false;
            }
            break;
          case 3:
            shift = 0;
            if (v >= int(sets.third.size()) || !Put(uint8_t(sets.third[size_t(v)]))) return false;
            break;
        }
      }
    }
    // Reached by an unlatch, a lone last codeword or the end of the data; all three go back to
    // ASCII.
    next = Scheme::Ascii;
    return true;
  }

  // Packs values as C40 does but has no shifts: each value indexes one table, and one beyond it
  // fails the message.
  bool X12(Scheme& next) {
    while (at < words.size()) {
      if (words[at] == iso::kUnlatch) {
        ++at;
        break;
      }
      if (at + 1 >= words.size()) break;  // a last lone codeword is ASCII
      const int packed = words[at] * 256 + words[at + 1] - 1;
      at += 2;
      for (const int v : {packed / 1600, packed / 40 % 40, packed % 40}) {
        if (v >= int(iso::kX12.size()) || !Put(uint8_t(iso::kX12[size_t(v)]))) return false;
      }
    }
    next = Scheme::Ascii;
    return true;
  }

  bool Edifact(Scheme& next) {
    next = Scheme::Ascii;
    // Four six-bit values in three codewords; the last one or two codewords of a symbol are ASCII.
    while (at + 3 <= words.size()) {
      const size_t group = at;
      const uint32_t bits = uint32_t(words[at]) << 16 | uint32_t(words[at + 1]) << 8 | words[at + 2];
      at += 3;
      for (int k = 0; k < 4; ++k) {
        const int v = int(bits >> (18 - kEdifactBits * k)) & 0x3F;
        // An unlatch as value 0, 1, 2 or 3 of the group leaves 1, 2, 3 or 3 codewords used, and
        // ASCII resumes right after them.
        if (v == iso::kEdifactUnlatch) {
          // The rest of the codeword that holds the unlatch is padding.
          at = group + size_t((kEdifactBits * k + kEdifactBits - 1) / 8) + 1;
          return true;
        }
        if (!Put(iso::EdifactCharacter(v))) return false;
      }
    }
    return true;
  }

  // Length and data are both randomised by position, so at must be the index of the very codeword
  // being restored.
  bool Base256(Scheme& next) {
    next = Scheme::Ascii;
    if (at >= words.size()) return false;
    int length = QvoDataMatrixUnrandomize255(uint32_t(at), words[at]);
    ++at;
    if (length == 0) {
      length = int(words.size() - at);  // to the end of the symbol
    } else if (length >= kBase256LongLength) {
      if (at >= words.size()) return false;
      // A first value of 250 or more takes a second codeword: 250 and 10 give 250 * 1 + 10 = 260.
      length = kBase256LongLength * (length - 249) + QvoDataMatrixUnrandomize255(uint32_t(at), words[at]);
      ++at;
    }
    // A length past the end fails the message instead of being cut short.
    if (at + size_t(length) > words.size()) return false;
    for (int k = 0; k < length; ++k, ++at)
      if (!Put(QvoDataMatrixUnrandomize255(uint32_t(at), words[at]))) return false;
    return true;
  }

  // Each turn either consumes a codeword or falls back to ASCII, which consumes one, so the loop
  // ends. The macro trailer follows after the loop, also when padding ended the data.
  bool Run() {
    Scheme scheme = Scheme::Ascii;
    while (at < words.size()) {
      codewordsBefore = int(at);
      Scheme next = scheme;
      bool ok = false;
      switch (scheme) {
        case Scheme::Ascii:
          ok = Ascii(next);
          break;
        case Scheme::C40:
          ok = Triplets(iso::kC40, next);
          break;
        case Scheme::Text:
          ok = Triplets(iso::kText, next);
          break;
        case Scheme::X12:
          ok = X12(next);
          break;
        case Scheme::Edifact:
          ok = Edifact(next);
          break;
        case Scheme::Base256:
          ok = Base256(next);
          break;
      }
      if (!ok) return false;
      scheme = next;
    }
    if (macroTrailer)
      for (const char ch : iso::kMacroTrailer)
        if (!Put(uint8_t(ch))) return false;
    return true;
  }
};

}  // namespace

// matrixStatus is set to 1 at the start and cleared on failure; the candidate searches stop when
// it is non-zero. A message that delivers no characters counts as a failure.
bool QvoDmInterpretCodewords(QvoEngine& engine, std::span<const uint8_t> codewords, QvoSymbolResult& result) {
  QvoDataMatrixState& s = QvoDmContext(engine).state;
  engine.matrixStatus = 1;
  engine.output.Reset();
  s.escapes = {};
  result.structuredAppendFlags = 0;
  // Aggregate initialisation: the four values go to the first four members in order, so a member
  // added ahead of words would shift them.
  Interpreter interpreter{engine, s, result, codewords};
  if (!interpreter.Run() || engine.output.length == 0) {
    engine.output.Reset();
    engine.matrixStatus = 0;
    return false;
  }
  // The structured-append markers are escape sequences as an ECI is: the data's backslashes are doubled and the
  // modifier says so, as a QR Code part's does.
  const bool escaped = interpreter.eci || result.structuredAppendFlags != 0;
  if (escaped) QvoDataMatrixDoubleBackslashes(engine.output, s.escapes);
  // FNC1 first gives 2, second 3, otherwise 1, and escapes add 3: an FNC1 in first place together
  // with an ECI yields the character 5.
  const int base = interpreter.fnc1First ? 2 : interpreter.fnc1Second ? 3 : 1;
  result.aimModifier = uint8_t('0' + base + (escaped ? 3 : 0));
  result.fnc1Mode = uint8_t(interpreter.fnc1First ? 1 : interpreter.fnc1Second ? 2 : 0);
  result.eciFlags = interpreter.eci ? 1 : 0;
  engine.output.Commit(result);
  return true;
}

}  // namespace kestro::qvo
