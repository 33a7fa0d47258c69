/*
 * DataBar symbols are read here first as perfect scan lines and then in photographed frames. The
 * line tests count the scans a symbol needs before it is delivered and check what the rig holds
 * while a second row or a composite component is still to come. The frame tests start from one
 * row, or from none, and expect the complete item number.
 */
#include "decoders/corvexa/linear/line_rig.h"

namespace kestro {
namespace {

using enum MenuTag;
using namespace line_rig;

// The kinds are switched on together, so a case also shows that no other kind claims its symbol.
constexpr std::initializer_list<std::pair<MenuTag, int>> kAllKinds = {
    {DataBarOn, 1}, {DataBarLimitedOn, 1}, {DataBarExpandedOn, 1}};

TEST(CvxDataBar, EachKindReadsBothWaysOnceItHasItsVotes) {
  // The number is how many scans a symbol needs: with 4, three give nothing and the fourth
  // delivers. The 13 digits given come back behind the prefix 01 and followed by their check digit
  // 3.
  const std::tuple<ZintSymbol, int, std::string> cases[] = {
      {{BARCODE_DBAR_OMN, "0950110153000"}, 4, "y]e00109501101530003"},
      {{BARCODE_DBAR_LTD, "0950110153000"}, 4, "{]e00109501101530003"},
      {{BARCODE_DBAR_EXP, "[01]99501101530006[3103]001234"}, 2, "}]e001995011015300063103001234"},
      {{BARCODE_DBAR_EXP, "[10]Ab1[21]123"}, 2, "}]e010Ab1\03521123"}};
  for (const auto& [symbol, lines, expected] : cases) {
    for (const bool reversed : {false, true}) {
      LineRig rig(kAllKinds);
      const EdgeList edges = EdgesOf({Bars(symbol)}, reversed);
      EXPECT_EQ(rig.Scan(edges, lines - 1), "");
      EXPECT_EQ(rig.Scan(edges, 1), expected);
      EXPECT_EQ(rig.ctx.linear.reversed, reversed);
    }
  }
}

TEST(CvxDataBar, OneRowOfAStackedSymbolIsInViewUntilTheOtherComes) {
  const ModuleRows rows = EncodeModules({BARCODE_DBAR_OMNSTK, "0950110153000"});
  LineRig rig(kAllKinds);
  // Ten scans are well above the four that a complete symbol needs, so it is the other row that is
  // missing and not votes. The rig must be kept for the second row to complete the first.
  EXPECT_EQ(rig.Scan(EdgesOf({rows.front()}), 10), "");
  EXPECT_EQ(rig.ctx.result.state, CvxState::DataBarRowInView);
  EXPECT_EQ(rig.Scan(EdgesOf({rows.back()})), "y]e00109501101530003");
}

TEST(CvxDataBar, ALinkedSymbolWaitsForItsComponentOnlyWithCompositesOn) {
  const std::pair<int, std::string> kinds[] = {{BARCODE_DBAR_OMN_CC, "0950110153000"},
                                               {BARCODE_DBAR_LTD_CC, "0950110153000"},
                                               {BARCODE_DBAR_EXP_CC, "[01]09501101530003"}};
  for (const auto& [symbology, item] : kinds) {
    // The linear part is the bottom row of a composite, hence back().
    const EdgeList edges = EdgesOf({EncodeModules({.symbology = symbology, .data = "[21]1", .primary = item}).back()});
    // Only the ending is compared because the symbology letter differs between the kinds.
    EXPECT_TRUE(LineRig(kAllKinds).Scan(edges).ends_with("]e00109501101530003"));
    LineRig rig(kAllKinds);
    rig.Set({{CompositeOn, 1}});
    EXPECT_EQ(rig.Scan(edges), "");
    EXPECT_EQ(rig.ctx.appended.kind, CvxSetKind::Composite);
  }
}

TEST(CvxDataBar, TheCompletionFindsTheOtherRowsInAFrame) {
  const std::pair<ZintSymbol, std::string> cases[] = {
      {{BARCODE_DBAR_OMNSTK, "0950110153000"}, "0109501101530003"},
      {{BARCODE_DBAR_EXPSTK, "[01]09501101530003[10]ABC123", -1, 2}, "010950110153000310ABC123"}};
  for (const auto& [symbol, expected] : cases) {
    for (const double angle : {0, 180}) {
      CvxRig rig(kAllKinds);
      constexpr int kOffCentre = 40;  // aimed at a row, not the separator
      // The symbol is moved off the centre of the frame, so turning it by 180 degrees puts the aim
      // on a row from its other half. The completion thus has to search in both directions.
      const Shot shot{.angle = angle, .centre = {kFrameWidth / 2, kFrameHeight / 2 + kOffCentre}};
      EXPECT_EQ(rig.Text(Photograph(Encode(symbol), shot), 4), expected) << symbol.symbology << " at " << angle;
    }
  }
}

TEST(CvxDataBar, TheFullSearchFindsRowsTooLowForTheAimLine) {
  CvxRig rig({{DataBarOn, 1}, {MaxRounds, 0}});
  // The rows of this stacked form are far lower than those of the omnidirectional one.
  EXPECT_EQ(rig.Text(Photograph(Encode({BARCODE_DBAR_STK, "0950110153000"})), 4), "0109501101530003");
}

}  // namespace
}  // namespace kestro
