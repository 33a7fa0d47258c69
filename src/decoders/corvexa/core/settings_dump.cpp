/*
 * Writes the version, the current request and the menu settings as one text, in a form where lines
 * that begin with "//" are remarks. The settings come from two tables whose order is the order of
 * the output, so a new setting needs only its tag in the right group. Groups for area symbologies
 * follow only when the context is set for 2D, and a fast read replaces everything after the
 * version with one short note. The context is only read.
 */
#include "decoders/corvexa/core/settings_dump.h"

#include <initializer_list>

#include "decoders/corvexa/core/context.h"

namespace kestro {
namespace {

using enum MenuTag;

// Settings with commas between them.
struct Group {
  // Refers to an array that lives as long as the Group it initialises. That suits the constant
  // tables below, but a copy of a shorter-lived Group would be left with a dangling list.
  std::initializer_list<MenuTag> tags;
  // Closes the group after its last setting, and thereby decides whether the next one starts on a
  // new line.
  std::string_view end = ";\r\n";
};

// Lets the next group follow on the same line, while each group still ends with its own semicolon.
constexpr std::string_view kSameLine = ";";

// Some endings work across groups. The one after Code128Far opens a remark, so Fnc1Substitute
// lands inside it and closes with a bare line break, without a semicolon. The one after
// QualityReport adds a blank line before the symbologies.
const Group kLineGroups[] = {
    {{DecodeMode, Security, StripThickness, TimingText, MultiLine, Refit, Vigour, StripSpacing, AimWindow, AimTop,
      AimBottom, AimLeft, AimRight, Zoom}},
    {{DecodeBox, BoxWidth, BoxHeight}},
    {{MarginLeft, MarginRight, MarginTop, MarginBottom}},
    {{AddOnDelayMs, ConcatenationMs, CompositeMs}},
    {{PrintWeight, Locate}},
    {{FixedLines}, kSameLine},
    {{Adaptive, AlwaysEnabledLetters}},
    {{Stacked}, kSameLine},
    {{Matrix}, kSameLine},
    {{ScanZone}, kSameLine},
    {{QualityReport}, ";\r\n\r\n"},
    {{CodabarOn, CodabarSendStartStop, CodabarCheck, CodabarConcatenate, CodabarMin, CodabarMax}},
    {{Code39On, Code39SendStartStop, Code39Check, Code39Min, Code39Max, Code39Append, Code32On, Code39FullAscii}},
    {{InterleavedOn, InterleavedCheck, InterleavedMin, InterleavedMax}},
    {{Code93On, Code93Min, Code93Max, Code93Append}},
    {{IndustrialOn, IndustrialMin, IndustrialMax}},
    {{IataOn, IataMin, IataMax}},
    {{Matrix2of5On, Matrix2of5Min, Matrix2of5Max}},
    {{Code11On, Code11TwoChecks, Code11Min, Code11Max}},
    {{Code128On, Code128Min, Code128Max, Code128Append}, kSameLine},
    {{IsbtOn}},
    {{Gs1Code128On, Gs1Code128Min, Gs1Code128Max}},
    {{Code128Far}, ";// "},
    {{Fnc1Substitute}, "\r\n"},
    {{Code128SendFunctions}},
    {{TelepenOn, TelepenNumeric, TelepenMin, TelepenMax}},
    {{UpcAOn, UpcASendCheck, UpcASendNumberSystem, UpcAAddOn2, UpcAAddOn5, UpcAAddOnRequired, UpcAAddOnSeparator}},
    {{UpcE0On, UpcE1On, UpcEExpand, UpcESendCheck, UpcESendNumberSystem, UpcEAddOn2, UpcEAddOn5, UpcEAddOnRequired,
      UpcEAddOnSeparator}},
    {{Ean13On, Ean13SendCheck, Isbn, Ean13AddOn2, Ean13AddOn5, Ean13AddOnRequired, Ean13AddOnSeparator}},
    {{Ean8On, Ean8SendCheck, Ean8AddOn2, Ean8AddOn5, Ean8AddOnRequired, Ean8AddOnSeparator}},
    {{Coupon}, kSameLine},
    {{UpcFar}},
    {{Gs1Emulation}},
    {{MsiOn, MsiSendCheck, MsiMin, MsiMax}},
    {{PlesseyOn, PlesseySendCheck, PlesseyMin, PlesseyMax}},
    {{DataBarOn}, kSameLine},
    {{DataBarLimitedOn}, kSameLine},
    {{DataBarExpandedOn, DataBarExpandedMin, DataBarExpandedMax}},
    {{TriopticOn}},
    {{CodablockOn, CodablockMin, CodablockMax}},
    {{Pdf417On, Pdf417Min, Pdf417Max}},
    {{Pdf417SendEci, Pdf417Ticks}},
    {{MicroPdfOn, MicroPdfMin, MicroPdfMax}},
    {{CompositeOn, CompositeUpc, CompositeMin, CompositeMax}},
    {{Tlc39On}},
};

// Kept apart from the table above so that a dump without 2D can leave it out as a whole.
const Group kAreaGroups[] = {
    {{AztecOn, AztecRunes, AztecMin, AztecMax}},
    {{DataMatrixOn, DataMatrixMin, DataMatrixMax}},
    {{GridMatrixOn, GridMatrixMin, GridMatrixMax}},
    {{MaxiCodeOn, MaxiCodeMin, MaxiCodeMax}},
    {{ReferenceTargetOn}},
    {{QrOn, QrMin, QrMax, QrAppend}},
    {{OcrFont, OcrTemplate, OcrGroupG, OcrGroupH, OcrCheck}},
    {{StackedRowsOn}},
};

void AddGroups(std::string& dump, const CvxMenu& menu, std::span<const Group> groups) {
  for (const Group& group : groups) {
    // Declared inside the loop, so each group starts again without a comma.
    std::string_view separator;
    // The exchange hands out the empty separator once and a comma from then on: three settings a,
    // b and c become "a,b,c" before the ending.
    for (const MenuTag tag : group.tags) dump.append(std::exchange(separator, ",")).append(menu.Describe(tag));
    dump += group.end;
  }
}

std::string DescribeRequest(const CorvexaContext& ctx) {
  // Holds the whole description, so whatever is added to the formats below must still fit into it.
  std::array<uint8_t, 512> buffer;
  TextWriter text(buffer);
  const CvxGivenRequest& given = ctx.given;
  const CvxImage& image = given.image;
  if (given.type == CvxRequestType::Image) {
    // The rotation stands on a line of its own without the remark mark, as the settings do, while
    // the other values are part of the remark.
    text.Printf(
        "\r\n// Image params: (type=%d)  ImgWid%d,Hgt%d,Arw%d,hCt%d,vCt%d,wHi%d,wMx%d,wCl%d,Mir%d;\r\nImgRot%d;\r\n",
        static_cast<int>(given.type), image.view.width, image.view.height, image.view.stride, image.centre.x,
        image.centre.y, image.darkOnLight, image.whiteMax, image.whiteClip, static_cast<int>(image.mirror),
        image.rotation);
    // Width and height appear again under other labels, next to the origin of the box, which comes
    // from the context and not from the request.
    text.Printf("// Misc params: XTOPX=%d,XTOPY=%d,ULBOX.x=%d,ULBOX.y=%d\r\n", image.view.width, image.view.height,
                ctx.boxOrigin.x, ctx.boxOrigin.y);
  } else {
    // Any other request is described as a single line, by its length and polarity alone.
    text.Printf("\r\n// Scan profile: (type=%d) ImgLen%d,wHi%d;\r\n", static_cast<int>(given.type), given.length,
                given.darkOnLight);
  }
  // Copies the text, since the buffer behind the writer ends with this function.
  return std::string(text.Text());
}

}  // namespace

std::string CvxSettingsDump(const CorvexaContext& ctx) {
  std::string dump = "\r\n// " + CvxVersionText();
  // Leaves before the request and the tables, so that such a dump never lists a setting.
  if (ctx.perImage.fastRead) return dump + "\r\nBurp Function - Fast Read\r\n";
  dump += DescribeRequest(ctx);
  AddGroups(dump, ctx.menu, kLineGroups);
  if (ctx.Is2D()) AddGroups(dump, ctx.menu, kAreaGroups);
  return dump;
}

}  // namespace kestro
