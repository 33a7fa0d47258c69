// The Data Matrix reader of engine M: its size fit and helpers, and zint symbols read from their quadrilateral.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "decoders/qvo/matrix/datamatrix/dm_context.h"
#include "decoders/qvo/protocol/protocol.h"
#include "support/frames.h"

namespace kestro::qvo {
namespace {

class DmReader {
 public:
  DmReader() {
    RegisterParamTables(engine.protocol);
    // The defaults as the protocol loads them, which is what the reader meets.
    const int row = QvoFindRow(engine.protocol, ParamTable::Setup, 0, 'T');
    QvoRowDefaults(engine.protocol, ParamTable::Setup, uint32_t(row));
    auto store = SetupStore(engine.protocol, 'T');
    store[dm_store::kFlags] |= dm_store::kEnabled;
    QvoDmContext(engine).settings = QvoDataMatrixReadSettings(engine.protocol);
    text.resize(4096);
    engine.output = {text.data(), 0, uint32_t(text.size())};
  }

  void Show(const Image& frame, int threshold = 125) {
    image = frame;
    const int w = image.Width(), h = image.Height();
    packed.assign(size_t(w) * size_t(h), 0);
    const auto at = [&](int x, int y) { return int(image.At(std::min(x, w - 1), std::min(y, h - 1))); };
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int p = at(x, y), r = at(x + 1, y), b = at(x, y + 1), d = at(x + 1, y + 1);
        packed[size_t(y) * size_t(w) + size_t(x)] =
            uint8_t((p >= threshold ? 1 : 0) | (p + r >= 2 * threshold ? 2 : 0) | (p + b >= 2 * threshold ? 4 : 0) |
                    (p + r + b + d >= 4 * threshold ? 8 : 0));
      }
    QvoImageFrames& f = engine.image;
    f = {};
    f.fullPixels = image.Pixels().data();
    f.fullWidth = uint16_t(w);
    f.fullHeight = uint16_t(h);
    f.workPixels = f.fullPixels;
    f.workWidth = f.fullWidth;
    f.workHeight = f.fullHeight;
    f.SetBinaryFrame(packed.data());
  }

  // The upright symbol's outer corners in the binary frame: P0 bottom left, P1 top left, P2 bottom right, P3 top right.
  std::optional<std::string> ReadQuad(int columns, int rows, double module, bool reorder = true) {
    const double cx = kFrameWidth / 2.0, cy = kFrameHeight / 2.0;
    const double hw = columns * module / 2, hh = rows * module / 2;
    const auto b = [](double x, double y) { return QvoPoint{int(2 * x), int(2 * y)}; };
    const std::array<QvoPoint, 4> quad = {b(cx - hw, cy + hh), b(cx - hw, cy - hh), b(cx + hw, cy + hh),
                                          b(cx + hw, cy - hh)};
    engine.result.Clear();
    engine.output.Reset();
    QvoDataMatrixSampleDecode(engine, quad, reorder, false, engine.result);
    if (engine.matrixStatus == 0) return std::nullopt;
    return std::string(engine.output.data, engine.output.data + engine.output.length);
  }

  QvoEngine engine;
  Image image;
  std::vector<uint8_t> packed;
  std::vector<uint8_t> text;
};

TEST(QvoDataMatrixSizes, FitsCountsToSymbolSizes) {
  struct Case {
    int count;
    bool rectangle;
    int size, guess;
  };
  for (const Case c : {Case{23, false, 24, 22}, Case{27, false, 26, 32}, Case{26, false, 26, 24},
                       Case{22, false, 22, 20}, Case{6, true, 8, 0}, Case{200, false, 144, 0}}) {
    const auto fit = QvoDmFitSize(c.count, c.rectangle);
    ASSERT_TRUE(fit) << c.count;
    EXPECT_EQ(fit->size, c.size) << c.count;
    EXPECT_EQ(fit->guess, c.guess) << c.count;
  }
  EXPECT_FALSE(QvoDmFitSize(7, false));
  EXPECT_FALSE(QvoDmFitSize(5, true));
  EXPECT_TRUE(QvoDmSidesDiffer(20, 16));
  EXPECT_FALSE(QvoDmSidesDiffer(20, 17));
  EXPECT_EQ(QvoDmSymbolSizeOf(20), 22);
  EXPECT_EQ(QvoDmSymbolSizeOf(132), 144);
  EXPECT_EQ(QvoDmSymbolSizeOf(7), 20);
}

TEST(QvoDataMatrixTiming, CountsModulesFromRunPairs) {
  QvoImageFrames frames;
  frames.maxRunLength = 200;
  // A dark run, then light and dark runs of 4, 4, 4, 4, 5, 4 pixels.
  std::vector<uint8_t> line;
  const auto add = [&](int n, uint8_t v) { line.insert(line.end(), size_t(n), v); };
  add(3, 0);
  for (int k = 0; k < 6; ++k) add(k == 4 ? 5 : 4, k % 2 == 0 ? 255 : 0);
  line.push_back(line.back());
  std::vector<uint8_t> runs(200);
  const QvoDmCount count = QvoDmModuleCount(frames, line, int(line.size()) - 1, runs);
  EXPECT_EQ(count.modules, 5);
  EXPECT_EQ(count.start, 2);
  const std::vector<uint8_t> light(40, 255);
  EXPECT_FALSE(QvoDmRunProfile(frames, light, 39, runs));
}

TEST(QvoDataMatrixSettings, IdentifiesAndEscapes) {
  EXPECT_EQ(QvoDataMatrixUnrandomize255(0, 0), 106);
  EXPECT_EQ(QvoDataMatrixUnrandomize255(0, 149), 255);

  DmReader reader;
  // The store the protocol loads holds the reader's own default image (only the enable bit differs).
  const auto loaded = SetupStore(reader.engine.protocol, 'T');
  std::vector<uint8_t> image(loaded.size(), 0xEE);
  QvoDataMatrixDefaults(image);
  image[dm_store::kFlags] |= dm_store::kEnabled;
  EXPECT_EQ(std::vector<uint8_t>(loaded.begin(), loaded.end()), image);
  const QvoDataMatrixSettings& s = QvoDmContext(reader.engine).settings;
  EXPECT_EQ(s.polarity, QvoDmPolarity::Measured);
  EXPECT_EQ(s.codeIdentifier, '*');
  EXPECT_EQ(s.identifier.length, 2);

  QvoOutputBuffer& out = reader.engine.output;
  out.Reset();
  out.AppendString("\\000026a\\b");
  QvoDataMatrixEscapeList escapes;
  escapes.Add(0);
  EXPECT_EQ(QvoDataMatrixDoubleBackslashes(out, escapes), 1u);
  EXPECT_EQ(std::string(out.data, out.data + out.length), "\\000026a\\\\b");
  out.Reset();
  out.AppendString("\\x");
  EXPECT_EQ(QvoDataMatrixDoubleBackslashes(out, {}), 1u);
  EXPECT_EQ(std::string(out.data, out.data + out.length), "\\\\x");

  out.Reset();
  out.AppendString("DATA");
  QvoSymbolResult result;
  result.aimModifier = '5';
  EXPECT_EQ(QvoDataMatrixSetResultId(reader.engine, result), 1u);
  EXPECT_EQ(std::string(out.data, out.data + out.length), "]d5DATA");
  EXPECT_EQ(result.symbology, 40);
  result.aimModifier = 0;
  EXPECT_EQ(QvoDataMatrixSetResultId(reader.engine, result), 1u);
  EXPECT_EQ(result.aimModifier, '1');
}

TEST(QvoDataMatrixRead, ReadsZintSymbolsFromTheirQuadrilateral) {
  struct Case {
    int sizeOption;  // zint's symbol size
    int columns, rows;
    std::string data;
  };
  for (const Case& c : {Case{1, 10, 10, "123456"}, Case{6, 20, 20, "Hello, Data Matrix"},
                        Case{10, 32, 32, std::string(40, 'A') + "abc123"}, Case{25, 18, 8, "AB12"},
                        Case{5, 18, 18, "lower case 0123"}}) {
    DmReader reader;
    const Artwork art = Encode({.symbology = BARCODE_DATAMATRIX, .data = c.data, .option2 = c.sizeOption});
    reader.Show(Photograph(art, {.moduleSize = 6}));
    EXPECT_EQ(reader.ReadQuad(c.columns, c.rows, 6), c.data) << c.columns << " x " << c.rows;
  }
}

TEST(QvoDataMatrixRead, CorrectsADamagedSymbol) {
  DmReader reader;
  const std::string data = "Damaged symbols still read 0123456789";
  const Artwork art = Encode({.symbology = BARCODE_DATAMATRIX, .data = data, .option2 = 8});  // 24 x 24
  Image frame = Photograph(art, {.moduleSize = 6});
  for (int y = 225; y < 245; ++y)
    for (int x = 300; x < 322; ++x) frame.At(x, y) = 220;
  reader.Show(frame);
  EXPECT_EQ(reader.ReadQuad(24, 24, 6), data);
}

}  // namespace
}  // namespace kestro::qvo

namespace kestro::qvo {
namespace {

TEST(QvoDataMatrixDots, MeasuresTheSpacingOfADotPattern) {
  QvoEngine engine;
  const Artwork dotty = Encode({.symbology = BARCODE_DATAMATRIX,
                                .data = "DOTS 123",
                                .option2 = 4,
                                .outputOptions = BARCODE_DOTTY_MODE});  // 16 x 16
  const Image frame = Photograph(dotty, {.moduleSize = 7, .blur = 0.8});
  const QvoLumaView view{frame.Pixels().data(), frame.Width(), frame.Height()};
  const int spacing = QvoDataMatrixScanRect(engine, view, {300, 220, 340, 260});
  EXPECT_NEAR(spacing, 7, 1);

  // Solid modules are no dot pattern.
  const Image solid =
      Photograph(Encode({.symbology = BARCODE_DATAMATRIX, .data = "DOTS 123", .option2 = 4}), {.moduleSize = 7});
  EXPECT_EQ(QvoDataMatrixScanRect(engine, {solid.Pixels().data(), solid.Width(), solid.Height()}, {300, 220, 340, 260}),
            0);
  EXPECT_EQ(QvoDataMatrixScanRect(engine, view, {300, 220, 300, 260}), 0);  // an empty rectangle
}

// The row pass of the closing reaches every column whose window fits in the row, also beyond the last whole window:
// two dark dots one pixel apart at the right end of a row 20 pixels wide merge.
TEST(QvoDataMatrixDots, DotsAtTheEndOfARowMerge) {
  constexpr int kWidth = 20, kHeight = 9;
  std::vector<uint8_t> pixels(size_t(kWidth) * kHeight, 220);
  const auto at = [&](int x, int y) -> uint8_t& { return pixels[size_t(y) * kWidth + size_t(x)]; };
  at(16, 4) = at(18, 4) = 30;
  QvoDmMergeDots(pixels, kWidth, kHeight, 2, 0);
  EXPECT_EQ(at(17, 4), 30);
  EXPECT_EQ(at(2, 4), 220);
}

TEST(QvoDataMatrixDots, ANoDotWindowHasNoMedian) {
  // Labels of blobs of four pixels or fewer: none is valid, so there is no pattern (and no median is read).
  std::vector<uint16_t> labels(16 * 16, 0);
  labels[17] = 1;
  labels[50] = 2;
  float gap = 1;
  EXPECT_EQ(QvoDmDotStatistics(labels, 16, 16, 3, gap), 0);
  EXPECT_EQ(gap, 0);
}

}  // namespace
}  // namespace kestro::qvo

namespace kestro::qvo {
namespace {

// The L-finder search alone, given the two finder edges as the line locator would report them.
TEST(QvoDataMatrixLocate, TracesTheFinderFromTwoSegments) {
  for (const bool inverted : {false, true}) {
    DmReader reader;
    const std::string data = "L finder 0123456789";
    const Artwork art = Encode({.symbology = BARCODE_DATAMATRIX, .data = data, .option2 = 7});  // 22 x 22
    reader.Show(Photograph(art, {.moduleSize = 5, .inverted = inverted}));
    std::vector<uint8_t> work(size_t(kFrameWidth) * kFrameHeight);
    reader.engine.work.buffer = work;
    reader.engine.work.binary = reader.packed.data();
    const int x0 = kFrameWidth / 2 - 55, x1 = kFrameWidth / 2 + 55, y0 = kFrameHeight / 2 - 55,
              y1 = kFrameHeight / 2 + 55;
    auto& segments = reader.engine.work.segments.segments;
    segments[0] = {x0, y1 - 4, x0, y0 + 6};
    segments[1] = {x0 + 4, y1, x1 - 6, y1};
    segments[2] = {};
    const uint8_t polarity = inverted ? 255 : 0;
    reader.engine.image.polarity = polarity;
    reader.engine.output.Reset();
    ASSERT_NE(QvoDataMatrixLocate(reader.engine, polarity, 5), 0u) << inverted;
    EXPECT_EQ(std::string(reader.engine.output.data, reader.engine.output.data + reader.engine.output.length), data);
    EXPECT_EQ(reader.engine.result.geometry.lead, 22);
  }
}

// As many candidates are formed as there are segments given (at most 20), short ones included: arms pieced from
// several segments pair up more often than there are long segments, and here only the last pair lies within the
// symbol (the others run on beyond it and fail their trace).
TEST(QvoDataMatrixLocate, PiecedArmsFormAsManyCandidatesAsSegmentsGiven) {
  DmReader reader;
  const std::string data = "L finder 0123456789";
  reader.Show(Photograph(Encode({.symbology = BARCODE_DATAMATRIX, .data = data, .option2 = 7}), {.moduleSize = 5}));
  std::vector<uint8_t> work(size_t(kFrameWidth) * kFrameHeight);
  reader.engine.work.buffer = work;
  reader.engine.work.binary = reader.packed.data();
  const int x0 = kFrameWidth / 2 - 55, x1 = kFrameWidth / 2 + 55, y0 = kFrameHeight / 2 - 55,
            y1 = kFrameHeight / 2 + 55;
  auto& segments = reader.engine.work.segments.segments;
  segments[0] = {x0, y1 - 4, x0, y0 - 60};  // the left arm, on beyond the symbol
  segments[1] = {x0 + 4, y1, x1 + 60, y1};  // the bottom arm, on beyond it
  segments[2] = {x0 + 4, y1, x1 + 40, y1};
  segments[3] = {x0, y1 - 4, x0, y0 + 6};      // the left arm
  segments[4] = {x0 + 4, y1, x1 - 6, y1};      // the bottom arm
  segments[5] = {x0 + 200, y0, x0 + 203, y0};  // too short to pair
  segments[6] = {};
  reader.engine.output.Reset();
  ASSERT_NE(QvoDataMatrixLocate(reader.engine, 0, 5), 0u);
  EXPECT_EQ(std::string(reader.engine.output.data, reader.engine.output.data + reader.engine.output.length), data);
}

TEST(QvoDataMatrixLocate, ShortSegmentsMakeNoCandidate) {
  DmReader reader;
  reader.Show(Photograph(Encode({.symbology = BARCODE_DATAMATRIX, .data = "x", .option2 = 7}), {.moduleSize = 5}));
  auto& segments = reader.engine.work.segments.segments;
  segments[0] = {265, 291, 265, 285};  // 6 pixels
  segments[1] = {269, 295, 275, 295};
  segments[2] = {};
  EXPECT_EQ(QvoDataMatrixLocate(reader.engine, 0, 5), 0u);
}

}  // namespace
}  // namespace kestro::qvo

namespace kestro::qvo {
namespace {

// Each search alone, from the two finder edges as the edge map gives them (working-image pixels).
struct SearchCase {
  int sizeOption, side;
  double angle;
};

class DmSearch : public DmReader {
 public:
  std::string data = "Searched 0123456789 abc";
  void Prepare(const SearchCase& c, int moduleSize) {
    Show(Photograph(Encode({.symbology = BARCODE_DATAMATRIX, .data = data, .option2 = c.sizeOption}),
                    {.moduleSize = double(moduleSize), .angle = c.angle}));
    work.assign(size_t(kFrameWidth) * kFrameHeight, 0);
    engine.work.buffer = work;
    engine.work.binary = packed.data();
    // The outer edges of the finder, turned with the symbol about the frame's centre.
    const double half = c.side * moduleSize / 2.0, r = c.angle * 3.14159265 / 180;
    const auto at = [&](double x, double y) {
      return QvoPoint{int(kFrameWidth / 2 + x * std::cos(r) - y * std::sin(r)),
                      int(kFrameHeight / 2 + x * std::sin(r) + y * std::cos(r))};
    };
    const QvoPoint corner = at(-half, half), top = at(-half, -half + 3), right = at(half - 3, half);
    const QvoPoint nearCorner1 = at(-half, half - 3), nearCorner2 = at(-half + 3, half);
    auto& segments = engine.work.segments.segments;
    segments[0] = {nearCorner1.x, nearCorner1.y, top.x, top.y};
    segments[1] = {nearCorner2.x, nearCorner2.y, right.x, right.y};
    segments[2] = {};
    (void)corner;
  }
  std::string Text() const { return std::string(engine.output.data, engine.output.data + engine.output.length); }
  std::vector<uint8_t> work;
};

TEST(QvoDataMatrixSearch, FromCornersReadsAnLAlone) {
  for (const SearchCase c : {SearchCase{7, 22, 0}, SearchCase{7, 22, 20}, SearchCase{10, 32, 0}}) {
    DmSearch search;
    search.Prepare(c, 5);
    search.engine.output.Reset();
    EXPECT_NE(QvoDataMatrixFromCorners(search.engine), 0u) << c.side << " at " << c.angle;
    EXPECT_EQ(search.Text(), search.data);
  }
}

TEST(QvoDataMatrixSearch, FromEdgesReadsAnLAlone) {
  for (const SearchCase c : {SearchCase{7, 22, 0}, SearchCase{7, 22, 30}, SearchCase{10, 32, 90}}) {
    DmSearch search;
    search.Prepare(c, 5);
    search.engine.output.Reset();
    EXPECT_NE(QvoDataMatrixFromEdges(search.engine, false), 0u) << c.side << " at " << c.angle;
    EXPECT_EQ(search.Text(), search.data);
  }
}

}  // namespace
}  // namespace kestro::qvo

namespace kestro::qvo {
namespace {

// The fallback samplers, each alone, on the timing lines measured as the driver measures them.
class FallbackSampler : public DmReader {
 public:
  static constexpr int kModule = 6;
  std::string data;

  // The upright symbol's outer corners, its timing measured and its runs counted.
  void Prepare(int sizeOption, int side, const std::string& text) {
    data = text;
    Show(Photograph(Encode({.symbology = BARCODE_DATAMATRIX, .data = data, .option2 = sizeOption}),
                    {.moduleSize = kModule}));
    const int half = side * kModule / 2, cx = kFrameWidth / 2, cy = kFrameHeight / 2;
    QvoDataMatrixState& s = QvoDmContext(engine).state;
    s.corners = {QvoPoint{cx - half, cy + half} * 2, QvoPoint{cx - half, cy - half} * 2,
                 QvoPoint{cx + half, cy + half} * 2, QvoPoint{cx + half, cy - half} * 2};
    memory.assign(4 * size_t(engine.image.maxRunLength), 0);
    const size_t l = engine.image.maxRunLength;
    const std::span<uint8_t> all(memory);
    buffers = {all.subspan(0, l), all.subspan(l, l), all.subspan(2 * l, l), all.subspan(3 * l, l)};
    q1 = s.corners[1];
    q2 = s.corners[2];
    QvoPoint t3 = s.corners[3];
    const auto timing = QvoDmMeasureTiming(engine, s.corners[1], s.corners[2], s.corners[3], q1, q2, t3, buffers);
    ASSERT_TRUE(timing);
    const QvoDmCount r = QvoDmModuleCount(engine.image, buffers.b0, timing->len0, buffers.b2);
    const QvoDmCount c = QvoDmModuleCount(engine.image, buffers.b1, timing->len1, buffers.b3);
    EXPECT_EQ(r.modules + 2, side);
    runs = {buffers.b3, buffers.b2, r.start, c.start};
    s.timingEnds[2] = t3;
    QvoDmEdgeSteps(s, s.corners[0], q1, q2, t3);
  }

  std::optional<std::string> Decode(int rows, int cols) {
    QvoDataMatrixState& s = QvoDmContext(engine).state;
    s.rows = rows;
    s.cols = cols;
    engine.output.Reset();
    if (QvoDmDecodeGrid(engine, false, false, engine.result) == 0) return std::nullopt;
    return std::string(engine.output.data, engine.output.data + engine.output.length);
  }

  QvoDataMatrixState& State() { return QvoDmContext(engine).state; }

  std::vector<uint8_t> memory;
  QvoDmLineBuffers buffers;
  QvoDmRuns runs;
  QvoPoint q1, q2;
};

TEST(QvoDataMatrixFallback, LatticeSamplerAlone) {
  FallbackSampler f;
  f.Prepare(7, 22, "lattice sampler");
  ASSERT_EQ(QvoDmSampleSmallByLattice(f.engine, f.q1, f.q2, 20), 1);
  EXPECT_EQ(f.Decode(20, 20), f.data);
  // A sample point in column 0 of the image leaves the grid incomplete.
  EXPECT_EQ(QvoDmSampleSmallByLattice(f.engine, {-400, f.q1.y}, f.q2, 20), 0);
}

TEST(QvoDataMatrixFallback, SmallRunSamplerAloneInBothPasses) {
  for (const uint32_t pass : {0u, 1u}) {
    FallbackSampler f;
    f.Prepare(7, 22, "small by runs");
    f.State().samplerPass = pass;
    f.State().rows = f.State().cols = 20;
    f.engine.work.grid.Clear();
    ASSERT_EQ(QvoDmSampleSmallByRuns(f.engine, f.q1, f.q2, f.runs), 1);
    EXPECT_EQ(f.Decode(20, 20), f.data) << "pass " << pass;
  }
}

TEST(QvoDataMatrixFallback, LargeRunSamplerAloneInBothPasses) {
  for (const uint32_t pass : {0u, 1u}) {
    FallbackSampler f;
    f.Prepare(10, 32, "large by runs " + std::string(30, 'x'));
    f.State().samplerPass = pass;
    f.State().rows = f.State().cols = 32;
    f.engine.work.grid.Clear();
    ASSERT_EQ(QvoDmSampleLargeByRuns(f.engine, f.State().corners[0], f.q1, f.q2, f.runs), 1);
    EXPECT_EQ(f.State().rows, 28);  // the alignment lines removed
    EXPECT_EQ(f.Decode(28, 28), f.data) << "pass " << pass;
  }
}

}  // namespace
}  // namespace kestro::qvo

namespace kestro::qvo {
namespace {

TEST(QvoDataMatrixRead, EciIsEscapedAndDataBackslashesDoubled) {
  DmReader reader;
  const Artwork art =
      Encode({.symbology = BARCODE_DATAMATRIX, .data = "a\\b", .option2 = 5, .inputMode = DATA_MODE, .eci = 899});
  reader.Show(Photograph(art, {.moduleSize = 6}));
  EXPECT_EQ(reader.ReadQuad(18, 18, 6), "\\000899a\\\\b");
  EXPECT_EQ(reader.engine.result.aimModifier, '4');
}

// The structured-append markers are escape sequences: the modifier must say so, or the host would take the doubled
// backslash of the data as two.
TEST(QvoDataMatrixRead, AStructuredAppendPartIsMarkedAsEscaped) {
  DmReader reader;
  ZintSymbol part{.symbology = BARCODE_DATAMATRIX, .data = "a\\b", .option2 = 5, .inputMode = DATA_MODE};
  part.structuredAppend.index = 1;
  part.structuredAppend.count = 3;
  reader.Show(Photograph(Encode(part), {.moduleSize = 6}));
  const auto text = reader.ReadQuad(18, 18, 6);
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->starts_with("\\MI0\\MO13\\MF")) << *text;
  EXPECT_TRUE(text->ends_with("\\MYa\\\\b")) << *text;
  EXPECT_EQ(reader.engine.result.structuredAppendFlags, 1u);
  EXPECT_EQ(reader.engine.result.aimModifier, '4');
}

}  // namespace
}  // namespace kestro::qvo

namespace kestro::qvo {
namespace {

// The re-search that gives the fallback samplers their corners, alone: the finder edges fitted again, the walk to
// the timing corner, and the timing edges fitted from probes that start just outside the timing modules.
TEST(QvoDataMatrixFallback, FinderReSearchFindsTheTimingCorner) {
  DmReader reader;
  constexpr int kModules = 18, kModule = 6;
  reader.Show(Photograph(Encode({.symbology = BARCODE_DATAMATRIX, .data = "re-search", .option2 = 5}),
                         {.moduleSize = kModule}));
  const int half = kModules * kModule;  // half the side, in binary pixels
  const QvoPoint centre{kFrameWidth, kFrameHeight};
  QvoDataMatrixState& s = QvoDmContext(reader.engine).state;
  s.corners = {centre + QvoPoint{-half, half}, centre + QvoPoint{-half, -half}, centre + QvoPoint{half, half},
               centre + QvoPoint{half, -half}};
  const QvoImageFrames& frames = reader.engine.image;
  ASSERT_TRUE(QvoDmRefitFinderEdges(frames, s, 1, 5));
  ASSERT_TRUE(QvoDmWalkToTimingCorner(frames, s));
  QvoPoint q3 = s.corners[3], q1 = s.corners[1], q2 = s.corners[2];
  ASSERT_TRUE(QvoDmRefitTimingEdges(frames, s, q3, q1, q2));
  const QvoPoint expected = centre + QvoPoint{half, -half};
  EXPECT_LE(std::abs(q3.x - expected.x), 2 * kModule) << q3.x << ", " << q3.y;
  EXPECT_LE(std::abs(q3.y - expected.y), 2 * kModule) << q3.x << ", " << q3.y;
}

TEST(QvoDataMatrixRead, ACornerOnTheImagesFirstRowOrColumnIsRefused) {
  DmReader reader;
  reader.Show(Photograph(Encode({.symbology = BARCODE_DATAMATRIX, .data = "ed", .option2 = 1}), {.moduleSize = 6}));
  ASSERT_EQ(reader.ReadQuad(10, 10, 6), "ed");
  QvoDataMatrixState& s = QvoDmContext(reader.engine).state;
  for (const QvoPoint outside : {QvoPoint{0, 400}, QvoPoint{400, 0}}) {
    std::array<QvoPoint, 4> quad = {QvoPoint{580, 540}, QvoPoint{580, 420}, QvoPoint{700, 540}, outside};
    QvoDataMatrixSampleDecode(reader.engine, quad, true, false, reader.engine.result);
    EXPECT_EQ(reader.engine.matrixStatus, 0u);
    EXPECT_EQ(s.rows, 0);  // nothing was measured
  }
}

}  // namespace
}  // namespace kestro::qvo
