/*
 * Turns the sampled modules of an older-level symbol into a message in three stages: the modules
 * become a bit stream, a header read from its front selects the level, and the rest is read as the
 * message, either directly or after Fano decoding. One BitReader passes through all stages, so the
 * header must be consumed exactly before the payload is touched.
 */
#include "decoders/corvexa/matrix/datamatrix/legacy.h"

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/matrix/datamatrix/fano.h"

namespace kestro {
namespace {

using namespace datamatrix;

bool IsLegacySize(int size) {
  constexpr int kLargestEvenSize = 32;
  const int side = size - 2;
  return side >= kLegacyMinSide && side <= kLegacyMaxSide && (size % 2 == 1 || size <= kLargestEvenSize);
}

// Starting from the random stream and flipping a bit for each nonzero module is an XOR that
// unmasks the data. The 1 added to both coordinates steps over the border: with side 7, place 9 is
// column 3, row 2.
CvxDmBits ReadStream(const CvxModuleGrid& modules, int side) {
  CvxDmBits stream{kMasterRandomStream, side * side};
  for (int place = 0; const int bit : LegacyPlacement(side)) {
    if (modules.Get(1 + place % side, 1 + place / side) != 0) stream.Flip(bit);
    ++place;
  }
  return stream;
}

// Each header bit is the majority of three stream bits. Bits already read are kept from level to
// level, so kLegacyLevels must be ordered by growing headerBits.
const LegacyLevel* ReadHeader(BitReader& stream) {
  stream.Skip(1);
  uint32_t header = 0;
  for (int bits = 0; const LegacyLevel& level : kLegacyLevels) {
    for (; bits < level.headerBits; ++bits) header = header << 1 | (std::popcount(stream.Read(3)) >= 2);
    if (header == level.header) return &level;
  }
  return nullptr;
}

uint32_t ReadLowBitFirst(BitReader& data, int width) { return ReverseBits(data.Read(width), width); }

// A group is one number whose lowest digit is the first character: in base 10, 321 gives 1, 2, 3.
void ReadCharacters(BitReader& data, const LegacyFormat& format, int count, TextWriter& message) {
  for (; count > 0; count -= format.groupLength) {
    const int length = std::min(count, format.groupLength);
    uint32_t group = ReadLowBitFirst(data, format.BitsFor(length));
    for (int place = 0; place < length; ++place, group /= format.base) {
      const uint32_t digit = group % format.base;
      message.Put(static_cast<uint8_t>(format.characters.empty() ? digit : format.characters[digit]));
    }
  }
}

std::optional<CvxDmLegacySymbol> ReadMessage(BitReader data, int level, MxResult& result) {
  const uint32_t formatId = data.Read(5);
  const uint32_t crc = ReadLowBitFirst(data, 16);
  const int length = static_cast<int>(ReadLowBitFirst(data, 9));
  if (formatId >= kLegacyFormats.size() || length == 0) return std::nullopt;

  result.Reset();
  ReadCharacters(data, kLegacyFormats[formatId], length, result.message);
  // The checksum covers the written characters, so they go into the result first and are cleared
  // again on a mismatch.
  if (data.Overrun() || crc != LegacyCrc(static_cast<int>(formatId), result.message.Written())) {
    result.Reset();
    return std::nullopt;
  }
  result.MarkRead(CvxLetter::DataMatrix, {'d', '0'});
  result.menuFlag = false;
  return CvxDmLegacySymbol{level, kLegacyFormats[formatId].base};
}

}  // namespace

std::optional<CvxDmLegacySymbol> CvxDmDecodeLegacy(CorvexaContext& ctx, int size) {
  if (!IsLegacySize(size)) return std::nullopt;
  const CvxDmBits bits = ReadStream(ctx.search.modules, size - 2);
  BitReader stream = bits.Reader();
  const LegacyLevel* const level = ReadHeader(stream);
  if (level == nullptr) return std::nullopt;
  if (level->code == nullptr) return ReadMessage(stream, level->number, ctx.result);
  const auto data = CvxDmFanoDecode(ctx, *level, stream);
  return data ? ReadMessage(data->Reader(), level->number, ctx.result) : std::nullopt;
}

}  // namespace kestro
