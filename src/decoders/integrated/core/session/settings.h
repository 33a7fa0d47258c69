// The engine's settings: 144 words that the instance writes before every decode and the decoders read for their finer
// options, plus the three that hold buffers and tables. One set exists, inside the global context.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "base/bytes.h"

namespace kestro {

struct GridVoteTable;

// Each value is the word's place in the set. A word without a reader in the core is named for the property that fills
// it; its decoder gives it a meaning.
enum class IntgSetting : uint8_t {
  MaxiCodeSecondaryMessage = 1,  // 0, 2 or another policy for a secondary message
  MaxiCodeSharpBullseye = 2,     // the bullseye uses the second-difference profile and bilinear samples
  RegisterOnly = 3,              // finders register candidates and nothing is decoded
  PostalRegionWidthScale = 4,    // thousandths
  PostalRegionHeightScale = 5,
  PostalScanMode = 6,
  PostalScoreFloor = 7,
  PostalScoreDivisor = 8,  // of the undecodable-postal score
  EngineLevelLow = 9,
  EngineLevelHigh = 10,
  SharpProfiles = 11,
  TrackerSingleLine = 12,  // 0 samples a profile of parallel lines
  TrackerLowerGain = 13,
  DataMatrixSpanA = 14,
  DataMatrixSpanB = 15,
  DataMatrixMinModules = 16,  // written by the grid scan at every decode
  DataMatrixMaxModules = 17,
  DataMatrixOrientation = 18,
  DataMatrixLowContrast = 20,  // bit 0: thresholds for faint symbols; bit 1: contrast measured at the corner
  DataMatrixKeepCorner = 21,   // keep the finder's corner and legs and allow the window walk
  DataMatrixCallerReach = 22,  // bit 0: the L-corner check reaches as far as its caller says
  DataMatrixEdgeLegs = 23,     // try the edge-leg reader when the L corner cannot be refined
  DataMatrixAsciiZeroAfterShift = 24,
  RepeatsByDistance = 25,  // 0: a repeat is dropped wherever it lies
  RepeatDistance = 26,     // pixels
  TenGreyLevels = 27,      // the scan pattern thresholds at 10 levels instead of 5
  ItfStartThresholdPreset = 28,
  DiagonalScanLines = 29,
  UndecodableReports = 30,       // one bit per symbology (kUndecodable...)
  UndecodableReportsOther = 31,  // the same for further symbologies
  PostalRegionHeight = 32,
  PostalRegionLeft = 33,
  PostalRegionTop = 34,
  PostalRegionWidth = 35,
  MisencodedReports = 36,  // one bit per symbology
  LinearTolerance = 37,
  PostalWordE = 38,
  PostalWordF = 39,
  PostalWordG = 40,
  PostalWordH = 41,
  LinearWordA = 42,
  LinearWordB = 43,
  LinearWordC = 44,
  ExtraOptionD = 45,
  DataMatrixOptionA = 46,
  DataMatrixOptionB = 47,
  DataMatrixOptionC = 48,
  DataMatrixOptionD = 49,
  FrameOptionA = 50,
  FrameOptionB = 51,
  EngineOptionBits = 52,  // bit 0: POSTNET and PLANET shrink their quadrilateral to the symbol
  X1MinBars = 53,
  X1MaxBars = 54,
  X1MinValue = 55,
  X1MaxValue = 56,
  X1ReverseReading = 57,
  X1VerticalLines = 58,
  X1ThresholdRule = 59,
  AusPostReportFcc0 = 60,
  AusPostAppendParity = 61,
  AusPostRawBars = 62,
  AusPostCustomerInfo = 63,  // 1 the N table, 2 the C table, other raw
  AusPostRawFormatCode = 64,
  Rm4sccStrictSecondBest = 65,
  IntelligentMailOptions = 66,
  DropCodablockFLike = 67,
  Code128WholeModuleTolerance = 68,
  DropCodablockALike = 69,
  PeriodAgreementTwoToOne = 70,  // the two module periods may differ 2:1 instead of 3:2
  Code128BackwardCorners = 71,
  GroupOptionA = 72,
  GroupOptionB = 73,
  GroupOptionC = 74,
  GroupOptionD = 75,
  GroupOptionE = 76,
  GroupOptionF = 77,
  GroupOptionG = 78,
  GroupOptionH = 79,
  MicroPdfPreciseCorners = 80,
  GroupOptionI = 82,
  GridScanWideSpacing = 83,
  Code128MinPartialLength = 84,
  Code39MinPartialLength = 85,
  ItfMinPartialLength = 86,
  UpcEanMinPartialLength = 87,
  QrWideFinder = 88,  // the wide ratio table, the full column span and a radial length of 55
  QrEdgeRepair = 89,  // the wide ratio table; the last row and column are repaired
  Group28Level = 93,
  UpcEanCollection = 94,  // 0 off; set by the UPC/EAN reader while it replays what it collected
  Pdf417TextShiftMode = 95,
  ResetVotesEachDecode = 96,
  VoteAge = 97,
  VoteMatchPercent = 98,
  SpeedLevel = 101,
  ImageHeight = 102,
  FullScanPlans = 103,  // the narrow plans around the centre give way to the full ones
  EciTransmission = 104,
  PostalMirror = 105,
  LatticeCorners = 106,       // one bit per symbology: reported corners come from the lattice rows
  LatticeCornersOther = 107,  // the same for further symbologies
  DataMatrixGrowScaleShift = 108,
  Group31OptionB = 109,
  Group31Percent = 110,
  LowContrastThresholds = 111,
  ContrastStretch = 112,
  PrefilteredImage = 113,  // set by the session while the decoders see a pre-filtered copy
  Code39ReaderOptions = 114,
  Code39ReaderOptionsB = 115,
  CodabarReaderOptions = 116,
  FastMode = 117,
  CompositeStrict = 118,
  RowScanEnvelope = 119,
  QrFurtherRows = 120,
  MaxiCodeFurtherRows = 121,
  AztecFurtherRows = 122,
  OcrOptions = 123,
  ScanOptionsBit3 = 124,
  PatternReaders = 125,      // one bit per symbology
  NarrowPatternLists = 126,  // one bit per symbology
  TrackerRunExtraction = 127,
  SubModuleEdges = 128,
  XDashFinders = 129,
  NarrowScanPlans = 130,
  SwathSampler = 132,
  GridInterpolation = 134,
  GridStartColumn = 135,
  GridStartRow = 136,
  GridColumnStep = 137,
  GridRowStep = 138,
  StrictUpcEanColumns = 139,
  ThoroughCode128 = 140,
  HanXinDropFirstByte = 141,
  KeepTruncatedAztec = 142,
  GridScanKeepsCentre = 143,  // the grid scan keeps its narrow plans and centre band under FullScanPlans
};

inline constexpr int kIntgSettingWords = 144;

// A bit of IntgSetting::UndecodableReports.
inline constexpr int kUndecodablePostalBit = 3;

class IntgSettings {
 public:
  int32_t operator[](IntgSetting word) const { return words_[static_cast<size_t>(word)]; }
  int32_t& operator[](IntgSetting word) { return words_[static_cast<size_t>(word)]; }
  bool On(IntgSetting word) const { return (*this)[word] != 0; }
  bool Bit(IntgSetting word, int bit) const { return ((static_cast<uint32_t>((*this)[word]) >> bit) & 1) != 0; }

  // Every word 0, then the engine's own defaults; the instance overwrites them before each decode.
  void SetEngineDefaults();

  // These hold what the other words cannot.
  std::span<uint8_t> prefilterBuffer;  // where the pre-filter program works; the host's
  ByteView prefilterProgram;           // empty: no program
  GridVoteTable* voteTable = nullptr;  // the instance's, kept across decodes

 private:
  std::array<int32_t, kIntgSettingWords> words_{};
};

static_assert(static_cast<int>(IntgSetting::GridScanKeepsCentre) < kIntgSettingWords);

}  // namespace kestro
