// The one way to the host for results and messages: a queue, emptied by the message thread.
#pragma once

#include <span>
#include <string_view>

#include "frontend/decode_result.h"

namespace kestro {

// Gives the good-read signal and queues the records as one batch, numbered in their order. Waits up to a second for
// room, so the caller should not hold the task mutex.
void QueueResults(std::span<const DecodeResult> batch);

// Dropped while a picture is on its way to the host.
void QueueTextMessage(std::string_view text, MessageKind kind);

void NoReadMessage();

bool MessageThreadRunning();

// True while the message thread runs and the settings ask that the trigger be ignored meanwhile.
bool OutputBusy();

}  // namespace kestro
