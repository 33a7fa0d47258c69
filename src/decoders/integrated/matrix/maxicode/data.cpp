// The message of a MaxiCode symbol: the structured carrier message of modes 2 and 3 and the data in code sets A to E
// (ISO/IEC 16023), with ECI escapes as the settings ask for them.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/matrix/maxicode/context.h"
#include "decoders/symbology/maxicode/code_sets.h"

namespace kestro {
namespace {

using namespace maxicode;

constexpr uint8_t kGs = 0x1D;
constexpr int kEciPlain = 2;     // the ECI transmission setting that writes no escapes
constexpr int kEciDoubling = 1;  // that adds 2 to the modifier of modes 4 and 5 too
constexpr int kLongestPostalCode = 9;
constexpr int kNumericShiftWords = 5;
constexpr int kNumericShiftDigits = 9;

class TextWriter {
 public:
  explicit TextWriter(IntgMaxiCodeWork& work) : work_(work) {}
  bool Put(uint8_t byte) {
    if (work_.length >= kMcTextCapacity) return false;
    work_.text[static_cast<size_t>(work_.length++)] = byte;
    return true;
  }
  bool Put(std::string_view bytes) {
    return std::ranges::all_of(bytes, [&](char c) { return Put(static_cast<uint8_t>(c)); });
  }

 private:
  IntgMaxiCodeWork& work_;
};

uint64_t PrimaryBits(const IntgMaxiCodeWork& work) {
  uint64_t bits = 0;
  for (int k = kPrimaryDataWords - 1; k >= 0; --k)
    bits = bits << kWordBits | static_cast<uint64_t>(work.codewords[static_cast<size_t>(k)]);
  return bits;
}

std::string ThreeDigits(uint64_t value) {
  std::array<char, 8> digits{};
  std::snprintf(digits.data(), digits.size(), "%03u", static_cast<unsigned>(value % 1000));
  return digits.data();
}

std::string PostalCode(const IntgMaxiCodeWork& work, bool numeric) {
  const uint64_t primary = PrimaryBits(work);
  if (numeric) {
    // Mode 0 has no length field: its numeric code is always a full ZIP+4.
    const int length = work.mode == 0 ? kLongestPostalCode
                                      : std::min(static_cast<int>(kPostalLengthField.Of(primary)), kLongestPostalCode);
    std::array<char, 16> digits{};
    std::snprintf(digits.data(), digits.size(), "%010llu",
                  static_cast<unsigned long long>(kPostalCodeField.Of(primary)));
    return std::string(digits.data() + 10 - length, static_cast<size_t>(length));
  }
  constexpr int kLetters = 6;
  const uint64_t letters = kPostalLettersField.Of(primary);
  std::string code;
  for (int i = kLetters - 1; i >= 0; --i) {
    const uint16_t entry = kCodeSets[kSetA][static_cast<size_t>(letters >> (kWordBits * i) & kWordMask)];
    if (entry < 256) code += static_cast<char>(entry);
  }
  while (!code.empty() && code.back() == ' ') code.pop_back();
  return code;
}

// The structured carrier message of modes 0, 2 and 3: postal code, country, class, each closed by GS.
std::string CarrierMessage(const IntgMaxiCodeWork& work) {
  const uint64_t primary = PrimaryBits(work);
  const std::string country = ThreeDigits(kCountryField.Of(primary));
  const bool numeric = work.mode == 2 || (work.mode == 0 && country == "840");
  std::string text = PostalCode(work, numeric);
  text += static_cast<char>(kGs);
  text += country;
  text += static_cast<char>(kGs);
  text += ThreeDigits(kServiceClassField.Of(primary));
  text += static_cast<char>(kGs);
  return text;
}

// The data codewords of the mode, in order.
int DataWords(const IntgMaxiCodeWork& work, std::array<int32_t, kCodewords>& out) {
  int n = 0;
  const auto take = [&](int first, int count) {
    for (int k = first; k < first + count; ++k) out[static_cast<size_t>(n++)] = work.codewords[static_cast<size_t>(k)];
  };
  switch (work.mode) {
    case 2:
    case 3:
      take(kPrimaryWords, 84);
      break;
    case 4:
    case 6:
      take(1, kPrimaryDataWords - 1);
      take(kPrimaryWords, 84);
      break;
    case 5:
      take(1, kPrimaryDataWords - 1);
      take(kPrimaryWords, 68);
      break;
    case 0:
      for (int block = 0; block < 4; ++block) take(kPrimaryWords + 31 * block, 21);
      break;
    default:
      break;
  }
  return n;
}

// Writes the data in code sets; false when the text does not fit.
bool Interpret(IntgMaxiCodeWork& work, std::span<const int32_t> words, std::string& data) {
  const int eciSetting = IntgEngineSettings()[IntgSetting::EciTransmission];
  CodeSet set = kSetA;      // the set latched to
  CodeSet current = kSetA;  // the set of the next character
  int shiftLeft = 0;        // characters still in a shifted set
  size_t i = 0;
  // Structured append: a pad and the position codeword before the data.
  if (words.size() >= 2 && words[0] == kPadInSetA) i = 2;
  for (; i < words.size(); ++i) {
    const uint16_t entry = kCodeSets[current][static_cast<size_t>(words[i] & kWordMask)];
    if (entry < 256) {
      if (entry == '\\' && eciSetting != kEciPlain) data += '\\';
      data += static_cast<char>(entry);
      if (shiftLeft > 0 && --shiftLeft == 0) current = set;  // the latched set returns
      continue;
    }
    switch (entry) {
      case kShiftA:
      case kShiftB:
      case kShiftC:
      case kShiftD:
      case kShiftE:
        current = static_cast<CodeSet>(entry - kShiftA);
        shiftLeft = 1;
        break;
      case kTwoShiftA:
      case kThreeShiftA:
        current = kSetA;
        shiftLeft = entry == kTwoShiftA ? 2 : 3;
        break;
      case kLatchA:
      case kLatchB:
        set = current = entry == kLatchA ? kSetA : kSetB;
        shiftLeft = 0;
        break;
      case kLockIn:
        set = current;
        shiftLeft = 0;
        break;
      case kNumericShift: {
        if (i + kNumericShiftWords >= words.size()) return true;
        uint32_t value = 0;
        for (int k = 1; k <= kNumericShiftWords; ++k) value = value << kWordBits | static_cast<uint32_t>(words[i + k]);
        std::array<char, 16> digits{};
        std::snprintf(digits.data(), digits.size(), "%09u", value);
        data.append(digits.data(), kNumericShiftDigits);
        i += kNumericShiftWords;
        current = set;
        break;
      }
      case kEci: {
        if (i + 1 >= words.size()) return true;
        const int first = words[++i];
        int value = first;
        int more = 0;
        if ((first & 0x20) == 0) {
          value = first;
        } else if ((first & 0x10) == 0) {
          value = first & 0x0F, more = 1;
        } else if ((first & 0x08) == 0) {
          value = first & 0x07, more = 2;
        } else {
          value = first & 0x03, more = 3;
        }
        for (int k = 0; k < more && i + 1 < words.size(); ++k) value = value << kWordBits | words[++i];
        // Without its escape the data carry no ECI, and the modifier does not say that they do.
        if (eciSetting != kEciPlain) {
          work.eci = true;
          std::array<char, 16> escape{};
          std::snprintf(escape.data(), escape.size(), "\\%06d", value);
          data += escape.data();
        }
        break;
      }
      case kPad:
      default:
        break;
    }
  }
  return true;
}

}  // namespace

bool IntgMaxiCodeMessage(IntgMaxiCodeWork& work, bool secondary) {
  constexpr std::string_view kModifiers = "Z?11006?????????";
  work.eci = false;
  const bool carrier = work.mode == 0 || work.mode == 2 || work.mode == 3;
  std::string scm = carrier ? CarrierMessage(work) : std::string();
  std::string data;
  if (secondary) {
    std::array<int32_t, kCodewords> words{};
    const int n = DataWords(work, words);
    if (!Interpret(work, std::span(words).first(static_cast<size_t>(n)), data)) return false;
  }
  char modifier = kModifiers[static_cast<size_t>(work.mode & 15)];
  const int eciSetting = IntgEngineSettings()[IntgSetting::EciTransmission];
  if (work.eci && (work.mode == 2 || work.mode == 3)) modifier = static_cast<char>(modifier + 2);
  if (work.eci && (work.mode == 4 || work.mode == 5) && eciSetting == kEciDoubling) {
    modifier = static_cast<char>(modifier + 2);
  }
  // A message in the format of ISO/IEC 15434 keeps its header in front of the carrier message.
  constexpr std::string_view kHeader =
      "[)>\x1e"
      "01\x1d";
  constexpr size_t kHeaderLength = kHeader.size() + 2;
  std::string body;
  if ((work.mode == 2 || work.mode == 3) && data.size() >= kHeaderLength && data.starts_with(kHeader)) {
    body = data.substr(0, kHeaderLength) + scm + data.substr(kHeaderLength);
  } else {
    body = scm + data;
  }
  work.length = 0;
  TextWriter out(work);
  return out.Put("]U") && out.Put(static_cast<uint8_t>(modifier)) && out.Put(body);
}

}  // namespace kestro
