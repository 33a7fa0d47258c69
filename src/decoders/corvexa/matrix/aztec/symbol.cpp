/*
 * Reads the meaning of sampled modules: first which way round the mode ring lies, then the mode
 * message in it, and last the codewords of the data layers. The layers can be read only after the
 * mode is known and the sampling has filled ctx.search.modules for its shape. Each error
 * correction leaves its counts in ctx.rs, so these describe the latest one tried.
 */
#include "decoders/corvexa/matrix/aztec/symbol.h"

#include <algorithm>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/matrix/aztec/message.h"
#include "decoders/corvexa/matrix/reed_solomon.h"

namespace kestro {
namespace {

// Packs module classes into codewords. One with a module outside the image becomes an erasure.
template <size_t kCapacity>
class WordCollector {
 public:
  // A negative start swallows the modules that do not fill a word: 104 bits in words of six leave
  // 2 over, so bits_ starts at -2 and the third module is the first to count.
  explicit WordCollector(int wordBits, int bitsToSkip = 0) : wordBits_(wordBits), bits_(-bitsToSkip) {}

  void Add(int moduleClass) {
    if (bits_++ < 0) return;
    word_ = word_ << 1 | (moduleClass & 1);
    erased_ |= moduleClass > 1;
    if (bits_ < wordBits_) return;
    // An erasure is written as a value just beyond the range of a word, 64 for six bits, so it
    // cannot be taken for data.
    words.Push(erased_ ? 1 << wordBits_ : word_);
    word_ = bits_ = 0;
    erased_ = false;
  }

  StaticVector<int, kCapacity> words;

 private:
  int wordBits_;
  int bits_;
  int word_ = 0;
  bool erased_ = false;
};

using ModeWords = StaticVector<int, aztec::kMostModeWords>;

// Counts from the symbol's own top left corner, backwards through the ring for a mirrored symbol.
// In a ring of 40 with topLeft 1 and sense -1, the module 3 after corner 2 is at 10 - 23 + 40 =
// 27. Adding the length keeps the index from going negative, also for a fromCorner of -1.
int ClassAt(const CvxAztecRing& ring, CvxAztecOrientation orientation, int corner, int fromCorner) {
  const int side = ring.Count() / 4;
  return ring[(orientation.topLeft * side + orientation.sense * (corner * side + fromCorner) + ring.Count()) %
              ring.Count()];
}

ModeWords ReadModeWords(const CvxAztecRing& ring, CvxAztecOrientation orientation, bool compact) {
  WordCollector<ModeWords::capacity()> collector(aztec::kModeWordBits);
  for (int corner = 0; corner < 4; ++corner) {
    for (int along = 0; along < ring.Count() / 4; ++along) {
      if (aztec::IsModeBit(compact, along)) collector.Add(ClassAt(ring, orientation, corner, along));
    }
  }
  return collector.words;
}

// Corrects its own copy of the words, so the caller can try them again after a failure. The first
// word is the highest: 3 and 9 give 57.
std::optional<int> CorrectModeMessage(CorvexaContext& ctx, ModeWords words, int dataWords) {
  // Five or six words of four bits tell a symbol from noise no better than one time in some thousands once
  // corrected; the data layers that the message describes are judged by their own check words.
  constexpr double kJudgedByTheLayers = 1;
  ctx.rs.safetyMargin = 100;
  if (!CvxRsDecodeBlock(ctx, kGf16, words, dataWords, {}, kJudgedByTheLayers)) return std::nullopt;
  int message = 0;
  for (int i = 0; i < dataWords; ++i) message = message << aztec::kModeWordBits | words[i];
  return message;
}

// In symbols too small to need the count's highest bit, that bit marks a reader-initialisation symbol.
CvxAztecMode ParseModeMessage(int message, bool compact) {
  const aztec::ModeMessage format = aztec::ModeMessageOf(compact);
  const int highestBit = 1 << (format.countBits - 1);
  // Both numbers are stored less one: with six count bits, 73 means two layers and ten data words.
  // In a single layer marked for programming, 36 loses the mark of 32 and means five data words.
  const int count = message & ((1 << format.countBits) - 1);
  const int layers = (message >> format.countBits) + 1;
  const bool programming = (count & highestBit) != 0 && layers <= format.mostProgrammingLayers;
  return {
      .shape = {compact, layers}, .dataWords = count - (programming ? highestBit : 0) + 1, .programming = programming};
}

bool DecodeLayers(CorvexaContext& ctx, const CvxAztecMode& mode) {
  constexpr int kTrustedCheckWords = 3;
  const aztec::Shape shape = mode.shape;
  // The mode message can claim as many data words as the layers hold, or more; this also keeps the
  // split of the words below in range.
  if (mode.CheckWords() <= 0) return false;
  ctx.FeedTheDog();
  WordCollector<aztec::kMaxCodewords> collector(shape.WordBits(), shape.Bits() % shape.WordBits());
  aztec::ForEachDataModule(shape, [&](aztec::Module module) {
    const CvxPoint cell = CvxAztecGridCell(module);
    collector.Add(ctx.search.modules.Get(cell.x, cell.y));
  });
  const std::span<int> words = collector.words;
  // Bit stuffing keeps data words from being all zeros or all ones, so one that is must be
  // damaged, and its place is known.
  if (!CvxRsDecodeBlock(ctx, shape.Field(), words, mode.dataWords, {.zeroOnesAreErasures = true})) return false;
  CvxAztecDecodeData(words.first(mode.dataWords), shape.WordBits(), ctx.result);
  // Few check words make a chance reading likelier: one gives a level of 4, two give 2, and three
  // or more give 0.
  ctx.result.voteLevel = 2 * std::max(kTrustedCheckWords - mode.CheckWords(), 0);
  return true;
}

}  // namespace

// Compares three modules around each corner, the last of the side before it and the first two of
// its own, with the expected marks. Plain orientations are tried before mirrored ones, and the
// first with few enough errors is taken.
std::optional<CvxAztecOrientation> CvxAztecOrient(const CvxAztecRing& ring) {
  constexpr int kMostErrors = 2;  // any two orientations differ in more than twice as many modules
  for (const int sense : {1, -1}) {
    for (int topLeft = 0; topLeft < 4; ++topLeft) {
      CvxAztecOrientation orientation{topLeft, sense};
      for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i < 3; ++i) {
          orientation.errors += ClassAt(ring, orientation, corner, i - 1) != aztec::kOrientationMarks[corner][i];
        }
      }
      if (orientation.errors <= kMostErrors) return orientation;
    }
  }
  return std::nullopt;
}

std::optional<CvxAztecMode> CvxAztecReadMode(CorvexaContext& ctx, const CvxAztecRing& ring,
                                             CvxAztecOrientation orientation) {
  // The ring holds twice its radius in modules on each side, so its length alone tells the two
  // kinds apart.
  const bool compact = ring.Count() == 8 * aztec::Shape{.compact = true}.ModeRadius();
  const bool enabled = ctx.menu.On(MenuTag::AztecOn);
  const int dataWords = aztec::ModeMessageOf(compact).dataWords;
  ModeWords words = ReadModeWords(ring, orientation, compact);

  if (const auto message = CorrectModeMessage(ctx, words, dataWords)) {
    CvxAztecMode mode = ParseModeMessage(*message, compact);
    mode.errors = ctx.rs.located;
    // A programming symbol is accepted even while Aztec is switched off. A mode message that was
    // corrected but is not wanted ends the search here, without a try as a rune.
    return enabled || mode.programming ? std::optional(mode) : std::nullopt;
  }
  if (!compact || !enabled || !ctx.menu.On(MenuTag::AztecRunes)) return std::nullopt;
  // A rune has the ring of a compact symbol with a mask over each word, so it is tried only after
  // the plain words have failed.
  for (int& word : words) word ^= aztec::kRuneMask;
  const auto rune = CorrectModeMessage(ctx, words, dataWords);
  if (!rune) return std::nullopt;
  return CvxAztecMode{.shape = {.compact = true}, .runeValue = *rune, .errors = ctx.rs.located};
}

bool CvxAztecReadLayers(CorvexaContext& ctx, const CvxAztecMode& mode) {
  MxResult& result = ctx.result;
  if (mode.IsRune()) {
    CvxAztecDecodeRune(mode.runeValue, result);
  } else if (!DecodeLayers(ctx, mode)) {
    return false;
  }
  // The length limits do not apply to a programming symbol. A message they reject stays in the
  // result, but its state says that nothing was read.
  const bool accepted = mode.programming || ctx.menu.Allows(result.Length(), MenuTag::AztecMin, MenuTag::AztecMax);
  result.state = accepted ? CvxState::Read : CvxState::Nothing;
  result.menuFlag = mode.programming;
  ctx.linear.widthPenalty = 0;
  return accepted;
}

}  // namespace kestro
