// The setting groups of the linear modules through the scanner-control protocol.
#include <gtest/gtest.h>

#include "decoders/qvo/protocol/library.h"

namespace kestro::qvo {
namespace {

constexpr uint8_t kWrite = 65, kRead = 64;

TEST(QvoModuleStores, DefaultsRulesAndUnknownCodes) {
  FileRoot root;
  auto protocol = Started(root);
  EXPECT_EQ(ReadByte(*protocol, 'C', 0x40), 1);   // Code 128 on
  EXPECT_EQ(ReadByte(*protocol, 'C', 'Y'), 29);   // a later FNC1 gives GS
  EXPECT_EQ(ReadByte(*protocol, 'B', 'Y'), 2);    // Code 39 between '*'
  EXPECT_EQ(ReadByte(*protocol, 'K', 'G'), 10);   // EAN/UPC hold without add-on
  EXPECT_EQ(ReadByte(*protocol, 0x40, 0x40), 0);  // Codabar off
  EXPECT_EQ(ReadByte(*protocol, 'w', 0x48), 30);  // locator size
  EXPECT_EQ(Send(*protocol, kWrite, {'C', 'Z', 3}).reply, (Bytes{0x83, 'C', 'Z'}));
  EXPECT_EQ(Send(*protocol, kWrite, {'C', 'Z', 2}).reply, (Bytes{0x00}));
  EXPECT_EQ(ReadByte(*protocol, 'C', 'Z'), 2);
  EXPECT_EQ(Send(*protocol, kWrite, {'C', 0x4E, 1}).reply, (Bytes{0x82, 'C', 0x4E}));
  EXPECT_EQ(Send(*protocol, kWrite, {'B', 0xC0, 0x00, 0x05, 'A', 'B', 'C', 'D', 'E'}).reply, (Bytes{0x83, 'B', 0xC0}));
  EXPECT_EQ(Send(*protocol, kRead, {'C', 0xC1}).reply, (Bytes{'C', 0xC1, 0x00, 0x02, 'C', '9'}));
}

}  // namespace
}  // namespace kestro::qvo
