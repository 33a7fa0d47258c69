/*
 * Drives the integrated decoder's instance and property calls through a handle, without decoding
 * an image. The fixture creates the instance before each test and destroys it afterwards; since
 * only one can exist at a time, a test that destroys it has to store the new handle in handle_.
 * Set, Get and Text wrap the property calls, and IntgLastError tells why the latest call was
 * refused, so it must be read before another call is made.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "decoders/integrated/core/api/property_table.h"
#include "decoders/integrated/integrated.h"

namespace kestro {
namespace {

using Id = IntgPropertyId;

class Instance : public testing::Test {
 protected:
  void SetUp() override { handle_ = IntgCreate(); }
  void TearDown() override { IntgDestroy(handle_); }

  bool Set(Id id, int32_t value) { return IntgSetProperty(handle_, id, value); }
  std::optional<int32_t> Get(Id id) { return IntgGetNumber(handle_, id); }
  // Returns as many bytes as the call reports, terminating zeros included, so expected strings
  // must count them. A refused call yields the word "refused", which keeps it apart from an empty
  // text.
  std::string Text(Id id) {
    std::array<uint8_t, 64> buffer{};
    PropertyValue value{std::span<uint8_t>(buffer)};
    if (!IntgGetProperty(handle_, id, value)) return "refused";
    return std::string(AsText(value.Bytes()));
  }

  IntgHandle handle_ = 0;
};

TEST_F(Instance, IsTheOnlyOneUntilDestroyed) {
  EXPECT_EQ(handle_, 1);
  // A refused create returns 0, which RefusesOtherHandles shows is no valid handle either.
  EXPECT_EQ(IntgCreate(), 0);
  EXPECT_EQ(IntgLastError(), IntgError::NoFreeInstance);
  ASSERT_TRUE(IntgDestroy(handle_));
  EXPECT_FALSE(IntgDestroy(handle_));
  EXPECT_EQ(IntgLastError(), IntgError::InvalidHandle);
  EXPECT_FALSE(Get(Id::QrEnable));
  EXPECT_EQ(IntgLastError(), IntgError::InvalidHandle);
  // The number 1 is given out again after a destroy, so an old handle cannot be told from the new
  // one by its value. Storing it lets TearDown release the new instance.
  handle_ = IntgCreate();
  EXPECT_EQ(handle_, 1);
}

TEST_F(Instance, RefusesOtherHandles) {
  for (const IntgHandle other : {0, 2, -1}) {
    EXPECT_FALSE(IntgSetProperty(other, Id::QrEnable, 1));
    EXPECT_EQ(IntgLastError(), IntgError::InvalidHandle);
  }
}

struct Access {
  Id id;
  int32_t value;
  IntgError error;  // None: taken
};

TEST_F(Instance, ChecksEverySetInOrder) {
  // Rows for one property stand on both sides of a limit. Some ranges have a hole: an Interleaved
  // 2 of 5 minimum may be 0 or 8 but not 7. Others are masks: 0x4F is taken, while 0x10 is a bit
  // outside it. Mode separates the two refusals, 0x10000 being a mode that is not available and 5
  // no mode at all.
  const Access accesses[] = {
      {Id::ImageStride, 0, IntgError::InvalidValue},
      {Id::ImageStride, 32769, IntgError::InvalidValue},
      {Id::ImageStride, 1, IntgError::None},
      {Id::ImageStride, 32768, IntgError::None},
      {Id::ImageHeight, 0, IntgError::InvalidValue},
      {Id::ImageHeight, 32768, IntgError::None},
      {Id::Mode, 0x10000, IntgError::NotAvailable},
      {Id::Mode, 5, IntgError::InvalidValue},
      {Id::Mode, 1024, IntgError::None},
      {Id::Interleaved25MinLength, 7, IntgError::InvalidValue},
      {Id::Interleaved25MinLength, 0, IntgError::None},
      {Id::Interleaved25MinLength, 8, IntgError::None},
      {Id::Code128MinLength, 3, IntgError::InvalidValue},
      {Id::Code128MinLength, 4, IntgError::None},
      {Id::OcrBuiltInTemplates, 2, IntgError::None},
      {Id::OcrBuiltInTemplates, 3, IntgError::InvalidValue},
      {Id::OcrBuiltInTemplates, 6, IntgError::InvalidValue},
      {Id::OcrBuiltInTemplates, 32, IntgError::InvalidValue},
      {Id::UndecodableKinds, 0x4F, IntgError::None},
      {Id::UndecodableKinds, 0x10, IntgError::InvalidValue},
      {Id::Group25Upper, 3, IntgError::NotAvailable},
      {Id::X1Enable, 1, IntgError::NotAvailable},
      {Id::BuildNumber, 1, IntgError::ReadOnly},
      {Id::ResultSymbology, 1, IntgError::ReadOnly},
      {static_cast<Id>(0x40001234), 1, IntgError::UnknownProperty},
      {Id::PostalSelection, 0x2081, IntgError::None},
      {Id::PostalSelection, 5, IntgError::InvalidValue},
      // A pointer or callback never comes as a number.
      {Id::ImagePixels, 0x1D, IntgError::InvalidValue},
      {Id::OcrTemplate, 0x1D, IntgError::InvalidValue},
      {Id::ResultCallback, 7, IntgError::InvalidValue},
      {Id::ImagePixels, 0, IntgError::None},
  };
  for (const Access& access : accesses) {
    SCOPED_TRACE(testing::Message() << std::hex << static_cast<uint32_t>(access.id) << " := " << access.value);
    EXPECT_EQ(Set(access.id, access.value), access.error == IntgError::None);
    // Successful rows follow refused ones, so this also shows that a success resets the last error
    // to None.
    EXPECT_EQ(IntgLastError(), access.error);
  }
}

TEST_F(Instance, StartsWithTheDefaults) {
  const std::pair<Id, int32_t> defaults[] = {
      {Id::Mode, 1024},
      {Id::DataMatrixMaxSize, 144},
      {Id::DataMatrixMinSize, 8},
      {Id::DataMatrixMaxSpacing, 1270},
      {Id::DataMatrixMinSpacing, 508},
      {Id::SearchLevelA, 52},
      {Id::SearchShortcut, 0},
      {Id::HanXinBinaryCount, 0},
      {Id::OcrBuiltInTemplates, 1},
      {Id::VersionMajor, 2015},
      {Id::VersionMinor, 3},
      {Id::BuildNumber, 1306},
      {Id::AvailableFeaturesA, static_cast<int32_t>(0x9EEEFFFD)},
  };
  for (const auto& [id, value] : defaults) EXPECT_EQ(Get(id), value) << std::hex << static_cast<uint32_t>(id);
}

TEST_F(Instance, RefusesWhatTheBuildLacksBeforeLookingAtTheValue) {
  // Walking the table itself covers a property as soon as it gets a row there. Get asks for a
  // number whatever the row holds, and the refusal must still be NotAvailable and not a complaint
  // about the value.
  for (const PropertyRow& row : kPropertyTable) {
    if (row.available || row.access == PropertyAccess::Result) continue;  // those wait for a result first
    EXPECT_FALSE(Get(row.id));
    EXPECT_EQ(IntgLastError(), IntgError::NotAvailable) << std::hex << static_cast<uint32_t>(row.id);
  }
}

TEST_F(Instance, ReadsTextsAndLists) {
  // The explicit length is needed because a string made from a plain literal would stop at the
  // first zero. The 18 characters here are followed by two zeros, the identity code's four by one.
  EXPECT_EQ(Text(Id::ProductLine), std::string("Integrated Decoder\0\0", 20));
  EXPECT_EQ(Text(Id::IdentityCode), std::string("ZQN1\0", 5));
  // Four bytes cannot hold the product text. The call must refuse and not hand back a shortened
  // one.
  std::array<uint8_t, 4> small{};
  PropertyValue tooSmall{std::span<uint8_t>(small)};
  EXPECT_FALSE(IntgGetProperty(handle_, Id::Product, tooSmall));
  EXPECT_EQ(IntgLastError(), IntgError::InvalidValue);
}

TEST_F(Instance, ReadsTwoBitMasksWithTheHigherBitsSet) {
  ASSERT_TRUE(Set(Id::Interleaved25ShortLengths, 1));
  // Only the two lowest bits are settings and the other thirty read as ones: 1 comes back as
  // 0xFFFFFFFC | 1 = 0xFFFFFFFD. The second property was not set and shows the same with both bits
  // clear. Code that compares such a value with what it wrote must mask it first.
  EXPECT_EQ(Get(Id::Interleaved25ShortLengths), static_cast<int32_t>(0xFFFFFFFD));
  EXPECT_EQ(Get(Id::Matrix25ShortLengths), static_cast<int32_t>(0xFFFFFFFC));
}

TEST_F(Instance, ResultPropertiesWaitForTheCallback) {
  EXPECT_FALSE(Get(Id::ResultSymbology));
  // The property exists and can be read in principle, so the error is NotNow and not NotAvailable:
  // no result is being delivered at this point.
  EXPECT_EQ(IntgLastError(), IntgError::NotNow);
}

TEST_F(Instance, KeepsTheFilterProgramInForceWhenANewOneIsRefused) {
  const auto program = [](std::string_view text) { return PropertyValue(AsBytes(text)); };
  // The length 2 takes in the literal's closing zero, which belongs to the program and comes back
  // when it is read.
  ASSERT_TRUE(IntgSetProperty(handle_, Id::PreFilter, program(std::string_view("\x13", 2))));
  EXPECT_FALSE(IntgSetProperty(handle_, Id::PreFilter, program(std::string_view("\x77", 2))));
  EXPECT_EQ(IntgLastError(), IntgError::InvalidValue);
  EXPECT_EQ(Text(Id::PreFilter), std::string("\x13\0", 2));
  // As a number, 0 removes the program, and reading it then gives a single zero byte. Other
  // pointer-like properties take 0 in the same way.
  ASSERT_TRUE(Set(Id::PreFilter, 0));
  EXPECT_EQ(Text(Id::PreFilter), std::string("\0", 1));
}

TEST_F(Instance, RestoresASnapshotOfItsNumbersAndTexts) {
  ASSERT_TRUE(Set(Id::QrEnable, 5));
  ASSERT_TRUE(Set(Id::Code39MinLength, 6));
  ASSERT_TRUE(IntgSetProperty(handle_, Id::PreFilter, PropertyValue(AsBytes(std::string_view("\x25", 2)))));
  std::array<uint8_t, 2048> buffer{};
  PropertyValue snapshot{std::span<uint8_t>(buffer)};
  ASSERT_TRUE(IntgGetProperty(handle_, Id::SettingsSnapshot, snapshot));
  // The copy is the only thing carried over to the second instance, which starts from the
  // defaults. The values read there can therefore have come from nowhere but the snapshot.
  const Bytes taken = ToBytes(snapshot.Bytes());
  // The first two bytes hold 1432, low byte first. Flipping the lowest bit further down turns it
  // into another number, and the snapshot is then refused as foreign.
  EXPECT_EQ(taken[0] | taken[1] << 8, 1432);

  IntgDestroy(handle_);
  handle_ = IntgCreate();
  ASSERT_TRUE(IntgSetProperty(handle_, Id::SettingsSnapshot, PropertyValue(ByteView(taken))));
  EXPECT_EQ(Get(Id::QrEnable), 5);
  EXPECT_EQ(Get(Id::Code39MinLength), 6);
  EXPECT_EQ(Text(Id::PreFilter), std::string("\x25\0", 2));

  Bytes foreign = taken;
  foreign[0] ^= 1;
  EXPECT_FALSE(IntgSetProperty(handle_, Id::SettingsSnapshot, PropertyValue(ByteView(foreign))));
  // A snapshot cut to 40 bytes is refused as well, although its first two bytes are right.
  EXPECT_FALSE(IntgSetProperty(handle_, Id::SettingsSnapshot, PropertyValue(ByteView(taken).first(40))));
  EXPECT_EQ(IntgLastError(), IntgError::InvalidValue);
}

}  // namespace
}  // namespace kestro

namespace kestro {
namespace {

TEST_F(Instance, HandsItsVotesToTheHostAndTakesOnlyAWholeTableBack) {
  // The host asks for this size first to know how large a buffer to provide; the array below has
  // exactly that many bytes.
  EXPECT_EQ(Get(Id::Pdf417VotesSize), 488);
  std::array<uint8_t, 488> buffer{};
  PropertyValue votes{std::span<uint8_t>(buffer)};
  ASSERT_TRUE(IntgGetProperty(handle_, Id::Pdf417Votes, votes));
  const Bytes taken = ToBytes(votes.Bytes());
  EXPECT_TRUE(IntgSetProperty(handle_, Id::Pdf417Votes, PropertyValue(ByteView(taken))));
  // A part of the table is refused even though its bytes are genuine, and so is a plain number.
  // Only the full 488 bytes go back in.
  EXPECT_FALSE(IntgSetProperty(handle_, Id::Pdf417Votes, PropertyValue(ByteView(taken).first(100))));
  EXPECT_EQ(IntgLastError(), IntgError::InvalidValue);
  EXPECT_FALSE(Set(Id::Pdf417Votes, 5));
}

}  // namespace
}  // namespace kestro
