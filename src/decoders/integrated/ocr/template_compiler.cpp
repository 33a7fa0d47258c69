// The OCR template compiler: it checks a template's bytes, expands the formats whose repeat counts vary into one
// fixed format per combination of counts, and compiles them with the built-in templates that the enable bits add into
// the formats and font slots that the later stages read.
#include "decoders/integrated/ocr/template_compiler.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <new>

#include "base/static_vector.h"

#include "decoders/integrated/core/session/session.h"

namespace kestro {
namespace {

// The built-in templates.
constexpr uint8_t kSet1 = 1;
constexpr uint8_t kSet2 = 2;
constexpr uint8_t kOcrAOrB = static_cast<uint8_t>(IntgOcrFontCode::OcrAOrB);
constexpr uint8_t kOcrB = static_cast<uint8_t>(IntgOcrFontCode::OcrB);
constexpr uint8_t kMicr = static_cast<uint8_t>(IntgOcrFontCode::Micr);
constexpr uint8_t kDigits = kIntgOcrFontSet0;
constexpr uint8_t kAlphanumeric = kIntgOcrFontSet0 + 2;
constexpr uint8_t kFull = kIntgOcrFontSet3;

// Travel documents: letters, digits and the filler, in lines of 44, 30 or 36.
constexpr uint8_t kMrzTemplate[] = {kIntgOcrStartFormat,
                                    kOcrB,
                                    kIntgOcrDefineSet,
                                    kSet1,
                                    kAlphanumeric,
                                    '<',
                                    kIntgOcrEndSet,
                                    kIntgOcrUserSet,
                                    kSet1,
                                    kIntgOcrRepeat,
                                    44,
                                    kIntgOcrStartFormat,
                                    kOcrB,
                                    kIntgOcrUserSet,
                                    kSet1,
                                    kIntgOcrRepeat,
                                    30,
                                    kIntgOcrStartFormat,
                                    kOcrB,
                                    kIntgOcrUserSet,
                                    kSet1,
                                    kIntgOcrRepeat,
                                    36,
                                    kIntgOcrEndTemplate};

// "ISBN", with or without a space, and the number of ten or thirteen digits with its hyphens.
constexpr uint8_t kIsbnTemplate[] = {kIntgOcrStartFormat,
                                     kOcrAOrB,
                                     kIntgOcrDefineSet,
                                     kSet1,
                                     kDigits,
                                     '-',
                                     ' ',
                                     'X',
                                     kIntgOcrEndSet,
                                     'I',
                                     'S',
                                     'B',
                                     'N',
                                     kIntgOcrUserSet,
                                     kSet1,
                                     kIntgOcrRepeat,
                                     13,
                                     kIntgOcrStartFormat,
                                     kOcrAOrB,
                                     'I',
                                     'S',
                                     'B',
                                     'N',
                                     ' ',
                                     kIntgOcrUserSet,
                                     kSet1,
                                     kIntgOcrRepeat,
                                     13,
                                     kIntgOcrStartFormat,
                                     kOcrAOrB,
                                     'I',
                                     'S',
                                     'B',
                                     'N',
                                     kIntgOcrUserSet,
                                     kSet1,
                                     kIntgOcrRepeat,
                                     17,
                                     kIntgOcrStartFormat,
                                     kOcrAOrB,
                                     'I',
                                     'S',
                                     'B',
                                     'N',
                                     ' ',
                                     kIntgOcrUserSet,
                                     kSet1,
                                     kIntgOcrRepeat,
                                     17,
                                     kIntgOcrEndTemplate};

// The price line under a book's add-on: "C", four digits, the currency sign and three to six digits, "E".
constexpr uint8_t kPriceTemplate[] = {kIntgOcrStartFormat,
                                      kOcrAOrB,
                                      kIntgOcrDefineSet,
                                      kSet1,
                                      'P',
                                      '$',
                                      0x80,
                                      0xA3,
                                      0xA5,
                                      kIntgOcrEndSet,
                                      'C',
                                      kDigits,
                                      kIntgOcrRepeat,
                                      4,
                                      ' ',
                                      kIntgOcrUserSet,
                                      kSet1,
                                      kDigits,
                                      kIntgOcrRepeatRange,
                                      3,
                                      6,
                                      'E',
                                      kIntgOcrEndTemplate};

// A cheque line: 4 to 40 E-13B characters and spaces.
constexpr uint8_t kMicrTemplate[] = {kIntgOcrStartFormat, kMicr, kFull, kIntgOcrRepeatRange, 4, 40,
                                     kIntgOcrEndTemplate};

// The ISBN line followed by its price line on one row.
#define KESTRO_OCR_ISBN_AND_PRICE(...)                                                                       \
  kIntgOcrStartFormat, kOcrAOrB, 'I', 'S', 'B', 'N', __VA_ARGS__, ' ', 'C', kDigits, kIntgOcrRepeat, 4, ' ', \
      kIntgOcrUserSet, kSet2, kDigits, kIntgOcrRepeatRange, 3, 6, 'E'
constexpr uint8_t kIsbnAndPriceTemplate[] = {kIntgOcrStartFormat,
                                             kOcrAOrB,
                                             kIntgOcrDefineSet,
                                             kSet1,
                                             kDigits,
                                             '-',
                                             ' ',
                                             'X',
                                             kIntgOcrEndSet,
                                             kIntgOcrDefineSet,
                                             kSet2,
                                             'P',
                                             '$',
                                             0x80,
                                             0xA3,
                                             0xA5,
                                             kIntgOcrEndSet,
                                             'I',
                                             'S',
                                             'B',
                                             'N',
                                             kIntgOcrUserSet,
                                             kSet1,
                                             kIntgOcrRepeat,
                                             13,
                                             ' ',
                                             'C',
                                             kDigits,
                                             kIntgOcrRepeat,
                                             4,
                                             ' ',
                                             kIntgOcrUserSet,
                                             kSet2,
                                             kDigits,
                                             kIntgOcrRepeatRange,
                                             3,
                                             6,
                                             'E',
                                             KESTRO_OCR_ISBN_AND_PRICE(' ', kIntgOcrUserSet, kSet1, kIntgOcrRepeat, 13),
                                             KESTRO_OCR_ISBN_AND_PRICE(kIntgOcrUserSet, kSet1, kIntgOcrRepeat, 17),
                                             KESTRO_OCR_ISBN_AND_PRICE(' ', kIntgOcrUserSet, kSet1, kIntgOcrRepeat, 17),
                                             kIntgOcrEndTemplate};
#undef KESTRO_OCR_ISBN_AND_PRICE

// One row of eight letters or digits, in OCR-A or OCR-B.
constexpr uint8_t kDefaultTemplate[] = {kIntgOcrStartFormat, kOcrAOrB, kAlphanumeric,
                                        kIntgOcrRepeat,      8,        kIntgOcrEndTemplate};

struct BuiltIn {
  uint32_t enableBit;
  ByteView bytes;
  IntgOcrParser parser;
};
const std::array<BuiltIn, 4> kBuiltIns{{
    {kIntgOcrEnableMrz, kMrzTemplate, IntgOcrParser::Mrz},
    {kIntgOcrEnableIsbn, kIsbnTemplate, IntgOcrParser::IsbnOrPrice},
    {kIntgOcrEnablePrice, kPriceTemplate, IntgOcrParser::IsbnOrPrice},
    {kIntgOcrEnableMicr, kMicrTemplate, IntgOcrParser::Micr},
}};

constexpr int kMaxRepeat = 50;
constexpr int kFontCodes = 5;
// Font flags by font code - 1; the codes above have no font.
constexpr std::array<uint8_t, kFontCodes> kFontFlags{kIntgOcrFontBitOcrA, kIntgOcrFontBitOcrB,
                                                     kIntgOcrFontBitOcrA | kIntgOcrFontBitOcrB, kIntgOcrFontBitMicr,
                                                     kIntgOcrFontBitSemi};
// The font whose map and sets a font code uses.
constexpr std::array<int, kFontCodes> kTableFont{0, 0, 0, 2, 3};

// The byte at, a missing one reading as the end of the template.
uint8_t At(ByteView bytes, size_t at) { return at < bytes.size() ? bytes[at] : uint8_t{kIntgOcrEndTemplate}; }

// How many argument bytes follow a code.
size_t ArgumentBytes(uint8_t code) {
  switch (code) {
    case kIntgOcrStartFormat:
    case kIntgOcrDefineSet:
    case kIntgOcrUserSet:
    case kIntgOcrCheckChar:
    case kIntgOcrRepeat:
      return 1;
    case kIntgOcrRepeatRange:
      return 2;
    default:
      return 0;
  }
}

// The state of one format being parsed.
class FormatParser {
 public:
  FormatParser(ByteView bytes, size_t& at, IntgOcrParsedFormat& out, IntgOcrUserSets& sets, uint32_t optionWord,
               bool expandedCopy)
      : bytes_(bytes), at_(at), out_(out), sets_(sets), optionWord_(optionWord), expandedCopy_(expandedCopy) {}

  bool Run() {
    for (;;) {
      const uint8_t code = At(bytes_, at_);
      if (code == kIntgOcrSpace) {
        if (!Space()) return false;
        ++at_;
        continue;
      }
      if (!AfterSpaces(code)) return false;
      if (code == kIntgOcrEndTemplate) {
        if (inSet_ || inAlternative_) return false;
        CloseRow();
        return Finish();
      }
      if (code == kIntgOcrStartFormat) {
        if (inSet_ || inAlternative_) return false;
        if (started_) {
          CloseRow();
          return Finish();
        }
        if (!Start(At(bytes_, at_ + 1))) return false;
        at_ += 2;
        continue;
      }
      if (!started_ || !Item(code)) return false;
      at_ += 1 + ArgumentBytes(code);
    }
  }

 private:
  bool Start(uint8_t fontCode) {
    if (fontCode < 1 || fontCode > kFontCodes) return false;
    out_ = {};
    out_.fontCodeIndex = static_cast<uint8_t>(fontCode - 1);
    out_.fontFlags = kFontFlags[out_.fontCodeIndex];
    font_ = kTableFont[out_.fontCodeIndex];
    started_ = true;
    rowPositions_ = 0;
    out_.leadingSpaces[0] = 0;
    return true;
  }

  IntgOcrClassMask FontSet(int set) const {
    return IntgOcrFontSetMask(font_, static_cast<IntgOcrFontSet>(set), optionWord_);
  }
  uint8_t ClassOf(uint8_t character) const { return IntgOcrCharClass(font_, character); }

  bool Item(uint8_t code) {
    const uint8_t argument = At(bytes_, at_ + 1);
    switch (code) {
      case kIntgOcrNewRow:
        if (inSet_ || inAlternative_ || out_.fontFlags == kIntgOcrFontBitMicr) return false;
        CloseRow();
        if (out_.rowCount >= kIntgOcrMaxRows) return false;
        out_.leadingSpaces[out_.rowCount] = 0;
        repeatable_ = false;
        return true;
      case kIntgOcrDefineSet:
        if (inSet_ || inAlternative_ || out_.positionCount > 0 || argument == 0) return false;
        if (sets_.defined[argument - 1] && !expandedCopy_) return false;
        sets_.defined[argument - 1] = true;
        sets_.masks[argument - 1] = 0;
        target_ = &sets_.masks[argument - 1];
        inSet_ = true;
        return true;
      case kIntgOcrEndSet:
        if (!inSet_) return false;
        inSet_ = false;
        return true;
      case kIntgOcrStartAlternative:
        if (inSet_ || inAlternative_) return false;
        alternative_ = 0;
        target_ = &alternative_;
        inAlternative_ = true;
        return true;
      case kIntgOcrEndAlternative:
        if (!inAlternative_) return false;
        inAlternative_ = false;
        return AppendRepeatable(alternative_);
      case kIntgOcrCheckChar:
        return CheckPosition(argument);
      case kIntgOcrRepeat:
        return Repeat(argument, argument);
      case kIntgOcrRepeatRange:
        return Repeat(argument, At(bytes_, at_ + 2));
      case kIntgOcrUserSet:
        if (argument == 0 || !sets_.defined[argument - 1]) return false;
        return Mask(sets_.masks[argument - 1]);
      default:
        break;
    }
    if (code >= kIntgOcrFontSet0 && code <= kIntgOcrFontSet3) {
      const IntgOcrClassMask set = FontSet(code - kIntgOcrFontSet0);
      return set != 0 && Mask(set);
    }
    if (code < kIntgOcrSpace) return false;  // no meaning, and no character of any font
    const uint8_t cls = ClassOf(code);
    if (cls == kIntgOcrNoClass) return false;
    return Mask(IntgOcrClassBit(cls));
  }

  // A set, a user set or a literal: into the set or alternative being defined, or a position of its own.
  bool Mask(IntgOcrClassMask mask) {
    if (inSet_ || inAlternative_) {
      *target_ |= mask;
      return true;
    }
    return AppendRepeatable(mask);
  }

  bool AppendRepeatable(IntgOcrClassMask mask) {
    if (!Append(mask)) return false;
    repeatable_ = true;
    repeatMask_ = mask;
    return true;
  }

  bool Append(IntgOcrClassMask mask) {
    if (out_.positionCount >= kIntgOcrMaxPositions) return false;
    out_.masks[out_.positionCount++] = mask;
    ++rowPositions_;
    return true;
  }

  bool CheckPosition(uint8_t checkByte) {
    if (inSet_ || inAlternative_ || out_.checkCount >= kIntgOcrMaxChecks || checkByte == 0) return false;
    out_.checks[out_.checkCount++] = {
        .row = out_.rowCount, .position = static_cast<uint8_t>(rowPositions_), .checkByte = checkByte};
    repeatable_ = false;
    return Append(FontSet(static_cast<int>(IntgOcrFontSet::Full)));
  }

  bool Repeat(int least, int most) {
    if (inSet_ || inAlternative_ || !repeatable_) return false;
    if (least < 1 || least > kMaxRepeat || most < least || most > kMaxRepeat) return false;
    for (int copy = 1; copy < most; ++copy) {
      if (!Append(repeatMask_)) return false;
    }
    return true;
  }

  bool Space() {
    if (!started_) return false;
    if (inSet_ || inAlternative_) {
      *target_ |= IntgOcrClassBit(kIntgOcrSpaceClass);
      return true;
    }
    if (rowPositions_ == 0) {
      ++out_.leadingSpaces[out_.rowCount];
    } else {
      ++spaces_;
    }
    return true;
  }

  // A single space between positions is a position of its own; a run of them may only end a row.
  bool AfterSpaces(uint8_t code) {
    const int spaces = spaces_;
    spaces_ = 0;
    if (spaces == 0) return true;
    const bool endsRow = code == kIntgOcrEndTemplate || code == kIntgOcrStartFormat || code == kIntgOcrNewRow;
    if (spaces >= 2) return endsRow;
    if (endsRow) return true;
    repeatable_ = false;
    return Append(IntgOcrClassBit(kIntgOcrSpaceClass));
  }

  void CloseRow() {
    if (out_.rowCount < kIntgOcrMaxRows) out_.rowLengths[out_.rowCount] = static_cast<uint8_t>(rowPositions_);
    ++out_.rowCount;
    rowPositions_ = 0;
  }

  bool Finish() const {
    if (out_.rowCount > kIntgOcrMaxRows) return false;
    for (int row = 0; row < out_.rowCount; ++row) {
      const int length = out_.rowLengths[row];
      if (length < kIntgOcrMinRowLength || length > kIntgOcrMaxRowLength) return false;
    }
    for (int check = 0; check < out_.checkCount; ++check) {
      const int modulus = (out_.checks[check].checkByte & kIntgOcrCheckModulusBits) + kIntgOcrCheckModulusBase;
      for (int value = 0; value < modulus; ++value) {
        if (ClassOf(IntgOcrCheckValueChar(value)) == kIntgOcrNoClass) return false;
      }
    }
    return true;
  }

  ByteView bytes_;
  size_t& at_;
  IntgOcrParsedFormat& out_;
  IntgOcrUserSets& sets_;
  uint32_t optionWord_;
  bool expandedCopy_;
  int font_ = 0;
  bool started_ = false;
  bool inSet_ = false;
  bool inAlternative_ = false;
  int rowPositions_ = 0;
  int spaces_ = 0;
  IntgOcrClassMask* target_ = nullptr;
  IntgOcrClassMask alternative_ = 0;
  bool repeatable_ = false;
  IntgOcrClassMask repeatMask_ = 0;
};

}  // namespace

uint8_t IntgOcrCheckValueChar(int value) {
  constexpr int kDigitCount = 10;
  return static_cast<uint8_t>(value < kDigitCount ? '0' + value : 'A' + (value - kDigitCount));
}

bool IntgOcrParseFormat(ByteView bytes, size_t& at, IntgOcrParsedFormat& out, IntgOcrUserSets& sets,
                        uint32_t optionWord, bool expandedCopy) {
  return FormatParser(bytes, at, out, sets, optionWord, expandedCopy).Run();
}

bool IntgOcrAddCharToMask(IntgOcrClassMask& mask, const std::array<uint8_t, 256>& charToClass, uint8_t character,
                          bool clear) {
  if (clear) mask = 0;
  const uint8_t cls = charToClass[character];
  if (cls == kIntgOcrNoClass) return false;
  mask |= IntgOcrClassBit(cls);
  return true;
}

bool IntgOcrMaskHasChar(IntgOcrClassMask mask, const std::array<uint8_t, 256>& charToClass, uint8_t character) {
  const uint8_t cls = charToClass[character];
  return cls == kIntgOcrNoClass || (mask & IntgOcrClassBit(cls)) != 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Variable repeats

std::vector<IntgOcrExpansionGroup> IntgOcrFindExpansions(ByteView bytes) {
  std::vector<IntgOcrExpansionGroup> groups;
  size_t formatStart = 0;
  std::vector<IntgOcrRepeatItem> items;
  const auto closeFormat = [&](size_t end) {
    if (!items.empty()) groups.push_back({.start = formatStart, .end = end, .items = std::move(items)});
    items.clear();
  };
  for (size_t at = 0; at < bytes.size();) {
    const uint8_t code = bytes[at];
    if (code == kIntgOcrEndTemplate) {
      closeFormat(at);
      break;
    }
    if (code == kIntgOcrStartFormat) {
      closeFormat(at);
      formatStart = at;
    } else if (code == kIntgOcrRepeatRange) {
      items.push_back({.at = at, .least = At(bytes, at + 1), .most = At(bytes, at + 2)});
    }
    at += 1 + ArgumentBytes(code);
  }
  return groups;
}

// A group's copy, code 15 with its two arguments rewritten as code 14 with the current count, ended by a code 1.
Bytes IntgOcrExpansionCopy(ByteView bytes, const IntgOcrExpansionGroup& group, std::span<const int> counts) {
  Bytes copy;
  size_t item = 0;
  for (size_t at = group.start; at < group.end;) {
    const uint8_t code = bytes[at];
    const size_t length = 1 + ArgumentBytes(code);
    if (code == kIntgOcrRepeatRange && item < group.items.size() && group.items[item].at == at) {
      copy.push_back(kIntgOcrRepeat);
      copy.push_back(static_cast<uint8_t>(counts[item++]));
    } else {
      for (size_t k = 0; k < length && at + k < bytes.size(); ++k) copy.push_back(bytes[at + k]);
    }
    at += length;
  }
  copy.push_back(kIntgOcrStartFormat);
  return copy;
}

bool IntgOcrNextExpansion(const IntgOcrExpansionGroup& group, std::span<int> counts) {
  for (size_t item = 0; item < group.items.size(); ++item) {
    if (counts[item] < group.items[item].most) {
      ++counts[item];
      return true;
    }
    counts[item] = group.items[item].least;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------------------------
// Walking a template's formats

namespace {

// Calls visit(parsed format) for every format of a template, the expanded ones once per combination of counts;
// false as soon as a format is rejected or visit answers false. The set definitions belong to the template.
template <typename Visit>
bool ForEachFormat(ByteView bytes, uint32_t optionWord, Visit&& visit) {
  IntgOcrUserSets sets;
  const std::vector<IntgOcrExpansionGroup> groups = IntgOcrFindExpansions(bytes);
  auto parsed = std::make_unique<IntgOcrParsedFormat>();
  size_t group = 0;
  size_t at = 0;
  while (At(bytes, at) == kIntgOcrStartFormat) {
    if (group < groups.size() && groups[group].start == at) {
      const IntgOcrExpansionGroup& g = groups[group];
      std::vector<int> counts;
      for (const IntgOcrRepeatItem& item : g.items) counts.push_back(item.least);
      do {
        const Bytes copy = IntgOcrExpansionCopy(bytes, g, counts);
        size_t copyAt = 0;
        if (!IntgOcrParseFormat(copy, copyAt, *parsed, sets, optionWord, true) || !visit(*parsed)) return false;
      } while (IntgOcrNextExpansion(g, counts));
      at = g.end;
      ++group;
      continue;
    }
    if (!IntgOcrParseFormat(bytes, at, *parsed, sets, optionWord, false) || !visit(*parsed)) return false;
  }
  return At(bytes, at) == kIntgOcrEndTemplate;
}

// How many formats a template compiles into, counted before anything is expanded; saturates above the limit.
int FormatCount(ByteView bytes) {
  const std::vector<IntgOcrExpansionGroup> groups = IntgOcrFindExpansions(bytes);
  int total = 0;
  size_t group = 0;
  for (size_t at = 0; at < bytes.size() && bytes[at] != kIntgOcrEndTemplate; at += 1 + ArgumentBytes(bytes[at])) {
    if (bytes[at] != kIntgOcrStartFormat) continue;
    int64_t combinations = 1;
    if (group < groups.size() && groups[group].start == at) {
      for (const IntgOcrRepeatItem& item : groups[group].items) {
        combinations *= std::max(1, item.most - item.least + 1);
        combinations = std::min<int64_t>(combinations, kIntgOcrMaxFormats + 1);
      }
      ++group;
    }
    total = static_cast<int>(std::min<int64_t>(total + combinations, kIntgOcrMaxFormats + 1));
  }
  return total;
}

struct CompileItem {
  ByteView bytes;
  IntgOcrParser parser;
};

IntgOcrFormat CompiledFormat(const IntgOcrParsedFormat& parsed, IntgOcrParser parser) {
  IntgOcrFormat format;
  format.rowLengths.assign(parsed.rowLengths.begin(), parsed.rowLengths.begin() + parsed.rowCount);
  format.leadingSpaces.assign(parsed.leadingSpaces.begin(), parsed.leadingSpaces.begin() + parsed.rowCount);
  format.masks.assign(parsed.masks.begin(), parsed.masks.begin() + parsed.positionCount);
  format.checks.assign(parsed.checks.begin(), parsed.checks.begin() + parsed.checkCount);
  format.unreadRows = format.rowLengths;
  format.unreadRows.push_back(kIntgOcrRowsEnd);
  format.parser = parser;
  format.fontCodeIndex = parsed.fontCodeIndex;
  format.fontFlags = parsed.fontFlags;
  format.rowCount = parsed.rowCount;
  format.positionCount = parsed.positionCount;
  return format;
}

// The font bits a format counts for: OCR-A also for OCR-B, and OCR-B also for OCR-A unless the option word says not.
uint8_t CountedFonts(uint8_t flags, uint32_t optionWord) {
  uint8_t fonts = flags;
  if ((flags & kIntgOcrFontBitOcrA) != 0) fonts |= kIntgOcrFontBitOcrB;
  if ((flags & kIntgOcrFontBitOcrB) != 0 && (optionWord & kIntgOcrOptionNoSecondOne) == 0) {
    fonts |= kIntgOcrFontBitOcrA;
  }
  return fonts;
}

IntgOcrFontSlot BuildFontSlot(int fontIndex, const IntgOcrTemplateSet& set, uint32_t optionWord, int largestPositions) {
  IntgOcrFontSlot slot;
  slot.font = &IntgOcrFont(fontIndex);
  slot.fontBit = static_cast<uint8_t>(1U << fontIndex);
  slot.fontIndex = static_cast<uint8_t>(fontIndex);
  slot.classCount = slot.font->classCount;
  slot.largestPositions = static_cast<uint16_t>(largestPositions);
  const bool digitsOnly = (optionWord & kIntgOcrOptionNoSecondOne) != 0;
  IntgOcrClassMask mask =
      IntgOcrFontSetMask(fontIndex, digitsOnly ? IntgOcrFontSet::Digits : IntgOcrFontSet::Alphanumeric, optionWord);
  for (const IntgOcrFormat& format : set.formats) {
    if ((format.fontFlags & slot.fontBit) == 0) continue;
    for (const IntgOcrClassMask position : format.masks) mask |= position;
    for (const IntgOcrCheckPosition& check : format.checks) {
      const int modulus = (check.checkByte & kIntgOcrCheckModulusBits) + kIntgOcrCheckModulusBase;
      for (int value = 0; value < modulus; ++value) {
        const uint8_t cls = IntgOcrCharClass(fontIndex, IntgOcrCheckValueChar(value));
        if (cls != kIntgOcrNoClass) mask |= IntgOcrClassBit(cls);
      }
    }
  }
  constexpr int kFewestClasses = 10;
  if (std::popcount(mask) < kFewestClasses) mask |= IntgOcrFontSetMask(fontIndex, IntgOcrFontSet::Digits, optionWord);
  slot.classMask = mask;
  slot.recognition.assign(static_cast<size_t>(largestPositions), IntgOcrRecognition{});
  return slot;
}

// Compiles the list into a fresh set; false when the formats are too many.
bool Compile(std::span<const CompileItem> items, uint32_t enableBits, uint32_t optionWord, IntgOcrTemplateSet& set) {
  std::array<int, kIntgOcrFontCount> largest{};
  uint8_t counted = 0;
  for (const CompileItem& item : items) {
    const bool ok = ForEachFormat(item.bytes, optionWord, [&](const IntgOcrParsedFormat& parsed) {
      if (set.formats.size() >= static_cast<size_t>(kIntgOcrMaxFormats)) return false;
      set.formats.push_back(CompiledFormat(parsed, item.parser));
      const uint8_t fonts = CountedFonts(parsed.fontFlags, optionWord);
      counted |= fonts;
      set.requestedFonts |= parsed.fontFlags;
      set.maxRows = std::max(set.maxRows, parsed.rowCount);
      for (int font = 0; font < kIntgOcrFontCount; ++font) {
        if ((fonts >> font & 1) != 0) largest[font] = std::max<int>(largest[font], parsed.positionCount);
      }
      return true;
    });
    if (!ok) return false;
  }
  for (int font = 0; font < kIntgOcrFontCount; ++font) {
    if ((counted >> font & 1) == 0) continue;
    set.fonts.push_back(BuildFontSlot(font, set, optionWord, largest[font]));
    const IntgOcrFontSlot& slot = set.fonts.back();
    set.fontGroups |= font == static_cast<int>(IntgOcrFontIndex::Micr) ? kIntgOcrGroupMicr : kIntgOcrGroupText;
    if ((slot.classMask & IntgOcrClassBit(kIntgOcrSpaceClass)) != 0) set.spaceInMask = true;
  }
  set.fontMask = counted;
  set.enableBits = static_cast<uint8_t>(enableBits);
  set.optionWord = optionWord;
  set.compiled = true;
  return true;
}

}  // namespace

ByteView IntgOcrDefaultTemplate() { return kDefaultTemplate; }

bool IntgOcrTemplateValid(ByteView bytes, uint32_t optionWord) {
  if (At(bytes, 0) != kIntgOcrStartFormat) return false;
  if (FormatCount(bytes) > kIntgOcrMaxFormats) return false;
  return ForEachFormat(bytes, optionWord, [](const IntgOcrParsedFormat&) { return true; });
}

IntgOcrSetupStatus IntgOcrCompileTemplates(ByteView userTemplate, uint32_t enableBits, uint32_t optionWord) {
  if (!userTemplate.empty() && !IntgOcrTemplateValid(userTemplate, optionWord)) {
    return IntgOcrSetupStatus::InvalidTemplate;
  }
  if (userTemplate.empty()) enableBits &= ~kIntgOcrEnableUser;

  StaticVector<CompileItem, 6> items;
  for (const BuiltIn& builtIn : kBuiltIns) {
    if ((enableBits & builtIn.enableBit) != 0) items.Push({builtIn.bytes, builtIn.parser});
  }
  if ((enableBits & kIntgOcrEnableUser) != 0) items.Push({userTemplate, IntgOcrParser::UserFormat});
  if ((enableBits & (kIntgOcrEnableIsbn | kIntgOcrEnablePrice)) != 0) {
    items.Push({kIsbnAndPriceTemplate, IntgOcrParser::IsbnOrPrice});
  }
  int total = 0;
  for (const CompileItem& item : items) total += FormatCount(item.bytes);
  if (total > kIntgOcrMaxFormats) return IntgOcrSetupStatus::InvalidTemplate;

  try {
    IntgOcrTemplateSet compiled;
    if (!Compile(items, enableBits, optionWord, compiled)) return IntgOcrSetupStatus::InvalidTemplate;
    IntgOcrTemplates() = std::move(compiled);
  } catch (const std::bad_alloc&) {
    IntgOcrFreeBuffers();
    return IntgOcrSetupStatus::OutOfMemory;
  }
  return IntgOcrSetupStatus::Done;
}

void IntgOcrFreeBuffers() { IntgOcrTemplates() = {}; }

IntgOcrSetupStatus IntgOcrSetup(ByteView ocrTemplate, uint32_t enableBits, IntgOcrState& state) {
  const ByteView text = ocrTemplate.empty() ? ByteView() : ocrTemplate;
  const auto optionWord = static_cast<uint32_t>(IntgEngineSettings()[IntgSetting::OcrOptions]);
  const IntgOcrSetupStatus status = IntgOcrCompileTemplates(text, enableBits, optionWord);
  if (status == IntgOcrSetupStatus::Done) state.enableBits = enableBits;
  return status;
}

IntgOcrSetupStatus IntgOcrInit(IntgOcrState& state) {
  IntgOcrFreeBuffers();
  state.ocrTemplate.assign(std::begin(kDefaultTemplate), std::end(kDefaultTemplate));
  state.enableBits = kIntgOcrEnableUser;
  return IntgOcrSetup(state.ocrTemplate, state.enableBits, state);
}

}  // namespace kestro
