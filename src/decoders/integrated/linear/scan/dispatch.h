// The linear dispatcher: every crossing list of a scan line goes through the scan wrappers of the enabled linear
// symbologies, in one fixed order of priority. A symbology whose decoder is not built in has empty wrappers and is
// passed over.
#pragma once

#include <cstdint>

namespace kestro {

struct IntgDecodeContext;

// edgesEnd points just past the list's closing entry; pairs is its number of bar-space pairs.
using IntgScanWrapper = void (*)(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
// Code 39 tells its variants apart by an argument: 0 and 1 plain (1 with its wider option set), 2 and 3 the dollar
// variant.
using IntgVariantScanWrapper = void (*)(const int16_t* edgesEnd, uint32_t pairs, uint32_t variant,
                                        IntgDecodeContext& ctx);
// The PDF417 row finders, once per polarity of their search.
using IntgFlaggedScanWrapper = void (*)(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx, bool flag);

// Each pair reads forward, then backward; a four-wrapper row looks for the start pattern then the stop pattern.
struct IntgLinearScanWrappers {
  struct Pair {
    IntgScanWrapper forward = nullptr;
    IntgScanWrapper backward = nullptr;
  };
  struct StartStop {
    IntgScanWrapper startForward = nullptr;
    IntgScanWrapper stopForward = nullptr;
    IntgScanWrapper startBackward = nullptr;
    IntgScanWrapper stopBackward = nullptr;
  };

  Pair upcEan;
  Pair code128;
  Pair code128Short;
  IntgVariantScanWrapper code39Forward = nullptr;
  IntgVariantScanWrapper code39Backward = nullptr;
  Pair code93;
  Pair code11;
  StartStop itf;
  StartStop msi;
  StartStop straight25ThreeBar;
  StartStop straight25TwoBar;
  Pair codabar;
  Pair telepen;
  StartStop x5;
  StartStop x9;
  Pair x2;
  Pair stackedL1;
  IntgScanWrapper xf = nullptr;
  Pair dataBarExpanded;
  Pair dataBarOmni;
  Pair dataBarLimited;
  IntgScanWrapper xc = nullptr;
  IntgScanWrapper x1 = nullptr;
  IntgFlaggedScanWrapper pdf417Start = nullptr;
  IntgFlaggedScanWrapper pdf417Stop = nullptr;
};

IntgLinearScanWrappers& IntgLinearScanners();

// Runs the enabled wrappers over one crossing list of crossings entries (the closing one left out).
void IntgDispatchLinearScan(const int16_t* edgesEnd, uint32_t crossings, IntgDecodeContext& ctx);

// Gives the core its doors to the linear decoders: the dispatcher, the registration and the fine-scan readers.
void IntgInstallLinearDecoders();

}  // namespace kestro
