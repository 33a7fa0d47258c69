/*
 * Turns the modules of a symbol into corrected data codewords. A walk in the symbol's placement
 * order feeds a Collector, which removes the mask and packs bits into words. ReadModel2 then sorts
 * interleaved words into blocks, while the other readers already have them in that order. Correct
 * repairs the blocks and hands back the data part alone.
 */
#include <vector>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/matrix/qr/modules.h"
#include "decoders/symbology/qr/placement.h"

namespace kestro::qr {
namespace {

using Words = std::vector<int>;

// Unmasks the modules that a walk visits and packs them into codewords.
class Collector {
 public:
  // Keeps a reference to the module source, which must outlive the collector.
  Collector(const ModuleSource& modules, int mask) : modules_(modules), mask_(mask) {}

  void Take(int x, int y) {
    const int moduleClass = modules_(x, y);
    // One unreadable module spoils its whole codeword, so the bit stored for it does not matter.
    unreadable_ |= moduleClass > 1;
    Put((moduleClass == 1) != MaskInverts(mask_, x, y));
  }

  void Put(bool bit) {
    constexpr int kErasure = 256;
    word_ = word_ << 1 | bit;
    // Bits that do not fill a last word never reach the list.
    if (++bits_ % 8 != 0) return;
    // 256 lies above the byte values, so an erasure cannot be confused with a word that was read.
    // The exchange clears the mark for the next word.
    words.push_back(std::exchange(unreadable_, false) ? kErasure : word_);
    word_ = 0;
  }

  int Bits() const { return bits_; }

  Words words;

 private:
  const ModuleSource& modules_;
  int mask_;
  int bits_ = 0;
  int word_ = 0;
  bool unreadable_ = false;
};

Words ReadModel1(const ModuleSource& modules, int version, int mask) {
  Collector collector(modules, mask);
  WalkModel1(version, [&](int x, int y) {
    // These modules are visited but not read. Zeros take their place and keep the later words
    // aligned; DecodeMessage skips the same number of bits.
    if (collector.Bits() < kModel1LeadingBits) {
      collector.Put(false);
    } else {
      collector.Take(x, y);
    }
  });
  return std::move(collector.words);
}

// In the order of Model 1: the data block by block, then the check words block by block.
Words ReadModel2(const ModuleSource& modules, int version, int mask, const BlockLayout& layout) {
  Collector collector(modules, mask);
  WalkModel2(version, [&](int x, int y) { collector.Take(x, y); });
  Words words(layout.dataWords + layout.CheckWords());
  for (int block = 0; block < layout.blocks; ++block) {
    for (int word = 0; word < layout.DataWordsOf(block); ++word) {
      // The left side counts through the blocks one after another, the right side through the
      // order of the walk.
      words[layout.DataStartOf(block) + word] = collector.words[layout.InterleavedData(block, word)];
    }
    for (int word = 0; word < layout.checksPerBlock; ++word) {
      words[layout.CheckStartOf(block) + word] = collector.words[layout.InterleavedCheck(block, word)];
    }
  }
  return words;
}

std::optional<Bytes> Correct(CorvexaContext& ctx, Words words, const BlockLayout& layout) {
  ctx.rs = {.safetyMargin = 100};
  for (int index = 0; index < layout.blocks; ++index) {
    const CvxRsBlock block{.dataWords = layout.DataWordsOf(index),
                           .checkWords = layout.checksPerBlock,
                           .first = layout.DataStartOf(index),
                           .firstCheck = layout.CheckStartOf(index)};
    // One block beyond repair rejects the symbol, so no uncorrected erasure gets to the narrowing
    // to bytes below.
    if (!CvxRsDecodeBinary(ctx, kGf256Qr, words, block, {.firstRoot = 0})) return std::nullopt;
  }
  return Bytes(words.begin(), words.begin() + layout.dataWords);
}

}  // namespace

std::optional<Bytes> ReadData(CorvexaContext& ctx, const ModuleSource& modules, int version, const Format& format) {
  const auto layout = BlocksOf(format.model, version, format.level);
  if (!layout) return std::nullopt;
  if (format.model == Model::One) return Correct(ctx, ReadModel1(modules, version, format.mask), *layout);
  return Correct(ctx, ReadModel2(modules, version, format.mask, *layout), *layout);
}

std::optional<Bytes> ReadMicroData(CorvexaContext& ctx, const ModuleSource& modules, int microFormat) {
  const MicroSymbol& symbol = SymbolOfMicroFormat(microFormat);
  Collector collector(modules, MaskOfMicroFormat(microFormat));
  WalkMicro(symbol.Size(), [&](int x, int y) {
    collector.Take(x, y);
    // Data may end within a byte, but check words start on a new one. With 20 data bits, four
    // zeros complete the third word. The count moves on from there, so this happens once.
    if (collector.Bits() != symbol.dataBits) return;
    while (collector.Bits() % 8 != 0) collector.Put(false);
  });
  return Correct(ctx, std::move(collector.words), {1, symbol.DataWords(), symbol.checkWords});
}

}  // namespace kestro::qr
