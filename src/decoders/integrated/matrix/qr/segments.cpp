/*
 * Turns the codewords read from a QR Code symbol into text, in two steps that share one
 * IntgQrWork. First a corrector for the symbol's model gathers the Reed-Solomon blocks, corrects
 * them and packs their data words into work.data. Then a loop reads a four-bit mode at a time from
 * that data and hands over to the reader for the mode, which advances work.bitPosition and appends
 * to work.text. The readers check the bits left before they read, since the bit reader does not
 * refuse. A reader that answers false ends the loop, and the text is then replaced by a report or
 * emptied.
 */
#include "decoders/integrated/matrix/qr/segments.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "decoders/integrated/core/math/arrays.h"
#include "decoders/integrated/core/math/numeric.h"
#include "decoders/integrated/core/math/reed_solomon.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/matrix/qr/stages.h"
#include "decoders/symbology/qr/structure.h"

namespace kestro {

// Errors a block can correct: half its check words, less where the standard keeps words against misdecoding.
int IntgQrCorrectableErrors(int version, qr::Level level, int checkWords) {
  // Halving would give one error too many here: version 1-L has 7 check words, and 7 / 2 is 3, not
  // 2.
  if (version == 1 && level == qr::Level::L) return 2;
  if ((version == 1 && level == qr::Level::M) || (version == 2 && level == qr::Level::L)) return 4;
  return checkWords / 2;
}

// The Reed-Solomon decoder takes the words in the opposite order, so the block is turned round for
// it and turned back before the outcome is looked at; the caller thus gets symbol order in either
// case. A result above `correctable` is refused even though the decoder found one, because it may
// be a misdecoding.
std::optional<int> IntgQrCorrectBlock(std::span<int32_t> block, int checkWords, int correctable) {
  IntgArrayReverse(block.data(), static_cast<int>(block.size()));
  const IntgRsOutcome outcome = IntgRsDecode(IntgGetGaloisField(IntgFieldId::Qr), block, checkWords);
  IntgArrayReverse(block.data(), static_cast<int>(block.size()));
  if (outcome.status < 0 || outcome.status > correctable) return std::nullopt;
  return outcome.status;
}

namespace {

// A character's index is its value in the symbol: 10 is 'A', 36 the space and 44 ':'. The order
// must not change, and the array's size is the bound against which values are checked.
constexpr std::array<uint8_t, 45> kAlphanumeric = {
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M',
    'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', ' ', '$', '%', '*', '+', '-', '.', '/', ':'};
// Written for a single '%' once an FNC1 mode has been read.
constexpr uint8_t kGroupSeparator = 0x1D;
constexpr uint8_t kBackslash = '\\';
constexpr char kMisencoded[] = "MISENCODED SYMBOL";
constexpr int kMisencodedBit = 14;  // of the misencoded-report word

// ISO/IEC 18004, table 2. Model 1 has the same four-bit modes.
enum class Mode : uint32_t {
  Terminator = 0,
  Numeric = 1,
  Alphanumeric = 2,
  StructuredAppend = 3,
  Byte = 4,
  Fnc1First = 5,
  Eci = 7,
  Kanji = 8,
  Fnc1Second = 9,
  Hanzi = 13,
  EciMarker = 14,     // an ECI that the text shows as a marker and an escape
  HiddenMarker = 15,  // a marker whose designator is only consumed
};
constexpr int kModeBits = 4;

// The count lengths of versions 1-9, 10-26 and 27-40.
struct CountBits {
  int numeric;
  int alphanumeric;
  int byte;
  int kanji;
};
// One row for each version range, picked by CountBitsOf; the Hanzi segments use the Kanji column
// too.
constexpr std::array<CountBits, 3> kCountBits{{{10, 9, 8, 8}, {12, 11, 16, 10}, {14, 13, 16, 12}}};

const CountBits& CountBitsOf(int version) { return kCountBits[version <= 9 ? 0 : version <= 26 ? 1 : 2]; }

// The format's level bits name the levels in this order.
constexpr std::array<qr::Level, 4> kLevelOfFormat{qr::Level::M, qr::Level::L, qr::Level::H, qr::Level::Q};

// The + 1 keeps a block at its limit above zero: with 4 correctable errors, none gives 100 and
// four give 100 - 400 / 5 = 20.
int QualityOf(int corrections, int correctable) { return 100 - 100 * corrections / (correctable + 1); }

// Blocks are interleaved in the symbol, so the layout supplies the position of each word; a block
// is assembled as data words followed by check words. The data words are then appended block after
// block, which restores the order of the bit stream. The first block that fails ends the work,
// with work.dataBits not yet set.
bool CorrectModel2(IntgQrWork& work) {
  const qr::Level level = kLevelOfFormat[work.level[2]];
  const auto layout = qr::BlocksOf(qr::Model::Two, work.version, level);
  if (!layout) return false;
  const int correctable = IntgQrCorrectableErrors(work.version, level, layout->checksPerBlock);
  if (work.codewordCount < layout->dataWords + layout->CheckWords()) return false;
  std::array<int32_t, 256> block{};
  int dataBytes = 0;
  for (int b = 0; b < layout->blocks; ++b) {
    const int k = layout->DataWordsOf(b);
    const int n = k + layout->checksPerBlock;
    for (int j = 0; j < k; ++j) block[j] = work.codewords[layout->InterleavedData(b, j)];
    for (int j = 0; j < layout->checksPerBlock; ++j) block[k + j] = work.codewords[layout->InterleavedCheck(b, j)];
    const auto corrections = IntgQrCorrectBlock(std::span(block).first(n), layout->checksPerBlock, correctable);
    if (!corrections) return false;
    // The worst block decides the quality of the symbol.
    work.details.quality = std::min(work.details.quality, QualityOf(*corrections, correctable));
    for (int j = 0; j < k; ++j) work.data[dataBytes++] = static_cast<uint8_t>(block[j]);
  }
  work.data[dataBytes] = 0;
  work.dataBits = 8 * dataBytes;
  return true;
}

// Blocks are not interleaved here: the data words of all blocks come first, one block after
// another, then the check words in the same order. With k = 19, n = 26 and two blocks, the check
// words start at 38 and those of the second block at 45.
bool CorrectModel1(IntgQrWork& work) {
  const qr::Level level = kLevelOfFormat[work.level[1]];
  const auto layout = qr::BlocksOf(qr::Model::One, work.version, level);
  if (!layout) return false;
  const int k = layout->dataWords / layout->blocks;
  const int n = k + layout->checksPerBlock;
  // The count follows from the codewords actually read, not from layout->blocks; words left over
  // after the last whole block are ignored.
  const int blocks = work.codewordCount / n;
  if (blocks < 1) return false;
  const int correctable = IntgQrCorrectableErrors(work.version, level, layout->checksPerBlock);
  std::array<int32_t, 256> block{};
  int dataBytes = 0;
  for (int b = 0; b < blocks; ++b) {
    for (int j = 0; j < k; ++j) block[j] = work.codewords[k * b + j];
    for (int j = 0; j < n - k; ++j) block[k + j] = work.codewords[k * blocks + (n - k) * b + j];
    const auto corrections = IntgQrCorrectBlock(std::span(block).first(n), n - k, correctable);
    if (!corrections) return false;
    work.details.quality = std::min(work.details.quality, QualityOf(*corrections, correctable));
    for (int j = 0; j < k; ++j) work.data[dataBytes++] = static_cast<uint8_t>(block[j]);
  }
  work.data[dataBytes] = 0;
  work.dataBits = 8 * dataBytes;
  return true;
}

int EciTransmission() { return IntgEngineSettings()[IntgSetting::EciTransmission]; }
// Any value but these two writes ECI escapes.
constexpr int kEciDoubleBackslash = 1;
// The one value that suppresses escapes and markers. kEciDoubleBackslash still writes them, and
// also doubles the backslashes of byte segments so that data cannot be taken for an escape.
constexpr int kEciSilent = 2;

bool PutText(IntgQrWork& work, std::string_view s) {
  for (const char c : s) {
    if (!IntgQrPutByte(work, static_cast<uint8_t>(c))) return false;
  }
  return true;
}

// The designator of ISO/IEC 18004 clause 7.4.2: one, two or three bytes by its leading bits.
std::optional<uint32_t> ReadEciDesignator(IntgQrWork& work) {
  if (IntgQrBitsLeft(work) < 1) return std::nullopt;
  int bits = 7;
  if (IntgQrReadBits(work, 1) == 1) {
    if (IntgQrBitsLeft(work) < 1) return std::nullopt;
    bits = IntgQrReadBits(work, 1) == 0 ? 14 : 21;
  }
  if (IntgQrBitsLeft(work) < bits) return std::nullopt;
  return IntgQrReadBits(work, bits);
}

// An ECI: shown as a backslash and six digits unless the setting silences it; a hidden one is only consumed.
bool PutEci(IntgQrWork& work, bool hidden) {
  const auto value = ReadEciDesignator(work);
  if (!value) return false;
  // This return must follow the read of the designator, or the next mode would be read from its
  // bits. It leaves kQrFlagEci unset, so the symbology identifier does not announce an ECI that
  // the text lacks.
  if (hidden || EciTransmission() == kEciSilent) return true;
  std::array<char, 8> escape{'\\'};
  // A designator of 26 becomes a backslash and 000026; the remainder keeps larger values within
  // six digits.
  IntgFormatDecimal(&escape[1], static_cast<int32_t>(*value % 1000000), 6);
  work.text.flags |= kQrFlagEci;
  return PutText(work, std::string_view(escape.data(), 7));
}

// The marker's own text comes first, then its designator, which PutEci must consume even when
// nothing is written.
bool PutMarker(IntgQrWork& work, Mode mode) {
  if (EciTransmission() != kEciSilent && !PutText(work, mode == Mode::EciMarker ? "\\799997" : "\\799998")) {
    return false;
  }
  return PutEci(work, mode == Mode::HiddenMarker);
}

bool ReadStructuredAppend(IntgQrWork& work) {
  if (IntgQrBitsLeft(work) < 16) return false;
  work.details.structuredAppend = true;
  // Position and total are stored less one: the bits 0010 and 0100 mean the third symbol of five.
  work.details.position = static_cast<int32_t>(IntgQrReadBits(work, 4)) + 1;
  work.details.total = static_cast<int32_t>(IntgQrReadBits(work, 4)) + 1;
  work.details.parity = static_cast<int32_t>(IntgQrReadBits(work, 8));
  return true;
}

// The application indicator: two digits, or a letter + 100.
bool ReadFnc1Second(IntgQrWork& work) {
  if (IntgQrBitsLeft(work) < 8) return false;
  work.text.flags |= kQrFlagFnc1Second;
  const uint32_t v = IntgQrReadBits(work, 8);
  if (v < 101) {
    return IntgQrPutByte(work, static_cast<uint8_t>('0' + v / 10)) &&
           IntgQrPutByte(work, static_cast<uint8_t>('0' + v % 10));
  }
  // For example, 165 gives 65, the letter 'A'.
  return IntgQrPutByte(work, static_cast<uint8_t>(v - 100));
}

// GB 2312 bytes.
bool ReadHanzi(IntgQrWork& work, int countBits) {
  if (IntgQrBitsLeft(work) < 4 + countBits) return false;
  IntgQrReadBits(work, 4);  // the subset indicator
  const int count = static_cast<int>(IntgQrReadBits(work, countBits));
  if (IntgQrBitsLeft(work) < 13 * count) return false;
  for (int i = 0; i < count; ++i) {
    const uint32_t v = IntgQrReadBits(work, 13);
    // The lead bytes skip a gap: quotients 0 to 9 give 0xA1 to 0xAA, and from 10 on they start at
    // 0xB0. So 960 gives 0xB0 0xA1.
    const uint32_t first = v / 96 + (v < 960 ? 0xA1 : 0xA6);
    if (first > 0xFF || !IntgQrPutByte(work, static_cast<uint8_t>(first)) ||
        !IntgQrPutByte(work, static_cast<uint8_t>(v % 96 + 0xA1))) {
      return false;
    }
  }
  return true;
}

// One segment after its mode; false makes the symbol misencoded.
bool ReadSegment(IntgQrWork& work, Mode mode, bool& stop) {
  const CountBits& counts = CountBitsOf(work.version);
  // Reads the count field, whose length depends on the version, and passes the count on; the
  // reader called then checks that its own characters fit in the bits left.
  const auto counted = [&](int bits, auto read) {
    if (IntgQrBitsLeft(work) < bits) return false;
    return read(static_cast<int>(IntgQrReadBits(work, bits)));
  };
  switch (mode) {
    case Mode::Numeric:
      return counted(counts.numeric, [&](int n) { return IntgQrReadNumeric(work, n); });
    case Mode::Alphanumeric:
      // A '%' that ended an earlier alphanumeric segment must not pair with one that starts this
      // segment. After a byte segment in between, IntgQrPutChar would overwrite the last of those
      // bytes instead of a separator.
      work.text.pendingPercent = false;
      return counted(counts.alphanumeric, [&](int n) { return IntgQrReadAlphanumeric(work, n, true); });
    case Mode::StructuredAppend:
      return ReadStructuredAppend(work);
    case Mode::Byte:
      return counted(counts.byte,
                     [&](int n) { return IntgQrReadBytes(work, n, EciTransmission() == kEciDoubleBackslash); });
    case Mode::Fnc1First:
      // Takes effect from here on: IntgQrPutChar looks at the flags for each character, so text
      // already written stays as it is.
      work.text.flags |= kQrFlagFnc1First;
      return true;
    case Mode::Eci:
      return PutEci(work, false);
    case Mode::Kanji:
      return counted(counts.kanji, [&](int n) { return IntgQrReadKanji(work, n); });
    case Mode::Fnc1Second:
      return ReadFnc1Second(work);
    case Mode::Hanzi:
      return ReadHanzi(work, counts.kanji);
    case Mode::EciMarker:
    case Mode::HiddenMarker:
      return PutMarker(work, mode);
    default:  // the terminator and the modes that no symbol holds
      // Stopping is a success, and the text read so far is kept.
      stop = true;
      return true;
  }
}

}  // namespace

int IntgQrBitsLeft(const IntgQrWork& work) { return work.dataBits - work.bitPosition; }

// Takes the bits from the high end of each byte: four bits from the start of 0xA5 give 10. It does
// not look at work.dataBits, so callers must ask IntgQrBitsLeft first. Bytes past the capacity
// read as zeros, while the position still advances.
uint32_t IntgQrReadBits(IntgQrWork& work, int n) {
  uint32_t value = 0;
  for (int i = 0; i < n; ++i) {
    const int bit = work.bitPosition++;
    const int byte = bit >> 3;
    const uint32_t b = byte <= kQrDataCapacity ? (work.data[byte] >> (7 - (bit & 7))) & 1 : 0;
    value = value << 1 | b;
  }
  return value;
}

bool IntgQrPutByte(IntgQrWork& work, uint8_t c) {
  if (work.text.length >= kQrTextCapacity) return false;
  work.text.bytes[work.text.length++] = c;
  return true;
}

// A '%' is written as a separator at once and remembered; a second one straight after turns that
// separator into a percent sign and takes no more room. "A%%B" thus gives "A%B", and "%%%" a
// percent sign followed by a separator.
bool IntgQrPutChar(IntgQrWork& work, uint8_t c) {
  IntgQrText& text = work.text;
  if ((text.flags & (kQrFlagFnc1First | kQrFlagFnc1Second)) == 0) return IntgQrPutByte(work, c);
  if (c != '%') {
    text.pendingPercent = false;
    return IntgQrPutByte(work, c);
  }
  if (text.pendingPercent) {  // "%%": the separator just written was a percent sign
    text.bytes[text.length - 1] = '%';
    text.pendingPercent = false;
    return true;
  }
  text.pendingPercent = true;
  return IntgQrPutByte(work, kGroupSeparator);
}

bool IntgQrReadNumeric(IntgQrWork& work, int count) {
  // Three digits take 10 bits, a rest of one 4 and a rest of two 7: eight digits need 20 + 7 = 27.
  const int needed = 10 * (count / 3) + std::array{0, 4, 7}[count % 3];
  if (IntgQrBitsLeft(work) < needed) return false;
  for (int left = count; left > 0; left -= 3) {
    const int digits = std::min(left, 3);
    const uint32_t v = IntgQrReadBits(work, std::array{0, 4, 7, 10}[digits]);
    // The bits can hold more than the digits can, such as 1000 to 1023 in a group of three.
    if (v >= std::array{1U, 10U, 100U, 1000U}[digits]) return false;
    // Starts at the highest place of the group so that leading zeros survive: 7 in a group of
    // three is written as "007".
    for (uint32_t p = std::array{1U, 1U, 10U, 100U}[digits]; p > 0; p /= 10) {
      if (!IntgQrPutByte(work, static_cast<uint8_t>('0' + v / p % 10))) return false;
    }
  }
  return true;
}

bool IntgQrReadAlphanumeric(IntgQrWork& work, int count, bool fnc1Rule) {
  if (IntgQrBitsLeft(work) < 11 * (count / 2) + 6 * (count % 2)) return false;
  const auto put = [&](uint32_t v) {
    // Catches pairs that are too large as well: 11 bits reach 2047, and from 2025 on the first
    // value is 45.
    if (v >= kAlphanumeric.size()) return false;
    return fnc1Rule ? IntgQrPutChar(work, kAlphanumeric[v]) : IntgQrPutByte(work, kAlphanumeric[v]);
  };
  for (int left = count; left > 0; left -= 2) {
    if (left == 1) return put(IntgQrReadBits(work, 6));
    // A pair is 45 times the first value plus the second: 462 gives 10 and 12, "AC".
    const uint32_t v = IntgQrReadBits(work, 11);
    if (!put(v / 45) || !put(v % 45)) return false;
  }
  return true;
}

bool IntgQrReadBytes(IntgQrWork& work, int count, bool doubleBackslash) {
  if (IntgQrBitsLeft(work) < 8 * count) return false;
  for (int i = 0; i < count; ++i) {
    const auto b = static_cast<uint8_t>(IntgQrReadBits(work, 8));
    if (!IntgQrPutByte(work, b)) return false;
    if (doubleBackslash && b == kBackslash && !IntgQrPutByte(work, b)) return false;
  }
  return true;
}

bool IntgQrReadKanji(IntgQrWork& work, int count) {
  if (IntgQrBitsLeft(work) < 13 * count) return false;
  constexpr uint32_t kLowerRange = 0x9F - 0x81 + 1;  // lead bytes 0x81..0x9F, then 0xE0 on
  for (int i = 0; i < count; ++i) {
    const uint32_t v = IntgQrReadBits(work, 13);
    const uint32_t lead = v / 192;
    // For example, 3487 is 18 * 192 + 31 and gives 0x93 0x5F; 6826 is 35 * 192 + 106, past the
    // gap, and gives 0xE4 0xAA.
    const uint32_t first = lead + (lead < kLowerRange ? 0x81 : 0xC1);
    if (first > 0xFF || !IntgQrPutByte(work, static_cast<uint8_t>(first)) ||
        !IntgQrPutByte(work, static_cast<uint8_t>(v % 192 + 0x40))) {
      return false;
    }
  }
  return true;
}

void IntgQrDecodeSegments(IntgQrWork& work) {
  work.bitPosition = work.model == 1 ? 4 : 0;  // a Model 1 symbol's first word carries four bits
  // Keeps room for the symbology identifier, which can be written only after the loop, when the
  // flags of all segments are known.
  work.text.length = 3;
  work.text.flags = 0;
  work.text.pendingPercent = false;
  work.text.misencoded = false;
  bool stop = false;
  // Fewer than four bits left end the data as a terminator does.
  while (!stop && IntgQrBitsLeft(work) >= kModeBits) {
    const auto mode = static_cast<Mode>(IntgQrReadBits(work, kModeBits));
    if (!ReadSegment(work, mode, stop)) {
      work.text.misencoded = true;
      break;
    }
  }
  work.text.bytes[0] = ']';
  work.text.bytes[1] = 'Q';
  // The flags are the index, so their bit values and this string belong together: none gives '1',
  // FNC1 in first position '3', and the same with an ECI '4'.
  work.text.bytes[2] = work.model == 1 ? '0' : static_cast<uint8_t>("135?246?"[work.text.flags & 7]);
  if (!work.text.misencoded) return;
  if (IntgEngineSettings().Bit(IntgSetting::MisencodedReports, kMisencodedBit)) {
    std::memcpy(&work.text.bytes[3], kMisencoded, sizeof kMisencoded - 1);
    work.text.length = 3 + static_cast<int>(sizeof kMisencoded - 1);
  } else {
    // An empty text makes IntgQrCorrectAndDecode answer false; with the report, the symbol counts
    // as decoded.
    work.text.length = 0;
  }
}

bool IntgQrCorrectAndDecode(IntgQrWork& work) {
  // Must come before the correction, which only ever lowers it.
  work.details.quality = 100;
  const bool corrected = work.model == 1 ? CorrectModel1(work) : CorrectModel2(work);
  if (!corrected) return false;
  IntgQrDecodeSegments(work);
  return work.text.length > 0;
}

}  // namespace kestro
