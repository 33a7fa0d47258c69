// The composite linkage module of engine M: decides which decoded results are the linear part or the 2D component
// of a GS1 composite symbol, holds the part read first while the scan looks for its partner, checks that the two
// belong together and joins their data under the composite symbology number.
#pragma once

#include <cstdint>
#include <span>

#include "decoders/qvo/api/state.h"

namespace kestro::qvo {

// What the image beside a UPC/EAN symbol says about a 2D component.
enum class QvoNeighbour : uint8_t { None = 0, Beside = 1, Undecided = 2 };

// 1 when a result of this symbology and kind code may have a linked part that the scan should look for.
bool QvoMayHaveLinkedPart(const QvoEngine& engine, uint32_t symbology, uint32_t kindCode);
// The linkage step every decoded result passes: true when the result took part.
bool QvoCompositeLink(QvoEngine& engine, QvoSymbolResult& result);
// True when the result is a composite part; sets its kind (and for UPC/EAN its kind code).
bool QvoCompositeClassify(QvoEngine& engine, QvoSymbolResult& result);
QvoNeighbour QvoCompositeNeighbourCheck(QvoEngine& engine, QvoSymbolResult& result);
void QvoCompositeHold(QvoEngine& engine, const QvoSymbolResult& result);
// The composite symbology number of the result and the held part; 0 when they do not pair.
uint8_t QvoCompositeSymbology(const QvoEngine& engine, const QvoSymbolResult& result);
// Joins the held part and the result into the join buffer; the composite number, or 0 when the join failed.
uint8_t QvoCompositeJoin(QvoEngine& engine, uint8_t compositeNumber, QvoSymbolResult& result);
// True when a GS1 element string (in reading order) ends with an element of variable length.
bool QvoGs1EndsVariable(std::span<const uint8_t> data);
// The sub-samples per sample of the elements the line decode is working on: 1, 2 or 4.
int QvoLineInterpolation(const QvoEngine& engine);
void QvoCompositeSetup(QvoEngine& engine);
void QvoCompositeDiscard(QvoEngine& engine);

}  // namespace kestro::qvo
