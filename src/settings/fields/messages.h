// The queuing of results, and the sets of codes that are sent together.
#pragma once

#include "settings/profile.h"

namespace kestro {

inline constexpr Field kSortBatch{.byte = 179, .firstBit = 0};
inline constexpr Field kSortBatchDescending{.byte = 179, .firstBit = 1};
inline constexpr Field kTestStatistics{.byte = 180, .firstBit = 6};  // the low bit of kStatisticsMode
inline constexpr Field kNoReadTextRaw{.byte = 183, .firstBit = 1};   // sent without header and trailer
inline constexpr Field kOutputSuppressed{.byte = 212, .firstBit = 5};
inline constexpr ByteRange kNoReadCharacters{.first = 215, .count = 10};  // empty for "NO READ"
inline constexpr Field kKeepLogAfterTransfer{.byte = 479, .firstBit = 4};

// Multi-code rules: pairs of a length (0 for any) and a SymbologyIdChar (0 ends the list). The later ones overlap the
// affixes and many flags.
inline constexpr ByteRange kMultiCodeRuleTable{.first = 20, .count = 98};
inline constexpr Field kWarnOfIncompleteSet{.byte = 185, .firstBit = 3};
inline constexpr Field kSendIncompleteSet{.byte = 204, .firstBit = 0};
inline constexpr Field kSendFirstOfSet{.byte = 274, .firstBit = 5};  // the rules are then an order of preference

// The pattern form of the first four rules: each has two prefixes of two bytes in either table.
inline constexpr Field kMultiCodePatternForm{.byte = 247, .firstBit = 3};
inline constexpr ByteRange kMultiCodePatterns{.first = 300, .count = 16};
inline constexpr ByteRange kMultiCodeFurtherPatterns{.first = 316, .count = 16};
inline constexpr Field kMultiCodeIdentifierFlags{.byte = 448, .firstBit = 0, .width = 4};  // a bit per rule
inline constexpr Field kMultiCodeLengthFlags{.byte = 448, .firstBit = 4, .width = 4};

}  // namespace kestro
