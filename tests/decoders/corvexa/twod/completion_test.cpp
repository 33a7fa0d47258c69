/*
 * Checks the steps that make a whole reading out of partial finds: an outline with a short corner,
 * the rows of a stacked symbol, a linear symbol held back for a possible companion, and separate
 * symbols joined into one text. Outline and row history are first called directly with made-up
 * values; the rest goes through CvxRig with drawn frames. A rig keeps what it has seen, so the
 * order of reads within a test matters.
 */
#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/support.h"
#include "decoders/corvexa/twod/completion/outline.h"

namespace kestro {
namespace {

using enum MenuTag;

TEST(CvxCompletion, MendsWhicheverCornerFellShort) {
  const Quad whole{{{100, 100}, {200, 100}, {200, 200}, {100, 200}}};
  for (int corner = 0; corner < 4; ++corner) {
    Quad quad = whole;
    // Moves the corner 70 pixels inwards along its vertical side: 0 and 1 go from y 100 to 170, 2
    // and 3 from 200 to 130.
    quad[corner].y = corner < 2 ? 170 : 130;
    CvxOutlineSquare(quad);
    EXPECT_EQ(quad, whole) << corner;
  }
}

TEST(CvxCompletion, GathersAllRowsOfCodablock) {
  for (const std::string data :
       {"THE QUICK BROWN FOX", "12345678901234567890123456", "lower case, UPPER 123456 too",
        "A\tB\tC\tD\tE\tF\tG\tH\tI", "7GQ2K9ZP4M1X8", "AB12CD34EF56GH78IJ9", "W5T0R3N6L2B8V1C4"}) {
    for (const double angle : {0, 130}) {
      const Image frame = Photograph(Encode({BARCODE_CODABLOCKF, data, -1, 11}), {.angle = angle});
      EXPECT_EQ(CvxRig({{CodablockOn, 1}, {MaxRounds, 0}}).Text(frame), data) << angle;
    }
  }
}

// Both reads need the same rig, whose clock advances 17 per request: the first frame comes at 1017
// and the fourth repeat at 1085, well past the 30 set as CompositeMs.
TEST(CvxCompletion, ReleasesAUpcThatHasNoComponentAboveIt) {
  CvxRig rig({{UpcAOn, 1}, {Ean13On, 1}, {Ean13SendCheck, 1}, {CompositeOn, 1}, {CompositeUpc, 2}, {CompositeMs, 30}});
  const Image frame = Photograph(Encode({BARCODE_EANX, "400638133393"}));
  EXPECT_FALSE(rig.Read(frame));
  const CvxRead read = rig.Read(frame, 4).value_or(CvxRead{});
  EXPECT_EQ(read.letter + read.data, "d4006381333931");
}

TEST(CvxRowHistory, JoinsUnlessTooMuchIsMissingOrMisplaced) {
  std::array<uint8_t, 64> buffer;
  TextWriter message(buffer);
  CvxRowHistory history{{"A"}, {{{"B"}, {"C"}, {"D"}, {"E"}, {"F"}, {"G"}}}};
  EXPECT_EQ(history.Join(message), 0);
  EXPECT_EQ(message.Text(), "A:B,C,D,E,F,Gf2\4");
  // Three of the six rows are now empty and Join returns 3; blanking C as well makes four, which
  // it refuses.
  history.rows = {{{"B"}, {"C"}, {"X3"}}};
  EXPECT_EQ(history.Join(message), 3);
  history.rows[1] = {};
  EXPECT_FALSE(history.Join(message));
  history.rows = {{{"B"}, {"X3"}, {"D"}}};
  EXPECT_FALSE(history.Join(message));
}

class CvxRack : public testing::Test {
 protected:
  // Rows of 145 modules, 42 modules apart; the indicator stands to the left of the first.
  Image Rack(std::initializer_list<int> visibleRows, bool withIndicator, bool upsideDown = false) const {
    constexpr double kModule = 1.6;
    Image frame = BlankFrame();
    const auto paint = [&](const std::string& text, double module, double angle, Point offset) {
      Paint(frame, Encode({.data = text, .height = static_cast<float>(46 / module)}),
            {.moduleSize = module,
             .angle = angle + 180 * upsideDown,
             .centre = Point{320, 240} + (upsideDown ? -offset : offset)});
    };
    // Row 2 lies on the aim point and row 0 at 67 * -2 = -134, level with the indicator. Row 4
    // alone is turned by 180 degrees against its neighbours.
    for (const int row : visibleRows) paint(rows[row], kModule, row == 4 ? 180 : 0, {0, 67 * (row - 2)});
    if (withIndicator) paint("42", 2, 90, {-185, -134});
    Develop(frame, {});
    return frame;
  }

  // Cuts the three characters that follow the last row, such as f2\4; "(no read)" does not end in
  // \4 and passes unchanged.
  std::string Data(const Image& frame, int frames = 1) {
    const std::string text = rig.Text(frame, frames);
    return text.ends_with('\4') ? text.substr(0, text.size() - 3) : text;
  }

  const std::array<std::string, 6> rows{"10000001ABC0001", "20000002ABC0002", "30000003ABC0003",
                                        "40000004ABC0004", "50000005ABC0005", "60000006ABC0006"};
  const std::string whole =
      "42:" + rows[0] + "," + rows[1] + "," + rows[2] + "," + rows[3] + "," + rows[4] + "," + rows[5];
  CvxRig rig{{{StackedRowsOn, 1}}};
};

TEST_F(CvxRack, IsReadEitherWayUpAndAcrossAGap) {
  EXPECT_EQ(Data(Rack({0, 1, 2, 3, 4, 5}, true)), whole);
  EXPECT_EQ(Data(Rack({0, 1, 2, 3, 4, 5}, true, true)), whole);
  EXPECT_EQ(Data(Rack({0, 2, 3, 4, 5}, true)), "(no read)");
  EXPECT_EQ(rig.ctx.stackedRows.Find(rows[0]), 0);
  EXPECT_EQ(rig.ctx.stackedRows.Find(rows[5]), 5);
}

TEST_F(CvxRack, IsPiecedTogetherFromImages) {
  // Row 2 is the one row that both images show.
  EXPECT_EQ(Data(Rack({2, 3, 4, 5}, false, true)), "(no read)");
  rig.ctx.stackedRows.rows[*rig.ctx.stackedRows.Find(rows[2])].complete = false;  // as if the aim had moved on
  EXPECT_EQ(Data(Rack({0, 1, 2}, true)), whole);
}

}  // namespace
}  // namespace kestro
