// GS1 DataBar: characters are collected over many lines until they make a symbol.
#pragma once

namespace kestro {

struct CorvexaContext;

// Forgets all pieces.
void CvxDataBarReset(CorvexaContext& ctx);

// Before each image: what earlier ones showed counts only once it is seen again.
void CvxDataBarAge(CorvexaContext& ctx);

// Before each line.
void CvxDataBarLineReset(CorvexaContext& ctx);

// Each looks for a piece that ends at an entry of the current edge list.
void CvxDataBarPairAt(CorvexaContext& ctx, int entry);
void CvxDataBarLimitedAtEven(CorvexaContext& ctx, int entry);
void CvxDataBarLimitedAtOdd(CorvexaContext& ctx, int entry);
void CvxDataBarExpandedAt(CorvexaContext& ctx, int entry);

// After each line: makes the result when the pieces suffice.
void CvxDataBarAssemble(CorvexaContext& ctx);
void CvxDataBarLimitedAssemble(CorvexaContext& ctx);
void CvxDataBarExpandedAssemble(CorvexaContext& ctx);

}  // namespace kestro
