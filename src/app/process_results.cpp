#include "app/process_results.h"

#include <vector>

#include "app/power.h"
#include "app/setting_barcodes.h"
#include "config/programming.h"
#include "devices/beeper.h"
#include "devices/host_port.h"
#include "devices/scan_mode.h"
#include "output/barcode_log.h"
#include "output/queue/messages.h"
#include "output/queue/multi_result.h"
#include "output/queue/send_result.h"
#include "output/reads/read_statistics.h"
#include "output/reads/repeat_filter.h"
#include "output/rewrites/rewrites.h"
#include "output/text_edits.h"
#include "runtime/app_timers.h"
#include "runtime/task.h"
#include "settings/fields/host_port.h"
#include "settings/fields/linear.h"
#include "settings/fields/messages.h"
#include "settings/fields/output_format.h"
#include "settings/fields/scan.h"
#include "settings/fields/signals.h"
#include "settings/fields/system.h"
#include "settings/fields/two_dimensional.h"
#include "settings/identity.h"

namespace kestro {
namespace {

constexpr int kLogTransferDelayMs = 1200;
constexpr int kPartialReadHertz = 1000;
// The value that "SYB1" keeps when a binary command has switched all linear symbologies off.
constexpr int kLinearBatchOff = 2;

// What the barcodes "QALP_RE" and "QALP_SN" are replaced by.
std::optional<Bytes> IdentityAnswer(const DecodeResult& result) {
  if (!result.Is(SymbologyCode::Code128) && !result.Is(SymbologyCode::QrCode)) return std::nullopt;
  const SettingsProfile& profile = ActiveProfile();
  if (AsText(result.data) == "QALP_RE")
    return profile[kTestMode] ? output::Join({kModelText, ".", kMinorVersion}) : ToBytes(kModelText);
  if (AsText(result.data) == "QALP_SN") {
    // As "SN ?": a scanner that was never given a serial number has none to send, not fourteen zeros.
    const std::string serialNumber = DeviceIdentityText();
    if (serialNumber.empty()) return Bytes{};
    return output::Join({serialNumber, profile[kFactoryMode] ? "*" : ""});
  }
  return std::nullopt;
}

// The two letters after "QALP_HW_", while results are stored in the barcode log.
std::optional<std::string_view> LogOrder(const DecodeResult& result) {
  constexpr std::string_view kPrefix = "QALP_HW_";
  const std::string_view text = AsText(result.data);
  const bool carriesOrders =
      result.Is(SymbologyCode::Code128) || result.Is(SymbologyCode::DataMatrix) || result.Is(SymbologyCode::QrCode);
  if (!ActiveProfile()[kStoreInBarcodeLog] || !carriesOrders) return std::nullopt;
  if (text.size() != kPrefix.size() + 2 || !text.starts_with(kPrefix)) return std::nullopt;
  return text.substr(kPrefix.size());
}

void SendBarcodeLog() {
  if (!HostOutputReady() || LoggedCodeCount() == 0) return;
  ScheduleLogTransfer(kLogTransferDelayMs);
  if (!ActiveProfile()[kKeepLogAfterTransfer]) ResetLoggedCodeCount();
}

// Code 128 is decoded even when it is off, for the sake of setting barcodes.
bool IsUnwantedCode128(const DecodeResult& result) {
  const SettingsProfile& profile = ActiveProfile();
  return result.Is(SymbologyCode::Code128) && !profile[kCode128Enabled] && profile[kLinearBatch] == kLinearBatchOff;
}

void PartialReadTone() {
  const SettingsProfile& profile = ActiveProfile();
  if (profile[kPartialReadSilent] || profile[kPartialReadToneOff] || profile[kGoodReadPitch] == 0) return;
  Beep({.hertz = kPartialReadHertz, .onMs = BeepDurationMs(), .offMs = BeepDurationMs()});
}

// The results of one frame on their way.
class FrameResults {
 public:
  explicit FrameResults(std::span<DecodeResult> results) : results_(results) {}

  ProcessOutcome Process() {
    if (!results_.empty()) AnswerIdentityBarcode(results_.front());
    if (!std::ranges::all_of(results_, [this](DecodeResult& result) { return ServeLogOrder(result); })) return {};
    Rewrite();
    for (DecodeResult& result : results_) {
      if (!result.data.empty() && !Dispatch(result)) return {.outputQueued = outcome_.outputQueued};
    }
    if (profile_[kDigitsOnly] && !results_.empty() && !output::AllDigits(AsText(results_.front().data))) {
      return {.rejected = true, .outputQueued = outcome_.outputQueued};
    }
    if (!output_.empty()) Queue(output_);
    if (CurrentScanMode() == ScanMode::Continuous) UpdateReadStatistics(results_);
    return outcome_;
  }

 private:
  // The repeat filter must know a service barcode as it was read, not as it is answered.
  void RememberAsRead(const DecodeResult& result) {
    RememberForRepeatFilter(result);
    remembered_ = true;
  }

  void AnswerIdentityBarcode(DecodeResult& result) {
    const bool opensTestWindow = result.Is(SymbologyCode::Code128) && AsText(result.data).starts_with("998998");
    if (opensTestWindow && CurrentScanMode() == ScanMode::Session) OpenTestWindow();
    if (const auto answer = IdentityAnswer(result)) {
      RememberAsRead(result);
      result.data.Assign(*answer);
    }
  }

  // False when the order ends the frame.
  bool ServeLogOrder(DecodeResult& result) {
    const auto order = LogOrder(result);
    if (!order) return true;
    RememberAsRead(result);
    if (order == "SH") {
      result.data.Assign(output::Join({"number=", std::to_string(LoggedCodeCount())}));
      result.symbologyClass = SymbologyClass::HostOnlyAnswer;
      return true;
    }
    if (order == "CL") {
      ClearBarcodeLog();
    } else if (order == "SE") {
      SendBarcodeLog();
    } else {
      return true;
    }
    ErrorBeepPattern(1);
    return false;
  }

  void Rewrite() {
    for (DecodeResult& result : results_) {
      if (result.data.empty()) continue;
      if (!remembered_) RememberForRepeatFilter(result);
      if (!AffixPending()) UnwrapFramedCharacter(result);
      ApplySymbologyOptions(profile_, result);
    }
    const RewriteContext context{.profile = profile_,
                                 .hostIsKeyboard = CurrentHostKind() == HostKind::UsbKeyboard,
                                 .isControlResult = IsControlResult};
    results_ = RewriteResults(context, results_);
  }

  // False when the result ends the frame.
  bool Dispatch(DecodeResult& result) {
    if (!result.isSettingCode) ApplyCode39FullAscii(profile_, result);
    if (IsControlResult(result)) {
      RunSettingBarcode(result);
    } else if (ProgrammingMode()) {
      RefuseBarcode();
    } else if (TakeSerialNumberRequest()) {
      StoreScannedSerialNumber(result);
    } else if (IsUnwantedCode128(result)) {
      outcome_.rejected = true;
    } else if (!CollectIntoSet(result)) {
      return AcceptData(result);
    }
    return true;
  }

  // False when the result belongs to no set.
  bool CollectIntoSet(const DecodeResult& result) {
    const bool collects = profile_[kMultiCodeRules] || profile_[kStructuredAppend];
    if (!collects || CurrentScanMode() == ScanMode::Continuous) return false;
    std::unique_lock lock(TaskMutex());  // against the timer that gives an incomplete set up
    const Collection collection = MultiResultAdd(result);
    if (collection == Collection::NotInBatch) return false;
    SetSessionActive(false);
    if (collection == Collection::Incomplete) {
      lock.unlock();
      SessionTimerRearm(false);
      PartialReadTone();
    } else {
      TimerStop(AppTimer::Rearm);
      const std::vector<DecodeResult> set = MultiResultTake();
      lock.unlock();
      Queue(set);
    }
    return true;
  }

  bool AcceptData(DecodeResult& result) {
    SetSessionActive(false);
    TimerStop(AppTimer::Rearm);
    if (CurrentScanMode() == ScanMode::Session && CloseTestWindow()) {
      ErrorBeep();
      return false;
    }
    if (profile_[kJoinExtraData] && result.extraData.size() <= result.data.Room()) {
      result.data.Append(result.extraData);
      result.extraData.Clear();
    }
    output_.push_back(result);
    return true;
  }

  void Queue(std::span<const DecodeResult> batch) {
    QueueResults(batch);
    outcome_.outputQueued = true;
  }

  const SettingsProfile& profile_ = ActiveProfile();
  std::span<DecodeResult> results_;
  std::vector<DecodeResult> output_;
  bool remembered_ = false;
  ProcessOutcome outcome_;
};

}  // namespace

ProcessOutcome ProcessResults(std::span<DecodeResult> results) { return FrameResults(results).Process(); }

}  // namespace kestro
