// Exposure control, lighting and image enhancement.
#pragma once

#include "settings/profile.h"

namespace kestro {

inline constexpr Field kUseGainTable{.byte = 173, .firstBit = 7};  // "DG"
inline constexpr Field kAutoExposureOff{.byte = 251, .firstBit = 1};
inline constexpr Field kExposureControlOff{.byte = 255, .firstBit = 3};
inline constexpr Field kReportSaturation{.byte = 292, .firstBit = 6};
inline constexpr Field kTargetBrightness = WholeByte(430);                           // "CONTST"
inline constexpr Field kGainLimit = WholeByte(449);                                  // "GAIN31": sixteenths
inline constexpr Field kSkipExposureSteps{.byte = 518, .firstBit = 3};               // "DISEXP"
inline constexpr Field kFixedExposureHigh = WholeByte(520);                          // "EXP0": all three 0: automatic
inline constexpr Field kFixedExposureMiddle = WholeByte(521);                        // "EXP1"
inline constexpr Field kFixedExposureLow = WholeByte(522);                           // "EXP2"
inline constexpr Field kFixedGain = WholeByte(529);                                  // "GAIN": 0: from the gain table
inline constexpr Field kMaxExposureHigh = WholeByte(603);                            // "MXEXP1"
inline constexpr Field kMaxExposureLow = WholeByte(604);                             // "MXEXP0"
inline constexpr Field kMinExposure = WholeByte(605);                                // "MINEXP"
inline constexpr ByteRange kGainTable{.first = 606, .count = 8};                     // "DGAIN0" to "DGAIN7"
inline constexpr Field kTwoRegionMetering{.byte = 621, .firstBit = 0};               // "SPEXP", also "HTU"
inline constexpr Field kFixedMountExposure{.byte = 640, .firstBit = 0, .width = 4};  // "FIXEXP"
inline constexpr Field kFixedMountGain{.byte = 640, .firstBit = 4, .width = 4};      // "FIXGAI"
inline constexpr Field kFixedMountFrames{.byte = 641, .firstBit = 0, .width = 4};    // "FIXFRM"
inline constexpr Field kFixedMountDecoder{.byte = 641, .firstBit = 4, .width = 4};   // "FIXDEC"
inline constexpr Field kUseImageInMemory{.byte = 750, .firstBit = 0};                // no capture

// Lighting.
inline constexpr Field kAimerMode{.byte = 223, .firstBit = 2, .width = 2};  // "AI": 0 off, 1 while scanning, 2 always
inline constexpr Field kIlluminationLevel{.byte = 224, .firstBit = 2, .width = 2};        // "IL": 0 off
inline constexpr Field kIlluminationControl{.byte = 292, .firstBit = 0, .width = 2};      // "IC"
inline constexpr Field kIlluminationControlMode{.byte = 292, .firstBit = 2, .width = 2};  // follows a change of "IC"
inline constexpr Field kLightingDriverOptions{.byte = 292, .firstBit = 4, .width = 2};

// Image enhancement.
inline constexpr Field kEnhanceSteps{.byte = 463, .firstBit = 1, .width = 2};  // "RU": the next two fields
inline constexpr Field kEnhanceBlur{.byte = 463, .firstBit = 1};
inline constexpr Field kEnhanceStretch{.byte = 463, .firstBit = 2};
inline constexpr Field kEnhanceEveryFrame{.byte = 463, .firstBit = 3};  // "RUA"
inline constexpr Field kEnhanceLowLevel = WholeByte(504);
inline constexpr Field kEnhanceHighLevel = WholeByte(505);
inline constexpr Field kEnhanceCopyUnchanged{.byte = 506, .firstBit = 0};
inline constexpr Field kEnhanceCompressHighlights{.byte = 506, .firstBit = 1};
inline constexpr Field kEnhanceHardStretch{.byte = 506, .firstBit = 2};

}  // namespace kestro
