// The USPS Intelligent Mail barcode: 65 bars whose ascenders and descenders are the 130 bits of ten 13-bit
// characters. Every extender is measured as a soft value; each character then has a list of candidate patterns, best
// first, and a best-first search over combinations of candidates looks for the first that passes the frame check
// sequence. The tables, the bar-to-character mapping, the codeword conversion and the check sequence are the
// standard's.
#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <string>

#include "decoders/integrated/core/matrix/lattice_map.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/session/settings.h"
#include "decoders/integrated/postal/postal_decoders.h"
#include "decoders/integrated/postal/report.h"
#include "decoders/integrated/postal/wide_number.h"

namespace kestro {
namespace {

constexpr int kBars = 65;
constexpr int kCharacters = 10;
constexpr int kBits = 13;
constexpr int kSoftValues = 2 * kBars;

// --- The standard's tables ------------------------------------------------------------------------------------------

constexpr int kFiveOfThirteen = 1287;
constexpr int kTwoOfThirteen = 78;
constexpr int kCodes = kFiveOfThirteen + kTwoOfThirteen;  // 1365; their complements follow
constexpr int kPatterns = 2 * kCodes;
constexpr int32_t kNoCharacter = -1;

// Which character bit each bar's descender and ascender carries.
struct BarBits {
  int8_t descenderCharacter, descenderBit, ascenderCharacter, ascenderBit;
};
constexpr std::array<BarBits, kBars> kBarMap{{
    {7, 2, 4, 3},  {1, 10, 0, 0}, {9, 12, 2, 8}, {5, 5, 6, 11}, {8, 9, 3, 1},  {0, 1, 5, 12},  {2, 5, 1, 8},
    {4, 4, 9, 11}, {6, 3, 8, 10}, {3, 9, 7, 6},  {5, 11, 1, 4}, {8, 5, 2, 12}, {9, 10, 0, 2},  {7, 1, 6, 7},
    {3, 6, 4, 9},  {0, 3, 8, 6},  {6, 4, 2, 7},  {1, 1, 9, 9},  {7, 10, 5, 2}, {4, 0, 3, 8},   {6, 2, 0, 4},
    {8, 11, 1, 0}, {9, 8, 3, 12}, {2, 6, 7, 7},  {5, 1, 4, 10}, {1, 12, 6, 9}, {7, 3, 8, 0},   {5, 8, 9, 7},
    {4, 6, 2, 10}, {3, 4, 0, 5},  {8, 4, 5, 7},  {7, 11, 1, 9}, {6, 0, 9, 6},  {0, 6, 4, 8},   {2, 1, 3, 2},
    {5, 9, 8, 12}, {4, 11, 6, 1}, {9, 5, 7, 4},  {3, 3, 1, 2},  {0, 7, 2, 0},  {1, 3, 4, 1},   {6, 10, 3, 5},
    {8, 7, 9, 4},  {2, 11, 5, 6}, {0, 8, 7, 12}, {4, 2, 8, 1},  {5, 10, 3, 0}, {9, 3, 0, 9},   {6, 5, 2, 4},
    {7, 8, 1, 7},  {5, 0, 4, 5},  {2, 3, 0, 10}, {6, 12, 9, 2}, {3, 11, 1, 6}, {8, 8, 7, 9},   {5, 4, 0, 11},
    {1, 5, 2, 2},  {9, 1, 4, 12}, {8, 3, 6, 6},  {7, 0, 3, 7},  {4, 7, 7, 5},  {0, 12, 1, 11}, {2, 9, 9, 0},
    {6, 8, 5, 3},  {3, 10, 8, 2},
}};

int32_t Reverse13(int32_t v) {
  int32_t r = 0;
  for (int i = 0; i < kBits; ++i) r |= ((v >> i) & 1) << (kBits - 1 - i);
  return r;
}

struct CharacterTables {
  std::array<int32_t, kPatterns> pattern{};           // by character index; complements from kCodes
  std::array<int32_t, 1 << kBits> character{};        // by 13-bit pattern, or kNoCharacter
  std::array<int32_t, kPatterns> positionPatterns{};  // key x 65536 + pattern over sorted positions
};

// The n-of-13 codes in the standard's order: each code with its mirror image next to it from the front, codes that
// are their own mirror image from the back.
void FillNOf13(int n, int32_t* table, int length) {
  int low = 0, high = length - 1;
  for (int32_t v = 0; v < (1 << kBits); ++v) {
    if (std::popcount(static_cast<uint32_t>(v)) != n) continue;
    const int32_t r = Reverse13(v);
    if (r < v) continue;
    if (r == v) {
      table[high--] = v;
    } else {
      table[low++] = v;
      table[low++] = r;
    }
  }
}

const CharacterTables& Tables() {
  static const CharacterTables tables = [] {
    CharacterTables t;
    FillNOf13(5, t.pattern.data(), kFiveOfThirteen);
    FillNOf13(2, t.pattern.data() + kFiveOfThirteen, kTwoOfThirteen);
    for (int i = 0; i < kCodes; ++i)
      t.pattern[static_cast<size_t>(kCodes + i)] = ~t.pattern[static_cast<size_t>(i)] & 0x1FFF;
    t.character.fill(kNoCharacter);
    for (int i = 0; i < kPatterns; ++i) t.character[static_cast<size_t>(t.pattern[static_cast<size_t>(i)])] = i;
    // Every pattern of 2, 5, 8 or 11 bits, keyed by how far its bits lie from the first positions.
    int k = 0;
    for (int32_t v = 0; v < (1 << kBits); ++v) {
      const int bits = std::popcount(static_cast<uint32_t>(v));
      if (bits != 2 && bits != 5 && bits != 8 && bits != 11) continue;
      int sum = 0;
      for (int i = 0; i < kBits; ++i) sum += ((v >> i) & 1) * i;
      const int least = bits * (bits - 1) / 2;
      t.positionPatterns[static_cast<size_t>(k++)] = (sum - least) * 65536 + v;
    }
    std::sort(t.positionPatterns.begin(), t.positionPatterns.end());
    return t;
  }();
  return tables;
}

// --- The 102-bit number behind the codewords ------------------------------------------------------------------------

// The standard's 11-bit check sequence over the 102 bits: a CRC with every bit set to start.
int32_t FrameCheck(const IntgWideNumber& value) {
  constexpr int kCheckBits = 11;
  constexpr int32_t kGenerator = 0x0F35;
  constexpr int32_t kMask = (1 << kCheckBits) - 1;
  constexpr int32_t kTopBit = 1 << (kCheckBits - 1);
  constexpr int kValueBytes = 13;
  int32_t fcs = kMask;
  const auto feed = [&](int32_t data, int bits) {
    for (int i = 0; i < bits; ++i) {
      fcs = ((fcs ^ data) & kTopBit) != 0 ? (fcs << 1) ^ kGenerator : fcs << 1;
      fcs &= kMask;
      data <<= 1;
    }
  };
  feed(value.Byte(0) << 5, 6);  // the first byte's top two bits lie beyond the 102
  for (int i = 1; i < kValueBytes; ++i) feed(value.Byte(i) << 3, 8);
  return fcs;
}

constexpr uint32_t kCodewordARange = 659;
constexpr uint32_t kCodewordJRange = 636;
constexpr uint64_t kFiveDigitRoutings = 100000;
constexpr uint64_t kNineDigitRoutings = 1000000000;
constexpr uint64_t kLargestRouting = 99999999999 + kNineDigitRoutings + kFiveDigitRoutings + 1;

constexpr int kTrackingDigits = 20;
constexpr int kSecondTrackingDigitRadix = 5;  // the barcode identifier's second digit runs 0..4
constexpr int kCodewordAFlagBit = 10;         // a codeword A past its range carries the check sequence's top bit

// The codewords of the ten characters, with the check sequence that the choice of pattern or complement spells;
// nothing when a character is no pattern or a codeword is out of range.
struct Codewords {
  std::array<uint32_t, kCharacters> value{};
  int32_t frameCheck = 0;
};

std::optional<Codewords> ReadCodewords(const std::array<int32_t, kCharacters>& patterns) {
  const CharacterTables& t = Tables();
  Codewords out;
  for (int c = 0; c < kCharacters; ++c) {
    int32_t index = t.character[static_cast<size_t>(patterns[static_cast<size_t>(c)])];
    if (index == kNoCharacter) return std::nullopt;
    if (index >= kCodes) {
      index -= kCodes;
      out.frameCheck |= 1 << c;
    }
    out.value[static_cast<size_t>(c)] = static_cast<uint32_t>(index);
  }
  uint32_t& j = out.value[kCharacters - 1];  // its lowest bit is the orientation, always 0
  if (j % 2 != 0 || j >= 2 * kCodewordJRange) return std::nullopt;
  j /= 2;
  uint32_t& a = out.value[0];
  if (a >= kCodewordARange) {
    out.frameCheck |= 1 << kCodewordAFlagBit;
    a -= kCodewordARange;
    if (a >= kCodewordARange) return std::nullopt;
  }
  return out;
}

// The codewords as one mixed-radix number, codeword A most significant.
IntgWideNumber BinaryValue(const Codewords& codewords) {
  IntgWideNumber value;
  value.MulAdd(0, codewords.value[0]);
  for (int c = 1; c < kCharacters - 1; ++c) value.MulAdd(kCodes, codewords.value[static_cast<size_t>(c)]);
  value.MulAdd(kCodewordJRange, codewords.value[kCharacters - 1]);
  return value;
}

// The tracking code's twenty digits, taken off the value least significant first.
std::string TrackingText(IntgWideNumber& value) {
  std::string tracking(kTrackingDigits, '0');
  for (int i = kTrackingDigits - 1; i >= 2; --i)
    tracking[static_cast<size_t>(i)] = static_cast<char>('0' + value.DivMod(10));
  tracking[1] = static_cast<char>('0' + value.DivMod(kSecondTrackingDigitRadix));
  tracking[0] = static_cast<char>('0' + value.DivMod(10));
  return tracking;
}

// The routing code that the rest of the value stands for: none, 5, 9 or 11 digits; nothing when out of range.
std::optional<std::string> RoutingText(const IntgWideNumber& value) {
  if (value.IsZero()) return std::string();
  if (!value.AtMost(kLargestRouting)) return std::nullopt;
  uint64_t r = value.Low();
  int digits = 5;
  if (r <= kFiveDigitRoutings) {
    r -= 1;
  } else if (r <= kNineDigitRoutings + kFiveDigitRoutings) {
    r -= kFiveDigitRoutings + 1, digits = 9;
  } else {
    r -= kNineDigitRoutings + kFiveDigitRoutings + 1, digits = 11;
  }
  std::string routing(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, r /= 10) routing[static_cast<size_t>(i)] = static_cast<char>('0' + r % 10);
  if (r != 0) return std::nullopt;
  return routing;
}

// The tracking code and the routing code of the ten characters, or nothing when they do not pass the checks.
std::optional<std::string> Interpret(const std::array<int32_t, kCharacters>& patterns) {
  const auto codewords = ReadCodewords(patterns);
  if (!codewords) return std::nullopt;
  IntgWideNumber value = BinaryValue(*codewords);
  if (FrameCheck(value) != codewords->frameCheck) return std::nullopt;
  const std::string tracking = TrackingText(value);
  const auto routing = RoutingText(value);
  if (!routing) return std::nullopt;
  return tracking + *routing;
}

// --- Soft values ----------------------------------------------------------------------------------------------------

constexpr int32_t kFullStrength = 10000;  // an extender beyond doubt, doubled from 5000 on a strong bar

// How clearly an extender is absent (positive) or present (negative), from where the zone level lies between the
// tracker baseline (0 %) and the gaps (100 %).
int32_t SoftValue(const IntgPostalBars& bars, int bar, int zone) {
  const auto b = static_cast<size_t>(bar);
  const auto z = static_cast<size_t>(zone);
  const int32_t coarse = bars.weakClass[b];
  if (coarse == 3) return 0;
  const int32_t margin = zone == 0 ? bars.topMargin[b] : bars.bottomMargin[b];
  const int64_t level = int64_t{margin} + bars.zoneThreshold[z][b];
  const int64_t tracker = bars.trackerLevel[b];
  const int64_t gap = bars.gapMean[z][b];  // the mean that starts one gap before the bar
  int64_t above = 100 * (level - tracker);
  int64_t range = gap - tracker;
  if (range < 0) above = -above, range = -range;
  const auto over = [&](int64_t percent) { return above > percent * range; };
  const auto atLeast = [&](int64_t percent) { return above >= percent * range; };
  int32_t v = -5000;
  if (over(70)) {
    v = 5000;
  } else if (over(60)) {
    v = 1500;
  } else if (over(50)) {
    v = 500;
  } else if (atLeast(40)) {
    v = -500;
  } else if (atLeast(30)) {
    v = -1500;
  }
  return coarse == 0 ? 2 * v : v;
}

// The 130 values of the bars first..first + 64, ascender then descender of each; bars off the list give 0.
using SoftBits = std::array<int32_t, kSoftValues>;

SoftBits Measure(const IntgPostalBars& bars, int first) {
  SoftBits s{};
  for (int i = 0; i < kBars; ++i) {
    const int bar = first + i;
    if (bar < 0 || bar >= bars.count) continue;
    s[static_cast<size_t>(2 * i)] = SoftValue(bars, bar, 0);
    s[static_cast<size_t>(2 * i + 1)] = SoftValue(bars, bar, 1);
  }
  return s;
}

int64_t Total(const SoftBits& s) {
  int64_t t = 0;
  for (const int32_t v : s) t += std::abs(v);
  return t;
}

// The reading turned by a half turn: the bars in reverse order, ascender and descender swapped.
SoftBits Turned(const SoftBits& s) {
  SoftBits t{};
  for (int i = 0; i < kBars; ++i) {
    t[static_cast<size_t>(2 * i)] = s[static_cast<size_t>(2 * (kBars - 1 - i) + 1)];
    t[static_cast<size_t>(2 * i + 1)] = s[static_cast<size_t>(2 * (kBars - 1 - i))];
  }
  return t;
}

// --- Candidates of one character ------------------------------------------------------------------------------------

constexpr int kSortAllFrom = 50;

class CandidateList {
 public:
  void Reset(const std::array<int32_t, kBits>& soft) {
    soft_ = soft;
    total_ = 0;
    for (const int32_t v : soft) total_ += v;
    std::array<int, kBits> bit{};
    for (int i = 0; i < kBits; ++i) bit[static_cast<size_t>(i)] = i;
    // Smallest value first; of equal values the higher bit first.
    std::stable_sort(bit.begin(), bit.end(), [&](int a, int b) {
      return soft[static_cast<size_t>(a)] != soft[static_cast<size_t>(b)]
                 ? soft[static_cast<size_t>(a)] < soft[static_cast<size_t>(b)]
                 : a > b;
    });
    order_ = bit;
    scored_ = 0;
    settled_ = 0;
  }

  // Candidate number r as score x 8192 + pattern; nothing beyond the last.
  std::optional<int32_t> At(int r) {
    if (r >= kPatterns) return std::nullopt;
    while (settled_ <= r) Settle();
    return values_[static_cast<size_t>(r)];
  }
  static int32_t Score(int32_t value) { return value >> kBits; }
  static int32_t Pattern(int32_t value) { return value & 0x1FFF; }

  // How many candidates reach the best score.
  int BestTies() {
    const int32_t best = Score(*At(0));
    while (scored_ < kPatterns) ScoreNext();
    int ties = 0;
    for (int i = 0; i < kPatterns; ++i) ties += Score(values_[static_cast<size_t>(i)]) == best ? 1 : 0;
    return ties;
  }

 private:
  void ScoreNext() {
    const int32_t position = Tables().positionPatterns[static_cast<size_t>(scored_)] & 0xFFFF;
    int32_t pattern = 0, set = 0;
    for (int j = 0; j < kBits; ++j) {
      if (((position >> j) & 1) == 0) continue;
      const int bit = order_[static_cast<size_t>(j)];
      pattern |= 1 << bit;
      set += soft_[static_cast<size_t>(bit)];
    }
    const int32_t score = total_ - 2 * set;  // -s for a set bit, +s for a clear one
    values_[static_cast<size_t>(scored_++)] = score * (1 << kBits) + pattern;
  }

  void Settle() {
    const int r = settled_;
    if (r == kSortAllFrom) {
      while (scored_ < kPatterns) ScoreNext();
      std::sort(values_.begin() + r, values_.end(), std::greater<>());
      settled_ = kPatterns;
      return;
    }
    const auto& keys = Tables().positionPatterns;
    while (scored_ < kPatterns && (keys[static_cast<size_t>(scored_)] >> 16) <= r) ScoreNext();
    auto best = values_.begin() + r;
    for (auto it = best + 1; it < values_.begin() + scored_; ++it) {
      if (*it > *best) best = it;
    }
    std::iter_swap(values_.begin() + r, best);
    ++settled_;
  }

  std::array<int32_t, kBits> soft_{};
  std::array<int, kBits> order_{};
  int32_t total_ = 0;
  std::array<int32_t, kPatterns> values_{};
  int scored_ = 0;
  int settled_ = 0;
};

// --- The best-first search ------------------------------------------------------------------------------------------

constexpr int kMostSteps = 10000;
constexpr int kMostExpansions = 225;
constexpr int kMostTies = 225;
constexpr int kVisitedSlots = 4096;
constexpr int kMostVisited = 2048;
constexpr int kMostOpen = 1024;
constexpr int kRehashProbes = 5;
constexpr int32_t kCleanThreshold = 1150000;
constexpr int32_t kInsideThreshold = 1200000;
constexpr int32_t kPerMissingStrongExtender = 10000;
constexpr int kStrongExtendersWanted = 8;
constexpr int32_t kFirstHypothesisLeast = 110000;
constexpr int32_t kFirstHypothesisSure = 130000;
constexpr int kBitFirstHypothesisLeast = 1;  // of IntgSetting::IntelligentMailOptions
constexpr int kBitFirstHypothesisSure = 2;
constexpr int kBitNoRelaxedFrame = 0;

struct Hypothesis {
  int32_t score = 0;
  std::array<uint16_t, kCharacters> candidate{};
  std::array<uint16_t, kCharacters> pattern{};
};

class VisitedTable {
 public:
  void Clear() {
    used_.fill(false);
    count_ = 0;
  }
  // Inserts the hypothesis' candidate numbers; false when they are there already or the table is full.
  bool Insert(const std::array<uint16_t, kCharacters>& key) {
    uint32_t h = 1;
    const auto hash = [&] {
      for (const uint16_t n : key) {
        h = 46167U * (h + n);
        h ^= h >> 16;
      }
    };
    hash();
    for (int probe = 0;; ++probe) {
      const auto slot = static_cast<size_t>(h & (kVisitedSlots - 1));
      if (!used_[slot]) {
        if (count_ >= kMostVisited) return false;
        used_[slot] = true;
        keys_[slot] = key;
        ++count_;
        return true;
      }
      if (keys_[slot] == key) return false;
      if (probe < kRehashProbes) {
        hash();
      } else {
        ++h;
      }
    }
  }

 private:
  std::array<bool, kVisitedSlots> used_{};
  std::array<std::array<uint16_t, kCharacters>, kVisitedSlots> keys_{};
  int count_ = 0;
};

struct Direction {
  std::array<CandidateList, kCharacters> lists;
  int expansions = 0;
  std::optional<Hypothesis> current;
  VisitedTable visited;
  std::array<Hypothesis, kMostOpen> heap{};
  int open = 0;

  bool Push(const Hypothesis& h) {
    if (open >= kMostOpen) return false;
    heap[static_cast<size_t>(open++)] = h;
    std::push_heap(heap.begin(), heap.begin() + open, ByScore);
    return true;
  }
  std::optional<Hypothesis> Pop() {
    if (open == 0) return std::nullopt;
    std::pop_heap(heap.begin(), heap.begin() + open, ByScore);
    return heap[static_cast<size_t>(--open)];
  }
  static bool ByScore(const Hypothesis& a, const Hypothesis& b) { return a.score < b.score; }
};

struct Success {
  std::string text;
  int direction = 0;
};

// The search's lists, tables and heaps are large: one record serves every search.
class Search {
 public:
  std::optional<Success> Run(const SoftBits& asRead, int32_t threshold) {
    threshold_ = threshold;
    if (!GateStrongExtenders(asRead)) return std::nullopt;
    const std::array<SoftBits, 2> readings{asRead, Turned(asRead)};
    for (int d = 0; d < 2; ++d) Prepare(dirs_[static_cast<size_t>(d)], readings[static_cast<size_t>(d)]);
    std::optional<Success> result;
    for (int step = 0; step < kMostSteps; ++step) {
      const int d = Choose();
      if (d < 0) break;
      Direction& dir = dirs_[static_cast<size_t>(d)];
      if (++dir.expansions > kMostExpansions) {
        dir.current.reset();
        continue;
      }
      if (!dir.current) {
        dir.visited.Clear();
        Hypothesis first;
        for (int c = 0; c < kCharacters; ++c) {
          const int32_t v = *dir.lists[static_cast<size_t>(c)].At(0);
          first.score += CandidateList::Score(v);
          first.pattern[static_cast<size_t>(c)] = static_cast<uint16_t>(CandidateList::Pattern(v));
        }
        if (first.score >= threshold_ && FirstAllowed(dir) && dir.visited.Insert(first.candidate)) dir.Push(first);
      } else {
        Expand(dir, *dir.current);
      }
      dir.current = dir.Pop();
      if (!dir.current) continue;
      if (dir.current->score < threshold_) break;
      std::array<int32_t, kCharacters> patterns{};
      for (int c = 0; c < kCharacters; ++c)
        patterns[static_cast<size_t>(c)] = dir.current->pattern[static_cast<size_t>(c)];
      if (auto text = Interpret(patterns)) {
        result = Success{*text, d};
        threshold_ = dir.current->score;
        dir.current.reset();
      }
    }
    return result;
  }

 private:
  static bool GateStrongExtenders(const SoftBits& s) {
    std::array<int, 2> ascenders{}, descenders{};
    for (int bar = 0; bar < kBars; ++bar) {
      if (bar == kBars / 2) continue;
      const int half = bar < kBars / 2 ? 0 : 1;
      ascenders[static_cast<size_t>(half)] += s[static_cast<size_t>(2 * bar)] == -kFullStrength ? 1 : 0;
      descenders[static_cast<size_t>(half)] += s[static_cast<size_t>(2 * bar + 1)] == -kFullStrength ? 1 : 0;
    }
    return ascenders[0] > 0 && ascenders[1] > 0 && descenders[0] > 0 && descenders[1] > 0;
  }

  void RaiseForWeakExtenders(const SoftBits& s) {
    int ascenders = 0, descenders = 0;
    for (int bar = 0; bar < kBars; ++bar) {
      if (bar == kBars / 2) continue;
      ascenders += s[static_cast<size_t>(2 * bar)] == -kFullStrength ? 1 : 0;
      descenders += s[static_cast<size_t>(2 * bar + 1)] == -kFullStrength ? 1 : 0;
    }
    const int m = std::min(ascenders, descenders);
    if (m < kStrongExtendersWanted) threshold_ += kPerMissingStrongExtender * (kStrongExtendersWanted - m);
  }

  void Prepare(Direction& dir, const SoftBits& s) {
    if (&dir == &dirs_[0]) RaiseForWeakExtenders(s);
    for (int c = 0; c < kCharacters; ++c) {
      std::array<int32_t, kBits> bits{};
      for (int bar = 0; bar < kBars; ++bar) {
        const BarBits& m = kBarMap[static_cast<size_t>(bar)];
        if (m.ascenderCharacter == c) bits[static_cast<size_t>(m.ascenderBit)] = s[static_cast<size_t>(2 * bar)];
        if (m.descenderCharacter == c) bits[static_cast<size_t>(m.descenderBit)] = s[static_cast<size_t>(2 * bar + 1)];
      }
      dir.lists[static_cast<size_t>(c)].Reset(bits);
    }
    int64_t ties = 1;
    for (auto& list : dir.lists) ties = std::min<int64_t>(ties * list.BestTies(), kMostTies + 1);
    dir.expansions = ties > kMostTies ? 1 : 0;
    dir.current.reset();
    dir.open = 0;
  }

  int Choose() const {
    for (int d = 0; d < 2; ++d) {
      if (dirs_[static_cast<size_t>(d)].expansions == 0) return d;
    }
    int chosen = -1;
    for (int d = 0; d < 2; ++d) {
      const auto& h = dirs_[static_cast<size_t>(d)].current;
      if (h && (chosen < 0 || h->score > dirs_[static_cast<size_t>(chosen)].current->score)) chosen = d;
    }
    return chosen;
  }

  bool FirstAllowed(Direction& dir) const {
    const IntgSettings& settings = IntgEngineSettings();
    const bool least = settings.Bit(IntgSetting::IntelligentMailOptions, kBitFirstHypothesisLeast);
    const bool sure = settings.Bit(IntgSetting::IntelligentMailOptions, kBitFirstHypothesisSure);
    int between = 0;
    for (auto& list : dir.lists) {
      const int32_t score = CandidateList::Score(*list.At(0));
      if (sure && score < kFirstHypothesisSure) return false;
      if (least && score < kFirstHypothesisLeast) return false;
      if (score < kFirstHypothesisSure) ++between;
    }
    return !least || between <= 1;
  }

  void Expand(Direction& dir, const Hypothesis& h) {
    for (int c = 0; c < kCharacters; ++c) {
      auto& list = dir.lists[static_cast<size_t>(c)];
      const int next = h.candidate[static_cast<size_t>(c)] + 1;
      const auto value = list.At(next);
      if (!value) continue;
      Hypothesis e = h;
      const int32_t was = *list.At(h.candidate[static_cast<size_t>(c)]);
      e.score += CandidateList::Score(*value) - CandidateList::Score(was);
      e.candidate[static_cast<size_t>(c)] = static_cast<uint16_t>(next);
      e.pattern[static_cast<size_t>(c)] = static_cast<uint16_t>(CandidateList::Pattern(*value));
      if (e.score >= threshold_ && dir.visited.Insert(e.candidate)) dir.Push(e);
    }
  }

  int32_t threshold_ = 0;
  std::array<Direction, 2> dirs_{};
};

Search search;

// --- Framing --------------------------------------------------------------------------------------------------------

int32_t Coarse(const IntgPostalBars& bars, int i) {
  return i >= 0 && i < bars.count ? bars.weakClass[static_cast<size_t>(i)] : -1;
}

void Report(IntgPostalContext& ctx, const Success& success, int first) {
  const IntgPostalBars& bars = ctx.bars;
  const auto edge = [&](int bar) { return bars.position[static_cast<size_t>(std::clamp(bar, 0, bars.count - 1))] + 2; };
  ctx.symbolFirst = edge(first);
  ctx.symbolLast = edge(first + kBars - 1);
  IntgPostalReport(ctx, {.modifier = '8',
                         .text = success.text,
                         .orientation = static_cast<uint32_t>(success.direction),
                         .details = IntgResultDetails::Sized({100}),
                         .regionKind = 1,
                         .shrinkToSymbol = true});
}

// Searches the symbol of bars first..first + 64 when its values are strong enough.
bool TryFrame(IntgPostalContext& ctx, int first, int32_t threshold, bool relaxed) {
  SoftBits s = Measure(ctx.bars, first);
  if (relaxed) {
    // An end bar that lost its extender weakens its neighbour's too.
    const auto soften = [&](int from, int step, int zone) {
      if (s[static_cast<size_t>(2 * from + zone)] != 0) return;
      for (int i = from; i >= 0 && i < kBars; i += step) {
        if (s[static_cast<size_t>(2 * i + zone)] == 0) continue;
        s[static_cast<size_t>(2 * i)] >>= 3;
        s[static_cast<size_t>(2 * i + 1)] >>= 3;
        return;
      }
    };
    soften(0, 1, 0);
    soften(kBars - 1, -1, 1);
  }
  if (Total(s) < threshold) return false;
  const auto success = search.Run(s, threshold);
  if (!success) return false;
  Report(ctx, *success, first);
  return true;
}

}  // namespace

void IntgDecodeIntelligentMail(IntgPostalContext& ctx) {
  const IntgPostalBars& bars = ctx.bars;
  if (bars.count == 0) return;
  for (int s = 0; s + kBars + 1 < bars.count; ++s) {
    if (Coarse(bars, s) != 3 || Coarse(bars, s + kBars + 1) != 3 || Coarse(bars, s + 1) != 0 ||
        Coarse(bars, s + kBars) != 0) {
      continue;
    }
    if (TryFrame(ctx, s + 1, kCleanThreshold, false)) return;
  }
  if (IntgEngineSettings().Bit(IntgSetting::IntelligentMailOptions, kBitNoRelaxedFrame)) return;
  constexpr int kEndBar = kBars - 10;  // a clean end found this far after s makes s the tenth bar
  for (int s = 0; s < bars.count - (kEndBar + 1); ++s) {
    int first = 0;
    if (Coarse(bars, s + kEndBar) == 0 && Coarse(bars, s + kEndBar + 1) == 3) {
      first = s - 9;
    } else if (Coarse(bars, s) == 3 && Coarse(bars, s + 1) == 0) {
      first = s + 1;
    } else {
      continue;
    }
    const bool inside = first >= 0 && first + kBars - 1 < bars.count;
    if (TryFrame(ctx, first, inside ? kInsideThreshold : kCleanThreshold, true)) return;
  }
}

}  // namespace kestro
