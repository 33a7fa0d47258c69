// The QR Code reader of engine M: its per-call state, the view of its setting group, and the stages of a read as the
// pipeline calls them. Every point is in binary-frame coordinates unless a stage says otherwise; step vectors carry
// 11 fraction bits (2048 is one pixel along the dominant axis).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "decoders/qvo/api/state.h"

namespace kestro::qvo {

// Sixteen directions every 22.5 degrees, counter-clockwise from +x with y down, scaled so that the dominant axis is
// 2048: the rays of the alignment check and of a finder core's ring.
inline constexpr std::array<QvoPoint, 16> kQvoQrSixteenWays{{{2048, 0},
                                                             {2048, -1024},
                                                             {2048, -2048},
                                                             {1024, -2048},
                                                             {0, -2048},
                                                             {-1024, -2048},
                                                             {-2048, -2048},
                                                             {-2048, -1024},
                                                             {-2048, 0},
                                                             {-2048, 1024},
                                                             {-2048, 2048},
                                                             {-1024, 2048},
                                                             {0, 2048},
                                                             {1024, 2048},
                                                             {2048, 2048},
                                                             {2048, 1024}}};

// ---------------------------------------------------------------------------------------------------------------
// Settings of group 'U'

namespace qr_setting {
inline constexpr uint32_t kOptionByte = 0;
inline constexpr uint8_t kQrEnabled = 1 << 0;
inline constexpr uint8_t kAppendCollection = 1 << 1;
inline constexpr uint8_t kAppendMarkOption = 1 << 2;
inline constexpr uint32_t kCodeIdentifier = 1;
inline constexpr uint32_t kCodeStringLength = 2;  // u16, then the string two bytes to a word, high byte first
inline constexpr uint32_t kCodeString = 4;
inline constexpr uint32_t kOutputForm = 8;  // u16
inline constexpr uint32_t kModel1 = 10;
inline constexpr uint32_t kMicroQr = 11;
}  // namespace qr_setting

enum class QvoQrOutputForm : uint8_t { Text = 0, RawCodewords = 1, Details = 2 };

// What a read needs of the group's store, taken once per call.
struct QvoQrSettings {
  bool qrEnabled = false;
  bool appendCollection = false;
  bool appendMarkOption = false;
  bool model1 = false;
  bool microQr = false;
  uint16_t outputForm = 0;
  uint8_t codeIdentifier = '*';
  QvoPackedText<6> codeString;
};
QvoQrSettings QvoQrReadSettings(const QvoProtocol& protocol);

// ---------------------------------------------------------------------------------------------------------------
// The per-call state

inline constexpr int kQvoQrMaxCandidates = 2800;
inline constexpr int kQvoQrMaxTriples = 10;
inline constexpr int kQvoQrMaxErasures = 99;
inline constexpr int kQvoQrMaxSize = 177;

// The level as the format information codes it.
enum class QvoQrLevelCode : uint8_t { M = 0, L = 1, H = 2, Q = 3 };

enum class QvoQrStrategy : uint8_t { ThreeFinders = 0, TwoFinders = 1, OneFinder = 2 };

// The seven module centres along one axis of a finder, from its negative side to its positive side.
using QvoQrAxisPoints = std::array<QvoPoint, 7>;

// What one finder measured along its two refined axes.
struct QvoQrFinderAxes {
  QvoQrAxisPoints right{};  // row 3 of the finder, columns 0..6
  QvoQrAxisPoints down{};   // column 3, rows 0..6
  int32_t moduleRight = 0;  // x 1024, in steps
  int32_t moduleDown = 0;
  int32_t width = 0;  // steps along the refined right axis
};

// One bit per module of the current symbol, row x size + column: alignment patterns and version areas.
struct QvoQrFunctionMask {
  std::array<uint8_t, (kQvoQrMaxSize * kQvoQrMaxSize + 7) / 8> bits{};
  int size = 0;
  void Clear() { bits.fill(0); }
  void Mark(int row, int col);
  bool Marked(int row, int col) const;
};

// The up to 2800 finder candidates of a search, best first once selected.
struct QvoQrFinderList {
  std::vector<QvoPoint> points;  // kQvoQrMaxCandidates entries, made once with the context
  std::vector<uint8_t> scores;
};

struct QvoQrTriples {
  std::array<QvoPoint, kQvoQrMaxTriples> corner{};
  std::array<QvoPoint, kQvoQrMaxTriples> armA{};
  std::array<QvoPoint, kQvoQrMaxTriples> armB{};
};

// The frame fitted around a symbol: its edges, outer corners and the corners the samplers use (TL, TR, BR, BL).
struct QvoQrFrame {
  std::array<QvoPoint, 2> left{}, top{}, right{}, bottom{};
  std::array<QvoPoint, 4> outer{};
  std::array<QvoPoint, 4> sampling{};
};

// The finder search: candidates into list (row order), their chain scores; the module size of the row runs in working
// pixels (0 when nothing was found). The number of candidates.
struct QvoQrFinderSearch {
  int count = 0;
  int moduleSize = 0;
};
struct QvoQrContext {
  uint8_t size = 0;  // modules
  // The finders: top-left, top-right, bottom-left centres and the steps from TL towards the other two.
  QvoPoint tl, tr, bl;
  QvoPoint stepA, stepB;
  QvoPoint trRefinedDown, workDown, blRefinedRight, workRight;
  QvoQrFinderAxes tlAxes, trAxes, blAxes;
  int32_t distanceAB = 0, distanceAC = 0;  // dominant components
  QvoPoint tlInner, trInner, blInner;      // the finders' inner corner modules
  uint8_t mask = 0;
  QvoQrLevelCode level = QvoQrLevelCode::M;
  uint8_t model = 0;    // 1, 2; 0 unknown
  uint8_t version = 0;  // 0 and 255 unknown
  int32_t columnSamples = 0, rowSamples = 0;
  std::vector<uint8_t> columnLine, rowLine;
  int32_t moduleRight = 0;  // x 1024
  int32_t moduleDown = 0;
  uint32_t dataCodewords = 0;
  uint8_t modesMet = 0;
  uint8_t fnc1Mode = 0;
  uint32_t eci = 0;
  uint8_t finderPolarity = 0;
  QvoQrStrategy strategy = QvoQrStrategy::ThreeFinders;
  std::array<QvoPoint, 4> corners{};  // of the two- and one-finder strategies
  uint8_t twoFinderLayout = 0;
  uint8_t erasureCount = 0;
  std::array<uint8_t, kQvoQrMaxErasures> erasures{};
  uint8_t moduleSize = 0;  // binary pixels
  uint8_t moduleSizeCopy = 0;
  uint32_t microQr = 0;
  std::array<int32_t, 3> oneFinderWords{};  // non-zero: the corners are the centres of modules 6 and n - 7
  uint32_t traceMode = 0;                   // 1: edge traces keep their start and ends
  QvoPoint fourthCorner;                    // the outer corner opposite the top-left finder, as a sampler found it
  // The two-finder strategy: the module count along the side it saw, the outer-row references of its two finders
  // (down points 0 and 6, right points 0 and 6 of each), the corner pair of its Model 1 retries and its corners.
  int32_t moduleCountEstimate = 0;
  std::array<std::array<QvoPoint, 4>, 2> pairReferences{};
  std::array<QvoPoint, 2> alternativeCorners{};
  std::array<QvoPoint, 4> referenceCorners{};
  // The one-finder strategy: the square of the finder seen (outer corner first, inner corner third), which finder it
  // is, and the module sizes along the two arms in binary pixels.
  std::array<QvoPoint, 4> finderSquare{};
  // A Micro QR symbol: the centre of its corner module and one module along its top edge and down its left edge.
  struct MicroPlacement {
    QvoPoint origin, a, b;
  } microPlacement;
  bool topLeftSeen = false, topRightSeen = false, bottomLeftSeen = false;
  uint8_t moduleA = 0, moduleB = 0;

  QvoQrFrame frame;
  QvoQrFunctionMask functionMask;
  QvoQrFinderSearch lastSearch;  // of the capture's square-symbol locator
  QvoQrFinderList finders;
  std::vector<uint8_t> scratch;  // the mask grid while codewords are read, then the raw codewords; made once
  QvoQrSettings settings;

  // Clears everything for a new call but keeps the buffers, which are made only once.
  void ClearForCall();
};

// The engine's context, made on first use.
QvoQrContext& QvoQrState(QvoEngine& engine);

// ---------------------------------------------------------------------------------------------------------------
// Stages

QvoQrFinderSearch QvoQrFindFinders(const QvoImageFrames& frames, std::span<QvoPoint> list, std::span<uint8_t> scores);

enum class QvoQrLocateMode : uint8_t { QrCode = 0, FourFinders = 1 };
struct QvoQrSelection {
  int triples = 0;
  int finders = 0;     // retained, best first
  int moduleSize = 0;  // binary pixels, 0 when no candidate passed the vertical check
  uint8_t polarity = 0;
};
// Verifies, merges and selects the candidates and forms right-angle triples. moduleSize on entry is the search's.
QvoQrSelection QvoQrLocateSymbol(QvoImageFrames& frames, std::span<QvoPoint> list, std::span<uint8_t> scores, int n,
                                 int searchModule, QvoQrTriples& triples, QvoQrLocateMode mode);
void QvoQrScoreFinderRings(const QvoImageFrames& frames, std::span<QvoPoint> list, std::span<uint8_t> scores, int n,
                           int module);

// Finder geometry and format information of the first triple; false when the format did not decode.
bool QvoQrFinderGeometry(QvoQrContext& qr, const QvoImageFrames& frames, QvoPoint corner, QvoPoint armA, QvoPoint armB);
// Measures one finder along the context's coarse axes stepA and stepB, refines both from the finder's outer edges
// (into workRight and workDown) and measures again along them.
QvoQrFinderAxes QvoQrRefineFinderAxes(QvoQrContext& qr, const QvoImageFrames& frames, QvoPoint centre);
QvoQrFinderAxes QvoQrSampleFinderAxes(const QvoImageFrames& frames, QvoPoint centre, QvoPoint d1, QvoPoint d2);
// The corrected, unmasked format word (0 when none) and the model it implies (0 unchanged).
struct QvoQrFormat {
  uint16_t word = 0;
  uint8_t model = 0;
};
QvoQrFormat QvoQrDecodeFormat(uint16_t columnWord, uint16_t rowWord);
// BCH (15,5): true when valid or corrected (in place).
bool QvoQrFormatBch(uint16_t& word);

// Inner corners and the version from the timing patterns; false when a timing line gave no runs.
bool QvoQrTimingVersion(QvoQrContext& qr, const QvoImageFrames& frames);
struct QvoTimingRunCount {
  int start = 0;
  int count = 0;
  int meanDeviation = 0;
};
std::optional<QvoTimingRunCount> QvoTimingRuns(std::span<const uint8_t> samples, int n, int lineLimit);
void QvoQrVersionFromTiming(QvoQrContext& qr, int count);
// The symbol size from the version estimate or, from version 7, the version information; false when unknown.
bool QvoQrReadVersion(QvoQrContext& qr, const QvoImageFrames& frames);

// Traces the straight edge of a dark region across direction d from a start point.
struct QvoQrTracedEdge {
  QvoPoint direction;  // (10, 10) without a fit
  QvoPoint end1, end2;
};
QvoQrTracedEdge QvoQrTraceEdge(const QvoQrContext& qr, const QvoImageFrames& frames, QvoPoint d, QvoPoint start,
                               int maxLength, bool fit);

// Frame, corners and samplers.
bool QvoQrFitSymbolFrame(QvoEngine& engine, QvoQrContext& qr, uint32_t gridOption);
// Whether a capture rule places an area beside a QR Code symbol; the frame is then fitted by the edge scans.
bool QvoQrRegionModeSet(const QvoEngine& engine);
bool QvoQrSampleByCorners(QvoEngine& engine, QvoQrContext& qr, std::array<QvoPoint, 4> corners, uint8_t stripMode,
                          uint32_t gridOption);
bool QvoQrSampleByAnchorLattice(QvoEngine& engine, QvoQrContext& qr, std::array<QvoPoint, 4> corners, uint8_t stripMode,
                                uint32_t gridOption);
bool QvoQrStoreCorners(QvoEngine& engine, const QvoQrContext& qr, std::array<QvoPoint, 4> corners);
// The outer corners TL, TR, BR, BL moved onto the centres of the four corner modules, by walks across each finder's
// rings along its diagonal; nothing when a ring does not measure a module.
std::optional<std::array<QvoPoint, 4>> QvoQrCornersToModuleCentres(const QvoQrContext& qr, const QvoImageFrames& frames,
                                                                   std::array<QvoPoint, 4> corners);
struct QvoQrFormatWords {
  uint16_t column = 0;
  uint16_t row = 0;
};
QvoQrFormatWords QvoQrReadFormatWords(const QvoModuleGrid& grid, int size);
bool QvoQrFormatFromWords(QvoQrContext& qr, QvoQrFormatWords words);
bool QvoQrSearchAlignment(const QvoQrContext& qr, const QvoImageFrames& frames, QvoPoint& p);

// The squareness of the corner at c0 seen through the reader's camera (full-image pixels), c1 and c2 its neighbours,
// c3 opposite.
struct QvoSymbolPose {
  float squareness = 0;
  float sideRatio = 0;
  float tiltDeg = 0;
};
QvoSymbolPose QvoEstimateSymbolPose(const QvoEngine& engine, QvoPoint c0, QvoPoint c1, QvoPoint c2, QvoPoint c3);

// Codewords and error correction.
void QvoQrMarkAlignmentAndVersion(QvoQrContext& qr);
struct QvoQrCodewords {
  std::vector<uint8_t> data;  // the corrected data codewords of all blocks, in block order
  bool failed = false;        // a block could not be corrected
};
std::optional<QvoQrCodewords> QvoQrModel2Codewords(QvoEngine& engine, QvoQrContext& qr);
std::optional<QvoQrCodewords> QvoQrModel1Codewords(QvoEngine& engine, QvoQrContext& qr);
void QvoQrMarkErasures(QvoQrContext& qr, std::span<const uint8_t> codewords, std::span<const uint8_t> maskCodewords);
bool QvoQrRsBlock(QvoEngine& engine, QvoQrContext& qr, std::span<uint8_t> codewords, int nData, int nEc);

// The errors-and-erasures decoder over GF(2^8) that the matrix readers share. received[j] is the coefficient of x^j;
// selector 0 puts the first root at alpha^0, others at alpha^1; selector 1 accepts a little more.
struct QvoGfTables {
  std::array<uint8_t, 256> exp{};
  std::array<uint16_t, 256> log{};
};
QvoGfTables QvoQrGfTables(uint32_t polynomialBits, int m);
bool QvoRsCorrect(QvoSymbolDecoded& decoded, std::span<uint16_t, 255> received, const QvoGfTables& field, int nn,
                  int kk, int t, int n, std::span<const uint8_t> erasures, int selector);

// Follows a timing pattern from a finder's edge along d: the module count measure (-1 when no second dark module was
// found), the refined direction, the mean spacing of two modules, the first dark module and the last point probed.
struct QvoQrTimingWalk {
  int count = -1;
  QvoPoint direction;
  int spacing = 0;
  QvoPoint first, last;
};
QvoQrTimingWalk QvoQrWalkTiming(const QvoQrContext& qr, const QvoImageFrames& frames, QvoPoint start, QvoPoint d);

// Two finders: four reference corners when they could be placed (the finders in p[0] and p[1] on entry).
bool QvoQrLocateTwoFinders(QvoEngine& engine, QvoQrContext& qr, std::array<QvoPoint, 4>& p);
// The missing finder completed into the three-finder geometry; the format word of the copy that can be read.
uint16_t QvoQrCompleteTwoFinders(QvoEngine& engine, QvoQrContext& qr, const std::array<QvoPoint, 4>& corners);

// Micro QR: located from its one finder, and decoded.
struct QvoMicroQrLocation {
  bool located = false;
  bool finderMeasured = false;  // the square is a usable finder
};
QvoMicroQrLocation QvoMicroQrLocate(QvoEngine& engine, QvoQrContext& qr, QvoPoint finder);
bool QvoMicroQrDecode(QvoEngine& engine, QvoQrContext& qr);
// A QR symbol of which only the finder measured by the Micro QR locator is seen: true when its grid was sampled and
// its format word read into the context's model, level and mask.
bool QvoQrLocateOneFinder(QvoEngine& engine, QvoQrContext& qr, QvoPoint finder);
bool QvoMicroQrInterpretData(QvoEngine& engine, QvoQrContext& qr, std::span<const uint8_t> codewords, int dataBits);

// Data interpretation and the output forms.
bool QvoQrInterpretData(QvoEngine& engine, QvoQrContext& qr, std::span<const uint8_t> codewords);
void QvoQrOutputDetails(QvoEngine& engine, QvoQrContext& qr, std::span<const uint8_t> codewords);
void QvoQrSetResultId(QvoEngine& engine, const QvoQrContext& qr);

}  // namespace kestro::qvo
