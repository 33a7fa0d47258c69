// What each engine holds once the profile has been applied: the factory settings, and one user setting on them, read
// back from the engine's own store or property. The expectations are the engines' tables, written out here by hand:
// the Integrated engine's property ids, the QVO groups and parameter codes, the Corvexa menu tags and the fast linear
// engine's properties.
#include <gtest/gtest.h>

#include "decoders/corvexa/corvexa.h"
#include "decoders/fastlinear/fast_linear.h"
#include "decoders/qvo/protocol/classes.h"
#include "frontend/corvexa/cvx_adapter.h"
#include "frontend/fastlinear/fld_adapter.h"
#include "frontend/integrated/intg_adapter.h"
#include "frontend/qvo/qvo_adapter.h"
#include "frontend/scripted_engines.h"
#include "settings/fields/decoder.h"
#include "settings/fields/linear.h"
#include "settings/fields/postal_ocr.h"
#include "settings/fields/upc_ean.h"

namespace kestro {
namespace {

// A place in one engine: an Integrated property, a QVO group and parameter, a Corvexa menu tag or a fast linear
// property.
struct Place {
  Engine engine;
  uint32_t id;
  uint8_t code = 0;  // the QVO parameter, `id` being the group
};
Place I(uint32_t id) { return {Engine::Integrated, id}; }
Place M(uint8_t group, uint8_t code) { return {Engine::Qvo, group, code}; }
Place A(uint16_t tag) { return {Engine::Corvexa, tag}; }
Place F(FldProperty property) { return {Engine::FastLinear, static_cast<uint32_t>(property)}; }

std::string Describe(const Place& place) {
  char text[40];
  if (place.engine == Engine::Qvo) {
    std::snprintf(text, sizeof text, "QVO '%c' 0x%02X", place.id, place.code);
  } else {
    std::snprintf(text, sizeof text, "%s 0x%08X", place.engine == Engine::Integrated ? "Integrated" : "engine",
                  place.id);
  }
  return text;
}

// The real engines, each adapter kept in sight.
struct RealEngines {
  EngineAdapters Adapters() {
    EngineAdapters adapters;
    adapters[Engine::FastLinear] = std::make_unique<FldAdapter>();
    auto integratedAdapter = std::make_unique<IntgAdapter>();
    auto corvexaAdapter = std::make_unique<CvxAdapter>();
    auto qvoAdapter = std::make_unique<QvoAdapter>();
    integrated = integratedAdapter.get();
    corvexa = corvexaAdapter.get();
    qvo = qvoAdapter.get();
    adapters[Engine::Integrated] = std::move(integratedAdapter);
    adapters[Engine::Corvexa] = std::move(corvexaAdapter);
    adapters[Engine::Qvo] = std::move(qvoAdapter);
    return adapters;
  }

  IntgAdapter* integrated = nullptr;
  CvxAdapter* corvexa = nullptr;
  QvoAdapter* qvo = nullptr;
};

class EnginesAfterSettings : public RealEngines, public DecoderBench {
 public:
  EnginesAfterSettings() : DecoderBench(Adapters()) {}

  std::optional<int32_t> Held(const Place& place) {
    switch (place.engine) {
      case Engine::Integrated:
        return integrated->GetProperty(static_cast<SdPropertyId>(place.id));
      case Engine::Qvo: {
        std::array<uint8_t, 16> reply{};
        qvo::Reply answer{reply};
        const std::array<uint8_t, 2> request{static_cast<uint8_t>(place.id), place.code};
        constexpr uint8_t kRead = 64;
        qvo::QvoSettingsCommand(qvo->Context().protocol, kRead, request, answer);
        return answer.length == 3 ? std::optional<int32_t>(reply[2]) : std::nullopt;
      }
      case Engine::Corvexa:
        return CvxGetMenu(corvexa->Context(), static_cast<MenuTag>(place.id));
      case Engine::FastLinear:
        if (const auto value = FldGetProperty(static_cast<FldProperty>(place.id))) return static_cast<int32_t>(*value);
        return std::nullopt;
    }
    return std::nullopt;
  }
};

struct Reach {
  Settings settings;  // on the factory profile
  Place place;
  int32_t held;
};

TEST(SettingsReachEngines, EachEngineHoldsWhatTheProfileSays) {
  const Reach cases[] = {
      // Korea Post, the damaged codes, the quick search and the postal bars reach the Integrated engine by its own ids.
      {{{kKoreaPostEnabled, 1}}, I(0x40013501), 1},
      {{{kKoreaPostEnabled, 1}, {kKoreaPostReversed, 1}}, I(0x40013503), 1},
      {{{kKoreaPostEnabled, 1}}, I(0x40013502), 1},  // no check digit sent
      {{{kDamagedCodes, 0}}, I(0x40005025), 0},
      {{{kDamagedCodes, 1}}, I(0x40005025), 1},
      {{{kDecoderPreset, 2}}, I(0x40008015), 1},  // the fast linear preset: linear symbols only
      {{}, I(0x40008015), 0},
      {{{kCode39Enabled, 0}}, I(0x40010301), 0},
      {{}, I(0x40010301), 1},
      {{{kContrastImprovement, 1}}, I(0x40005020), 1},

      // Code 128 and GS1-128 share QVO's limits, which let either through; Code 39's count its start and stop.
      {{}, M('C', 0x50), 0},
      {{}, M('C', 0x51), 255},
      {{{kCode128MinLength, 10}}, M('C', 0x50), 0},
      {{{kCode39MinLength, 10}}, M('B', 0x50), 12},
      {{{kCode39MaxLength, 20}}, M('B', 0x51), 22},
      {{}, M('B', 0x51), 50},
      // The UPC/EAN types share QVO's add-on parameters: the union of the enabled types' add-ons, and an add-on
      // insisted on only when every enabled type insists.
      {{}, M('K', 0x45), 0},
      {{{kUpcAAddOn2, 1}}, M('K', 0x45), 1},
      {{{kUpcAAddOn2, 1}, {kUpcAAddOnRequired, 1}}, M('K', 0x5D), 0},
      {{{kEan13AddOnRequired, 1}}, M('K', 0x5D), 0},
      {{{kUpcAAddOnRequired, 1}, {kUpcEAddOnRequired, 1}, {kEan8AddOnRequired, 1}, {kEan13AddOnRequired, 1}},
       M('K', 0x5D),
       1},
      {{{kUpcAAddOn2, 1}, {kUpcAEnabled, 0}}, M('K', 0x45), 0},
      {{{kDamagedCodes, 1}}, M('{', 0x53), 1},

      // The other engines keep the two pairs apart.
      {{{kCode128MinLength, 10}}, A(385), 10},
      {{}, A(393), 500},
      {{{kCode39MinLength, 10}}, A(275), 10},
      {{{kUpcAAddOn2, 1}}, A(419), 1},
      {{{kCode128MinLength, 10}}, F(FldProperty::Code128MinLength), 10},
      {{{kCode128MaxLength, 30}}, F(FldProperty::Code128MaxLength), 30},
      {{{kCode39MinLength, 10}}, F(FldProperty::Code39MinLength), 10},
      {{{kUpcAAddOn2, 1}}, F(FldProperty::UpcAAddOn2), 1},
  };
  for (const Reach& reach : cases) {
    EnginesAfterSettings bench;
    bench.Set(reach.settings);
    std::string settings;
    for (const auto& [field, value] : reach.settings)
      settings += " byte " + std::to_string(field.byte) + " := " + std::to_string(value);
    EXPECT_EQ(bench.Held(reach.place), reach.held) << Describe(reach.place) << " after" << settings;
  }
}

// The marking filter is a program of one byte: minimum (0x10) or maximum (0x20), and the window (3 to 9 pixels).
TEST(SettingsReachEngines, TheMarkingFilterReachesTheIntegratedEngine) {
  constexpr int kMinimumOverThree = 0x13;
  constexpr IntgHandle kOnlyInstance = 1;
  EnginesAfterSettings bench;
  bench.Set({{kDirectPartMarkingFilter, kMinimumOverThree}});
  std::array<uint8_t, 8> text{};
  PropertyValue program{std::span<uint8_t>(text)};
  ASSERT_TRUE(IntgGetProperty(kOnlyInstance, IntgPropertyId::PreFilter, program));
  EXPECT_EQ(text[0], kMinimumOverThree);
}

// Every row of the Integrated engine's forwarding table: the front-end property reaches the engine's as it is.
TEST(SettingsReachEngines, TheIntegratedEngineTakesEveryForwardedProperty) {
  constexpr std::pair<uint32_t, uint32_t> kForwards[] = {
      {0x1A001008, 0x40004001}, {0x1A001009, 0x40004005}, {0x1A00100A, 0x40004002}, {0x1A001011, 0x40004010},
      {0x1A001012, 0x40004011}, {0x1A001014, 0x40004003}, {0x1A001016, 0x40004100}, {0x1A002002, 0x40010209},
      {0x1A002003, 0x40005018}, {0x1A007001, 0x40100007}, {0x1A010008, 0x40011005}, {0x1A011003, 0x40011002},
      {0x1A016001, 0x40010301}, {0x1A016004, 0x40010302}, {0x1A016006, 0x40010303}, {0x1A018001, 0x40010307},
      {0x1A019001, 0x40010501}, {0x1A01A001, 0x40011503}, {0x1A01B001, 0x40011501}, {0x1A01C001, 0x40011901},
      {0x1A01C004, 0x40011902}, {0x1A01D001, 0x40011101}, {0x1A01E001, 0x40011801}, {0x1A01E004, 0x40011802},
      {0x1A01F001, 0x40010101}, {0x1A020001, 0x40012101}, {0x1A020004, 0x40012102}, {0x1A021001, 0x40011601},
      {0x1A021004, 0x40011602}, {0x1A023001, 0x40010205}, {0x1A024001, 0x40010701}, {0x1A025001, 0x40010702},
      {0x1A028001, 0x40010601}, {0x1A028004, 0x40010603}, {0x1A02A001, 0x40010901}, {0x1A02B001, 0x40013601},
      {0x1A02C001, 0x40012601}, {0x1A02C004, 0x40012603}, {0x1A02D001, 0x40012301}, {0x1A02F001, 0x40012201},
      {0x1A02F004, 0x40012202}, {0x1A030001, 0x40010305}, {0x1A100001, 0x40013501}, {0x1A100005, 0x40013503},
      {0x1A140001, 0x40010818}, {0x1A140002, 0x40010813}, {0x1A140003, 0x40010817}, {0x1A140004, 0x40010819},
      {0x1A140005, 0x50012901}, {0x1A140006, 0x40012902}, {0x1A170001, 0x40005025}, {0x1A170002, 0x40100007},
      {0x1A170003, 0x40008015}, {0x1B001001, 0x40005013}, {0x1B001002, 0x40005003}, {0x1B001003, 0x40004006},
      {0x1B001004, 0x40005010}, {0x1B001005, 0x40005020}, {0x1B001007, 0x40005011}, {0x1B001008, 0x40005004},
      {0x1B001009, 0x40005019}, {0x1B00100A, 0x40005005}, {0x1B00100B, 0x40005006}, {0x1B00100D, 0x40005009},
      {0x1B00100E, 0x40005016}, {0x1B00100F, 0x40005008}, {0x1B001010, 0x40005014}, {0x1B001011, 0x40005002},
      {0x1B001012, 0x40005007}, {0x1B002001, 0x40100002}, {0x1B002002, 0x40100003}, {0x1B002003, 0x40100004},
      {0x1B002004, 0x40100005}, {0x1B002005, 0x40100006}, {0x1B003002, 0x40012004}, {0x1B003003, 0x40012001},
      {0x1B003004, 0x40012002}, {0x1B003005, 0x40012003}, {0x1B003006, 0x40002001}, {0x1B003007, 0x40002002},
      {0x1B003008, 0x40002003}, {0x1B010001, 0x40011006}, {0x1B010002, 0x40011004}, {0x1B014001, 0x40010208},
      {0x1B014002, 0x40010207}, {0x1B014003, 0x40010202}, {0x1B014004, 0x40010206}, {0x1B014005, 0x40010203},
      {0x1B016001, 0x40010310}, {0x1B016002, 0x40010309}, {0x1B016003, 0x40010304}, {0x1B016004, 0x40010306},
      {0x1B016005, 0x40010311}, {0x1B016006, 0x40010312}, {0x1B018001, 0x40010308}, {0x1B019001, 0x40010506},
      {0x1B019002, 0x40010505}, {0x1B019003, 0x40010504}, {0x1B01A001, 0x40011506}, {0x1B01B001, 0x40011505},
      {0x1B01C001, 0x40011904}, {0x1B01D001, 0x40011103}, {0x1B01D002, 0x40011102}, {0x1B01E001, 0x40011803},
      {0x1B01F001, 0x40010104}, {0x1B01F002, 0x40010103}, {0x1B020001, 0x40012103}, {0x1B021001, 0x40011603},
      {0x1B025001, 0x40010704}, {0x1B027001, 0x40011202}, {0x1B028001, 0x40010602}, {0x1B029001, 0x40010405},
      {0x1B029002, 0x40010403}, {0x1B029003, 0x40010406}, {0x1B029004, 0x40010404}, {0x1B029005, 0x40010407},
      {0x1B029006, 0x40010415}, {0x1B029007, 0x40010412}, {0x1B029008, 0x40010413}, {0x1B029009, 0x40010414},
      {0x1B02900A, 0x40010416}, {0x1B02900B, 0x40010402}, {0x1B02900C, 0x40010411}, {0x1B02900D, 0x40010408},
      {0x1B02900E, 0x40010409}, {0x1B02900F, 0x40010410}, {0x1B029010, 0x40010418}, {0x1B029011, 0x40010417},
      {0x1B029012, 0x40013301}, {0x1B02A001, 0x40010902}, {0x1B02A002, 0x40010904}, {0x1B02A003, 0x40010903},
      {0x1B02D003, 0x40012303}, {0x1B02D005, 0x40012304}, {0x1B02D006, 0x40012306}, {0x1B02D007, 0x40012307},
      {0x1B02D008, 0x40012308}, {0x1B02D009, 0x40012309}, {0x1B02D00A, 0x40012310}, {0x1B02E001, 0x40011701},
      {0x1B02E002, 0x40011704}, {0x1B02E003, 0x40011705}, {0x1B02E004, 0x40011702}, {0x1B02E005, 0x40011703},
      {0x1B02E006, 0x40011708}, {0x1B02E007, 0x40011706}, {0x1B02E008, 0x40011707}, {0x1B02F001, 0x40012204},
      {0x1B031001, 0x40012401}, {0x1B200001, 0x40010802}, {0x1B200002, 0x40010804}, {0x1B200003, 0x40010803},
      {0x1B200004, 0x40010812}, {0x1B200005, 0x40010809}, {0x1B200006, 0x40010810}, {0x1B200007, 0x40010811},
      {0x1B200008, 0x40010808}, {0x1B200009, 0x40010805}, {0x1B20000A, 0x40010806}, {0x1B20000B, 0x40010807},
      {0x9A02D002, 0x50012302},
  };
  struct : SdEngineHost {
    void SD_ResultCallback(const SdResult&) override {}
    uint32_t Milliseconds() override { return 0; }
    void KeepAlive() override {}
    void OnEvent(Engine, int) override {}
    bool PollAbort() override { return false; }
  } host;
  IntgAdapter adapter;
  ASSERT_TRUE(adapter.Create(640, 480, host));
  for (const auto& [frontEnd, engine] : kForwards) {
    const auto before = adapter.GetProperty(static_cast<SdPropertyId>(engine));
    const int32_t value = before == 1 ? 0 : 1;
    char text[40];
    std::snprintf(text, sizeof text, "0x%08X to 0x%08X", frontEnd, engine);
    if (adapter.SetProperty(static_cast<SdPropertyId>(frontEnd), value)) {
      EXPECT_EQ(adapter.GetProperty(static_cast<SdPropertyId>(engine)).value_or(value), value) << text;
    } else {
      // The engine may refuse the value, or have no such feature, but it knows the property.
      EXPECT_NE(IntgLastError(), IntgError::UnknownProperty) << text;
    }
  }
  adapter.Destroy();
}

}  // namespace
}  // namespace kestro
