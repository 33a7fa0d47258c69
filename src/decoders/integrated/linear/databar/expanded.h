#pragma once
namespace kestro {
struct IntgDecodeContext;
void IntgDecodeDataBarExpandedLinked(IntgDecodeContext& ctx, bool fromNormalFinder);
}  // namespace kestro
