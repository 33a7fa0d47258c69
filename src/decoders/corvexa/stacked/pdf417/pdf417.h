// PDF417 and the composite component CC-C: rows are collected over many lines until the matrix can be decoded.
#pragma once

namespace kestro {

struct CorvexaContext;

void CvxPdf417Reset(CorvexaContext& ctx);

// For one edge list, in this order; the start is looked for at odd entries and the stop at even ones.
void CvxPdf417RowsClear(CorvexaContext& ctx);
void CvxPdf417MatchStart(CorvexaContext& ctx, int entry);
void CvxPdf417MatchStop(CorvexaContext& ctx, int entry);
void CvxPdf417ReadMarkedRows(CorvexaContext& ctx);
void CvxPdf417DecodeMatrix(CorvexaContext& ctx);

}  // namespace kestro
