/*
 * Puts finished messages through the commit and compares what the host gets with what it should.
 * Show writes and commits in one go, returning aim identifier and data, or an empty string when
 * nothing is delivered. Votes, parts and halves stay in the bench's context between calls, so the
 * order of Show and NextFrame calls is part of what is tested.
 */
#include "decoders/corvexa/core/bench.h"
#include "decoders/corvexa/core/symbol_area.h"

namespace kestro {
namespace {

using testing::HasSubstr;
using Letter = CvxLetter;

TEST(CvxCommit, AVoteNeedsAnotherLineSoon) {
  const auto delivered = [](int secondLine, int linesBetween) {
    CvxBench bench;
    const auto read = [&](int line) {
      bench.Write(Letter::Code39, {'A', '0'}, "ABC");
      bench.ctx.result.voteLevel = 1;
      bench.ctx.line.start = {0, line};
      return bench.Commit().has_value();
    };
    EXPECT_FALSE(read(1));
    for (int i = 0; i < linesBetween; ++i) CvxHistoryAge(bench.ctx);
    return read(secondLine);
  };
  EXPECT_TRUE(delivered(2, 8));
  EXPECT_FALSE(delivered(2, 9));
  EXPECT_FALSE(delivered(1, 0));
}

TEST(CvxCommit, JoinsASetInEitherOrder) {
  struct Set {
    Letter letter;
    CvxAimId aim;
    std::array<std::string, 2> parts;
    std::string joined;
  };
  // In QR Code the first byte holds the position above the last position, so \001 and \021 are
  // parts 0 and 1 of two, with the parity next. In Data Matrix its low half is 17 minus the count:
  // \017 is the first of two.
  const Set sets[] = {
      {Letter::QrCode, {'Q', '1'}, {"\001\004ab", "\021\004cd"}, "]Q1abcd"},
      {Letter::QrCode, {'Q', '1'}, {"\001\005ab", "\021\005cd"}, ""},  // wrong parity
      {Letter::DataMatrix, {'d', '1'}, {"\017\001\002ab", "\037\001\002cd"}, "]d1abcd"},
      {Letter::DataMatrix, {'d', '1'}, {"\017\001\002ab", "\037\001\003cd"}, ""},  // two files
      {Letter::Aztec, {'z', 'A'}, {" id ABab", " id BBcd"}, "]z4abcd"},
      {Letter::Aztec, {'z', '6'}, {"!Bab", "zzcd"}, ""},  // positions out of range
      {Letter::GridMatrix, {'g', '0'}, {"\007BAab", "\007BBcd"}, "]g0abcd"},
      {Letter::Pdf417, {'L', '2'}, {R"(ab\C928C00000\C017C)", R"(cd\C928C00001\C017C\C922C)"}, "]L2abcd"},
      {Letter::Pdf417, {'L', '2'}, {"no block", R"(cd\C928C00)"}, ""},
  };
  for (const Set& set : sets) {
    for (const int first : {0, 1}) {
      CvxBench bench;
      // A part seen in two images must not pass for both. When the second part comes first, the
      // joined text still follows position, not arrival.
      for (int repeat = 0; repeat < 2; ++repeat) {
        EXPECT_EQ(bench.Show(set.letter, set.aim, set.parts[first], CvxAppend::Structured), "");
        bench.NextFrame();
      }
      EXPECT_EQ(bench.Show(set.letter, set.aim, set.parts[1 - first], CvxAppend::Structured), set.joined);
    }
  }
}

TEST(CvxCommit, AContinuedPieceCountsOnceHoweverLongItIsInView) {
  CvxBench bench;
  for (const char* piece : {"AB", "AB", "CD", "CD"})
    bench.Show(Letter::Code39, {'A', '0'}, piece, CvxAppend::Continued);
  EXPECT_EQ(bench.notices, 4);
  // The plain piece ends the run, and the stored ABCD goes in behind its leading star.
  EXPECT_EQ(bench.Show(Letter::Code39, {'A', '0'}, "*EF*"), "]A0*ABCDEF*");
}

TEST(CvxCommit, HalvesPairUpWithinOneImageOnly) {
  CvxBench bench;
  EXPECT_EQ(bench.Show(Letter::Gs1Code128, {'C', '1'}, "0112", CvxAppend::CompositeLinear), "");
  bench.NextFrame();
  // The linear half of the image before is gone, so this half waits and pairs with 0134 instead.
  // The linear data leads, under the identifier of the 2D half.
  EXPECT_EQ(bench.Show(Letter::DataBar, {'e', '0'}, "21AB", CvxAppend::Composite2D), "");
  EXPECT_EQ(bench.Show(Letter::Gs1Code128, {'C', '1'}, "0134", CvxAppend::CompositeLinear), "]e0013421AB");
}

TEST(CvxCommit, AnEmptyComponentReleasesTheLinearHalf) {
  CvxBench bench;
  bench.Show(Letter::Ean13, {'E', '0'}, "4006381333931", CvxAppend::CompositeLinear);
  EXPECT_EQ(bench.Show(Letter::DataBar, {'e', '0'}, "", CvxAppend::Composite2D), "]E04006381333931");
}

TEST(CvxCommit, WrapsTlc39) {
  // An octal escape ends after three digits, so \0356P is \035 followed by 6P. In the serial, ; <
  // > come out as 0 1 2 and * as \035.
  for (const auto& [serial, message] : {std::pair("AB;*C", "]L2[)>\03606\0356P123456\035SAB0\035C\036\004"),
                                        {"<>", "]L2[)>\03605\035906P123456\035800412\036\004"}}) {
    CvxBench bench;
    bench.Show(Letter::Code39, {'A', '0'}, "123456", CvxAppend::Tlc39Linear);
    EXPECT_EQ(bench.Show(Letter::Pdf417, {'L', '2'}, serial, CvxAppend::Tlc39Stacked), message);
  }
}

TEST(CvxCommit, RewritesWhatTheSettingsAsk) {
  for (const auto& [emulation, identifier] : {std::pair(1, "]C1"), {2, "]e0"}, {3, "]C1"}, {4, "]d2"}}) {
    CvxBench emulating({{MenuTag::Gs1Emulation, emulation}});
    EXPECT_EQ(emulating.Show(Letter::DataMatrix, {'d', '2'}, "01"), identifier + std::string("01")) << emulation;
  }
  CvxBench bench;
  // Eight characters after the first are overwritten in place, so the length stays 11.
  EXPECT_EQ(bench.Show(Letter::DataMatrix, {'d', '1'}, "MORVENHALT!"), "]d1M-MATRIX-T!");
  bench.Set({{MenuTag::TimingText, 1}});
  EXPECT_THAT(bench.Show(Letter::QrCode, {'Q', '1'}, "x"), testing::MatchesRegex("]Q1<~([-0-9]+ ?){5}~>\r\nx"));
}

TEST(CvxCommit, AnswersTheSettingsQuery) {
  CvxBench bench;
  bench.ctx.result.menuFlag = true;
  const std::string dump = bench.Show(Letter::DataMatrix, {'d', '1'}, "BURP!");
  EXPECT_THAT(dump, HasSubstr("Version:  1.1.1  \r\n// Image params: (type=4)  ImgWid640,Hgt480,Arw640,"));
  EXPECT_THAT(dump, HasSubstr("DecFix0;A_DAPT1,TIL\"dcs\";\r\nStackd0;Matrix0;ScnZon20;2D_PQA0;\r\n\r\nCbrEna0,"));
  EXPECT_THAT(dump, HasSubstr("\r\n128Far1;// Fnc1_Substitute=29\r\n128Fnx1;\r\n"));
  EXPECT_THAT(dump, testing::EndsWith("OcrEna0,Tmp\"dddddddd\",GpG\"\",GpH\"\",Chk\"\";\r\nDpcEna0;\r\n"));
}

TEST(CvxCommit, DeliversNothingOverflowedOrAfterAStop) {
  CvxBench bench;
  EXPECT_EQ(bench.Show(Letter::QrCode, {'Q', '1'}, std::string(MxResult::kMessageCapacity + 1, 'x')), "");
  bench.Write(Letter::QrCode, {'Q', '1'}, "x");
  EXPECT_FALSE(bench.Run([&] {
    bench.permission = CvxPermission::Stop;
    CvxCommitResult(bench.ctx);
  }));
}

TEST(CvxSymbolArea, ASymbolOffTheWindowIsWithheldAndNotSearchedAgain) {
  CvxBench bench;
  // The corners carry two fraction bits: 80 to 400 is pixels 20 to 100, with modules of 8 pixels.
  // The marked area reaches one module further, to about 108, hence 107 is visited and 110 is not.
  bench.ctx.outline = {.corners = {{{80, 80}, {400, 80}, {400, 400}, {80, 400}}}, .scale = 2, .modules = 10};
  EXPECT_EQ(bench.Show(Letter::QrCode, {'Q', '1'}, "x"), "");
  EXPECT_TRUE(bench.ctx.bits.visited.Get(107, 13));
  EXPECT_FALSE(bench.ctx.bits.visited.Get(110, 13));

  bench.Set({{MenuTag::AimWindow, 0}});
  CvxMeasureOffCenter(bench.ctx);
  // The near corner (100, 100) is about 220 pixels left of the middle and 140 above it: 34 percent
  // of 640 plus 29 percent of 480.
  EXPECT_EQ(bench.ctx.result.offCentre, 34 + 29);
  bench.Write(Letter::QrCode, {'Q', '1'}, "x");
  EXPECT_EQ(bench.Commit().value().corners[2], (Point{100, 100}));
}

TEST(CvxSymbolArea, Pdf417IsWhereItsCodewordsAre) {
  CvxBench bench;
  bench.ctx.outline.codewordPositions = {{10, 10}, {90, 10}, {50, 30}, {10, 50}};
  EXPECT_EQ(bench.Show(Letter::Pdf417, {'L', '2'}, "x"), "");
  // The default corners surround the aim point but do not count here. This position stretches the
  // bounds of the codewords across it.
  bench.ctx.outline.codewordPositions.push_back({600, 400});
  EXPECT_EQ(bench.Show(Letter::Pdf417, {'L', '2'}, "x"), "]L2x");
}

TEST(CvxAdaptive, AfterManyReadsOthersAreSearchedInEverySixthImage) {
  CvxBench bench;
  for (int i = 0; i < 21; ++i) bench.Show(Letter::Code128, {'C', '0'}, "x");
  std::string searched;
  for (int image = 0; image < 12; ++image, bench.NextFrame()) {
    EXPECT_TRUE(CvxSymbologyEnabled(bench.ctx, cvx_class::kQrCode));  // named in the TIL text
    searched += CvxSymbologyEnabled(bench.ctx, cvx_class::kDataMatrix) ? 'x' : '.';
  }
  EXPECT_EQ(searched, ".....x.....x");
}

}  // namespace
}  // namespace kestro
