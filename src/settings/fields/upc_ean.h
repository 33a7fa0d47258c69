// UPC, EAN and their add-ons, coupons and book codes.
#pragma once

#include "settings/profile.h"

namespace kestro {

// UPC-A.
inline constexpr Field kUpcAEnabled{.byte = 2, .firstBit = 6};        // "UAON"
inline constexpr Field kUpcASendCheck{.byte = 75, .firstBit = 7};     // "UATC"
inline constexpr Field kUpcANumberSystem{.byte = 75, .firstBit = 1};  // "UANS"
inline constexpr Field kUpcAAsEan13{.byte = 75, .firstBit = 4};
inline constexpr Field kUpcEanAsGtin14{.byte = 75, .firstBit = 0};  // UPC-A, EAN-13 and EAN-8 are padded to 14 digits
inline constexpr Field kUpcASentParts{
    .byte = 76, .firstBit = 0, .width = 2};  // bit 1 the maker's digits, bit 0 the product's
// "UATN": bit 0 sends the number system, bit 1 a leading 0
inline constexpr Field kUpcAPreamble{.byte = 518, .firstBit = 0, .width = 2};
inline constexpr Field kUpcAAddOn2{.byte = 12, .firstBit = 7};          // "UAC2"
inline constexpr Field kUpcAAddOn5{.byte = 12, .firstBit = 6};          // "UAC5"
inline constexpr Field kUpcAAddOnRequired{.byte = 12, .firstBit = 3};   // "UASR"
inline constexpr Field kUpcAAddOnSeparator{.byte = 12, .firstBit = 0};  // "UAAS"
inline constexpr Field kUpcShortMargin{.byte = 472, .firstBit = 7};     // "UESM"

// UPC-E.
inline constexpr Field kUpcEEnabled{.byte = 2, .firstBit = 0};            // "UEON"
inline constexpr Field kUpcE1Enabled{.byte = 282, .firstBit = 4};         // "U1ON"
inline constexpr Field kUpcEExpand{.byte = 75, .firstBit = 5};            // "UEEP"
inline constexpr Field kUpcESendCheck{.byte = 75, .firstBit = 6};         // "UETC"
inline constexpr Field kUpcESendNumberSystem{.byte = 75, .firstBit = 3};  // "UETN", also "UETN1"
inline constexpr Field kUpcELeadingZero{.byte = 507, .firstBit = 1};      // "UETH", also "UETH1"
inline constexpr Field kUpcEAddOn2{.byte = 282, .firstBit = 7};           // "UEC2"
inline constexpr Field kUpcEAddOn5{.byte = 282, .firstBit = 6};           // "UEC5"
inline constexpr Field kUpcEAddOnRequired{.byte = 282, .firstBit = 3};    // "UESR": the bit of kCode93Append
inline constexpr Field kUpcEAddOnSeparator{.byte = 282, .firstBit = 2};   // "UEAS"

// EAN-13.
inline constexpr Field kEan13Enabled{.byte = 2, .firstBit = 1};           // "E3ON"
inline constexpr Field kEan13SendCheck{.byte = 79, .firstBit = 2};        // "E3TC"
inline constexpr Field kEan13CutLast{.byte = 517, .firstBit = 2};         // "CUE13"
inline constexpr Field kEan13AddOn2{.byte = 282, .firstBit = 5};          // "E3C2"
inline constexpr Field kEan13AddOn5{.byte = 283, .firstBit = 5};          // "E3C5"
inline constexpr Field kEan13AddOnRequired{.byte = 283, .firstBit = 4};   // "E3SR"
inline constexpr Field kEan13AddOnSeparator{.byte = 283, .firstBit = 1};  // "E3AS"
inline constexpr Field kIssnEnabled{.byte = 151, .firstBit = 7};          // "ISON"
inline constexpr Field kIssnSendCheck{.byte = 151, .firstBit = 5};        // "ISTS"
inline constexpr Field kIssnHyphen{.byte = 151, .firstBit = 6};
inline constexpr Field kIsbnEnabled{.byte = 13, .firstBit = 7};  // "IBON"
inline constexpr Field kIsbnDigits{.byte = 13, .firstBit = 5};   // "IBDG"

// EAN-8.
inline constexpr Field kEan8Enabled{.byte = 2, .firstBit = 4};           // "E8ON"
inline constexpr Field kEan8SendCheck{.byte = 79, .firstBit = 0};        // "E8TC"
inline constexpr Field kEan8CutLast{.byte = 517, .firstBit = 3};         // "CUE8"
inline constexpr Field kEan8AddOn2{.byte = 283, .firstBit = 7};          // "E8C2"
inline constexpr Field kEan8AddOn5{.byte = 283, .firstBit = 6};          // "E8C5"
inline constexpr Field kEan8AddOnRequired{.byte = 283, .firstBit = 3};   // "E8SR"
inline constexpr Field kEan8AddOnSeparator{.byte = 283, .firstBit = 2};  // "E8AS"
inline constexpr Field kEan8AsEan13{.byte = 75, .firstBit = 2};          // "E813"

// Coupons.
inline constexpr Field kCouponCode{.byte = 3, .firstBit = 4};             // "UCON"
inline constexpr Field kCouponRequired{.byte = 250, .firstBit = 5};       // "UCRQ"
inline constexpr Field kCoupon99{.byte = 10, .firstBit = 5};              // "99ON"
inline constexpr Field kLinkedPartIdentifier{.byte = 14, .firstBit = 1};  // "]C1" before the GS1-128 part
inline constexpr Field kLinkedPartKeepsGs{.byte = 14, .firstBit = 4};
inline constexpr Field kCouponMode{.byte = 512, .firstBit = 2, .width = 2};  // "COUPON"

}  // namespace kestro
