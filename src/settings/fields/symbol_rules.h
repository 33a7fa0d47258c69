// Which of the symbols that were read count: length rules, and UPC/EAN prefixes that call for a second part.
#pragma once

#include "settings/profile.h"

namespace kestro {

// Lengths. 0 sets no rule.
inline constexpr Field kStraight25FixedLength = WholeByte(15);
inline constexpr Field kInterleaved25FixedLength1 = WholeByte(16);
inline constexpr Field kInterleaved25FixedLength2 = WholeByte(17);
inline constexpr Field kCommonMinLength = WholeByte(18);
inline constexpr Field kCommonFixedLength = WholeByte(19);
// pairs of a length and an identifier character; the bytes of kMultiCodeRuleTable
inline constexpr ByteRange kFixedLengthPairs{.first = 20, .count = 14};

// An EAN-13 with one of these prefixes is sent only with an add-on of that many digits.
inline constexpr Field kPrefix2AddOn5{.byte = 10, .firstBit = 6};
inline constexpr Field kPrefix977AddOn2{.byte = 13, .firstBit = 4};
inline constexpr Field kPrefix2AddOn2{.byte = 14, .firstBit = 2};
inline constexpr Field kPrefix978AddOn5{.byte = 14, .firstBit = 7};
inline constexpr Field kPrefix977AddOn5{.byte = 248, .firstBit = 1};
inline constexpr Field kPrefix491AddOn5{.byte = 258, .firstBit = 7};

// With one of these it needs an add-on of either size that is not refused.
inline constexpr Field kPrefixAddOn2Refused{.byte = 10, .firstBit = 0};
inline constexpr Field kPrefixAddOn5Refused{.byte = 10, .firstBit = 1};
inline constexpr Field kPrefix378AddOn{.byte = 13, .firstBit = 3};  // and 379
inline constexpr Field kPrefix414AddOn{.byte = 14, .firstBit = 3};  // and 419
inline constexpr Field kPrefix434AddOn{.byte = 14, .firstBit = 5};  // and 439
inline constexpr Field kPrefix378AddOn2Refused{.byte = 246, .firstBit = 4};

// Coupons.
inline constexpr Field kNumberSystem4Coupon{.byte = 10, .firstBit = 2};  // UPC-A waits for an extension in coupon mode
inline constexpr Field kCouponMarker{.byte = 10, .firstBit = 3};
inline constexpr Field kNumberSystem5Coupon{.byte = 12, .firstBit = 5};  // UPC-A needs an extension or an add-on

// Codabar.
inline constexpr Field kCodabarCombine{.byte = 0, .firstBit = 2};                // two short symbols make one result
inline constexpr Field kCodabarCheckKind{.byte = 4, .firstBit = 0, .width = 2};  // 2: modulo 7; holds kCodabarCheck
inline constexpr Field kCodabarLoneHalf{.byte = 248, .firstBit = 6};             // a half without its partner is sent

// With Code 32 on, six Code 39 characters that are no Code 32 are sent all the same.
inline constexpr Field kCode32PassesCode39{.byte = 3, .firstBit = 7};

// A result of which the format rules leave nothing is no read.
inline constexpr Field kEmptyOutputIsNoRead{.byte = 434, .firstBit = 0};

}  // namespace kestro
