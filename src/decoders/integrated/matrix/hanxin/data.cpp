// The data segments of a Han Xin symbol: numeric, text, binary, the two GB 2312 regions and the two GB 18030 forms,
// with ECI designators read and dropped. Chinese text is written as GB 18030 bytes.
#include <array>
#include <optional>

#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/matrix/hanxin/context.h"
#include "decoders/symbology/hanxin/code_sets.h"

namespace kestro {
namespace {

using hanxin::Mode;

// Reads the corrected data codewords most significant bit first and writes the text. A segment that runs out of
// bits or a text that fills the buffer drops the symbol: a valid one does neither.
class DataReader {
 public:
  // The limit comes from dataCount, so bits in codewords past that count are never handed out.
  explicit DataReader(IntgHanXinContext& hx) : hx_(hx), bits_(8 * hx.dataCount) {}

  int Remaining() const { return bits_ - position_; }

  // All or nothing: a request longer than what is left returns nullopt and leaves the position
  // where it was. A value may straddle codewords: at position 6, four bits are the last two of
  // codeword 0 followed by the first two of codeword 1.
  std::optional<int> Read(int n) {
    if (n > Remaining()) return std::nullopt;
    int value = 0;
    for (int i = 0; i < n; ++i, ++position_) {
      const int32_t word = hx_.codewords[static_cast<size_t>(position_ / 8)];
      value = value << 1 | ((word >> (7 - position_ % 8)) & 1);
    }
    return value;
  }

  bool Write(uint8_t byte) {
    if (hx_.length >= kHxTextCapacity) return false;
    hx_.text[static_cast<size_t>(hx_.length++)] = byte;
    return true;
  }
  // When only one byte still fits, the first stays written and the call fails; the segment readers
  // pass that failure on and the symbol is dropped.
  bool Write(hanxin::BytePair pair) { return Write(pair.first) && Write(pair.second); }
  // Only the length moves back, so the caller must have written at least count bytes; later writes
  // overwrite the old ones.
  void Unwrite(int count) { hx_.length -= count; }

 private:
  IntgHanXinContext& hx_;
  int bits_;
  int position_ = 0;
};

// Each group is written at once as three digits, leading zeros included, because only the end mark
// that follows tells how many digits of the last group count.
bool Numeric(DataReader& in) {
  std::optional<int> lastGroup;
  for (;;) {
    const auto value = in.Read(hanxin::kNumericBits);
    if (!value) return false;
    if (*value < hanxin::kNumericEnd) {
      lastGroup = *value;
      for (const int digit : {*value / 100, *value / 10 % 10, *value % 10}) {
        if (!in.Write(static_cast<uint8_t>('0' + digit))) return false;
      }
      continue;
    }
    if (!lastGroup) return false;  // an end with no group before it
    // The end values run upwards from kNumericEnd, which itself keeps one digit. With a last group
    // of 45, "045" has been written; the next end value keeps two, so the loop starts at i = 1 and
    // writes "45".
    const int kept = *value - hanxin::kNumericEnd + 1;
    in.Unwrite(3);
    constexpr std::array<int, 3> kPowers = {100, 10, 1};
    for (int i = 3 - kept; i < 3; ++i) {
      if (!in.Write(static_cast<uint8_t>('0' + *lastGroup / kPowers[static_cast<size_t>(i)] % 10))) return false;
    }
    return true;
  }
}

bool Text(DataReader& in) {
  bool second = false;  // every segment starts in the first sub-set
  for (;;) {
    const auto value = in.Read(hanxin::kTextBits);
    if (!value) return false;
    if (*value == hanxin::kTextEnd) return true;
    if (*value == hanxin::kTextToggle) {
      second = !second;
      continue;
    }
    if (!in.Write(second ? hanxin::TextTwoCharacter(*value) : hanxin::TextOneCharacter(*value))) return false;
  }
}

bool Binary(DataReader& in, bool dropFirstByte) {
  const auto count = in.Read(hanxin::kBinaryCountBits);
  // Checking the whole length here is what lets the loop below dereference each Read without a
  // test.
  if (!count || 8 * *count > in.Remaining()) return false;
  for (int i = 0; i < *count; ++i) {
    const int byte = *in.Read(8);
    // The byte is skipped only after it has been read, so the position still advances; a count of
    // 5 then writes 4 bytes.
    if (i == 0 && dropFirstByte) continue;
    if (!in.Write(static_cast<uint8_t>(byte))) return false;
  }
  return true;
}

// The mode chooses the starting region, and a switch mark flips it for the rest of this segment
// only.
bool Region(DataReader& in, bool second) {
  for (;;) {
    const auto value = in.Read(hanxin::kRegionBits);
    if (!value) return false;
    if (*value == hanxin::kRegionEnd) return true;
    if (*value == hanxin::kRegionSwitch) {
      second = !second;
      continue;
    }
    if (!in.Write(second ? hanxin::RegionTwoPair(*value) : hanxin::RegionOnePair(*value))) return false;
  }
}

bool DoubleByte(DataReader& in) {
  for (;;) {
    const auto value = in.Read(hanxin::kDoubleByteBits);
    if (!value) return false;
    if (*value == hanxin::kDoubleByteEnd) return true;
    if (!in.Write(hanxin::DoubleBytePair(*value))) return false;
  }
}

// Holds a single character and has no end mark, so the next mode indicator follows directly.
bool FourByte(DataReader& in) {
  const auto value = in.Read(hanxin::kFourByteBits);
  if (!value) return false;
  for (const uint8_t byte : hanxin::FourBytes(*value)) {
    if (!in.Write(byte)) return false;
  }
  return true;
}

// The designator's length is prefix coded: 0 selects the short form, 10 the medium and 11 the
// long. Its value is read only to move past it.
bool Eci(DataReader& in) {
  const auto marker = in.Read(1);
  if (!marker) return false;
  int bits = hanxin::kEciShortBits;
  if (*marker != 0) {
    const auto wide = in.Read(1);
    if (!wide) return false;
    bits = *wide != 0 ? hanxin::kEciLongBits : hanxin::kEciMediumBits;
  }
  return in.Read(bits).has_value();
}

}  // namespace

bool IntgHxDecodeData(IntgHanXinContext& hx) {
  constexpr std::array<uint8_t, 3> kPrefix = {']', 'h', '0'};
  hx.length = 0;
  DataReader in(hx);
  for (const uint8_t byte : kPrefix) in.Write(byte);
  const bool dropFirstByte = IntgEngineSettings().On(IntgSetting::HanXinDropFirstByte);
  // Fewer bits than a mode indicator end the text normally, and the same test makes the
  // dereference in the switch valid.
  while (in.Remaining() >= hanxin::kModeBits) {
    bool read = false;
    switch (static_cast<Mode>(*in.Read(hanxin::kModeBits))) {
      case Mode::Numeric:
        read = Numeric(in);
        break;
      case Mode::Text:
        read = Text(in);
        break;
      case Mode::Binary:
        read = Binary(in, dropFirstByte);
        break;
      case Mode::RegionOne:
        read = Region(in, false);
        break;
      case Mode::RegionTwo:
        read = Region(in, true);
        break;
      case Mode::DoubleByte:
        read = DoubleByte(in);
        break;
      case Mode::FourByte:
        read = FourByte(in);
        break;
      case Mode::Eci:
        read = Eci(in);
        break;
      default:
        return true;  // padding, or a mode this reader ends the text at
    }
    if (!read) return false;
  }
  return true;
}

}  // namespace kestro
