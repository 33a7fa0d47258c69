#include "output/queue/send_batch.h"

#include "devices/beeper.h"
#include "devices/led.h"
#include "output/queue/message_queue.h"
#include "output/queue/send_result.h"
#include "runtime/io_channel.h"
#include "settings/fields/messages.h"
#include "settings/fields/signals.h"

namespace kestro::output {
namespace {

constexpr int kTransmitErrorHertz = 5000;
constexpr BeepPattern kSendFailureTones{.count = 3, .hertz = 2530, .onMs = 300, .offMs = 100};

void SignalFailure(const SettingsProfile& profile, SendStatus status) {
  LedOffInMode16();
  const bool hasTransmitErrorBeep = profile[kTransmitErrorHighBeeps] || profile[kTransmitErrorLowBeep];
  if (status == SendStatus::NotSent && !(hasTransmitErrorBeep && profile[kTransmitErrorForAllFailures])) {
    Beep(kSendFailureTones);
  } else if (profile[kTransmitErrorHighBeeps]) {
    Beep({.count = 3, .hertz = kTransmitErrorHertz, .onMs = BeepDurationMs(), .offMs = BeepDurationMs()});
  } else if (profile[kTransmitErrorLowBeep]) {
    ErrorBeep();
  }
}

SendStatus Send(const SettingsProfile& profile, const DecodeResult& record) {
  if (record.Kind() != MessageKind::NoRead || !profile[kNoReadTextRaw]) return SendResult(record);
  return HostChannelWrite(HostTarget::AllHosts, record.data) ? SendStatus::Delivered : SendStatus::NotSent;
}

}  // namespace

void SendBatch(std::span<DecodeResult> batch) {
  const SettingsProfile& profile = ActiveProfile();
  const bool warningDue = batch.back().Kind() == MessageKind::EndOfBatchWarning;
  if (warningDue) batch = batch.first(batch.size() - 1);
  if (profile[kSortBatch]) SortBatch(batch, profile[kSortBatchDescending]);
  NumberBatch(batch);

  for (const DecodeResult& record : batch) {
    const SendStatus status = Send(profile, record);
    if (status != SendStatus::Delivered) SignalFailure(profile, status);
  }
  if (warningDue) {
    AwaitBeepEnd();
    ErrorBeep();
  }
}

}  // namespace kestro::output
