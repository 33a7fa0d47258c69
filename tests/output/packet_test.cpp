/*
 * Builds host packets from hand-made records and compares them byte for byte. Most tests are
 * tables of settings, record and expected packet that run through ExpectPackets and PacketOf,
 * which turns the settings into a profile on RS-232 and calls BuildHostPacket. Rule programs and
 * the host's Caps Lock state go in beside the profile. The final test feeds random settings and
 * data and checks just that the packet stays within a size limit.
 */
#include <gtest/gtest.h>

#include <random>

#include "output/packet/host_packet.h"
#include "output/packet/transport.h"
#include "output/packet/wire_encoding.h"
#include "records.h"
#include "settings/fields/host_port.h"
#include "settings/fields/linear.h"
#include "settings/fields/output_format.h"
#include "settings/fields/packet.h"
#include "settings/fields/system.h"
#include "settings/fields/two_dimensional.h"
#include "settings/fields/upc_ean.h"

namespace kestro {
namespace {

using namespace std::string_literals;
using namespace modifier;
using enum SymbologyCode;

// On RS-232, unless the settings say otherwise.
std::string PacketOf(Choices settings, const DecodeResult& result, const Bytes& program = {}, bool capsLock = false) {
  // Placed first because choices are applied in order: a case that names another host interface
  // comes later and wins.
  settings.insert(settings.begin(), {kHostInterface, unsigned(HostInterface::Rs232)});
  return std::string(AsText(BuildHostPacket({FactoryProfileWith(settings), program, capsLock}, result)));
}

struct Case {
  Choices settings;
  DecodeResult result;
  std::string packet;
};

void ExpectPackets(const std::vector<Case>& cases) {
  // The case number in a failure message is the distance from the start of the table, counted from
  // 0.
  for (const Case& c : cases) EXPECT_EQ(PacketOf(c.settings, c.result), c.packet) << "case " << &c - cases.data();
}

const DecodeResult kAbc = Symbol(Code128, "ABC");
const DecodeResult kEightLetters = Symbol(Code128, "ABCDEFGH");
const DecodeResult kUpcASymbol = Symbol(UpcEan, "036000291452", kUpcA);
// Eight digits: number system 0, the six printed digits and check digit 5.
const DecodeResult kUpcESymbol = Symbol(UpcEan, "01234565", kUpcE);
const DecodeResult kEan8Symbol = Symbol(UpcEan, "96385074", kEan8);
// The add-on travels in partData, apart from the 13 digits of the main symbol, and follows them in
// the packet.
const DecodeResult kBookWithPrice = Symbol(UpcEan, "9780201379624", kEan13 | kAddOn5, "54495");
const DecodeResult kGtin = WithLetter('y', Symbol(DataBar, "0100012345678905"));
// The factory profile ends a packet with CR; a zero here turns that off.
const Choice kNoSuffix{kSuffix1, 0};

// Without data and suffix the packet is empty. The tenth byte of the prefix text repeats it, so
// "*" with 3 gives "***". The length in "025,0018," counts the 13 digits and the add-on: 13 + 5 =
// 18. Inverting the packet's case reaches the prefix as well, turning "x" into "X".
TEST(Packet, HeaderAndTrailer) {
  // Some expected bytes are octal, or split into two literals, because a hex escape takes in each
  // hex digit that follows: "\x03ABC" would be read as one number, while "\003ABC" ends after
  // three digits.
  ExpectPackets({
      {{}, kAbc, "ABC\r"},
      {{kNoSuffix}, Symbol(Code128, ""), ""},
      {{kAimIdentifier, {kPrefix1, '#'}, {kSuffix2, '\n'}}, kAbc, "#]C0ABC\r\n"},
      {{{kPrefixText, "*"}, {kPrefixText[9], 3}, {kSuffixText, "0123456789"}}, kAbc, "***ABC0123456789\r"},
      {{kStxEtxFraming, kNamePrefix, kTerminatorTab, kTerminatorLf}, kAbc, "\x02KALDERWICKABC\t\r\n\x03"},
      {{kStxEtxFraming, kBlockCheck, kPacketCrc, kNoSuffix}, kUpcESymbol, "C01234565\r"},
      {{kShortTerminalFraming, kBlockCheck}, kAbc, "\x02=ABC\x11<\x03"},
      {{{kTerminalFraming, 2}, {kExtraCrBits, 5}}, kAbc, "\x02=ABCS<\x03S\r\r\r"},
      {{kDataBarOmniIdentifier}, kGtin, "]e00100012345678905\r\n"},
      {{kInvertPacketCase, {kPrefix1, 'x'}}, kAbc, "Xabc\r"},
      {{kIdAndLengthInData}, kBookWithPrice, "025,0018,978020137962454495\r"},
      {{kInterfaceOverrides, {kSpecialFraming, 2}}, kAbc, "S\003ABC\r\x8D"},
      {{kInterfaceOverrides, {kSpecialFraming, 4}}, kAbc, "\217ABC\x8F\r\x8D"},
      {{kInterfaceOverrides, {kSpecialFraming, 6}}, kAbc, "ABC\r\x03%\x8D"},
      {{kPacketTypeBytes, {kHostInterface, 0}}, kBookWithPrice, "\x01\044978020137962454495\r"},
      {{kPacketTypeBytes, {kHostInterface, 0xC}}, kAbc, "\x05\003ABC\r"},
      {{kPacketTypeBytes, {kHostInterface, 0xC}}, kBookWithPrice, "\x01\044978020137962454495\r"},
      {{kInterfaceOverrides, {kSpecialFraming, 2}},
       kBookWithPrice,
       "\x19\x12"
       "978020137962454495\r\x8D"},
      {{kInterfaceOverrides, {kSpecialFraming, 2}, kUpcAAsEan13},
       Symbol(UpcEan, "036000291452", kUpcA | kAddOn2, "12"),
       "\x0F\x0F"
       "0036000291452"
       "12\r\x8D"},
  });
}

// 0xBB3D is the published check value of CRC-16/ARC. The block check is the XOR of the packet:
// 0x41 ^ 0x42 ^ 0x43 ^ 0x0D = 0x4D, or "M"; without the first byte it is 0x0C.
TEST(Packet, ChecksAndEscapes) {
  EXPECT_EQ(output::Crc16Arc(AsBytes("123456789")), 0xBB3D);
  // An escaped data byte becomes 0xFE and its two halves, each raised by 0x30, so 0xF1 gives "?1";
  // the other escape sends the halves as they are, 0x0F and 0x01. DLE goes before the tab in the
  // data but not before the CR of the suffix. Releasing a key sends its scan code plus 0x80, as
  // 0x10 and 0x90 show, and 0xE9 sends no scan code.
  ExpectPackets({
      {{kPacketCrc, {kPrefix1, 2}, kNoSuffix}, Symbol(Code128, "A"), "\002A\x50\xC1"},
      {{kBlockCheck}, kAbc, "ABC\rM"},
      {{kBlockCheck, kBlockCheckSkipsFirstByte}, kAbc, "ABC\r\x0C"},
      {{kBlockCheck, {kHostInterface, 0xC}}, kAbc, "ABC\r\0"s},
      {{kDleStuffing}, Symbol(Code128, "A\tB"), "A\x10\tB\r"},
      {{kEscapeDataBytes}, Symbol(Code128, "\x03\x04\xF1"), "\37603\x04\xFE?1\r"},
      {{kEscapeHighPacketBytes, {kHostInterface, 0xC}, {kPrefix1, 0xF0}},
       Symbol(Code128, "\xF1"),
       "\xF0\xFE\x0F\x01\r"},
      {{kScanCodeLine}, Symbol(Code128, "A1\xE9"), "\x2A\x10\x90\xAA\x2A\x02\x82\xAA\x1C\x9C"},
  });
  // The s suffix is needed for the NUL bytes, and the octal \377 keeps the "A" after it out of the
  // escape.
  EXPECT_EQ(AsText(output::PackedFrame(WithLetter('j', kAbc), AsBytes("ABC"))), "\0\x07\xEE\0\x03\377ABCB"s);
}

// Removing more than there is leaves empty data, not an error. The output window counts from 1 and
// includes both ends, so 3 to 5 of "ABCDEFGH" is "CDE". An inserted character goes before the
// position given.
TEST(Packet, DataRules) {
  // The order of the rules shows in the results. The second replacement sees what the first one
  // wrote, so A becomes B and then x. Lower case comes before removal, so "b" also removes a "B"
  // from the data. A lone backslash or dollar sign stays, and just the last CR of the data is
  // spelled as a number.
  ExpectPackets({
      {{{kRemoveLeadingCount, 2}, {kRemoveTrailingCount, 3}}, kEightLetters, "CDE\r"},
      {{{kRemoveTrailingCount, 200}}, kEightLetters, "\r"},
      {{{kOutputWindowStart, 3}, {kOutputWindowEnd, 5}}, kEightLetters, "CDE\r"},
      {{{kOutputWindowEnd, 2}}, kEightLetters, "AB\r"},
      {{kRemoveLeadingZeros}, Symbol(Code128, "000120"), "120\r"},
      {{kRemoveLeadingZeros, {kInterleaved25KeepCount, 5}}, Symbol(Interleaved25, "001234"), "0012\r"},
      {{{kReplaceFrom1, 'A'}, {kReplaceTo1, 'B'}, {kReplaceFrom2, 'B'}, {kReplaceTo2, 'x'}}, kAbc, "xxC\r"},
      {{kLowerCase, kRemoveCharacter2Enabled, {kRemoveCharacter2, 'b'}}, kAbc, "ac\r"},
      {{kCollapseSpaces}, Symbol(Code128, "A   B "), "A B \r"},
      {{kPdf417SingleBackslashes}, Symbol(Pdf417, R"(\\a\\\\b\)"), "\\a\\\\b\\\r"},
      {{{kInsertionRules, " $- !< $+ )?"}}, kEightLetters, "<AB+CDEFGH\r"},
      {{{kInsertPositionLow, 3}, {kInsertCharacter, '-'}}, kAbc, "AB-C\r"},
      {{kLfAsCr, kDollarMAsCr}, Symbol(Code128, "A\n$$MB$"), "A\r$\rB$\r"},
      {{kGsSpelledOut}, Symbol(Code128, "1\0352"), "1#GS#2\r"},
      {{kGsAndFinalCrAsNumbers}, Symbol(Code128, "\r\x1D\r"), "\r#29#13\r"},
      {{kControlBytesAsNames}, Symbol(Code128, "\0\x16\x1F"s), "\0[SYN][US]\r"s},
  });
}

// The swap comes after the case setting, so lower case sends "AB1" and the host's lock turns it
// back into "ab1". Inverting is the exception: together with Caps Lock the letters are swapped
// once, not twice.
TEST(Packet, UndoesTheHostsCapsLock) {
  const DecodeResult mixed = Symbol(Code128, "aB1");
  EXPECT_EQ(PacketOf({}, mixed, {}, true), "Ab1\r");
  EXPECT_EQ(PacketOf({kLowerCase}, mixed, {}, true), "AB1\r");
  EXPECT_EQ(PacketOf({kUpperCase}, mixed, {}, true), "ab1\r");
  EXPECT_EQ(PacketOf({kInvertCase}, mixed, {}, true), "Ab1\r");
}

// The ISSN check digit is computed and not taken from the barcode: 1234567 weighted 8 down to 2
// gives 112, which leaves 2 modulo 11, and 11 - 2 = 9.
TEST(Packet, SymbologyOptions) {
  // Some settings give way to others. As a GTIN-14 the EAN-8 keeps its check digit although that
  // is switched off, and kEan13CutLast leaves the book with its add-on whole. The CLSI spacing
  // falls after characters 1, 5 and 10 of fourteen digits; three digits stay unspaced. Label
  // fields go out in a fixed order, serial before part, though the data has them the other way
  // round.
  ExpectPackets({
      {{}, kUpcASymbol, "036000291452\r"},
      {{{kUpcASendCheck, 0}}, kUpcASymbol, "03600029145\r"},
      {{{kUpcASentParts, 2}}, kUpcASymbol, "0360002\r"},
      {{{kUpcASentParts, 1}, {kUpcAPreamble, 3}}, kUpcASymbol, "00291452\r"},
      {{kUpcAAsEan13, kAimIdentifier}, kUpcASymbol, "]E00036000291452\r"},
      {{{kUpcESendCheck, 0}, {kUpcESendNumberSystem, 0}}, kUpcESymbol, "123456\r"},
      {{kEan8AsEan13, kUpperCaseIdentifier}, kEan8Symbol, "F0000096385074\r"},
      {{kUpcEanAsGtin14, {kEan8SendCheck, 0}}, kEan8Symbol, "00000096385074\r"},
      {{kEan13CutLast}, kBookWithPrice, "978020137962454495\r"},
      {{kIssnEnabled, kIssnHyphen, kIssnSendCheck}, Symbol(UpcEan, "9771234567003", kEan13), "1234-5679\r"},
      {{kCouponCode, {kLinkedPartKeepsGs, 0}},
       Symbol(UpcEan, "9912345678909", kEan13 | kLinkedPart, "8100\03512"),
       "9912345678909]C1810012\r"},
      {{kCode39SendStartStop, kCode32PrefixA}, Symbol(Code39, "123456788", kCode32), "*A123456788*\r"},
      {{kCodabarClsi}, Symbol(Codabar, "A12345678901234B"), "1 2345 67890 1234\r"},
      {{kCodabarClsi, kCodabarStripStartStop}, Symbol(Codabar, "A123B"), "123\r"},
      {{kDataBarAsUpcEan}, kGtin, "012345678905\r"},
      {{kDataBarOmniStripAi, kDataBarOmniStripCheck}, kGtin, "0001234567890\r"},
      {{kDataMatrixKeepEleven}, Symbol(DataMatrix, "0123456789abcdefghijkl"), "0123456789a\r"},
      {{kPdf417LabelFields}, Symbol(Pdf417, "[)>06 1PPART-00042P2M9 S0123456789\x1E\x04"), "0123456789\tPART-00042\r"},
  });
}

TEST(Packet, Identifiers) {
  DecodeResult gs1Matrix = Symbol(DataMatrix, "1");
  // Symbol() has no argument for the variant, which replaces the digit of the AIM identifier:
  // "]d2".
  gs1Matrix.variant = '2';
  // Several identifiers can stand side by side, so the cases also fix their order: the code ID
  // comes before the symbology letter, as in "eL", and in the trailer it goes before the suffix,
  // as in "1i\r".
  ExpectPackets({
      {{kAimIdentifier, kCode39Check, kCode39SendCheck}, Symbol(Code39, "A"), "]A5A\r"},
      {{kAimIdentifier}, gs1Matrix, "]d21\r"},
      {{kAimIdentifier, kCouponCode}, Symbol(Code128, "1", kGs1), "]C11\r"},
      {{kAimIdentifier, kAddOnKeepsIdentifier}, kBookWithPrice, "]E3978020137962454495\r"},
      {{kAimIdentifier, {kMsiCheckMode, 3}}, Symbol(Msi, "1"), "]M31\r"},
      {{{kCodeIdCharacters, "abcdefghijklmnopqrs"}}, Symbol(QrCode, "1"), "s1\r"},
      {{{kCodeIdCharacters, "abcdefghijklmnopqrs"}, kCodeIdInTrailer}, Symbol(Code11, "1"), "1i\r"},
      {{{kCodeIdCharacters, "abcdefghijklmnopqrs"}, kSymbologyLetterInData}, Symbol(Code93, "ABC"), "eLABC\r"},
      {{kSymbologyLetterInData}, kUpcASymbol, "A0036000291452\r"},
      {{kSanyoIdentifier}, kUpcASymbol, "A0036000291452\r"},
      {{kSanyoIdentifier, kLowerCaseIdentifier, kPunctuationIdentifier}, kBookWithPrice, "M18bF978020137962454495\r"},
      {{kUpperCaseIdentifier, kCountedIdentifier, kNumberedIdentifier, kCountedIdentifierVariant}, kAbc, "KKB3IABC\r"},
      {{kCountedIdentifier, kAddOnKeepsIdentifier}, kBookWithPrice, "\000978020137962454495\r"s},
      {{kUpcEanLettersInHeader, kUpcEanLettersInTrailer}, kEan8Symbol, "FF96385074F\r"},
      {{kUpcEanLettersInHeader, {kUpcESendNumberSystem, 0}}, kUpcESymbol, "E01234565\r"},
  });
}

// Each part is built as a packet of its own, and they have to join without a seam: the prefix
// comes with index 0 and the CR with the last index.
TEST(Packet, PartsOfOneMessageShareHeaderAndTrailer) {
  std::string message;
  for (int index = 0; index < 3; ++index) {
    DecodeResult part = Symbol(QrCode, std::to_string(index), modifier::kStructuredAppend);
    part.batchIndex = index;
    // The index of the last part, not the number of parts.
    part.batchLast = 2;
    // The namespace is spelled out because modifier has a kStructuredAppend too, and the plain
    // name would be ambiguous here.
    message += PacketOf({kestro::kStructuredAppend, {kPrefix1, '<'}}, part);
  }
  EXPECT_EQ(message, "<012\r");
}

// A key name counts only as the whole of the data: "ENTER" becomes a bare CR without the prefix,
// "ENTERS" goes out as text. Digits lose their hyphens or leading zeros.
TEST(Packet, KeyNamesAndFormatTable) {
  // In the last two cases a match text decides whether the table entry applies. Positions count
  // from 0: "BC" is found at 1 in "ABC", but "CD" at 2 would run past the end, so the ordinary
  // packet is sent.
  ExpectPackets({
      {{kKeyNames, {kPrefix1, '<'}}, Symbol(Code128, "ENTER"), "\r"},
      {{kKeyNames}, Symbol(Code128, "ENTERS"), "ENTERS\r"},
      {{kKeyNames}, Symbol(Code128, "12345-678-90"), "1234567890\r"},
      {{kKeyNames}, Symbol(Code128, "00001234567890"), "1234567890\r"},
      {{{kFormatTable, "\0\x80\x02\x81\x83"s}}, kEightLetters, "ABC"},
      {{{kFormatTable, "\xD3\x08\x06>\x87\xFF\x80<"s}}, kEightLetters, ">GH\0<\r"s},
      {{{kFormatTable, "P\x08\x01x"}}, kEightLetters, "ABCDEFGH\r"},
      {{{kFormatTable, "\x80\x80\3770123456789abcde"}}, kAbc, "0123456789abcd\r"},
      {{{ByteRange{kFormatTable.first + 34}, "\x80\x80\x01x"},
        {ByteRange{kFormatMatchTexts.first + 6}, "BC"},
        {kFormatMatchPositions[2], 1}},
       kAbc,
       "x\r"},
      {{{ByteRange{kFormatTable.first + 34}, "\x80\x80\x01x"},
        {ByteRange{kFormatMatchTexts.first + 6}, "CD"},
        {kFormatMatchPositions[2], 2}},
       kAbc,
       "ABC\r"},
  });
}

// If no rule applies, or the program is unusable, the ordinary packet with its CR goes out. A rule
// that does apply replaces the whole packet: the CR appears only where the rule asks for it, and a
// rule may also send nothing.
TEST(Packet, RuleProgram) {
  const struct {
    Bytes program;
    std::string data;
    std::string packet;
  } cases[] = {
      {{0, 9, 0x03, 0, 5, 0x82, 0, 2, 0x85}, "ABCDE", "BCDE\r"},
      {{0, 9, 0x03, 0, 5, 0x82, 0, 2, 0x85}, "ABCD", "ABCD\r"},
      {{0, 3, 0x00}, "ABC", ""},
      {{0, 2, 0, 3, 0x00}, "ABC", "ABC\r"},
      {{0, 11, 0x82, 0, 1, 0x84, 0, 1, 0, 2, '-'}, "ABCDEF", "AB-CD-EF"},
      {{0, 12, 0x82, 0, 1, 0x84, 0, 2, 0, 1, '-', '-'}, "ABCDEF", "ABCDEF\r"},  // would never end
      {{0, 5, 0x02, 0, 'S', 0, 14, 0x0A, 0, 1, 0, 2, 'B', 0x80, 0, 3, 0x80, 0, 1}, "ABC", "CA"},
      {{0, 18, 0x82, 0, 1, 0x86, '0', 0x87, '0', 0x88, 0, 1, '1', 0, 2, '1', '1', 0x0B}, "001210", "11211"},
      {{0, 11, 0x09, 0, 1, 'B', 0x81, 0, 2, 0, 4, 0, 3, 0x00}, "ABC", "ABC\r"},  // position outside the data
      {{0, 6, 0x83, 0, 2, 'x', 'y'}, "ABC", "ABC\r"},                            // text outside the rule
  };
  for (const auto& c : cases) {
    // All data is given as Code 128, so a rule meant for another symbology is passed over.
    EXPECT_EQ(PacketOf({kRuleProgramEnabled}, Symbol(Code128, c.data), c.program), c.packet) << "case " << &c - cases;
  }
}

// Spelling makes four characters of each GS, so full-length data outgrows the result it came from.
// The length in front counts the spelled text with the tail: 4 x 4096 + 4 = 16388.
TEST(Packet, LongDataIsNeverCut) {
  DecodeResult result = Symbol(QrCode, std::string(kMaxResultData, '\x1D'));
  result.extraData.Assign(AsBytes("tail"));
  const std::string packet = PacketOf({kGsSpelledOut, kIdAndLengthInData}, result);
  EXPECT_TRUE(packet.starts_with("108,16388,#GS#"));
  EXPECT_TRUE(packet.ends_with("#GS#tail\r"));
}

// Meant for the sanitizers; and whatever the settings, a packet stays within a bound of what it is made of. Each byte
// may be escaped twice and sent as four scan codes, a rule may put a separator after each; the affixes come from the
// profile and the rule program.
TEST(Packet, SurvivesAnySettingsAndData) {
  constexpr size_t kMostWireBytesPerByte = 2 * 2 * 4;
  // The fixed seed gives the same rounds on each run, so a failure can be repeated.
  std::mt19937 random(1);
  // std::ref matters: generate takes its generator by value, and a copy would fill each buffer
  // with the same bytes again.
  const auto noise = [&random](std::span<uint8_t> bytes) { std::ranges::generate(bytes, std::ref(random)); };
  for (int round = 0; round < 3000; ++round) {
    ProfileImage image;
    noise(image);
    // One bit of 24, since symbology codes are bit flags; the modifiers may be any combination,
    // even a senseless one.
    DecodeResult result{.symbologyCode = SymbologyCode(1U << random() % 24), .modifiers = uint32_t(random())};
    // Full-length data is slow to process, so it gets just one round in ten; the others have 0 to
    // 19 bytes.
    result.data.Resize(round % 10 == 0 ? kMaxResultData : random() % 20);
    result.partData.Resize(random() % 8);
    noise(result.data);
    // The mask 0x87 leaves values of 0 to 7 and 0x80 to 0x87, and half of the bytes are zero.
    // Evenly spread bytes would seldom form a rule that gets past its first step.
    Bytes program = {0, 24};
    while (program.size() < 32) program.push_back(random() % 2 ? 0 : random() & 0x87);
    const Bytes packet = BuildHostPacket({SettingsProfile(image), program}, result);
    EXPECT_LE(packet.size(), kMostWireBytesPerByte * (result.TotalLength() + image.size() + program.size()));
  }
}

}  // namespace
}  // namespace kestro
