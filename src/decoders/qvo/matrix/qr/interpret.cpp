// The message of a QR symbol from its corrected data codewords: the mode segments (numeric, alphanumeric, byte,
// kanji) with their ECI, FNC1 and structured-append headers (ISO/IEC 18004), and the two other output forms of the
// group, the raw data codewords and the details text.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "base/bit_reader.h"
#include "decoders/qvo/matrix/qr/qr_context.h"
#include "decoders/symbology/qr/structure.h"

namespace kestro::qvo {

namespace iso = ::kestro::qr;  // what ISO/IEC 18004 fixes

namespace {

// The values are the four-bit indicators as read from the symbol. Those not listed, such as 6, are
// refused when a segment is due.
enum Mode : uint32_t {
  kTerminator = 0,
  kNumeric = 1,
  kAlphanumeric = 2,
  kStructuredAppend = 3,
  kByte = 4,
  kFnc1First = 5,
  kEci = 7,
  kKanji = 8,
  kFnc1Second = 9,
};

namespace mode_met {
// The bit order must match kModeNames in QvoQrOutputDetails, which finds each name by bit number.
inline constexpr uint8_t kNumeric = 1 << 0;
inline constexpr uint8_t kAlphanumeric = 1 << 1;
inline constexpr uint8_t kByte = 1 << 2;
inline constexpr uint8_t kKanji = 1 << 3;
}  // namespace mode_met

// A character's position is its code value, so the order is fixed: 10 is 'A' and 36 is the space.
constexpr char kAlphanumericSet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
constexpr int kAlphanumericCount = 45;
constexpr uint8_t kGroupSeparator = 29;
constexpr uint8_t kBackslash = '\\';
constexpr int kDensityLimit = 23;  // ten times the characters per data codeword

// Model 1 data codewords by version, levels L, M, Q, H.
constexpr std::array<std::array<uint16_t, 4>, 14> kModel1DataWords{{{19, 16, 13, 9},
                                                                    {36, 30, 24, 16},
                                                                    {57, 44, 36, 24},
                                                                    {80, 60, 50, 34},
                                                                    {108, 82, 68, 46},
                                                                    {136, 106, 86, 58},
                                                                    {170, 132, 108, 72},
                                                                    {208, 160, 128, 87},
                                                                    {246, 186, 156, 102},
                                                                    {290, 222, 183, 124},
                                                                    {336, 256, 208, 145},
                                                                    {384, 292, 244, 165},
                                                                    {432, 332, 276, 192},
                                                                    {489, 368, 310, 210}}};

// Bits of the character count by mode, for versions 1..9, 10..26 and 27..40.
int CountBits(uint32_t mode, int version) {
  const int band = version <= 9 ? 0 : version <= 26 ? 1 : 2;
  switch (mode) {
    case kNumeric:
      return std::array{10, 12, 14}[size_t(band)];
    case kAlphanumeric:
      return std::array{9, 11, 13}[size_t(band)];
    case kByte:
      return std::array{8, 16, 16}[size_t(band)];
    // This is kanji, as ReadSegments has refused everything else before it asks for a count.
    default:
      return std::array{8, 10, 12}[size_t(band)];
  }
}

// The column of the standard's tables for a level code.
int LevelColumn(QvoQrLevelCode code) {
  // The two-bit codes are not in table order (M is 0, L is 1, H is 2, Q is 3), so a code must not
  // index the tables directly.
  switch (code) {
    case QvoQrLevelCode::L:
      return 0;
    case QvoQrLevelCode::M:
      return 1;
    case QvoQrLevelCode::Q:
      return 2;
    case QvoQrLevelCode::H:
      return 3;
  }
  return 1;
}

std::optional<int> DataCodewords(const QvoQrContext& qr) {
  // The lower version bound protects the version - 1 index below, and each model then checks its
  // own upper bound.
  if (uint8_t(qr.level) > 3 || qr.version < 1) return std::nullopt;
  if (qr.model == 1) {
    if (qr.version > iso::kMaxModel1Version) return std::nullopt;
    return kModel1DataWords[size_t(qr.version - 1)][size_t(LevelColumn(qr.level))];
  }
  if (qr.version > iso::kMaxVersion) return std::nullopt;
  static constexpr std::array kLevels{iso::Level::L, iso::Level::M, iso::Level::Q, iso::Level::H};
  const auto layout = iso::BlocksOf(iso::Model::Two, qr.version, kLevels[size_t(LevelColumn(qr.level))]);
  if (!layout) return std::nullopt;
  return layout->dataWords;
}

// The state shared by the segment readers. Text goes straight to the engine's output as it is
// decoded, while the flags are held here and published after the whole message has been read.
struct Interpretation {
  QvoEngine& engine;
  QvoQrContext& qr;
  BitReader bits;
  uint8_t fnc1Mode = 0;
  uint32_t eciFlag = 0;
  uint32_t appendFlag = 0;
  uint32_t characters = 0;

  // A read beyond the last data codeword fails.
  std::optional<uint32_t> Read(int count) {
    const uint32_t value = bits.Read(count);
    if (bits.Overrun()) return std::nullopt;
    return value;
  }
  void Put(uint8_t byte) { engine.output.AppendByte(byte); }
  void PutText(const char* text) {
    for (; *text; ++text) Put(uint8_t(*text));
  }
};

// 0..99 as two digits, 165..190 and 197..222 as a letter.
bool PutApplicationId(Interpretation& in, uint32_t value) {
  constexpr uint32_t kLetterOffset = 100;
  if (value <= 99) {
    char text[3];
    std::snprintf(text, sizeof text, "%.2u", unsigned(value));
    in.PutText(text);
    return true;
  }
  // Subtracting 100 leaves ASCII: 165 becomes 65, 'A', and 222 becomes 122, 'z'. Values in the
  // gaps, such as 100 or 191, fail the message.
  if ((value >= 165 && value <= 190) || (value >= 197 && value <= 222)) {
    in.Put(uint8_t(value - kLetterOffset));
    return true;
  }
  return false;
}

// The designator: 0 and 7 bits, 10 and 14 bits, 110 and 21 bits.
std::optional<uint32_t> ReadEci(Interpretation& in) {
  // The prefix is peeked to learn the length, then read again as part of the designator and masked
  // off: 0x83E8 begins with 10 and yields 1000. The one-byte form needs no mask, as its prefix bit
  // is 0.
  const uint32_t lead = in.bits.Peek(3);
  if ((lead & 0b100) == 0) return in.Read(8);
  if ((lead & 0b110) == 0b100) {
    const auto v = in.Read(16);
    return v ? std::optional<uint32_t>(*v & 0x3FFF) : std::nullopt;
  }
  if (lead == 0b110) {
    const auto v = in.Read(24);
    return v ? std::optional<uint32_t>(*v & 0x1FFFFF) : std::nullopt;
  }
  // No designator begins with 111: it is taken as a number and nothing is consumed.
  return in.bits.Peek(8) & 0xF0;
}

// After an ECI or a structured-append header: an FNC1 indicator and the mode of the first segment.
std::optional<uint32_t> ReadFnc1AndMode(Interpretation& in, uint32_t indicator) {
  // Besides returning the mode that follows, an FNC1 indicator sets fnc1Mode, which changes how
  // ReadAlphanumeric treats '%'. The second form also writes its application identifier, which
  // therefore stands ahead of the segment's data.
  if (indicator == kFnc1First) {
    in.fnc1Mode = 1;
    return in.Read(4);
  }
  if (indicator == kFnc1Second) {
    in.fnc1Mode = 2;
    const auto application = in.Read(8);
    if (!application || !PutApplicationId(in, *application)) return std::nullopt;
    return in.Read(4);
  }
  return indicator;
}

// An ECI between segments: a backslash and its six-digit number, then the mode that follows.
std::optional<uint32_t> EciHeader(Interpretation& in) {
  const auto eci = ReadEci(in);
  if (!eci) return std::nullopt;
  in.qr.eci = *eci;
  char text[16];
  // ECI 26 is written as \000026.
  std::snprintf(text, sizeof text, "\\%.6u", unsigned(*eci));
  in.PutText(text);
  const auto indicator = in.Read(4);
  if (!indicator) return std::nullopt;
  return ReadFnc1AndMode(in, *indicator);
}

bool EscapeBackslashes(QvoOutputBuffer& out) {
  // Going from the end to the front keeps the inserted copies from being visited again. Moving the
  // tail up by one leaves the original in place, which doubles it: a\b becomes a\\b. One byte of
  // the capacity is kept for the closing zero.
  for (uint32_t i = out.length; i-- > 0;) {
    if (out.data[i] != kBackslash) continue;
    if (out.length >= out.capacity - 1) return false;
    std::memmove(out.data + i + 1, out.data + i, out.length - i);
    ++out.length;
    out.data[out.length] = 0;
  }
  return true;
}

bool AppendHeader(QvoOutputBuffer& out, uint32_t lastIndex, uint32_t index, uint32_t parity) {
  char header[40];
  // Index 0 of a last index 2 with parity 0x5A gives ]Q2\MI0\MO13\MF5A\MY; the last part also
  // carries \MZ before \MY.
  int length = std::snprintf(header, sizeof header, "]Q2\\MI%u\\MO1%u\\MF%.1X%.1X%s\\MY", unsigned(index),
                             unsigned(lastIndex + 1), unsigned(parity >> 4 & 0xF), unsigned(parity & 0xF),
                             index == lastIndex ? "\\MZ" : "");
  if (length <= 0 || out.length + uint32_t(length) > out.capacity - 1) return false;
  // The header can be built only after decoding, so the text is moved up to make room. The ranges
  // may overlap, hence memmove, and it must come before the header is copied in.
  std::memmove(out.data + length, out.data, out.length);
  std::memcpy(out.data, header, size_t(length));
  out.length += uint32_t(length);
  out.data[out.length] = 0;
  return true;
}

// The header before the first segment; the pending mode.
std::optional<uint32_t> ReadHeader(Interpretation& in, uint32_t& index, uint32_t& lastIndex, uint32_t& parity) {
  // All eight bits become the mode, so the upper four must be 0 for it to be accepted: 0x04 is a
  // byte segment, 0x40 is refused.
  if (in.qr.model == 1) return in.Read(8);  // the first codeword holds only the mode
  const auto first = in.Read(4);
  if (!first) return std::nullopt;
  switch (*first) {
    case kStructuredAppend: {
      // The reads are declared in stream order: index, last index, parity, then the next
      // indicator. Swapping them would swap the fields.
      const auto i = in.Read(4), last = in.Read(4), p = in.Read(8), next = in.Read(4);
      if (!i || !last || !p || !next) return std::nullopt;
      index = *i;
      lastIndex = *last;
      parity = *p;
      in.appendFlag = 1;
      // Here the ECI is written into the text as an escape, unlike a leading ECI without
      // structured append.
      if (*next == kEci) {
        in.eciFlag = 1;
        return EciHeader(in);
      }
      return ReadFnc1AndMode(in, *next);
    }
    case kEci: {
      // A leading ECI shows only in the AIM modifier.
      const auto eci = ReadEci(in);
      if (!eci) return std::nullopt;
      in.qr.eci = *eci;
      in.eciFlag = 1;
      const auto next = in.Read(4);
      if (!next) return std::nullopt;
      return ReadFnc1AndMode(in, *next);
    }
    case kFnc1First:
    case kFnc1Second:
      return ReadFnc1AndMode(in, *first);
    // Any other indicator, the terminator included, is handed on unjudged; ReadSegments decides
    // about it.
    default:
      return first;
  }
}

bool ReadNumeric(Interpretation& in, uint32_t count) {
  while (count > 0) {
    const int digits = count >= 3 ? 3 : int(count);
    // Three digits take 10 bits, two take 7 and one takes 4, so eight digits are read as 10 + 10 +
    // 7 bits.
    const int width = digits == 3 ? 10 : digits == 2 ? 7 : 4;
    const auto v = in.Read(width);
    // A group beyond its digits (1000 and more for three) is no numeric data.
    if (!v || *v >= std::array<uint32_t, 4>{1, 10, 100, 1000}[size_t(digits)]) return false;
    char text[12];
    // The precision restores leading zeros: 7 in a group of three is written as 007.
    std::snprintf(text, sizeof text, "%.*u", digits, unsigned(*v));
    in.PutText(text);
    count -= uint32_t(digits);
  }
  return true;
}

bool ReadAlphanumeric(Interpretation& in, uint32_t count) {
  // Under FNC1 a lone '%' is the field separator and "%%" a percent sign.
  bool percentPending = false;
  const auto put = [&](int value) {
    const uint8_t c = uint8_t(kAlphanumericSet[value]);
    if (in.fnc1Mode == 0) return in.Put(c);
    // The first '%' is held back until the next character shows what it means. "%%%A" gives a
    // percent sign, a separator and 'A'.
    if (c == '%') {
      if (percentPending) in.Put('%');
      percentPending = !percentPending;
      return;
    }
    if (percentPending) in.Put(kGroupSeparator);
    percentPending = false;
    in.Put(c);
  };
  while (count >= 2) {
    const auto v = in.Read(11);
    // Eleven bits reach 2047 but two characters stop at 45 * 45 - 1 = 2024, so larger values are
    // refused. 461 is 10 * 45 + 11, "AB".
    if (!v || *v >= uint32_t(kAlphanumericCount * kAlphanumericCount)) return false;
    put(int(*v / kAlphanumericCount));
    put(int(*v % kAlphanumericCount));
    count -= 2;
  }
  if (count == 1) {
    const auto v = in.Read(6);
    if (!v) return false;
    // Six bits reach 63; the remainder keeps the index inside the 45-character table.
    put(int(*v % kAlphanumericCount));
  }
  // A '%' at the end of the segment has no successor to pair with and becomes a separator; the
  // state does not carry over to the next segment.
  if (percentPending) in.Put(kGroupSeparator);
  return true;
}

bool ReadBytes(Interpretation& in, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const auto v = in.Read(8);
    if (!v) return false;
    in.Put(uint8_t(*v));
  }
  return true;
}

// Two Shift JIS bytes per character.
bool ReadKanji(Interpretation& in, uint32_t count) {
  constexpr uint32_t kLowRangeEnd = 0x1EBC;
  for (uint32_t i = 0; i < count; ++i) {
    const auto v = in.Read(13);
    if (!v) return false;
    // The 13 bits pack the two bytes in base 0xC0. 0x0D9F splits into 0x12 and 0x1F, giving
    // 0x121F, and adding 0x8140 gives 0x935F. Values above the low range take the other offset,
    // which skips the gap in the Shift JIS lead bytes.
    uint32_t w = (*v / 0xC0) * 256 + *v % 0xC0;
    w += w <= kLowRangeEnd ? 0x8140 : 0xC140;
    in.Put(uint8_t(w >> 8));
    in.Put(uint8_t(w));
  }
  return true;
}

bool ReadSegments(Interpretation& in, std::optional<uint32_t> pending, int n) {
  // Reading stops once the position is in the last codeword. At most 8 bits are left there, while
  // a mode and the shortest count need 12, so a missing terminator is no error.
  while (in.bits.Position() / 8 < n - 1) {
    uint32_t mode;
    // The mode that ReadHeader already consumed serves the first segment; later ones read their
    // own.
    if (pending) {
      mode = *pending;
      pending.reset();
    } else {
      const auto m = in.Read(4);
      if (!m) return false;
      mode = *m;
    }
    if (mode == kEci) {
      // An ECI ends the FNC1 mode in force. The reset must precede EciHeader, which may set the
      // mode anew from an indicator after the ECI.
      in.fnc1Mode = 0;
      const auto next = EciHeader(in);
      if (!next) return false;
      in.eciFlag = 1;
      mode = *next;
    }
    if (mode == kTerminator) break;
    // The mode after an ECI is tested here too, so two ECIs in a row fail, as does an FNC1 or
    // structured-append indicator between plain segments.
    if (mode != kNumeric && mode != kAlphanumeric && mode != kByte && mode != kKanji) return false;
    const auto count = in.Read(CountBits(mode, in.qr.version));
    if (!count) return false;
    // An empty segment is passed over without being marked in modesMet.
    if (*count == 0) continue;
    in.characters += *count;
    bool ok = false;
    switch (mode) {
      case kNumeric:
        in.qr.modesMet |= mode_met::kNumeric;
        ok = ReadNumeric(in, *count);
        break;
      case kAlphanumeric:
        in.qr.modesMet |= mode_met::kAlphanumeric;
        ok = ReadAlphanumeric(in, *count);
        break;
      case kByte:
        in.qr.modesMet |= mode_met::kByte;
        ok = ReadBytes(in, *count);
        break;
      default:
        in.qr.modesMet |= mode_met::kKanji;
        in.characters += *count;  // the total counts output bytes
        ok = ReadKanji(in, *count);
        break;
    }
    if (!ok) return false;
  }
  return true;
}

}  // namespace

bool QvoQrInterpretData(QvoEngine& engine, QvoQrContext& qr, std::span<const uint8_t> codewords) {
  engine.output.Reset();  // a failed attempt leaves nothing behind for the retry
  if (qr.version < 1 || qr.version > iso::kMaxVersion) return false;
  const auto n = DataCodewords(qr);
  // The span may be longer than the data; the reader is given just the first n codewords, so a
  // read past them fails.
  if (!n || *n <= 0 || size_t(*n) > codewords.size()) return false;
  qr.dataCodewords = uint32_t(*n);
  Interpretation in{engine, qr, BitReader(ByteView(codewords.data(), size_t(*n)))};
  uint32_t index = 0, lastIndex = 0, parity = 0;
  const auto pending = ReadHeader(in, index, lastIndex, parity);
  if (!pending || !ReadSegments(in, pending, *n)) return false;
  // This refuses misread data that claims more than the codewords could hold. With 19 codewords,
  // 45 characters give 23 and pass, 46 give 24 and fail.
  if (10 * in.characters / uint32_t(*n) > kDensityLimit) return false;
  if (in.appendFlag != 0) {
    // Escaping is skipped when an ECI was met, because it would also double the backslash that
    // introduces the ECI number. It must run before AppendHeader, whose own backslashes have to
    // stay single.
    if (in.eciFlag != 1 && !EscapeBackslashes(engine.output)) return false;
    if (!AppendHeader(engine.output, lastIndex, index, parity)) return false;
  }
  // The flags are stored after the last possible failure, so a failed attempt leaves them alone.
  // By then qr.dataCodewords and qr.modesMet may have changed already.
  engine.result.fnc1Mode = in.fnc1Mode;
  qr.fnc1Mode = in.fnc1Mode;
  engine.result.eciFlags = in.eciFlag;
  qr.eci = in.eciFlag;
  engine.result.structuredAppendFlags = in.appendFlag;
  return true;
}

namespace {

// Micro QR modes by their indicator value, and the bits of each count by version M1..M4 (0: not in that version).
constexpr std::array<uint32_t, 4> kMicroModes{kNumeric, kAlphanumeric, kByte, kKanji};
constexpr std::array<std::array<int, 4>, 4> kMicroCountBits{{{3, 4, 5, 6}, {0, 3, 4, 5}, {0, 0, 4, 5}, {0, 0, 3, 4}}};

}  // namespace

bool QvoMicroQrInterpretData(QvoEngine& engine, QvoQrContext& qr, std::span<const uint8_t> codewords, int dataBits) {
  engine.output.Reset();
  const int version = qr.version;
  if (version < 1 || version > 4 || dataBits > int(codewords.size()) * 8) return false;
  // M1 has no indicator, so its mode is value 0, numeric; M4 has three bits, whose values 4 to 7
  // are refused below.
  const int indicatorBits = version - 1;
  // The terminator is as wide as a numeric header with count 0: for M2, 1 + 4 = 5 bits. A numeric
  // segment that holds digits therefore cannot be taken for it.
  const int terminatorBits = 2 * version + 1;
  Interpretation in{engine, qr, BitReader(ByteView(codewords.data(), codewords.size()), dataBits)};
  while (in.bits.Remaining() > 0) {
    // The terminator, which may be cut short by the end of the data.
    const int ahead = std::min(terminatorBits, in.bits.Remaining());
    if (in.bits.Peek(ahead) == 0) break;
    const auto indicator = in.Read(indicatorBits);
    if (!indicator || *indicator >= kMicroModes.size()) return false;
    const uint32_t mode = kMicroModes[*indicator];
    const int countBits = kMicroCountBits[*indicator][size_t(version - 1)];
    if (countBits == 0) return false;
    const auto count = in.Read(countBits);
    if (!count) return false;
    bool ok = false;
    switch (mode) {
      case kNumeric:
        qr.modesMet |= mode_met::kNumeric;
        ok = ReadNumeric(in, *count);
        break;
      case kAlphanumeric:
        qr.modesMet |= mode_met::kAlphanumeric;
        ok = ReadAlphanumeric(in, *count);
        break;
      case kByte:
        qr.modesMet |= mode_met::kByte;
        ok = ReadBytes(in, *count);
        break;
      default:
        qr.modesMet |= mode_met::kKanji;
        ok = ReadKanji(in, *count);
        break;
    }
    if (!ok) return false;
  }
  // Data bits need not fill the last codeword, so the count is rounded up: 20 bits give 3.
  qr.dataCodewords = uint32_t((dataBits + 7) / 8);
  engine.result.fnc1Mode = 0;
  engine.result.eciFlags = 0;
  engine.result.structuredAppendFlags = 0;
  qr.fnc1Mode = 0;
  qr.eci = 0;
  return true;
}

void QvoQrOutputDetails(QvoEngine& engine, QvoQrContext& qr, std::span<const uint8_t> codewords) {
  QvoOutputBuffer& out = engine.output;
  switch (QvoQrOutputForm(qr.settings.outputForm)) {
    case QvoQrOutputForm::Text:
      return;
    case QvoQrOutputForm::RawCodewords: {
      // The last scratch byte is kept for the closing zero. The count comes from the interpreter,
      // which has to run first.
      const size_t n = std::min<size_t>({qr.dataCodewords, codewords.size(), qr.scratch.size() - 1});
      std::copy_n(codewords.begin(), n, qr.scratch.begin());
      qr.scratch[n] = 0;
      // The result now points into the context's scratch buffer, so the context must outlive the
      // use of the result.
      engine.result.data = qr.scratch.data();
      engine.result.dataLength = uint16_t(n);
      out.length = uint32_t(n);
      return;
    }
    case QvoQrOutputForm::Details: {
      // The decoded message is discarded here and the description takes its place in the same
      // buffer.
      out.Reset();
      char text[64];
      if (qr.microQr != 0) {
        out.AppendString("MicroQr, ");
      } else {
        std::snprintf(text, sizeof text, "Qr, Model %d, ", qr.model);
        out.AppendString(text);
      }
      // The security figure is the two-bit level code as a number, so level L shows as 1 and M as
      // 0.
      std::snprintf(text, sizeof text, "Version %d,  Security %d, Mask %d, ", qr.version, int(qr.level), qr.mask);
      out.AppendString(text);
      constexpr std::array<const char*, 4> kModeNames{" Numeric Mode", " AlphaNumeric Mode", " 8-bit Mode",
                                                      " KANJI Mode"};
      for (size_t bit = 0; bit < kModeNames.size(); ++bit)
        if (qr.modesMet >> bit & 1) out.AppendString(kModeNames[bit]);
      engine.result.data = out.data;
      engine.result.dataLength = uint16_t(out.length);
      return;
    }
  }
}

}  // namespace kestro::qvo
