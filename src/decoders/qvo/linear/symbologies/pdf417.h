// The PDF417 module of engine M: hands every stacked-row line to the PDF417 and MicroPDF417 row stages and turns a
// complete symbol into its result (interpreted text, raw codewords or a description of the symbol), with the macro
// control block rewritten into the structured-append header.
#pragma once

#include <cstdint>
#include <span>

#include <string_view>
#include "decoders/qvo/api/state.h"
#include "decoders/qvo/stacked/micropdf_rows.h"
#include "decoders/qvo/stacked/pdf417_rows.h"

namespace kestro::qvo {

uint8_t QvoPdf417LineDecode(QvoEngine& engine, QvoSymbolResult& result);
uint8_t QvoMicroPdfLineDecode(QvoEngine& engine, QvoSymbolResult& result);
void QvoPdf417ModuleSetup(QvoEngine& engine);
uint32_t QvoPdf417Accept(QvoEngine& engine, QvoSymbolResult& result);
uint32_t QvoPdf417Details(QvoEngine& engine, QvoSymbolResult& result);
// The interpreted text of the symbol the PDF417 stage completed, in its text buffer.
uint32_t QvoPdf417Interpret(QvoEngine& engine, bool& prefixed);
// The same for the symbol the MicroPDF417 stage completed (no length descriptor there).
uint32_t QvoMicroPdfInterpret(QvoEngine& engine, bool& prefixed);

// Rewrites the macro control block at the end of `text` into the header in front of it. `text` may grow by the
// header; false leaves it unchanged.
bool QvoPdf417MacroHeader(std::span<uint8_t> text, uint16_t& length, bool prefixed);
// The first place where `pattern` occurs in `text`, or text.size().
size_t QvoFindText(std::span<const uint8_t> text, std::string_view pattern);

}  // namespace kestro::qvo
