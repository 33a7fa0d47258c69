/*
 * Holds the engine's settings, ruled by two constant tables: one for numbers, one for texts. A tag
 * belongs to at most one of them, and its row gives the starting value, the limit and the label.
 * The constructor loads the starting values; after that Set and SetText look up the row and refuse
 * what it does not allow, while Get, Text and Describe read back what is stored. A new setting
 * therefore needs a row here before the host can reach it.
 */
#include "decoders/corvexa/core/menu.h"

#include <algorithm>

namespace kestro {
namespace {

// How many bits the host's value keeps.
enum class Kind { Byte, Word };

// One row for each numeric tag. Rows that name no label or limit get an empty label and accept any
// value.
struct NumberSetting {
  MenuTag tag;
  Kind kind;
  // The constructor stores this directly, without the limit or the narrowing that Set applies, so
  // a row must start with a value that fits its own kind and limit.
  int initial;
  // Not unique: "Min" and "Max" stand in many rows, so a label makes sense next to those of its
  // neighbours and cannot serve to find a setting.
  std::string_view label = "";
  // Inclusive and compared without sign. A limit of 2 takes 0, 1 and 2 and refuses -1, which turns
  // into a huge number; with the default, -1 passes.
  uint32_t largest = UINT32_MAX;
};

// One row for each text tag. The row's position is also the index of its stored text, so the order
// here decides the order of the slots.
struct TextSetting {
  MenuTag tag;
  // In bytes and inclusive: a limit of 10 takes ten characters and refuses eleven.
  size_t longest;
  // Must fit the limit beside it, because the constructor loads it through SetText and does not
  // look at the answer.
  std::string_view initial;
  std::string_view label;
};

using enum MenuTag;
using enum Kind;

// clang-format off
constexpr NumberSetting kNumbers[] = {
    {Stacked, Byte, 0, "Stackd"},
    {Matrix, Byte, 0, "Matrix"},
    {Security, Word, 3, "Sec"},
    {DecodeMode, Word, 0, "DecMod"},
    {StripSpacing, Word, 1, "wid"},
    {StripThickness, Word, 8, "ASH"},
    {FixedLines, Word, 0, "DecFix"},
    {PrintWeight, Word, 4, "PrtWgt"},
    {Locate, Byte, 0, "loc"},
    {AddOnDelayMs, Word, 120, "DlyAdd"},
    {ConcatenationMs, Word, 300, "Cct"},
    {CompositeMs, Word, 300, "Com"},
    {PairHoldOffMs, Word, 50},
    {PairLifetimeMs, Word, 200},
    {ScanZone, Word, 20, "ScnZon"},
    {AimWindow, Byte, 0, "win"},
    {AimLeft, Word, 40, "lft"},
    {AimRight, Word, 60, "rgt"},
    {AimTop, Word, 40, "top"},
    {AimBottom, Word, 60, "bot"},
    {Zoom, Byte, 0, "Zom"},
    {Vigour, Byte, 2, "Vig"},
    {MultiLine, Byte, 1, "MLD"},
    {Refit, Byte, 1, "Rft"},
    {DecodeBox, Byte, 0, "DecBox"},
    {BoxWidth, Byte, 50, "BxW"},
    {BoxHeight, Byte, 50, "BxH"},
    {Adaptive, Byte, 1, "A_DAPT"},
    {QualityReport, Word, 0, "2D_PQA"},
    {MarginLeft, Word, 0, "MarLft"},
    {MarginRight, Word, 0, "Rgt"},
    {MarginTop, Word, 0, "Top"},
    {MarginBottom, Word, 0, "Bot"},
    {CodabarOn, Byte, 0, "CbrEna"},
    {CodabarSendStartStop, Byte, 0, "SSX"},
    {CodabarCheck, Word, 0, "Ck2", 2},
    // Off, as Code 93's append: the scanner pairs Codabar symbols itself. On, one that starts or stops with D would wait
    // for a partner.
    {CodabarConcatenate, Word, 0, "Cct", 2},
    {CodabarMin, Word, 4, "Min"},
    {CodabarMax, Word, 60, "Max"},
    {Code39On, Byte, 0, "C39Ena"},
    {Code39SendStartStop, Byte, 0, "SSX"},
    {Code39Check, Word, 0, "Ck2", 2},
    {Code39Min, Word, 1, "Min"},
    {Code39Max, Word, 48, "Max"},
    {Code39Append, Byte, 0, "App"},
    {Code32On, Byte, 0, "B32"},
    {Code39FullAscii, Byte, 1, "ASC"},
    {InterleavedOn, Byte, 0, "I25Ena"},
    {InterleavedCheck, Word, 0, "Ck2", 4},
    {InterleavedMin, Word, 4, "Min"},
    {InterleavedMax, Word, 80, "Max"},
    {Code93On, Byte, 0, "C93Ena"},
    {Code93Min, Word, 1, "Min"},
    {Code93Max, Word, 80, "Max"},
    // Off, as for Code 39: the host's append setting never reaches the engine, and the scanner joins the pieces itself.
    // On, every Code 93 that begins with a blank would wait for another symbol to complete it.
    {Code93Append, Byte, 0, "App"},
    {IndustrialOn, Byte, 0, "R25Ena"},
    {IndustrialMin, Word, 4, "Min"},
    {IndustrialMax, Word, 48, "Max"},
    {IataOn, Byte, 0, "A25Ena"},
    {IataMin, Word, 4, "Min"},
    {IataMax, Word, 48, "Max"},
    {Matrix2of5On, Byte, 0, "X25Ena"},
    {Matrix2of5Min, Word, 4, "Min"},
    {Matrix2of5Max, Word, 80, "Max"},
    {Code11On, Byte, 0, "C11Ena"},
    {Code11TwoChecks, Byte, 1, "Ck2"},
    {Code11Min, Word, 4, "Min"},
    {Code11Max, Word, 80, "Max"},
    {Code128On, Byte, 0, "128Ena"},
    {Code128Min, Word, 1, "Min"},
    {Code128Max, Word, 80, "Max"},
    {IsbtOn, Byte, 0, "ISBEna"},
    {Code128Append, Byte, 1, "App"},
    {Gs1Code128On, Byte, 0, "GS1Ena"},
    {Gs1Code128Min, Word, 1, "Min"},
    {Gs1Code128Max, Word, 80, "Max"},
    {Fnc1Substitute, Byte, 29, "Fnc1_Substitute"},
    {Code128Far, Byte, 0, "128Far"},
    {Code128SendFunctions, Byte, 0, "128Fnx"},
    {Code128Option, Byte, 1},
    {TelepenOn, Byte, 0, "TelEna"},
    {TelepenNumeric, Byte, 0, "Old"},
    {TelepenMin, Word, 1, "Min"},
    {TelepenMax, Word, 60, "Max"},
    {UpcAOn, Byte, 0, "UpaEna"},
    {UpcASendCheck, Byte, 1, "CkX"},
    {UpcASendNumberSystem, Byte, 1, "NsX"},
    {UpcAAddOn2, Byte, 0, "Ad2"},
    {UpcAAddOn5, Byte, 0, "Ad5"},
    {UpcAAddOnRequired, Byte, 0, "Arq"},
    {UpcAAddOnSeparator, Byte, 1, "Ads"},
    {UpcE0On, Byte, 0, "UpeEn0"},
    {UpcE1On, Byte, 0, "En1"},
    {UpcEExpand, Byte, 0, "Exp"},
    {UpcESendCheck, Byte, 1, "CkX"},
    {UpcESendNumberSystem, Byte, 1, "NsX"},
    {UpcEAddOn2, Byte, 0, "Ad2"},
    {UpcEAddOn5, Byte, 0, "Ad5"},
    {UpcEAddOnRequired, Byte, 0, "Arq"},
    {UpcEAddOnSeparator, Byte, 1, "Ads"},
    {Ean13On, Byte, 0, "E13Ena"},
    {Ean13SendCheck, Byte, 1, "CkX"},
    {Ean13AddOn2, Byte, 0, "Ad2"},
    {Ean13AddOn5, Byte, 0, "Ad5"},
    {Ean13AddOnRequired, Byte, 0, "Arq"},
    {Ean13AddOnSeparator, Byte, 1, "Ads"},
    {Isbn, Byte, 0, "ISB"},
    {Ean8On, Byte, 0, "Ea8Ena"},
    {Ean8SendCheck, Byte, 1, "CkX"},
    {Ean8AddOn2, Byte, 0, "Ad2"},
    {Ean8AddOn5, Byte, 0, "Ad5"},
    {Ean8AddOnRequired, Byte, 0, "Arq"},
    {Ean8AddOnSeparator, Byte, 1, "Ads"},
    {Coupon, Byte, 0, "CpnEna"},
    {UpcFar, Byte, 1, "UpcFar"},
    {Gs1Emulation, Byte, 0, "EanEmu"},
    {MsiOn, Byte, 0, "MsiEna"},
    {MsiSendCheck, Byte, 0, "Chk"},
    {MsiMin, Word, 4, "Min"},
    {MsiMax, Word, 48, "Max"},
    {PlesseyOn, Byte, 0, "PlsEna"},
    {PlesseySendCheck, Byte, 0, "Chk"},
    {PlesseyMin, Word, 4, "Min"},
    {PlesseyMax, Word, 80, "Max"},
    {DataBarOn, Byte, 0, "RssEna"},
    {DataBarLimitedOn, Byte, 0, "RslEna"},
    {DataBarExpandedOn, Byte, 0, "RseEna"},
    {DataBarExpandedMin, Word, 4, "Min"},
    {DataBarExpandedMax, Word, 74, "Max"},
    {TriopticOn, Byte, 0, "TriEna"},
    {CodablockOn, Byte, 0, "CbfEna"},
    {CodablockMin, Word, 1, "Min"},
    {CodablockMax, Word, 2048, "Max"},
    {Pdf417On, Byte, 0, "PdfEna"},
    {Pdf417Min, Word, 1, "Min"},
    {Pdf417Max, Word, 2028, "Max"},
    {MacroPdfCollect, Byte, 1},
    {MacroPdfKeepControlBlock, Byte, 0},
    {Pdf417SendEci, Byte, 0, "PdfGLI"},
    {Pdf417Ticks, Byte, 0, "Tks"},
    {MicroPdfOn, Byte, 0, "MpdEna"},
    {MicroPdfMin, Word, 1, "Min"},
    {MicroPdfMax, Word, 250, "Max"},
    {CompositeOn, Byte, 0, "ComEna"},
    {CompositeUpc, Byte, 0, "Upc"},
    {CompositeMin, Word, 1, "Min"},
    {CompositeMax, Word, 250, "Max"},
    {Tlc39On, Byte, 0, "T39Ena"},
    {AztecOn, Byte, 0, "AztEna"},
    {AztecRunes, Byte, 0, "Run"},
    {AztecMin, Word, 1, "Min"},
    {AztecMax, Word, 3832, "Max"},
    {DataMatrixOn, Byte, 0, "IdmEna"},
    {DataMatrixMin, Word, 1, "Min"},
    {DataMatrixMax, Word, 3116, "Max"},
    {DataMatrixSmall, Word, 0},
    {MaxiCodeOn, Byte, 0, "MaxEna"},
    {MaxiCodeMin, Word, 1, "Min"},
    {MaxiCodeMax, Word, 150, "Max"},
    {ReferenceTargetOn, Byte, 0, "RefEna"},
    {QrOn, Byte, 0, "QrcEna"},
    {QrMin, Word, 1, "Min"},
    {QrMax, Word, 7089, "Max"},
    {QrAppend, Byte, 1, "App"},
    {MicroQrOwnLetter, Byte, 0},
    {GridMatrixOn, Byte, 0, "GMxEna"},
    {GridMatrixMin, Word, 1, "Min"},
    {GridMatrixMax, Word, 2751, "Max"},
    {OcrFont, Byte, 0, "OcrEna"},
    {StackedRowsOn, Byte, 0, "DpcEna"},
    {TimingText, Byte, 0, "Dbg"},
    {FixedStartX, Word, 0},
    {FixedStartY, Word, 0},
    {FixedEndX, Word, 0},
    {FixedEndY, Word, 0},
    {FixedSpacing, Word, 0},
    {FixedCount, Word, 0},
    {FixedSpare, Word, 0},
    {NoLinearSearch, Word, 0},
    {BothPolarities, Word, 0},
    {MaxRounds, Word, 0},
};
// clang-format on

constexpr TextSetting kTexts[] = {
    {AlwaysEnabledLetters, 10, "", "TIL"},
    {OcrTemplate, 499, "dddddddd", "Tmp"},
    {OcrGroupG, 49, "", "GpG"},
    {OcrGroupH, 49, "", "GpH"},
    {OcrCheck, 49, "", "Chk"},
};

// Taking the array by reference keeps its length, so one search serves both tables. The result
// points into the table itself, which lets the text methods turn it into an index by subtraction.
template <typename Setting, size_t kCount>
const Setting* Find(const Setting (&settings)[kCount], MenuTag tag) {
  // The first match wins, so a second row for the same tag would have no effect on limits, kind or
  // label.
  const Setting* const found = std::ranges::find(settings, tag, &Setting::tag);
  return found != std::end(settings) ? found : nullptr;
}

}  // namespace

CvxMenu::CvxMenu() {
  // Each row of the text table needs a slot of its own; adding a row without raising the count
  // stops the build.
  static_assert(std::size(kTexts) == kTextCount);
  // Numbers are stored under the tag's own value, not the row's position. Checking the tags at
  // compile time keeps the constructor's and Set's writes inside the array.
  static_assert(std::ranges::all_of(kNumbers, [](auto s) { return static_cast<size_t>(s.tag) < kNumberSlots; }));
  for (const NumberSetting& setting : kNumbers) (*this)[setting.tag] = setting.initial;
  for (const TextSetting& setting : kTexts) SetText(setting.tag, setting.initial);
}

// A Byte setting keeps the low eight bits, so 300 is stored as 44, while a Word setting keeps the
// whole int. A refused value leaves the old one in place.
bool CvxMenu::Set(MenuTag tag, int value) {
  const NumberSetting* const setting = Find(kNumbers, tag);
  // The limit is tested on the value as given, before any narrowing. Few rows have one, so users
  // of a setting guard their own ranges: CvxAimWindowPercent, for instance, clamps an AimLeft of
  // 300 to 100.
  if (setting == nullptr || static_cast<uint32_t>(value) > setting->largest) return false;
  (*this)[tag] = setting->kind == Byte ? static_cast<uint8_t>(value) : value;
  return true;
}

std::optional<int> CvxMenu::Get(MenuTag tag) const {
  // Text tags are not in this table, so they too give no value, as does an unknown tag.
  if (Find(kNumbers, tag) == nullptr) return std::nullopt;
  // Gives the value as stored, which for a Byte setting may differ from what the host passed to
  // Set.
  return (*this)[tag];
}

bool CvxMenu::SetText(MenuTag tag, std::string_view text) {
  const TextSetting* const setting = Find(kTexts, tag);
  // Length is the sole condition; the characters are not looked at, and an empty text is accepted.
  // On refusal the earlier text stays.
  if (setting == nullptr || text.size() > setting->longest) return false;
  // OcrTemplate is the second row, so its text lies at index 1.
  texts_[setting - kTexts] = text;
  return true;
}

std::string_view CvxMenu::Text(MenuTag tag) const {
  const TextSetting* const setting = Find(kTexts, tag);
  // An unknown or numeric tag reads the same as a text that is set to nothing; callers cannot tell
  // the two apart from here.
  return setting != nullptr ? texts_[setting - kTexts] : std::string_view();
}

std::string CvxMenu::Describe(MenuTag tag) const {
  if (const TextSetting* const text = Find(kTexts, tag)) {
    // Quotes mark where the text begins and ends, so an empty one still shows. The template as
    // first loaded reads Tmp"dddddddd".
    return std::string(text->label).append("\"").append(Text(tag)).append("\"");
  }
  const NumberSetting* const number = Find(kNumbers, tag);
  // A tag in neither table adds nothing to the description.
  if (number == nullptr) return {};
  // Label and number are joined without a gap, as in Sec3; one tag gets an equals sign, as in
  // Fnc1_Substitute=29. A row without a label yields the bare number.
  return std::string(number->label) + (tag == Fnc1Substitute ? "=" : "") + std::to_string((*this)[tag]);
}

}  // namespace kestro
