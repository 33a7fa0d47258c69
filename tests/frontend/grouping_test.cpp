// Messages of several symbols, from the engines' reports to the list that the front end delivers.
#include "frontend/grouping/result_list.h"
#include "frontend/scripted_engines.h"

namespace kestro {
namespace {

using enum SdSymbology;
using testing::ElementsAre;
using testing::IsEmpty;

// Feeds symbols to a list one at a time and gathers what comes out. The callbacks capture this, so
// a copied or moved bench would still write into the old one; the tests build each bench in place.
struct ListBench {
  explicit ListBench(const KeptProperties& kept = {}) : properties(kept) {}

  // Only the texts start afresh here. The list keeps the pieces it holds, so a message may begin
  // in one call and end in the next, and the notices add up over all calls. The copy returned
  // stays valid even when the bench is a temporary.
  Texts Add(const std::vector<SdResult>& symbols) {
    texts.clear();
    for (const SdResult& symbol : symbols) list.Add(symbol);
    return texts;
  }

  KeptProperties properties;
  // The list's only clock: time stands still until a test moves it.
  uint32_t now = 1000;
  Texts texts;
  SdSymbolInfo last;
  std::vector<AppendNotice> notices;
  ResultList::Callbacks callbacks{
      .clock = [this] { return now; },
      .deliver =
          [this](std::span<const SdResult> records) {
            // Each text is copied out during the call. The front() below relies on a delivery
            // having at least one record.
            for (const SdResult& record : records) texts.emplace_back(record.Text());
            last = records.front();
          },
      .notice = [this](AppendNotice notice) { notices.push_back(notice); },
  };
  // Declared last because it is built from the properties and the callbacks, which must exist by
  // then.
  ResultList list{properties, callbacks};
};

// The parity is the engine's structured-append value: the same in every part of one message.
SdResult QrPart(std::string_view data, int position, int count, int left = 0, int parity = 44) {
  // The default parity 44 gives an appendInfo of 300. Adding 256 keeps a parity of 0 apart from
  // the 0 of a symbol that is no part at all. The box is 40 wide, and its left edge matters where
  // parts carry no number.
  return Symbol(
      QrCode, data,
      {.corners = Box(left, 0, left + 40, 40), .appendInfo = 256 + parity, .sequence = position, .groupSize = count});
}

// The variant alone does not make a part: a text without a full header, such as " id", is
// delivered as it stands. In " id ABone" the header names the message id, then part A of B, the
// first of two.
SdResult AztecPart(std::string_view data) { return Symbol(Aztec, data, {.variant = '6'}); }
SdResult Linked(SdSymbology symbology, std::string_view data, LinkKind link) {
  return Symbol(symbology, data, {.linkKind = link});
}
SdResult LinkedPdf(std::string_view data) { return Linked(Pdf417, data, LinkKind::FirstTwoDimensional); }
SdResult Retail(std::string_view digits, char variant, char letter) {
  return Symbol(UpcEan, digits,
                {.variant = static_cast<uint32_t>(variant), .codeLetter = static_cast<uint8_t>(letter)});
}
SdResult Of(SdSymbology symbology, std::string_view data) { return Symbol(symbology, data); }

// Each case gets a bench of its own, so no held piece leaks into the next. An empty list of
// deliveries means that the symbols were held or discarded.
TEST(Grouping, JoinsWhatBelongsTogetherAndNothingElse) {
  const SdResult coupon = Retail("9912345678909", 'E', 'd');
  const SdResult couponCode = Of(Code128, "8110123");
  const SdResult tlc39 = Linked(Code39, "654321", LinkKind::Tlc39Linear);
  // The segment index is written as two codewords in base 900 with a leading 1: 111 * 900 + 100 =
  // 100000 is index 0, and \101 and \102 give 1 and 2. The next codeword, \017, is the file id,
  // and \922 marks the last segment.
  const SdResult segment0 = Of(Pdf417, R"(first \928\111\100\017)");
  const SdResult segment1 = Of(Pdf417, R"(second \928\111\101\017)");
  const SdResult segment2 = Of(Pdf417, R"(end\928\111\102\017\922)");
  const struct {
    const char* name;
    // Append settings make a leading space mean that more follows: " AB", " CD" and "EF" give
    // "ABCDEF". A symbol of another kind in between throws the held pieces away.
    KeptProperties properties;
    // The order of arrival matters for appended pieces, where a direct repeat counts once but the
    // same piece after a different one counts again: A A B B A C gives "ABAC". Numbered parts and
    // segments may come in any order. Unnumbered QR Code parts are put in order by their left
    // edges, 0, 100, 200, and keep their order of arrival when they share a spot.
    std::vector<SdResult> symbols;
    // One entry for each record delivered, in order. A converted number is padded to its new
    // length: EAN-8 gets five zeros to reach 13 digits, and UPC-A gets "01" and two zeros to reach
    // 16 characters.
    Texts delivered;
  } cases[] = {
      {"plain symbols", {}, {Of(DataMatrix, "a"), Of(Code39, " b")}, {"a", " b"}},
      {"Code 39 append", {.code39Append = 1}, {Of(Code39, " AB"), Of(Code39, " CD"), Of(Code39, "EF")}, {"ABCDEF"}},
      {"a piece that stays in view",
       {.code93Append = 1},
       {Of(Code93, " A"), Of(Code93, " A"), Of(Code93, " B"), Of(Code93, " B"), Of(Code93, " A"), Of(Code93, "C")},
       {"ABAC"}},
      {"an interrupted append",
       {.code39Append = 1},
       {Of(Code39, " AB"), Of(Code93, "X"), Of(Code39, "EF")},
       {"X", "EF"}},
      {"two kinds of append",
       {.code39Append = 1, .code93Append = 1},
       {Of(Code93, " X"), Of(Code39, " AB"), Of(Code39, "EF")},
       {"ABEF"}},
      {"FNC2", {.code128Append = 1}, {Symbol(Code128, "12", {.aimModifier = '4'}), Of(Code128, "34")}, {"1234"}},
      {"ISBT pair",
       {.code128Enable = 1, .isbtEnable = 1},
       {Of(Code128, "=>date"), Of(Code128, "=<code")},
       {"=<code=>date"}},
      {"ISBT off", {}, {Of(Code128, "=A123"), Of(Code128, "=<x"), Of(Code128, "=1")}, {"=1"}},
      {"ISBT only", {.isbtEnable = 1}, {Of(Code128, "plain"), Of(Code128, "=A123")}, {"=A123"}},
      {"coupon", {.couponPairing = 1}, {couponCode, coupon}, {"9912345678909", "8110123"}},
      {"coupon as GS1-128",
       {.couponPairing = 2, .gs1Conversion = 1},
       {coupon, couponCode},
       {"01099123456789098110123"}},
      {"strict coupon", {.couponPairing = 1, .couponStrict = 1}, {coupon, Of(DataBarExpanded, "8110123")}, {"8110123"}},
      {"Codabar pair", {.codabarPairing = 2}, {Of(Codabar, "D456B"), Of(Codabar, "A123D")}, {"A123456B"}},
      {"Codabar without start and stop",
       {.codabarSendStartStop = 0, .codabarPairing = 2},
       {Of(Codabar, "D9D"), Of(Codabar, "A123D"), Of(Codabar, "D456B"), Of(Codabar, "A7B")},
       {"123456", "7"}},
      {"composite",
       {.compositeEnable = 1},
       {Linked(DataBarOmni, "0112", LinkKind::Linear), LinkedPdf("21X")},
       {"011221X"}},
      {"GS1-128 composite",
       {.compositeEnable = 1},
       {Linked(Code128, "01", LinkKind::LinearGs1), LinkedPdf("21")},
       {"0121"}},
      {"long composite",
       {.compositeEnable = 1, .compositeMaxLength = 6},
       {Linked(DataBarOmni, "0112", LinkKind::Linear), LinkedPdf("21X")},
       {}},
      {"UPC with PDF417", {.compositeUpcEan = 1}, {Retail("01234565", 'B', 'E'), LinkedPdf("21X")}, {"0123456521X"}},
      {"TLC39 with a letter",
       {.tlc39Enable = 1},
       {tlc39, LinkedPdf("AB<>*~")},
       {"[)>\03606\0356P654321\035SAB12\0359\036\004"}},
      {"TLC39 with digits",
       {.tlc39Enable = 1},
       {tlc39, LinkedPdf(";@")},
       {"[)>\03605\035906P654321\035800403\036\004"}},
      {"macro", {}, {segment1, segment0, segment0, segment2}, {"first second end"}},
      {"macro with a gap", {}, {segment0, segment2}, {}},
      {"macro, the last segment first", {}, {segment2, segment1, segment0}, {"first second end"}},
      {"macro, the first segment missing", {}, {segment1, segment2}, {}},
      {"a file of one segment", {}, {Of(Pdf417, R"(only\928\111\100\017\922)")}, {"only"}},
      {"a segment past the last one",
       {},
       {Of(Pdf417, R"(last\928\111\101\017\922)"), segment2, segment0},
       {"first last"}},
      {"a segment of no known place", {}, {Of(Pdf417, R"(x\928\111\017\922)")}, {}},
      {"macro segments of two files",
       {},
       {segment0, Of(Pdf417, R"(other \928\111\100\018)"), Of(Pdf417, R"( end\928\111\101\018\923\000\001\922)")},
       {"other  end"}},
      {"macro not collected", {.macroPdf417Collect = 0}, {segment0}, {"first "}},
      {"no macro block", {}, {Of(Pdf417, R"(C:\dir\123)")}, {R"(C:\dir\123)"}},
      {"QR Code parts", {}, {QrPart("c", 3, 3), QrPart("a", 1, 3), QrPart("b", 2, 3)}, {"abc"}},
      {"a QR Code part read twice", {}, {QrPart("a", 1, 2), QrPart("a", 1, 2, 3), QrPart("b", 2, 2)}, {"ab"}},
      {"parts of two messages", {}, {QrPart("a", 1, 2), QrPart("y", 2, 2, 50, 9)}, {}},
      {"parts of messages of two lengths", {}, {QrPart("a", 1, 2), QrPart("y", 2, 3), QrPart("z", 3, 3)}, {}},
      {"unnumbered parts", {}, {QrPart("c", 0, 3, 200), QrPart("a", 0, 3, 0), QrPart("b", 0, 3, 100)}, {"abc"}},
      {"unnumbered parts on one spot", {}, {QrPart("x", 0, 2), QrPart("y", 0, 2)}, {"xy"}},
      {"Aztec parts", {}, {AztecPart(" other AB-"), AztecPart(" id BBtwo"), AztecPart(" id ABone")}, {"onetwo"}},
      {"Aztec without a header", {}, {AztecPart(" id"), AztecPart("A")}, {" id", "A"}},
      {"TD1 lines",
       {},
       {Symbol(Ocr, "3", {.subKind = 14}), Symbol(Ocr, "1", {.subKind = 12}), Symbol(Ocr, "2", {.subKind = 13})},
       {"123"}},
      {"lines of two documents", {}, {Symbol(Ocr, "1", {.subKind = 2}), Symbol(Ocr, "2", {.subKind = 9})}, {}},
      {"KIX pair",
       {},
       {Symbol(Kix, "lower", {.subKind = 1, .corners = Box(9, 50, 99, 60)}),
        Symbol(Kix, "upper", {.corners = Box(9, 9, 99, 19)})},
       {"upper"}},
      {"UPC-A as GS1-128", {.gs1Conversion = 1}, {Retail("012345678905", 'A', 'c')}, {"0100012345678905"}},
      {"EAN-8 as EAN-13", {.gs1Conversion = 4}, {Retail("96385074", 'D', 'D')}, {"0000096385074"}},
      {"ITF-14 as DataBar", {.gs1Conversion = 2}, {Of(Interleaved25, "12345678901231")}, {"0112345678901231"}},
  };
  for (const auto& [name, properties, symbols, delivered] : cases) {
    EXPECT_EQ(ListBench(properties).Add(symbols), delivered) << name;
  }
}

// Pieces joined by a leading space are meant to be scanned in turn, so they survive BeginRun.
// Parts of a QR Code message do not: here part 2 finds part 1 gone and the message stays
// incomplete.
TEST(Grouping, OnlyPiecesScannedOneAfterAnotherOutliveARun) {
  ListBench bench({.code39Append = 1});
  bench.Add({Of(Code39, " AB")});
  bench.list.BeginRun();
  EXPECT_THAT(bench.Add({Of(Code39, "C")}), ElementsAre("ABC"));
  bench.Add({QrPart("a", 1, 2)});
  bench.list.BeginRun();
  EXPECT_THAT(bench.Add({QrPart("b", 2, 2)}), IsEmpty());
}

TEST(Grouping, AfterItsTimeOutAUpcGoesAlone) {
  ListBench bench({.compositeUpcEan = 1});
  const SdResult upc = Retail("012345678905", 'A', 'c');
  EXPECT_THAT(bench.Add({upc}), IsEmpty());
  // The first read is held for a possible PDF417 partner. The clock moves from 1000 to 1301, and
  // the next read lets the UPC out once, although it was read twice.
  bench.now += 301;
  EXPECT_THAT(bench.Add({upc}), ElementsAre("012345678905"));
}

TEST(Grouping, NeitherAMessageNorTheListOverflows) {
  ListBench bench({.code39Append = 1});
  // The pieces alternate because a direct repeat would be ignored. Thirty pieces of one character
  // and the closing "." make the 31 characters expected below.
  for (int piece = 0; piece < 30; ++piece) bench.Add({Of(Code39, piece % 2 == 0 ? " A" : " B")});
  EXPECT_EQ(bench.Add({Of(Code39, ".")}).at(0).size(), 31U);

  // Two halves make 8192 characters, too many for an append as well as for a QR Code message.
  // Neither is delivered in part.
  const std::string half(4096, 'x');
  EXPECT_THAT(bench.Add({Of(Code39, " " + half), Of(Code39, half)}), IsEmpty());
  EXPECT_EQ(bench.notices.back(), AppendNotice::PieceTooLong);
  EXPECT_THAT(bench.Add({QrPart(half, 1, 2), QrPart(half, 2, 2)}), IsEmpty());
  // The joined text would have just 16 characters, so its length is not what holds it back. Even
  // the sixteenth part, which completes the set, delivers nothing.
  for (int part = 1; part <= 16; ++part) EXPECT_THAT(bench.Add({QrPart("x", part, 16)}), IsEmpty());
}

}  // namespace
}  // namespace kestro
