/*
 * Edits ISBT 128 results in place and joins two of them into one message. IsbtProcess first looks
 * for the configured pair, then edits every candidate, then appends the second symbol's data to
 * the first's. The pair is held as references into the results, so the join takes the edited data.
 * The returned span is the caller's own storage, cut to one element after a join.
 */
#include "output/rewrites/isbt.h"

#include <cmath>
#include <optional>

#include "output/text_edits.h"
#include "settings/fields/linear.h"

namespace kestro::output {
namespace {

// What the two symbols of a pair start with. The donation identification number has no fixed second character.
struct PairRule {
  std::string_view first;
  std::string_view second;
};
constexpr std::string_view kDonationNumber;
constexpr PairRule kStandardPairs[] = {{kDonationNumber, "=%"},
                                       {kDonationNumber, "&;"},
                                       {kDonationNumber, "&!"},
                                       {"=<", "=>"},
                                       {"=<", "&>"},
                                       {"&<", "=>"},
                                       {"&<", "&>"}};

// Refers to elements of the results, so it is valid only while they stay in place.
struct SymbolPair {
  const DecodeResult& first;
  const DecodeResult& second;
};

bool IsCandidate(const DecodeResult& result) {
  // The minimum of three characters lets the later steps read the first two without a check.
  return result.Is(SymbologyCode::Code128) && result.data.size() >= 3 && !result.Has(modifier::kSettingCode);
}

bool IsDonationNumber(ByteView data) {
  return data[0] == '=' && (IsDigit(data[1]) || (IsUpper(data[1]) && data[1] != 'O'));
}

const DecodeResult* LastStartingWith(std::span<const DecodeResult> results, std::string_view start) {
  // Searches from the back, so the last of several matching symbols is used.
  const auto found = std::find_if(results.rbegin(), results.rend(), [start](const DecodeResult& result) {
    if (!IsCandidate(result)) return false;
    return start == kDonationNumber ? IsDonationNumber(result.data) : AsText(result.data).starts_with(start);
  });
  return found == results.rend() ? nullptr : &*found;
}

std::optional<SymbolPair> FindAdjacentPair(std::span<const DecodeResult> results, const PairRule& rule) {
  const DecodeResult* first = LastStartingWith(results, rule.first);
  const DecodeResult* second = LastStartingWith(results, rule.second);
  if (!first || !second || !IsbtPairAdjacent(first->corners, second->corners)) return std::nullopt;
  return SymbolPair{*first, *second};
}

std::optional<SymbolPair> FindConfiguredPair(const SettingsProfile& profile, std::span<const DecodeResult> results) {
  const size_t selector = profile[kIsbtStandardPair];
  if (profile[kIsbtStandardPairEnabled] && selector < std::size(kStandardPairs)) {
    // When the standard pair is not found or not adjacent, the user's pair still gets its turn.
    if (const auto pair = FindAdjacentPair(results, kStandardPairs[selector])) return pair;
  }
  if (!profile[kIsbtUserPairEnabled]) return std::nullopt;
  const Bytes starts = profile.CopyOut(kIsbtUserPair);
  // The first two characters belong to the first symbol, the remainder to the second. The views
  // point into starts, which has to live until the search is done.
  return FindAdjacentPair(results, {AsText(starts).substr(0, 2), AsText(starts).substr(2)});
}

// The symbol characters of the data in code set B, one per line, from the start character to the stop.
Bytes CodeWordListing(ByteView data) {
  constexpr size_t kStartB = 104;
  constexpr size_t kStop = 106;
  constexpr size_t kCheckModulus = 103;
  Bytes listing;
  const auto line = [&listing](size_t value, ByteView remark = {}) {
    AppendNumber(listing, value, 3);
    Append(listing, Join({AsText(remark), "\r\n"}));
  };

  line(kStartB);
  size_t check = kStartB;
  size_t weight = 0;
  for (const uint8_t character : data) {
    // Characters left out of the listing do not raise the weight either. DEL is still in the set,
    // as 127 - 32 = 95.
    if (IsControlByte(character) || character > ascii::kDel) continue;
    const size_t value = character - ' ';
    line(value, Bytes{' ', character});
    check += ++weight * value;
  }
  // For "=A1" the sum is 104 + 1 * 29 + 2 * 33 + 3 * 17 = 250, and 250 % 103 gives 44.
  line(check % kCheckModulus);
  line(kStop);
  return listing;
}

// Flag digits from 60 up carry the number's ISO 7064 Mod 37-2 check character.
void FlagsToCheckCharacter(Bytes& donationNumber) {
  constexpr std::string_view kCheckCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ*";
  constexpr size_t kFlagsAt = 14;
  constexpr int kFirstCheckFlag = 60;
  const std::string_view flags = Slice(AsText(donationNumber), kFlagsAt);
  if (flags.size() != 2 || !AllDigits(flags)) return;
  // Flags "75" give index 15, which is 'F'; "60" gives '0' and "96" gives '*'. Flags below 60 or
  // above 96 are left as they are. The view into the number must not be read after the resize
  // below.
  const int index = (flags[0] - '0') * 10 + (flags[1] - '0') - kFirstCheckFlag;
  if (index < 0 || index >= std::ssize(kCheckCharacters)) return;
  donationNumber.resize(kFlagsAt);
  donationNumber.push_back(kCheckCharacters[index]);
}

Bytes EditedData(const SettingsProfile& profile, ByteView data) {
  if (profile[kIsbtListCodeWords]) return CodeWordListing(data);
  Bytes edited = ToBytes(data);
  const bool isDonationNumber = IsDonationNumber(data);
  if (isDonationNumber && profile[kIsbtFlagsAsCheckCharacter]) FlagsToCheckCharacter(edited);
  // Comes after the flags, whose offset counts the identifier. A donation number loses only its
  // '=', since the second character is part of the number; other data loses both.
  if (profile[kIsbtStripIdentifier]) DropFirst(edited, isDonationNumber ? 1 : 2);
  return edited;
}

double Distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool CutsEdgeMidway(Point lineFrom, Point lineTo, Point edgeFrom, Point edgeTo) {
  constexpr double kEndMargin = 0.15;  // of the edge's length
  const Point direction = lineTo - lineFrom;
  const double across = Cross(direction, edgeTo - edgeFrom);
  if (across == 0) return false;
  // The point where the line meets the edge, as a fraction of the edge. A line from (0,0) to
  // (20,10) meets the edge from (10,0) to (10,10) at 100 / 200 = 0.5. Parallel lines were ruled
  // out above, as they would divide by zero.
  const double alongEdge = Cross(direction, lineFrom - edgeFrom) / across;
  return alongEdge > kEndMargin && alongEdge < 1 - kEndMargin;
}

// The diagonal across both symbols must pass through the two edges that face each other.
bool FaceEachOther(const Quad& left, const Quad& right) {
  return CutsEdgeMidway(left[0], right[2], left[1], left[2]) && CutsEdgeMidway(left[0], right[2], right[0], right[3]);
}

}  // namespace

bool IsbtPairAdjacent(const Quad& first, const Quad& second) {
  // Measured from the left symbol's corner 0 to the right one's corner 2, the distance spans both
  // symbols; the other way round it spans little more than the gap.
  const bool firstIsLeft = Distance(first[0], second[2]) > Distance(second[0], first[2]);
  return firstIsLeft ? FaceEachOther(first, second) : FaceEachOther(second, first);
}

// Assign and Append refuse what does not fit, so such an edit or join is skipped.
std::span<DecodeResult> IsbtProcess(const SettingsProfile& profile, std::span<DecodeResult> results) {
  // Has to come before the edits, which may strip the identifiers that the pair rules look for.
  const auto pair = FindConfiguredPair(profile, results);
  for (DecodeResult& result : results) {
    const bool isIsbt = IsCandidate(result) && (result.data.front() == '=' || result.data.front() == '&');
    if (isIsbt) result.data.Assign(EditedData(profile, result.data));
  }
  if (!pair) return results;

  // Joined in a copy, because the front result may itself be one of the pair. The copy keeps the
  // first symbol's other properties. If the join does not fit, all results go back, edited but
  // separate.
  DecodeResult joined = pair->first;
  if (!joined.data.Append(pair->second.data)) return results;
  results.front() = joined;
  return results.first(1);
}

}  // namespace kestro::output
