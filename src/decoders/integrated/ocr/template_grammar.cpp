// The OCR template grammar: the codes of a template's bytes, the rules each format must keep, and the expansion
// of variable repeat counts into one fixed format per combination of counts.
#include "decoders/integrated/ocr/template_grammar.h"

#include <utility>

namespace kestro {
namespace {

// A count includes the position being repeated, so 50 means that position and 49 copies.
constexpr int kMaxRepeat = 50;
constexpr int kFontCodes = 5;
// Font flags by font code - 1; the codes above have no font.
constexpr std::array<uint8_t, kFontCodes> kFontFlags{kIntgOcrFontBitOcrA, kIntgOcrFontBitOcrB,
                                                     kIntgOcrFontBitOcrA | kIntgOcrFontBitOcrB, kIntgOcrFontBitMicr,
                                                     kIntgOcrFontBitSemi};
// The font whose map and sets a font code uses.
constexpr std::array<int, kFontCodes> kTableFont{0, 0, 0, 2, 3};

}  // namespace

// Reads past the end yield 0, so the parser needs no length checks of its own. A code cut off
// before its argument sees argument 0, which font codes, set numbers, check bytes and repeat
// counts all reject.
uint8_t IntgOcrTemplateByte(ByteView bytes, size_t at) {
  return at < bytes.size() ? bytes[at] : uint8_t{kIntgOcrEndTemplate};
}

// The parser and the expansion scan both step by 1 plus this count. With a wrong length here,
// argument bytes would be read as codes, or codes skipped as arguments.
size_t IntgOcrArgumentBytes(uint8_t code) {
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

namespace {

uint8_t At(ByteView bytes, size_t at) { return IntgOcrTemplateByte(bytes, at); }
size_t ArgumentBytes(uint8_t code) { return IntgOcrArgumentBytes(code); }

// The state of one format being parsed.
class FormatParser {
 public:
  FormatParser(ByteView bytes, size_t& at, IntgOcrParsedFormat& out, IntgOcrUserSets& sets, uint32_t optionWord,
               bool expandedCopy)
      : bytes_(bytes), at_(at), out_(out), sets_(sets), optionWord_(optionWord), expandedCopy_(expandedCopy) {}

  // Spaces are only counted as they come; the next other code settles them through AfterSpaces
  // before it is handled itself. The first code 1 opens the format and the second ends it
  // unconsumed, so the caller can parse the next format from the same at_. A set or alternative
  // still open at that point fails the format.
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
    // Clears what an earlier format left in out_. sets_ is left alone, so sets defined by one
    // format can be used by later ones parsed with the same sets_.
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
        // Closing the row raises rowCount, which is then the new row's index and has to be checked
        // before leadingSpaces is written. repeatable_ is dropped so that a repeat cannot copy the
        // last position of the row before.
        CloseRow();
        if (out_.rowCount >= kIntgOcrMaxRows) return false;
        out_.leadingSpaces[out_.rowCount] = 0;
        repeatable_ = false;
        return true;
      case kIntgOcrDefineSet:
        // Sets have to come before the format's first position. Numbers 1 to 255 land at 0 to 254,
        // so argument 0 must be refused before it is used as an index.
        if (inSet_ || inAlternative_ || out_.positionCount > 0 || argument == 0) return false;
        // An expanded copy repeats its format's definitions, so there a second definition is
        // allowed and starts the set afresh.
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
      // A set with no class in this font would make a position that nothing could match, so it
      // fails the format.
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
    // Recorded before Append raises rowPositions_, so position counts from 0 within the row: after
    // three positions the check character is at 3. Append then gives it the font's full set, and a
    // repeat cannot follow it.
    out_.checks[out_.checkCount++] = {
        .row = out_.rowCount, .position = static_cast<uint8_t>(rowPositions_), .checkByte = checkByte};
    repeatable_ = false;
    return Append(FontSet(static_cast<int>(IntgOcrFontSet::Full)));
  }

  // The position already stands, so only most - 1 copies are added: a count of 4 adds 3. A range
  // parsed directly is laid out at its longest. repeatable_ stays set, so a second repeat adds to
  // the first: 3 and then 2 give 3 + 1 = 4 positions.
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
    // Clearing spaces_ first makes each run count once. Between "A" and "B", one space gives three
    // positions in all and two spaces fail the format; spaces before a new row or the end are
    // dropped.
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
      // Each value below the modulus needs a character in the font: a modulus of 11 needs "0" to
      // "9" and "A", so a font without a class for "A" fails the format.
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
    // formatStart still holds the start of the format being closed, so this has to run before
    // formatStart moves on. A format without a code 15 makes no group. clear() puts the moved-from
    // vector back into a known state.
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
    // Stepping over the arguments keeps a repeat count of 15 from being taken for a code 15.
    at += 1 + ArgumentBytes(code);
  }
  return groups;
}

// A group's copy, code 15 with its two arguments rewritten as code 14 with the current count, ended by a code 1.
Bytes IntgOcrExpansionCopy(ByteView bytes, const IntgOcrExpansionGroup& group, std::span<const int> counts) {
  // counts needs one entry for each item, in the same order. The bytes 1, 2, "A", 15, 2, 4 with a
  // count of 3 become 1, 2, "A", 14, 3, 1, and the closing 1 stops the parser as the next format
  // would.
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
  // The counts must start at each item's least. Ranges 1..2 and 1..3 run through (1,1), (2,1),
  // (1,2), (2,2), (1,3), (2,3); the next call sets both back to 1 and answers false, after 2 * 3 =
  // 6 formats.
  for (size_t item = 0; item < group.items.size(); ++item) {
    if (counts[item] < group.items[item].most) {
      ++counts[item];
      return true;
    }
    counts[item] = group.items[item].least;
  }
  return false;
}

}  // namespace kestro
