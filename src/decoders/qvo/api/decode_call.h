// What the decode calls share: their start and end with the per-call attachments of the caller's event area and
// output, the decode of an image input, and the dumps at the end of a call.
#pragma once

#include "decoders/qvo/api/decode_loop.h"
#include "decoders/qvo/api/interface.h"
#include "decoders/qvo/api/services.h"

namespace kestro::qvo {

// The caller's decode events: the event buffer is attached for one call and dropped on every return.
class EventAttachment {
 public:
  EventAttachment(QvoEngine& engine, QvoDecodeEvents* events) : engine_(engine), events_(events) {
    secondArea_ =
        QvoEventAttach(engine.protocol.events, engine.protocol.eventsOwned, events ? &events->area : nullptr) &&
        events != nullptr;
  }
  ~EventAttachment() {
    if (!engine_.protocol.eventsOwned) QvoEventClose(engine_.protocol.events);
  }
  EventAttachment(const EventAttachment&) = delete;
  EventAttachment& operator=(const EventAttachment&) = delete;

  // A per-call area while device control owns a long-lived buffer.
  bool SecondArea() const { return secondArea_; }
  void Report() {
    if (events_) events_->report = QvoEventReport(engine_.protocol.events);
  }

 private:
  QvoEngine& engine_;
  QvoDecodeEvents* events_;
  bool secondArea_ = false;
};

// The block's output buffer points into the caller's memory only while the call runs.
class OutputAttachment {
 public:
  explicit OutputAttachment(QvoEngine& engine) : engine_(engine) {}
  ~OutputAttachment() {
    engine_.output = {};
    if (engine_.result.kind == QvoResultKind::None) engine_.result.Clear();
  }
  OutputAttachment(const OutputAttachment&) = delete;
  OutputAttachment& operator=(const OutputAttachment&) = delete;

 private:
  QvoEngine& engine_;
};

// One decode call from its start to its end. Starting empties the caller's block, both words first, so that every
// later end leaves it saying "nothing", and attaches the caller's output and event area for the call.
class QvoDecodeCall {
 public:
  QvoDecodeCall(QvoEngine& engine, std::span<uint8_t> output, QvoDecodeEvents* events)
      : engine_(engine), events_(events), block_(Start(engine, output)), output_(engine), attachment_(engine, events) {}

  QvoResultBlock& Block() { return block_; }
  // The end of a call that ran: its result is finished and reported, the dumps written and its time counted to the
  // session.
  uint16_t Finish(const char* callName, uint32_t status, const QvoDecodeInput* input);
  // A per-call event area while device control owns a long-lived buffer: the call reads nothing and ends invalid.
  bool EventsRefused() const { return attachment_.SecondArea(); }
  // The end of such a call: only its time is counted to the session.
  uint16_t Refuse();

 private:
  static QvoResultBlock Start(QvoEngine& engine, std::span<uint8_t> output);

  QvoEngine& engine_;
  QvoDecodeEvents* events_;
  QvoResultBlock block_;
  OutputAttachment output_;
  EventAttachment attachment_;
};

// How a decode call wants its image decoded.
struct QvoImageCall {
  QvoFocus focus;
  uint32_t option = 0;
  uint8_t classMask = decode_class::kAll;
  bool lineAsProfile = true;  // a grey image of one row is a linear imager's line
};

// An image of formats 0, 3 and 4: reduced when it is YUV or too large, then decoded. The input is restored before
// the call returns, also when the decode is stopped.
uint32_t QvoDecodeImageInput(QvoEngine& engine, QvoDecodeInput& input, QvoResultBlock& block, uint8_t* newSession,
                             const QvoImageCall& call);

// The good-read and no-read dumps; in mode 2 their file names carry a number modulo 20.
void QvoWriteDumps(QvoEngine& engine, const QvoDecodeInput* input, const QvoResultBlock& block,
                   const QvoDecodeEvents* events);

}  // namespace kestro::qvo
