#include "decoders/corvexa/matrix/datamatrix/symbol.h"

#include "decoders/corvexa/core/pixels.h"
#include "decoders/corvexa/matrix/datamatrix/legacy.h"
#include "decoders/corvexa/matrix/datamatrix/message.h"
#include "decoders/symbology/datamatrix/placement.h"

namespace kestro {
namespace {

using datamatrix::Size;
using Codewords = StaticVector<int, datamatrix::kMaxCodewords>;

// A mirrored symbol is found with its two solid sides exchanged.
Codewords CvxDmPlaceCodewords(const CvxModuleGrid& modules, const Size& size, bool mirrored) {
  constexpr int kErasure = 0x100;
  Codewords words;
  datamatrix::ForEachCodeword(size, [&](const datamatrix::CodewordModules& places) {
    int word = 0;
    bool unknown = false;
    for (const auto [x, y] : places) {
      const int module = mirrored ? modules.Get(size.rows - 1 - y, size.columns - 1 - x) : modules.Get(x, y);
      word = word << 1 | (module == 1);
      unknown |= module == kCvxOutside;
    }
    words.Push(unknown ? word + kErasure : word);
  });
  return words;
}

// The check words of block 0 come `skew` places after the end of the data.
bool CorrectBlocks(CorvexaContext& ctx, Codewords& words, const Size& size, int skew) {
  ctx.rs.safetyMargin = 100;
  for (int block = 0; block < size.blocks; ++block) {
    const CvxRsBlock layout{.dataWords = size.DataWordsOf(block),
                            .checkWords = size.CheckWordsPerBlock(),
                            .first = block,
                            .stride = size.blocks,
                            .firstCheck = size.dataWords + (block + skew) % size.blocks};
    if (!CvxRsDecodeBinary(ctx, kGf256, words, layout)) return false;
  }
  return true;
}

// In the largest size the last round of data words is short. Printers differ on whether the check words complete it.
std::optional<Codewords> ReadCodewords(CorvexaContext& ctx, const Size& size, bool mirrored) {
  const Codewords placed = CvxDmPlaceCodewords(ctx.search.modules, size, mirrored);
  if (Codewords words = placed; CorrectBlocks(ctx, words, size, 0)) return words;
  const int shortRound = size.dataWords % size.blocks;
  if (shortRound == 0) return std::nullopt;
  if (Codewords words = placed; CorrectBlocks(ctx, words, size, size.blocks - shortRound)) return words;
  return std::nullopt;
}

std::optional<CvxDmSymbol> DecodeEcc200(CorvexaContext& ctx, const Size& size) {
  ctx.search.stop = true;  // it is a symbol, read or not: the next frame is a better use of the time
  auto words = ReadCodewords(ctx, size, false);
  const bool mirrored = !words && size.columns == size.rows;
  if (mirrored) words = ReadCodewords(ctx, size, true);
  if (!words) return std::nullopt;
  ctx.FeedTheDog();
  if (!CvxDmDecodeData(std::span(*words).first(size.dataWords), ctx.result)) return std::nullopt;
  return CvxDmEcc200Symbol{size, mirrored};
}

bool HasAllowedLength(CorvexaContext& ctx) {
  if (ctx.menu.Allows(ctx.result.Length(), MenuTag::DataMatrixMin, MenuTag::DataMatrixMax)) return true;
  ctx.result.state = CvxState::Nothing;
  return false;
}

}  // namespace

std::optional<CvxDmSymbol> CvxDataMatrixDecode(CorvexaContext& ctx, int columns, int rows) {
  ctx.result.state = CvxState::Nothing;
  const Size* const size = datamatrix::FindSize(columns, rows);
  if (size != nullptr && ctx.menu[MenuTag::DataMatrixOn] == 1 && !ctx.Stopped()) {
    if (const auto symbol = DecodeEcc200(ctx, *size); symbol && HasAllowedLength(ctx)) return symbol;
  }
  if (columns == rows && !ctx.Stopped()) {
    if (const auto symbol = CvxDmDecodeLegacy(ctx, rows); symbol && HasAllowedLength(ctx)) return *symbol;
  }
  return std::nullopt;
}

}  // namespace kestro
