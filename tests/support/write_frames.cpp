// kestro-test-frames FOLDER: camera frames of every symbology the scanner reads, each under the conditions that a
// user meets, for kestro-decode (scripts/coverage runs it over them). Each symbology gets a folder of its own, with
// the settings that switch it on in the file "settings", one command a line.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "decoders/symbology/linear/two_of_five.h"
#include "support/frames.h"
#include "tools/ocr_templates/typesetter.h"

namespace kestro {
namespace {

// One label to photograph and the commands that let it be read. WriteSample picks the artwork in a
// fixed order: bars if there are any, else symbol with beside, else symbol alone, so a row with
// bars can leave symbol empty, as "nec25" does. The rows of kSamples fill the members by position,
// so a new member belongs at the end, with a default.
struct Sample {
  // Must differ from the other names, those of the pages included: it becomes a folder, and so
  // does the name with "-inverse" after it. Two samples of one name would write over each other's
  // files.
  std::string name;  // of its folder
  ZintSymbol symbol;
  // Written in this order. With none, the settings file is still made, but empty.
  std::vector<std::string> settings = {};
  // Module size in the frame before the condition scales it: 3 becomes 2.1 under "fine", which
  // scales by 0.7.
  double moduleSize = 3;
  // A sample with a second symbol gets no "screen" frame.
  std::optional<ZintSymbol> beside = {};  // a second symbol on the same label, to its right
  std::vector<double> bars = {};          // widths in modules, a bar first: drawn in place of the symbol, for a
                                          // code that no encoder at hand makes
};

// Two symbols printed side by side on one label, with the gap of a shared quiet zone between them.
Artwork SideBySide(const Artwork& left, const Artwork& right) {
  // The gap is counted in modules so that it grows with the artwork: 12 modules at 4 pixels each
  // make 48 pixels. It is measured by the left symbol, and the label takes over the left symbol's
  // scale as well, so both symbols have to be drawn at the same pixels per module.
  constexpr int kGapModules = 12;
  const int gap = static_cast<int>(kGapModules * left.pixelsPerModule);
  const int height = std::max(left.image.Height(), right.image.Height());
  // Filled with 255, white, so the gap and the strips above and below a shorter symbol look like
  // bare paper.
  Artwork label{Image(left.image.Width() + gap + right.image.Width(), height, 255), left.pixelsPerModule};
  const auto place = [&](const Image& part, int x0) {
    // Centres the part vertically: a symbol 60 pixels high on a label of 100 starts at row 20. The
    // taller of the two starts at row 0.
    const int y0 = (height - part.Height()) / 2;
    for (int y = 0; y < part.Height(); ++y)
      for (int x = 0; x < part.Width(); ++x) label.image.At(x0 + x, y0 + y) = part.At(x, y);
  };
  place(left.image, 0);
  // The right symbol starts behind the left one and the gap, which ends it exactly at the label's
  // right edge.
  place(right.image, left.image.Width() + gap);
  return label;
}

// Builds a symbol whose data is in GS1 form, with each application identifier in square brackets,
// as in "[01]09501101530003[10]AB1". For the composite symbologies, data is the two-dimensional
// part and primary is the linear one below it, such as the digits of an EAN-13. In Zint, option1
// then selects the composite type: 1 for CC-A, 2 for CC-B, 3 for CC-C. The default of -1 leaves
// the choice to the encoder.
ZintSymbol Gs1(int symbology, std::string data, std::string primary = "", int option1 = -1) {
  return {.symbology = symbology,
          .data = std::move(data),
          .option1 = option1,
          .primary = std::move(primary),
          .inputMode = GS1_MODE};
}

// COOP 2 of 5 (the NEC code): narrow elements of one module, wide ones of two, a narrow space after each digit.
std::vector<double> CoopBars(const std::string& digits) {
  // The start pattern: wide bar, narrow space, wide bar, narrow space. Its even count leaves the
  // first digit to begin with a bar.
  std::vector<double> widths = {2, 1, 2, 1};
  for (const char c : digits) {
    // The digit is the index into the table, so the string may hold nothing but '0' to '9'.
    const unsigned pattern = two_of_five::kCoopPatterns[static_cast<size_t>(c - '0')];
    // The highest of the five bits comes first, and a set bit is a wide element. A pattern of
    // 00110 would give the widths 1, 1, 2, 2, 1, as bar, space, bar, space, bar.
    for (int i = 4; i >= 0; --i) widths.push_back(((pattern >> i) & 1) != 0 ? 2 : 1);
    // This space brings each digit to six elements, an even number, so the next digit starts with
    // a bar again. Without it, bars and spaces would trade places from one digit to the next.
    widths.push_back(1);
  }
  // The stop pattern: narrow bar, wide space, wide bar. Ten digits make 4 + 60 + 3 = 67 widths, an
  // odd number, so the list ends with a bar as it began with one.
  widths.insert(widths.end(), {1, 2, 2});
  return widths;
}

// Makes one symbol of a structured append set. The index counts from 1, so the first of two is 1,
// 2. The "-set" samples put both parts on one label, while "qr-append" and its like show the first
// part alone.
ZintSymbol Part(int symbology, std::string data, int index, int count) {
  ZintSymbol symbol{symbology, std::move(data)};
  // The set's id stays empty for all parts, so parts belong together by their index and count and
  // by sharing a label here.
  symbol.structuredAppend = {.index = index, .count = count, .id = ""};
  return symbol;
}

// A row may stop early: {"code93", {BARCODE_CODE93, "Code 93"}} has no settings, a module size of
// 3 and no second symbol. Each row yields two folders, its own and the "-inverse" one. Some
// literals are split in two because a hex escape takes in every hex digit that follows: in "\x9f"
// "e" the e would otherwise join the escape. Keep such splits when changing the data.
const std::vector<Sample> kSamples = {
    // Linear
    {"upca", {BARCODE_UPCA, "03600029145"}},
    {"upca-addon2", {BARCODE_UPCA, "03600029145+12"}, {"UAC2 1"}},
    {"upca-addon5", {BARCODE_UPCA, "03600029145+51234"}, {"UAC5 1", "UASR 1"}},
    {"upce", {BARCODE_UPCE, "0123456"}},
    {"upce-addon5", {BARCODE_UPCE, "0123456+12345"}, {"UEC5 1", "UEEP 1"}},
    {"upce1", {BARCODE_UPCE, "1123456"}, {"U1ON 1"}},
    {"ean13", {BARCODE_EANX, "590123412345"}},
    {"ean13-addon5", {BARCODE_EANX, "590123412345+54321"}, {"E3C5 1", "E3SR 1"}},
    {"ean8", {BARCODE_EANX, "9638507"}},
    {"ean8-addon2", {BARCODE_EANX, "9638507+34"}, {"E8C2 1"}},
    {"isbn", {BARCODE_EANX, "978030640615+51999"}, {"IBON 1", "E3C5 1"}},
    {"issn", {BARCODE_EANX, "977123456700"}, {"ISON 1"}},
    {"code128", {BARCODE_CODE128, "Test-123 kestro"}, {}, 2.5},
    {"code128-isbt-off", {BARCODE_CODE128, "Test-123 kestro"}, {"ISBT 0"}, 2.5},
    {"code128-latin",
     {.symbology = BARCODE_CODE128,
      .data = "Gr\xc3\xb6\xc3\x9f"
              "e",
      .inputMode = UNICODE_MODE}},
    {"gs1-128", Gs1(BARCODE_GS1_128, "[01]09501101530003[10]AB1[21]7"), {}, 2},
    {"isbt128", {BARCODE_CODE128, "=A99991234567800"}, {"ISBT 1"}, 2.5},
    {"isbt128-pair", {BARCODE_CODE128, "=<E0101V00"}, {"ISBT 1"}, 2, ZintSymbol{BARCODE_CODE128, "=>012345"}},
    {"code39", {BARCODE_CODE39, "KESTRO-39"}},
    // Where the engines lay their scan lines when the line through the aim point misses
    {"code39-raster-rows", {BARCODE_CODE39, "KESTRO-39"}, {"RASMOD 2"}},
    {"code39-raster-blocks", {BARCODE_CODE39, "KESTRO-39"}, {"RASMOD 3"}},
    {"code39-raster-around", {BARCODE_CODE39, "KESTRO-39"}, {"RASMOD 0", "DAM 0"}},
    {"code39-raster-aim", {BARCODE_CODE39, "KESTRO-39"}, {"DAM 0"}},
    {"code39-check", {.symbology = BARCODE_CODE39, .data = "KESTRO42", .option2 = 1}, {"39CK 1", "39TC 1"}},
    // With Codablock A on, a plain Code 39 symbol must still read as itself.
    {"code39-codablock-a", {BARCODE_CODE39, "KESTRO-39"}, {"CAON 1"}},
    {"code39-fullascii", {BARCODE_EXCODE39, "Abc!"}, {"39FA 1"}},
    {"code32", {BARCODE_CODE32, "01234567"}, {"32ON 1"}},
    {"code93", {BARCODE_CODE93, "Code 93"}},
    {"code93-extended", {BARCODE_CODE93, "abc%!"}},
    {"interleaved25", {BARCODE_C25INTER, "1234567890"}},
    {"itf14", {BARCODE_ITF14, "1234567890123"}},
    {"straight25", {BARCODE_C25IND, "123456"}, {"D25ON 1"}},
    {"iata25", {BARCODE_C25IATA, "234567"}, {"A5ON 1"}},
    {"matrix25", {BARCODE_C25STANDARD, "345678"}, {"M5ON 1"}},
    {"codabar", {BARCODE_CODABAR, "A12345B"}},
    {"codabar-pair", {BARCODE_CODABAR, "A1234D"}, {"CRCO 1"}, 2.5, ZintSymbol{BARCODE_CODABAR, "D5678B"}},
    {"codabar-check", {.symbology = BARCODE_CODABAR, .data = "A123456B", .option2 = 1}, {"CRCK 1"}},
    {"code11", {.symbology = BARCODE_CODE11, .data = "123-45", .option2 = 1}, {"11ON 1"}},
    {"msi", {.symbology = BARCODE_MSI_PLESSEY, .data = "1234567", .option2 = 1}, {"MPON 1"}},
    {"msi-two-checks", {.symbology = BARCODE_MSI_PLESSEY, .data = "1234567", .option2 = 2}, {"MPON 1", "MPCK 2"}},
    {"plessey", {BARCODE_PLESSEY, "12345"}, {"MPON 1"}, 2.5},
    {"telepen", {BARCODE_TELEPEN, "Tele"}, {"TPON 1"}},
    {"telepen-numeric", {BARCODE_TELEPEN_NUM, "123456"}, {"TPON 1", "TPOU 1"}},
    {"databar", {BARCODE_DBAR_OMN, "0950110153000"}},
    {"databar-stacked", {BARCODE_DBAR_STK, "0950110153001"}},
    {"databar-omnistacked", {BARCODE_DBAR_OMNSTK, "0950110153001"}},
    {"databar-limited", {BARCODE_DBAR_LTD, "0950110153000"}, {"RSSLON 1"}},
    {"databar-expanded", Gs1(BARCODE_DBAR_EXP, "[01]09501101530003[10]AB1[21]7"), {"RSSEON 1"}, 2},
    {"databar-expanded-weight", Gs1(BARCODE_DBAR_EXP, "[01]90012345678908[3103]001750"), {"RSSEON 1"}, 2},
    {"databar-expanded-weight-date",
     Gs1(BARCODE_DBAR_EXP, "[01]90012345678908[3103]012233[15]991231"),
     {"RSSEON 1"},
     2},
    {"databar-expanded-pounds", Gs1(BARCODE_DBAR_EXP, "[01]90012345678908[3203]001750"), {"RSSEON 1"}, 2},
    {"databar-expanded-price", Gs1(BARCODE_DBAR_EXP, "[01]90012345678908[3922]795"), {"RSSEON 1"}, 2},
    {"databar-expanded-stacked", Gs1(BARCODE_DBAR_EXPSTK, "[01]09501101530003[10]AB12345[21]7"), {"RSSEON 1"}},
    {"databar-expanded-letters", Gs1(BARCODE_DBAR_EXP, "[01]09501101530003[21]ABCDEFGH*12"), {"RSSEON 1"}, 2},
    // The compressed forms of DataBar Expanded: a weight in kilograms, one in pounds, a weight with a date.
    {"databar-expanded-kilograms", Gs1(BARCODE_DBAR_EXP, "[01]90012345678908[3103]001750"), {"RSSEON 1"}},
    {"databar-expanded-pounds-hundredths", Gs1(BARCODE_DBAR_EXP, "[01]90012345678908[3202]012345"), {"RSSEON 1"}},
    {"databar-expanded-date", Gs1(BARCODE_DBAR_EXP, "[01]90012345678908[3102]001750[11]100312"), {"RSSEON 1"}},
    {"koreapost", {BARCODE_KOREAPOST, "123456"}, {"P1K0 1"}},
    {"chinapost", {BARCODE_C25LOGIC, "1234567"}, {"P1HK 1"}},
    {"nec25", {}, {"N5ON 1"}, 3, {}, CoopBars("1234567890")},
    // The decode settings that change how the Integrated engine searches a frame, each over a symbol of its own.
    {"code128-without-enhanced-search", {BARCODE_CODE128, "Test-123 kestro"}, {"ESF 0"}},
    {"upca-decode-passes", {BARCODE_UPCA, "03600029145"}, {"DECPAS 1"}},
    {"ean13-fast-preset", {BARCODE_EANX, "590123412345"}, {"ESP 1"}},
    {"postnet-and-postal-4i", {BARCODE_POSTNET, "12345678901"}, {"P2PO 1", "P2P4 1"}, 3},
    // Stacked and matrix
    {"pdf417", {BARCODE_PDF417, "PDF417 by default"}, {}, 2},
    {"pdf417-numbers-bytes", {BARCODE_PDF417, "12345678901234567890123456789\x80\x81\x82\x83\x84\x85\x86\x87"}, {}, 2},
    {"pdf417-shift",
     {BARCODE_PDF417,
      "Shift\x80"
      "byte"},
     {},
     2},
    {"pdf417-eci",
     {.symbology = BARCODE_PDF417, .data = "\xce\xb1\xce\xb2", .inputMode = UNICODE_MODE, .eci = 9},
     {},
     2},
    {"pdf417-compact", {BARCODE_PDF417COMP, "Compact PDF417"}, {}, 2},
    {"pdf417-macro", Part(BARCODE_PDF417, "Macro part", 1, 2), {"MAPFON 1"}, 2},
    {"pdf417-numeric", {BARCODE_PDF417, "PDF417 0123456789012345678901234567890123456789"}, {}, 2},
    {"micropdf417", {.symbology = BARCODE_MICROPDF417, .data = "MicroPDF417", .option2 = 2}, {"MIPFON 1"}, 3},
    {"codablockf", {BARCODE_CODABLOCKF, "Codablock F rows"}, {"CFON 1"}, 2},
    {"codablockf-latin",
     {BARCODE_CODABLOCKF,
      "Gr\xf6\xdf"
      "e und \xc4"
      "rger"},
     {"CFON 1"},
     2},
    {"composite-ean13", Gs1(BARCODE_EANX_CC, "[17]251210[10]AB12", "331234567890", 1), {"CCUPE 1"}, 2.5},
    {"composite-gs1-128", Gs1(BARCODE_GS1_128_CC, "[17]251210[10]AB12", "[01]09501101530003", 3), {"CC128 1"}, 2},
    {"composite-databar", Gs1(BARCODE_DBAR_OMN_CC, "[17]251210[10]AB12", "0950110153000", 2), {"CCRSS 1"}, 2.5},
    {"composite-databar-limited",
     Gs1(BARCODE_DBAR_LTD_CC, "[17]251210[10]AB12", "0950110153000", 1),
     {"CCRSS 1", "RSSLON 1"},
     2.5},
    {"composite-databar-expanded",
     Gs1(BARCODE_DBAR_EXP_CC, "[90]ABC123[21]12345678", "[01]09501101530003", 2),
     {"CCRSS 1", "RSSEON 1"},
     2.5},
    {"qr", {BARCODE_QRCODE, "QR Code"}, {}, 5},
    {"qr-long", {.symbology = BARCODE_QRCODE, .data = std::string(120, 'K') + "estro", .option1 = 3}, {}, 3},
    {"qr-large", {.symbology = BARCODE_QRCODE, .data = std::string(200, '7') + " large", .option2 = 12}, {}, 3},
    {"qr-eci", {.symbology = BARCODE_QRCODE, .data = "\xce\xb1\xce\xb2", .inputMode = UNICODE_MODE, .eci = 9}, {}, 5},
    {"qr-eci-binary", {.symbology = BARCODE_QRCODE, .data = "\x01\x02\xfe\xff", .eci = 899}, {}, 5},
    {"qr-kanji", {.symbology = BARCODE_QRCODE, .data = "\xe6\xbc\xa2\xe5\xad\x97", .inputMode = UNICODE_MODE}, {}, 5},
    {"qr-gs1", Gs1(BARCODE_QRCODE, "[01]09501101530003[17]251210"), {}, 5},
    {"qr-pair", {BARCODE_QRCODE, "Left"}, {"DECQTY 2"}, 5, ZintSymbol{BARCODE_QRCODE, "Right"}},
    {"qr-append", Part(BARCODE_QRCODE, "first part", 1, 2), {}, 5},
    {"microqr", {BARCODE_MICROQR, "12345"}, {}, 6},
    {"datamatrix", {BARCODE_DATAMATRIX, "Data Matrix"}, {}, 5},
    // A minimum filter over three pixels first, as for marks peened into metal.
    {"datamatrix-marking-filter", {BARCODE_DATAMATRIX, "Data Matrix"}, {"DPMF 19"}, 5},
    {"datamatrix-gs1", Gs1(BARCODE_DATAMATRIX, "[01]09501101530003[17]251210"), {}, 5},
    {"datamatrix-rectangle", {.symbology = BARCODE_DATAMATRIX, .data = "Oblong", .option3 = DM_DMRE}, {}, 5},
    {"datamatrix-eci",
     {.symbology = BARCODE_DATAMATRIX, .data = "\xc3\xa9t\xc3\xa9", .inputMode = UNICODE_MODE, .eci = 3},
     {},
     5},
    {"datamatrix-x12", {BARCODE_DATAMATRIX, "A*B>C\rD*E>F\rG*H>I\rJ*K>L\r"}, {}, 5},
    {"datamatrix-c40", {BARCODE_DATAMATRIX, "KESTRO-4711.ABC/DEF,GHI\x01JKL"}, {}, 5},
    {"datamatrix-base256", {BARCODE_DATAMATRIX, "\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89"}, {}, 5},
    {"datamatrix-append", Part(BARCODE_DATAMATRIX, "Data\\Matrix part", 1, 2), {}, 5},
    {"datamatrix-dpm", {BARCODE_DATAMATRIX, "Data Matrix"}, {"DPM 1"}, 5},
    {"datamatrix-large", {BARCODE_DATAMATRIX, std::string(300, '7')}, {}, 3},
    {"datamatrix-binary",
     {.symbology = BARCODE_DATAMATRIX,
      .data = "\x80\x81\xfe\xff bytes \x90\xa0\xb0\xc0\xd0\xe0",
      .inputMode = DATA_MODE},
     {},
     5},
    {"aztec", {BARCODE_AZTEC, "Aztec Code"}, {"AZON 1"}, 5},
    {"aztec-full", {BARCODE_AZTEC, std::string(80, 'Z') + " full range"}, {"AZON 1", "AZMIN 0", "AZMAX 0"}, 4},
    {"aztec-rune", {BARCODE_AZRUNE, "123"}, {"AZON 1", "AZMIN 0", "AZMAX 0"}, 6},
    {"aztec-eci",
     {.symbology = BARCODE_AZTEC, .data = "\xce\xb1\xce\xb2 12345", .inputMode = UNICODE_MODE, .eci = 9},
     {"AZON 1"},
     5},
    {"maxicode", {BARCODE_MAXICODE, "MaxiCode"}, {"MXON 1"}, 7},
    {"maxicode-carrier",
     {.symbology = BARCODE_MAXICODE, .data = "Parcel", .option1 = 2, .primary = "152382802840001"},
     {"MXON 1"},
     7},
    {"gridmatrix", {BARCODE_GRIDMATRIX, "GRID MATRIX"}, {"GMON 1"}, 5},
    {"hanxin", {BARCODE_HANXIN, "Han Xin"}, {"HXON 1"}, 5},
    {"composite-ai90", Gs1(BARCODE_EANX_CC, "[90]1A23[21]12345", "331234567890", 1), {"CCUPE 1"}, 2.5},
    {"qr-gs1-letters", Gs1(BARCODE_QRCODE, "[01]09501101530003[10]ABC123[21]XYZ"), {}, 5},
    {"datamatrix-bytes", {BARCODE_DATAMATRIX, std::string(40, '\xe9')}, {}, 5},
    {"datamatrix-macro",
     {BARCODE_DATAMATRIX,
      "[)>\x1e"
      "05\x1d"
      "ABC123\x1e\x04"},
     {},
     5},
    {"aztec-gs1", Gs1(BARCODE_AZTEC, "[01]09501101530003[17]251210[10]AB1"), {"AZON 1"}, 5},
    {"aztec-bytes", {BARCODE_AZTEC, "\x80\x81\x82\xff bytes"}, {"AZON 1"}, 5},
    {"maxicode-eci",
     {.symbology = BARCODE_MAXICODE, .data = "\xce\xb1\xce\xb2", .option1 = 4, .inputMode = UNICODE_MODE, .eci = 9},
     {"MXON 1"},
     7},
    {"maxicode-mode5", {.symbology = BARCODE_MAXICODE, .data = "Secure", .option1 = 5}, {"MXON 1"}, 7},
    {"gridmatrix-chinese",
     {.symbology = BARCODE_GRIDMATRIX, .data = "\xe6\xb1\x89\xe5\xad\x97 1234567890 abc", .inputMode = UNICODE_MODE},
     {"GMON 1"},
     5},
    {"gridmatrix-eci",
     {.symbology = BARCODE_GRIDMATRIX, .data = "\xce\xb1\xce\xb2", .inputMode = UNICODE_MODE, .eci = 9},
     {"GMON 1"},
     5},
    {"hanxin-chinese",
     {.symbology = BARCODE_HANXIN, .data = "\xe6\xb1\x89\xe5\xad\x97\xc3\x80", .inputMode = UNICODE_MODE},
     {"HXON 1"},
     5},
    {"hanxin-large", {BARCODE_HANXIN, std::string(200, '7')}, {"HXON 1"}, 3},
    {"qr-set", Part(BARCODE_QRCODE, "first part", 1, 2), {}, 4, Part(BARCODE_QRCODE, "second part", 2, 2)},
    {"datamatrix-set",
     Part(BARCODE_DATAMATRIX, "first part", 1, 2),
     {},
     4,
     Part(BARCODE_DATAMATRIX, "second part", 2, 2)},
    {"pdf417-set",
     Part(BARCODE_PDF417, "first part", 1, 2),
     {"MAPFON 1"},
     2,
     Part(BARCODE_PDF417, "second part", 2, 2)},
    {"aztec-set", Part(BARCODE_AZTEC, "first part", 1, 2), {"AZON 1"}, 4, Part(BARCODE_AZTEC, "second part", 2, 2)},
    {"hanxin-modes",
     {.symbology = BARCODE_HANXIN,
      .data = "1234567890 Han Xin \xe6\xb1\x89\xe4\xbf\xa1 \x01\x02",
      .inputMode = UNICODE_MODE},
     {"HXON 1"},
     4},
    // Postal
    {"postnet", {BARCODE_POSTNET, "12345678901"}, {"P2PO 1"}, 3},
    {"planet", {BARCODE_PLANET, "12345678901"}, {"P2PL 1"}, 3},
    {"intelligent-mail", {BARCODE_USPS_IMAIL, "01234567094987654321-01234"}, {"P2IN 1"}, 2.5},
    {"rm4scc", {BARCODE_RM4SCC, "SN34RD1A"}, {"P2BR 1"}, 3},
    {"kix", {BARCODE_KIX, "2500GG30250"}, {"P2KI 1"}, 3},
    {"australia-post", {BARCODE_AUSPOST, "12345678"}, {"P2AU 1"}, 3},
    {"japan-post", {BARCODE_JAPANPOST, "15400233-16-4-205"}, {"P2JA 1"}, 3},
    // Codes that no encoder at hand makes, drawn bar by bar from their own construction (the Integrated engine's
    // postal tests build them): Postal-4i "J18DABC12CH000123456789F" and, in its date form,
    // "J18CABC12CH122413403143F"; InfoMail "1,123456,42,3,2902,17,123456"; Canada Post "0100,S,40,HELLO WORLD".
    {"postal-4i",
     {.symbology = BARCODE_DAFT,
      .data = "FTDDFFAADFAATFAFDTFDFATAADTTFTTAFTDTDFTDATDAATDAAFTDTFAADFAFTFDAFTDADAAFAAA",
      .outputOptions = COMPLIANT_HEIGHT},
     {"P2P4 1"},
     2.5},
    {"postal-4i-date",
     {.symbology = BARCODE_DAFT,
      .data = "FDDDFFAADFAATFAFDTFDTDDTAAFDFTFTDAFDTTDTATADDTDTADFDFDAFFTFFFTDFAFDADAFAFAT",
      .outputOptions = COMPLIANT_HEIGHT},
     {"P2P4 1"},
     2.5},
    {"infomail",
     {.symbology = BARCODE_DAFT,
      .data = "DAAFDTDDTTTDAFATATATTFADTFDTAFTTAAADFATDAATTADTTDDD",
      .outputOptions = COMPLIANT_HEIGHT},
     {"P2IM 1"},
     2.5},
    {"canada-post",
     {.symbology = BARCODE_DAFT,
      .data = "ATDDFFDAFAAAFDAFDAADFFTDAAAADADDAFDFAFTAAADADDDDDFAT",
      .outputOptions = COMPLIANT_HEIGHT},
     {"P2CA 1"},
     2.5},
};

// How a user holds the symbol to the scanner: a shot for a camera, or a screen's sharp squares.
struct Condition {
  // Also the name of the frame's file, so "camera" is written as camera.pgm, and no two conditions
  // may share a name.
  const char* name;
  Shot shot;  // but for its module size, which is the sample's times the scale
  // Multiplies the sample's module size, so a condition can shrink large and small symbols by the
  // same share.
  double scale = 1;
  // The frame is then made from the encoder's modules, and of the shot only the module size is
  // used.
  bool screen = false;  // a SharpFrame instead of a photograph
};

// Every sample is tried under all twelve. "inverted" is the one condition whose frame goes into
// the "-inverse" folder, so that folder holds one frame. The sample's own folder gets the other
// eleven, or ten when there is no "screen" frame.
const std::vector<Condition> kConditions = {
    {"camera", {.angle = 8}},
    {"fine", {.angle = 3}, 0.7},
    {"turned", {.angle = 45}},
    {"upright", {.angle = 90}},
    {"upside-down", {.angle = 180}},
    {"tilted", {.angle = 4, .tilt = 35}},
    {"blurred", {.angle = 12, .blur = 1.6, .noise = 6}},
    {"faint", {.angle = 5, .ink = 110, .paper = 170}},
    {"off-centre", {.angle = 2, .centre = {250, 200}}},
    {"mirrored", {.angle = 6, .mirrored = true}},
    {"inverted", {.angle = 7, .inverted = true}},
    {"screen", {}, 1, true},
};

// Makes a folder ready for frames. Parents are created as needed, so the root need not exist
// beforehand, and a folder that is already there is no error. An earlier settings file is
// replaced, not added to. With no settings the file is empty.
void Write(const std::filesystem::path& folder, const std::vector<std::string>& settings) {
  std::filesystem::create_directories(folder);
  std::ofstream file(folder / "settings");
  for (const std::string& setting : settings) file << setting << '\n';
}

// Writes both folders first, then draws the label once and takes it through the conditions.
// Drawing comes before the loop because the photographs differ only in the shot, not in the
// artwork.
void WriteSample(const std::filesystem::path& root, const Sample& sample) {
  const std::filesystem::path folder = root / sample.name;
  Write(folder, sample.settings);
  // Light on dark asks for the negative of the frame too.
  std::vector<std::string> inverse = sample.settings;
  // Goes after the sample's own commands: for "aztec" the file reads "AZON 1", then "RB 2".
  inverse.emplace_back("RB 2");
  Write(root / (sample.name + "-inverse"), inverse);
  const bool drawn = !sample.bars.empty();
  // A symbol that can't be encoded is not skipped here: the exception leaves the function, and
  // main names the sample and stops.
  const Artwork artwork = drawn           ? DrawBars(sample.bars)
                          : sample.beside ? SideBySide(Encode(sample.symbol), Encode(*sample.beside))
                                          : Encode(sample.symbol);
  for (const Condition& condition : kConditions) {
    // A copy, because the conditions are shared by all samples and the module size is different
    // for each.
    Shot shot = condition.shot;
    // A sample of size 5 comes out at 3.5 under "fine" and at 5 under the others, whose scale is
    // 1.
    shot.moduleSize = condition.scale * sample.moduleSize;
    // A light-on-dark frame must lie beside the settings that ask for the negative, so it is kept
    // out of the ordinary folder.
    const std::filesystem::path into = shot.inverted ? root / (sample.name + "-inverse") : folder;
    Image frame;
    if (condition.screen) {
      if (drawn || sample.beside) continue;  // a screen shows one symbol, as the encoder makes it
      try {
        // The sharp frame takes a whole number of pixels per module, so 2.5 is cut to 2. The lower
        // bound of 1 keeps a size below one pixel from becoming 0.
        frame =
            SharpFrame(EncodeModules(sample.symbol), {.moduleSize = std::max(1, static_cast<int>(shot.moduleSize))});
      } catch (const std::exception&) {
        // Caught inside the loop, so that a symbol too large for this frame loses only its
        // "screen" file. Left to main, the exception would end the whole run.
        continue;  // larger than the frame
      }
    } else {
      frame = Photograph(artwork, shot);
    }
    WritePgm((into / (std::string(condition.name) + ".pgm")).string(), frame);
  }
}

// Text lines, for the Integrated engine's reader of print.
struct Page {
  // Shares the root with the samples' folders, which is why the names here begin with "ocr-".
  std::string name;
  // From top to bottom. There must be at least one: WritePage subtracts 1 from the unsigned size,
  // which would wrap round to a huge number for an empty list.
  std::vector<std::string> lines;
  CvxTypeface typeface;
  // Written to the settings file as for a sample, but a page has no "-inverse" folder.
  std::vector<std::string> settings;
};

// Each page gives three frames. The entries have one, two or three lines, so the centring in
// WritePage meets odd and even counts alike.
const std::vector<Page> kPages = {
    {"ocr-passport",
     {"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<", "L898902C36UTO7408122F1204159ZE184226B<<<<<10"},
     CvxTypeface::OcrB,
     {"OCRNM 1"}},
    {"ocr-identity-card",
     {"I<UTOD231458907<<<<<<<<<<<<<<<", "7408122F1204159UTO<<<<<<<<<<<6", "ERIKSSON<<ANNA<MARIA<<<<<<<<<<"},
     CvxTypeface::OcrB,
     {"OCRNM 1"}},
    {"ocr-isbn", {"ISBN 978-0-306-40615-7"}, CvxTypeface::OcrB, {"OCRNM 1", "OCRTP 0", "OCRTI 1"}},
    {"ocr-price", {"C1234 $12345E"}, CvxTypeface::OcrB, {"OCRNM 1", "OCRTP 0", "OCRTF 1"}},
    {"ocr-eight", {"KESTRO42"}, CvxTypeface::OcrA, {"OCRNM 1"}},
    {"ocr-micr", {"T123456789T 12345O"}, CvxTypeface::Micr, {"OCRNM 1", "OCRTP 0", "OCRTM 1"}},
};

// Paints each line as an artwork of its own into one shared frame, moving the shot's centre down
// between lines, and develops the frame when all are in place.
void WritePage(const std::filesystem::path& root, const Page& page) {
  const std::filesystem::path folder = root / page.name;
  Write(folder, page.settings);
  // The first entry spells out std::tuple and so fixes the element type for the others: height is
  // an int and angle a double.
  for (const auto& [name, height, angle] : {std::tuple{"camera", 14, 2.0}, {"large", 16, 0.0}, {"turned", 14, 8.0}}) {
    // The line's height serves as the module, here and in the artwork below, so the two scales
    // agree and the type keeps the size it was set in.
    Shot shot{.moduleSize = 1.0 * height, .angle = angle};
    // Moves up by half the block, so that the lines together lie around the original centre. Lines
    // are 1.7 heights apart, so each line after the first adds 0.85. Three lines at height 14
    // start 23 pixels up (23.8, cut), and steps of 23 then put them at -23, 0 and +23. A single
    // line isn't moved.
    shot.centre.y -= static_cast<int>(0.85 * height * static_cast<double>(page.lines.size() - 1));
    Image frame = BlankFrame(shot);
    for (const std::string& line : page.lines) {
      Paint(frame, {Typeset(page.typeface, line, height), 1.0 * height}, shot);
      // Has to match the offset above: a change to 1.7 needs half of it there, or the block drifts
      // off centre.
      shot.centre.y += static_cast<int>(1.7 * height);
    }
    // Once for the whole frame and after the last line, so that all lines go through the same
    // development.
    Develop(frame, shot);
    WritePgm((folder / (std::string(name) + ".pgm")).string(), frame);
  }
}

}  // namespace
}  // namespace kestro

// Returns 2 for wrong usage, 1 when a sample fails and 0 when everything has been written.
int main(int argc, char** argv) {
  // The count is tested first, so argv[1] is read only if it is there. A leading '-' gets the
  // usage text, so "--help" doesn't end up as a folder.
  if (argc != 2 || argv[1][0] == '-') {
    std::fputs("usage: kestro-test-frames FOLDER\n", stderr);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  for (const kestro::Sample& sample : kestro::kSamples) {
    // The encoder's error alone wouldn't tell which of the many samples it belongs to, so the name
    // is printed with it. The first failure ends the run, and the folders written up to then
    // remain.
    try {
      kestro::WriteSample(root, sample);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "%s: %s\n", sample.name.c_str(), error.what());
      return 1;
    }
  }
  // Reached only once every sample has been written.
  for (const kestro::Page& page : kestro::kPages) kestro::WritePage(root, page);
  return 0;
}
