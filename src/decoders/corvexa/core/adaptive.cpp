#include "decoders/corvexa/core/adaptive.h"

#include <string_view>

namespace kestro {
namespace {

struct LetterClasses {
  std::string_view letters;
  uint32_t classes;
};

using namespace cvx_class;

constexpr uint32_t kAnyLinear = kLineSearch | kLinear;

// Some letters belong to symbologies that this engine does not read; a host may still name them.
constexpr LetterClasses kClassesByLetter[] = {
    {"<fghmnt", kAnyLinear},
    {"DE", kAnyLinear | kAimLine},
    {"Qq", kAnyLinear | kExtraLines},
    {"abei", kAnyLinear | kAimLine | kExtraLines},
    {"Ij", kAnyLinear | kAimLine | kExtraLines | kCode128Far},
    {"cd", kAnyLinear | kAimLine | kUpcEan | kUpcFar},
    {";", kAnyLinear | kAimLine | kUpcEan | kUpcFar | kDataBar},
    {"Z", kAnyLinear | kUpcEan},
    {"T", kAnyLinear | kMicroPdf},
    {"?", kAnyLinear | 1U << 3},
    {"=", kLineSearch | kTrioptic},
    {"R", kLineSearch | kMicroPdf},
    {"r", kLineSearch | kPdf417 | kExtraLines},
    {"y", kLineSearch | kAimLine | kDataBar | kMicroPdf | kPdf417},
    {"W", kLineSearch | 1U << 5},
    {"o", kLineSearch | 1U << 8},
    {"l", kLineSearch | 1U << 9},
    {"u", kLineSearch | 1U << 11},
    {"ABCJKLMNP", kPostal},
    {"O", kOcr},
    {".", kDotLattice},
    {"H", kRegionSearch | kBullsEye | kHanXin},
    {"s", kRegionSearch | kBullsEye | kQrCode | kQrSweep},
    {"w", kRegionSearch | kDataMatrix},
    {"Sz", kBlockSearch | kBullsEye},
    {"X", kBlockSearch | kGridMatrix},
    {"x", kBlockSearch | kMaxiCode},
    {"{", ~(kCode128Far | kUpcFar | kExtraLines | kQrSweep)},
};

constexpr uint8_t kFirstLetter = '.';
constexpr uint8_t kLastLearnable = 'z';

uint32_t ClassesOf(uint8_t letter) {
  for (const auto& [letters, classes] : kClassesByLetter) {
    if (letters.find(static_cast<char>(letter)) != std::string_view::npos) return classes;
  }
  return 0;
}

// The list ends at the first byte that is no letter.
uint32_t AlwaysEnabled(const CvxMenu& menu, uint8_t lastLetter) {
  uint32_t classes = 0;
  for (const uint8_t letter : menu.Text(MenuTag::AlwaysEnabledLetters)) {
    if (letter < kFirstLetter || letter > lastLetter) break;
    classes |= ClassesOf(letter);
  }
  return classes;
}

}  // namespace

void CvxAdaptiveEnables::BeginImage(const CvxMenu& menu) {
  if (menu.Text(MenuTag::OcrGroupH).find("tilonly") == std::string_view::npos) return;
  byVigour_.fill(AlwaysEnabled(menu, kAnyLetter));
  countdown_ = 1;
}

void CvxAdaptiveEnables::EndImage(const CvxMenu& menu) {
  countdown_ = menu[MenuTag::Vigour] >= kCvxFullVigour || countdown_ == 0 ? kImagesBetweenFullSearches : countdown_ - 1;
}

void CvxAdaptiveEnables::Learn(const CvxMenu& menu, CvxLetter letter, bool printedAsDots) {
  constexpr int kFirmScore = 9;
  const auto code = static_cast<uint8_t>(letter);
  if (letter == CvxLetter::QualityReport || code < kFirstLetter || code > kLastLearnable) return;
  Score(code, printedAsDots);

  uint32_t firm = AlwaysEnabled(menu, kLastLearnable);
  uint32_t recent = firm;
  for (const Remembered& entry : remembered_) {
    const uint32_t classes = ClassesOf(entry.letter) | (entry.dots ? kDotLattice : 0);
    if (entry.score > 0) recent |= classes;
    if (entry.score >= kFirmScore) firm |= classes;
  }
  byVigour_ = {firm, recent, recent | kCostlyClasses};
}

// The leader's score is held at a ceiling, so that every read of it lets the others fade.
void CvxAdaptiveEnables::Score(uint8_t letter, bool dots) {
  constexpr int kTopScore = 20;
  auto* entry = std::ranges::find_if(remembered_, [&](const Remembered& known) {
    return known.letter == letter && known.dots == dots && known.score;
  });
  if (entry != remembered_.end()) {
    entry->score = std::max(entry->score + 1, kFreshScore);
  } else {
    *std::ranges::min_element(remembered_, {}, &Remembered::score) = {letter, dots, kFreshScore};
  }
  std::ranges::sort(remembered_, std::greater(), &Remembered::score);
  const int excess = std::max(remembered_.front().score - kTopScore, 0);
  for (Remembered& known : remembered_) known.score = std::max(known.score - excess, 0);
}

}  // namespace kestro
