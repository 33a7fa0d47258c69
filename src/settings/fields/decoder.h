// Which engines run, for how long, where they look and how hard they try.
#pragma once

#include "settings/profile.h"

namespace kestro {

// "RB": 0 normal, 1 inverse, 2 both; also "RB_HX"
inline constexpr Field kInverseMode{.byte = 36, .firstBit = 0, .width = 2};
inline constexpr Field kMirroredImage{.byte = 5, .firstBit = 0};
inline constexpr Field kFastLinearDecodes{.byte = 171, .firstBit = 0};             // else it only measures
inline constexpr Field kDecodeTimeout{.byte = 192, .firstBit = 0, .width = 4};     // "DI": 50 ms units; 0 none
inline constexpr Field kInverseRetry{.byte = 260, .firstBit = 0};                  // Integrated engine
inline constexpr Field kDecoderPreset{.byte = 281, .firstBit = 0, .width = 2};     // "ESP"
inline constexpr Field kEnhancedSearch{.byte = 281, .firstBit = 3};                // "ESF"
inline constexpr Field kContrastImprovement{.byte = 294, .firstBit = 0};           // "CI"
inline constexpr Field kDamagedCodes{.byte = 294, .firstBit = 1};                  // "DAM"
inline constexpr Field kDecodeWindowLeft = WholeByte(423);                         // "DECLFT": per cent of the frame
inline constexpr Field kDecodeWindowTop = WholeByte(424);                          // "DECTOP"
inline constexpr Field kDecodeWindowRight = WholeByte(425);                        // "DECRGT"
inline constexpr Field kDecodeWindowBottom = WholeByte(426);                       // "DECBOT"
inline constexpr Field kDecodeWindowMode{.byte = 432, .firstBit = 0, .width = 2};  // "DECWIN"
// "DEC": 1 fast linear, 2 Integrated, 4 Corvexa, 8 QVO
inline constexpr Field kEngineSelection{.byte = 475, .firstBit = 1, .width = 4};
inline constexpr Field kEngineSelectionLowBits{.byte = 475, .firstBit = 1, .width = 3};
inline constexpr Field kAdvancedQr{.byte = 475, .firstBit = 6};      // "ADQR"
inline constexpr Field kLongDecode{.byte = 475, .firstBit = 7};      // "LONG": five times the time on odd frames
inline constexpr Field kDropFirstFrame{.byte = 513, .firstBit = 5};  // "DP1FRM"
inline constexpr Field kFixedMount{.byte = 513, .firstBit = 6};      // "FIXMNT"
inline constexpr Field kRasterMode{.byte = 515, .firstBit = 0, .width = 3};          // "RASMOD"
inline constexpr Field kMisreadImprovement{.byte = 515, .firstBit = 4, .width = 3};  // "MISIMP"
inline constexpr Field kDirectPartMarking{.byte = 516, .firstBit = 5, .width = 2};   // "DPM"
inline constexpr Field kDecodePasses{.byte = 516, .firstBit = 7};                    // "DECPAS"
inline constexpr Field kEdgeDecoding{.byte = 517, .firstBit = 7};                    // "DECEDG"
inline constexpr Field kSpeedMode{.byte = 518, .firstBit = 5};                       // "SPEED"
inline constexpr Field kLowResolutionOff{.byte = 519, .firstBit = 5};                // overrides "LOWR"
inline constexpr Field kQuickInContinuousMode{.byte = 519, .firstBit = 6};           // "CONQIC"
inline constexpr Field kQuickInSessionMode{.byte = 519, .firstBit = 7};              // "PREQIC"
inline constexpr Field kSlowDecodeLimitHigh = WholeByte(523);  // "UPTIME": ms; the bytes of the output window
inline constexpr Field kSlowDecodeLimitLow = WholeByte(524);   // "UPTIME"
inline constexpr Field kAlternateEngineSelection{.byte = 525, .firstBit = 0, .width = 4};  // "DECX"
inline constexpr Field kAlternateEnginePeriod{.byte = 525, .firstBit = 4, .width = 4};     // "DECF": frames
inline constexpr Field kDecodeVigour{.byte = 527, .firstBit = 0, .width = 2};              // "DECVGR"
inline constexpr Field kDecodeRotation{.byte = 527, .firstBit = 2, .width = 2};            // "DECROT"
inline constexpr Field kQuickFirstFrame{.byte = 527, .firstBit = 4};                       // "DECQIC"
inline constexpr Field kSaveSlowFrames{.byte = 527, .firstBit = 7};                        // "UPIMG"
inline constexpr Field kDirectPartMarkingEffort = WholeByte(528);                          // "DPME"
inline constexpr Field kSymbolsPerFrame{.byte = 531, .firstBit = 4, .width = 3};           // "DECQTY"
inline constexpr Field kDecodeTimeoutFactor{.byte = 535, .firstBit = 0, .width = 4};       // 0 counts as 1
inline constexpr Field kDecodeSession{.byte = 536, .firstBit = 0, .width = 4};             // "DECSES"
inline constexpr Field kSubPixel{.byte = 536, .firstBit = 4};                              // "SUBPIX"
inline constexpr Field kSubModule{.byte = 536, .firstBit = 5};                             // "SUBMLD"
inline constexpr Field kLowResolution{.byte = 536, .firstBit = 6};                         // "LOWR"
inline constexpr Field kLowContrast{.byte = 537, .firstBit = 0, .width = 4};               // "LOWC"
inline constexpr Field kDecoderOptimisation{.byte = 621, .firstBit = 1};                   // "DECOPT", also "HTB"
inline constexpr Field kDirectPartMarkingFilter = WholeByte(622);                          // "DPMF"

}  // namespace kestro
