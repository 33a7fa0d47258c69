// What a start may find in flash, and the decoders and the packet under the settings that come of it.
#include <functional>
#include <numeric>

#include "config/execute.h"
#include "frontend/decoder.h"
#include "fuzz/app/forgeries.h"
#include "fuzz/app/idle_scanner.h"
#include "output/packet/host_packet.h"
#include "output/text_edits.h"
#include "settings/custom_data.h"
#include "settings/defaults.h"
#include "settings/fields/system.h"
#include "settings/files.h"
#include "settings/store.h"

namespace kestro {
namespace {

// Mostly one that passes the checks, with something behind it or cut short.
Bytes ForgeSettingsFile(Choices& choices) {
  SettingsProfile profile;
  SettingsDefaults(profile);
  profile.Set(kCustomDefaultsMark, choices.Below(2));
  SpoilSettings(choices, profile);
  ProfileImage image = profile.Image();
  // The check byte is the exclusive or of the bytes before it, so it is worked out after the last
  // change to them: 01, 02 and 04 give 07.
  image[kCheckByte.byte] = std::accumulate(image.begin(), image.begin() + kCheckByte.byte, 0, std::bit_xor());
  image[kEndMark.byte] = choices.OneIn(8) ? 0 : 0xFF;

  const Bytes tail = ForgeData(choices, 2 * kCustomDataCapacity);
  Bytes file = output::Join({"KESTRO_CONFIG_XX", AsText(image), AsText(tail)});
  const int size = static_cast<int>(file.size());
  // The heading keeps the file from being empty here, so there is a byte to choose. The cut comes
  // last and may leave nothing.
  if (choices.OneIn(8)) file[choices.Below(size)] ^= 1;
  if (choices.OneIn(8)) file.resize(choices.Below(size));
  return file;
}

void UseSettings(const DecodeResult& result) {
  // Made for the first input and kept; creating it anew on each call is what brings it under the
  // settings of the moment.
  static DecoderOps decoder(ActiveProfile());
  decoder.DecoderCreate();
  BuildHostPacket({ActiveProfile(), CustomData()}, result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IdleScanner scanner;
  Choices choices({data, size});
  // Both files, the version record and the possible damage to it have to be in place before the
  // start-up below reads them.
  scanner.WriteFile("/data/nvram", ForgeSettingsFile(choices));
  scanner.WriteFile("/data/customnvram", ForgeSettingsFile(choices));
  RecordFirmwareVersion();
  if (choices.OneIn(4)) scanner.WriteFile("/data/sys", choices.Take(choices.Below(16)));
  // Drawn once and used twice, so the second pass differs from the first only by what the commands
  // have changed.
  const DecodeResult result = ForgeResult(choices);

  SettingsStartUp();
  UseSettings(result);
  CommandExecute("SI;SN ?;MM", CommandOrigin::Host);
  UseSettings(result);
  return 0;
}

}  // namespace kestro
