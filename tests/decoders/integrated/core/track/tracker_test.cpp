#include "decoders/integrated/core/track/tracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "decoders/integrated/core/math/arrays.h"
#include "decoders/integrated/core/track/code128_tracker.h"
#include "decoders/integrated/core/track/run_extraction.h"
#include "decoders/integrated/core/track/track_line.h"
#include "decoders/integrated/core/track/track_scene.h"
#include "decoders/integrated/core/track/tracker_hooks.h"

namespace kestro {
namespace {

const ZintSymbol kCode128{BARCODE_CODE128, "TRACK-42"};

// The line of character `index` (11 modules each) at `across` pixels from the middle of the bars.
IntgLineF CharacterLine(const BarScene& scene, int index, double across = 0) {
  return {scene.At(11.0 * index, across), scene.At(11.0 * (index + 1), across)};
}

BarScene Code128Scene(double angle = 5) {
  BarScene scene(BarWidths(kCode128), 20, {.moduleSize = 3, .angle = angle});
  scene.Develop();
  return scene;
}

// Records the level of every reading the tracker hands to the reader, and rejects them all.
std::vector<float> levelsSeen;
int RejectAndRecordLevel(IntgScanTracker& t) {
  levelsSeen.push_back(t.level);
  return -1;
}

TEST(Tracker, ReadsACharacterAndMovesTheLineOntoIt) {
  SettingsScope settings;
  BarScene scene = Code128Scene();
  const std::vector<int> values = Code128Values(BarWidths(kCode128));
  for (const int run : {0, 1}) {
    IntgEngineSettings()[IntgSetting::TrackerRunExtraction] = run;
    for (int index = 1; index <= 4; ++index) {
      Code128Tracker reader(scene.ctx);
      // Started half a module off, the line ends up on the character's first and last edge.
      const IntgLineF expected = CharacterLine(scene, index);
      reader.t.line = {scene.At(11.0 * index + 0.5, 0), scene.At(11.0 * (index + 1) + 0.5, 0)};
      EXPECT_EQ(IntgTrackerDecode(reader.t), values[index]) << run << " " << index;
      EXPECT_EQ(reader.t.lastValue, values[index]);
      EXPECT_NEAR(reader.t.line.start.x, expected.start.x, 1.5);
      EXPECT_NEAR(reader.t.line.start.y, expected.start.y, 1.5);
    }
  }
}

// Each way of sampling alone: parallel lines, one line, and a swath along the bars that the line crosses.
TEST(Tracker, EverySamplerReadsTheCharacters) {
  SettingsScope settings;
  BarScene scene = Code128Scene(9);
  const std::vector<int> values = Code128Values(BarWidths(kCode128));
  struct Case {
    int singleLine;
    int swath;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{0, 1}}) {
    IntgEngineSettings()[IntgSetting::TrackerSingleLine] = c.singleLine;
    IntgEngineSettings()[IntgSetting::SwathSampler] = c.swath;
    for (int index = 1; index <= 9; ++index) {
      Code128Tracker reader(scene.ctx);
      reader.t.line = CharacterLine(scene, index);
      EXPECT_EQ(IntgTrackerDecode(reader.t), values[index]) << c.singleLine << c.swath << " " << index;
    }
  }
}

// A swept profile asked for again comes from the last sweep; anything that changes the sweep (the line, the band
// width, the frame) samples anew, and every profile equals the one a fresh decode would sample.
TEST(Tracker, ASweptProfileAskedForAgainIsTheSameProfile) {
  SettingsScope settings;
  IntgEngineSettings()[IntgSetting::SwathSampler] = 1;
  BarScene scene = Code128Scene(9);
  BarScene other(BarWidths(ZintSymbol{BARCODE_CODE128, "OTHER-17"}), 20, {.moduleSize = 3, .angle = 9});
  other.Develop();
  const auto sample = [](IntgDecodeContext& ctx, const IntgLineF& line, int gain) {
    Code128Tracker reader(ctx);
    reader.t.line = line;
    reader.t.gain = gain;
    IntgTrackerSampleProfile(reader.t);
    return std::vector<int32_t>(reader.samples.begin(), reader.samples.begin() + Code128Tracker::kSamples);
  };
  struct Ask {
    int index;
    int gain;
    bool otherFrame;
  };
  // One context for every sweep, as in a decode; the frame is swapped into it.
  IntgDecodeContext work;
  work.params = &scene.request;
  for (const Ask& ask : {Ask{3, 7, false}, Ask{3, 7, false}, Ask{4, 7, false}, Ask{3, 7, false}, Ask{3, 5, false},
                         Ask{3, 5, true}, Ask{3, 5, false}}) {
    BarScene& shown = ask.otherFrame ? other : scene;
    work.image = shown.ctx.image;
    const IntgLineF line = CharacterLine(scene, ask.index);
    const std::vector<int32_t> swept = sample(work, line, ask.gain);
    shown.Reset();
    EXPECT_EQ(swept, sample(shown.ctx, line, ask.gain)) << ask.index << " " << ask.gain << " " << ask.otherFrame;
  }
}

// Fine modules that no threshold level reads: the last resort extracts runs and places the ends itself.
TEST(Tracker, TheLastResortReadsFineModules) {
  SettingsScope settings;
  BarScene scene(BarWidths(kCode128), 40, {.moduleSize = 1.1, .angle = 3});
  scene.Develop();
  const std::vector<int> values = Code128Values(BarWidths(kCode128));
  const std::array<float, 1> hopeless{0.98f};
  int read = 0;
  for (const bool allowed : {false, true}) {
    for (int index = 1; index <= 9; ++index) {
      Code128Tracker reader(scene.ctx);
      reader.t.customLevels = hopeless;
      reader.t.customLevelCount = 1;
      reader.t.lastResortAllowed = allowed;
      reader.t.line = CharacterLine(scene, index);
      const int value = IntgTrackerDecode(reader.t);
      if (!allowed) {
        EXPECT_EQ(value, -1) << index;
      } else {
        EXPECT_TRUE(value == values[index] || value == -1) << index;
        read += value == values[index];
      }
    }
  }
  EXPECT_GE(read, 7);
}

// Searching pairs rather than ends: the window starts at the default first edge of the last level's edges, under
// either setting of run extraction.
TEST(Tracker, ThePairSearchReadsFromTheDefaultFirstEdge) {
  SettingsScope settings;
  BarScene scene = Code128Scene();
  const std::vector<int> values = Code128Values(BarWidths(kCode128));
  for (const int run : {0, 1}) {
    IntgEngineSettings()[IntgSetting::TrackerRunExtraction] = run;
    for (int index = 2; index <= 6; ++index) {
      Code128Tracker reader(scene.ctx);
      reader.t.mode = kIntgTrackNextPair;
      reader.t.endSearch = 0;
      // Without lead samples the profile starts half a module before the character, in the space before it: its
      // first bar begins at edge 1.
      reader.t.leadSamples = 0;
      reader.t.line = {scene.At(11.0 * index - 1.5, 0), scene.At(11.0 * index + 9.5, 0)};
      EXPECT_EQ(IntgTrackerDecode(reader.t), values[index]) << run << " " << index;
      EXPECT_EQ(reader.t.level, 0.65f);
    }
  }
}

TEST(Tracker, TriesItsLevelsInOrder) {
  SettingsScope settings;
  BarScene scene = Code128Scene();
  struct Case {
    int runExtraction;
    std::vector<float> levels;
  };
  // The adaptive level is the middle without a level reference.
  for (const Case& c : {Case{0, {0.5f, 0.35f, 0.65f}}, Case{1, {0.0f, 0.5f, 0.35f, 0.65f}}}) {
    IntgEngineSettings()[IntgSetting::TrackerRunExtraction] = c.runExtraction;
    Code128Tracker reader(scene.ctx);
    reader.t.decode = RejectAndRecordLevel;
    reader.t.line = CharacterLine(scene, 2);
    levelsSeen.clear();
    EXPECT_EQ(IntgTrackerDecode(reader.t), -1);
    EXPECT_EQ(levelsSeen, c.levels) << c.runExtraction;
  }
}

TEST(Tracker, ReversedLinesAreReadBackwardsAndPutBack) {
  SettingsScope settings;
  BarScene scene = Code128Scene(0);
  Code128Tracker reader(scene.ctx);
  const IntgLineF line = CharacterLine(scene, 3);
  reader.t.line = TrackLineReversed(line);
  reader.t.reverse = true;
  reader.t.endSearch = kIntgFindRightEnd;
  EXPECT_EQ(IntgTrackerDecode(reader.t), Code128Values(BarWidths(kCode128))[3]);
  EXPECT_EQ(reader.t.endSearch, kIntgFindLeftEnd);
  EXPECT_GT(reader.t.line.start.x, reader.t.line.end.x);  // its own direction again, on the character's edges

  // A failed read puts the line back too.
  Code128Tracker blank(scene.ctx);
  blank.t.decode = RejectAndRecordLevel;
  blank.t.reverse = true;
  blank.t.line = TrackLineReversed(line);
  EXPECT_EQ(IntgTrackerDecode(blank.t), -1);
  EXPECT_EQ(blank.t.line, TrackLineReversed(line));
}

TEST(Tracker, TooLittleContrastFailsTheRestart) {
  SettingsScope settings;
  Image grey = BlankFrame({.paper = 128});
  IntgDecodeContext ctx;
  ctx.image = IntgWholeImage(grey.Pixels().data(), grey.Width(), grey.Height(), grey.Width());
  IntgAllocProfileScratch(ctx.profileScratch, grey.Width(), grey.Height(), true);
  Code128Tracker reader(ctx);
  reader.t.line = {{300, 240}, {333, 240}};
  EXPECT_FALSE(IntgTrackerStep(reader.t, true));
  EXPECT_EQ(IntgTrackerDecode(reader.t), -1);
}

int keepAskingCalls = 0;
int KeepAskingForRetries(IntgScanTracker& t) {
  ++keepAskingCalls;
  t.retryFlag = 1;
  return -1;
}

TEST(Tracker, AReaderThatNeverGivesUpIsAnsweredABoundedNumberOfTimes) {
  SettingsScope settings;
  BarScene scene = Code128Scene();
  Code128Tracker reader(scene.ctx);
  reader.t.decode = KeepAskingForRetries;
  reader.t.line = CharacterLine(scene, 2);
  EXPECT_EQ(IntgTrackerDecode(reader.t), -1);
  EXPECT_LT(keepAskingCalls, 20);
}

std::vector<int> offsetsSeen;
int RejectAndRecordOffset(IntgScanTracker& t) {
  offsetsSeen.push_back(t.lateralOffset);
  return -1;
}

TEST(Tracker, TheThreeOffsetModeMakesAtMostNineReadings) {
  SettingsScope settings;
  IntgEngineSettings()[IntgSetting::UpcEanCollection] = 3;
  BarScene scene = Code128Scene();
  Code128Tracker reader(scene.ctx);
  reader.t.decode = RejectAndRecordOffset;
  reader.t.line = CharacterLine(scene, 2);
  offsetsSeen.clear();
  EXPECT_EQ(IntgTrackerDecode(reader.t), -1);
  EXPECT_LE(offsetsSeen.size(), 9u);
  ASSERT_GE(offsetsSeen.size(), 3u);
  EXPECT_EQ(std::vector<int>(offsetsSeen.begin(), offsetsSeen.begin() + 3), (std::vector<int>{1, 0, 2}));
  EXPECT_TRUE(reader.t.customLevels.empty());
  EXPECT_EQ(reader.t.lateralOffset, 0);
}

TEST(Tracker, MeasuresTheModulesOfTheCharacterRead) {
  SettingsScope settings;
  BarScene scene = Code128Scene();
  Code128Tracker reader(scene.ctx);
  std::array<int32_t, 8> widths{}, positions{}, marks{};
  reader.t.widthsOut = widths;
  reader.t.modulePositions = positions;
  reader.t.valuesOut = marks;
  const int index = 3;
  reader.t.line = CharacterLine(scene, index);
  const int value = IntgTrackerDecode(reader.t);
  ASSERT_EQ(value, Code128Values(BarWidths(kCode128))[index]);
  const auto& pattern = code128::kPatterns[value];
  ASSERT_EQ(reader.t.lastEdge, reader.t.firstEdge + code128::kCharacterElements);  // its seventh edge
  const int32_t k = IntgTrackerModuleSize(reader.t, 16384);                        // within a quarter module
  ASSERT_GT(k, 0);
  EXPECT_NEAR(k * (reader.t.edges[reader.t.lastEdge] - reader.t.edges[reader.t.firstEdge]) / 65536.0, 11, 0.05);
  for (int i = 0; i + 1 < code128::kCharacterElements; ++i) EXPECT_EQ(widths[i + 1], pattern[i] + pattern[i + 1]) << i;
  IntgTrackerPairModules(reader.t);
  for (int i = 0; i + 1 < code128::kCharacterElements; ++i) EXPECT_EQ(widths[i], pattern[i] + pattern[i + 1]) << i;

  // The expected module positions of the edges realign the line onto them and give the element widths.
  int at = 0;
  for (int i = 0; i <= code128::kCharacterElements; ++i) {
    positions[i] = at;
    if (i < code128::kCharacterElements) at += pattern[i];
  }
  const IntgLineF before = reader.t.line;
  ASSERT_TRUE(IntgTrackerRealign(reader.t));
  EXPECT_NEAR(reader.t.line.start.x, before.start.x, 1.0);
  EXPECT_NEAR(reader.t.line.end.x, before.end.x, 3.0);
  IntgTrackerComputeWidths(reader.t);
  for (int i = 0; i < code128::kCharacterElements; ++i) EXPECT_EQ(marks[i], pattern[i]) << i;
  // One-module elements show the print's full contrast: their extremes set the threshold levels.
  EXPECT_GT(reader.t.thresholdA, reader.t.thresholdB);
  EXPECT_EQ(reader.t.levelReference, (reader.t.thresholdA + reader.t.thresholdB) >> 1);

  reader.t.lastEdge = reader.t.firstEdge;  // no span
  EXPECT_EQ(IntgTrackerModuleSize(reader.t, 0), -1);
}

TEST(Tracker, ProbesTheQuietZoneBeforeALine) {
  SettingsScope settings;
  BarScene scene = Code128Scene(0);
  Code128Tracker reader(scene.ctx);
  reader.t.gain = 7;
  reader.t.fineModules = false;
  // The start character has the quiet zone before it; a data character has a space of a few samples.
  EXPECT_EQ(IntgTrackerSetLine(reader.t, false, 20, 8, CharacterLine(scene, 0)), IntgQuietZone::Long);
  EXPECT_EQ(IntgTrackerSetLine(reader.t, false, 20, 15, CharacterLine(scene, 4)), IntgQuietZone::Short);
  // Read backwards from beyond the stop: the line comes back in its own direction.
  const IntgLineF backwards{scene.At(123, 0), scene.At(112, 0)};
  EXPECT_EQ(IntgTrackerSetLine(reader.t, false, 20, 8, backwards), IntgQuietZone::Long);
  EXPECT_EQ(IntgTrackerSetLine(reader.t, true, 20, 8, TrackLineReversed(backwards)), IntgQuietZone::Long);
  EXPECT_EQ(reader.t.line, TrackLineReversed(backwards));
}

// ---- Run extraction ----

// The character's edges within the profile, in 1/64 sample, without the list's closing entries.
std::vector<int32_t> InnerEdges(const IntgScanTracker& t) {
  std::vector<int32_t> inner;
  for (int i = 0; i < t.edgeCount; ++i) {
    if (t.edges[i] > 64 * 3 && t.edges[i] < 64 * (t.profileLength - 3)) inner.push_back(t.edges[i]);
  }
  return inner;
}

TEST(RunExtraction, FindsTheSameEdgesAsAThresholdOnACleanSymbol) {
  SettingsScope settings;
  BarScene scene = Code128Scene();
  for (int index = 1; index <= 5; ++index) {
    Code128Tracker reader(scene.ctx);
    reader.t.line = CharacterLine(scene, index);
    ASSERT_TRUE(IntgTrackerStep(reader.t, true));
    IntgTrackerThresholdRuns(reader.t, 0.5f);
    IntgArrayShl6(reader.t.edges.data(), reader.t.edgeCount, reader.t.edges.data());
    const std::vector<int32_t> thresholded = InnerEdges(reader.t);
    IntgExtractRunsMerged(reader.t);
    const std::vector<int32_t> extracted = InnerEdges(reader.t);
    ASSERT_EQ(extracted.size(), thresholded.size()) << index;
    // A threshold places an edge on the first sample past it, so it lies up to a sample later than the crossing.
    for (size_t i = 0; i < extracted.size(); ++i) {
      EXPECT_NEAR(extracted[i], thresholded[i] - 32, 48) << index << " " << i;
    }
  }
}

TEST(RunExtraction, KeepsTheElementsOfABlurredSmallEan13) {
  SettingsScope settings;
  const std::vector<double> widths = BarWidths({BARCODE_EANX, "590123412345"});
  BarScene scene(widths, 40, {.moduleSize = 1.5, .blur = 1.0});
  scene.Develop();
  // One line over the left guard and the first two digits: 17 modules, five samples each.
  constexpr int kModules = 17, kLead = 30;
  std::array<int32_t, kModules * 5 + 2 * kLead> samples{};
  std::array<int32_t, samples.size() - 10> profile{};
  std::array<int32_t, samples.size() + 8> edges{}, values{}, amplitudes{};
  IntgScanTracker t;
  t.ctx = &scene.ctx;
  t.line = {scene.At(0, 0), scene.At(kModules, 0)};
  t.stepFraction = 1.0f / (kModules * 5);
  t.moduleFraction = 1.0f / kModules;
  t.leadSamples = kLead;
  t.samples = samples;
  t.sampleCount = samples.size();
  t.profile = profile;
  t.profileLength = profile.size();
  t.samplesPerModule = 5;
  t.rangeStart = kLead - 5;
  t.rangeStride = 1;
  t.rangeCount = kModules * 5;
  t.edges = edges;
  t.edgeValues = values;
  t.amplitudes = amplitudes;
  t.minContrast = 1;
  ASSERT_TRUE(IntgTrackerStep(t, true));
  IntgExtractRunsMerged(t);

  // Every element edge of the line, where the encoder put it.
  std::vector<double> expected;
  double module = 0;
  for (size_t i = 0; module < kModules; ++i) {
    expected.push_back(module);
    module += widths[i];
  }
  std::vector<double> found;
  for (int i = 0; i < t.edgeCount; ++i) {
    const double at = (t.edges[i] / 64.0 - (kLead - 5)) / 5;  // in modules from the line's start
    if (at > -0.5 && at < kModules - 0.5) found.push_back(at);
  }
  ASSERT_EQ(found.size(), expected.size());
  for (size_t i = 0; i < found.size(); ++i) EXPECT_NEAR(found[i], expected[i], 0.4) << i << " of " << found.size();
}

// A square wave of period 10 samples, 20 and 180, over n values.
IntgScanTracker SquareWave(std::vector<int32_t>& samples, std::vector<int32_t>& edges, int n) {
  samples.assign(n + 10, 0);
  for (int i = 0; i < n + 10; ++i) samples[i] = (i / 5) % 2 == 0 ? 180 : 20;
  edges.assign(n + 8, 0);
  IntgScanTracker t;
  t.samples = samples;
  t.profileLength = n;
  t.samplesPerModule = 5;
  t.edges = edges;
  t.moduleMilli = 3000;
  return t;
}

TEST(RunExtraction, TheCurvatureExtractorClosesItsListEvenly) {
  std::vector<int32_t> samples, edges;
  for (const int n : {60, 63, 67}) {
    IntgScanTracker t = SquareWave(samples, edges, n);
    IntgExtractRuns(t);
    ASSERT_GT(t.edgeCount, 4) << n;
    EXPECT_EQ(t.edgeCount % 2, 0) << n;
    const int32_t end = (n - 1) << 6;
    EXPECT_GT(t.edges[t.edgeCount - 1], end) << n;
    for (int i = 1; i < t.edgeCount; ++i) EXPECT_GT(t.edges[i], t.edges[i - 1]) << n;
  }
}

TEST(RunExtraction, TheLevelReferenceMovesTheBand) {
  struct Case {
    int reference;  // of a 0..160 range
    IntgRunParams band;
  };
  std::vector<int32_t> samples, edges;
  for (const Case& c :
       {Case{50, {.level = 5, .upper = 9, .lower = 1}}, Case{10, {.level = 5, .upper = 9, .lower = 0}},
        Case{150, {.level = 11, .upper = 16, .lower = 7}}, Case{0, {.level = 7, .upper = 11, .lower = 3}}}) {
    IntgScanTracker t = SquareWave(samples, edges, 60);
    for (int32_t& s : samples) s = s == 180 ? 160 : 0;
    t.levelReference = c.reference;
    IntgExtractRuns(t);
    EXPECT_EQ(t.runParams.level, c.band.level) << c.reference;
    EXPECT_EQ(t.runParams.upper, c.band.upper) << c.reference;
    EXPECT_EQ(t.runParams.lower, c.band.lower) << c.reference;
  }
}

// A sharp edge rings: the lead-in before the first element lifts (or sinks) a little just before it. That is no
// element of its own: a light lead-in stays light from the first sample, a dark one dark.
TEST(RunExtraction, TheRingingOfASharpFirstEdgeIsNoElement) {
  struct Case {
    int lead, first, ring;  // the lead-in's value, its first sample's and the ringing's
    bool light;
  };
  constexpr int kLead = 30, kN = 80;
  std::vector<int32_t> samples, edges;
  for (const Case& c : {Case{200, 200, 214, true}, Case{200, 199, 214, true}, Case{20, 24, 10, false}}) {
    IntgScanTracker t = SquareWave(samples, edges, kN);
    const int spm = t.samplesPerModule;
    for (int i = 0; i < kN; ++i) {
      const int phase = (i - kLead - 1) / 5 % 2;
      int value = c.lead;
      if (i == 0) value = c.first;
      if (i == kLead) value = c.ring;
      if (i > kLead) value = (phase == 0) == c.light ? 20 : 200;  // the first element is the other colour
      samples[static_cast<size_t>(spm + i)] = value;
    }
    IntgExtractRunsMerged(t);
    ASSERT_GE(t.edgeCount, 4) << c.lead;
    // Edges alternate from a rising one: a light lead-in opens with an edge at the first sample.
    if (c.light) {
      EXPECT_LT(t.edges[0], 64) << c.lead;
      EXPECT_NEAR(t.edges[1], 64 * (kLead + 1), 64) << c.lead;
    } else {
      EXPECT_NEAR(t.edges[0], 64 * (kLead + 1), 64) << c.lead;
    }
  }
}

TEST(RunExtraction, AFlatProfileHasNoEdges) {
  std::vector<int32_t> samples, edges;
  IntgScanTracker t = SquareWave(samples, edges, 60);
  std::fill(samples.begin(), samples.end(), 90);
  t.edgeCount = 7;
  IntgExtractRuns(t);
  EXPECT_EQ(t.edgeCount, 0);
  t.edgeCount = 7;
  IntgExtractRunsMerged(t);
  EXPECT_EQ(t.edgeCount, 0);
  t.levelReference = 90;
  t.edgeCount = 7;
  IntgExtractRuns(t);
  EXPECT_EQ(t.edgeCount, 0);
}

// ---- The hooks' edge operations ----

TEST(EdgeOperations, NearestAndNarrowest) {
  const std::vector<int32_t> e{0, 10, 15, 25, 30};
  EXPECT_EQ(IntgNarrowestPair(e, 5), 3);  // three pairs of 15: the last
  EXPECT_EQ(IntgNearestEvenEdge(e, 5, 14), 2);
  EXPECT_EQ(IntgNearestEvenEdge(e, 5, 7), 0);  // 0 and 15 are 7 and 8 away
  EXPECT_TRUE(IntgHasEdgeNear(e, 5, 27, 4));
  EXPECT_FALSE(IntgHasEdgeNear(e, 5, 27, 3));
}

TEST(EdgeOperations, SnapDrawsAnEdgeByHowFarOffItLies) {
  struct Case {
    int32_t edge;
    int32_t target;
    int32_t snapped;
  };
  for (const Case& c :
       {Case{1000, 1050, 1000}, Case{1000, 1100, 1025}, Case{1000, 1200, 1100}, Case{1000, 1400, 1000}}) {
    std::vector<int32_t> e{0, 500, c.edge, 5000};
    EXPECT_EQ(IntgSnapEdgeToTarget(e, 2, 2, c.target, true), 2);
    EXPECT_EQ(e[2], c.snapped) << c.target;
  }
  // An edge past the target when one before it is wanted: the target goes into the edge before.
  std::vector<int32_t> e{0, 500, 1000, 5000};
  EXPECT_EQ(IntgSnapEdgeToTarget(e, 1, 3, 900, true), 1);
  EXPECT_EQ(e[1], 900);
  EXPECT_EQ(IntgSnapEdgeToTarget(e, 1, 3, 1100, false), 3);
  EXPECT_EQ(e[3], 1100);
}

TEST(EdgeOperations, InsertStaysInsideTheList) {
  std::vector<int32_t> e{0, 640, 1280, 1920};
  EXPECT_EQ(IntgInsertEdgeAt(e, 4, 1000, 1), 1);  // 1280 is far and of the wrong parity: the slot before
  EXPECT_EQ(e[1], 1000);
  EXPECT_EQ(IntgInsertEdgeAt(e, 4, 9000, 0), 3);  // beyond every edge: the last
  EXPECT_EQ(e[3], 9000);
  EXPECT_EQ(IntgInsertEdgeAt(e, 4, -50, 1), 0);  // no slot before the first
  EXPECT_EQ(IntgInsertEdgeAt(e, 0, 10, 0), -1);
}

// A character of 7 edges and 11 modules at 5 samples each: expected from 1600 to 5120 (1/64 sample).
struct HandEdges {
  explicit HandEdges(std::vector<int32_t> list) : edges(std::move(list)) {
    t.edges = edges;
    t.edgeCount = static_cast<int>(edges.size());
    t.leadSamples = 30;
    t.samplesPerModule = 5;
    t.edgesPerChar = 7;
    t.modulesPerChar = 11;
    t.defaultFirstEdge = 1;
    t.stepFraction = 1.0f / 55;
    t.tolerance = 0.1f;
    t.moduleMilli = 3000;
  }
  std::vector<int32_t> edges;
  IntgScanTracker t;
};

TEST(DefaultHook, PlacesTheCharactersEndsWhereTheyAreExpected) {
  struct Case {
    std::vector<int32_t> edges;
    int endSearch;
    int result;
    int first;
    int last;
  };
  const std::vector<int32_t> aligned{0, 1000, 1300, 1620, 2300, 2900, 3300, 4000, 4500, 5100, 6000, 6400};
  const Case cases[] = {
      {aligned, kIntgFindLeftEnd | kIntgFindRightEnd, kIntgHookAccepted, 3, 9},
      {aligned, kIntgFindLeftEnd, kIntgHookAccepted, 3, 9},
      {aligned, kIntgFindRightEnd, kIntgHookAccepted, 3, 9},
      {aligned, 0, kIntgHookSpanOff, 1, 7},  // the default first edge, whose span is short
      {{0, 1000, 1300, 1620, 1800, 1900, 2300, 2900, 3300, 4000, 4500, 5100, 6000, 6400},
       kIntgFindLeftEnd | kIntgFindRightEnd,
       kIntgHookEndsNotPlaced,
       -1,
       -1},  // a bar too many: 8 edges apart
      {{0, 1000, 1300, 1620, 2300, 2900, 3300, 4000, 4500, 5600, 6000, 6400},
       kIntgFindLeftEnd | kIntgFindRightEnd,
       kIntgHookEndsNotPlaced,
       -1,
       -1},  // no edge within a module of the expected end
      {{0, 1620, 2300}, kIntgFindLeftEnd, kIntgHookTooFewEdges, -1, -1},
  };
  for (const Case& c : cases) {
    HandEdges h(c.edges);
    h.t.endSearch = c.endSearch;
    EXPECT_EQ(IntgTrackerDefaultHook(h.t), c.result) << c.endSearch;
    if (c.result == kIntgHookAccepted || c.result == kIntgHookSpanOff) {
      EXPECT_EQ(h.t.firstEdge, c.first) << c.endSearch;
      EXPECT_EQ(h.t.lastEdge, c.last) << c.endSearch;
    }
  }
}

TEST(DefaultHook, TheFineModuleHookSnapsAndInsertsEnds) {
  // Both ends near where they are expected.
  HandEdges both({0, 1650, 2000, 2300, 2900, 3300, 4000, 5100, 6000});
  both.t.endSearch = kIntgFindLeftEnd | kIntgFindRightEnd;
  EXPECT_EQ(IntgTrackerFindEnds(both.t), kIntgHookAccepted);
  EXPECT_EQ(both.t.firstEdge, 1);
  EXPECT_EQ(both.t.lastEdge, 7);

  // The far end a little off: drawn a quarter of the way towards a character's width from the first.
  HandEdges near({0, 1650, 2000, 2300, 2900, 3300, 4000, 5100, 6000});
  near.t.endSearch = kIntgFindLeftEnd;
  EXPECT_EQ(IntgTrackerFindEnds(near.t), kIntgHookAccepted);
  EXPECT_EQ(near.t.lastEdge, 7);
  EXPECT_EQ(near.edges[7], (3 * 5100 + 1650 + 3520) >> 2);

  // No edge near the expected start: one is put there, and the last is written a character's width on.
  HandEdges missing({0, 2000, 2300, 2900, 3300, 4000, 5100, 5500, 6000});
  missing.t.endSearch = kIntgFindLeftEnd;
  EXPECT_EQ(IntgTrackerFindEnds(missing.t), kIntgHookAccepted);
  EXPECT_EQ(missing.t.firstEdge, 1);
  EXPECT_EQ(missing.edges[1], 1600);
  EXPECT_EQ(missing.t.lastEdge, 7);
  EXPECT_EQ(missing.edges[7], 1600 + 3520);
}

TEST(Arbitration, ReadingsAreWeighedByOffsetThenByLevel) {
  const auto line = [](float x) { return IntgLineF{{x, 0}, {x + 10, 0}}; };
  std::array<IntgLineF, 9> lines{};
  for (int i = 0; i < 9; ++i) lines[i] = line(static_cast<float>(i));
  struct Case {
    std::array<int, 9> results;
    bool decided;
    int value;
    int reading;  // whose line is taken
    int cursor;
  };
  constexpr int P = kIntgReadingPending;
  const Case cases[] = {{{7, P, P, P, P, P, P, P, P}, true, 7, 0, 0},    // the first level at the middle offset
                        {{-1, P, P, P, P, P, P, P, P}, false, 0, 0, 1},  // the other two levels are needed
                        {{-1, 5, 6, 4, P, P, P, P, P}, false, 0, 0, 1},  // level 3 at that offset still missing
                        {{-1, 5, 6, 4, 8, 9, 4, P, P}, true, 4, 3, 0},   // levels 2 and 3 agree
                        {{-1, 5, 6, 4, 8, 9, -1, P, P}, true, 4, 3, 0},  // only one of them is valid
                        {{-1, 5, 6, 4, 8, 9, 3, P, P}, true, 5, 1, 0},   // they disagree: the next offset's first level
                        {{-1, -1, -1, -1, -1, -1, -1, -1, -1}, true, -1, -1, 0}};
  for (const Case& c : cases) {
    IntgScanTracker t;
    int cursor = 0;
    EXPECT_EQ(IntgTrackerArbitrate(t, c.results, lines, cursor), c.decided);
    if (!c.decided) {
      EXPECT_EQ(cursor, c.cursor);
      continue;
    }
    EXPECT_EQ(t.lastValue, c.value);
    if (c.reading >= 0) {
      EXPECT_EQ(t.line, lines[c.reading]);
    }
  }
}

}  // namespace
}  // namespace kestro
