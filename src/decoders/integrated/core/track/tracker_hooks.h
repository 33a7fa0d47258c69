// The tracker's own callbacks, which place a character's first and last edge among the edges of a reading, and the
// small operations on edge arrays (1/64 sample) that they and the decoders' hooks use.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "decoders/integrated/core/track/tracker.h"

namespace kestro {

// Places the character's ends where they are expected and checks its span: kIntgHookAccepted, kIntgHookTooFewEdges,
// kIntgHookEndsNotPlaced or kIntgHookSpanOff.
int IntgTrackerDefaultHook(IntgScanTracker& t);
// The fine-module hook: near edges are snapped, missing ones inserted. kIntgHookAccepted or kIntgHookTooFewEdges.
int IntgTrackerFindEnds(IntgScanTracker& t);
// The threshold level from the extremes of the character's marked elements.
void IntgTrackerContrastLevels(IntgScanTracker& t);

// The three-offset decode's choice among up to nine readings: results[3 i + j] of level i and lateral offset j, -2
// for one not made yet, -1 for a failure. Accepting sets out's lastValue and line; running out sets lastValue -1.
// False when a reading still missing is needed; cursor then says where to look again.
inline constexpr int kIntgReadingPending = -2;
bool IntgTrackerArbitrate(IntgScanTracker& out, const std::array<int, 9>& results,
                          const std::array<IntgLineF, 9>& lines, int& cursor);

// The edge of edges[from..to] nearest target (first on ties). When before is set and that edge lies after target,
// target is written into the edge before it, whose index is answered; when before is clear and it lies before target,
// into the edge after it. Otherwise the edge is drawn towards target by how far off it lies.
int IntgSnapEdgeToTarget(std::span<int32_t> edges, int from, int to, int32_t target, bool before);
// Writes target into the first edge at or beyond it, or the one before that when the parity rule says so.
int IntgInsertEdgeAt(std::span<int32_t> edges, int n, int32_t target, int parity);
// The even index below n of the edge nearest target (first on ties).
int IntgNearestEvenEdge(std::span<const int32_t> edges, int n, int32_t target);
bool IntgHasEdgeNear(std::span<const int32_t> edges, int n, int32_t target, int32_t tolerance);
// The middle edge of the narrowest pair edges[i], edges[i + 2] (the last on ties).
int IntgNarrowestPair(std::span<const int32_t> edges, int n);

}  // namespace kestro
