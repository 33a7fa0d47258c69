/*
 * Looks for rows of evenly spaced bars and offers them to the postal decoder. Each pass takes one
 * of four bar pitches, probes a square at the centre of the frame column by column for oscillating
 * grey, and pairs short stretches of neighbouring columns into scored candidates. It then turns
 * that scale's steps by 45 degrees for its next turn and examines the best new candidates,
 * measuring their period with a Fourier transform. The candidate table lives in the module across
 * passes, so init must reset it for each decode.
 */
#include "decoders/integrated/core/locate/texture.h"

#include <algorithm>
#include <cmath>

#include "base/static_vector.h"
#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/math/fft.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/entries.h"

namespace kestro {
namespace {

// Four scales times four orientations: 0, 45, 90 and 135 degrees cover the half circle, after
// which directions repeat.
constexpr int kPasses = 16;
constexpr int kScales = 4;
// Bar pitches, pixels: each the one before times 1.2574.
constexpr std::array<float, kScales> kPitches{4.4854f, 5.6399f, 7.0917f, 8.9171f};
constexpr int kProbeSamples = 16;  // a quarter pitch apart
constexpr int32_t kLeastColumns = 2;
// A probe's energy is at most 12 * 31 * 31 = 11532, so this asks for a little over a fifth of
// that.
constexpr int32_t kProbeOn = 2500;
constexpr int32_t kClamp = 31;
constexpr int kLongestStretch = 6;  // probes: longer stretches of oscillation are not bars
// In doubled probe units, like the stretch centres: a difference of up to 50 means up to 25 probes
// apart.
constexpr int32_t kStretchPairing = 51;
constexpr int kMostStretches = 1000;
constexpr int kCandidates = 100;
// The score of an empty slot; a pair must beat it to enter the table.
constexpr int32_t kUnscored = 2000;
constexpr int kExaminedPerPass = 8;
constexpr int kLineSamples = 64;
constexpr int kFftLog2 = 5;  // 64 real samples as 32 complex pairs
// 64 samples at 0.2 pitch span 12.8 pitches, so bins 8 to 19 stand for periods from 1.6 down to
// about 0.67 pitch.
constexpr int kFirstBin = 8;
constexpr int kLastBin = 19;
constexpr float kSpacingPerBin = 3.008f;
constexpr float kLineStepPerPitch = 819.2f;  // 0.2 pitch, 20.12
constexpr double kHalfRoot2 = 0.707106781;
constexpr int32_t kNoLowerEdge = 50000;

struct Scale {
  int32_t size = 0;  // pixels: the side of the probed square
  float pitch = 0;
  int32_t probeCount = 0;
  int32_t columnCount = 0;
  IntgPoint probeStep;
  IntgPoint columnStep;
  IntgPoint extent;
  IntgPoint sampleStep;  // a quarter pitch across the bars
};

struct Candidate {
  int32_t score = kUnscored;
  bool examined = false;
  IntgPoint p;  // the two stretch centres
  IntgPoint q;
  // The probe's quarter-pitch step at first; Examine replaces it with the step along the line from
  // p to q.
  IntgPoint direction;
  float pitch = 0;
};

struct TextureModule {
  ImageDescriptor image;
  std::array<Scale, kScales> scales{};
  std::array<Candidate, kCandidates> candidates{};
  int pass = 0;
  IntgPostalCandidate postal;
  std::array<StaticVector<int32_t, kMostStretches>, 2> stretches;  // this column's and the one before
};

TextureModule module;

IntgPoint Add(IntgPoint a, IntgPoint b) { return IntgPointAdd(a, b); }
IntgPoint Sub(IntgPoint a, IntgPoint b) { return IntgPointSub(a, b); }
IntgPoint Scaled(int32_t k, IntgPoint p) { return IntgPointScale(k, p); }
IntgPoint Half(IntgPoint p) { return IntgPointShr(1, p); }
Point Pixels(IntgPoint p) { return {p.x >> kIntgFixedBits, p.y >> kIntgFixedBits}; }

// Turns without changing the length, up to truncation: {4096, 0} becomes {2896, -2896}.
void Rotate45(IntgPoint& v) {
  const double a = v.x;
  const double b = v.y;
  v = {SaturatingTrunc((a + b) * kHalfRoot2), SaturatingTrunc((b - a) * kHalfRoot2)};
}

Scale MakeScale(const ImageDescriptor& image, float pitch) {
  Scale s;
  s.size = (std::min(image.width, image.height) * 9) >> 5;
  s.pitch = pitch;
  const auto size = static_cast<float>(s.size);
  // On a 480-line frame the square is 135 pixels wide, and the finest pitch gets 40 probes down
  // each of 2 columns.
  s.probeCount = SaturatingTrunc(size / (0.75f * pitch) + 0.75f);
  s.columnCount = SaturatingTrunc(size / (16 * pitch) + 0.75f);
  // Candidates pair the stretches of neighbouring columns, so a scale with one column finds nothing: on a 480-line
  // frame that would leave the two coarser pitches dead, though the square holds two of their probe lines apart.
  if (s.columnCount < kLeastColumns && size >= kLeastColumns * kProbeSamples * pitch / 4) s.columnCount = kLeastColumns;
  // With a single probe the divisor would be 0, so the step stays zero.
  if (s.probeCount >= 2) {
    s.probeStep = {0, SaturatingTrunc(size / static_cast<float>(s.probeCount - 1) * kIntgFixedOne)};
  }
  if (s.columnCount >= 2) {
    // A probe is 16 quarter pitches, or 4 pitches, wide; taking that off keeps the last column's
    // probes within the square.
    s.columnStep = {SaturatingTrunc((size - 4 * pitch) / static_cast<float>(s.columnCount - 1) * kIntgFixedOne), 0};
  }
  s.extent = {WrapMul(s.columnCount - 1, s.columnStep.x), WrapMul(s.probeCount - 1, s.probeStep.y)};
  s.sampleStep = {SaturatingTrunc(pitch * kIntgFixedOne) >> 2, 0};
  return s;
}

int32_t Probe(IntgPoint at, IntgPoint step) {
  std::array<int32_t, kProbeSamples> s{};
  IntgSampleLineNearest(module.image, at, step, s);
  return IntgOscillationEnergy(s);
}

void Insert(const Candidate& c) {
  auto& table = module.candidates;
  // Keeps the table sorted from best to worst, on which Scan's test of the last entry and
  // ExamineBest's early stop both rely. A newcomer goes ahead of equal scores.
  const auto at = std::ranges::find_if(table, [&](const Candidate& e) { return e.score <= c.score; });
  if (at == table.end()) return;
  std::move_backward(at, table.end() - 1, table.end());
  *at = c;
}

// Stretches of fewer than six oscillating probes down the column, as twice their centre.
void FindStretches(const Scale& s, IntgPoint& position, StaticVector<int32_t, kMostStretches>& out) {
  // Probes 4 to 6 on and 7 off push 4 + 7 - 1 = 10, twice the centre 5; doubling keeps half-probe
  // centres exact.
  out.Clear();
  bool on = false;
  int32_t start = 0;
  for (int32_t i = 0; i < s.probeCount; ++i) {
    const bool now = Probe(position, s.sampleStep) > kProbeOn;
    if (now && !on) start = i;
    if (!now && on && i - start < kLongestStretch) out.Push(start + i - 1);
    on = now;
    position = Add(position, s.probeStep);
  }
  if (on && s.probeCount - start < kLongestStretch) out.Push(start + s.probeCount - 1);
  // Back to the top of the column, from where the caller steps to the next one.
  position = Sub(position, Scaled(s.probeCount, s.probeStep));
}

void Scan(const Scale& s) {
  const IntgPoint centre{module.image.centreX * kIntgFixedOne, module.image.centreY * kIntgFixedOne};
  IntgPoint position = Sub(centre, Half(s.extent));
  if (s.probeCount < 0 || s.columnCount < 0) return;
  // Column 0 must find no previous stretches, or it would pair with those left by another scan.
  for (auto& list : module.stretches) list.Clear();
  for (int32_t c = 0; c < s.columnCount; ++c) {
    auto& current = module.stretches[static_cast<size_t>(c % 2)];
    const auto& previous = module.stretches[static_cast<size_t>(1 - c % 2)];
    FindStretches(s, position, current);
    for (const int32_t a : current) {
      for (const int32_t b : previous) {
        if (std::abs(a - b) >= kStretchPairing) continue;
        const IntgPoint p = Add(position, Half(Scaled(a, s.probeStep)));
        // b was measured one column earlier, hence the step back.
        const IntgPoint q = Sub(Add(position, Half(Scaled(b, s.probeStep))), s.columnStep);
        // The score comes from a probe half way between the two stretches, so the bars must also
        // show there and not just at both ends.
        const int32_t e = Probe(Half(Add(p, q)), s.sampleStep);
        if (e > module.candidates.back().score) Insert({e, false, p, q, s.sampleStep, s.pitch});
      }
    }
    position = Add(position, s.columnStep);
  }
}

// The strongest period of 64 samples along the candidate, among the bins of the expected bar pitches.
int StrongestBin(std::array<int32_t, kLineSamples>& samples) {
  // Works in place: the samples are replaced by the spectrum, with bin k in entries 2k and 2k + 1.
  IntgRealFft(samples, kFftLog2, IntgFftDirection::Forward);
  int best = kFirstBin;
  int64_t bestPower = -1;
  for (int k = kFirstBin; k <= kLastBin; ++k) {
    // Squared in 64 bits, as the squares could overflow 32.
    const int64_t re = samples[static_cast<size_t>(2 * k)];
    const int64_t im = samples[static_cast<size_t>(2 * k + 1)];
    const int64_t power = re * re + im * im;
    if (power > bestPower) best = k, bestPower = power;
  }
  return best;
}

void Examine(IntgDecodeContext& ctx, Candidate& c) {
  // p and q are where probes begin, so half a probe is added to reach the middle of the texture.
  const IntgPoint middle = Add(Half(Add(c.p, c.q)), Scaled(kProbeSamples / 2, c.direction));
  const Point at = Pixels(middle);
  ctx.segment = {at, at};
  if (IntgLineHitsFoundRegion(ctx, false)) return;
  const IntgPoint across = Sub(c.q, c.p);
  const double length = std::hypot(static_cast<double>(across.x), static_cast<double>(across.y));
  // Coinciding centres give no direction and would divide by zero below.
  if (length == 0) return;
  // Gives the line from p to q a step of 0.2 pitch whatever their distance: at pitch 5.6399 that
  // is about 1.13 pixels, and 64 samples cover about 72.
  const double k = static_cast<double>(c.pitch * kLineStepPerPitch) / length;
  c.direction = {SaturatingTrunc(across.x * k), SaturatingTrunc(across.y * k)};
  const IntgPoint start = Sub(middle, Scaled(kLineSamples / 2, c.direction));
  const IntgPoint end = Add(start, Scaled(kLineSamples, c.direction));

  std::array<int32_t, kLineSamples> samples{};
  IntgSampleLine(ctx.image, start, c.direction, samples);
  const int bin = StrongestBin(samples);
  module.postal.decodeContext = &ctx;
  module.postal.start = Pixels(start);
  module.postal.end = Pixels(end);
  // A higher bin means a shorter period and so a finer spacing: pitch 4.4854 gives about 1.69 at
  // bin 8 and 0.71 at bin 19.
  module.postal.sampleSpacing = c.pitch * kSpacingPerBin / static_cast<float>(bin);
  module.postal.squarePixels = true;
  if (const auto decode = IntgEntries().decodePostal) decode(module.postal);
}

void ExamineBest(IntgDecodeContext& ctx) {
  int taken = 0;
  for (Candidate& c : module.candidates) {
    // Candidates beyond the eighth stay in the table and may get their turn in a later pass.
    if (taken == kExaminedPerPass) break;
    if (c.examined) continue;
    if (c.score <= kUnscored) break;
    c.examined = true;
    ++taken;
    Examine(ctx, c);
  }
}

}  // namespace

const SubEngineTable kIntgPeriodicTextureSubEngine{IntgPeriodicTextureInit, IntgPeriodicTextureRun,
                                                   IntgPeriodicTextureDestroy};

// Compares each sample with those half a pitch to either side. A peak or trough gives a positive
// product, a ramp a negative one: a steady rise of 10 per sample sums to 12 * -400 = -4800. The
// clamp stops a single strong edge from outweighing the rest.
int32_t IntgOscillationEnergy(const std::array<int32_t, 16>& s) {
  const auto clamp = [](int32_t d) { return std::clamp(d, -kClamp, kClamp); };
  int32_t sum = 0;
  for (int i = 2; i <= 13; ++i) sum += clamp(s[i] - s[i - 2]) * clamp(s[i] - s[i + 2]);
  return sum;
}

void IntgPostalRegion(IntgDecodeContext& ctx) {
  const IntgSettings& settings = IntgEngineSettings();
  // Scales are in thousandths: a setting of 250 with a scale of 640 gives 160.
  const auto scaled = [&](IntgSetting word, IntgSetting scale) { return settings[word] * settings[scale] / 1000; };
  const int32_t x0 = scaled(IntgSetting::PostalRegionLeft, IntgSetting::PostalRegionWidthScale);
  const int32_t y0 = scaled(IntgSetting::PostalRegionTop, IntgSetting::PostalRegionHeightScale);
  // Without a width setting the region runs to the right edge of the image.
  const int32_t x1 = settings.On(IntgSetting::PostalRegionWidth)
                         ? x0 + scaled(IntgSetting::PostalRegionWidth, IntgSetting::PostalRegionWidthScale)
                         : ctx.image.width;
  const int32_t y1 = settings.On(IntgSetting::PostalRegionHeight)
                         ? y0 + scaled(IntgSetting::PostalRegionHeight, IntgSetting::PostalRegionHeightScale)
                         : y0 + kNoLowerEdge;
  ctx.postal.reference = {{Point{x0, y0}, Point{x1, y0}, Point{x0, y1}, Point{x1, y1}}};
  ctx.postal.bestScore = kIntgPostalScoreFloor;
}

bool IntgPeriodicTextureInit(IntgDecodeParams&) {
  module.candidates.fill({});
  module.pass = 0;
  module.image = IntgGetImageDescriptor();
  // Rebuilt for every decode, because the runs rotate the steps in place.
  for (int k = 0; k < kScales; ++k) module.scales[static_cast<size_t>(k)] = MakeScale(module.image, kPitches[k]);
  return true;
}

bool IntgPeriodicTextureRun(IntgDecodeContext& ctx) {
  if (module.pass >= kPasses) return false;
  if (module.pass == 0) {
    module.postal.decodeContext = &ctx;
    if (IntgEngineSettings().Bit(IntgSetting::UndecodableReports, kUndecodablePostalBit)) {
      IntgPostalRegion(ctx);
    }
  }
  module.image = ctx.image;
  Scale& s = module.scales[static_cast<size_t>(module.pass % kScales)];
  Scan(s);
  // Done after the scan, so passes 0 to 3 run unrotated, 4 to 7 at 45 degrees, and so on.
  for (IntgPoint* v : {&s.probeStep, &s.columnStep, &s.extent, &s.sampleStep}) Rotate45(*v);
  ExamineBest(ctx);
  ++module.pass;
  return true;
}

// The module's own tables have a fixed size, and init resets what the next decode depends on.
void IntgPeriodicTextureDestroy(IntgDecodeParams&) {}

}  // namespace kestro
