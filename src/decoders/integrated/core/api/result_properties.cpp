// A result reaches the host as the fields of the result properties, filled here from the decoder's record while the
// host's callback runs. Symbologies are named by a code per AIM identifier (ISO/IEC 15424), families sharing code 0 by
// a sub-code.
#include <algorithm>
#include <array>
#include <string_view>

#include "decoders/integrated/core/api/decode_request.h"
#include "decoders/integrated/core/api/postal_codes.h"
#include "decoders/integrated/core/session/result.h"

namespace kestro {
namespace {

using Id = IntgPropertyId;

// Data "]C1ABC" thus reaches the host as "ABC".
constexpr int32_t kAimPrefixLength = 3;  // "]", the letter and the modifier
constexpr int32_t kFullQuality = 100;

// AsGiven is used for letters E and p and for results without a rule, whose bytes are passed on
// from the first one.
enum class DataForm : uint8_t {
  Prefixed,  // without the identifier prefix, or none
  AsGiven,
};

// Which details word gives the quality, or a fixed 100.
enum class Quality : int8_t { Full = -1, None = 0, Word1 = 1, Word2 = 2, Word3 = 3 };

// Maps an identifier to what the host is told. A family either has a code of its own or has code 0
// and a sub-code. For letters e and p both are 0 here, and Further puts in the real code.
struct LetterRule {
  uint8_t letter;
  std::string_view modifiers;  // empty: any
  uint32_t code;
  uint32_t subCode;
  DataForm form;
  Quality quality;
};

// RuleFor takes the first match, so a letter that occurs more than once needs modifier sets that
// do not overlap, as O and X have. X with E and X with F share sub-code 0x20000 and stay apart
// through the modifier that Further reports, '0' or '1'.
constexpr LetterRule kLetterRules[] = {
    {'A', "", 0x20, 0, DataForm::Prefixed, Quality::Word2},
    {'B', "", 0, 2, DataForm::Prefixed, Quality::Word1},
    {'C', "", 0x10, 0, DataForm::Prefixed, Quality::Word2},
    {'E', "", 4, 0, DataForm::AsGiven, Quality::Word1},
    {'F', "", 0x40, 0, DataForm::Prefixed, Quality::Word1},
    {'G', "", 0x40000, 0, DataForm::Prefixed, Quality::Word1},
    {'H', "", 0x10000000, 0, DataForm::Prefixed, Quality::Word1},
    {'I', "", 0x200, 0, DataForm::Prefixed, Quality::Word1},
    {'L', "", 0x1000, 0, DataForm::Prefixed, Quality::Word3},
    {'M', "", 0x800000, 0, DataForm::Prefixed, Quality::Word1},
    {'O', "45", 0x11, 0, DataForm::Prefixed, Quality::Full},
    {'O', "6", 0x21, 0, DataForm::Prefixed, Quality::Full},
    {'Q', "", 0x4000, 0, DataForm::Prefixed, Quality::Word1},
    {'R', "", 0x400000, 0, DataForm::Prefixed, Quality::Word1},
    {'S', "", 0x400001, 0, DataForm::Prefixed, Quality::Word1},
    {'U', "", 0x800, 0, DataForm::Prefixed, Quality::Word2},
    {'X', "1", 0x4000000, 0, DataForm::Prefixed, Quality::Full},
    {'X', "234", 0, 1, DataForm::Prefixed, Quality::Word1},
    {'X', "567", 0, 4, DataForm::Prefixed, Quality::Word1},
    {'X', "8", 0, 8, DataForm::Prefixed, Quality::Word1},
    {'X', "9", 0, 0x40, DataForm::Prefixed, Quality::Word1},
    {'X', "?", 0x1000000, 0, DataForm::Prefixed, Quality::Full},
    {'X', "A", 0, 0x400, DataForm::Prefixed, Quality::Full},
    {'X', "B", 0, 0x800, DataForm::Prefixed, Quality::Full},
    {'X', "C", 0, 0x4000, DataForm::Prefixed, Quality::Word1},
    {'X', "D", 0, 0x8000, DataForm::Prefixed, Quality::Word1},
    {'X', "E", 0, 0x20000, DataForm::Prefixed, Quality::Full},
    {'X', "F", 0, 0x20000, DataForm::Prefixed, Quality::Full},
    {'d', "", 0x100, 0, DataForm::Prefixed, Quality::Word1},
    {'e', "", 0, 0, DataForm::Prefixed, Quality::Word3},  // the code is the details' variant
    {'o', "", 0, 0x10, DataForm::Prefixed, Quality::Full},
    {'p', "", 0, 0, DataForm::AsGiven, Quality::Word1},  // the code is the modifier's postal code
    {'z', "", 0x80000, 0, DataForm::Prefixed, Quality::Word1},
};

// GS1 DataBar by the details' variant: Omnidirectional, Stacked, Limited, Expanded, Expanded Stacked.
constexpr std::array<uint32_t, 5> kDataBarCodes{0x8008, 0x8010, 0x8004, 0x8001, 0x8002};

// Several modifiers may lead to one code: 6 and 7 do, and so do D, E and F. The code alone does
// not give the modifier back.
struct PostalCode {
  uint8_t modifier;
  uint32_t code;
};
constexpr PostalCode kPostalCodes[] = {
    {'0', kIntgPostalPostnet},   {'1', kIntgPostalJapanPost},   {'2', kIntgPostalAustraliaPost},
    {'3', kIntgPostalPlanet},    {'4', kIntgPostalRm4scc},      {'5', kIntgPostalKix},
    {'6', kIntgPostalJ18},       {'7', kIntgPostalJ18},         {'8', kIntgPostalIntelligentMail},
    {'9', kIntgPostalFourState}, {'A', kIntgPostalFourState},   {'B', kIntgPostalFormatId},
    {'C', kIntgPostalThreeBar},  {'D', kIntgPostalMailmark},    {'E', kIntgPostalMailmark},
    {'F', kIntgPostalMailmark},  {'G', kIntgPostalInterleaved},
};

// Codes that are reported as a sub-code under symbology 0 and take their quality from details word
// 1. Those in kPostalSubCodes move in the same way but keep the full quality.
constexpr std::array<uint32_t, 3> kPostalSubCodesWithQuality{kIntgPostalFourState, kIntgPostalMailmark,
                                                             kIntgPostalInterleaved};
constexpr std::array<uint32_t, 2> kPostalSubCodes{kIntgPostalFormatId, kIntgPostalThreeBar};
constexpr int32_t kJapanPostLowQuality = 75;

// Link kinds of the composites and of TLC39, by the letter's family.
constexpr int32_t kCode128Linked = 11;
constexpr int32_t kDataBarLinked = 12;
constexpr int32_t kCode39Linked = 13;
// Indexed by the two low bits of details word 2, so four entries cover every value: 6 & 3 is 2,
// which gives 0x17.
constexpr std::array<int32_t, 4> kPdf417LinkKinds{0x15, 0x16, 0x17, 0x18};

// The flags of the letter word: 2 for the first, 1 for the second, else 0.
int32_t LetterFlags(uint32_t letter, bool withFirst) {
  // The first flag wins when both are set. With withFirst false it is ignored, and the same letter
  // word gives 1.
  if (withFirst && (letter & kIntgLetterFlagA) != 0) return 2;
  return (letter & kIntgLetterFlagB) != 0 ? 1 : 0;
}

// Lives for one statement in IntgResultAdapter and holds references, so the instance and the
// result must outlast it. The data it stores in the instance is a view of the result's bytes, not
// a copy.
class ResultFiller {
 public:
  ResultFiller(IntgInstance& instance, const IntgResult& result) : p_(instance), r_(result), d_(result.details) {}

  // Clears the fields first, then applies the letter's rule, then the letter's extras. The
  // clearing matters because later steps write just what applies to the letter; without it a host
  // would read values of the result before.
  void Fill() {
    for (int i = 0; i < 4; ++i) {
      p_.result.corners[2 * i] = r_.x[i];
      // x and y alternate, so corner 2 lies at indexes 4 and 5.
      p_.result.corners[2 * i + 1] = r_.y[i];
    }
    p_.result.centre = {r_.centreX, r_.centreY};
    Set(Id::ResultModifier, r_.modifier);
    Set(Id::ResultExtra, static_cast<int32_t>(r_.extra));
    Set(Id::ResultSymbology, 0);
    Set(Id::ResultSubCode, 0);
    Set(Id::ResultPostalDetail, 0);
    for (const Id further : {Id::ResultQuality, Id::ResultLinkKind, Id::ResultFlags, Id::ResultWordA, Id::ResultWordB,
                             Id::ResultLinkedCount, Id::ResultSequence, Id::ResultGroupSize, Id::ResultAppendInfo,
                             Id::ResultMaxiCodeMode}) {
      Set(further, 0);
    }

    const LetterRule* rule = RuleFor();
    // Also reached by a known letter whose modifier is in none of its rules, such as O with 1.
    // Quality and the other cleared fields then stay 0.
    if (rule == nullptr) {
      // A letter that no decoder of this engine reports: its data as it stands, under code 0.
      Data(DataForm::AsGiven);
      return;
    }
    Set(Id::ResultSymbology, static_cast<int32_t>(rule->code));
    Set(Id::ResultSubCode, static_cast<int32_t>(rule->subCode));
    Data(rule->form);
    // Full is -1 and no index, so it has to be tested before the details are read. The other
    // values are the number of the word.
    Set(Id::ResultQuality, rule->quality == Quality::Full ? kFullQuality : d_[static_cast<int>(rule->quality)]);
    // Has to come last, because it replaces values set above: the symbology for e and p, the
    // quality for p, and the modifier for some of X.
    Further(*rule);
  }

 private:
  // The identifier needs a row in the table, since RowOf would otherwise give an index past the
  // last property.
  void Set(Id id, int32_t value) { p_.fields[RowOf(id)] = value; }
  // The letter word also carries flag bits, which the mask removes so that the letter can be
  // compared with a rule.
  uint8_t Letter() const { return static_cast<uint8_t>(r_.letter & kIntgLetterMask); }
  uint8_t Modifier() const { return static_cast<uint8_t>(r_.modifier); }

  const LetterRule* RuleFor() const {
    const auto* rule = std::ranges::find_if(kLetterRules, [this](const LetterRule& rule) {
      return rule.letter == Letter() &&
             (rule.modifiers.empty() || rule.modifiers.find(static_cast<char>(Modifier())) != std::string_view::npos);
    });
    return rule != std::end(kLetterRules) ? rule : nullptr;
  }

  void Data(DataForm form) {
    const ByteView data = r_.Data();
    if (!r_.HasData()) {
      // kIntgNoData marks a symbol without data, and the view is emptied so that bytes of an
      // earlier result are not left in reach.
      Set(Id::ResultLength, kIntgNoData);
      p_.result.data = {};
      return;
    }
    // The limit keeps subspan within the data: 2 bytes give an empty view and length 0, while 10
    // bytes leave 7.
    const size_t skipped = form == DataForm::Prefixed ? std::min<size_t>(kAimPrefixLength, data.size()) : 0;
    p_.result.data = data.subspan(skipped);
    Set(Id::ResultLength, static_cast<int32_t>(p_.result.data.size()));
  }

  // The meaning of a details word changes with the letter: word 3 is the linked count for A and C
  // but the sequence for Q. A new case must go by its own decoder's layout.
  void Further(const LetterRule& rule) {
    switch (rule.letter) {
      case 'A':
        Set(Id::ResultLinkedCount, d_[3]);
        Set(Id::ResultLinkKind, d_[1] != 0 ? kCode39Linked : 0);
        Set(Id::ResultWordA, d_[4]);
        Set(Id::ResultWordB, 1);
        Set(Id::ResultFlags, LetterFlags(r_.letter, true));
        break;
      case 'C':
        Set(Id::ResultLinkKind, d_[1] != 0 ? kCode128Linked : 0);
        Set(Id::ResultLinkedCount, d_[3]);
        Set(Id::ResultWordA, d_[4]);
        Set(Id::ResultWordB, 1);
        // Unlike A and I, this letter passes false, so the first flag is not reported.
        Set(Id::ResultFlags, LetterFlags(r_.letter, false));
        break;
      case 'F':
        Set(Id::ResultWordA, d_[2]);
        Set(Id::ResultWordB, 1);
        break;
      case 'I':
        Set(Id::ResultWordA, d_[2]);
        Set(Id::ResultWordB, 1);
        Set(Id::ResultFlags, LetterFlags(r_.letter, true));
        break;
      case 'L':
        Set(Id::ResultFlags, d_[4]);
        Set(Id::ResultLinkKind, d_[1] != 0 ? kPdf417LinkKinds[static_cast<size_t>(d_[2] & 3)] : 0);
        Set(Id::ResultWordA, d_[5]);
        Set(Id::ResultWordB, d_[6]);
        break;
      case 'Q':
        Set(Id::ResultFlags, d_[6]);
        // Word 2 says whether the three words after it count; if it is 0, their content is kept
        // from the host.
        Set(Id::ResultSequence, d_[2] != 0 ? d_[3] : 0);
        Set(Id::ResultGroupSize, d_[2] != 0 ? d_[4] : 0);
        Set(Id::ResultAppendInfo, d_[2] != 0 ? d_[5] : 0);
        break;
      case 'U':
        // -1 stands for no mode, as 0 could be taken for a real one.
        Set(Id::ResultMaxiCodeMode, d_[1] != 0 ? d_[3] : -1);
        break;
      case 'X':
        // Changes just the reported field. RuleFor has already chosen the sub-code by the modifier
        // in the result, which stays as it was.
        if (std::string_view("BCDE").find(static_cast<char>(Modifier())) != std::string_view::npos) {
          Set(Id::ResultModifier, '0');
        } else if (Modifier() == 'F') {
          Set(Id::ResultModifier, '1');
        }
        break;
      case 'd':
        Set(Id::ResultWordA, d_[2]);
        Set(Id::ResultWordB, d_[3]);
        break;
      case 'e':
        // The clamp keeps the index inside the table: a variant of 7 is reported as the last code,
        // 0x8002, and a negative one as the first, 0x8008.
        Set(Id::ResultSymbology, static_cast<int32_t>(kDataBarCodes[static_cast<size_t>(
                                     std::clamp(d_[2], 0, static_cast<int32_t>(kDataBarCodes.size()) - 1))]));
        Set(Id::ResultLinkKind, d_[1] != 0 ? kDataBarLinked : 0);
        break;
      case 'o':
        Set(Id::ResultFlags, d_[1]);
        break;
      case 'p':
        Postal();
        break;
      case 'z':
        Set(Id::ResultWordA, d_[2]);
        Set(Id::ResultWordB, d_[2]);
        Set(Id::ResultFlags, d_[3]);
        break;
      default:
        break;
    }
  }

  // Replaces the zero code of the rule for p, and usually its quality too. Modifier D, for
  // example, finds kIntgPostalMailmark, which moves to the sub-code with symbology 0 and takes its
  // quality from word 1; C moves as well but keeps 100.
  void Postal() {
    // Without data the modifier is not consulted, and the quality from word 1 that Fill has set
    // remains.
    if (!r_.HasData()) {
      Set(Id::ResultSymbology, static_cast<int32_t>(kIntgPostalAustraliaPost));
      return;
    }
    const auto* postal = std::ranges::find(kPostalCodes, Modifier(), &PostalCode::modifier);
    const uint32_t code = postal != std::end(kPostalCodes) ? postal->code : 0;
    Set(Id::ResultSymbology, static_cast<int32_t>(code));
    // The starting value for postal codes; the lines below replace it for codes that have a
    // measure of their own, so it must stay ahead of them.
    Set(Id::ResultQuality, kFullQuality);
    if (code == kIntgPostalJapanPost) Set(Id::ResultQuality, d_[1] != 0 ? kFullQuality : kJapanPostLowQuality);
    const auto movesToSubCode = [code](const auto& codes) { return std::ranges::find(codes, code) != codes.end(); };
    if (movesToSubCode(kPostalSubCodesWithQuality) || movesToSubCode(kPostalSubCodes)) {
      Set(Id::ResultSymbology, 0);
      Set(Id::ResultSubCode, static_cast<int32_t>(code));
    }
    if (movesToSubCode(kPostalSubCodesWithQuality)) Set(Id::ResultQuality, d_[1]);
    if ((code == kIntgPostalPostnet || code == kIntgPostalPlanet) && !d_.Empty()) Set(Id::ResultPostalDetail, d_[1]);
    if (code == kIntgPostalKix) Set(Id::ResultFlags, d_[0]);
    if (code == kIntgPostalJ18 || code == kIntgPostalIntelligentMail) Set(Id::ResultQuality, d_[1]);
  }

  IntgInstance& p_;
  const IntgResult& r_;
  const IntgResultDetails& d_;
};

}  // namespace

// Hands one result to the host. The callback receives just the handle and 0, and fetches the
// details through the result properties while it runs. Without a live instance or a callback the
// result is dropped and the fields keep their former values.
void IntgResultAdapter(const IntgResult& result) {
  IntgInstance* instance = IntgInstanceFromHandle(IntgLiveHandle());
  if (instance == nullptr) return;
  const PropertyValue::Callback host = instance->Field(Id::ResultCallback).Function();
  if (!host) return;
  // Must come before the call to the host, which reads these fields from inside its callback.
  ResultFiller(*instance, result).Fill();
  instance->inResultCallback = true;
  instance->resultWithoutData = !result.HasData();
  host(IntgLiveHandle(), 0);
  // From here on the result properties are closed again, which fits the life of the data: the
  // stored view points into a result that belongs to the caller.
  instance->inResultCallback = false;
  instance->resultWithoutData = false;
}

}  // namespace kestro
