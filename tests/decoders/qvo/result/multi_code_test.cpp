/*
 * Plays the decode loop for the multi-symbol collector: settings are written to group 'Y', an
 * image is started, and results are put into the engine and offered to QvoMultiCollect one pass at
 * a time. A symbol that fits a slot is held and leaves the result empty; when the slots are full
 * the result becomes one joined message. Slots live on across images, while the masked pixel copy
 * and the progress reports belong to the current one. Settings that shape the slots must come
 * before the symbols, because writing them empties the slots. Time moves only when a test changes
 * e.now.
 */
#include "decoders/qvo/result/multi_code.h"

#include <gtest/gtest.h>

#include "decoders/qvo/protocol/events.h"
#include "decoders/qvo/result/engine.h"
#include "decoders/qvo/stacked/pdf417_rows.h"

namespace kestro::qvo {
namespace {

class QvoMultiCode : public ::testing::Test {
 protected:
  QvoMultiCode() {
    image.assign(size_t(kWidth) * kHeight, 200);
    request.pixels = image.data();
    request.width = kWidth;
    request.height = kHeight;
  }
  void Collect(uint8_t slots = 2) {
    // A failed ASSERT_ leaves this helper only, and the calling test runs on. Code 0x40 sets the
    // collecting mode and 0x41 the number of slots.
    ASSERT_EQ(e.Write({'Y', 0x40, 1}), 0);
    ASSERT_EQ(e.Write({'Y', 0x41, slots}), 0);
  }
  void StartImage(bool newSession = false) {
    request.newSession = newSession ? 1 : 0;
    // The special mode is cleared first, so a value read afterwards was set by the image start and
    // not left by an earlier image.
    QvoSpecialModeSet(e.engine, 0);
    QvoMultiImageStart(e.engine, request);
  }
  // A QR Code result with corners around (x, y).
  QvoSymbolResult& Qr(std::string_view text, int x = 20, int y = 20) {
    // Text buffer 1 is used so that a QR text does not overwrite one that Decoded() has put in
    // buffer 0.
    QvoSymbolResult& r = e.Decoded(41, text, 1);
    // Corners run top left, top right, bottom left, bottom right, so 0 and 3 are opposite; corners
    // given round the outline would describe a crossed shape.
    r.geometry.corners = {QvoResultPoint{uint16_t(x), uint16_t(y)},
                          {uint16_t(x + 10), uint16_t(y)},
                          {uint16_t(x), uint16_t(y + 10)},
                          {uint16_t(x + 10), uint16_t(y + 10)}};
    return r;
  }
  // True asks for another look at the same frame, false says there is nothing more to look for in
  // it.
  bool Pass() { return QvoMultiCollect(e.engine, request, e.engine.reread.live); }
  std::string Delivered() { return std::string(AsString({e.engine.result.data, e.engine.result.dataLength})); }

  static constexpr int kWidth = 64, kHeight = 48;
  ResultEngine e;
  std::vector<uint8_t> image;
  QvoDecodeRequest request;
};

TEST_F(QvoMultiCode, TwoSymbolsOfOneFrameMakeOneMessage) {
  Collect();
  StartImage(true);
  EXPECT_EQ(QvoSpecialModeGet(e.engine), 4u);
  e.Decoded(23, "AAA");
  Pass();
  EXPECT_EQ(e.engine.result.kind, QvoResultKind::None);  // held, not delivered by itself
  EXPECT_EQ(QvoMultiFilledSlots(e.engine), 1);
  Qr("BBB");
  EXPECT_FALSE(Pass());  // the message is made: nothing is left to look for
  const QvoSymbolResult& r = e.engine.result;
  EXPECT_EQ(r.kind, QvoResultKind::Decoded);
  EXPECT_EQ(r.symbology, 77);
  EXPECT_EQ(Delivered(), "AAA\r\nBBB");

  std::vector<uint8_t> bytes(256);
  QvoResultBlock block(bytes);
  ASSERT_EQ(buildResultRecord(e.engine, block, 256), 0);
  EXPECT_EQ(AsString(block.Data()), "AAA\r\nBBB");
  // The trailer has the layout of any other record: the AIM identifier ]X0, the code identifier *,
  // then the extra identifier UDM0.
  EXPECT_EQ(AsString(block.Trailer()), "]X0*UDM0");
  EXPECT_TRUE(std::ranges::all_of(image, [](uint8_t p) { return p == 200; }));  // the caller's image as it was
}

TEST_F(QvoMultiCode, AUsedSymbolIsMaskedInTheDecodersCopy) {
  // With three slots, one symbol cannot complete the message, so the pass must hide it and ask for
  // another look.
  Collect(3);
  StartImage(true);
  Qr("BBB", 20, 20);
  EXPECT_TRUE(Pass());  // found: the loop looks again
  const uint8_t* copy = QvoMultiImagePixels(e.engine);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy[25 * kWidth + 25], 127);
  EXPECT_EQ(copy[20 * kWidth + 20], 127);
  EXPECT_EQ(copy[10 * kWidth + 10], 200);
  EXPECT_EQ(image[25 * kWidth + 25], 200);
}

TEST_F(QvoMultiCode, ASymbolSeenTwiceIsStoredOnce) {
  Collect();
  StartImage(true);
  Qr("BBB");
  Pass();
  // Were the repeat stored, both slots would be full and BBB would be delivered joined to itself.
  Qr("BBB");
  Pass();
  EXPECT_EQ(e.engine.result.kind, QvoResultKind::None);
  EXPECT_EQ(QvoMultiFilledSlots(e.engine), 1);
  // The image ends with more slots filled than it began with: parts collected.
  e.engine.result.Clear();
  QvoMultiImageEnd(e.engine);
  EXPECT_EQ(e.engine.result.kind, QvoResultKind::MultiCollected);
}

TEST_F(QvoMultiCode, TheLastMessageIsHeldBackForTheRereadTimeout) {
  Collect();
  StartImage(true);
  e.Decoded(23, "AAA");
  Pass();
  Qr("BBB");
  Pass();
  ASSERT_EQ(e.engine.result.symbology, 77);
  // AAA returns 300 ms after the message it was part of and is suppressed. After another 1200 ms
  // it is accepted as the start of a new collection.
  e.now += 300;
  StartImage();
  e.Decoded(23, "AAA");
  Pass();
  EXPECT_EQ(e.engine.result.kind, QvoResultKind::RepeatSuppressed);
  e.now += 1200;
  e.Decoded(23, "AAA");
  Pass();
  EXPECT_EQ(e.engine.result.kind, QvoResultKind::None);  // collected again
  EXPECT_EQ(QvoMultiFilledSlots(e.engine), 1);
}

TEST_F(QvoMultiCode, AnIncompleteCollectionIsDeliveredAfterItsTimeout) {
  Collect();
  ASSERT_EQ(e.Write({'Y', 0x42, 1}), 0);
  // The timeout is sent high byte first: 0x01F4 = 500. An empty pass 400 ms after AAA delivers
  // nothing, and the one at 600 ms does, so passes must also run when no symbol was decoded.
  ASSERT_EQ(e.Write({'Y', 0x90, 0x01, 0xF4}), 0);  // 500 ms
  StartImage(true);
  e.Decoded(23, "AAA");
  Pass();
  e.now += 400;
  e.engine.result.Clear();
  Pass();
  EXPECT_EQ(e.engine.result.kind, QvoResultKind::None);
  e.now += 200;
  QvoStacked(e.engine).pdf417.rows = 5;  // PDF417 rows half collected meanwhile
  Pass();
  EXPECT_EQ(e.engine.result.kind, QvoResultKind::Decoded);
  EXPECT_EQ(e.engine.result.symbology, 78);
  // The separator after slot 0 stays although slot 1 is empty.
  EXPECT_EQ(Delivered(), "AAA\r\n");
  EXPECT_EQ(QvoMultiFilledSlots(e.engine), 0);
  // As after a complete message, the partial PDF417 rows go with the delivery.
  EXPECT_EQ(QvoStacked(e.engine).pdf417.rows, 0);
}

TEST_F(QvoMultiCode, TheFilterDiscardsSymbolsOfItsSymbologiesThatFitNoSlot) {
  ASSERT_EQ(e.Write({'Y', 0x40, 2}), 0);
  ASSERT_EQ(e.Write({'Y', 0x50, 41}), 0);
  // Slot 0 wants symbology 41 with a length of 10, and the QR text has 12 characters. Its
  // symbology is named by a slot, so it is discarded; 13 is named by none, so the Code 39 result
  // passes through unchanged.
  ASSERT_EQ(e.Write({'Y', 0x80, 0, 10}), 0);
  ASSERT_EQ(e.Write({'Y', 0x51, 40}), 0);
  StartImage(true);
  Qr("QR-OF-TWELVE");
  Pass();
  EXPECT_EQ(e.engine.result.kind, QvoResultKind::None);
  e.Decoded(13, "CODE39");
  Pass();
  EXPECT_EQ(e.engine.result.kind, QvoResultKind::Decoded);
  EXPECT_EQ(Delivered(), "CODE39");
}

TEST_F(QvoMultiCode, SlotPatternsAndShapingWrites) {
  Collect();
  // Code 0xC0 plus the slot number takes a two-byte length, then the pattern. A* in slot 0 turns
  // BCD away, while slot 1 still has a pattern that takes it.
  ASSERT_EQ(e.Write({'Y', 0xC0, 0, 2, 'A', '*'}), 0);
  QvoSymbolResult& other = e.Decoded(23, "BCD");
  EXPECT_FALSE(QvoSlotAccepts(e.engine, 0, other));
  EXPECT_TRUE(QvoSlotAccepts(e.engine, 1, other));
  StartImage(true);
  e.Decoded(23, "ABC");
  Pass();
  ASSERT_EQ(QvoMultiFilledSlots(e.engine), 1);
  ASSERT_EQ(e.Write({'Y', 0x51, 23}), 0);  // a write that shapes the slots empties them
  EXPECT_EQ(QvoMultiFilledSlots(e.engine), 0);
  ASSERT_EQ(e.Write({'Y', 0xC8, 0, 1, 'A'}), 0x82);
  std::vector<uint8_t> tooLong{'Y', 0xC1, 0, 27};
  // The 27 characters announced are really present, so the refusal is about the pattern's length
  // and not a short request.
  tooLong.resize(tooLong.size() + 27, 'A');
  EXPECT_EQ(e.Write(tooLong), 0x83);
}

TEST_F(QvoMultiCode, ProgressEventsNameTheSlotsOfThisImage) {
  Collect(3);
  ASSERT_EQ(e.Write({'Y', 0x43, 1}), 0);
  std::vector<uint8_t> events(64);
  QvoEventOpen(e.engine.protocol.events, events.data(), uint32_t(events.size()));
  StartImage(true);
  Qr("ONE");
  Pass();
  e.Decoded(23, "TWO");
  Pass();
  e.engine.result.Clear();
  QvoMultiImageEnd(e.engine);
  EXPECT_EQ(e.engine.result.kind, QvoResultKind::MultiCollected);
  // 0x00 0x03 is the length of what follows: a count of 2, then slot numbers 0 and 1.
  const std::vector<uint8_t> expected{0x20, 0xC0, 0x00, 0x03, 2, 0, 1};
  EXPECT_EQ(std::vector<uint8_t>(events.begin(), events.begin() + e.engine.protocol.events.length), expected);
}

TEST_F(QvoMultiCode, DefaultsReadBackAsTheHostSetsThem) {
  const auto read = [this](uint8_t code) {
    std::vector<uint8_t> reply(64);
    Reply answer{reply};
    const std::vector<uint8_t> request{'Y', code};
    // Class 64 reads where Write() uses class 65. The reply repeats group and code before the
    // value, and strings carry a two-byte length.
    QvoSettingsCommand(e.engine.protocol, 64, request, answer);
    return std::vector<uint8_t>(reply.begin(), reply.begin() + answer.length);
  };
  EXPECT_EQ(read(0x41), (std::vector<uint8_t>{'Y', 0x41, 2}));
  EXPECT_EQ(read(0x48), (std::vector<uint8_t>{'Y', 0x48, '*'}));
  EXPECT_EQ(read(0xC3), (std::vector<uint8_t>{'Y', 0xC3, 0, 1, '*'}));
  EXPECT_EQ(read(0xD1), (std::vector<uint8_t>{'Y', 0xD1, 0, 4, 'U', 'D', 'M', '1'}));
  EXPECT_EQ(read(0xD2), (std::vector<uint8_t>{'Y', 0xD2, 0, 2, '\r', '\n'}));
  EXPECT_EQ(e.Write({'Y', 0x41, 9}), 0x83);
  EXPECT_EQ(e.Write({'Y', 0x57, 81}), 0x83);
}

TEST(QvoMaskTriangles, FillTheQuadAlongItsDiagonal) {
  std::vector<uint8_t> pixels(10 * 10, 0);
  // Corners in the mask's order: 0 and 3 opposite.
  const QvoMaskQuad quad{QvoPoint{2, 2}, QvoPoint{2, 6}, QvoPoint{6, 2}, QvoPoint{6, 6}};
  QvoMaskTriangle(quad, pixels.data(), 10, 10);
  int filled = 0;
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool inside = x >= 2 && x <= 6 && y >= 2 && y < 6;  // the bottom row is exclusive
      EXPECT_EQ(pixels[y * 10 + x], inside ? 127 : 0) << x << "," << y;
      filled += pixels[y * 10 + x] == 127;
    }
  }
  // Columns 2 to 6 and rows 2 to 5 give 5 * 4 = 20 pixels.
  EXPECT_EQ(filled, 20);
  // Corners beyond the image are cut at its borders.
  QvoMaskTriangle({QvoPoint{-5, -5}, QvoPoint{-5, 50}, QvoPoint{50, -5}, QvoPoint{50, 50}}, pixels.data(), 10, 10);
  // The first 90 pixels are rows 0 to 8; row 9 is left out of the check because the bottom row is
  // exclusive.
  EXPECT_TRUE(std::ranges::all_of(pixels.begin(), pixels.begin() + 90, [](uint8_t p) { return p == 127; }));
}

TEST(QvoResultQuads, LinearCodesWithoutAnOutlineCoverTheImage) {
  ResultEngine e;
  // Only the view's width and height are needed here, so it has no pixels.
  const QvoLumaView view{nullptr, 64, 48};
  QvoMaskQuad quad{};
  QvoSymbolResult& databar = e.Decoded(37, "0100");
  EXPECT_FALSE(QvoResultGeometry(e.engine, quad, view, databar));
  EXPECT_EQ(quad[3], (QvoPoint{63, 47}));
  QvoSymbolResult& qr = e.Decoded(41, "X");
  qr.geometry.corners = {QvoResultPoint{10, 10}, {90, 10}, {10, 90}, {90, 90}};
  EXPECT_TRUE(QvoResultGeometry(e.engine, quad, view, qr));
  // The mask swaps the middle corners: quad[1] comes from result corner 2 at (10, 90), whose y is
  // cut to 47.
  EXPECT_EQ(quad[1], (QvoPoint{10, 47}));  // result corner 2, clamped into the image
  EXPECT_EQ(quad[3], (QvoPoint{63, 47}));
}

}  // namespace
}  // namespace kestro::qvo
