/*
 * Decodes a square module matrix of the older levels into text in one pass over a bit stream, each
 * stage leaving the reader where the next one starts. ReadStream fills the reader, ReadLevel
 * consumes the header, the convolutional decoder swaps the remaining bits for the decoded ones,
 * and ReadCharacters unpacks the characters into the context. The order is fixed, because the
 * reader's position is the only link between the stages. The CRC comes last and decides whether
 * the text stands.
 */
#include "decoders/integrated/matrix/datamatrix/ecc000.h"

#include <algorithm>

#include "decoders/symbology/datamatrix/legacy.h"

namespace kestro {
namespace {

namespace dm = datamatrix;

inline constexpr int kLargestFullTable = 31;  // above it, only odd data regions have a placement
inline constexpr int kMaxFormat = 5;
inline constexpr int kFormatBits = 5;
inline constexpr int kCrcBits = 16;
inline constexpr int kCountBits = 9;
inline constexpr int kHeaderMark = 7;  // the sum of the header's first two fields when a level follows
inline constexpr int kUnprotected = 14;
inline constexpr int kLevelBits = 12;

struct LevelHeader {
  uint32_t value;
  int level;
};
inline constexpr std::array<LevelHeader, 4> kLevelHeaders = {{{56, 50}, {455, 80}, {511, 100}, {3647, 140}}};

// Sizes without a placement must be refused here, before the table is asked for: 32, for example,
// is above the full range and even.
bool HasPlacement(int side) {
  return side >= dm::kLegacyMinSide && side <= dm::kLegacyMaxSide && (side <= kLargestFullTable || side % 2 == 1);
}

// The dark modules through the placement, then the master random stream taken off.
bool ReadStream(const IntgDmContext& ctx, IntgEccBitReader& reader) {
  const int side = ctx.cols;
  reader.bitCount = side * side;
  const int words = (reader.bitCount + 31) / 32;
  // The reader's fixed array sets the limit: side 47 gives 2209 bits and just fits 70 words, while
  // 49 would need 76.
  if (words > IntgEccBitReader::kWords) return false;
  const auto placement = dm::LegacyPlacement(side);
  for (int fromTop = 0; fromTop < side; ++fromTop) {
    for (int c = 0; c < side; ++c) {
      // Matrix rows count from the bottom but the placement from the top, hence the flipped row;
      // the table entry is the module's bit index in the stream.
      if (ctx.Dark(side - 1 - fromTop, c)) reader.Set(placement[static_cast<size_t>(fromTop * side + c)]);
    }
  }
  for (int w = 0; w < words; ++w) {
    uint32_t mask = 0;
    // The first byte lands in the top bits, matching the reader, whose bit 0 is the top bit of
    // word 0.
    for (int b = 0; b < 4; ++b) mask = mask << 8 | dm::kMasterRandomStream[static_cast<size_t>(4 * w + b)];
    reader.bits[static_cast<size_t>(w)] ^= mask;
  }
  return true;
}

// The level, or -1.
int ReadLevel(IntgEccBitReader& reader) {
  const uint32_t mark = reader.ReadMsbFirst(4) + reader.ReadMsbFirst(3);
  if (mark == kUnprotected) return 0;
  if (mark != kHeaderMark) return -1;
  const uint32_t value = reader.ReadMsbFirst(kLevelBits);
  const auto header = std::ranges::find(kLevelHeaders, value, &LevelHeader::value);
  return header == kLevelHeaders.end() ? -1 : header->level;
}

// The characters of one format after the prefix; false when they need more bits than remain or a value is too large.
bool ReadCharacters(IntgDmContext& ctx, IntgEccBitReader& reader, const dm::LegacyFormat& format, int count) {
  const int full = count / format.groupLength;
  const int rest = count % format.groupLength;
  const int needed = full * format.BitsFor(format.groupLength) + (rest != 0 ? format.BitsFor(rest) : 0);
  if (needed > reader.Left()) return false;
  for (int done = 0; done < count;) {
    const int length = std::min(format.groupLength, count - done);
    uint32_t value = reader.ReadLsbFirst(format.BitsFor(length));
    for (int i = 0; i < length; ++i, ++done) {
      const bool last = i == length - 1;
      // The last digit takes all that is left, so an oversized group shows up: in base 11, two
      // characters from 125 give 4, then 11, which is refused.
      const uint32_t digit = last ? value : value % static_cast<uint32_t>(format.base);
      if (digit >= static_cast<uint32_t>(format.base)) return false;
      value /= static_cast<uint32_t>(format.base);
      ctx.text[static_cast<size_t>(ctx.textLength++)] =
          format.characters.empty() ? static_cast<uint8_t>(digit) : static_cast<uint8_t>(format.characters[digit]);
    }
  }
  return true;
}

}  // namespace

bool IntgDecodeEcc000To140(IntgDmContext& ctx) {
  if (ctx.rows != ctx.cols || !HasPlacement(ctx.cols)) return false;
  IntgEccBitReader reader;
  if (!ReadStream(ctx, reader)) return false;
  const int level = ReadLevel(reader);
  if (level < 0 || IntgEccConvolutionalDecode(level, reader) == 0) return false;

  const uint32_t formatId = reader.ReadMsbFirst(kFormatBits);
  const uint32_t crc = reader.ReadLsbFirst(kCrcBits);
  const int count = static_cast<int>(reader.ReadLsbFirst(kCountBits));
  // Five bits can hold up to 31, so the format is checked before it indexes the table.
  if (formatId > kMaxFormat || reader.Left() < 0) return false;
  ctx.text[0] = ']';
  ctx.text[1] = 'd';
  ctx.text[2] = '0';
  ctx.textLength = 3;
  const bool read = ReadCharacters(ctx, reader, dm::kLegacyFormats[formatId], count);
  // The CRC covers the characters without the three-byte prefix, and is computed only once all of
  // them have been written.
  if (!read ||
      dm::LegacyCrc(static_cast<int>(formatId), ByteView(ctx.text.data() + 3, static_cast<size_t>(count))) != crc) {
    ctx.textLength = 0;
    return false;
  }
  ctx.needsDataStage = false;
  return true;
}

}  // namespace kestro
