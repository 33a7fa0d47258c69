#include "decoders/qvo/api/interface.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "decoders/qvo/api/decode_call.h"
#include "decoders/qvo/api/decode_loop.h"
#include "decoders/qvo/api/group_stores.h"
#include "decoders/qvo/api/services.h"
#include "decoders/qvo/capture/context.h"
#include "decoders/qvo/imaging/scaling.h"
#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/matrix/datamatrix/dm_context.h"
#include "decoders/qvo/matrix/qr/qr_context.h"
#include "decoders/qvo/protocol/command_list.h"
#include "decoders/qvo/protocol/groups.h"
#include "decoders/qvo/protocol/symbol_command.h"
#include "decoders/qvo/result/symbology_ids.h"

namespace kestro::qvo {

namespace {

// Spare rows below an image in the work buffer.
constexpr uint64_t kSpareRows = 8;
// A linear imager's grey line: three phases of edge extraction, each with its own element arrays.
constexpr uint8_t kImagerPhases = 3;
// Modes of the dumps and of the timing report (the library's action flags).
constexpr uint8_t kNumberedDumps = 2;
constexpr int kDumpSlots = 20;
// The timing report's identifier trailer, and the error text when no decode session was ever started.
constexpr std::string_view kTimingTrailer = "]X0*";
constexpr std::string_view kTimingNoSession = "Snappiness timing error (first call never set)";

void WriteCharacterToStdout(uint8_t c) { std::fputc(c, stdout); }

bool WorkBufferIsDynamic(const QvoEngine& engine) { return !engine.api.useCallerBuffer; }

int ReductionLevel(uint64_t pixels) {
  int level = 0;
  while (pixels > kQvoMaxPixels) {
    pixels /= 4;
    ++level;
  }
  return level;
}

QvoPoint ClampIntoImage(QvoPoint p, int width, int height) {
  return {std::clamp(p.x, 0, std::max(0, width - 1)), std::clamp(p.y, 0, std::max(0, height - 1))};
}

}  // namespace

QvoPoint QvoAimPoint(const QvoEngine& engine, int width, int height, int level) {
  const QvoApiState& api = engine.api;
  if (!api.aimSet && !api.stickyAimSet) return {width / 2, height / 2};
  const QvoPoint given = api.aimSet ? api.aim : api.stickyAim;
  return ClampIntoImage({given.x >> level, given.y >> level}, width, height);
}

namespace {

// Widths that a profile cut or an outside front end made are read by the edge decoders, not by the module loop.
void PassToEdgeDecoders(QvoScanPass& pass, uint32_t scale, const QvoLineSpan& span) {
  pass.SetScale(scale);
  pass.flags = uint8_t((pass.flags & ~scan_pass_flag::kModuleLoop) | scan_pass_flag::kEdgeDecoders);
  pass.SetSpan(span);
  pass.result |= scan_pass_result::kNarrowBins;
}

uint32_t DecodeLinearImagerLine(QvoEngine& engine, const QvoDecodeInput& input, QvoResultBlock& block,
                                uint8_t* newSession);

}  // namespace

uint32_t QvoDecodeImageInput(QvoEngine& engine, QvoDecodeInput& input, QvoResultBlock& block, uint8_t* newSession,
                             const QvoImageCall& call) {
  const bool yuv = input.format == QvoInputFormat::Yuyv || input.format == QvoInputFormat::Yvyu;
  const uint64_t pixels = uint64_t(input.width) * input.height;
  const uint64_t needed =
      std::max<uint64_t>(uint64_t(input.width) * (input.height + kSpareRows) * (yuv ? 2 : 1), kQvoMinWorkBuffer);
  if (QvoEnsureWorkBuffer(engine, needed) != 0) {
    engine.api.workBufferRefused = true;
    return qvo_status::kNoMemory;
  }
  const std::span<uint8_t> work = engine.work.buffer;
  if (work.size() < needed) {
    QvoLog("QVODecode Buffer too small: %d bytes needed", int(needed));
    engine.api.workBufferRefused = true;
    return qvo_status::kTooSmall;
  }
  if (input.pixels == nullptr) return qvo_status::kInvalid;

  // The caller's record is restored however the call ends.
  struct Restore {
    QvoDecodeInput& input;
    const QvoDecodeInput saved;
    ~Restore() { input = saved; }
  } restore{input, input};
  int level = 0;
  // The reduced grey image goes into the upper half of the work buffer; the source is kept beside it.
  const auto reduce = [&](const QvoLumaView& source) {
    QvoImageContext& image = engine.image;
    image.sourcePixels = input.pixels;
    image.sourceWidth = input.width;
    image.sourceHeight = input.height;
    level = ReductionLevel(pixels);
    const ImgSize size = ImgScaleLuma(source, level, work.subspan(work.size() / 2));
    input.pixels = work.data() + work.size() / 2;
    input.width = size.width;
    input.height = size.height;
    input.format = QvoInputFormat::Grey;
  };
  if (yuv) {
    engine.work.inputPixels = input.format == QvoInputFormat::Yuyv ? QvoInputPixels::Yuyv : QvoInputPixels::Yvyu;
    reduce({input.pixels, input.width, input.height, 2});
  }
  uint32_t status = qvo_status::kInvalid;
  if (input.height == 1 && call.lineAsProfile) {
    engine.api.readerMode = QvoReaderMode::LinearImager;
    QvoResetScanPass(engine, true);
    status = DecodeLinearImagerLine(engine, input, block, newSession);
  } else {
    engine.api.readerMode = QvoReaderMode::Imager;
    QvoResetScanPass(engine, false);
    if (pixels > kQvoMaxPixels && !yuv) reduce({input.pixels, input.width, input.height, 1});
    engine.work.subsamplingLevel = uint8_t(level);
    const bool sized = input.width >= 1 && input.width <= kQvoMaxSide && input.height >= 1 &&
                       input.height <= kQvoMaxSide && uint64_t(input.width) * input.height <= kQvoMaxPixels;
    if (sized) {
      const QvoPoint aim = QvoAimPoint(engine, input.width, input.height, level);
      status = QvoDecodeImage(engine, {input.pixels, input.width, input.height}, block, newSession, aim, call.focus,
                              call.option, call.classMask);
    }
  }
  return status;
}

uint32_t QvoEnsureWorkBuffer(QvoEngine& engine, uint64_t bytes) {
  QvoApiState& api = engine.api;
  if (!WorkBufferIsDynamic(engine)) return 0;
  if (api.dynamicBuffer.size() >= bytes && !api.dynamicBuffer.empty()) return 0;
  QvoLog("QVODecode is using dynamic allocation: %d to allocate", int(bytes));
  api.dynamicBuffer = {};
  engine.work.buffer = {};
  try {
    api.dynamicBuffer.resize(size_t(bytes));
  } catch (const std::bad_alloc&) {
    QvoLog("Allocation Error in QVODecode");
    return qvo_status::kNoMemory;
  } catch (const std::length_error&) {
    QvoLog("Allocation Error in QVODecode");
    return qvo_status::kNoMemory;
  }
  engine.work.buffer = api.dynamicBuffer;
  engine.protocol.debug.work = engine.work.buffer;
  return 0;
}

void QvoUseCallerWorkBuffer(QvoEngine& engine, std::span<uint8_t> buffer) {
  QvoApiState& api = engine.api;
  api.dynamicBuffer = {};
  api.callerBuffer = buffer;
  api.useCallerBuffer = !buffer.empty();
  engine.work.buffer = buffer;
  engine.protocol.debug.work = buffer;
}

void QvoSetEngineModel(QvoEngine& engine, uint32_t model) {
  engine.api.engineModel = model;
  QvoSelectPeakFinder(engine, model);
}

void QvoModelReset(QvoEngine& engine) {
  engine.api.readerMode = QvoReaderMode::Undefined;
  engine.api.engineModel = 0;
}

namespace {

// Every stage's working memory is made with the engine, so that a decode never allocates it on the way and the
// engine holds the same memory from its first frame to its last.
void MakeStageContexts(QvoEngine& engine) {
  if (!engine.loopBuffers) engine.loopBuffers = std::make_shared<QvoDecodeLoopBuffers>();
  QvoLinear(engine);
  QvoQrState(engine);
  QvoDmContext(engine);
  // The edge map's cells cover the working image, at most the scanner's own frame; the finest cells are two pixels
  // a side. The half-pixel binarisation keeps a few rows of a working image, at most twice the frame's width.
  constexpr size_t kScannerFramePixels = 640 * 480;
  constexpr size_t kFinestCells = kScannerFramePixels / 4;
  constexpr size_t kWidestWorkingRow = 2 * 640;
  QvoCaptureContext& capture = QvoCaptureState(engine);
  capture.smoothedRows.reserve(kQvoSmoothedRows * kWidestWorkingRow);
  capture.gradient.grey.reserve(kFinestCells);
  capture.gradient.gx.reserve(kFinestCells);
  capture.gradient.gy.reserve(kFinestCells);
}

}  // namespace

uint32_t Initialize(QvoEngine& engine, const char* configPath, uint8_t* restored) {
  QvoTimingStart();
  QvoApiState& api = engine.api;
  api = {};
  api.scriptOutput = WriteCharacterToStdout;
  engine.work.buffer = {};
  engine.protocol.debug.work = {};
  engine.counters = {};  // a fresh engine decodes the same frames the same way
  engine.result.Clear();
  engine.output = {};
  QvoSetEngineModel(engine, 0);

  bool loaded = false;
  engine.protocol.hooks.afterCommand = nullptr;  // the modules are not set up yet
  // Without a path the library is still set up, on its defaults.
  const uint32_t init = uint32_t(QvoProtocolInit(engine.protocol, configPath ? configPath : "", true, loaded));
  const uint32_t status = configPath ? init : qvo_status::kNoConfiguration;
  if (restored) *restored = loaded ? 1 : 0;
  QvoLog("Initialize '%s', restored from NVM: %d", configPath ? configPath : "", int(loaded));
  if (status != 0) QvoLog("qvoResult error in Initialize '%s': %d", configPath ? configPath : "", int(status));

  // Without a usable store the engine still runs, on its defaults.
  QvoModulesInit(engine);
  MakeStageContexts(engine);
  engine.protocol.hooks.afterCommand = [&engine] { QvoLinearRestart(engine); };
  return status;
}

uint32_t Deinitialize(QvoEngine& engine) {
  QvoLog("Deinitialize");
  if (WorkBufferIsDynamic(engine)) {
    engine.api.dynamicBuffer = {};
    engine.work.buffer = {};
    engine.protocol.debug.work = {};
  }
  QvoModulesStop(engine);
  QvoFreeDynamicRows(engine.protocol);
  return 0;
}

namespace {

uint32_t DecodeLinearImagerLine(QvoEngine& engine, const QvoDecodeInput& input, QvoResultBlock& block,
                                uint8_t* newSession) {
  block.SetPresent(0);
  block.SetStatus(0);
  if (input.pixels == nullptr) return qvo_status::kInvalid;
  if (newSession && *newSession) {
    QvoResetPartialReads(engine);
    if (engine.api.engineModel == engine_model::kSinglePhaseLinear) return 0;
  }
  // The edge extraction's work area.
  if (QvoEnsureWorkBuffer(engine, kQvoProfileWorkBuffer) != 0) return qvo_status::kNoMemory;
  if (engine.work.buffer.size() < kQvoProfileWorkBuffer) return qvo_status::kTooSmall;
  const uint8_t phase = engine.api.linearImagerPhase;
  engine.api.linearImagerPhase = uint8_t((phase + 1) % kImagerPhases);
  const uint32_t phaseMask = 1u << phase;
  const QvoProfileEdges edges =
      QvoProfileToEdges(engine, std::span<const uint8_t>(input.pixels, input.width), phaseMask, phase + 1);

  PassToEdgeDecoders(engine.scanPass, phaseMask, edges.span);

  const int status = QvoDecodeElementLine(engine, false, edges.line, true, 0);
  if (status != 0) return uint32_t(status);
  return uint32_t(buildResultRecord(engine, block, block.Capacity()));
}

uint32_t DecodeElementWidths(QvoEngine& engine, const QvoDecodeInput& input, QvoResultBlock& block,
                             uint8_t* newSession) {
  block.SetPresent(0);
  block.SetStatus(0);
  if (input.widths == nullptr) return qvo_status::kInvalid;
  const QvoElementLine line{.widths = {input.widths, input.width}, .firstColour = input.firstColour};
  const int status = QvoDecodeElementLine(engine, newSession && *newSession, line, true, 0);
  if (status != 0) return uint32_t(status);
  return uint32_t(buildResultRecord(engine, block, block.Capacity()));
}

uint32_t DecodeWidthRecord(QvoEngine& engine, const QvoDecodeInput& input, QvoResultBlock& block, uint8_t* newSession) {
  block.SetPresent(0);
  block.SetStatus(0);
  const QvoDbpRecord* record = input.record;
  if (record == nullptr || record->widths == nullptr) return qvo_status::kInvalid;
  PassToEdgeDecoders(engine.scanPass, record->scale,
                     {.found = (record->flags & kDbpSpanFound) != 0,
                      .start = 0,
                      .end = uint16_t(record->lineLength - 1),
                      .firstElement = record->spanFirstElement,
                      .lastElement = record->spanLastElement,
                      .lineLength = record->lineLength});
  const QvoElementLine line{.widths = {record->widths, record->count},
                            .auxiliary1 = record->auxiliary1,
                            .auxiliary2 = record->auxiliary2,
                            .firstColour = record->firstColour};
  const int status = QvoDecodeElementLine(engine, newSession && *newSession, line, true, 0);
  if (status != 0) return uint32_t(status);
  return uint32_t(buildResultRecord(engine, block, block.Capacity()));
}

// The bytes of the record's data behind the identifier prefix.
ByteView DataBehindPrefix(const QvoResultBlock& block) {
  const auto data = block.Data();
  const size_t prefix = std::min<size_t>(block.PrefixLength(), data.size());
  return data.subspan(prefix);
}

bool IsCommandCandidate(const QvoResultBlock& block) {
  const ByteView data = DataBehindPrefix(block);
  if (block.Symbology() == qvo_id::kCode128)
    return data.size() >= 2 && data[0] == kCode128StartB && data[1] == kCode128Fnc3;
  return block.Symbology() == qvo_id::kPdf417;
}

// A command symbol's reply, delivered as a result of its own into the block (only into an empty one).
bool DeliverCommandReply(QvoEngine& engine, QvoResultBlock& block, ByteView reply) {
  if (block.Present() != 0) return false;
  std::vector<uint8_t> text(reply.begin(), reply.end());
  const CommandReplyIdentity identity = Code128ReplyIdentity(engine.protocol);
  QvoSymbolResult& result = engine.result;
  result.Clear();
  result.data = text.data();
  result.dataLength = uint16_t(std::min<size_t>(text.size(), 0xFFFF));
  result.dataForm = QvoDataForm::Text;
  result.kind = QvoResultKind::Decoded;
  result.symbology = qvo_id::kCode128;
  result.aimCode = 'X';
  result.aimModifier = '0';
  result.codeIdentifier = identity.codeIdentifier;
  const size_t extra = std::min(identity.extraText.size(), result.identifierExtra.kCapacity);
  result.identifierExtra.length = uint16_t(extra);
  for (size_t i = 0; i < extra; ++i) result.identifierExtra.Set(i, uint8_t(identity.extraText[i]));
  const uint32_t statusBefore = block.Status();
  const bool fitted = buildResultRecord(engine, block, block.Capacity()) == 0 && block.Present() != 0;
  if (!fitted) {
    block.SetPresent(0);
    block.SetStatus(statusBefore);
  }
  return fitted;
}

// A command symbol in the block is run instead of being delivered.
void RunCommandSymbol(QvoEngine& engine, uint32_t& status, QvoResultBlock& block) {
  QvoProtocol& protocol = engine.protocol;
  if (block.Present() == 0 || block.RecordKind() != uint32_t(QvoDataForm::Command) || !IsCommandCandidate(block))
    return;
  const uint8_t symbology = uint8_t(block.Symbology());
  const ByteView data = DataBehindPrefix(block);
  if (QvoCommandSymbolsOff(protocol) && !QvoIsCommandEnableSymbol(data, symbology)) {
    if (symbology == qvo_id::kPdf417) {
      block.SetPresent(0);
      block.SetStatus(command_status::kFailed);
    }
    return;  // a Code 128 symbol stays ordinary data
  }
  // The command runs from a copy: a delivered reply takes the block's place.
  const std::vector<uint8_t> command(data.begin(), data.end());
  block.SetPresent(0);
  const int answer = QvoCheckSymbolCommand(protocol, symbology, command,
                                           [&](ByteView reply) { return DeliverCommandReply(engine, block, reply); });
  if (answer == list_status::kRefused) block.SetStatus(command_status::kRefused);
  if (answer == list_status::kFailed) block.SetStatus(command_status::kFailed);
  if (answer == list_status::kDone && block.RecordKind() == uint32_t(QvoDataForm::Command))
    block.SetStatus(command_status::kRan);
  if (protocol.dirty && QvoSaveSettings(protocol) != 0) status = qvo_status::kNoConfiguration;
  QvoLinearRestart(engine);
}

// The timing report replaces the result's data.
void WriteTimingReport(QvoEngine& engine, QvoResultBlock& block) {
  QvoApiState& api = engine.api;
  std::string text;
  const uint32_t call = api.callStart ? QvoElapsedMsSince(api.callStart) : 0;
  if (api.decodeSessionStart == 0) {
    text = kTimingNoSession;
  } else {
    const uint32_t sinceRead = api.readSessionStart ? QvoElapsedMsSince(api.readSessionStart) : 0;
    const uint32_t sinceDecode = QvoElapsedMsSince(api.decodeSessionStart);
    char part[64];
    if (sinceRead == 0) {
      std::snprintf(part, sizeof part, "DecSess: %u - ", sinceDecode);
      text += part;
    } else {
      std::snprintf(part, sizeof part, "ReadSess: %u - ", sinceRead);
      text += part;
      std::snprintf(part, sizeof part, "FirstImg: %u - ", sinceRead - sinceDecode);
      text += part;
    }
    std::snprintf(part, sizeof part, "NbDec: %u - ", unsigned(api.decodesInSession));
    text += part;
    std::snprintf(part, sizeof part, "TotDecTime: %u - ", api.sessionDecodeTime + call);
    text += part;
    std::snprintf(part, sizeof part, "LastDec: %u", call);
    text += part;
  }
  const auto area = block.DataArea();
  if (area.size() >= text.size() + kTimingTrailer.size()) {
    std::copy(text.begin(), text.end(), area.begin());
    std::copy(kTimingTrailer.begin(), kTimingTrailer.end(), area.begin() + long(text.size()));
    block.SetDataLength(uint32_t(text.size()));
    block.SetRecordKind(uint32_t(QvoDataForm::Text));
    block.SetSymbology(qvo_id::kCode128);
    block.SetPrefixLength(0);
    block.SetTrailerLength(uint16_t(kTimingTrailer.size()));
  }
  api.readSessionStart = 0;
  api.decodeSessionStart = QvoElapsedMs();
  api.callStart = 0;
  api.sessionDecodeTime = 0;
}

}  // namespace

void QvoFinishDecode(QvoEngine& engine, const char* callName, uint32_t& status, QvoResultBlock& block,
                     uint16_t decodeCount) {
  QvoApiState& api = engine.api;
  const ActionFlags& actions = engine.protocol.actions;
  if (status == 0 && block.HasResult()) {
    api.dumpCounter = actions.bytes[ActionFlags::kDumpWithResult] == kNumberedDumps ? uint16_t(api.dumpCounter + 1) : 0;
    RunCommandSymbol(engine, status, block);
  }
  QvoLog("%s: %d labels read, %dth attempt(s), decodeDescriptor: %d", callName, int(block.Present()), int(decodeCount),
         int(block.Status()));
  if (block.HasResult() && (block.Status() == 1 || block.Status() == 12) &&
      actions.bytes[ActionFlags::kTimingReport] != 0)
    WriteTimingReport(engine, block);
}

// The good-read and no-read dumps; in mode 2 their file names carry a number modulo 20.
void QvoWriteDumps(QvoEngine& engine, const QvoDecodeInput* input, const QvoResultBlock& block,
                   const QvoDecodeEvents* events) {
  const ActionFlags& actions = engine.protocol.actions;
  const uint8_t goodMode = actions.bytes[ActionFlags::kDumpWithResult];
  const uint8_t noReadMode = actions.bytes[ActionFlags::kDumpWithoutResult];
  QvoDumpedInput image;
  if (input && input->pixels) {
    switch (input->format) {
      case QvoInputFormat::Grey:
        image.grey = {input->pixels, input->width, input->height};
        break;
      case QvoInputFormat::LinearProfile:
        image.grey = {input->pixels, input->width, 1};
        break;
      case QvoInputFormat::Yuyv:
      case QvoInputFormat::Yvyu:
        image.yuv = {input->pixels, size_t(input->width) * input->height * 2};
        image.yuvWidth = input->width;
        image.yuvHeight = input->height;
        image.yvyu = input->format == QvoInputFormat::Yvyu;
        break;
      default:
        break;
    }
  }
  if (input && input->widths && input->format == QvoInputFormat::ElementWidths) {
    image.widths = {input->widths, input->width};
    image.firstColour = input->firstColour;
  }
  const std::span<const uint8_t> eventBytes =
      events && events->area.data
          ? std::span<const uint8_t>(events->area.data,
                                     std::min<uint32_t>(events->report.length, events->area.capacity))
          : std::span<const uint8_t>{};
  if (goodMode != 0 && block.HasResult()) {
    const int index = goodMode == kNumberedDumps ? engine.api.dumpCounter % kDumpSlots : -1;
    QvoDebugDump(engine, "GR", image, block, eventBytes, index);
  }
  if (block.Present() == 0 && noReadMode != 0) {
    const int index = noReadMode == kNumberedDumps ? engine.api.decodesInSession % kDumpSlots : -1;
    QvoDebugDump(engine, "NR", image, block, eventBytes, index);
  }
}

namespace {

uint32_t DecodeInput(QvoEngine& engine, QvoDecodeInput& input, QvoResultBlock& block, uint8_t* newSession) {
  QvoApiState& api = engine.api;
  switch (input.format) {
    case QvoInputFormat::Grey:
    case QvoInputFormat::Yuyv:
    case QvoInputFormat::Yvyu:
      return QvoDecodeImageInput(engine, input, block, newSession, {});
    case QvoInputFormat::LinearProfile:
      if (input.height != 1) break;
      api.readerMode = QvoReaderMode::LinearImager;
      QvoResetScanPass(engine, true);
      return DecodeLinearImagerLine(engine, input, block, newSession);
    case QvoInputFormat::ElementWidths:
      if (input.height != 1) break;
      api.readerMode = QvoReaderMode::ElementWidths;
      QvoResetScanPass(engine, false);
      return DecodeElementWidths(engine, input, block, newSession);
    case QvoInputFormat::WidthRecord:
      api.readerMode = QvoReaderMode::ElementWidths;
      return DecodeWidthRecord(engine, input, block, newSession);
  }
  return qvo_status::kInvalid;
}

}  // namespace

void QvoPoll(QvoEngine& engine) {
  if (engine.mayContinue && !engine.mayContinue()) throw QvoDecodeStopped{};
}

QvoResultBlock QvoDecodeCall::Start(QvoEngine& engine, std::span<uint8_t> output) {
  engine.api.callStart = QvoElapsedMs();
  QvoResultBlock block(output);
  block.SetPresent(0);
  block.SetStatus(0);
  engine.result.geometry.lead = 0;
  engine.work.subsamplingLevel = 0;
  engine.work.inputPixels = QvoInputPixels::Grey;
  return block;
}

namespace {

// A call's time counts to the decode session that runs.
void CountCallTime(QvoApiState& api) {
  if (api.decodeSessionStart != 0 && api.callStart != 0) api.sessionDecodeTime += QvoElapsedMsSince(api.callStart);
}

}  // namespace

uint16_t QvoDecodeCall::Refuse() {
  CountCallTime(engine_.api);
  return uint16_t(qvo_status::kInvalid);
}

uint16_t QvoDecodeCall::Finish(const char* callName, uint32_t status, const QvoDecodeInput* input) {
  QvoApiState& api = engine_.api;
  QvoFinishDecode(engine_, callName, status, block_, api.decodesInSession);
  attachment_.Report();
  QvoWriteDumps(engine_, input, block_, events_);
  CountCallTime(api);
  return uint16_t(status);
}

uint16_t DecodeBuffer(QvoEngine& engine, QvoDecodeInput* input, std::span<uint8_t> output, QvoDecodeEvents* events,
                      uint8_t* newSession) {
  QvoApiState& api = engine.api;
  QvoDecodeCall call(engine, output, events);
  QvoResultBlock& block = call.Block();
  if (call.EventsRefused()) return call.Refuse();
  api.readerMode = QvoReaderMode::Classifying;
  if (newSession && *newSession) {
    api.decodesInSession = 0;
    api.decodeSessionStart = QvoElapsedMs();
    api.sessionDecodeTime = 0;
  }
  api.decodesInSession = uint16_t(api.decodesInSession + 1);

  uint32_t status = qvo_status::kInvalid;
  api.workBufferRefused = false;
  try {
    if (input != nullptr && !output.empty()) status = DecodeInput(engine, *input, block, newSession);
  } catch (const QvoDecodeStopped&) {
    // Stopped by the caller: nothing was read, and whatever the stages had found is forgotten.
    engine.result.Clear();
    block.SetPresent(0);
    block.SetStatus(0);
    status = qvo_status::kOk;
  }
  // A work buffer that could not be had ends the call at once.
  if (engine.api.workBufferRefused) return uint16_t(status);
  return call.Finish("DecodeBuffer", status, input);
}

}  // namespace kestro::qvo
