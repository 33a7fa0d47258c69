// What a read delivers: the message of every mode, the headers of the standard, the output forms and the result's
// identification.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "decoders/qvo/capture/context.h"
#include "qr_fixture.h"

namespace kestro::qvo {
namespace {

// Returns the reader it was given, so that a test can show a symbol and read it in one expression
// and still inspect the engine afterwards.
QrReader& ReaderFor(QrReader& reader, const ZintSymbol& symbol, double module = 5) {
  reader.Show(QrFrame(symbol, {.moduleSize = module}));
  return reader;
}

// The modes field holds one bit for each mode the message must pass through: 1 numeric, 2
// alphanumeric, 4 byte, 8 Kanji.
TEST(QvoQrMessage, EveryModeGivesItsExactBytes) {
  struct Case {
    ZintSymbol symbol;
    std::string expected;
    uint8_t modes;
  };
  // The byte case passes its length, 17, to the string: 5 letters, 3 bytes outside printable ASCII
  // and 9 characters of text. The Kanji case goes in as two characters of three UTF-8 bytes and
  // comes out as two of two bytes.
  const Case cases[] = {
      {{BARCODE_QRCODE, "01234567890123456789"}, "01234567890123456789", 1},
      {{BARCODE_QRCODE, "KESTRO $%*+-./: 42"}, "KESTRO $%*+-./: 42", 2},
      {{BARCODE_QRCODE, std::string("bytes\x01\xff\x80 and more", 17)},
       std::string("bytes\x01\xff\x80 and more", 17),
       4},
      // Kanji arrives in Shift JIS.
      {{.symbology = BARCODE_QRCODE, .data = "\xe6\xbc\xa2\xe5\xad\x97", .inputMode = UNICODE_MODE},
       "\x8a\xbf\x8e\x9a",
       8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    QrReader reader;
    EXPECT_EQ(ReaderFor(reader, c.symbol).Read(), c.expected) << reader.Describe();
    // Masked, because an encoder may change mode within a message; the expected mode has to be
    // among those met, not the sole one.
    EXPECT_EQ(reader.Context().modesMet & c.modes, c.modes);
    EXPECT_EQ(reader.engine.result.symbology, 41);
    EXPECT_EQ(reader.engine.result.aimCode, 'Q');
    EXPECT_EQ(reader.engine.result.aimModifier, '1');
  }
}

TEST(QvoQrMessage, Gs1FieldsAreSeparatedAndMarked) {
  QrReader reader;
  const ZintSymbol gs1{.symbology = BARCODE_QRCODE, .data = "[10]ABCDEFG[21]XYZABCD", .inputMode = GS1_MODE};
  // The brackets of the input are not transmitted. Field 10 has a variable length, so a separator
  // (0x1D) ends it before field 21. The literal is in two pieces because "\x1d21" would be taken
  // as one longer hex escape.
  EXPECT_EQ(ReaderFor(reader, gs1).Read(),
            "10ABCDEFG\x1d"
            "21XYZABCD");
  // Modifier 3 stands for FNC1 in first position, which is how a QR Code symbol declares GS1 data.
  EXPECT_EQ(reader.engine.result.aimModifier, '3');
  EXPECT_EQ(reader.engine.result.fnc1Mode, 1);
}

TEST(QvoQrMessage, StructuredAppendGetsItsHeaderAndMark) {
  ZintSymbol part{.symbology = BARCODE_QRCODE, .data = "part one \\ of three"};
  part.structuredAppend.index = 1;
  part.structuredAppend.count = 3;
  // The id is given as decimal text and appears in the header in hex: 90 = 5 * 16 + 10, hence
  // MF5A.
  std::strcpy(part.structuredAppend.id, "90");
  QrReader reader;
  // Backslashes of the message are doubled, so that the header's own stand out.
  EXPECT_EQ(ReaderFor(reader, part).Read(), "]Q2\\MI0\\MO13\\MF5A\\MYpart one \\\\ of three");
  EXPECT_EQ(reader.engine.result.structuredAppendFlags, 1u);
  EXPECT_EQ(reader.engine.result.aimModifier, '2');
  EXPECT_TRUE(reader.engine.result.flags & result_flag::kStructuredAppendMark);

  // Collected parts carry the mark only when the mark option asks for it.
  QrReader collecting;
  // Both flags share one byte, so writing the collection flag alone would switch QR Code off.
  collecting.Store()[qr_setting::kOptionByte] = qr_setting::kQrEnabled | qr_setting::kAppendCollection;
  ASSERT_TRUE(ReaderFor(collecting, part).Read());
  EXPECT_FALSE(collecting.engine.result.flags & result_flag::kStructuredAppendMark);
}

TEST(QvoQrMessage, ALeadingEciShowsOnlyInTheModifier) {
  QrReader reader;
  // ECI 26 declares UTF-8. Unlike a structured append part, the text arrives without a header, and
  // its two-byte last character is passed on unchanged.
  const ZintSymbol utf8{.symbology = BARCODE_QRCODE, .data = "caf\xc3\xa9", .inputMode = UNICODE_MODE, .eci = 26};
  EXPECT_EQ(ReaderFor(reader, utf8).Read(), "caf\xc3\xa9");
  EXPECT_EQ(reader.engine.result.aimModifier, '2');
  EXPECT_EQ(reader.engine.result.eciFlags, 1u);
}

TEST(QvoQrMessage, RawCodewordsAndDetailsForms) {
  const ZintSymbol symbol{BARCODE_QRCODE, "RAW", 2, 1};  // level M, version 1: 16 data codewords

  QrReader raw;
  raw.Store()[qr_setting::kOutputForm] = uint8_t(QvoQrOutputForm::RawCodewords);
  ASSERT_TRUE(ReaderFor(raw, symbol).Read());
  const QvoSymbolResult& r = raw.engine.result;
  EXPECT_EQ(r.dataForm, QvoDataForm::WidenBytes);
  ASSERT_EQ(r.dataLength, 16);
  // Alphanumeric, three characters: "RA" and "W", then the terminator.
  EXPECT_EQ(r.data[0], 0x20);
  // The mode 0010 and the nine-bit count 000000011 take 13 bits. The second byte therefore holds
  // the last five bits of the count, 00011, and the first three of "RA" (27 * 45 + 10 = 1225 =
  // 10011001001): 00011100 = 0x1C.
  EXPECT_EQ(r.data[1], 0x1C);

  QrReader details;
  details.Store()[qr_setting::kOutputForm] = uint8_t(QvoQrOutputForm::Details);
  const auto text = ReaderFor(details, symbol).Read();
  ASSERT_TRUE(text);
  // The encoder picks the mask, so it is taken from the context and not fixed here. Security 0 is
  // level M, which the format information codes as 00.
  const std::string mask = std::to_string(details.Context().mask);
  EXPECT_EQ(*text, "Qr, Model 2, Version 1,  Security 0, Mask " + mask + ",  AlphaNumeric Mode");
}

TEST(QvoQrMessage, NothingIsReadWhileQrCodeIsOff) {
  QrReader reader;
  reader.Store()[qr_setting::kOptionByte] = 0;
  EXPECT_FALSE(ReaderFor(reader, {BARCODE_QRCODE, "switched off"}).Read());
  EXPECT_EQ(reader.engine.result.kind, QvoResultKind::None);
  EXPECT_EQ(reader.engine.image.polarity, 0);
}

TEST(QvoQrMessage, InverseSymbolsReadAndThePolarityIsRestored) {
  QrReader reader;
  reader.Show(QrFrame({BARCODE_QRCODE, "light on dark"}, {.moduleSize = 5, .inverted = true}));
  EXPECT_EQ(reader.Read(), "light on dark");
  // 255 records that the finders were light on dark. The image's own polarity has to be back at 0
  // after the read, since the frames belong to the engine and not to this reader alone.
  EXPECT_EQ(reader.Context().finderPolarity, 255);
  EXPECT_EQ(reader.engine.image.polarity, 0);
}

TEST(QvoQrMessage, ADamagedSymbolIsCorrectedToItsData) {
  const ZintSymbol symbol{BARCODE_QRCODE, "CORRECTED DESPITE THE BLOT", 4, 3};  // level H
  // Version 3 at level H splits its 70 codewords into two blocks, each able to correct 11 wrong
  // ones, which leaves ample room for a blot of 16 modules.
  const Shot shot{.moduleSize = 5};
  Image frame = BlankFrame(shot);
  Paint(frame, Encode(symbol), shot);
  // A blot of 4 x 4 modules in the data area, right of the centre.
  for (int y = 240; y < 260; ++y)
    for (int x = 330; x < 350; ++x) frame.At(x, y) = 220;
  // Runs after the blot is painted, so that symbol and blot go through the same development.
  Develop(frame, shot);
  QrReader reader;
  reader.Show(frame);
  EXPECT_EQ(reader.Read(), "CORRECTED DESPITE THE BLOT");
}

TEST(QvoQrMessage, TheCaptureFindsFindersThroughTheReader) {
  QrReader reader;
  reader.Show(QrFrame({BARCODE_QRCODE, "capture"}, {.moduleSize = 5}));
  ASSERT_TRUE(reader.Read());  // the reader installs its search with its context
  QvoSquareFinderSearch& search = QvoCaptureState(reader.engine).squareFinders;
  ASSERT_TRUE(search.findFinders);
  EXPECT_GT(search.findFinders(), 0);
  // Four finders are wanted there; a QR Code symbol has three.
  EXPECT_TRUE(search.locate()[0].empty());
}

TEST(QvoQrMessage, AFrameWithoutFindersReadsNothing) {
  QrReader reader;
  reader.Show(BlankFrame());
  EXPECT_FALSE(reader.Read());
  // A status of 0 shows that the decoder itself reported no symbol; Read would also return nothing
  // for a result of another kind.
  EXPECT_EQ(reader.engine.matrixStatus, 0u);
}

}  // namespace
}  // namespace kestro::qvo
