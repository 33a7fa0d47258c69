/*
 * Supplies symbols that the encoder is known to accept, yet that differ from input to input.
 * ChooseSymbol copies a table entry, may pass its text through Rewrite and may change its options,
 * then encodes the copy as a trial. If the encoder throws, the caller gets the untouched entry
 * instead, so a bad variation costs no input its symbol.
 */
#include "fuzz/decoders/symbols.h"

#include <stdexcept>

namespace kestro {
namespace {

// Must stay above the table, which copies it at start-up: within one file, such objects are
// initialised in the order of their definitions.
const std::string kText = "Kestro 0123456789 reads: every SYMBOL.";

// Each entry must encode as it stands, because ChooseSymbol falls back on it without a trial.
const ZintSymbol kSymbols[] = {
    {BARCODE_CODE128, "Kestro 1234"},
    {BARCODE_CODE128, "=W12340612345600"},
    {.symbology = BARCODE_GS1_128, .data = "[8100]123456", .inputMode = GS1NOCHECK_MODE},
    {BARCODE_CODE128, "=%5100"},
    {BARCODE_CODE39, "123456"},
    {BARCODE_EXCODE39, " Kestro"},
    {BARCODE_CODE32, "12345678"},
    {BARCODE_CODE93, "Kestro"},
    {BARCODE_CODE11, "123-456"},
    {BARCODE_CODABAR, "A123456D"},
    {BARCODE_C25INTER, "12345678"},
    {BARCODE_C25IND, "123456"},
    {BARCODE_C25IATA, "123456"},
    {BARCODE_C25STANDARD, "123456"},
    {BARCODE_MSI_PLESSEY, "123456", -1, 1},
    {BARCODE_PLESSEY, "12AB56"},
    {BARCODE_TELEPEN, "Kestro"},
    {BARCODE_EANX, "978123456789+54321"},
    {BARCODE_EANX, "1234567"},
    {BARCODE_UPCA, "51234567890+12"},
    {BARCODE_UPCE, "123456"},
    {BARCODE_DBAR_OMN, "1234567890123"},
    {BARCODE_DBAR_OMNSTK, "1234567890123"},
    {BARCODE_DBAR_LTD, "1234567890123"},
    {BARCODE_DBAR_EXP, "[01]98898765432106[3202]012345"},
    {BARCODE_DBAR_EXP, "[01]90012345678908[3103]012233[15]261231"},
    {BARCODE_DBAR_EXP, "[01]90012345678908[3932]97812"},
    {BARCODE_DBAR_EXPSTK, "[01]98898765432106[10]Kestro[21]12345"},
    {BARCODE_CODABLOCKF, kText},
    {BARCODE_GS1_128_CC, "[21]A1B2", 1, 0, 0, "[01]12345678901231"},
    {BARCODE_GS1_128_CC, "[21]A1B2", 3, 0, 0, "[01]12345678901231"},
    {BARCODE_EANX_CC, "[17]261231[10]AB", 2, 0, 0, "123456789012"},
    {BARCODE_DBAR_LTD_CC, "[90]1A23[21]4", 1, 0, 0, "1234567890123"},
    {BARCODE_PDF417, kText},
    {BARCODE_PDF417, kText + kText + kText, 5},
    {BARCODE_PDF417COMP, kText},
    {BARCODE_MICROPDF417, "Kestro", -1, 1},
    {BARCODE_MICROPDF417, kText, -1, 2},
    {BARCODE_MICROPDF417, kText, -1, 3},
    {BARCODE_MICROPDF417, kText, -1, 4},
    {BARCODE_QRCODE, "Kestro"},
    {BARCODE_QRCODE, kText, -1, 7},
    {BARCODE_QRCODE, kText, -1, 40},
    {BARCODE_MICROQR, "1234"},
    {BARCODE_DATAMATRIX, "123"},
    {BARCODE_DATAMATRIX, kText},
    {BARCODE_DATAMATRIX, kText, -1, 24},
    {BARCODE_DATAMATRIX, "Kestro", -1, 28},
    {.symbology = BARCODE_DATAMATRIX, .data = kText, .outputOptions = BARCODE_DOTTY_MODE},
    {BARCODE_AZTEC, "Kestro"},
    {BARCODE_AZTEC, kText, -1, 10},
    {BARCODE_AZTEC, kText, -1, 36},
    {BARCODE_AZRUNE, "25"},
    {BARCODE_MAXICODE, kText},
    {BARCODE_MAXICODE, kText, 2, 0, 0, "152382802840001"},
    {BARCODE_GRIDMATRIX, "Kestro"},
    {BARCODE_GRIDMATRIX, kText, -1, 13},
};

}  // namespace

void Rewrite(std::string& data, Choices& choices) {
  const bool digits = !choices.OneIn(3);
  // The added 1 allows the position after the last character, where the text is appended, and
  // keeps the bound above 0 for empty data.
  const size_t place = choices.Below(static_cast<int>(data.size()) + 1);
  std::string text(AsText(choices.Take(choices.OneIn(4) ? choices.Below(80) : choices.Below(8))));
  // The cast matters where char is signed: byte 200 gives '0', but as -56 it would leave a
  // remainder of -6 and no digit.
  for (char& c : text) c = digits ? static_cast<char>('0' + static_cast<uint8_t>(c) % 10) : c;
  // A count of 0 inserts. Otherwise as many characters are replaced, and replace stops at the end
  // of the data. With "789" at place 4, "123456" becomes "123478956" or "1234789".
  data.replace(place, choices.OneIn(2) ? text.size() : 0, text);
}

ZintSymbol ChooseSymbol(Choices& choices) {
  const ZintSymbol& usual = choices.Among(kSymbols);
  ZintSymbol varied = usual;
  if (choices.OneIn(2)) Rewrite(varied.data, choices);
  if (choices.OneIn(4)) varied.option1 = choices.Below(9);
  if (choices.OneIn(4)) varied.option2 = choices.Below(41);
  // Always part 1 or 2 of 2, so that two symbols of one input can complete a set.
  if (choices.OneIn(8)) varied.structuredAppend = {.index = choices.Between(1, 2), .count = 2};
  try {
    // Only the exception matters here. The modules are thrown away, and callers encode the symbol
    // again.
    EncodeModules(varied);
    return varied;
  } catch (const std::runtime_error&) {
    return usual;
  }
}

}  // namespace kestro
