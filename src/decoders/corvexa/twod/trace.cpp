#include "decoders/corvexa/twod/trace.h"

#include <cmath>

#include "decoders/corvexa/geometry/walkers.h"

namespace kestro {
namespace {

constexpr int kMinSteps = 21;
constexpr int kMaxSteps = 2000;
constexpr int kBorder = 3;  // pixels

constexpr int BinOf(int direction) { return CvxTurnBetween(0, direction); }

void Include(Rect& box, CvxPoint p) {
  box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x), std::max(box.bottom, p.y)};
}

// The last ten steps. Their directions, in quarter turns, add up to the local direction in fortieths of a turn.
class Window {
 public:
  static constexpr int kSteps = kCvxQuarterTurn;

  void Add(CvxPoint at, int direction) {
    previous_ = newest_;
    newest_ = at;
    sum_ += direction - directions_[next_];
    directions_[next_] = direction;
    points_[next_] = at;
    if (++next_ == kSteps) next_ = 0;
  }

  int Direction() const { return sum_; }  // not reduced: one turn later it differs by 40
  CvxPoint Newest() const { return newest_; }
  CvxPoint Previous() const { return previous_; }
  CvxPoint Oldest() const { return points_[next_]; }

 private:
  std::array<int, kSteps> directions_{};
  std::array<CvxPoint, kSteps> points_{};
  CvxPoint newest_;
  CvxPoint previous_;
  int next_ = 0;
  int sum_ = 0;
};

// Whether an outline has so far kept turning one way, apart from wobble.
class Convexity {
 public:
  explicit Convexity(int direction) : lowest_(direction), highest_(direction) {}

  bool HoldsAt(int direction) {
    constexpr int kWobble = 6;
    lowest_ = std::min(lowest_, direction);
    highest_ = std::max(highest_, direction);
    turnedRight_ |= direction > lowest_ + kWobble;
    turnedLeft_ |= direction < highest_ - kWobble;
    return !(turnedLeft_ && turnedRight_);
  }

 private:
  int lowest_;
  int highest_;
  bool turnedLeft_ = false;
  bool turnedRight_ = false;
};

// A stretch of the outline in one direction.
struct Run {
  CvxPoint start;
  CvxPoint end;
  int direction = 0;
};

// Per direction, where a trace first ran that way, and where it did so again a turn later.
struct Runs {
  std::array<std::optional<Run>, kCvxFullTurn> first;
  std::array<std::optional<Run>, kCvxFullTurn> later;

  void Extend(const Window& window, int bin) {
    auto& runs = !first[bin] || first[bin]->direction == window.Direction() ? first : later;
    if (!runs[bin]) runs[bin] = Run{.start = window.Oldest(), .direction = window.Direction()};
    runs[bin]->end = window.Newest();
    // A straight edge flickers between neighbouring directions.
    for (const int neighbour : {BinOf(bin - 1), BinOf(bin + 1)}) {
      if (runs[neighbour] && runs[neighbour]->end == window.Previous()) runs[neighbour]->end = window.Newest();
    }
  }
};

struct Survey {
  std::array<int, kCvxFullTurn> histogram{};
  Runs forwards;
  Runs backwards;
  int steps = 0;

  void Record(const Window& window, Runs& runs) {
    const int bin = BinOf(window.Direction());
    ++histogram[bin];
    ++steps;
    runs.Extend(window, bin);
  }
};

class Tracer {
 public:
  Tracer(CorvexaContext& ctx, CvxPoint seed, bool markVisited)
      : ctx_(ctx), markVisited_(markVisited), box_{seed.x, seed.y, seed.x, seed.y} {}

  // Answers by how many quarter turns the outline turned, if it closed.
  std::optional<int> Follow(CvxContour contour, cvx_follower::Sense sense) {
    const Rect inside{kBorder, kBorder, ctx_.View().width - 1 - kBorder, ctx_.View().height - 1 - kBorder};
    Runs& runs = sense == cvx_follower::kForwards ? survey.forwards : survey.backwards;
    Window window;
    const auto advance = [&] {
      Turn(cvx_follower::OnBits(ctx_), contour, sense);
      window.Add(contour.at, contour.direction);
    };
    for (int i = 0; i < Window::kSteps; ++i) advance();

    const CvxContour start = contour;
    Convexity convexity(window.Direction());
    while (survey.steps < kMaxSteps) {
      advance();
      if (!inside.Contains(contour.at)) break;
      if (markVisited_) ctx_.bits.visited.Set(contour.at.x, contour.at.y);
      Include(box_, contour.at);
      survey.Record(window, runs);
      if (!convexity.HoldsAt(window.Direction())) break;
      if (contour.IsBackAt(start)) return (contour.direction - start.direction) * sense;
    }
    return std::nullopt;
  }

  // Starts so far ahead that both traces begin with the same window.
  void FollowBackwards(CvxContour contour) {
    for (int i = 0; i <= Window::kSteps; ++i) CvxTraceTurn(ctx_, contour);
    CvxTraceStep(ctx_, contour);
    Follow(contour, cvx_follower::kBackwards);
  }

  // The window is too long for the sides of a small outline, so that is measured again in quarter pixels.
  void FollowFinely(CvxCrossing seed) {
    constexpr int kBits = 2;
    const CvxFrameGuard guard(ctx_.frame);
    ctx_.frame.fractionBits = kBits;
    auto contour = StartBetween(seed.ground << kBits, seed.ink << kBits);
    if (!contour) return;

    const int maxSteps = 5 * survey.steps;
    survey = {};
    Window window;
    const CvxPixelClassifier<kBits> classOf(ctx_);
    const auto isGround = [&](CvxPoint p) { return classOf(p) == 0; };
    const auto advance = [&] {
      cvx_follower::Turn(isGround, *contour, cvx_follower::kForwards);
      window.Add(CvxPointDivRound(contour->at, 1 << kBits), contour->direction);
    };
    for (int i = 0; i < Window::kSteps; ++i) advance();
    const CvxContour start = *contour;
    do {
      advance();
      survey.Record(window, survey.forwards);
    } while (!contour->IsBackAt(start) && survey.steps < maxSteps);
  }

  const Rect& Box() const { return box_; }

  Survey survey;

 private:
  std::optional<CvxContour> StartBetween(CvxPoint ground, CvxPoint ink) const {
    if (CvxPixelClass(ctx_, ground) != 0 || CvxPixelClass(ctx_, ink) == 0) return std::nullopt;
    CvxLineWalker walker = CvxWalkInit(ground, ink);
    for (CvxWalkStep(walker); CvxPixelClass(ctx_, walker.at) == 0; CvxWalkStep(walker)) ground = walker.at;
    return CvxContourStart(ctx_, ground, walker.at);
  }

  CorvexaContext& ctx_;
  bool markVisited_;
  Rect box_;
};

// The directions in which the outline runs for long.
StaticVector<int, CvxSides::capacity()> FindPeaks(const Survey& survey) {
  // A diagonal takes more steps than a line of the same length along an axis.
  constexpr std::array<int, kCvxQuarterTurn> kLengthPerStep{50, 45, 41, 38, 36, 35, 36, 38, 41, 45};
  const auto length = [&](int bin) {
    return survey.histogram[BinOf(bin)] * kLengthPerStep[BinOf(bin) % kCvxQuarterTurn];
  };
  std::array<int, kCvxFullTurn> smooth;
  for (int bin = 0; bin < kCvxFullTurn; ++bin) smooth[bin] = length(bin - 1) + 2 * length(bin) + length(bin + 1);

  StaticVector<int, CvxSides::capacity()> peaks;
  for (int bin = 0; bin < kCvxFullTurn; ++bin) {
    const int height = smooth[bin];
    const auto around = [&](int distance) {
      return std::max(smooth[BinOf(bin - distance)], smooth[BinOf(bin + distance)]);
    };
    if (height > survey.steps / 8 && height >= smooth[BinOf(bin - 1)] && height > smooth[BinOf(bin + 1)] &&
        height > around(2) * 9 / 8 && height > around(3) * 3 / 2 && height > around(4) * 2) {
      peaks.Push(bin);
    }
  }
  return peaks;
}

// A side that the start of the trace cut in two begins in the later run.
Run ClosedRun(const Runs& runs, int bin) {
  if (!runs.first[bin]) return {};
  return {runs.later[bin].value_or(*runs.first[bin]).start, runs.first[bin]->end};
}

Run LongestOpenRun(const Survey& survey, int bin) {
  const std::optional<Run>& ahead = survey.forwards.first[bin];
  const std::optional<Run>& behind = survey.backwards.first[bin];
  Run longest;
  const auto consider = [&](const Run& run) {
    if (CvxDistL1(run.start, run.end) > CvxDistL1(longest.start, longest.end)) longest = run;
  };
  consider(ahead.value_or(Run{}));
  consider(survey.forwards.later[bin].value_or(Run{}));
  if (behind) consider({behind->end, behind->start});
  // Each trace has seen only its own half of the side on which the seed lies: then both runs begin at the seed. A run
  // of the same direction that one trace found further on is another stretch of the outline.
  const auto beginTogether = [](const Run& a, const Run& b) {
    return CvxDistL1(a.start, b.start) <= 2 * Window::kSteps;
  };
  if (ahead && behind && ahead->direction == behind->direction && beginTogether(*ahead, *behind)) {
    consider({behind->end, ahead->end});
  }
  return longest;
}

// The mean of eight points an eighth of a turn apart.
std::optional<CvxPoint> CircleCentre(const Runs& runs) {
  constexpr int kPoints = 8;
  constexpr int kSpacing = kCvxFullTurn / kPoints;
  for (int firstBin = 0; firstBin < kSpacing; ++firstBin) {
    CvxPoint sum;
    int found = 0;
    for (int bin = firstBin; bin < kCvxFullTurn && runs.first[bin]; bin += kSpacing, ++found) {
      sum += runs.first[bin]->start;
    }
    if (found == kPoints) return sum / kPoints;
  }
  return std::nullopt;
}

bool FindSides(const Survey& survey, CvxTracedOutline& outline) {
  for (const int bin : FindPeaks(survey)) {
    const Run run = outline.Closed() ? ClosedRun(survey.forwards, bin) : LongestOpenRun(survey, bin);
    if (run.start == run.end) return false;
    outline.sides.Push({.length = static_cast<int>(std::sqrt(CvxDistSq(run.start, run.end))),
                        .angle = CvxPseudoAngle(run.start, run.end, kCvxQuarterTurn),
                        .start = run.start,
                        .end = run.end});
  }
  if (outline.Closed() && outline.sides.empty()) outline.circleCentre = CircleCentre(survey.forwards);
  return true;
}

}  // namespace

std::optional<CvxTracedOutline> CvxTraceOutline(CorvexaContext& ctx, CvxCrossing seed, bool markVisited) {
  constexpr int kMinFineSteps = 20;
  constexpr int kMaxFineSteps = 96;
  const auto start = CvxTraceStart(ctx, seed.ground, seed.ink);
  if (!start) return std::nullopt;
  if (markVisited) ctx.bits.visited.Set(seed.ground.x, seed.ground.y);

  CvxTracedOutline outline;
  Tracer tracer(ctx, seed.ground, markVisited);
  if (const auto turning = tracer.Follow(*start, cvx_follower::kForwards)) {
    outline.shape = *turning == CvxContour::kAroundInk ? CvxTracedOutline::Shape::Blot : CvxTracedOutline::Shape::Hole;
    if (tracer.survey.steps >= kMinFineSteps && tracer.survey.steps <= kMaxFineSteps) tracer.FollowFinely(seed);
  } else {
    tracer.FollowBackwards(*start);
  }

  outline.steps = tracer.survey.steps;
  outline.box = tracer.Box();
  outline.measured = outline.steps >= kMinSteps && outline.steps < kMaxSteps;
  if (outline.measured && !FindSides(tracer.survey, outline)) return std::nullopt;
  return outline;
}

std::optional<Rect> CvxTraceBlot(CorvexaContext& ctx, CvxCrossing seed, int maxSteps) {
  auto contour = CvxTraceStart(ctx, seed.ground, seed.ink);
  if (!contour) return std::nullopt;
  Window window;
  const auto advance = [&] {
    CvxTraceTurn(ctx, *contour);
    window.Add(contour->at, contour->direction);
  };
  for (int i = 0; i < Window::kSteps; ++i) advance();

  const CvxContour start = *contour;
  const int turnedLikeHole = window.Direction() + kCvxHalfTurn;
  Rect box{start.at.x, start.at.y, start.at.x, start.at.y};
  for (int steps = 1; steps < maxSteps && window.Direction() < turnedLikeHole; ++steps) {
    advance();
    Include(box, contour->at);
    if (!contour->IsBackAt(start)) continue;
    if (contour->direction - start.direction == CvxContour::kAroundInk) return box;
    break;
  }
  return std::nullopt;
}

}  // namespace kestro
