// The Data Matrix reader of engine M: its settings (group 'T'), the state of the candidate being read, and the
// stages that turn a candidate quadrilateral into a message.
//
// Every point here is in the binary frame (two per working pixel each way) and every pixel test is QvoBinaryPixel
// (0 dark, 255 light after the polarity of the image context, 85 outside). A candidate is named P0 (the corner of
// the L-shaped finder), P1 and P2 (the far ends of its two solid sides) and P3 (where the two timing sides meet);
// going round it the order is P0, P1, P3, P2. Upright, P0 is bottom left and P1 top left.
//
// The module grid holds data modules only, without finder or alignment lines: a set bit is light, grid row 0 lies on
// the P1-P3 side and grid column 0 on the P0-P1 side. `rows` counts modules along P0-P2 (the grid's width), `cols`
// along P0-P1 (its height).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "decoders/qvo/api/services.h"
#include "decoders/qvo/imaging/maths.h"
#include "decoders/symbology/datamatrix/sizes.h"

namespace kestro::qvo {

// ---------------------------------------------------------------------------------------------------------------
// Settings of group 'T'

namespace dm_store {
inline constexpr uint32_t kFlags = 0;
inline constexpr uint32_t kCodeIdentifier = 9;
inline constexpr uint32_t kIdentifierString = 10;  // u16 length, two packed words
inline constexpr uint32_t kEnableWord = 16;
inline constexpr uint32_t kRawCodewords = 18;
inline constexpr uint32_t kSize = 20;
inline constexpr uint8_t kEnabled = 1 << 0;        // code 0x40
inline constexpr uint8_t kAppendCollect = 1 << 1;  // 'E'
inline constexpr uint8_t kAppendMode = 1 << 2;     // 'F'
inline constexpr uint8_t kMirror = 1 << 3;         // 'C'
inline constexpr int kPolarityShift = 4;           // 'B', two bits
}  // namespace dm_store

enum class QvoDmPolarity : uint8_t { DarkOnLight = 0, LightOnDark = 1, Measured = 2 };

struct QvoDataMatrixSettings {
  bool enabled = false;
  bool mirror = false;
  QvoDmPolarity polarity = QvoDmPolarity::Measured;
  uint8_t codeIdentifier = '*';
  QvoPackedText<4> identifier;
  uint8_t rawCodewords = 0;
};
QvoDataMatrixSettings QvoDataMatrixReadSettings(const QvoProtocol& protocol);

// The escape backslashes the interpretation wrote (ECI and structured append): byte indexes in the output buffer,
// ascending.
struct QvoDataMatrixEscapeList {
  static constexpr int kCapacity = 50;
  uint16_t count = 0;
  std::array<uint16_t, kCapacity> entries{};
  void Add(uint32_t index) {
    if (count < kCapacity) entries[count++] = uint16_t(index);
  }
};

// ---------------------------------------------------------------------------------------------------------------
// State of the reader

inline constexpr int kDmMaxSegments = 250;
inline constexpr int kDmMaxCandidates = 125;

struct QvoDmCandidate {
  QvoPoint corner, armA, armB;
};
struct QvoDmCandidateScore {
  uint8_t ratioClass = 0, transitionClass = 0, centreClass = 0, darkStarts = 0;
  int16_t score = 0;
};
struct QvoDmCandidates {
  std::array<QvoDmCandidate, kDmMaxCandidates> points{};
  std::array<QvoDmCandidateScore, kDmMaxCandidates> scores{};
  std::array<uint8_t, kDmMaxCandidates> order{};
  int16_t count = 0;
  int16_t ordered = 0;
};

struct QvoDataMatrixState {
  std::array<QvoPoint, 4> corners{};     // P0, P1, P2, P3
  std::array<QvoPoint, 3> timingEnds{};  // T1, T2, T3
  int32_t rows = 0;
  int32_t cols = 0;
  QvoPoint dir01, dir02, dir23, dir13;
  int16_t segmentCount = 0;
  int32_t deviation0 = 0, deviation1 = 0;
  uint32_t samplerPass = 0;
  std::array<QvoSegment, kDmMaxSegments> segments{};
  QvoDmCandidates candidates;
  uint16_t lastRows = 0, lastCols = 0;
  uint32_t gridSampled = 0;
  ImgProjective gridMap;  // the module lattice of the candidate being sampled
  int32_t mapRows = 0, mapCols = 0;
  QvoDataMatrixEscapeList escapes;
};

struct QvoDataMatrixContext {
  QvoDataMatrixState state;
  QvoDataMatrixSettings settings;  // read at the start of every search
};
QvoDataMatrixContext& QvoDmContext(QvoEngine& engine);

// ---------------------------------------------------------------------------------------------------------------
// Sizes

// The row and column counts of the square and rectangular symbols, ascending.
inline constexpr std::array<int, 25> kDmSymbolSizes = {8,  10, 12, 14, 16, 18, 20, 22, 24,  26,  32,  36, 40,
                                                       44, 48, 52, 64, 72, 80, 88, 96, 104, 120, 132, 144};
// Modules of data per side: the size less the finder and timing lines of its 1, 2, 4 or 6 regions.
constexpr int QvoDmDataAreaOf(int size) {
  return size < 27 ? size - 2 : size <= 52 ? size - 4 : size <= 104 ? size - 8 : size - 12;
}
// The symbol size of a data-area size; 20 for a size that is none.
int QvoDmSymbolSizeOf(int dataArea);

// ---------------------------------------------------------------------------------------------------------------
// Settings and identification

void QvoDataMatrixDefaults(std::span<uint8_t> store);
// 1, or 0 when the AIM prefix does not fit into the output buffer.
uint32_t QvoDataMatrixSetResultId(QvoEngine& engine, QvoSymbolResult& result);
uint32_t QvoDataMatrixDoubleBackslashes(QvoOutputBuffer& output, const QvoDataMatrixEscapeList& escapes);
int16_t QvoDataMatrixUnrandomize255(uint32_t index, uint32_t codeword);

// ---------------------------------------------------------------------------------------------------------------
// Timing measurement and size fit

struct QvoDmProfile {
  int start = 0;
  int runCount = 0;
  int deviation = 0;
};
// Run lengths of a sampled line from its first rising edge; none with fewer than two runs.
std::optional<QvoDmProfile> QvoDmRunProfile(const QvoImageFrames& frames, std::span<const uint8_t> samples, int n,
                                            std::span<uint8_t> runs);
struct QvoDmCount {
  int modules = 0;  // 0 when none
  int start = 0;
  int deviation = 0;
};
QvoDmCount QvoDmModuleCount(const QvoImageFrames& frames, std::span<const uint8_t> samples, int n,
                            std::span<uint8_t> runs);
struct QvoDmLineBuffers {
  std::span<uint8_t> b0, b1, b2, b3;
};
struct QvoDmTiming {
  int len0 = 0, len1 = 0;  // samples of the final lines inside P1-P3 (in B0) and P2-P3 (in B1)
  int s0 = 0, s1 = 0;
};
std::optional<QvoDmTiming> QvoDmMeasureTiming(QvoEngine& engine, QvoPoint t1, QvoPoint t2, QvoPoint q3, QvoPoint& q1,
                                              QvoPoint& q2, QvoPoint& t3, const QvoDmLineBuffers& buffers);
struct QvoDmSizeFit {
  int size = 0;
  int guess = 0;  // the other size worth trying, 0 for none
};
// Fits one module count to the symbol sizes; none when the count is not above 5 (rectangles) or 7 (squares).
std::optional<QvoDmSizeFit> QvoDmFitSize(int count, bool rectangleMode);
bool QvoDmSidesDiffer(int rows, int cols);

// ---------------------------------------------------------------------------------------------------------------
// Corners

int QvoDmCountTransitions(const QvoImageFrames& frames, QvoPoint a, QvoPoint b);
void QvoDmMoveCornersInward(QvoDataMatrixState& s, int a, int b);
void QvoDmRefineCorners(const QvoImageFrames& frames, QvoDataMatrixState& s, int a, int b);
void QvoDmSetModuleCentres(QvoDataMatrixState& s);
bool QvoDmLineMostlyLight(const QvoImageFrames& frames, QvoPoint a, QvoPoint b, int percent);
bool QvoDmRefitFinderEdges(const QvoImageFrames& frames, QvoDataMatrixState& s, int lo, int hi);
bool QvoDmWalkToTimingCorner(const QvoImageFrames& frames, QvoDataMatrixState& s);
bool QvoDmRefitTimingEdges(const QvoImageFrames& frames, QvoDataMatrixState& s, QvoPoint& q3, QvoPoint& q1,
                           QvoPoint& q2);
void QvoDmEdgeSteps(QvoDataMatrixState& s, QvoPoint p0, QvoPoint q1, QvoPoint q2, QvoPoint t3);

// ---------------------------------------------------------------------------------------------------------------
// Sampling and decoding

// The projective map of the rows x cols module centres onto the corners (P1 top left, P3 top right, P0 bottom left,
// P2 bottom right); 1, or -1 for degenerate corners.
int QvoDmGridMap(QvoDataMatrixState& s);
struct QvoDmRegionPoints {
  std::array<QvoPoint, 5> points{};
};
int QvoDmLocateRegions(QvoDataMatrixState& s, QvoDmRegionPoints& out);
int QvoDmLocateRegions4(QvoDataMatrixState& s, QvoDmRegionPoints& out);
int QvoDmLocateRegions6(QvoDataMatrixState& s, QvoDmRegionPoints& out);
// Sample the data modules of the mapped symbol, skipping its finder and alignment lines. Nonzero when sampled.
int QvoDmSampleOneRegion(QvoEngine& engine, QvoDataMatrixState& s);
int QvoDmSampleTwoRegions(QvoEngine& engine, QvoDataMatrixState& s, const QvoDmRegionPoints& points);
int QvoDmSampleFourRegions(QvoEngine& engine, QvoDataMatrixState& s, const QvoDmRegionPoints& points);
int QvoDmSampleSixRegions(QvoEngine& engine, QvoDataMatrixState& s, const QvoDmRegionPoints& points);

// Fallback samplers (the runs: B3 along P2-P3 from s1, B2 along P1-P3 from s0).
int QvoDmSampleSmallByLattice(QvoEngine& engine, QvoPoint q1, QvoPoint q2, int n);
struct QvoDmRuns {
  std::span<const uint8_t> b3, b2;
  int s0 = 0, s1 = 0;
};
int QvoDmSampleSmallByRuns(QvoEngine& engine, QvoPoint q1, QvoPoint q2, const QvoDmRuns& runs);
int QvoDmSampleLargeByRuns(QvoEngine& engine, QvoPoint p0, QvoPoint q1, QvoPoint q2, const QvoDmRuns& runs);

// Reads the sampled grid with the state's rows and cols (the data area); sets engine.matrixStatus.
QvoSymbolDecoded QvoDmDecodeGrid(QvoEngine& engine, bool mirror, bool erasures, QvoSymbolResult& result);
// Corrects the interleaved Reed-Solomon blocks of a symbol's codewords in place; false when one cannot be corrected.
// With `erasures`, a codeword of all zeros or all ones is taken as lost.
bool QvoDmCorrectBlocks(QvoEngine& engine, const ::kestro::datamatrix::Size& size, std::span<uint8_t> codewords,
                        bool erasures);
// The ECC 200 interpretation of the corrected data codewords into the output buffer; false on an invalid stream.
bool QvoDmInterpretCodewords(QvoEngine& engine, std::span<const uint8_t> codewords, QvoSymbolResult& result);

// The searches from straight edges.
int QvoDmInteriorTransitions(QvoEngine& engine, QvoPoint corner, QvoPoint armA, QvoPoint armB, uint16_t& darkStarts);
bool QvoDmFollowEdge(const QvoImageFrames& frames, QvoPoint w, QvoPoint e, QvoPoint start, QvoPoint& endA,
                     QvoPoint& endB, int maxRun, int tolerance);
bool QvoDmFourthCorner(const QvoImageFrames& frames, QvoPoint& p3, QvoPoint p0, QvoPoint& p1, QvoPoint& p2);
// 255 when at least two of three probes across the finder find the candidate light on dark.
uint8_t QvoDmMeasurePolarity(QvoEngine& engine, QvoPoint corner, QvoPoint armA, QvoPoint armB);
// Refines an L candidate in place and sets P3 of the state to the fourth corner of its parallelogram.
bool QvoDmRefineLCorner(QvoEngine& engine, QvoPoint& corner, QvoPoint& armA, QvoPoint& armB);

// Dot patterns: the minority class of a window (0 or 255), 8-connected labels (the count + 1, 0 when out of
// labels) and the dot spacing of regular dots (0 for none; gap: half the free space between dots, plus one).
int QvoDmBinarizeWindow(std::span<const uint8_t> grey, std::span<uint8_t> binary, int w, int h);
int QvoDmLabelComponents(std::span<const uint8_t> binary, int w, int h, uint32_t value, std::span<uint16_t> labels);
int QvoDmDotStatistics(std::span<const uint16_t> labels, int w, int h, int n, float& gap);
// Merges the dots of a whole image into solid modules in place: a grey-level closing sized by g, twice the measured
// gap between dots (half-window g / 2 of 1 to 5 pixels; an odd g grows one pixel more). Light dots (polarity 255)
// are grown by a maximum, dark ones by a minimum.
void QvoDmMergeDots(std::span<uint8_t> pixels, int width, int height, int g, uint8_t polarity);

// After a search's candidates: the result's geometry and identification when one decoded; the decoded word.
QvoSymbolDecoded QvoDmFinishSearch(QvoEngine& engine, QvoSymbolResult& result);

// The driver: one candidate to a message. Always 1; the outcome is engine.matrixStatus and the result.
int QvoDataMatrixSampleDecode(QvoEngine& engine, const std::array<QvoPoint, 4>& quad, bool reorderAllowed,
                              bool erasures, QvoSymbolResult& result);

}  // namespace kestro::qvo
