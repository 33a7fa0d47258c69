// The codewords of an Aztec symbol corrected and turned into text (ISO/IEC 24778): the five character modes with
// their shifts and latches, binary shift, FLG(n) with FNC1 and ECI, and the identifier's modifier.
#include <algorithm>
#include <array>
#include <optional>

#include "decoders/integrated/core/math/reed_solomon.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/matrix/aztec/context.h"
#include "decoders/symbology/aztec/code_sets.h"

namespace kestro {
namespace {

using aztec::Code;
using aztec::Mode;

constexpr int kPrefix = 3;
constexpr uint8_t kGs = 0x1D;
constexpr int kEciPlain = 2;  // the ECI transmission setting that writes no escapes
constexpr int kEciDigits = 6;

IntgFieldId FieldOf(int wordBits) {
  switch (wordBits) {
    case 6:
      return IntgFieldId::Gf64;
    case 8:
      return IntgFieldId::DataMatrix;  // x^8 + x^5 + x^3 + x^2 + 1, as the standard has it
    case 10:
      return IntgFieldId::Gf1024;
    default:
      return IntgFieldId::Gf4096;
  }
}

// The data codewords' bits, most significant first, with the stuffed bits left out.
class BitReader {
 public:
  BitReader(const IntgAztecContext& az) : az_(az), bits_(az.shape.WordBits()), stuffed_((1 << bits_) - 2) {}

  // At the start of a character: a last codeword whose remaining bits are all 1 is filler.
  bool AtFiller() const {
    if (word_ != az_.dataWords - 1) return word_ >= az_.dataWords;
    int32_t w = az_.codewords[static_cast<size_t>(word_)];
    if (w == stuffed_) w |= 1;  // its stuffed last bit counts as a 1
    const int32_t mask = (1 << (bit_ + 1)) - 1;
    return (w & mask) == mask;
  }

  std::optional<int> Read(int n) {
    int value = 0;
    for (int i = 0; i < n; ++i) {
      if (word_ >= az_.dataWords) return std::nullopt;
      const int32_t w = az_.codewords[static_cast<size_t>(word_)];
      value = value << 1 | ((w >> bit_) & 1);
      Advance(w);
    }
    return value;
  }

 private:
  void Advance(int32_t w) {
    --bit_;
    // The last bit of a codeword of all zeros but one, or all ones but one, was stuffed.
    if (bit_ == 0 && (w == 1 || w == stuffed_)) --bit_;
    if (bit_ < 0) {
      ++word_;
      bit_ = bits_ - 1;
    }
  }

  const IntgAztecContext& az_;
  int bits_;
  int32_t stuffed_;
  int word_ = 0;
  int bit_ = bits_ - 1;
};

class TextWriter {
 public:
  explicit TextWriter(IntgAztecContext& az) : az_(az) {}
  bool Put(uint8_t byte) {
    if (az_.length >= kAzTextCapacity) return false;
    az_.text[static_cast<size_t>(az_.length++)] = byte;
    return true;
  }
  int Position() const { return az_.length; }
  uint8_t At(int i) const { return az_.text[static_cast<size_t>(i)]; }

 private:
  IntgAztecContext& az_;
};

bool IsLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

}  // namespace

bool IntgAztecCorrect(IntgAztecContext& az) {
  const int total = az.shape.Codewords();
  const int checks = total - az.dataWords;
  const int bits = az.shape.WordBits();
  const int32_t ones = (1 << bits) - 1;
  std::array<int32_t, aztec::kMaxCodewords> words{};
  const std::span<int32_t> reversed = std::span(words).first(static_cast<size_t>(total));
  for (int i = 0; i < total; ++i) {
    const int32_t w = az.codewords[static_cast<size_t>(i)];
    // A data codeword of all zeros or all ones is never written, so it is taken as lost.
    const bool erased = i < az.dataWords && (w == 0 || w == ones);
    reversed[static_cast<size_t>(total - 1 - i)] = erased ? -1 : w;
  }
  const IntgGaloisField& field = IntgGetGaloisField(FieldOf(bits));
  const IntgRsOutcome outcome = IntgRsDecode(field, reversed, checks);
  if (outcome.status < 0) return false;
  const int c = outcome.status;
  const int e = outcome.erasures;
  const int margin = c < 10 && checks < 2 * e ? 4 : 2;
  const int load = e + 2 * (c - e);
  if (load > checks - margin) return false;
  // In six-bit words the margin alone still passes a random layer of few check words some times in 100,000.
  if (!IntgRsTrusted(field, total, checks, outcome)) return false;
  az.quality = 100 - 100 * std::max(load, 0) / (checks - margin + 1);
  for (int i = 0; i < total; ++i) az.codewords[static_cast<size_t>(i)] = reversed[static_cast<size_t>(total - 1 - i)];
  return true;
}

bool IntgAztecDecodeText(IntgAztecContext& az) {
  const int eciSetting = IntgEngineSettings()[IntgSetting::EciTransmission];
  const bool keepTruncated = IntgEngineSettings().On(IntgSetting::KeepTruncatedAztec);
  az.length = 0;
  TextWriter out(az);
  out.Put(']');
  out.Put('z');
  out.Put('?');
  BitReader in(az);
  int fnc1 = 0;
  bool structuredAppend = false;
  Mode mode = Mode::Upper;
  std::optional<Mode> shiftedFrom;
  const auto truncated = [&]() {
    if (!keepTruncated) az.length = 0;
    return az.length > 0;
  };
  for (;;) {
    if (in.AtFiller()) break;
    const auto value = in.Read(aztec::CodeBits(mode));
    if (!value) break;
    const Code code = aztec::CodeOf(mode, static_cast<unsigned>(*value));
    const Mode current = mode;
    if (shiftedFrom) {
      mode = *shiftedFrom;
      shiftedFrom.reset();
    }
    switch (code.kind) {
      case Code::kText:
        for (const char c : code.text) {
          if (c == '\\' && current == Mode::Mixed && eciSetting != kEciPlain && !out.Put('\\')) return false;
          if (!out.Put(static_cast<uint8_t>(c))) return false;
        }
        break;
      case Code::kLatch:
        if (current == Mode::Mixed && code.target == Mode::Upper && out.Position() == kPrefix) structuredAppend = true;
        mode = code.target;
        break;
      case Code::kShift:
        shiftedFrom = mode;
        mode = code.target;
        break;
      case Code::kBinaryShift: {
        auto count = in.Read(5);
        if (!count) return truncated();
        if (*count == 0) {
          const auto longer = in.Read(11);
          if (!longer) return truncated();
          count = *longer + 31;
        }
        for (int i = 0; i < *count; ++i) {
          const auto byte = in.Read(8);
          if (!byte) return truncated();
          if (*byte == '\\' && eciSetting != kEciPlain && !out.Put('\\')) return false;
          if (!out.Put(static_cast<uint8_t>(*byte))) return false;
        }
        break;
      }
      case Code::kFlag: {
        const auto n = in.Read(3);
        if (!n) return truncated();
        if (*n == 0) {
          const int at = out.Position();
          if (at == kPrefix) {
            fnc1 = 1;
          } else if (at == kPrefix + 1 && IsLetter(out.At(kPrefix))) {
            fnc1 = 2;
          } else if (at == kPrefix + 2 && IsDigit(out.At(kPrefix)) && IsDigit(out.At(kPrefix + 1))) {
            fnc1 = 2;
          } else if (!out.Put(kGs)) {
            return false;
          }
        } else if (*n == 7) {
          az.length = 0;
          return false;
        } else {
          std::array<uint8_t, kEciDigits> digits{};
          std::fill(digits.begin(), digits.end(), '0');
          for (int i = 0; i < *n; ++i) {
            const auto digit = in.Read(4);
            if (eciSetting == kEciPlain) continue;
            if (!digit || *digit < 2 || *digit > 11) {
              az.length = 0;
              return false;
            }
            digits[static_cast<size_t>(kEciDigits - *n + i)] = static_cast<uint8_t>('0' + *digit - 2);
          }
          if (eciSetting != kEciPlain) {
            if (!out.Put('\\')) return false;
            for (const uint8_t d : digits) {
              if (!out.Put(d)) return false;
            }
          }
        }
        break;
      }
    }
  }
  constexpr std::string_view kModifiers = "0123456789ABC";
  const int index = fnc1 + 6 * (structuredAppend ? 1 : 0) + (eciSetting != kEciPlain ? 3 : 0);
  az.text[2] = static_cast<uint8_t>(kModifiers[static_cast<size_t>(std::min<int>(index, kModifiers.size() - 1))]);
  return az.length > kPrefix;
}

}  // namespace kestro
