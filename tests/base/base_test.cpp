#include <gtest/gtest.h>

#include <array>

#include "base/bit_reader.h"
#include "base/static_vector.h"
#include "base/text_writer.h"

namespace kestro {
namespace {

TEST(BitReader, ReadsAcrossBytesAndFlagsAnOverrun) {
  const std::array<uint8_t, 2> bytes{0b1010'0111, 0b0111'1111};
  BitReader bits(bytes, 12);
  EXPECT_EQ(bits.Read(3), 0b101U);
  EXPECT_EQ(bits.Read(7), 0b0011101U);
  EXPECT_FALSE(bits.Overrun());
  EXPECT_EQ(bits.Read(4), 0b1100U);
  EXPECT_TRUE(bits.Overrun());
  EXPECT_EQ(bits.Remaining(), 0);
}

TEST(BitReader, PacksAsManyWholeWordsAsTheBufferHolds) {
  const std::array words{0b1101, 0b010, 0b111};  // the first has a bit above the width
  std::array<uint8_t, 2> room;
  EXPECT_EQ(PackWords(words, 3, room).Read(9), 0b101'010'111U);

  std::array<uint8_t, 1> small{0xFF};
  const BitReader cut = PackWords(words, 3, small);
  EXPECT_EQ(cut.Remaining(), 6);
  EXPECT_EQ(small[0], 0b1010'1000);  // what the buffer held before is gone
}

TEST(TextWriter, EditsInPlaceAndRefusesWhatDoesNotFit) {
  std::array<uint8_t, 8> buffer{};
  TextWriter text(buffer);
  text.Put("AD");
  text.Insert(1, "BC");
  text.PutNumber(7, 3);
  text.Erase(0);
  EXPECT_FALSE(text.Overflowed());
  text.Put("xyz");
  EXPECT_TRUE(text.Overflowed());
  EXPECT_EQ(text.Text(), "BCD007");
}

TEST(StaticVector, NeverGrowsBeyondItsCapacity) {
  StaticVector<uint8_t, 4> bytes;
  EXPECT_TRUE(bytes.Append(AsBytes("AD")));
  EXPECT_FALSE(bytes.Insert(1, AsBytes("123")));
  EXPECT_TRUE(bytes.Insert(1, AsBytes("BC")));
  EXPECT_FALSE(bytes.Push('E'));
  bytes.Erase(2, 100);
  EXPECT_EQ(AsText(bytes), "AB");
}

}  // namespace
}  // namespace kestro
