// The program-wide symbology numbers that the result stages of engine M test.
#pragma once

#include <cstdint>

namespace kestro::qvo::qvo_id {

// These numbers are also written as plain literals elsewhere, such as 40 to 80 in
// QvoIsAreaSymbology and 36 in the MicroPDF417 row decoder, so a changed value has to be changed
// there too.
inline constexpr uint8_t kEan13 = 1;
inline constexpr uint8_t kUpcE = 4;
inline constexpr uint8_t kEanUpcLast = 12;  // 1..4 plain, 5..8 with two add-on digits, 9..12 with five
inline constexpr uint8_t kAddOn2First = 5;
inline constexpr uint8_t kAddOn5First = 9;
inline constexpr uint8_t kCode39 = 13;
inline constexpr uint8_t kInterleaved2of5 = 15;
inline constexpr uint8_t kStraight2of5 = 16;
inline constexpr uint8_t kMatrix2of5 = 17;
inline constexpr uint8_t kCodabar = 19;
inline constexpr uint8_t kAmes = 20;  // Codabar in its AMES form
inline constexpr uint8_t kMsi = 21;
inline constexpr uint8_t kPlessey = 22;
inline constexpr uint8_t kCode128 = 23;
inline constexpr uint8_t kCode93 = 25;
inline constexpr uint8_t kCode11 = 26;
inline constexpr uint8_t kTelepen = 27;
inline constexpr uint8_t kCode39Cpi = 29;
// The list does not run in numerical order here: 34 stands before 30, so look for a taken number
// by value and not by place.
inline constexpr uint8_t kGs1128 = 34;
inline constexpr uint8_t kCodablockA = 30;
inline constexpr uint8_t kCodablockF = 31;
inline constexpr uint8_t kCodablock256 = 32;
inline constexpr uint8_t kPdf417 = 33;
inline constexpr uint8_t kIsbt128 = 35;
inline constexpr uint8_t kMicroPdf417 = 36;
inline constexpr uint8_t kDataBarOmni = 37;
inline constexpr uint8_t kDataBarLimited = 38;
inline constexpr uint8_t kDataBarExpanded = 39;
inline constexpr uint8_t kDataMatrix = 40;
inline constexpr uint8_t kQrCode = 41;
inline constexpr uint8_t kMaxiCode = 42;
// Marks the start of the whole composite range and shares its value with the first CC-A number;
// CC-A and CC-B take eight numbers each, CC-C one.
inline constexpr uint8_t kCompositeFirst = 43;
inline constexpr uint8_t kCompositeAFirst = 43;  // CC-A: 43..50
inline constexpr uint8_t kCompositeBFirst = 51;  // CC-B: 51..58
inline constexpr uint8_t kCompositeC = 59;
inline constexpr uint8_t kCompositeLast = 59;
inline constexpr uint8_t kIsbn = 60;
inline constexpr uint8_t kPostalFirst = 61;
inline constexpr uint8_t kPostalLast = 67;
inline constexpr uint8_t kChinaPost = 68;
inline constexpr uint8_t kTlc39First = 69;
inline constexpr uint8_t kTlc39 = 70;
inline constexpr uint8_t kTrioptic = 71;
inline constexpr uint8_t kIsmn = 72;
// An upper end only: area symbologies such as 40 to 42 and 61 to 67 lie below it, so a number up
// to 72 need not be linear.
inline constexpr uint8_t kLastLinear = kIsmn;
inline constexpr uint8_t kAztec = 74;
inline constexpr uint8_t kSwedenPost = 75;
inline constexpr uint8_t kInfoMail = 76;
inline constexpr uint8_t kMulticode = 77;            // ID_MULTICODE
inline constexpr uint8_t kIncompleteMulticode = 78;  // ID_INCOMPLETE_MULTICODE
inline constexpr uint8_t kIntelligentMail = 79;
inline constexpr uint8_t kHanXin = 80;

// Setting groups the result stages read.
inline constexpr uint8_t kDecodeCoreGroup = '{';

// Both ends count: 43 and 59 pass, 42 and 60 do not. The wide parameter keeps a larger number from
// being cut to a byte first, where 299 would turn into 43.
constexpr bool IsComposite(uint32_t id) { return id >= kCompositeFirst && id <= kCompositeLast; }

}  // namespace kestro::qvo::qvo_id
