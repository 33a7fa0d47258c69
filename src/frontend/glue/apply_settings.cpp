#include "frontend/glue/apply_settings.h"

#include "frontend/glue/setting_table.h"
#include "settings/fields/decoder.h"

namespace kestro {
namespace {

using enum SdPropertyId;

void Send(FrontEnd& frontEnd, const SettingsProfile& profile, setting_table::Table table) {
  bool groupOn = false;
  for (const setting_table::Row& row : table) {
    if (row.isDetail && !groupOn) continue;
    const int value = row.value(profile);
    if (row.opensGroup) groupOn = value != 0;
    if (row.id) frontEnd.SD_SetProperty(*row.id, value);
  }
}

// The filter is named by a text of one character and needs a frame to work in.
void SendMarkingFilter(FrontEnd& frontEnd, const DecoderSettings& settings) {
  constexpr size_t kTextSize = 2;
  const int filter = settings.profile[kDirectPartMarkingFilter];
  if (filter == 0) {
    frontEnd.SD_SetProperty(MarkingFilter, 0);
    return;
  }
  settings.markingBuffers.resize(kTextSize + kFrameWidth * kFrameHeight);
  const std::span<uint8_t> buffers = settings.markingBuffers;
  buffers[0] = filter;
  frontEnd.SD_SetProperty(MarkingFilter, SdPropertyValue(ByteView(buffers.first(kTextSize))));
  frontEnd.SD_SetProperty(MarkingWorkImage, SdPropertyValue(buffers.subspan(kTextSize)));
}

}  // namespace

void DecoderApplyAllSettings(FrontEnd& frontEnd, const DecoderSettings& settings) {
  Send(frontEnd, settings.profile, setting_table::ImageTable());
  Send(frontEnd, settings.profile, setting_table::LinearTable());
  Send(frontEnd, settings.profile, setting_table::PostalTable());
  DecoderApplySettings(frontEnd, settings);
  Send(frontEnd, settings.profile, setting_table::ClosingTable());
}

void DecoderApplySettings(FrontEnd& frontEnd, const DecoderSettings& settings) {
  SendMarkingFilter(frontEnd, settings);
  Send(frontEnd, settings.profile, setting_table::TwoDimensionalTable());
  if (settings.programmingMode) frontEnd.SD_SetProperty(Pdf417Enable, 1);
}

void DecoderDefaultProperties(FrontEnd& frontEnd) {
  for (const SdPropertyId id : {Pdf417Enable, MicroPdf417Enable, DataMatrixEnable, AztecEnable, QrEnable,
                                MaxiCodeEnable, PostalCombination, OcrEnable, HanXinEnable}) {
    frontEnd.SD_SetProperty(id, 0);
  }
}

}  // namespace kestro
