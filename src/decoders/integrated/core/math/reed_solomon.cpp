#include "decoders/integrated/core/math/reed_solomon.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "decoders/symbology/reed_solomon.h"

namespace kestro {

namespace {

// g(x) = (x + alpha)(x + alpha^2) ... (x + alpha^5) over GF(32), lowest coefficient first.
constexpr int kGf32GeneratorDegree = 5;

std::array<int32_t, kGf32GeneratorDegree + 1> MakeGf32Generator() {
  std::array<int32_t, kGf32GeneratorDegree + 1> g{1};
  for (int root = 1; root <= kGf32GeneratorDegree; ++root) {
    const int alpha = kGf32.Power(root);
    for (int i = root; i >= 1; --i) g[i] = g[i - 1] ^ kGf32.Multiply(g[i], alpha);
    g[0] = kGf32.Multiply(g[0], alpha);
  }
  return g;
}
const std::array<int32_t, kGf32GeneratorDegree + 1> kGf32Generator = MakeGf32Generator();

const std::array<IntgGaloisField, kIntgFieldCount> kFields = {{
    {&kGf256, false, {}},
    {&kGf64, false, {}},
    {&kGf256Qr, true, {}},
    {&kGf16, false, {}},
    {&kGf1024, false, {}},
    {&kGf4096, false, {}},
    {&kGf32, false, kGf32Generator},
    {&kGf256HanXin, false, {}},
    {&kGf16, false, {}},
}};

}  // namespace

std::optional<IntgGaloisField> IntgSelectGaloisField(int n) {
  if (n < 0 || n >= kIntgFieldCount) return std::nullopt;
  return kFields[n];
}

const IntgGaloisField& IntgGetGaloisField(IntgFieldId id) { return kFields[static_cast<int>(id)]; }

int32_t IntgGfMul(const IntgGaloisField& gf, int32_t a, int32_t b) { return gf.field->Multiply(a, b); }

int32_t IntgGfPolyEval(const IntgGaloisField& gf, std::span<const int32_t> p, int32_t e, int32_t degree) {
  const int32_t x = gf.field->Power(e);
  int32_t value = 0;
  for (int32_t i = std::min<int32_t>(degree, static_cast<int32_t>(p.size()) - 1); i >= 0; --i) {
    value = gf.field->Multiply(value, x) ^ p[i];
  }
  return value;
}

namespace {

// Polynomials over the field, lowest coefficient first.
using Poly = std::vector<int32_t>;

// Products by the fixed powers that the syndromes are taken at: row k - 1 holds a times alpha^(root k) for every a.
// In a field of up to 256 elements a look-up then replaces the logarithm, the sum and the antilogarithm of each step.
// A code earns its rows by being met often: building them costs about as much as correcting a few blocks, which the
// many tries of one symbol repay and a code met now and then would not.
class SyndromeProducts {
 public:
  static constexpr int kLargestField = 256;
  static constexpr int kMostChecks = 64;  // 16 KB of rows at most for one code
  static constexpr int kMeetingsToEarn = 8;

  // The rows for the code whose syndromes are taken at roots[1 .. nCheck], or null while it has not earned them.
  const uint8_t* For(const GaloisField& field, bool rootsFromZero, std::span<const int32_t> roots, int nCheck) {
    if (field.Size() > kLargestField || nCheck <= 0 || nCheck > kMostChecks) return nullptr;
    ++clock_;
    const auto holds = [&](const Slot& s) {
      return s.field == &field && s.rootsFromZero == rootsFromZero && s.nCheck == nCheck;
    };
    auto slot = std::ranges::find_if(slots_, holds);
    if (slot == slots_.end()) {
      slot = std::ranges::min_element(slots_, {}, &Slot::lastUse);
      *slot = {&field, rootsFromZero, nCheck, 0, false, clock_, std::move(slot->rows)};
    }
    slot->lastUse = clock_;
    if (!slot->built && ++slot->meetings < kMeetingsToEarn) return nullptr;
    if (!slot->built) Build(*slot, roots);
    return slot->rows.data();
  }

 private:
  struct Slot {
    const GaloisField* field = nullptr;
    bool rootsFromZero = false;
    int nCheck = 0;
    int meetings = 0;
    bool built = false;
    uint32_t lastUse = 0;
    std::vector<uint8_t> rows;
  };

  static void Build(Slot& slot, std::span<const int32_t> roots) {
    const GaloisField& f = *slot.field;
    const size_t size = static_cast<size_t>(f.Size());
    slot.rows.resize(static_cast<size_t>(slot.nCheck) * size);
    for (int k = 1; k <= slot.nCheck; ++k) {
      uint8_t* row = slot.rows.data() + static_cast<size_t>(k - 1) * size;
      for (size_t a = 0; a < size; ++a) row[a] = static_cast<uint8_t>(f.MultiplyByPower(static_cast<int>(a), roots[k]));
    }
    slot.built = true;
  }

  // The codes of one symbol's tries: both models of QR Code at any level, with the format information's.
  std::array<Slot, 8> slots_;
  uint32_t clock_ = 0;
};

// Products by alpha^-i, row i for every element a, for the Chien search: position j + 1 takes each term of the
// locator from position j by one look-up. The rows depend on the field alone, and a field earns them as a code does.
class ChienProducts {
 public:
  static constexpr int kLargestField = SyndromeProducts::kLargestField;

  // Rows 0 .. top of the field, or null while it has not earned them.
  const uint8_t* For(const GaloisField& field, int top) {
    if (field.Size() > kLargestField || top < 0) return nullptr;
    ++clock_;
    auto slot = std::ranges::find(slots_, &field, &Slot::field);
    if (slot == slots_.end()) {
      slot = std::ranges::min_element(slots_, {}, &Slot::lastUse);
      *slot = {&field, false, clock_, 0, std::move(slot->rows)};
      return nullptr;
    }
    slot->lastUse = clock_;
    if (!slot->earned) {
      slot->earned = true;
      slot->rowCount = 0;
    }
    if (slot->rowCount <= top) Extend(*slot, top + 1);
    return slot->rows.data();
  }

 private:
  struct Slot {
    const GaloisField* field = nullptr;
    bool earned = false;
    uint32_t lastUse = 0;
    int rowCount = 0;
    std::vector<uint8_t> rows;
  };

  static void Extend(Slot& slot, int rowCount) {
    const GaloisField& f = *slot.field;
    const size_t size = static_cast<size_t>(f.Size());
    slot.rows.resize(static_cast<size_t>(rowCount) * size);
    for (int i = slot.rowCount; i < rowCount; ++i) {
      const int exponent = -i % f.Order() + f.Order();  // alpha^-i, 1 .. Order()
      uint8_t* row = slot.rows.data() + static_cast<size_t>(i) * size;
      for (size_t a = 0; a < size; ++a) row[a] = static_cast<uint8_t>(f.MultiplyByPower(static_cast<int>(a), exponent));
    }
    slot.rowCount = rowCount;
  }

  std::array<Slot, 4> slots_;
  uint32_t clock_ = 0;
};

// The decoder's working polynomials and lists. They keep their capacity from block to block, so that a decode
// allocates only when it meets a longer block than any before.
struct RsScratch {
  std::vector<int> erasurePositions;
  std::vector<int> erasureLocators;
  Poly syndromes;
  Poly roots;  // the points the syndromes are taken at, as exponents of the generator
  Poly locator;
  Poly correction;
  Poly next;
  Poly evaluator;
  std::vector<int> positions;
  std::vector<int32_t> terms;  // of the locator at the current position of the Chien search
  SyndromeProducts products;
  ChienProducts chienProducts;
};

class RsDecoder {
 public:
  RsDecoder(const GaloisField& field, bool rootsFromZero, std::span<int32_t> words, int nCheck, RsScratch& scratch)
      : f_(field),
        rootsFromZero_(rootsFromZero),
        words_(words),
        nCheck_(nCheck),
        erasurePositions_(scratch.erasurePositions),
        erasureLocators_(scratch.erasureLocators),
        syndromes_(scratch.syndromes),
        roots_(scratch.roots),
        locator_(scratch.locator),
        correction_(scratch.correction),
        next_(scratch.next),
        evaluator_(scratch.evaluator),
        positions_(scratch.positions),
        terms_(scratch.terms),
        products_(scratch.products),
        chienProducts_(scratch.chienProducts) {
    erasurePositions_.clear();
    erasureLocators_.clear();
    positions_.clear();
  }

  IntgRsOutcome Run() {
    if (!WordsValid()) return {kIntgRsInvalidWord, 0};
    const int erasures = CollectErasures();
    if (erasures > nCheck_) return Fail(kIntgRsTooManyErrors);
    ComputeSyndromes();
    const int errata = FindLocator(erasures);
    if (errata == 0) return {0, erasures};
    if (nCheck_ < 2 * errata - erasures) return Fail(kIntgRsTooManyErrors);
    if (!FindPositions(errata)) return Fail(kIntgRsLocatorRootsMissing);
    CorrectPositions();
    return {static_cast<int>(positions_.size()), erasures};
  }

 private:
  // A block that cannot be corrected is handed back as it came, erasures marked.
  IntgRsOutcome Fail(int status) {
    for (const int i : erasurePositions_) words_[i] = -1;
    return {status, static_cast<int>(erasurePositions_.size())};
  }

  bool WordsValid() const {
    const int n = static_cast<int>(words_.size());
    if (n > kIntgRsMaxWords || n > f_.Order() || nCheck_ < 0 || nCheck_ > n) return false;
    return std::all_of(words_.begin(), words_.end(), [&](int32_t v) { return v >= -1 && v < f_.Size(); });
  }

  int CollectErasures() {
    for (int i = 0; i < static_cast<int>(words_.size()); ++i) {
      if (words_[i] != -1) continue;
      words_[i] = 0;
      erasurePositions_.push_back(i);
      erasureLocators_.push_back(f_.Power(i));
    }
    return static_cast<int>(erasureLocators_.size());
  }

  // S_k = c(alpha^(k - first)), k = 1 .. nCheck; syndromes_[0] is unused.
  // All nCheck Horner evaluations advance together, one word at a time: they do not wait on one another.
  void ComputeSyndromes() {
    syndromes_.assign(nCheck_ + 1, 0);
    roots_.resize(nCheck_ + 1);
    for (int k = 1; k <= nCheck_; ++k) roots_[k] = (k - (rootsFromZero_ ? 1 : 0)) % f_.Order();
    int32_t* s = syndromes_.data();
    const int32_t* e = roots_.data();
    if (const uint8_t* rows = products_.For(f_, rootsFromZero_, roots_, nCheck_)) {
      // Every word and every partial syndrome is an element, below the field's size.
      const int size = f_.Size();
      for (int i = static_cast<int>(words_.size()) - 1; i >= 0; --i) {
        const int32_t w = words_[i];
        const uint8_t* row = rows;
        for (int k = 1; k <= nCheck_; ++k, row += size) s[k] = row[s[k]] ^ w;
      }
      return;
    }
    for (int i = static_cast<int>(words_.size()) - 1; i >= 0; --i) {
      const int32_t w = words_[i];
      for (int k = 1; k <= nCheck_; ++k) s[k] = f_.MultiplyByPower(s[k], e[k]) ^ w;
    }
  }

  // Berlekamp-Massey from the erasure locator; answers the number of errata, the locator's degree. The polynomials
  // keep the room for nCheck + 1 coefficients that they can reach, so the loop allocates nothing. Before step r the
  // locator and the correction have degree below r, and the step raises them to r at most, so every loop of the
  // step stops at coefficient r: all above it are zero in the three polynomials.
  int FindLocator(int erasures) {
    const size_t room = static_cast<size_t>(std::max(nCheck_, erasures)) + 2;
    locator_.assign(room, 0);
    locator_[0] = 1;
    int degree = 0;
    for (const int x : erasureLocators_) {
      ++degree;
      for (int i = degree; i >= 1; --i) locator_[i] ^= f_.Multiply(locator_[i - 1], x);
    }
    correction_.assign(locator_.begin(), locator_.end());
    next_.assign(room, 0);
    int length = erasures;
    for (int r = erasures + 1; r <= nCheck_; ++r) {
      int32_t d = 0;
      for (int i = 0; i < r; ++i) d ^= f_.Multiply(locator_[i], syndromes_[r - i]);
      for (int i = r; i >= 1; --i) correction_[i] = correction_[i - 1];  // times z
      correction_[0] = 0;
      if (d == 0) continue;
      const int logD = f_.Log(d);  // the step multiplies by d and divides by it, one coefficient after another
      for (int i = 0; i <= r; ++i) next_[i] = locator_[i] ^ f_.MultiplyByPower(correction_[i], logD);
      if (2 * length < r + erasures) {
        for (int i = 0; i <= r; ++i) correction_[i] = f_.MultiplyByPower(locator_[i], f_.Order() - logD);
        length = r + erasures - length;
      }
      std::swap(locator_, next_);
    }
    locator_.resize(length + 1, 0);
    return length;
  }

  // Chien search: position j is in error where the locator vanishes at alpha^-j. Positions are evaluated a few at a
  // time, each by Horner's rule: the chains of table look-ups of neighbouring positions then do not wait on one
  // another.
  bool FindPositions(int errata) {
    constexpr int kLanes = 4;
    const int n = static_cast<int>(words_.size());
    const int order = f_.Order();
    const int top = static_cast<int>(locator_.size()) - 1;
    if (const uint8_t* rows = chienProducts_.For(f_, top)) {
      // Term i is locator coefficient i times alpha^(-i j) at position j: one look-up in row i moves it on.
      const size_t size = static_cast<size_t>(f_.Size());
      terms_.assign(locator_.begin(), locator_.end());
      for (int j = 0; j < n; ++j) {
        int32_t value = 0;
        for (const int32_t t : terms_) value ^= t;
        if (value == 0) positions_.push_back(j);
        for (size_t i = 1; i < terms_.size(); ++i) terms_[i] = rows[i * size + static_cast<size_t>(terms_[i])];
      }
      return static_cast<int>(positions_.size()) == errata;
    }
    const auto exponent = [order](int j) { return -j % order + order; };  // alpha^-j as an exponent, 1 .. Order()
    int j = 0;
    for (; j + kLanes <= n; j += kLanes) {
      std::array<int32_t, kLanes> value{};
      std::array<int, kLanes> e{};
      for (int lane = 0; lane < kLanes; ++lane) e[lane] = exponent(j + lane);
      for (int i = top; i >= 0; --i) {
        for (int lane = 0; lane < kLanes; ++lane) value[lane] = f_.MultiplyByPower(value[lane], e[lane]) ^ locator_[i];
      }
      for (int lane = 0; lane < kLanes; ++lane) {
        if (value[lane] == 0) positions_.push_back(j + lane);
      }
    }
    for (; j < n; ++j) {
      const int e = exponent(j);
      int32_t value = 0;
      for (int i = top; i >= 0; --i) value = f_.MultiplyByPower(value, e) ^ locator_[i];
      if (value == 0) positions_.push_back(j);
    }
    return static_cast<int>(positions_.size()) == errata;
  }

  // Forney, with the evaluator (1 + S_1 z + S_2 z^2 + ...) x locator(z) up to the locator's degree.
  void CorrectPositions() {
    const int degree = static_cast<int>(locator_.size()) - 1;
    Poly& evaluator = evaluator_;
    evaluator.assign(static_cast<size_t>(degree) + 1, 0);
    for (int i = 0; i <= degree; ++i) {
      for (int k = 0; k <= i && k <= nCheck_; ++k) {
        const int32_t s = k == 0 ? 1 : syndromes_[k];
        evaluator[i] ^= f_.Multiply(s, locator_[i - k]);
      }
    }
    for (const int j : positions_) {
      const int inverse = f_.Power(-j);
      int32_t numerator = 0;
      for (int i = degree; i >= 0; --i) numerator = f_.Multiply(numerator, inverse) ^ evaluator[i];
      int32_t denominator = 1;
      for (const int other : positions_) {
        if (other != j) denominator = f_.Multiply(denominator, 1 ^ f_.Power(other - j));
      }
      int32_t error = f_.Divide(numerator, denominator);
      // With roots from alpha^0 the syndromes carry one power of the locator less.
      if (rootsFromZero_) error = f_.Multiply(error, f_.Power(j));
      words_[j] ^= error;
    }
  }

  const GaloisField& f_;
  bool rootsFromZero_;
  std::span<int32_t> words_;
  int nCheck_;
  std::vector<int>& erasurePositions_;
  std::vector<int>& erasureLocators_;
  Poly& syndromes_;
  Poly& roots_;
  Poly& locator_;
  Poly& correction_;
  Poly& next_;
  Poly& evaluator_;
  std::vector<int>& positions_;
  std::vector<int32_t>& terms_;
  SyndromeProducts& products_;
  ChienProducts& chienProducts_;
};

}  // namespace

IntgRsOutcome IntgRsDecode(const IntgGaloisField& gf, std::span<int32_t> codewords, int nCheck) {
  thread_local RsScratch scratch;  // one decode runs at a time on a thread
  return RsDecoder(*gf.field, gf.rootsFromZero, codewords, nCheck, scratch).Run();
}

bool IntgRsTrusted(const IntgGaloisField& gf, int length, int nCheck, const IntgRsOutcome& outcome) {
  if (outcome.status < 0) return false;
  if (outcome.status == 0 && outcome.erasures == 0) return true;  // the block as read is a word of the code
  const double chance =
      RsMisdecodeChance(gf.Size(), length, nCheck, outcome.erasures, outcome.status - outcome.erasures);
  return chance <= kRsMostMisdecodeChance;
}

void IntgRsEncode(const IntgGaloisField& gf, std::span<int32_t> codewords, int nData) {
  // Transmission order: the first data word is the highest coefficient, and the remainder follows it.
  const int degree = static_cast<int>(gf.generator.size()) - 1;
  if (degree < 1 || nData < 0 || static_cast<int>(codewords.size()) < nData + degree + 1) return;
  std::span<int32_t> check = codewords.subspan(nData, degree + 1);
  std::fill(check.begin(), check.end(), 0);
  for (int i = 0; i < nData; ++i) {
    const int32_t feedback = codewords[i] ^ check[0];
    for (int k = 0; k < degree - 1; ++k)
      check[k] = check[k + 1] ^ gf.field->Multiply(feedback, gf.generator[degree - 1 - k]);
    check[degree - 1] = gf.field->Multiply(feedback, gf.generator[0]);
  }
  check[degree] = 0;
}

namespace {

constexpr int kDmMaxCheckIndex = kIntgDmMaxCodewords - 1;
constexpr int kDmLargestDataWords = 1558;      // the 144 x 144 symbol, whose check words come in two interleavings
constexpr int kDmSecondInterleaving = 2;       // its blocks 0..7 read their check words two places on
constexpr int kDmSecondInterleavingTail = -8;  // and blocks 8 and 9 eight places back
constexpr int kDmTailBlock = 8;

int BlockQuality(int corrected, int checkWords) { return 100 - 200 * corrected / (checkWords + 1); }

struct Interleaved {
  IntgDmBlockOutcome outcome;
  int failedBlock = -1;
};

// Corrects every block with the check words of block b at dataWords + b + B k + offset, writing each back as it
// goes; stops at the first block that fails.
Interleaved DecodeInterleaved(int blocks, int dataWords, int checkWords, std::span<int32_t> codewords, int offset) {
  const IntgGaloisField& gf = IntgGetGaloisField(IntgFieldId::DataMatrix);
  const int perBlock = checkWords / blocks;
  Interleaved result;
  IntgDmBlockOutcome& outcome = result.outcome;
  std::vector<int32_t> block;
  std::vector<int> dataIndex;
  for (int b = 0; b < blocks; ++b) {
    if (b == kDmTailBlock && offset != 0) offset = kDmSecondInterleavingTail;
    block.clear();
    dataIndex.clear();
    for (int i = b; i < dataWords; i += blocks) {
      dataIndex.push_back(i);
      block.push_back(codewords[i]);
    }
    for (int j = b; j < checkWords; j += blocks) {
      const int index = dataWords + j + offset;
      if (index > kDmMaxCheckIndex || index < 0 || index >= static_cast<int>(codewords.size())) return {};
      block.push_back(codewords[index]);
    }
    std::reverse(block.begin(), block.end());
    const IntgRsOutcome r = IntgRsDecode(gf, block, perBlock);
    if (r.status < 0) return {.failedBlock = b};
    std::reverse(block.begin(), block.end());
    for (size_t k = 0; k < dataIndex.size(); ++k) codewords[dataIndex[k]] = block[k];
    outcome.correctedCount += r.status;
    outcome.quality = std::min(outcome.quality, BlockQuality(r.status, perBlock));
  }
  outcome.corrected = true;
  return result;
}

}  // namespace

IntgDmBlockOutcome IntgDecodeDataMatrixBlocks(int blocks, int dataWords, int checkWords, std::span<int32_t> codewords) {
  const int total = dataWords + checkWords;
  if (blocks <= 0 || dataWords < 0 || checkWords < 0 || total > static_cast<int>(codewords.size())) return {};
  if (blocks == 1) {
    std::span<int32_t> words = codewords.first(total);
    std::reverse(words.begin(), words.end());
    const IntgRsOutcome r = IntgRsDecode(IntgGetGaloisField(IntgFieldId::DataMatrix), words, checkWords);
    std::reverse(words.begin(), words.end());
    const bool blank = std::all_of(words.begin(), words.end(), [](int32_t v) { return v == 0; });
    if (r.status < 0 || blank) return {};
    return {.corrected = true, .correctedCount = r.status, .quality = BlockQuality(r.status, checkWords)};
  }
  // Only a failure of the very first block can mean the other interleaving; nothing has been written back then.
  const Interleaved first = DecodeInterleaved(blocks, dataWords, checkWords, codewords, 0);
  if (first.outcome.corrected || first.failedBlock != 0 || dataWords != kDmLargestDataWords) return first.outcome;
  return DecodeInterleaved(blocks, dataWords, checkWords, codewords, kDmSecondInterleaving).outcome;
}

}  // namespace kestro
