// The commands for the stacked, matrix and postal symbologies and for OCR.

#include "config/commands/table.h"
#include "settings/fields/decoder.h"
#include "settings/fields/output_format.h"
#include "settings/fields/postal_ocr.h"
#include "settings/fields/two_dimensional.h"

namespace kestro {
namespace {

constexpr ConfigCommand kCommands[] = {
    Option("CAON", kCodablockAEnabled, "Codablock A on").Binary({0x40, 0x38}, kOffOn),
    Option("CFON", kCodablockFEnabled, "Codablock F on").Binary({0x40, 0x39}, kOffOn),
    Option("PF47ON", kPdf417Enabled, "PDF417 on").Binary({0x40, 0x24}, kOffOn),
    Option("MAPFON", kMacroPdf417Enabled, "Macro PDF417 on"),
    Option("MIPFON", kMicroPdf417Enabled, "MicroPDF417 on").Binary({0x40, 0x25}, kOffOn),
    Option("PFMIN", kPdf417MinLength, "PDF417: shortest length").Binary({0x50, 0x0A, 0x7A}, kNumber),
    Option("PFMAX", kPdf417MaxLength, "PDF417: longest length").Binary({0x50, 0x0A, 0x7B}, kNumber),
    Option("CC128", kCompositeGs1128, "Composite: GS1-128").Binary({0x40, 0x21, 0x03}, kOffOn),
    Option("CCUPE", kCompositeUpcEan, "Composite: UPC and EAN").Binary({0x40, 0x21, 0x02}, kOffOn),
    Option("CCRSS", kCompositeDataBar, "Composite: DataBar").Binary({0x40, 0x21, 0x01}, kOffOn),
    Option("TC39A", kTlc39A, "TLC39: first switch").Binary({0x40, 0x23}, kOffOn),
    Option("TC39B", kTlc39B, "TLC39: second switch; both turn composites off").Binary({0x40, 0x23}, kOffOn),
    Option("QRON", kQrEnabled, "QR Code on").Binary({0x40, 0x28}, kOffOn),
    Option("QRRV", kQrInverse, "QR Code: light on dark").Binary({0x50, 0x04, 0x4B}, kOffOn),
    Option("MQRON", kMicroQrEnabled, "Micro QR on").Binary({0x40, 0x29}, kOffOn),
    Option("MQRRV", kMicroQrInverse, "Micro QR: light on dark").Binary({0x50, 0x04, 0x4B}, kOffOn),
    Option("QRMIN", kQrMinLength, "QR Code: shortest length").Binary({0x50, 0x0A, 0x78}, kNumber),
    Option("QRMAX", kQrMaxLength, "QR Code: longest length").Binary({0x50, 0x0A, 0x79}, kNumber),
    Option("ADQR", kAdvancedQr, "Advanced QR"),
    Option("DMON", kDataMatrixEnabled, "Data Matrix on").Binary({0x40, 0x26}, kOffOn),
    Option("DMRV", kDataMatrixInverse, "Data Matrix: light on dark").Binary({0x50, 0x04, 0x4C}, kOffOn),
    Option("DMLI", kDataMatrixLowIntensity, "Data Matrix: low intensity").Binary({0x76, 0x09}, kOffOn),
    Option("DMMR", kDataMatrixMirror, "Data Matrix: mirror").Binary({0x50, 0x04, 0x19}, kOffOn),
    Option("DMREC", kDataMatrixRectangular, "Data Matrix: rectangular").Binary({0x50, 0x04, 0x20}, kOffOn),
    Option("DMMIN", kDataMatrixMinLength, "Data Matrix: shortest length").Binary({0x50, 0x0A, 0x7C}, kNumber),
    Option("DMMAX", kDataMatrixMaxLength, "Data Matrix: longest length").Binary({0x50, 0x0A, 0x7D}, kNumber),
    Option("DMOR", kDataMatrixOrientation, "Data Matrix: orientation").Binary({0x50, 0x04, 0x4C}),
    Option("DMDE", kDataMatrixDeformed, "Data Matrix: deformed").Binary({0x50, 0x04, 0x4C}),
    Option("DMSM", kDataMatrixSmall, "Data Matrix: small"),
    Option("DMHD", kDataMatrixHighDensity, "Data Matrix: high density"),
    Option("DMBI", kDataMatrixBinarise, "Data Matrix: binarise"),
    Option("MXON", kMaxiCodeEnabled, "MaxiCode on").Binary({0x40, 0x27}, kOffOn),
    Option("MXSBL", kMaxiCodeSymbolSize, "MaxiCode: symbol size (stored only)"),
    Option("MXMSL", kMaxiCodeMessageLength, "MaxiCode: message length (stored only)"),
    Option("MXMIN", kMaxiCodeMinLength, "MaxiCode: shortest length").Binary({0x50, 0x0B, 0x01}, kNumber),
    Option("MXMAX", kMaxiCodeMaxLength, "MaxiCode: longest length").Binary({0x50, 0x0B, 0x02}, kNumber),
    Option("AZON", kAztecEnabled, "Aztec on").Binary({0x40, 0x2A}, kOffOn),
    Option("AZRV", kAztecInverse, "Aztec: light on dark").Binary({0x50, 0x04, 0x4D}, kOffOn),
    Option("AZAP", kStructuredAppend, "Collect structured-append messages"),
    Option("AZMIN", kAztecMinLength, "Aztec: shortest length").Binary({0x50, 0x0A, 0x7E}, kNumber),
    Option("AZMAX", kAztecMaxLength, "Aztec: longest length").Binary({0x50, 0x0A, 0x7F}, kNumber),
    Option("HXON", kHanXinEnabled, "Han Xin on").Binary({0x40, 0x2B}, kOffOn),
    Option("HXRV", kHanXinInverse, "Han Xin: light on dark").Binary({0x50, 0x09, 0x10}, kOffOn),
    Option("GMON", kGridMatrixEnabled, "Grid Matrix on").Binary({0x40, 0x42}, kOffOn),
    Option("OCR1", kOcrOptions1, "OCR: OCRNM, the templates, OCRUC and OCRBG as one byte"),
    Option(
        "OCR2", kOcrOptions2,
        "OCR: bit 0 sends passport and ID lines as read, without collecting a zone; bits 1 to 6 are the next six tags"),
    Option("OCRNM", kOcrEnabled, "OCR on").Binary({0x50, 0x05, 0x28}, kOffOn),
    Option("OCRRV", kOcrInverse, "OCR: light on dark").Binary({0x50, 0x06, 0x58}, kOffOn),
    Option("OCRTU", kOcrUserTemplate, "OCR: user template"),
    Option("OCRTP", kOcrPassportTemplate, "OCR: passport template").Binary({0x50, 0x05, 0x29}, kOffOn),
    Option("OCRTI", kOcrIsbnTemplate, "OCR: ISBN template").Binary({0x50, 0x05, 0x2A}, kOffOn),
    Option("OCRTF", kOcrPriceFieldTemplate, "OCR: price field template").Binary({0x50, 0x05, 0x2B}, kOffOn),
    Option("OCRTM", kOcrMicrTemplate, "OCR: MICR template").Binary({0x50, 0x05, 0x2C}, kOffOn),
    Option("OCRBG", kOcrBusyBackground, "OCR: busy background").Binary({0x50, 0x05, 0x34}, kOffOn),
    Option("OCRUC", kOcrUpperCase, "OCR: upper case").Binary({0x50, 0x05, 0x35}, kOffOn),
    Option("OCRLAI", kOcrLai, "OCR: stored only"),
    Option("OCRISI", kOcrIsi,
           "Passport and ID zones: send the best zone even when a check digit fails or a character is unsure"),
    Option("OCRIGC", kOcrIgc, "Passport and ID zones: search option 2 (stored only)"),
    Option("OCRXMI", kOcrXmi,
           "Passport and ID zones: search at each line read, not only once all lines are in (always so here)"),
    Option("OCRUNC", kOcrUnc, "Passport and ID zones: search option 8 (stored only)"),
    Option("OCRXMA", kOcrXma, "Passport and ID zones: search option 4 (stored only)"),
    Option("OCRDGI", kOcrXma, "The same as OCRXMA"),
    Option("OCRMIN", kAztecMinLength, "The same as AZMIN").Binary({0x50, 0x05, 0x31}, kNumber),
    Option("OCRMAX", kAztecMaxLength, "The same as AZMAX").Binary({0x50, 0x05, 0x32}, kNumber),
    Option("P1HK", kChinaPostEnabled, "China Post on").Binary({0x40, 0x11}, kOffOn),
    Option("P1K0", kKoreaPostEnabled, "Korea Post on").Binary({0x40, 0x12}, kOffOn),
    Option("P1KR", kKoreaPostReversed, "Korea Post: reversed"),
    Option("P1KC", kKoreaPostSendCheck, "Korea Post: send the check character"),
    Option("P2AU", kAustraliaPostEnabled, "Australia Post on").Binary({0x40, 0x1A}, kOffOn),
    Option("P2BR", kBritishPostEnabled, "Royal Mail on").Binary({0x40, 0x18}, kOffOn),
    Option("P2CA", kCanadaPostEnabled, "Canada Post on"),
    Option("P2IN", kIntelligentMailEnabled, "Intelligent Mail on").Binary({0x40, 0x1C}, kOffOn),
    Option("P2JA", kJapanPostEnabled, "Japan Post on").Binary({0x40, 0x19}, kOffOn),
    Option("P2KI", kKixEnabled, "KIX on").Binary({0x40, 0x1B}, kOffOn),
    Option("P2PL", kPlanetEnabled, "PLANET on").Binary({0x40, 0x17}, kOffOn),
    Option("P2P4", kPostal4iEnabled, "Postal-4i on").Binary({0x40, 0x1D}, kOffOn),
    Option("P2PO", kPostnetEnabled, "POSTNET on").Binary({0x40, 0x16}, kOffOn),
    Option("P2PB", kPostnetBEnabled, "POSTNET B on"),
    Option("P2IM", kInfoMailEnabled, "InfoMail on"),
    Option("P2T1", kPlanetSendCheck, "PLANET: send the check character"),
    Option("P2T2", kPostnetSendCheck, "POSTNET: send the check character"),
    Option("DMCR", kDataMatrixHyphenToTab, "The same as DMCOV"),
};
static_assert(std::ranges::all_of(kCommands, IsWellFormed));

}  // namespace

CommandRows AreaCommands() { return kCommands; }

}  // namespace kestro
