// What a forger controls behind valid error correction: the codewords of a series of 2D symbols, which one engine
// turns into messages, joins and delivers.
#include <vector>

#include "decoders/corvexa/core/commit.h"
#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/matrix/aztec/message.h"
#include "decoders/corvexa/matrix/datamatrix/legacy.h"
#include "decoders/corvexa/matrix/datamatrix/message.h"
#include "decoders/corvexa/matrix/gridmatrix/message.h"
#include "decoders/corvexa/matrix/maxicode/message.h"
#include "decoders/corvexa/matrix/qr/data.h"
#include "decoders/corvexa/stacked/pdf417/compaction.h"
#include "decoders/corvexa/stacked/pdf417/composite_data.h"
#include "decoders/symbology/gs1/expanded_message.h"
#include "fuzz/decoders/engine_settings.h"

namespace kestro {
namespace {

// Short symbols leave input for the next one of a set. Long ones repeat a motif, which fills the message buffers.
template <typename ChooseWord>
std::vector<int> ChooseWords(Choices& choices, int most, ChooseWord chooseWord) {
  // Caps the input that one symbol uses up. Greater lengths come from repetition, which costs only
  // two more choices.
  constexpr int kLongestMotif = 48;
  std::vector<int> words(choices.Between(1, std::min(most, kLongestMotif)));
  std::ranges::generate(words, chooseWord);
  if (!choices.OneIn(8)) return words;
  // No more than the words there are, so the index below never goes under 0. Words a b c with
  // period 2 grow to a b c b c b c.
  const int period = choices.Between(1, static_cast<int>(words.size()));
  // May be less than the motif already has, in which case the words stay as they are.
  const size_t length = choices.Between(1, most);
  while (words.size() < length) words.push_back(words[words.size() - period]);
  return words;
}

// The bound is exclusive: 8 bits give 0 to 255, which is why ChooseBytes can narrow the words
// without loss.
std::vector<int> ChooseWordsOfWidth(Choices& choices, int most, int bits) {
  return ChooseWords(choices, most, [&] { return choices.Below(1 << bits); });
}

Bytes ChooseBytes(Choices& choices, int most) {
  const std::vector<int> words = ChooseWordsOfWidth(choices, most, 8);
  return Bytes(words.begin(), words.end());
}

// For decoders that expect an exact count. ChooseBytes returns at most count bytes, so the resize
// only ever appends zeros. The count must be at least 1, since ChooseWords draws a length from 1
// upwards.
Bytes ChoosePaddedBytes(Choices& choices, int count) {
  Bytes bytes = ChooseBytes(choices, count);
  bytes.resize(count);
  return bytes;
}

void Qr(CorvexaContext& ctx, Choices& choices) {
  const qr::Model model = choices.OneIn(4) ? qr::Model::One : qr::Model::Two;
  const int version = choices.Between(1, qr::kMaxVersion);
  // Some combinations of model, version and level may have no layout. They are skipped, and the
  // result then stays at Nothing.
  if (const auto layout = BlocksOf(model, version, static_cast<qr::Level>(choices.Below(4)))) {
    DecodeMessage(ctx, ChoosePaddedBytes(choices, layout->dataWords), model, version);
  }
}

void MicroQr(CorvexaContext& ctx, Choices& choices) {
  const qr::MicroSymbol& symbol = choices.Among(qr::kMicroSymbols);
  DecodeMicroMessage(ctx, ChoosePaddedBytes(choices, symbol.DataWords()), symbol);
}

void DataMatrix(CorvexaContext& ctx, Choices& choices) {
  constexpr int kMostWords = 1558;
  CvxDmDecodeData(ChooseWordsOfWidth(choices, kMostWords, 8), ctx.result);
}

void LegacyDataMatrix(CorvexaContext& ctx, Choices& choices) {
  const int size = choices.Between(8, 50);
  const Bytes pattern = ChooseBytes(choices, size * size / 8);
  BitReader modules(pattern);
  // Fills the grid row by row: with size 10, bit 23 goes to column 3 of row 2.
  for (int i = 0; i < size * size; ++i) ctx.search.modules.Set(i % size, i / size, modules.ReadBit());
  CvxDmDecodeLegacy(ctx, size);
}

void Aztec(CorvexaContext& ctx, Choices& choices) {
  constexpr int kMostWords = 1661;
  // Gives 6, 8, 10 or 12 bits. The decoder gets the same width, so that it splits the words as
  // they were drawn.
  const int wordBits = 2 * choices.Between(3, 6);
  CvxAztecDecodeData(ChooseWordsOfWidth(choices, kMostWords, wordBits), wordBits, ctx.result);
}

void MaxiCode(CorvexaContext& ctx, Choices& choices) {
  CvxMaxiCodewords words;
  // Fills the whole fixed-size set. The mode is then read from the words themselves, and a set
  // without a valid one is dropped.
  std::ranges::generate(words, [&] { return choices.Below(64); });
  if (const auto mode = CvxMaxiMode::Of(words)) CvxMaxiDecodeMessage(words, *mode, ctx.result);
}

void GridMatrix(CorvexaContext& ctx, Choices& choices) {
  constexpr int kMostWords = 1313;
  CvxGmDecodeData(ChooseWordsOfWidth(choices, kMostWords, 7), ctx.result);
}

// MicroPDF417 differs only in the mode that it begins in.
void Pdf417(CorvexaContext& ctx, Choices& choices) {
  using cvx_pdf417::Mode;
  constexpr int kMostWords = 925;
  const Mode mode = choices.OneIn(2) ? Mode::Lower : Mode::Alpha;
  // In PDF417, codewords below 900 carry data and those from 900 to 928 switch modes or control
  // the symbol. An even draw over 929 values would give a control word only about once in 32,
  // instead of once in 4.
  const auto controlOrData = [&] { return choices.OneIn(4) ? choices.Between(900, 928) : choices.Below(900); };
  CvxPdf417DecodeData(ctx, ChooseWords(choices, kMostWords, controlOrData), mode);
}

void Composite(CorvexaContext& ctx, Choices& choices) {
  constexpr int kMostBytes = 1108;
  // The temporary bytes live until the call has returned, so the reader may refer to them
  // throughout.
  cvx_pdf417::CvxPdf417DecodeCompositeData(ctx, BitReader(ChooseBytes(choices, kMostBytes)));
}

void DataBarExpanded(CorvexaContext& ctx, Choices& choices) {
  const int bitCount = databar::kExpandedCharacterBits * choices.Between(1, databar::kMaxExpandedDataCharacters);
  // Rounds up to whole bytes: 20 bits need (20 + 7) / 8 = 3.
  const Bytes data = ChoosePaddedBytes(choices, (bitCount + 7) / 8);
  // The exact bit count tells the reader where the data ends, as the last byte may hold up to 7
  // spare bits.
  BitReader bits(data, bitCount);
  const auto header = databar::DecodeExpandedHeader(bits, ctx.result.message);
  gs1::FieldState field;
  // Goes on with the same reader, at the bit where the header stopped, and adds to the same
  // message. Headers without a general-purpose field end here.
  if (header && header->generalPurpose) gs1::DecodeField(bits, field, ctx.result.message);
}

// Any text that a linear reader could hand to the append store, to meet the 2D symbols there.
void LinearPartner(CorvexaContext& ctx, Choices& choices) {
  // The same letter appears with different append kinds, so the store meets a partner that fits
  // and one that doesn't.
  constexpr std::pair<char, CvxAppend> kKinds[] = {{'I', CvxAppend::CompositeLinear}, {'d', CvxAppend::CompositeLinear},
                                                   {'b', CvxAppend::Tlc39Linear},     {'j', CvxAppend::Continued},
                                                   {'q', CvxAppend::Structured},      {'c', CvxAppend::CouponUpc},
                                                   {'I', CvxAppend::CouponCode128},   {'j', CvxAppend::None}};
  const auto [letter, append] = choices.Among(kKinds);
  ctx.result.message.Put(ChooseBytes(choices, 80));
  // Comes after the text is in place, and marks the result so that ReadSeries commits it like that
  // of a 2D reader.
  ctx.result.MarkRead(static_cast<CvxLetter>(letter), {'C', '0'}, append);
}

// One context serves the whole series. Only the result is cleared between symbols, so parts held
// for joining can meet later ones.
void ReadSeries(Choices choices) {
  constexpr void (*kReaders[])(CorvexaContext&, Choices&) = {Qr,        MicroQr,         DataMatrix,   LegacyDataMatrix,
                                                             Aztec,     MaxiCode,        GridMatrix,   Pdf417,
                                                             Composite, DataBarExpanded, LinearPartner};
  constexpr int kImageSide = 64;
  // Must outlive the context, whose timer callback changes it. Each query moves the clock on by 30
  // ms, so time-outs can expire without real waiting.
  uint32_t nowMs = 0;
  const CvxHandle ctx = CvxCreate(kImageSide, kImageSide);
  CvxSetCallbacks(*ctx, {.processResult = [](const CvxDecodeResult& segment) { Consume(segment.message); },
                         .milliSecondTimer = [&] { return nowMs += 30; }});
  ChooseCorvexaSettings(*ctx, choices);
  while (choices.Any()) {
    ctx->result.Reset();
    // A reader that refuses its words leaves this state, and the check below then commits nothing.
    ctx->result.state = CvxState::Nothing;
    choices.Among(kReaders)(*ctx, choices);
    if (ctx->result.Is(CvxState::Read)) CvxCommitResult(*ctx);
  }
}

}  // namespace
}  // namespace kestro

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestro::ReadSeries(kestro::Choices({data, size}));
  return 0;
}
