/*
 * Turns corrected codewords into output bytes. Three entry points choose the codewords and the
 * flavour, then run one interpreter, which alternates between runs of data codewords and the
 * function codeword that ends each run. Function codewords change the compaction, which stays in
 * force for later runs, or write escapes and separators. Output goes through a bounded writer,
 * except that numeric groups are written straight into its free space and then committed. A
 * failure is reported as a status in place of the length, and bytes written before it stay in the
 * buffer.
 */
#include "decoders/integrated/stacked/pdf417/interpret.h"

#include <array>
#include <optional>

#include "decoders/integrated/core/math/numeric.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/symbology/pdf417/compaction.h"

namespace kestro {
namespace {

using namespace pdf417;

constexpr uint8_t kBackslash = '\\';
constexpr uint8_t kRecordSeparator = 30;
constexpr uint8_t kGroupSeparator = 29;
constexpr uint8_t kEndOfTransmission = 4;
constexpr int kEciDigits = 6;
constexpr int kCodewordDigits = 3;
constexpr int32_t kLargestByte = 0xFF;
constexpr int kNumericDigits = 45;  // 15 base-900 digits need at most 45 decimal digits

// What the ECI transmission setting asks for.
constexpr int32_t kEciEscapes = 1;    // ECIs written as escapes, data backslashes doubled
constexpr int32_t kBasicChannel = 2;  // nothing escaped, backslashes single

// What a text value does in a sub-mode.
enum class SubMode : uint8_t { Alpha, Lower, Mixed, Punctuation };
struct TextEntry {
  enum Kind : uint8_t { Character, Latch, Shift } kind = Character;
  uint8_t character = 0;
  SubMode to = SubMode::Alpha;
};

constexpr TextEntry Latch(SubMode to) { return {TextEntry::Latch, 0, to}; }
constexpr TextEntry Shift(SubMode to) { return {TextEntry::Shift, 0, to}; }

using TextTable = std::array<std::array<TextEntry, kTextValues>, 4>;

// Indexed by sub-mode, then by text value, and built at compile time; a character string longer
// than a row would stop the build.
constexpr TextTable kTextTable = [] {
  TextTable t{};
  const auto fill = [&t](SubMode mode, std::string_view characters) {
    for (size_t v = 0; v < characters.size(); ++v) {
      t[static_cast<size_t>(mode)][v] = {TextEntry::Character, static_cast<uint8_t>(characters[v]), mode};
    }
  };
  // The strings go in first, so that the switching entries set below replace whatever the strings
  // hold at those places.
  fill(SubMode::Alpha, kAlphaCharacters);
  fill(SubMode::Lower, kLowerCharacters);
  fill(SubMode::Mixed, kMixedCharacters);
  fill(SubMode::Punctuation, kPunctuationCharacters);
  // The switching values of each sub-mode; 29 leaves for punctuation everywhere but there.
  constexpr size_t kPunctuationLatch = 25, kFirstSwitch = 27, kSecondSwitch = 28, kPunctuationSwitch = 29;
  auto& alpha = t[static_cast<size_t>(SubMode::Alpha)];
  alpha[kFirstSwitch] = Latch(SubMode::Lower);
  alpha[kSecondSwitch] = Latch(SubMode::Mixed);
  alpha[kPunctuationSwitch] = Shift(SubMode::Punctuation);
  // Lower can only shift to Alpha for one character. Latching back goes through Mixed: 28 to
  // Mixed, then 28 again to Alpha.
  auto& lower = t[static_cast<size_t>(SubMode::Lower)];
  lower[kFirstSwitch] = Shift(SubMode::Alpha);
  lower[kSecondSwitch] = Latch(SubMode::Mixed);
  lower[kPunctuationSwitch] = Shift(SubMode::Punctuation);
  auto& mixed = t[static_cast<size_t>(SubMode::Mixed)];
  mixed[kPunctuationLatch] = Latch(SubMode::Punctuation);
  mixed[kFirstSwitch] = Latch(SubMode::Lower);
  mixed[kSecondSwitch] = Latch(SubMode::Alpha);
  mixed[kPunctuationSwitch] = Shift(SubMode::Punctuation);
  t[static_cast<size_t>(SubMode::Punctuation)][kPunctuationSwitch] = Latch(SubMode::Alpha);
  return t;
}();
// Spot checks on all but the Lower row catch a character string that has slipped by a place.
static_assert(kTextTable[0][0].character == 'A' && kTextTable[2][11].character == '\r' &&
              kTextTable[3][15].character == '\n' && kTextTable[3][28].character == '\'');

// Bytes and SixBytes differ only in how a run divides into groups: SixBytes demands whole groups,
// Bytes allows single bytes at the end.
enum class Compaction { Text, Bytes, SixBytes, Numeric };

// The text written so far; it refuses what would not fit.
class Writer {
 public:
  Writer(std::span<uint8_t> out, bool plain) : out_(out), plain_(plain) {}

  // An overflow does not stop the interpreter; the byte is dropped and the flag makes Length
  // report the failure at the end.
  void Byte(uint8_t b) {
    if (at_ < out_.size()) {
      out_[at_++] = b;
    } else {
      full_ = true;
    }
  }
  // A data byte: a backslash is doubled unless the basic channel is asked for.
  void Data(uint8_t b) {
    // Only data passes through here. The backslash that opens an escape goes through Byte, so a
    // reader can tell the two apart: one data backslash comes out as two.
    Byte(b);
    if (b == kBackslash && !plain_ && IntgEngineSettings()[IntgSetting::EciTransmission] != kBasicChannel) {
      Byte(kBackslash);
    }
  }
  void Decimal(int32_t value, int width) {
    // The width must not exceed this buffer; the callers use 3 and 6.
    std::array<char, 12> digits{};
    IntgFormatDecimal(digits.data(), value, width);
    for (int i = 0; i < width; ++i) Byte(static_cast<uint8_t>(digits[static_cast<size_t>(i)]));
  }
  void Escape(int32_t value, int width) {
    Byte(kBackslash);
    Decimal(value, width);
  }
  int Length() const { return full_ ? kIntgPdfOutputFull : static_cast<int>(at_); }
  std::span<uint8_t> Free() { return out_.subspan(at_); }
  // Commits bytes the caller has put into Free(). There is no bounds check, so n must not exceed
  // the size of that span.
  void Advance(size_t n) { at_ += n; }

 private:
  std::span<uint8_t> out_;
  size_t at_ = 0;
  bool full_ = false;
  bool plain_;
};

// Escaped: the symbol's own text, ECIs and functions as the ECI transmission setting asks. Plain: the bytes of a
// composite component's bit field.
enum class Flavour { Escaped, Plain };

class Interpreter {
 public:
  Interpreter(std::span<const int32_t> codewords, std::span<uint8_t> out, Flavour flavour = Flavour::Escaped)
      : c_(codewords), out_(out, flavour == Flavour::Plain), plain_(flavour == Flavour::Plain) {}

  IntgPdfInterpretation Run(bool range);

 private:
  int32_t At(size_t i) const { return c_[i]; }
  bool EciEscapes() const { return !plain_ && IntgEngineSettings()[IntgSetting::EciTransmission] == kEciEscapes; }

  // Each answers a status, 0 when all went well.
  int Text(size_t from, size_t to);
  int Bytes(size_t from, size_t to);
  int Numeric(size_t from, size_t to);
  int Data(size_t from, size_t to);
  // The function codeword at i; how many codewords it took, or a status.
  std::optional<size_t> Function(size_t i, int& status);
  size_t EscapeRun(size_t i);
  size_t Eci(size_t i, int& status);

  void ResetText(SubMode mode) { latched_ = current_ = mode; }

  std::span<const int32_t> c_;
  Writer out_;
  Compaction compaction_ = Compaction::Text;
  // The sub-mode that holds until the next latch. current_ differs from it only while a shift
  // waits for its character, and both outlive a run, so text continues in the same sub-mode after
  // a byte shift.
  SubMode latched_ = SubMode::Alpha;
  SubMode current_ = SubMode::Alpha;
  bool plain_;
  bool headed_ = false;  // the message began with an envelope
  IntgPdfInterpretation result_;
};

int Interpreter::Text(size_t from, size_t to) {
  current_ = latched_;  // a shift never reaches over the end of a run
  const int32_t shiftMode = IntgEngineSettings()[IntgSetting::Pdf417TextShiftMode];
  for (size_t i = from; i < to; ++i) {
    // A codeword carries two text values, high one first: 63 is 2 * 30 + 3, which reads as "CD" in
    // Alpha.
    for (const int32_t value : {At(i) / kTextValues, At(i) % kTextValues}) {
      const TextEntry& e = kTextTable[static_cast<size_t>(current_)][static_cast<size_t>(value)];
      const bool shifted = current_ != latched_;
      if (e.kind == TextEntry::Character) {
        out_.Data(e.character);
        // One character uses up a shift. In Lower, the values 27, 0, 0 give "A" and then "a".
        current_ = latched_;
        continue;
      }
      // A switching value arrived where a shifted character was due. Setting 0 gives up, setting 1
      // ignores the value and leaves the shift waiting; other settings, and the plain flavour,
      // obey it.
      if (shifted && !plain_ && shiftMode == 0) return kIntgPdfModeInShift;
      if (shifted && !plain_ && shiftMode == 1) continue;
      if (e.kind == TextEntry::Latch) {
        ResetText(e.to);
      } else {
        current_ = e.to;
      }
    }
  }
  return 0;
}

int Interpreter::Bytes(size_t from, size_t to) {
  size_t remaining = to - from;
  // An incomplete group cannot be unpacked. The plain flavour drops the whole run and goes on.
  if (compaction_ == Compaction::SixBytes && remaining % kByteGroupCodewords != 0)
    return plain_ ? 0 : kIntgPdfByteFailed;
  size_t i = from;
  // Under Bytes, exactly five codewords left are five single bytes, not a group. Ten codewords
  // thus give 6 + 5 = 11 bytes, while SixBytes gives 12.
  const auto grouped = [&] {
    if (remaining < kByteGroupCodewords) return false;
    return compaction_ == Compaction::SixBytes || remaining != kByteGroupCodewords;
  };
  for (; grouped(); remaining -= kByteGroupCodewords) {
    // Five base-900 digits form one number, written as six bytes from the highest down. Codewords
    // 0, 0, 0, 1, 2 make 902, so the bytes are 0, 0, 0, 0, 3, 134.
    uint64_t value = 0;
    for (int k = 0; k < kByteGroupCodewords; ++k) value = value * kDataValues + static_cast<uint64_t>(At(i++));
    for (int k = kByteGroupBytes - 1; k >= 0; --k) out_.Data(static_cast<uint8_t>(value >> (8 * k)));
  }
  for (; i < to; ++i) {
    // A single codeword stands for one byte, so a value above 255 is an error; the plain flavour
    // keeps its low eight bits.
    if (At(i) > kLargestByte && !plain_) return kIntgPdfByteFailed;
    out_.Data(static_cast<uint8_t>(At(i) & kLargestByte));
  }
  return 0;
}

int Interpreter::Numeric(size_t from, size_t to) {
  for (size_t i = from; i < to; i += kNumericGroupCodewords) {
    const size_t n = std::min<size_t>(kNumericGroupCodewords, to - i);
    // Each group is a number of its own with its own leading 1, so groups must not be joined. A
    // negative answer means no such 1 or too little room, which is why a full buffer shows up here
    // as a numeric failure.
    const int written = IntgPdfNumericGroup(c_.subspan(i, n), out_.Free());
    if (written < 0 && plain_) continue;
    if (written < 0) return kIntgPdfNumericFailed;
    out_.Advance(static_cast<size_t>(written));
  }
  return 0;
}

int Interpreter::Data(size_t from, size_t to) {
  if (from == to) return 0;
  switch (compaction_) {
    case Compaction::Text:
      return Text(from, to);
    case Compaction::Bytes:
    case Compaction::SixBytes:
      return Bytes(from, to);
    case Compaction::Numeric:
      return Numeric(from, to);
  }
  return 0;
}

// Function codewords that ECI escapes do not carry are written as "\C", three digits, "C", with every codeword up to
// the next latch or macro block; without escapes they are passed over.
size_t Interpreter::EscapeRun(size_t i) {
  // Returning 1 skips the function codeword alone; data codewords after it are still decoded as
  // usual.
  if (!EciEscapes()) return 1;
  const auto ends = [](int32_t c) {
    return c == kLatchText || c == kLatchBytes || c == kLatchNumeric || c == kLatchSixBytes || c == kMacroBlock;
  };
  size_t j = i;
  // With escapes on, data codewords in the run are written as escapes too, 7 becoming "\C007C".
  // Testing j == i takes the first codeword unconditionally, so the caller always advances.
  for (; j < c_.size() && (j == i || !ends(At(j))); ++j) {
    if (At(j) == kShiftByte) continue;
    out_.Byte(kBackslash);
    out_.Byte('C');
    out_.Decimal(At(j), kCodewordDigits);
    out_.Byte('C');
  }
  return j - i;
}

size_t Interpreter::Eci(size_t i, int& status) {
  const int32_t designator = At(i);
  const size_t arguments = designator == kEciGeneral ? 2 : 1;
  const size_t available = std::min(arguments, c_.size() - i - 1);
  // Without escapes the designator and its arguments are skipped unchecked, and a symbol ending
  // early skips only what is there.
  if (!EciEscapes()) return 1 + available;
  bool valid = available == arguments;
  for (size_t k = 1; k <= available; ++k) valid = valid && At(i + k) < kDataValues;
  if (!valid) {
    // Reached when the symbol ends before the arguments do or when a function codeword stands in
    // their place. The caller tests the status first, so the 0 returned is not used as a count.
    status = designator == kEciUser ? kIntgPdfBadEciUser
                                    : (designator == kEciGeneral ? kIntgPdfBadEciGeneral : kIntgPdfBadEciCharacterSet);
    return 0;
  }
  int32_t number = At(i + 1);
  if (designator == kEciUser) number += kFirstUserEci;
  // Two arguments form one number: 0 and 5 give (0 + 1) * 900 + 5 = 905. A character set argument
  // is the number itself.
  if (designator == kEciGeneral) number = (At(i + 1) + 1) * kDataValues + At(i + 2);
  out_.Escape(number, kEciDigits);
  return 1 + arguments;
}

std::optional<size_t> Interpreter::Function(size_t i, int& status) {
  const int32_t c = At(i);
  const bool known =
      c == kLatchText || c == kLatchBytes || c == kLatchSixBytes || c == kLatchNumeric || c == kShiftByte;
  // The plain flavour obeys only latches and the byte shift; any other function codeword is passed
  // over by itself.
  if (plain_ && !known) return 1;
  switch (c) {
    case kLatchText:
      compaction_ = Compaction::Text;
      // Each text latch starts again in Alpha, whatever sub-mode the earlier text ended in.
      ResetText(SubMode::Alpha);
      return 1;
    case kLatchBytes:
      compaction_ = Compaction::Bytes;
      return 1;
    case kLatchSixBytes:
      compaction_ = Compaction::SixBytes;
      return 1;
    case kLatchNumeric:
      compaction_ = Compaction::Numeric;
      return 1;
    case kShiftByte:
      // Inside byte compaction a byte shift has no meaning, so it is an error here, though the
      // plain flavour still takes the next codeword as a byte.
      if (!plain_ && (compaction_ == Compaction::Bytes || compaction_ == Compaction::SixBytes)) {
        status = kIntgPdfShiftInBytes;
        return std::nullopt;
      }
      if (i + 1 >= c_.size()) return 1;  // nothing to shift: the range ends
      // Compaction and text sub-mode are left alone, so the codewords that follow continue as
      // before the shift.
      out_.Data(static_cast<uint8_t>(At(i + 1) & kLargestByte));
      return 2;
    case kEciUser:
    case kEciGeneral:
    case kEciCharacterSet: {
      const size_t taken = Eci(i, status);
      if (status != 0) return std::nullopt;
      return taken;
    }
    case kMacroBlock:
      // Everything from the marker to the end is written as three-digit escapes, 12 as "\012",
      // whatever the ECI setting. The flag then makes Run stop without adding an envelope trailer.
      for (size_t j = i; j < c_.size(); ++j) out_.Escape(At(j), kCodewordDigits);
      result_.macro = true;
      return c_.size() - i;
    default:
      break;
  }
  // Only inside an envelope do these codewords mean a separator plus a new compaction; elsewhere
  // they fall through to the escapes.
  if (headed_ && (c == kGs1Alpha || c == kGs1Mixed || c == kGs1Gtin)) {
    out_.Byte(kGroupSeparator);
    compaction_ = c == kGs1Gtin ? Compaction::Numeric : Compaction::Text;
    if (c != kGs1Gtin) ResetText(c == kGs1Alpha ? SubMode::Alpha : SubMode::Mixed);
    return 1;
  }
  if (c > kMacroBlock) return 1;
  return EscapeRun(i);
}

IntgPdfInterpretation Interpreter::Run(bool range) {
  size_t i = 0;
  if (range && !c_.empty() && At(0) < kDataValues && EciEscapes()) out_.Escape(At(0) + kFirstGeneralEci, kEciDigits);
  // These first codewords stand for the header "[)>", RS, "05" or "06", GS. Format 05 continues in
  // numeric compaction, 06 in text starting in Mixed. The flag also turns on the separators and
  // the closing RS and EOT.
  if (range && !c_.empty() && (At(0) == kFormat05 || At(0) == kFormat06)) {
    headed_ = true;
    const std::array<uint8_t, 7> header{
        '[', ')', '>', kRecordSeparator, '0', static_cast<uint8_t>(At(0) == kFormat05 ? '5' : '6'), kGroupSeparator};
    for (const uint8_t b : header) {
      out_.Byte(b);
    }
    compaction_ = At(0) == kFormat05 ? Compaction::Numeric : Compaction::Text;
    ResetText(At(0) == kFormat05 ? SubMode::Alpha : SubMode::Mixed);
    i = 1;
  }
  // Reader programming is recognised only at the start or straight after the header; later on it
  // is treated like any other function codeword.
  if (i < c_.size() && At(i) == kReaderProgramming) {
    result_.readerInit = true;
    ++i;
  }
  while (i < c_.size()) {
    // Every codeword below kDataValues belongs to the run, so the one at end is a function
    // codeword. Function takes at least one, which guarantees that the loop ends.
    size_t end = i;
    while (end < c_.size() && At(end) < kDataValues) ++end;
    if (const int status = Data(i, end); status != 0) {
      result_.length = status;
      return result_;
    }
    if (end == c_.size()) break;
    int status = 0;
    const auto taken = Function(end, status);
    if (!taken) {
      result_.length = status;
      return result_;
    }
    if (result_.macro) {
      result_.length = out_.Length();
      return result_;
    }
    i = end + *taken;
  }
  if (headed_) {
    out_.Byte(kRecordSeparator);
    out_.Byte(kEndOfTransmission);
  }
  result_.length = out_.Length();
  return result_;
}

}  // namespace

int IntgPdfNumericGroup(std::span<const int32_t> codewords, std::span<uint8_t> out) {
  // Long multiplication by 900 on decimal digits. The array suits groups of up to 15 codewords; a
  // carry out of the top digit would be lost.
  std::array<uint8_t, kNumericDigits> digits{};  // the least significant first
  for (const int32_t c : codewords) {
    int carry = c;
    for (uint8_t& d : digits) {
      const int v = d * kDataValues + carry;
      d = static_cast<uint8_t>(v % 10);
      carry = v / 10;
    }
  }
  // Numeric compaction puts a 1 before the digits; the digits below the highest 1 are the data.
  int top = kNumericDigits - 1;
  while (top >= 0 && digits[static_cast<size_t>(top)] != 1) --top;
  // Codewords 1 and 223 make 900 + 223 = 1123; top is 3 and the text is "123". A value of 1 gives
  // top 0, a valid group without digits.
  if (top < 0) return -1;
  // The room is checked before anything is written, so a refused group leaves the output
  // untouched.
  if (static_cast<size_t>(top) > out.size()) return -1;
  for (int k = top - 1, n = 0; k >= 0; --k, ++n)
    out[static_cast<size_t>(n)] = static_cast<uint8_t>('0' + digits[static_cast<size_t>(k)]);
  return top;
}

IntgPdfInterpretation IntgInterpretPdfDataBlock(std::span<const int32_t> block, std::span<uint8_t> out) {
  // The first codeword is the block's length and counts itself: with 4 in front, the three
  // codewords after it are read and the rest ignored. A length of 1 is a valid empty block.
  if (block.empty() || block[0] < 1 || static_cast<size_t>(block[0]) > block.size()) return {kIntgPdfLengthBeyondData};
  return Interpreter(block.subspan(1, static_cast<size_t>(block[0] - 1)), out).Run(false);
}

IntgPdfInterpretation IntgPdf417Interpret(std::span<const int32_t> codewords, std::span<uint8_t> out) {
  if (codewords.empty()) return {};
  // The first codeword is skipped without being checked, so the span's own size decides where the
  // data ends.
  return Interpreter(codewords.subspan(1), out, Flavour::Plain).Run(false);
}

IntgPdfInterpretation IntgInterpretPdfCodewordRange(std::span<const int32_t> codewords, std::span<uint8_t> out) {
  // Nothing is skipped here: the first codeword may name an envelope or be written as an ECI
  // escape, which the other two entry points never look for.
  return Interpreter(codewords, out).Run(true);
}

}  // namespace kestro
