// The symbol characters and finder patterns of GS1 DataBar (ISO/IEC 24724), from their element widths in modules.
#pragma once

#include <span>
#include <string_view>

#include "decoders/symbology/linear/pattern.h"

namespace kestro::databar {

inline constexpr int kCharacterElements = 8;
inline constexpr int kFinderElements = 5;
inline constexpr int kLimitedElements = 14;

inline constexpr int kFinderModules = 15;
inline constexpr int kOutsideModules = 16;
inline constexpr int kInsideModules = 15;
inline constexpr int kExpandedModules = 17;
inline constexpr int kLimitedModules = 26;
inline constexpr int kLimitedCheckModules = 18;

// By value.
inline constexpr auto kOmniFinders =
    Patterns<kFinderElements>({38211, 35511, 33711, 31911, 27411, 25611, 23811, 15711, 13911});
inline constexpr auto kExpandedFinders = Patterns<kFinderElements>({18411, 36411, 34611, 32811, 26511, 22911});
static_assert(AllSpan(kOmniFinders, kFinderModules) && AllSpan(kExpandedFinders, kFinderModules));

// The finders of an Expanded symbol with two, three, ... of them, as letters by value from A. Forms 1 and 2 alternate.
inline constexpr std::string_view kExpandedFinderSequences[] = {
    "AA", "ABB", "ACBD", "AEBDC", "AEBDDF", "AEBDEFF", "AABBCCDD", "AABBCCDEE", "AABBCCDEFF", "AABBCDDEEFF"};

using Widths = std::span<const int>;

// The widths are in the character's own order, which in Omnidirectional and Expanded leads towards its finder.
// kNoValue for widths that are no such character.
int OutsideValue(Widths widths);
int InsideValue(Widths widths);
int ExpandedValue(Widths widths);
int LimitedValue(Widths widths);
int LimitedCheckValue(Widths widths);

inline constexpr int kOmniModulus = 79;
inline constexpr int kLimitedModulus = 89;
inline constexpr int kExpandedModulus = 211;

// What the character at this place (from 0) adds to the checksum: the weights run through the powers of 3.
int ChecksumShare(Widths widths, int place, int modulus);

}  // namespace kestro::databar
