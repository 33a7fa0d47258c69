/*
 * Turns corrected data codewords into text and reports the result. The reader is a state machine
 * over ctx.data: a loop hands the next codewords to the method of the current scheme, which moves
 * the read position, appends bytes and may change the scheme. The first error is kept and ends the
 * loop. The three identifier bytes at the front are reserved at the start and written last,
 * because their modifier depends on flags gathered on the way. The finishing function records a
 * known outline as a found region, runs the reader unless the text is already there, and then
 * reports the text, a misencoding notice or nothing.
 */
#include "decoders/integrated/matrix/datamatrix/data.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/quad.h"
#include "decoders/integrated/core/session/report.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/matrix/datamatrix/codewords.h"
#include "decoders/symbology/datamatrix/encodation.h"

namespace kestro {
namespace {

namespace dm = datamatrix;

inline constexpr uint8_t kGroupSeparator = 29;
inline constexpr uint8_t kBackslash = '\\';
inline constexpr uint8_t kUnassigned = '?';
inline constexpr int kAimPrefix = 3;              // "]d" and the modifier
inline constexpr int kStructuredAppendWords = 3;  // behind its codeword: the position and the file's two
inline constexpr int kEciDigits = 6;
inline constexpr uint32_t kMisencodedBit = 1U << 8;  // settings word 36
inline constexpr int kEciDoubleBackslashes = 1;      // settings word 104
inline constexpr int kEciOmitted = 2;
inline constexpr std::string_view kMisencoded = "MISENCODED SYMBOL";

// By the flags; reader programming has its own.
inline constexpr std::string_view kModifiers = "123?456?";
inline constexpr uint8_t kProgrammingModifier = 'R';
inline constexpr uint8_t kLegacyModifier = '0';

class DataReader {
 public:
  explicit DataReader(IntgDmContext& ctx) : ctx_(ctx), s_(ctx.data) {}

  void Run() {
    s_ = {};
    s_.outPos = kAimPrefix;
    ctx_.readerProgramming = false;
    // The loop ends because a pass takes at least one codeword or, in Edifact near the end,
    // switches to Ascii, which then does.
    while (s_.errorCode == 0 && s_.position < ctx_.dataCount) {
      bool more = true;
      switch (s_.mode) {
        case IntgDmMode::Ascii:
          more = Ascii();
          break;
        case IntgDmMode::C40:
        case IntgDmMode::Text:
        case IntgDmMode::X12:
          Triplet();
          break;
        case IntgDmMode::Edifact:
          Edifact();
          break;
        case IntgDmMode::Base256:
          Base256();
          break;
      }
      if (!more) break;
    }
    // Reached after a pad codeword as well as at the end of the data, so the trailer closes the
    // message in both cases.
    if (s_.errorCode == 0 && s_.macroTrailer != 0) Put(dm::kMacroTrailer);
    // Runs after an error too, so the prefix and textLength are set whatever happened.
    Finish();
  }

 private:
  bool Remaining(int n) const { return s_.position + n <= ctx_.dataCount; }
  // Does not check the bound: Run's condition vouches for one codeword, and a method that wants
  // more asks Remaining or cuts its count first.
  int32_t Take() { return ctx_.codewords[static_cast<size_t>(s_.position++)]; }
  // The codeword just taken, counted from 1 behind any structured-append header.
  int32_t Ordinal() const { return s_.position - s_.firstDataWord; }
  void Fail(int32_t code) {
    if (s_.errorCode == 0) s_.errorCode = code;
  }

  void Put(uint8_t byte) {
    if (s_.outPos >= kIntgDmTextCapacity) return Fail(kIntgDmTextFull);
    ctx_.text[static_cast<size_t>(s_.outPos++)] = byte;
  }
  void Put(std::string_view bytes) {
    for (const char b : bytes) Put(static_cast<uint8_t>(b));
  }
  // A character of the text schemes, with a pending upper shift.
  void PutShifted(uint8_t byte) {
    if (s_.upperShift) byte = static_cast<uint8_t>(byte + 128);
    s_.upperShift = false;
    Put(byte);
  }
  // The ordinal counts codewords taken, not characters. In C40 behind a latch the pair is already
  // taken, so the ordinal is at least 3 and a separator is put instead of a flag.
  void Fnc1() {
    if (Ordinal() == 1) {
      s_.flags |= kIntgDmFnc1First;
    } else if (Ordinal() == 2) {
      s_.flags |= kIntgDmFnc1Second;
    } else {
      Put(kGroupSeparator);
    }
  }

  bool Ascii() {
    const int32_t c = Take();
    if (c == 0) {
      // The byte is what the formula below gives for a shifted zero: 0 - 1 + 128 = 127. Without
      // the setting or the shift, zero is an error.
      if (IntgEngineSettings().On(IntgSetting::DataMatrixAsciiZeroAfterShift) && s_.upperShift) {
        s_.upperShift = false;
        Put(127);
      } else {
        Fail(kIntgDmZeroCodeword);
      }
    } else if (c < dm::kPad) {
      // Codeword 66 gives 65, 'A'; after an upper shift it gives 193.
      const int32_t byte = c - 1 + (s_.upperShift ? 128 : 0);
      // Eci() opens its escape with a backslash, so with this setting a backslash read here is
      // doubled to tell the two apart.
      if (!s_.upperShift && byte == kBackslash &&
          IntgEngineSettings()[IntgSetting::EciTransmission] == kEciDoubleBackslashes) {
        Put(kBackslash);
      }
      s_.upperShift = false;
      Put(static_cast<uint8_t>(byte));
    } else if (c == dm::kPad) {
      return false;
    } else if (c < dm::kLatchC40) {
      const int32_t pair = c - dm::kFirstDigitPair;
      Put(static_cast<uint8_t>('0' + pair / 10));
      Put(static_cast<uint8_t>('0' + pair % 10));
    } else {
      Control(c);
    }
    return true;
  }

  void Control(int32_t c) {
    const bool first = Ordinal() == 1;
    switch (c) {
      case dm::kLatchC40:
        s_.mode = IntgDmMode::C40;
        break;
      case dm::kLatchBase256:
        s_.mode = IntgDmMode::Base256;
        break;
      case dm::kLatchX12:
        s_.mode = IntgDmMode::X12;
        break;
      case dm::kLatchText:
        s_.mode = IntgDmMode::Text;
        break;
      case dm::kLatchEdifact:
        s_.mode = IntgDmMode::Edifact;
        break;
      case dm::kFnc1:
        Fnc1();
        break;
      case dm::kStructuredAppend:
        // The header is not data, and the message's first codeword lies behind it.
        if (s_.position == 1 && Remaining(kStructuredAppendWords)) {
          // With the header at positions 0 to 3, firstDataWord becomes 4; the next Take makes the
          // position 5 and Ordinal() 1, so an FNC1, macro or programming codeword there still
          // counts as first.
          s_.position += kStructuredAppendWords;
          s_.firstDataWord = s_.position;
        }
        break;
      case dm::kUnlatch:
        break;
      case dm::kReaderProgramming:
        if (!first) return Fail(kIntgDmProgrammingNotFirst);
        ctx_.readerProgramming = true;
        break;
      case dm::kUpperShift:
        s_.upperShift = true;
        break;
      case dm::kMacro05:
      case dm::kMacro06:
        // The header goes out now and the trailer at the end of Run. Anywhere but first, the
        // codeword is passed over.
        if (first) {
          Put(c == dm::kMacro05 ? dm::kMacro05Header : dm::kMacro06Header);
          s_.macroTrailer = c == dm::kMacro05 ? 5 : 6;
        }
        break;
      case dm::kEci:
        Eci();
        break;
      default:
        Fail(kIntgDmUnassignedBase + c);
        break;
    }
  }

  // The assignment number takes one, two or three codewords (ISO/IEC 16022, 5.4.1).
  void Eci() {
    if (!Remaining(1)) return Fail(kIntgDmCutOff);
    const int32_t c1 = Take();
    int32_t number = 0;
    if (c1 == 0) return Fail(kIntgDmEciZero);
    if (c1 < 128) {
      number = c1 - 1;
    } else if (c1 < 192) {
      if (!Remaining(1)) return Fail(kIntgDmCutOff);
      // Continues where one codeword ends, at 126: the pair 128, 1 gives 0 + 1 + 126 = 127, and
      // 191, 254 gives 16382.
      number = (c1 - 128) * 254 + Take() + 126;
    } else if (c1 < 208) {
      if (!Remaining(2)) return Fail(kIntgDmCutOff);
      // Taken in a statement of its own, because the order of two Take calls in one expression is
      // not fixed. 192, 1, 1 gives 16383, the next number after the two-codeword range.
      const int32_t c2 = Take();
      number = 64516 * (c1 - 192) + 254 * (c2 - 1) + Take() + 16382;
    } else {
      return Fail(kIntgDmEciTooLarge);
    }
    if (IntgEngineSettings()[IntgSetting::EciTransmission] == kEciOmitted) return;
    std::array<char, kEciDigits + 1> digits{};
    for (int i = kEciDigits - 1, n = number; i >= 0; --i, n /= 10) digits[static_cast<size_t>(i)] = '0' + n % 10;
    Put(kBackslash);
    Put(std::string_view(digits.data(), kEciDigits));
    s_.flags |= kIntgDmEciSeen;
  }

  // C40, Text and X12: three values in two codewords.
  void Triplet() {
    const int32_t c1 = Take();
    // Looked for before the pair is completed, since the unlatch is a single codeword. Both shifts
    // are dropped so that they cannot leak into a later scheme.
    if (c1 == dm::kUnlatch) {
      s_.mode = IntgDmMode::Ascii;
      s_.c40Shift = 0;
      s_.upperShift = false;
      return;
    }
    if (!Remaining(1)) return Fail(kIntgDmCutOff);
    // Undoes 1600 a + 40 b + c + 1. The pair 89, 191 gives 22974, hence 14, 14, 14, which is AAA
    // in C40. Two zero codewords give -1.
    const int32_t v = 256 * c1 + Take() - 1;
    if (v < 0) return Fail(kIntgDmCutOff);
    for (const int32_t value : {v / 1600, v % 1600 / 40, v % 40}) {
      if (s_.mode == IntgDmMode::X12) {
        Put(value < static_cast<int>(dm::kX12.size()) ? static_cast<uint8_t>(dm::kX12[static_cast<size_t>(value)]) : 0);
      } else {
        TextValue(value, s_.mode == IntgDmMode::C40 ? dm::kC40 : dm::kText);
      }
    }
    // A single codeword cannot hold a triplet. Stepping over an unlatch ends the data; anything
    // else is left for Ascii().
    if (s_.position + 1 == ctx_.dataCount) {
      // A lone last codeword is either the unlatch or an ASCII character.
      if (ctx_.codewords[static_cast<size_t>(s_.position)] == dm::kUnlatch) ++s_.position;
      s_.mode = IntgDmMode::Ascii;
    }
  }

  void TextValue(int32_t value, const dm::ShiftedSets& set) {
    const int32_t shift = s_.c40Shift;
    // Cleared before the value is used, so a shift acts on one value. It is kept in the state
    // because it may be the last value of a triplet and act on the first of the next.
    s_.c40Shift = 0;
    if (value >= dm::kTripletBase) return PutShifted(0);  // only a malformed pair gives it, in any set
    switch (shift) {
      case 0:
        if (value < dm::kShiftValues) {
          s_.c40Shift = value + 1;
          return;
        }
        return PutShifted(static_cast<uint8_t>(set.basic[static_cast<size_t>(value - dm::kShiftValues)]));
      case 1:
        return PutShifted(value < dm::kControlCharacters ? static_cast<uint8_t>(value) : kUnassigned);
      case 2:
        if (value == dm::kPunctuationFnc1) return Fnc1();
        if (value == dm::kPunctuationUpperShift) {
          // Puts nothing: the next character gets the 128, even when it needs a shift value of its
          // own first.
          s_.upperShift = true;
          return;
        }
        return PutShifted(value < static_cast<int>(dm::kPunctuation.size())
                              ? static_cast<uint8_t>(dm::kPunctuation[static_cast<size_t>(value)])
                              : kUnassigned);
      default:
        return PutShifted(value < static_cast<int>(set.third.size())
                              ? static_cast<uint8_t>(set.third[static_cast<size_t>(value)])
                              : kUnassigned);
    }
  }

  // Four 6-bit values in three codewords; the unlatch ends the triple early.
  void Edifact() {
    if (!Remaining(3)) {
      s_.mode = IntgDmMode::Ascii;  // the last one or two codewords are ASCII
      return;
    }
    const int32_t start = s_.position;
    const uint32_t bits =
        static_cast<uint32_t>(Take()) << 16 | static_cast<uint32_t>(Take()) << 8 | static_cast<uint32_t>(Take());
    for (int i = 0; i < 4; ++i) {
      const int value = static_cast<int>(bits >> (18 - 6 * i) & 0x3F);
      if (value == dm::kEdifactUnlatch) {
        s_.mode = IntgDmMode::Ascii;
        // Codewords the unlatch touches are used up: as first value it ends in codeword one, as
        // second in two, as third or fourth in three. The bits left over are skipped.
        s_.position = start + std::min(i + 1, 3);
        return;
      }
      Put(dm::EdifactCharacter(value));
    }
    if (!Remaining(3)) s_.mode = IntgDmMode::Ascii;
  }

  int32_t TakeUnrandomised() {
    // Counts from the very first codeword, a structured-append header included, unlike Ordinal().
    // Fixed before the call, because Take() moves the position and arguments have no set order.
    const int32_t ordinal = s_.position + 1;
    return dm::Unrandomise255(Take(), ordinal);
  }

  void Base256() {
    int32_t length = TakeUnrandomised();
    if (length > 249) {
      if (!Remaining(1)) return Fail(kIntgDmCutOff);
      // The values 251, 44 give 2 * 250 + 44 = 544.
      length = (length - 249) * 250 + TakeUnrandomised();
    }
    const int32_t left = ctx_.dataCount - s_.position;
    // Zero means up to the end of the data; a longer count is cut to what is left, so the loop
    // stays within dataCount.
    if (length == 0 || length > left) length = left;
    for (int i = 0; i < length; ++i) Put(static_cast<uint8_t>(TakeUnrandomised()));
    s_.mode = IntgDmMode::Ascii;
  }

  void Finish() {
    // The mask keeps the index within the eight modifiers. Reader programming overrides the flags.
    const uint8_t modifier =
        ctx_.readerProgramming ? kProgrammingModifier : static_cast<uint8_t>(kModifiers[s_.flags & 7]);
    ctx_.text[0] = ']';
    ctx_.text[1] = 'd';
    ctx_.text[2] = modifier;
    ctx_.result.modifier = modifier;
    ctx_.textLength = s_.outPos;
  }

  IntgDmContext& ctx_;
  IntgDmDataState& s_;
};

int32_t LegacySymbolSize(int32_t n) { return n + 2; }

}  // namespace

void IntgDmDecodeData(IntgDmContext& ctx) { DataReader(ctx).Run(); }

void IntgDmFinishResult(IntgDmContext& ctx) {
  IntgDecodeContext& dc = *ctx.decodeContext;
  if (ctx.outlineKnown) {
    for (int i = 0; i < 4; ++i)
      dc.quad[i] = {ctx.outline[static_cast<size_t>(i)].x >> kIntgFixedBits,
                    ctx.outline[static_cast<size_t>(i)].y >> kIntgFixedBits};
    // Done before the data stage, so the region is recorded even when the data turns out to be
    // faulty.
    const Point centre = IntgAddFoundRegion(dc, 0);
    ctx.result.centreX = centre.x;
    ctx.result.centreY = centre.y;
  }
  int32_t symbolCols = IntgDmDataRegionToSymbolSize(ctx.cols);
  int32_t symbolRows = IntgDmDataRegionToSymbolSize(ctx.rows);
  if (!ctx.needsDataStage) {
    ctx.text[2] = kLegacyModifier;
    ctx.result.modifier = kLegacyModifier;
    ctx.data.errorCode = 0;
    symbolCols = LegacySymbolSize(ctx.cols);
    symbolRows = LegacySymbolSize(ctx.rows);
  } else {
    IntgDmDecodeData(ctx);
  }
  if (ctx.data.errorCode != 0) {
    if ((static_cast<uint32_t>(IntgEngineSettings()[IntgSetting::MisencodedReports]) & kMisencodedBit) == 0) return;
    // Overwrites what was read before the error; the identifier in front stays.
    std::ranges::copy(kMisencoded, ctx.text.begin() + kAimPrefix);
    ctx.textLength = kAimPrefix + static_cast<int32_t>(kMisencoded.size());
    // The negative code replaces the modifier in the result, for example -1003 for data cut off;
    // text[2] keeps its character.
    ctx.result.modifier = -ctx.data.errorCode;
  }
  ctx.result.letter = 'd';
  // Points into the context's buffer, so the context must outlive the use of the result.
  ctx.result.data = ctx.text.data();
  ctx.result.length = ctx.textLength;
  ctx.result.details = IntgResultDetails::Sized({ctx.quality, symbolCols, symbolRows});
  IntgSymbolCornersToResult(dc, ctx.result, 0);
  ctx.decoded = true;
  IntgReportResult(dc, ctx.result);
}

}  // namespace kestro
