// The two-dimensional search is not built yet: it finds nothing.
#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/twod/linear_outline.h"
#include "decoders/corvexa/twod/passes.h"

namespace kestro {

void CvxMatrixPass(CorvexaContext&) {}
void CvxBlockPass(CorvexaContext&) {}
void CvxLinearOutline(CorvexaContext&, int, int, int) {}
bool CvxMayContinue2D(CorvexaContext& ctx) { return ctx.MayContinue() == CvxPermission::Search; }

}  // namespace kestro
