// Machine-readable zones. The specimens are those of ICAO Doc 9303.
#include "base/console.h"
#include "frontend/mrz/check_digits.h"
#include "frontend/scripted_engines.h"
#include "settings/fields/postal_ocr.h"

namespace kestro {
namespace {

using enum OcrKind;
using testing::ElementsAre;
using testing::IsEmpty;

const std::string kUpper = "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<";
const std::string kLower = "L898902C36UTO7408122F1204159ZE184226B<<<<<10";

SdResult Line(OcrKind kind, std::string_view text) {
  return Symbol(SdSymbology::Ocr, text, {.subKind = static_cast<int>(kind)});
}

// Works on a copy, so the specimens stay whole. A replacement longer than one character shifts
// what follows it, which matters when calls are nested.
std::string With(std::string text, size_t at, std::string_view replacement) { return text.replace(at, 1, replacement); }

class Zones : public testing::Test, public ScriptedDecoder {
 protected:
  Zones() : ScriptedDecoder({{kOcrLineSeparator, '/'}, {kOcrIsi, 0}, {kOcrZoneVotingOff, 0}}) {
    SetConsoleSink([](std::string_view) {});
  }

  Texts Passport(const std::string& upper, const std::string& lower) {
    // The lower line goes in first, yet the tests expect the upper one in front: the order of the
    // output has to come from the line kinds.
    return Feed({Line(PassportLower, lower), Line(PassportUpper, upper)});
  }
};

TEST_F(Zones, EveryDocumentComesOutWhole) {
  EXPECT_THAT(Passport(kUpper, kLower), ElementsAre(kUpper + "/" + kLower));
  EXPECT_EQ(results[0].name, "OCR-PASU");

  const std::vector<SdResult> documents[] = {
      {Line(VisaAUpper, "V<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<"),
       Line(VisaALower, "L8988901C4XXX4009078F96121096ZE184226B<<<<<<")},
      {Line(VisaBUpper, "V<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<"),
       Line(VisaBLower, "L8988901C4XXX4009078F9612109<<<<<<<<")},
      {Line(Td2Upper, "I<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<"), Line(Td2Lower, "D231458907UTO7408122F1204159<<<<<<<6")},
      {Line(Td1Upper, "I<UTOD231458907<<<<<<<<<<<<<<<"), Line(Td1Middle, "7408122F1204159UTO<<<<<<<<<<<6"),
       Line(Td1Lower, "ERIKSSON<<ANNA<MARIA<<<<<<<<<<")},
  };
  for (const auto& lines : documents) {
    // One decoder serves the whole loop and has already seen the passport above, so the session is
    // reset before the first document too.
    decoder.WithZones(&MultiCodeSession::MultiCodeResetIfComplete);
    std::string expected;
    for (const SdResult& line : lines) expected += "/" + std::string(line.Text());
    EXPECT_THAT(Feed(lines), ElementsAre(expected.substr(1)));
  }
}

// A new scanner has no separator: a NUL between the lines would end the zone for many hosts.
TEST_F(Zones, WithoutASeparatorTheLinesFollowEachOther) {
  Set({{kOcrLineSeparator, 0}});
  EXPECT_THAT(Passport(kUpper, kLower), ElementsAre(kUpper + kLower));
}

TEST_F(Zones, AWrongCheckDigitIsSentOnlyOnRequest) {
  const std::string wrong = With(kLower, 43, "1");
  EXPECT_THAT(Passport(kUpper, wrong), IsEmpty());
  EXPECT_FALSE(decoder.WithZones(&MultiCodeSession::MultiCodeCheckComplete));
  Set({{kOcrIsi, 1}});
  EXPECT_THAT(Passport(kUpper, wrong), ElementsAre(kUpper + "/" + wrong));
  // The weights 7, 3, 1 repeat, and A counts 10 up to Z as 35: 147 + 24 + 9 + 56 + 27 + 0 + 14 +
  // 36 + 3 = 316, which leaves 6. A character without a value, like the tilde, gives no digit.
  EXPECT_EQ(mrz::MrzCheckDigit("L898902C3"), 6);
  EXPECT_EQ(mrz::MrzCheckDigit("L8~"), std::nullopt);
}

TEST_F(Zones, ReadingsOfSeveralFramesMendOneAnother) {
  EXPECT_THAT(Passport(With(kUpper, 5, "\035FE\035"), With(kLower, 2, "\035\035")), IsEmpty());
  EXPECT_THAT(Passport(With(kUpper, 7, "\035I\035"), With(kLower, 0, "\035I\035")), ElementsAre(kUpper + "/" + kLower));
}

TEST_F(Zones, TheLayoutCorrectsLookalikes) {
  EXPECT_THAT(Passport(With(With(kUpper, 30, "K"), 40, "K"), With(With(kLower, 15, "O"), 20, "E")),
              ElementsAre(kUpper + "/" + kLower));
}

TEST_F(Zones, ManyWrongReadingsDoNotShutTheRightOneOut) {
  // These 26 readings differ from the right one only in the last check digit, and none may be sent
  // or outvote it later.
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    EXPECT_THAT(Passport(kUpper, With(kLower, 43, {&letter, 1})), IsEmpty());
  EXPECT_THAT(Passport(kUpper, kLower), ElementsAre(kUpper + "/" + kLower));
}

TEST_F(Zones, TheLinesOfAFrameShowWhereTheDocumentLies) {
  MultiCodeSession session(profile);
  session.MultiCodeAddLine(Td2Upper, AsBytes("I<UTO"), Box(20, 300, 400, 320));
  EXPECT_FALSE(session.MultiCodeFindDocument());
  session.MultiCodeAddLine(Td2Lower, AsBytes("D2314"), Box(20, 330, 620, 350));
  ASSERT_TRUE(session.MultiCodeFindDocument());
  // Together the boxes span 20 to 620 across and 300 to 350 down. The region reaches 50 further up
  // and down, to 250 and 400, and stops at 0 and 639 at the sides.
  EXPECT_EQ(session.MultiCodeRoi(), (Rect{0, 250, 639, 400}));
}

}  // namespace
}  // namespace kestro
