// What anyone may print: setting barcodes of every form, service barcodes and data, frame after frame, each acted on
// under the settings that those before it have left.
#include "app/process_results.h"
#include "fuzz/app/forgeries.h"
#include "fuzz/app/idle_scanner.h"

namespace kestro {
namespace {

DecodeResult ForgeBarcode(Choices& choices) {
  constexpr std::string_view kOpenings[] = {"", "+N+S-", "+N+S-]", "KESTRO", "QALP_", "QALP_HW_", "998998"};
  if (choices.OneIn(2)) {
    DecodeResult setting{.symbologyCode = SymbologyCode::Code128, .isSettingCode = true};
    setting.data.Assign(AsBytes(ForgeCommand(choices)));
    return setting;
  }
  Bytes text = ToBytes(choices.Among(kOpenings));
  DecodeResult result = ForgeResult(choices);
  text.insert(text.end(), result.data.begin(), result.data.end());
  text.resize(std::min(text.size(), kMaxResultData));
  result.data.Assign(text);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const IdleScanner scanner;
  Choices choices({data, size});
  SpoilSettings(choices, ActiveProfile());
  while (choices.Any()) {
    std::vector<DecodeResult> results(choices.Between(1, 4));
    for (DecodeResult& result : results) result = ForgeBarcode(choices);
    ProcessResults(results);
  }
  return 0;
}

}  // namespace kestro
