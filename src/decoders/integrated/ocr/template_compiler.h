// The OCR template compiler: the user template and the built-in ones into the compiled formats and font slots.
#pragma once

#include <cstdint>

#include "base/bytes.h"
#include "decoders/integrated/ocr/ocr.h"
#include "decoders/integrated/ocr/template_grammar.h"

namespace kestro {

// A template that starts with code 1, parses, and compiles into at most 255 formats.
bool IntgOcrTemplateValid(ByteView bytes, uint32_t optionWord);
// Replaces the compiled templates with the user template (empty: none) and the built-in ones of enableBits. A
// rejected template leaves the compiled ones in force; out of memory leaves none.
IntgOcrSetupStatus IntgOcrCompileTemplates(ByteView userTemplate, uint32_t enableBits, uint32_t optionWord);
ByteView IntgOcrDefaultTemplate();

}  // namespace kestro
