// The setting groups of the linear modules through the scanner-control protocol.
#include <gtest/gtest.h>

#include <string>

#include "decoders/qvo/linear/symbologies/code11_store.h"
#include "decoders/qvo/linear/symbologies/code93_store.h"
#include "decoders/qvo/linear/symbologies/matrix25_store.h"
#include "decoders/qvo/linear/symbologies/msi_store.h"
#include "decoders/qvo/linear/symbologies/plessey_store.h"
#include "decoders/qvo/linear/symbologies/straight25_store.h"
#include "decoders/qvo/linear/symbologies/telepen_store.h"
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

// The 2 of 5, Code 93, Code 11, MSI, Plessey and Telepen stores: their defaults, the fields that span two bytes and
// the rules that keep a check character required.
TEST(QvoModuleStores, SmallerLinearModules) {
  FileRoot root;
  auto protocol = Started(root);
  struct Default {
    uint8_t group, code, value;
  };
  for (const Default d : {Default{'A', 'P', 1},
                          {'D', 'P', 6},
                          {'D', 'G', 1},
                          {'D', 'H', 'I'},
                          {'H', 'P', 6},
                          {'J', 'L', 1},
                          {'J', 'T', 1},
                          {'J', 'P', 4},
                          {'J', 'H', '*'},
                          {'F', 'L', 1},
                          {'F', 'P', 6},
                          {'G', 'T', 0},
                          {'I', 'H', '*'},
                          {'I', 0x40, 0}})
    EXPECT_EQ(ReadByte(*protocol, d.group, d.code), d.value) << d.group << d.code;
  EXPECT_EQ(Send(*protocol, kRead, {'A', 0xC0}).reply, (Bytes{'A', 0xC0, 0x00, 0x02, 'B', '6'}));
  EXPECT_EQ(Send(*protocol, kRead, {'I', 0xC0}).reply, (Bytes{'I', 0xC0, 0x00, 0x02, 'C', '6'}));
  // Code 11 and MSI are read only with a check character.
  EXPECT_EQ(Send(*protocol, kWrite, {'J', 'L', 0}).reply, (Bytes{0x83, 'J', 'L'}));
  EXPECT_EQ(Send(*protocol, kWrite, {'F', 'L', 3}).reply, (Bytes{0x83, 'F', 'L'}));
  EXPECT_EQ(Send(*protocol, kWrite, {'D', 'Q', 200}).reply, (Bytes{0x00}));
  EXPECT_EQ(ReadByte(*protocol, 'D', 'Q'), 200);
  EXPECT_EQ(ReadByte(*protocol, 'D', 'P'), 6);
  EXPECT_EQ(Send(*protocol, kWrite, {'H', 'C', 1}).reply, (Bytes{0x82, 'H', 'C'}));
}

// The order of a group's rules numbers its protection bits, which are saved with the settings; the plain stores
// derive it from where their items lie, and it must stay as it is.
TEST(QvoModuleStores, PlainStoresKeepTheirItemOrder) {
  struct Case {
    const GroupSpec& group;
    std::string codes;
  };
  const std::string tail = "SPQRH\xC0";
  for (const Case& c : {Case{code93_store::kSpec, "@a" + tail}, Case{telepen_store::kSpec, "@X" + tail},
                        Case{matrix25_store::kSpec, "@C" + tail}, Case{straight25_store::kSpec, "@LTX" + tail},
                        Case{code11_store::kSpec, "@LT" + tail}, Case{msi_store::kSpec, "@LT" + tail},
                        Case{plessey_store::kSpec, "@TSCPQRH\xC0"}}) {
    std::string rules, fields;
    for (const QvoParamRule& rule : c.group.rules) rules += char(rule.code);
    for (const GroupField& field : c.group.fields) fields += char(field.code);
    EXPECT_EQ(rules, c.codes);
    EXPECT_EQ(fields, c.codes);
  }
}

}  // namespace
}  // namespace kestro::qvo
