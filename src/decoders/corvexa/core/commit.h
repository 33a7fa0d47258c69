// The way from a reader's result to the host.
#pragma once

namespace kestro {

struct CorvexaContext;

// Takes a result that is Read through the aim test, voting and appending, and delivers it when all agree; then the
// state is still Read. A state of Progress or MicroPdfProgress is announced to the host.
void CvxCommitResult(CorvexaContext& ctx);

// Once per scan line: older sightings count for less.
void CvxHistoryAge(CorvexaContext& ctx);

}  // namespace kestro
