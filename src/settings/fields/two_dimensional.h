// The stacked, composite and matrix symbologies. A maximum length of 0 stands for the symbology's own limit.
#pragma once

#include "settings/profile.h"

namespace kestro {

// Stacked.
inline constexpr Field kCodablockAEnabled{.byte = 264, .firstBit = 0};   // "CAON"
inline constexpr Field kCodablockFEnabled{.byte = 264, .firstBit = 1};   // "CFON"
inline constexpr Field kPdf417Enabled{.byte = 0, .firstBit = 0};         // "PF47ON"
inline constexpr Field kMacroPdf417Enabled{.byte = 517, .firstBit = 5};  // "MAPFON"
inline constexpr Field kMicroPdf417Enabled{.byte = 4, .firstBit = 7};    // "MIPFON"
inline constexpr Field kPdf417MinLength = WholeByte(562);                // "PFMIN"
inline constexpr Field kPdf417MaxLength = WholeByte(563);                // "PFMAX"

// Composites.
inline constexpr Field kCompositeGs1128{.byte = 150, .firstBit = 5};   // "CC128"
inline constexpr Field kCompositeUpcEan{.byte = 150, .firstBit = 6};   // "CCUPE"
inline constexpr Field kCompositeDataBar{.byte = 150, .firstBit = 7};  // "CCRSS"
inline constexpr Field kTlc39A{.byte = 150, .firstBit = 3};            // "TC39A"
inline constexpr Field kTlc39B{.byte = 150, .firstBit = 4};            // "TC39B": with kTlc39A it turns composites off

// QR Code.
inline constexpr Field kQrEnabled{.byte = 6, .firstBit = 2};       // "QRON"
inline constexpr Field kQrInverse{.byte = 6, .firstBit = 3};       // "QRRV"
inline constexpr Field kMicroQrEnabled{.byte = 6, .firstBit = 5};  // "MQRON"
inline constexpr Field kMicroQrInverse{.byte = 6, .firstBit = 6};  // "MQRRV"
inline constexpr Field kQrMinLength = WholeByte(560);              // "QRMIN"
inline constexpr Field kQrMaxLength = WholeByte(561);              // "QRMAX"

// Data Matrix.
inline constexpr Field kDataMatrixEnabled{.byte = 5, .firstBit = 3};                    // "DMON"
inline constexpr Field kDataMatrixInverse{.byte = 5, .firstBit = 2};                    // "DMRV"
inline constexpr Field kDataMatrixLowIntensity{.byte = 518, .firstBit = 2};             // "DMLI"
inline constexpr Field kDataMatrixMirror{.byte = 513, .firstBit = 3};                   // "DMMR"
inline constexpr Field kDataMatrixRectangular{.byte = 5, .firstBit = 1};                // "DMREC"
inline constexpr Field kDataMatrixMinLength = WholeByte(564);                           // "DMMIN"
inline constexpr Field kDataMatrixMaxLength = WholeByte(565);                           // "DMMAX"
inline constexpr Field kDataMatrixOrientation{.byte = 513, .firstBit = 0};              // "DMOR"
inline constexpr Field kDataMatrixDeformed{.byte = 513, .firstBit = 1};                 // "DMDE"
inline constexpr Field kDataMatrixSmall{.byte = 254, .firstBit = 2, .width = 2};        // "DMSM"
inline constexpr Field kDataMatrixHighDensity{.byte = 527, .firstBit = 5, .width = 2};  // "DMHD"
inline constexpr Field kDataMatrixBinarise{.byte = 513, .firstBit = 7};                 // "DMBI"
inline constexpr Field kDataMatrixMaxSize = WholeByte(241);                             // modules
inline constexpr Field kDataMatrixMinSize = WholeByte(242);
inline constexpr Field kDataMatrixShiftedTiles{.byte = 254, .firstBit = 5};
inline constexpr Field kDataMatrixUnevenModules{.byte = 254, .firstBit = 6};
inline constexpr Field kDataMatrixLowContrast{.byte = 254, .firstBit = 7};

// MaxiCode.
inline constexpr Field kMaxiCodeEnabled{.byte = 6, .firstBit = 4};                      // "MXON"
inline constexpr Field kMaxiCodeSymbolSize{.byte = 602, .firstBit = 0, .width = 4};     // "MXSBL"
inline constexpr Field kMaxiCodeMessageLength{.byte = 602, .firstBit = 4, .width = 4};  // "MXMSL"
inline constexpr Field kMaxiCodeMinLength = WholeByte(568);                             // "MXMIN"
inline constexpr Field kMaxiCodeMaxLength = WholeByte(569);                             // "MXMAX"

// Aztec.
inline constexpr Field kAztecEnabled{.byte = 6, .firstBit = 0};  // "AZON"
inline constexpr Field kAztecInverse{.byte = 6, .firstBit = 1};  // "AZRV"
// "AZAP": also files results of every symbology into batches
inline constexpr Field kStructuredAppend{.byte = 244, .firstBit = 6};
inline constexpr Field kAztecMinLength = WholeByte(566);  // "AZMIN", also "OCRMIN"
inline constexpr Field kAztecMaxLength = WholeByte(567);  // "AZMAX", also "OCRMAX"

// Han Xin and Grid Matrix.
inline constexpr Field kHanXinEnabled{.byte = 273, .firstBit = 1};      // "HXON"
inline constexpr Field kHanXinInverse{.byte = 513, .firstBit = 4};      // "HXRV"
inline constexpr Field kGridMatrixEnabled{.byte = 513, .firstBit = 2};  // "GMON"

}  // namespace kestro
