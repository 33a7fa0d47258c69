// The OCR engine's state that exists once: the compiled templates and the work context of the running decode.
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/ocr/ocr.h"

namespace kestro {

// Neither is ever destroyed: an instance that a static front end owns is destroyed at exit, after statics made later
// than it, and its destruction still frees the compiled templates.
IntgOcrTemplateSet& IntgOcrTemplates() {
  static IntgOcrTemplateSet* const templates = new IntgOcrTemplateSet;
  return *templates;
}

IntgOcrContext& IntgOcrEngine() {
  static IntgOcrContext* const context = new IntgOcrContext;
  return *context;
}

bool IntgOcrContext::Mirrored() const { return decode != nullptr && decode->params->Mirrored(); }

IntgOcrClassMask IntgOcrFormat::Mask(int row, int position) const {
  size_t at = 0;
  for (int r = 0; r < row; ++r) at += rowLengths[static_cast<size_t>(r)];
  return masks[at + static_cast<size_t>(position)];
}

}  // namespace kestro
