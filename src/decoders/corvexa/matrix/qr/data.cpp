/*
 * Translates corrected codewords into message text. Both entry points clear the result, run a loop
 * that reads mode indicators and counts, and mark the result as read only after the segments and
 * the length pass. The loops share one SegmentReader, which works on the same bit position and the
 * same message as they do, so each read must follow the order of the bit stream. A failure can
 * leave partial text in the result, but it is not marked as read.
 */
#include "decoders/corvexa/matrix/qr/data.h"

#include "base/bit_reader.h"
#include "decoders/corvexa/core/context.h"
#include "decoders/symbology/qr/placement.h"

namespace kestro::qr {
namespace {

// The four-bit indicators of QR Code. Micro QR Code numbers its modes differently, and
// ReadMicroSegments maps them to these.
enum class Mode {
  Terminator = 0,
  Numeric = 1,
  Alphanumeric = 2,
  StructuredAppend = 3,
  Byte = 4,
  Fnc1First = 5,
  Eci = 7,
  Kanji = 8,
  Fnc1Second = 9,
  Hanzi = 13,  // of GB/T 18284
};

// 13-bit values that stand for the two bytes of a character, in two ranges of lead bytes.
struct DoubleByteSet {
  int perLead;
  int leadsInFirstRange;
  int firstRangeOffset;
  int secondRangeOffset;
  int trailOffset;
};
// Value 5951 has lead 5951 / 192 = 30, which becomes 0x9F; 5952 has lead 31 and remainder 0, which
// become 0xE0 and 0x40. The second offset jumps over the lead bytes in between.
constexpr DoubleByteSet kShiftJis{192, 31, 0x81, 0xC1, 0x40};
// Lead 9 becomes 0xAA and lead 10 becomes 0xB0.
constexpr DoubleByteSet kGb2312{96, 10, 0xA1, 0xA6, 0xA1};

// Reads the characters of one segment.
class SegmentReader {
 public:
  SegmentReader(BitReader& bits, TextWriter& message) : bits_(bits), message_(message) {}

  bool Read(Mode mode, int count, bool hasFnc1 = false) {
    // Percent signs from earlier segments, such as byte data, must stay as they are, so the start
    // of this one is remembered.
    const size_t start = message_.Size();
    if (!ReadCharacters(mode, count) || bits_.Overrun()) return false;
    if (hasFnc1 && mode == Mode::Alphanumeric) ResolvePercents(start);
    return true;
  }

 private:
  bool ReadCharacters(Mode mode, int count) {
    // Every character takes more than one bit, so such a count cannot be met. This bounds the
    // loops early; the overrun test in Read catches counts that are only slightly too large.
    if (count > bits_.Remaining()) return false;
    switch (mode) {
      case Mode::Numeric:
        return ReadGroups(count, "0123456789", std::array{4, 7, 10});
      case Mode::Alphanumeric:
        return ReadGroups(count, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:", std::array{6, 11});
      case Mode::Byte:
        while (count-- > 0) message_.Put(static_cast<uint8_t>(bits_.Read(8)));
        return true;
      default:
        while (count-- > 0) ReadDoubleByte(mode == Mode::Kanji ? kShiftJis : kGb2312);
        return true;
    }
  }

  // groupBits[n - 1] bits hold n characters as one number.
  bool ReadGroups(int count, std::string_view alphabet, std::span<const int> groupBits) {
    while (count > 0) {
      // Full groups come first and the rest makes a shorter one: five digits are read as three in
      // 10 bits and two in 7.
      const int size = std::min<int>(count, groupBits.size());
      uint32_t value = bits_.Read(groupBits[size - 1]);
      std::array<char, 3> group;
      // The remainder yields the last character first, so the group is filled from its end.
      for (int i = size - 1; i >= 0; --i, value /= alphabet.size()) group[i] = alphabet[value % alphabet.size()];
      // Ten bits can hold 1023, but three digits only 999: 1023 leaves 1 after its three divisions
      // and is refused.
      if (value != 0) return false;
      message_.Put(std::string_view(group.data(), size));
      count -= size;
    }
    return true;
  }

  void ReadDoubleByte(const DoubleByteSet& set) {
    const int value = bits_.Read(13);
    const int lead = value / set.perLead;
    message_.Put(
        static_cast<uint8_t>(lead + (lead < set.leadsInFirstRange ? set.firstRangeOffset : set.secondRangeOffset)));
    message_.Put(static_cast<uint8_t>(value % set.perLead + set.trailOffset));
  }

  // With FNC1, "%" is the field separator and "%%" a percent sign.
  void ResolvePercents(size_t start) {
    // The pair is tested before the single sign, and the sign kept from it is stepped over.
    // "A%%B%C" becomes A%B, a separator and C.
    for (size_t at = start; at < message_.Size(); ++at) {
      if (message_.Text().substr(at).starts_with("%%")) {
        message_.Erase(at);
      } else if (message_.Text()[at] == '%') {
        message_.Written()[at] = ascii::kGs;
      }
    }
  }

  BitReader& bits_;
  TextWriter& message_;
};

// What the symbol says about its data.
struct Flags {
  bool eci = false;
  std::optional<Mode> fnc1;

  uint8_t AimModifier(Model model) const {
    if (model == Model::One) return '0';
    // Plain data gives 1 and ECI adds one. FNC1 in first position gives 3 or 4, in second position
    // 5 or 6.
    return '1' + eci + (fnc1 == Mode::Fnc1First ? 2 : fnc1 == Mode::Fnc1Second ? 4 : 0);
  }
};

// The bits of a segment's character count, which grow with the version: 1 to 9, 10 to 26 and 27 to 40.
int CountBits(Mode mode, int version) {
  constexpr int kFirstMiddleVersion = 10;
  constexpr int kFirstLargeVersion = 27;
  using ByRange = std::array<int, 3>;
  const int range = version < kFirstMiddleVersion ? 0 : version < kFirstLargeVersion ? 1 : 2;
  switch (mode) {
    case Mode::Numeric:
      return ByRange{10, 12, 14}[range];
    case Mode::Alphanumeric:
      return ByRange{9, 11, 13}[range];
    case Mode::Byte:
      return ByRange{8, 16, 16}[range];
    default:  // Kanji and Hanzi
      return ByRange{8, 10, 12}[range];
  }
}

// The leading ones of the first byte count the bytes that follow it.
void SkipEciDesignator(BitReader& bits) {
  const uint32_t first = bits.Read(8);
  // 0x05 has no leading one and ends here; 0xC0 has two, so 16 more bits are skipped. The
  // designator's value is not kept, and the message bytes are not converted.
  bits.Skip(8 * std::min(std::countl_one(static_cast<uint8_t>(first)), 2));
}

void PutApplicationIndicator(TextWriter& message, uint32_t indicator) {
  constexpr uint32_t kLetterOffset = 100;
  // 165 puts the letter A, 37 puts the digits 37.
  if (indicator >= kLetterOffset) {
    message.Put(static_cast<uint8_t>(indicator - kLetterOffset));
  } else {
    message.PutNumber(indicator, 2);
  }
}

// An indicator that is not known ends the data, as the terminator does.
bool ReadSegments(BitReader& bits, TextWriter& message, int version, Flags& flags) {
  SegmentReader reader(bits, message);
  // Fewer than four bits cannot hold an indicator and end the data like a terminator.
  while (bits.Remaining() >= 4) {
    switch (const auto mode = static_cast<Mode>(bits.Read(4))) {
      case Mode::Hanzi:
        bits.Skip(4);  // the subset
        [[fallthrough]];
      case Mode::Numeric:
      case Mode::Alphanumeric:
      case Mode::Byte:
      case Mode::Kanji:
        // The count is read as an argument, before the reader takes its characters from the same
        // bits. FNC1 affects only the segments that come after its indicator.
        if (!reader.Read(mode, bits.Read(CountBits(mode, version)), flags.fnc1.has_value())) return false;
        break;
      case Mode::Fnc1Second:
        PutApplicationIndicator(message, bits.Read(8));
        [[fallthrough]];
      case Mode::Fnc1First:
        flags.fnc1 = mode;
        break;
      case Mode::Eci:
        SkipEciDesignator(bits);
        flags.eci = true;
        break;
      default:
        return true;
    }
  }
  return !bits.Overrun();
}

bool ReadMicroSegments(BitReader& bits, TextWriter& message, int version) {
  struct MicroMode {
    Mode mode;
    int extraCountBits;  // beyond the version
  };
  constexpr std::array<MicroMode, 4> kModes{
      {{Mode::Numeric, 2}, {Mode::Alphanumeric, 1}, {Mode::Byte, 1}, {Mode::Kanji, 0}}};
  SegmentReader reader(bits, message);
  // The terminator looks like an empty numeric segment, and is cut short at the end of the data.
  const int terminatorBits = 2 * version + 1;
  // An indicator of version - 1 bits and a numeric count of version + 2 bits make this length: 1 +
  // 4 = 5 zeros in version 2.
  while (bits.Peek(terminatorBits) != 0) {
    const uint32_t indicator = bits.Read(version - 1);
    // Only version 4, with its three indicator bits, can get here with a value above 3.
    if (indicator >= kModes.size()) break;
    if (!reader.Read(kModes[indicator].mode, bits.Read(version + kModes[indicator].extraCountBits))) return false;
  }
  return true;
}

bool HasAllowedLength(const CorvexaContext& ctx) {
  return ctx.menu.Allows(ctx.result.Length(), MenuTag::QrMin, MenuTag::QrMax);
}

}  // namespace

bool DecodeMessage(CorvexaContext& ctx, ByteView data, Model model, int version) {
  MxResult& result = ctx.result;
  result.Reset();
  BitReader bits(data);
  if (model == Model::One) bits.Skip(kModel1LeadingBits);

  CvxAppend belonging = CvxAppend::None;
  if (static_cast<Mode>(bits.Peek(4)) == Mode::StructuredAppend) {
    bits.Skip(4);
    // The braces guarantee that the position is read before the parity. Both are consumed even if
    // the setting is off, since the segments start after them.
    const std::array positionAndParity{static_cast<uint8_t>(bits.Read(8)), static_cast<uint8_t>(bits.Read(8))};
    if (ctx.menu.On(MenuTag::QrAppend)) {
      result.message.Put(positionAndParity);  // for the commit, which removes them
      belonging = CvxAppend::Structured;
    }
  }

  Flags flags;
  if (!ReadSegments(bits, result.message, version, flags) || !HasAllowedLength(ctx)) return false;
  result.MarkRead(CvxLetter::QrCode, {'Q', flags.AimModifier(model)}, belonging);
  result.menuFlag = false;
  return true;
}

bool DecodeMicroMessage(CorvexaContext& ctx, ByteView data, const MicroSymbol& symbol) {
  MxResult& result = ctx.result;
  result.Reset();
  // The limit in bits keeps out the zeros with which ReadMicroData filled up the last data word.
  BitReader bits(data, symbol.dataBits);
  if (!ReadMicroSegments(bits, result.message, symbol.version) || !HasAllowedLength(ctx)) return false;
  result.MarkRead(ctx.menu.On(MenuTag::MicroQrOwnLetter) ? CvxLetter::MicroQr : CvxLetter::QrCode, {'Q', '1'});
  result.menuFlag = false;
  ctx.statusCharacter = '1';
  return true;
}

}  // namespace kestro::qr
