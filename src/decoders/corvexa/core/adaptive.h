// Adaptive enabling: the engine learns which symbologies are being read and spends its time on those.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "decoders/corvexa/core/letter.h"
#include "decoders/corvexa/core/menu.h"

namespace kestro {

// A class is a reader or a stage of the search. A symbology needs several, and a stage runs when any needs it.
namespace cvx_class {
inline constexpr uint32_t kLineSearch = 1U << 0;
inline constexpr uint32_t kLinear = 1U << 1;
inline constexpr uint32_t kTrioptic = 1U << 2;
inline constexpr uint32_t kMicroPdf = 1U << 4;
inline constexpr uint32_t kUpcEan = 1U << 6;
inline constexpr uint32_t kPdf417 = 1U << 7;
inline constexpr uint32_t kDataBar = 1U << 10;
inline constexpr uint32_t kPostal = 1U << 16;
inline constexpr uint32_t kOcr = 1U << 17;
inline constexpr uint32_t kBullsEye = 1U << 18;  // square: Aztec and QR Code
inline constexpr uint32_t kQrCode = 1U << 19;
inline constexpr uint32_t kDataMatrix = 1U << 20;
inline constexpr uint32_t kMaxiCode = 1U << 21;
inline constexpr uint32_t kDotLattice = 1U << 22;
inline constexpr uint32_t kGridMatrix = 1U << 23;
inline constexpr uint32_t kHanXin = 1U << 24;
inline constexpr uint32_t kCode128Far = 1U << 25;
inline constexpr uint32_t kUpcFar = 1U << 26;
inline constexpr uint32_t kExtraLines = 1U << 27;
inline constexpr uint32_t kQrSweep = 1U << 28;
inline constexpr uint32_t kRegionSearch = 1U << 29;
inline constexpr uint32_t kBlockSearch = 1U << 30;
inline constexpr uint32_t kAimLine = 1U << 31;
}  // namespace cvx_class

class CvxAdaptiveEnables {
 public:
  // Whether any of the classes is to be searched in this image.
  bool Enabled(const CvxMenu& menu, uint32_t classes) const {
    if (!menu.On(MenuTag::Adaptive) || countdown_ == 0) return true;
    return (byVigour_[std::min(menu[MenuTag::Vigour], kCvxFullVigour)] & classes) != 0;
  }

  // Likewise at ordinary vigour, and leaving aside the occasional search for everything.
  bool UsuallyEnabled(const CvxMenu& menu, uint32_t classes) const {
    constexpr int kOrdinaryVigour = 1;
    return !menu.On(MenuTag::Adaptive) || (byVigour_[kOrdinaryVigour] & classes) != 0;
  }

  void BeginImage(const CvxMenu& menu);
  void EndImage(const CvxMenu& menu);
  void Learn(const CvxMenu& menu, CvxLetter letter, bool printedAsDots);
  void RestartCountdown() { countdown_ = kImagesBetweenFullSearches; }

 private:
  static constexpr int kImagesBetweenFullSearches = 5;
  static constexpr int kFreshScore = 10;
  static constexpr uint8_t kAnyLetter = '{';
  static constexpr uint32_t kCostlyClasses =
      cvx_class::kCode128Far | cvx_class::kUpcFar | cvx_class::kExtraLines | cvx_class::kQrSweep;

  struct Remembered {
    uint8_t letter = 0;
    bool dots = false;
    int score = 0;
  };

  void Score(uint8_t letter, bool dots);

  std::array<uint32_t, kCvxFullVigour + 1> byVigour_{~kCostlyClasses, ~kCostlyClasses, ~kCostlyClasses};
  int countdown_ = kImagesBetweenFullSearches;
  std::array<Remembered, 16> remembered_{{{kAnyLetter, false, kFreshScore}}};
};

}  // namespace kestro
