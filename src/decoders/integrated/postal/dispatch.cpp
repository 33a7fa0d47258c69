// From the decode's postal option word to the postal types it runs on a candidate line, and from a type to its
// decoder.
#include <array>
#include <optional>
#include <span>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/session/settings.h"
#include "decoders/integrated/core/session/undecodable.h"
#include "decoders/integrated/postal/bar_measure.h"
#include "decoders/integrated/postal/postal.h"
#include "decoders/integrated/postal/postal_decoders.h"

namespace kestro {
namespace {

using Type = IntgPostalType;

// The option word: a setting number in the low bits that a type word also uses, and POSTNET's flags above them.
constexpr uint32_t kSettingBits = kIntgPostalTypeBits;

// The types a setting number runs, in order, until one reports.
struct Combination {
  uint32_t setting;
  std::array<Type, 3> types;
  int count;
};
constexpr std::array<Combination, 15> kCombinations{{
    {8, {Type::J18, Type::Postnet}, 2},
    {9, {Type::J18, Type::Planet}, 2},
    {10, {Type::J18, Type::PostnetOrPlanet}, 2},
    {15, {Type::J18, Type::IntelligentMail}, 2},
    {16, {Type::J18, Type::PostnetThenIntelligentMail}, 2},
    {17, {Type::J18, Type::PlanetThenIntelligentMail}, 2},
    {18, {Type::J18, Type::EitherThenIntelligentMail}, 2},
    {19, {Type::FourState11Or17}, 1},
    {20, {Type::FourState11Or17, Type::Rm4scc}, 2},
    {22, {Type::FormatIdentifier}, 1},
    {23, {Type::ThreeBar14}, 1},
    {24, {Type::Mailmark}, 1},
    {25, {Type::Mailmark, Type::FourState11Or17}, 2},
    {26, {Type::Mailmark, Type::Rm4scc}, 2},
    {27, {Type::Mailmark, Type::FourState11Or17, Type::Rm4scc}, 3},
}};
constexpr uint32_t kFirstJ18Combination = 8;
constexpr uint32_t kLastJ18Combination = 18;
constexpr uint32_t kGf16 = 28;
constexpr uint32_t kGf16ThenPostnet = 29;

IntgPostalContext context;

uint32_t Word(Type t) { return static_cast<uint32_t>(t); }

// The type words a decode's option word runs, in order.
struct TypeList {
  std::array<uint32_t, 3> words{};
  int count = 0;
  void Add(uint32_t w) { words[static_cast<size_t>(count++)] = w; }
};

TypeList TypesOf(uint32_t option) {
  TypeList list;
  const uint32_t setting = option & kSettingBits;
  const bool aType = setting <= Word(Type::J18) ||
                     (setting >= Word(Type::IntelligentMail) && setting <= Word(Type::EitherThenIntelligentMail));
  if (aType) {  // the setting is a type, flags and all
    list.Add(option);
  } else if (setting == kGf16) {
    if (option == setting) list.Add(Word(Type::InterleavedGf16));
  } else if (setting == kGf16ThenPostnet) {
    list.Add(Word(Type::InterleavedGf16));
    list.Add(Word(Type::Postnet) | kIntgPostnetLongFormsOnly);
  } else if (const auto* c = std::ranges::find(kCombinations, setting, &Combination::setting);
             c != kCombinations.end()) {
    const bool j18 = setting >= kFirstJ18Combination && setting <= kLastJ18Combination;
    if (!j18 && option != setting) return list;  // a flag bit beside these settings runs nothing
    for (int i = 0; i < c->count; ++i) {
      uint32_t word = Word(c->types[static_cast<size_t>(i)]);
      if (j18 && i == 1) word |= option & kIntgPostnetExtraLengths;
      list.Add(word);
    }
  }
  return list;
}

using Decoder = void (*)(IntgPostalContext&);

Decoder DecoderOf(Type t) {
  switch (t) {
    case Type::Postnet:
    case Type::Planet:
    case Type::PostnetOrPlanet:
    case Type::PostnetThenIntelligentMail:
    case Type::PlanetThenIntelligentMail:
    case Type::EitherThenIntelligentMail:
      return IntgDecodePostnet;
    case Type::Rm4scc:
      return IntgDecodeRm4scc;
    case Type::Kix:
      return IntgDecodeKix;
    case Type::JapanPost:
      return IntgDecodeJapanPost;
    case Type::AustraliaPost:
      return IntgDecodeAustraliaPost;
    case Type::J18:
      return IntgDecodeJ18;
    case Type::FourState11Or17:
      return IntgDecodeFourState11Or17;
    case Type::FormatIdentifier:
      return IntgDecodeFormatIdCode;
    case Type::ThreeBar14:
      return IntgDecodeThreeBarCode;
    case Type::Mailmark:
      return IntgDecodeMailmark;
    case Type::InterleavedGf16:
      return IntgDecodeInterleavedCode;
    default:
      return nullptr;  // Intelligent Mail alone: it runs after the others
  }
}

// The type word that the measurement and the decoder see: the combined types with Intelligent Mail read as their
// first part, Mailmark measured as the 11/17-character code.
uint32_t AdjustedType(uint32_t word) {
  const auto flags = word & ~kIntgPostalTypeBits;
  switch (static_cast<Type>(word & kIntgPostalTypeBits)) {
    case Type::IntelligentMail:
    case Type::PostnetThenIntelligentMail:
      return Word(Type::Postnet) | flags;
    case Type::PlanetThenIntelligentMail:
      return Word(Type::Planet) | flags;
    case Type::EitherThenIntelligentMail:
      return Word(Type::PostnetOrPlanet) | flags;
    case Type::Mailmark:
      return Word(Type::FourState11Or17) | flags;
    default:
      return word;
  }
}

constexpr float kJapanPostHeight = 0.75f;

}  // namespace

void IntgDecodePostalType(IntgPostalContext& ctx) {
  ctx.found = false;
  ctx.bars.count = 0;
  const uint32_t word = ctx.type & kIntgPostalTypeBits;
  if (word >= kIntgPostalTypes) return;
  const auto type = static_cast<Type>(word);
  const bool thenIntelligentMail = type == Type::PostnetThenIntelligentMail ||
                                   type == Type::PlanetThenIntelligentMail || type == Type::EitherThenIntelligentMail;
  const Decoder decoder = type == Type::IntelligentMail ? nullptr : DecoderOf(type);
  ctx.type = AdjustedType(ctx.type);
  ctx.heightScale = type == Type::JapanPost ? kJapanPostHeight : 1.0f;

  IntgPostalMeasureBars(ctx);
  ctx.reported = 0;
  if (decoder != nullptr) decoder(ctx);
  if (type == Type::IntelligentMail || (thenIntelligentMail && ctx.reported == 0)) IntgDecodeIntelligentMail(ctx);
  if (IntgEngineSettings().Bit(IntgSetting::UndecodableReports, kUndecodablePostalBit)) {
    IntgKeepBestRegionScore(*ctx.owner, ctx.found, ctx.bars.count);
  }
}

void IntgDecodePostal(const IntgPostalCandidate& candidate) {
  IntgPostalContext& ctx = context;
  ctx.owner = candidate.decodeContext;
  ctx.lineStart = candidate.start;
  ctx.lineEnd = candidate.end;
  ctx.sampleSpacing = candidate.sampleSpacing;
  ctx.squarePixels = candidate.squarePixels;
  ctx.found = false;
  const auto option = static_cast<uint32_t>(ctx.owner->params->postalOptions);
  const TypeList types = TypesOf(option);
  for (int i = 0; i < types.count; ++i) {
    ctx.type = types.words[static_cast<size_t>(i)];
    IntgDecodePostalType(ctx);
    if (ctx.found) return;
  }
}

}  // namespace kestro
