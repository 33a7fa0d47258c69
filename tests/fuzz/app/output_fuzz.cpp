// Any results under any settings and any rule program, through every edit to the packet and on to the keyboard.
#include "fuzz/app/forgeries.h"
#include "output/keyboard/typist.h"
#include "output/packet/host_packet.h"
#include "output/packet/transport.h"
#include "output/rewrites/rewrites.h"
#include "settings/custom_data.h"
#include "settings/defaults.h"

namespace kestro::output {
namespace {

// Takes each key at once and never changes its lights, so typing neither fails nor waits.
class TirelessHost final : public KeyboardPort {
 public:
  explicit TirelessHost(uint8_t leds) : leds_(leds) {}

  bool Write(Key) override { return true; }
  uint8_t Leds() override { return leds_; }
  void Pause(int) override {}

 private:
  uint8_t leds_;
};

// The framed, report and point-of-sale forms are built only to run their code, and their results
// are dropped. The same packet is then typed, with no modifier latched at the start.
void SendEveryWay(const PacketContext& context, const DecodeResult& result, KeyboardPort& host) {
  const Bytes packet = BuildHostPacket(context, result);
  PackedFrame(result, packet);
  ResultReportLayout(result);
  WithPointOfSalePrefix(context.profile, packet);
  uint8_t latchedModifiers = 0;
  Typist(context.profile, SequencerOptions::From(context.profile), latchedModifiers, host).TypePacket(packet);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Choices choices({data, size});
  std::vector<DecodeResult> results(choices.Between(1, 2));
  for (DecodeResult& result : results) result = ForgeResult(choices);
  SettingsProfile profile;
  SettingsDefaults(profile);
  SpoilSettings(choices, profile);
  const Bytes ruleProgram = ForgeData(choices, kCustomDataCapacity);
  // From 0 to 7, so each combination of the three lowest light bits can occur.
  TirelessHost host(choices.Below(8));

  // These edits work on one result at a time and in place. They are done for the whole list first,
  // because the rewrites below take the results together.
  for (DecodeResult& result : results) {
    UnwrapFramedCharacter(result);
    ApplySymbologyOptions(profile, result);
  }
  const RewriteContext rewrites{profile, choices.OneIn(2), [](const DecodeResult&) { return false; }};
  // The loop walks what the rewrites return, not the list that went in.
  for (DecodeResult& result : RewriteResults(rewrites, results)) {
    ApplyCode39FullAscii(profile, result);
    SendEveryWay({profile, ruleProgram, choices.OneIn(2)}, result, host);
  }
  return 0;
}

}  // namespace kestro::output
