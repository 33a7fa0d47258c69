#include "decoders/qvo/protocol/library.h"

namespace kestro::qvo {
namespace {

constexpr uint8_t kWrite = 65, kRead = 64;
constexpr uint8_t kDataBar = 'O';

TEST(DataBarGroup, KeepsEachVariantsSettingsInItsOwnField) {
  FileRoot root;
  const auto protocol = Started(root);
  // Defaults: all off, code identifiers '*', code strings C3, C4, C5.
  for (const uint8_t code : {0x40, 0x41, 0x42}) EXPECT_EQ(ReadByte(*protocol, kDataBar, code), 0);
  for (const uint8_t code : {0x48, 0x49, 0x4A}) EXPECT_EQ(ReadByte(*protocol, kDataBar, code), '*');
  EXPECT_EQ(Send(*protocol, kRead, {kDataBar, 0xC1}).reply, (Bytes{kDataBar, 0xC1, 0, 2, 'C', '4'}));
  // The code identifiers share a word with the enables and with each other.
  EXPECT_EQ(Send(*protocol, kWrite, {kDataBar, 0x49, 'L', kDataBar, 0x42, 1}).reply, (Bytes{0x00}));
  EXPECT_EQ(ReadByte(*protocol, kDataBar, 0x48), '*');
  EXPECT_EQ(ReadByte(*protocol, kDataBar, 0x49), 'L');
  EXPECT_EQ(ReadByte(*protocol, kDataBar, 0x4A), '*');
  EXPECT_EQ(ReadByte(*protocol, kDataBar, 0x42), 1);
  EXPECT_EQ(ReadByte(*protocol, kDataBar, 0x41), 0);
  EXPECT_EQ(Send(*protocol, kWrite, {kDataBar, 0x40, 2}).reply, (Bytes{0x83, kDataBar, 0x40}));
  EXPECT_EQ(Send(*protocol, kWrite, {kDataBar, 0xC2, 0, 5, 'A', 'B', 'C', 'D', 'E'}).reply,
            (Bytes{0x83, kDataBar, 0xC2}));
  EXPECT_EQ(Send(*protocol, kWrite, {kDataBar, 0x43, 1}).reply, (Bytes{0x82, kDataBar, 0x43}));  // no such code
}

}  // namespace
}  // namespace kestro::qvo
