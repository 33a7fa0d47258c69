// The OCR template compiler: it walks every format of the user template and of the built-in templates that the enable
// bits add, each format with variable repeat counts once per combination of counts, and compiles them into the
// formats and font slots that the later stages read.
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
// Set 1 holds the number's characters and set 2 the currency signs. Only the first format defines
// them; the three macro-built formats refer back to them, which works because ForEachFormat keeps
// one set table for the whole template. So the first format has to stay first. Each of the four
// formats ends in a range of 3 to 6 digits, four counts each, so the template compiles into 16
// formats.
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

// Ties one enable bit to the template it switches on and the parser its formats are given. The
// view owns nothing; it points at the constant arrays above, which live as long as the program.
struct BuiltIn {
  uint32_t enableBit;
  ByteView bytes;
  IntgOcrParser parser;
};
// The order here is the order in which the formats land in the compiled set, ahead of the user's
// own and of the combined ISBN and price lines.
const std::array<BuiltIn, 4> kBuiltIns{{
    {kIntgOcrEnableMrz, kMrzTemplate, IntgOcrParser::Mrz},
    {kIntgOcrEnableIsbn, kIsbnTemplate, IntgOcrParser::IsbnOrPrice},
    {kIntgOcrEnablePrice, kPriceTemplate, IntgOcrParser::IsbnOrPrice},
    {kIntgOcrEnableMicr, kMicrTemplate, IntgOcrParser::Micr},
}};

// ---------------------------------------------------------------------------------------------------------------
// Walking a template's formats

// Calls visit(parsed format) for every format of a template, the expanded ones once per combination of counts;
// false as soon as a format is rejected or visit answers false. The set definitions belong to the template.
template <typename Visit>
bool ForEachFormat(ByteView bytes, uint32_t optionWord, Visit&& visit) {
  // Declared outside the loop so that a set defined in one format can be used by later ones:
  // kMrzTemplate defines set 1 in its 44-character format and relies on it in the other two.
  IntgOcrUserSets sets;
  const std::vector<IntgOcrExpansionGroup> groups = IntgOcrFindExpansions(bytes);
  // One record serves every format of the walk, so visit must copy what it wants to keep; the next
  // parse writes into the same object.
  auto parsed = std::make_unique<IntgOcrParsedFormat>();
  // A cursor that moves through the groups in step with the template. It relies on the groups
  // being listed in the order of their start offsets, since a group that was passed over is not
  // looked at again.
  size_t group = 0;
  size_t at = 0;
  while (IntgOcrTemplateByte(bytes, at) == kIntgOcrStartFormat) {
    if (group < groups.size() && groups[group].start == at) {
      const IntgOcrExpansionGroup& g = groups[group];
      std::vector<int> counts;
      // The first combination gives every item its smallest count. For the range 3 to 6 of
      // kPriceTemplate that is 3, and the do-while visits it before asking for the next one.
      for (const IntgOcrRepeatItem& item : g.items) counts.push_back(item.least);
      do {
        // Each combination is parsed from its own copy of the format, beginning at offset 0 of
        // that copy, so this parse doesn't move the offset in the template itself.
        const Bytes copy = IntgOcrExpansionCopy(bytes, g, counts);
        size_t copyAt = 0;
        if (!IntgOcrParseFormat(copy, copyAt, *parsed, sets, optionWord, true) || !visit(*parsed)) return false;
      } while (IntgOcrNextExpansion(g, counts));
      // Only now does the walk step past the source format, once for all its combinations. Without
      // this the same format would be met again at the top of the loop.
      at = g.end;
      ++group;
      continue;
    }
    // Here the parser advances the offset itself, to the start of the next format or to the byte
    // that ends the loop.
    if (!IntgOcrParseFormat(bytes, at, *parsed, sets, optionWord, false) || !visit(*parsed)) return false;
  }
  // The loop stops at any byte that is not a format start, so this tells a properly closed
  // template from one that has something else after its last format.
  return IntgOcrTemplateByte(bytes, at) == kIntgOcrEndTemplate;
}

// How many formats a template compiles into, counted before anything is expanded; saturates above the limit.
int FormatCount(ByteView bytes) {
  const std::vector<IntgOcrExpansionGroup> groups = IntgOcrFindExpansions(bytes);
  int total = 0;
  size_t group = 0;
  // Argument bytes are stepped over together with their code; otherwise a repeat count or a set
  // number could be taken for a format start or the end marker. The size test also ends the count
  // when a template has no end marker.
  for (size_t at = 0; at < bytes.size() && bytes[at] != kIntgOcrEndTemplate;
       at += 1 + IntgOcrArgumentBytes(bytes[at])) {
    if (bytes[at] != kIntgOcrStartFormat) continue;
    // A format without a variable repeat counts once.
    int64_t combinations = 1;
    if (group < groups.size() && groups[group].start == at) {
      for (const IntgOcrRepeatItem& item : groups[group].items) {
        // Both ends of the range count: 4 to 40 in kMicrTemplate gives 37 formats. A range whose
        // upper end lies below its lower one counts as 1 and so can't turn the product into zero
        // or a negative number.
        combinations *= std::max(1, item.most - item.least + 1);
        // Clamping after each factor keeps the product from overflowing however many ranges a
        // format has. One above the limit is enough, as the callers only ask whether the limit is
        // exceeded.
        combinations = std::min<int64_t>(combinations, kIntgOcrMaxFormats + 1);
      }
      ++group;
    }
    total = static_cast<int>(std::min<int64_t>(total + combinations, kIntgOcrMaxFormats + 1));
  }
  return total;
}

// One template waiting to be compiled. The bytes are only viewed, so they must stay in place until
// Compile returns; the compiled formats hold copies of their own.
struct CompileItem {
  ByteView bytes;
  IntgOcrParser parser;
};

// Copies the used front part of each of the parser's arrays, as told by its counts, into vectors
// of exactly that size. The result no longer depends on the parse record, which the walk reuses.
IntgOcrFormat CompiledFormat(const IntgOcrParsedFormat& parsed, IntgOcrParser parser) {
  IntgOcrFormat format;
  format.rowLengths.assign(parsed.rowLengths.begin(), parsed.rowLengths.begin() + parsed.rowCount);
  format.leadingSpaces.assign(parsed.leadingSpaces.begin(), parsed.leadingSpaces.begin() + parsed.rowCount);
  format.masks.assign(parsed.masks.begin(), parsed.masks.begin() + parsed.positionCount);
  format.checks.assign(parsed.checks.begin(), parsed.checks.begin() + parsed.checkCount);
  // Starts as the row lengths plus an end mark, so it is one entry longer than rowCount: lengths
  // 44, 44 become 44, 44, kIntgOcrRowsEnd.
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
  // The format's own bits always stay. With the option bit set the widening is one-way: an OCR-A
  // format still counts for OCR-B, but an OCR-B format counts for OCR-B alone.
  uint8_t fonts = flags;
  if ((flags & kIntgOcrFontBitOcrA) != 0) fonts |= kIntgOcrFontBitOcrB;
  if ((flags & kIntgOcrFontBitOcrB) != 0 && (optionWord & kIntgOcrOptionNoSecondOne) == 0) {
    fonts |= kIntgOcrFontBitOcrA;
  }
  return fonts;
}

// Builds the per-font working data, including the mask of character classes the font may have to
// tell apart. It reads every format in the set, so all of them must be compiled before the first
// slot is built.
IntgOcrFontSlot BuildFontSlot(int fontIndex, const IntgOcrTemplateSet& set, uint32_t optionWord, int largestPositions) {
  IntgOcrFontSlot slot;
  slot.font = &IntgOcrFont(fontIndex);
  slot.fontBit = static_cast<uint8_t>(1U << fontIndex);
  slot.fontIndex = static_cast<uint8_t>(fontIndex);
  slot.classCount = slot.font->classCount;
  slot.largestPositions = static_cast<uint16_t>(largestPositions);
  const bool digitsOnly = (optionWord & kIntgOcrOptionNoSecondOne) != 0;
  // The mask starts from a whole character set, digits or letters and digits by the option bit,
  // and the steps below only ever add classes to it.
  IntgOcrClassMask mask =
      IntgOcrFontSetMask(fontIndex, digitsOnly ? IntgOcrFontSet::Digits : IntgOcrFontSet::Alphanumeric, optionWord);
  for (const IntgOcrFormat& format : set.formats) {
    // This tests the fonts the format itself names, not the widened ones of CountedFonts. A slot
    // that exists only through widening therefore keeps its starting set and gains nothing from
    // that format's positions.
    if ((format.fontFlags & slot.fontBit) == 0) continue;
    for (const IntgOcrClassMask position : format.masks) mask |= position;
    for (const IntgOcrCheckPosition& check : format.checks) {
      // A check position can hold any value from 0 to modulus - 1, so the character of each one
      // joins the mask, even if no position mask of the format contains it.
      const int modulus = (check.checkByte & kIntgOcrCheckModulusBits) + kIntgOcrCheckModulusBase;
      for (int value = 0; value < modulus; ++value) {
        const uint8_t cls = IntgOcrCharClass(fontIndex, IntgOcrCheckValueChar(value));
        // A check character that this font has no class for is left out, because there is no class
        // bit to set.
        if (cls != kIntgOcrNoClass) mask |= IntgOcrClassBit(cls);
      }
    }
  }
  constexpr int kFewestClasses = 10;
  // A mask of nine classes or fewer gets the digits added; one of ten or more is left as it is.
  if (std::popcount(mask) < kFewestClasses) mask |= IntgOcrFontSetMask(fontIndex, IntgOcrFontSet::Digits, optionWord);
  slot.classMask = mask;
  // One blank result for each position of the longest format that counts for this font, so any
  // shorter format fits as well.
  slot.recognition.assign(static_cast<size_t>(largestPositions), IntgOcrRecognition{});
  return slot;
}

// Compiles the list into a fresh set; false when the formats are too many.
bool Compile(std::span<const CompileItem> items, uint32_t enableBits, uint32_t optionWord, IntgOcrTemplateSet& set) {
  // The most positions seen per font, indexed by font. It is filled during the walk and later sets
  // the size of each slot's result buffer.
  std::array<int, kIntgOcrFontCount> largest{};
  uint8_t counted = 0;
  for (const CompileItem& item : items) {
    const bool ok = ForEachFormat(item.bytes, optionWord, [&](const IntgOcrParsedFormat& parsed) {
      // Tested before the append, so the set never grows past the limit. Answering false ends the
      // walk and makes the whole compile fail.
      if (set.formats.size() >= static_cast<size_t>(kIntgOcrMaxFormats)) return false;
      set.formats.push_back(CompiledFormat(parsed, item.parser));
      const uint8_t fonts = CountedFonts(parsed.fontFlags, optionWord);
      counted |= fonts;
      // Two records are kept: requestedFonts has the fonts as the templates name them, while
      // counted also has those added by CountedFonts and decides which slots get built.
      set.requestedFonts |= parsed.fontFlags;
      set.maxRows = std::max(set.maxRows, parsed.rowCount);
      for (int font = 0; font < kIntgOcrFontCount; ++font) {
        // A format of 8 positions in OCR-A alone raises the entries of both OCR-A and OCR-B to at
        // least 8, since it counts for both.
        if ((fonts >> font & 1) != 0) largest[font] = std::max<int>(largest[font], parsed.positionCount);
      }
      return true;
    });
    // The set is left partly filled here, so the caller has to throw it away.
    if (!ok) return false;
  }
  // A second pass, because a slot's class mask and buffer size depend on the formats of all items.
  for (int font = 0; font < kIntgOcrFontCount; ++font) {
    if ((counted >> font & 1) == 0) continue;
    // Slots are added in rising font order and fonts that don't count are skipped, so a slot's
    // place in the vector need not equal its font index; the slot carries that index itself.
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

// The view points at constant data and stays valid for the life of the program.
ByteView IntgOcrDefaultTemplate() { return kDefaultTemplate; }

bool IntgOcrTemplateValid(ByteView bytes, uint32_t optionWord) {
  // Without this test a template made of the end marker alone would pass, since ForEachFormat
  // accepts a walk over zero formats.
  if (IntgOcrTemplateByte(bytes, 0) != kIntgOcrStartFormat) return false;
  // Counting comes before the walk because a few bytes can stand for a great many formats: three
  // ranges of 1 to 40 in one format make 64,000 combinations, each of which would be copied and
  // parsed.
  if (FormatCount(bytes) > kIntgOcrMaxFormats) return false;
  return ForEachFormat(bytes, optionWord, [](const IntgOcrParsedFormat&) { return true; });
}

// A user template that is not empty must be valid even when its enable bit is off. The set in use
// is replaced only when everything has compiled; a rejected template leaves it as it was.
IntgOcrSetupStatus IntgOcrCompileTemplates(ByteView userTemplate, uint32_t enableBits, uint32_t optionWord) {
  if (!userTemplate.empty() && !IntgOcrTemplateValid(userTemplate, optionWord)) {
    return IntgOcrSetupStatus::InvalidTemplate;
  }
  // With no user template the bit is dropped rather than treated as an error, and the compiled set
  // records the reduced bits.
  if (userTemplate.empty()) enableBits &= ~kIntgOcrEnableUser;

  // Six places are exactly enough: the four built-in templates, the user's and the combined ISBN
  // and price template. Another built-in needs a larger capacity.
  StaticVector<CompileItem, 6> items;
  for (const BuiltIn& builtIn : kBuiltIns) {
    if ((enableBits & builtIn.enableBit) != 0) items.Push({builtIn.bytes, builtIn.parser});
  }
  if ((enableBits & kIntgOcrEnableUser) != 0) items.Push({userTemplate, IntgOcrParser::UserFormat});
  // Either bit brings in the combined lines, and both together still add them once. The ISBN bit
  // alone thus yields 4 plus 16 formats.
  if ((enableBits & (kIntgOcrEnableIsbn | kIntgOcrEnablePrice)) != 0) {
    items.Push({kIsbnAndPriceTemplate, IntgOcrParser::IsbnOrPrice});
  }
  int total = 0;
  // Each count is at most one above the limit and there are at most six items, so the plain sum
  // can't run away.
  for (const CompileItem& item : items) total += FormatCount(item.bytes);
  if (total > kIntgOcrMaxFormats) return IntgOcrSetupStatus::InvalidTemplate;

  try {
    // Built in a local object and moved into place as the last step, so a failure midway never
    // exposes a partly filled set. With no enable bits the list is empty and an empty set is
    // installed as a success.
    IntgOcrTemplateSet compiled;
    if (!Compile(items, enableBits, optionWord, compiled)) return IntgOcrSetupStatus::InvalidTemplate;
    IntgOcrTemplates() = std::move(compiled);
  } catch (const std::bad_alloc&) {
    // The local set is already destroyed when this runs. The set in use is given up too, so after
    // running out of memory no earlier templates remain, unlike after a rejected one.
    IntgOcrFreeBuffers();
    return IntgOcrSetupStatus::OutOfMemory;
  }
  return IntgOcrSetupStatus::Done;
}

// Assigning an empty set drops the formats and the font slots together; references into the old
// ones must not be used afterwards.
void IntgOcrFreeBuffers() { IntgOcrTemplates() = {}; }

IntgOcrSetupStatus IntgOcrSetup(ByteView ocrTemplate, uint32_t enableBits, IntgOcrState& state) {
  const ByteView text = ocrTemplate.empty() ? ByteView() : ocrTemplate;
  // The option word is read from the settings at this moment, and the compiled set keeps that
  // value. A later change of the setting reaches the templates only through another setup.
  const auto optionWord = static_cast<uint32_t>(IntgEngineSettings()[IntgSetting::OcrOptions]);
  const IntgOcrSetupStatus status = IntgOcrCompileTemplates(text, enableBits, optionWord);
  // The state changes only on success. It receives the bits as the caller passed them, including
  // the user bit that an empty template makes the compiler ignore.
  if (status == IntgOcrSetupStatus::Done) state.enableBits = enableBits;
  return status;
}

IntgOcrSetupStatus IntgOcrInit(IntgOcrState& state) {
  // Dropping the old set first means that a failed start leaves no templates behind from an
  // earlier session.
  IntgOcrFreeBuffers();
  // The default template is stored as if the user had supplied it and enabled through the user
  // bit, so its format gets the UserFormat parser.
  state.ocrTemplate.assign(std::begin(kDefaultTemplate), std::end(kDefaultTemplate));
  state.enableBits = kIntgOcrEnableUser;
  // The template is passed as a view of the state's own buffer while the same state is handed over
  // for writing. That works because IntgOcrSetup writes only enableBits and leaves the buffer
  // alone.
  return IntgOcrSetup(state.ocrTemplate, state.enableBits, state);
}

}  // namespace kestro
