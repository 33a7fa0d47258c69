// What one decode is asked to do: the image, the host's callbacks and one option word per symbology. The instance
// builds it before every decode; the whole decode reads it.
#pragma once

#include <cstdint>

namespace kestro {

struct IntgResult;

// A symbology's option word. kIntgSlotOff turns most symbologies off; the exceptions are noted at their fields.
using IntgSymbologySlot = int32_t;
inline constexpr IntgSymbologySlot kIntgSlotOff = -1;

// The host's answers to may-continue and notify.
inline constexpr int kIntgHostStop = 0;
inline constexpr int kIntgHostGiveUp = 2;  // leave the current candidate

struct IntgDecodeParams {
  using ResultCallback = void (*)(const IntgResult& result);
  using MayContinueCallback = int (*)();
  using NotifyCallback = int (*)(int code);
  using Hook = void (*)();

  uint8_t* pixels = nullptr;     // 8-bit grey; the pre-filters may work on it in place
  uint8_t* auxPixels = nullptr;  // the grid scan's image while it runs, when set
  int32_t stride = 0;            // bytes per row
  int32_t width = 0;
  int32_t height = 0;
  int32_t layout = 0;   // 0..3; bit 0 also reads as "mirrored left to right"
  int32_t centreX = 0;  // the preferred centre
  int32_t centreY = 0;

  ResultCallback onResult = nullptr;
  MayContinueCallback mayContinue = nullptr;  // 0 stops the decode
  NotifyCallback notify = nullptr;            // 0 stops the decode
  Hook hookA = nullptr;                       // carried for the host; never called
  Hook hookB = nullptr;

  IntgSymbologySlot maxiCodeOptions = 63;  // off at 0
  IntgSymbologySlot pdf417Options = 0;
  IntgSymbologySlot code128Options = 0;
  IntgSymbologySlot code39Options = 0;
  IntgSymbologySlot itfOptions = 0;
  IntgSymbologySlot upcEanOptions = 0;
  IntgSymbologySlot codabarOptions = 0;
  IntgSymbologySlot dataMatrixOptions = 1;  // off when both low bits are clear
  IntgSymbologySlot qrOptions = 1;          // off at 0
  IntgSymbologySlot postalOptions = kIntgSlotOff;
  IntgSymbologySlot dataBarOptions = kIntgSlotOff;
  IntgSymbologySlot compositeOptions = kIntgSlotOff;
  IntgSymbologySlot code93Options = kIntgSlotOff;
  IntgSymbologySlot aztecOptions = kIntgSlotOff;  // off at 0 when built by the instance
  IntgSymbologySlot stackedL1Options = kIntgSlotOff;
  IntgSymbologySlot straight25TwoBarOptions = kIntgSlotOff;
  IntgSymbologySlot straight25ThreeBarOptions = kIntgSlotOff;
  IntgSymbologySlot msiOptions = kIntgSlotOff;
  IntgSymbologySlot x1Options = kIntgSlotOff;
  IntgSymbologySlot options36 = kIntgSlotOff;
  IntgSymbologySlot code11Options = kIntgSlotOff;
  IntgSymbologySlot x2Options = kIntgSlotOff;
  IntgSymbologySlot telepenOptions = kIntgSlotOff;
  IntgSymbologySlot x5Options = kIntgSlotOff;
  IntgSymbologySlot ocrOptions = kIntgSlotOff;  // off when negative
  IntgSymbologySlot x9Options = kIntgSlotOff;
  IntgSymbologySlot options43 = kIntgSlotOff;
  IntgSymbologySlot xcOptions = kIntgSlotOff;
  IntgSymbologySlot hanXinOptions = kIntgSlotOff;  // one bit per variant; off at 0
  IntgSymbologySlot xfOptions = kIntgSlotOff;
  int32_t option47 = 0;  // 0..50, as settings word GridScanKeepsCentre

  bool Mirrored() const { return layout != 0; }
};

}  // namespace kestro
