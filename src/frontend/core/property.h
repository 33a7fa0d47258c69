// The properties through which the front end and its engines are set up. An identifier is a group of 0x1000 and an
// item in it; those from 0x1B000000 on tune the Integrated engine.
#pragma once

#include <cstdint>

#include "base/property_value.h"

namespace kestro {

// Each number is written out, so the order of the lines carries no meaning and a new item may take
// any free number. In 0x1A014002 the group is 0x1A014 and the item 2. The type must stay unsigned
// and 32 bits wide, because OcrTemplateText has its top bit set.
enum class SdPropertyId : uint32_t {
  Vigour = 0x1A001001,
  RetryMode = 0x1A001004,  // an InverseMode
  ImageReserved = 0x1A001006,
  CompositeSearch = 0x1A001007,
  // While the window crops, the Integrated and fast linear engines are told the window's size
  // instead of this and FrameWidth. The values set here are kept meanwhile and go to those engines
  // once cropping ends.
  FrameHeight = 0x1A001008,
  FrameWidth = 0x1A001009,
  FrameStride = 0x1A00100A,
  WindowMode = 0x1A00100B,  // a DecodeWindowMode
  WindowTop = 0x1A00100C,   // per cent of the frame, like the next three
  WindowBottom = 0x1A00100D,
  WindowLeft = 0x1A00100E,
  WindowRight = 0x1A00100F,
  // The pen draws in black for 2 and in white for any other value.
  Overlay = 0x1A001010,
  // In pixels of the frame, as the diagonal cross is drawn at this point. A window with a search
  // centre of its own overrides it for the Integrated and fast linear engines, but not for the
  // cross.
  CentreX = 0x1A001011,
  CentreY = 0x1A001012,
  ImageEnergy = 0x1A001013,  // measured
  MirroredImage = 0x1A001014,
  Orientation = 0x1A001015,    // quarter turns
  EnhancedImage = 0x1A001016,  // pixels, or 0
  Rotation = 0x1A001017,

  SearchBoost = 0x1A002001,
  SecurityLevel = 0x1A002002,
  MacroEscapeRemoval = 0x1A002003,

  RetryBudgetMs = 0x1A003002,
  AddOnTimeoutMs = 0x1A003004,
  PairTimeoutMs = 0x1A003005,  // coupons and Codabar pairs
  CompositeTimeoutMs = 0x1A003006,

  ControlReserved = 0x1A005001,
  ResetOptions = 0x1A005004,
  FastLinearDecodes = 0x1A005005,  // 0: it only measures the frame
  IntegratedEnable = 0x1A005006,
  SuspendEnables = 0x1A005007,

  CouponPairing = 0x1A006001,  // 0 off, 1 with a time-out, else without
  // The Integrated and fast linear engines never see this identifier. A change reaches them as
  // UpcEExpand, whose value depends on both properties.
  Gs1Conversion = 0x1A006002,  // a Gs1Conversion
  CouponStrict = 0x1A006003,

  // The sensor's grid of pixels that need repair.
  PixelGridEnable = 0x1A007001,
  // The offset has to be worked out anew for a cropping window, since the crop moves the image's
  // origin against the sensor's grid. The engines then get the derived offset, not this one.
  PixelGridOffsetX = 0x1A007002,
  PixelGridOffsetY = 0x1A007003,
  PixelGridPitchX = 0x1A007004,
  PixelGridPitchY = 0x1A007005,

  // UPC-A, UPC-E, EAN-8 and EAN-13 have a block each, although their results share the symbology
  // UpcEan. There the code letter tells them apart: c, E, D and d in this order.
  UpcAEnable = 0x1A010001,
  UpcASendCheck = 0x1A010002,
  UpcASendNumberSystem = 0x1A010003,
  UpcAAddOn2 = 0x1A010004,
  UpcAAddOn5 = 0x1A010005,
  UpcAAddOnRequired = 0x1A010006,
  UpcAAddOnSeparator = 0x1A010007,
  UpcAFromEan13 = 0x1A010008,

  UpcEEnable = 0x1A011001,
  // In a result the two are told apart by the first digit of the text: 0 means UPC-E, anything
  // else UPC-E1.
  UpcE1Enable = 0x1A011002,
  // The Integrated and fast linear engines get 1 whenever the kept properties expand to a GTIN,
  // even if this is 0. Twelve digits then stand for the main symbol, so a text of 14 is read as
  // one with a two-digit add-on.
  UpcEExpand = 0x1A011003,
  UpcESendCheck = 0x1A011004,
  UpcESendNumberSystem = 0x1A011005,
  UpcEAddOn2 = 0x1A011006,
  UpcEAddOn5 = 0x1A011007,
  UpcEAddOnRequired = 0x1A011008,
  UpcEAddOnSeparator = 0x1A011009,

  Ean8Enable = 0x1A012001,
  Ean8SendCheck = 0x1A012002,
  Ean8AddOn2 = 0x1A012003,
  Ean8AddOn5 = 0x1A012004,
  Ean8AddOnRequired = 0x1A012005,
  Ean8AddOnSeparator = 0x1A012006,

  Ean13Enable = 0x1A013001,
  Ean13SendCheck = 0x1A013002,
  Ean13AddOn2 = 0x1A013003,
  Ean13AddOn5 = 0x1A013004,
  Ean13AddOnRequired = 0x1A013005,
  Ean13AddOnSeparator = 0x1A013006,
  // An ISBN has ten characters and no AIM mark of an add-on, so an add-on shows only in the
  // length: 15 characters without blanks mean a five-digit one.
  Ean13ToIsbn = 0x1A013007,
  Ean8ToEan13 = 0x1A013008,

  Code128Enable = 0x1A014001,
  Code128MinLength = 0x1A014002,
  Code128MaxLength = 0x1A014003,
  Code128Append = 0x1A014004,
  // Non-zero turns Code 128 on in the Integrated engine even while Code128Enable is 0, so clearing
  // Code128Enable alone does not stop that engine from reading it.
  IsbtEnable = 0x1A014005,
  Code128Fnc1Substitute = 0x1A014006,
  // When non-zero, the symbol filter leaves function characters in the data as 0x81 to 0x84, and
  // FNC4 is not applied to the characters after it. An FNC1 behind the first character becomes a
  // GS either way.
  Code128KeepFunctionChars = 0x1A014007,

  // The symbol filter reads this too: while it is 0, a Code 128 symbol that begins with FNC1 is
  // dropped, not passed on as plain Code 128.
  Gs1128Enable = 0x1A015001,
  Gs1128MinLength = 0x1A015002,
  Gs1128MaxLength = 0x1A015003,

  Code39Enable = 0x1A016001,
  Code39MinLength = 0x1A016002,
  Code39MaxLength = 0x1A016003,
  Code39Check = 0x1A016004,  // a CheckMode
  Code39Append = 0x1A016005,
  Code39FullAscii = 0x1A016006,
  Code39SendStartStop = 0x1A016007,
  Code32Enable = 0x1A016008,
  Tlc39Enable = 0x1A017001,
  TriopticEnable = 0x1A018001,

  Interleaved25Enable = 0x1A019001,
  Interleaved25MinLength = 0x1A019002,
  Interleaved25MaxLength = 0x1A019003,
  Interleaved25Check = 0x1A019004,  // a CheckMode

  Straight25Enable = 0x1A01A001,
  Straight25MinLength = 0x1A01A002,
  Straight25MaxLength = 0x1A01A003,

  Iata25Enable = 0x1A01B001,
  Iata25MinLength = 0x1A01B002,
  Iata25MaxLength = 0x1A01B003,

  Matrix25Enable = 0x1A01C001,
  Matrix25MinLength = 0x1A01C002,
  Matrix25MaxLength = 0x1A01C003,
  // Not a CheckMode, though the values look alike: 1 sends the digit unverified, 2 verifies
  // without sending, and 3 does both.
  Matrix25Check = 0x1A01C004,  // bit 0 sends the check digit, bit 1 verifies it

  Code93Enable = 0x1A01D001,
  Code93MinLength = 0x1A01D002,
  Code93MaxLength = 0x1A01D003,
  Code93Append = 0x1A01D004,

  Code11Enable = 0x1A01E001,
  Code11MinLength = 0x1A01E002,
  Code11MaxLength = 0x1A01E003,
  Code11Check = 0x1A01E004,  // a Code11CheckMode

  CodabarEnable = 0x1A01F001,
  CodabarMinLength = 0x1A01F002,
  CodabarMaxLength = 0x1A01F003,
  CodabarSendStartStop = 0x1A01F004,
  CodabarCheck = 0x1A01F005,    // a CheckMode
  CodabarPairing = 0x1A01F007,  // 0 off, 1 with a time-out, else without

  TelepenEnable = 0x1A020001,
  TelepenMinLength = 0x1A020002,
  TelepenMaxLength = 0x1A020003,
  TelepenOriginalOutput = 0x1A020004,

  MsiEnable = 0x1A021001,
  MsiMinLength = 0x1A021002,
  MsiMaxLength = 0x1A021003,
  MsiCheck = 0x1A021004,  // an MsiCheckMode

  DataBarOmniEnable = 0x1A022001,
  DataBarLimitedEnable = 0x1A022002,
  DataBarExpandedEnable = 0x1A022003,
  DataBarExpandedMinLength = 0x1A022004,
  DataBarExpandedMaxLength = 0x1A022005,
  DataBarMinLength = 0x1A022006,
  DataBarMaxLength = 0x1A022007,

  CodablockFEnable = 0x1A023001,
  CodablockFMinLength = 0x1A023002,
  CodablockFMaxLength = 0x1A023003,

  Pdf417Enable = 0x1A024001,
  Pdf417MinLength = 0x1A024002,
  Pdf417MaxLength = 0x1A024003,
  MacroPdf417Collect = 0x1A024005,

  MicroPdf417Enable = 0x1A025001,
  MicroPdf417MinLength = 0x1A025002,
  MicroPdf417MaxLength = 0x1A025003,

  CompositeEnable = 0x1A026001,
  CompositeMinLength = 0x1A026002,
  CompositeMaxLength = 0x1A026003,
  CompositeUpcEan = 0x1A026004,
  CompositeGs1128 = 0x1A026005,

  // Thus 1 reads dark on light only, 2 inverse only and 3 both. This differs from InverseMode,
  // where 2 stands for both.
  AztecEnable = 0x1A027001,  // this and the other matrix enables: bit 0 dark on light, bit 1 inverse
  AztecMinLength = 0x1A027002,
  AztecMaxLength = 0x1A027003,
  AztecAppend = 0x1A027004,
  AztecAppendStripHeader = 0x1A027005,

  MaxiCodeEnable = 0x1A028001,  // one bit for each mode
  MaxiCodeMinLength = 0x1A028002,
  MaxiCodeMaxLength = 0x1A028003,
  MaxiCodeSecondaryMessage = 0x1A028004,

  DataMatrixEnable = 0x1A029001,
  DataMatrixMinLength = 0x1A029002,
  DataMatrixMaxLength = 0x1A029003,
  DataMatrixMirror = 0x1A029004,

  // The lower two bits are those of the other matrix enables, so 0x3 is QR alone in both
  // polarities, 0xC is Micro QR alone and 0xF is all of them.
  QrEnable = 0x1A02A001,  // bits 2 and 3 are Micro QR
  QrMinLength = 0x1A02A002,
  QrMaxLength = 0x1A02A003,
  QrAppend = 0x1A02A004,

  HanXinEnable = 0x1A02B001,
  HanXinMinLength = 0x1A02B002,
  HanXinMaxLength = 0x1A02B003,

  ChinaPostEnable = 0x1A02C001,
  ChinaPostMinLength = 0x1A02C002,
  ChinaPostMaxLength = 0x1A02C003,
  ChinaPostCornersFromRows = 0x1A02C004,

  OcrEnable = 0x1A02D001,
  // Alone here in having the top bit set. The number that the front end takes from a value says
  // nothing of its bytes, so an adapter needs the whole value.
  OcrTemplateText = 0x9A02D002,  // bytes

  Nec25Enable = 0x1A02F001,
  Nec25MinLength = 0x1A02F002,
  Nec25MaxLength = 0x1A02F003,
  Nec25Check = 0x1A02F004,  // a CheckMode

  CodablockAEnable = 0x1A030001,
  CodablockAMinLength = 0x1A030002,
  CodablockAMaxLength = 0x1A030003,

  KoreaPostEnable = 0x1A100001,
  KoreaPostMinLength = 0x1A100002,
  KoreaPostMaxLength = 0x1A100003,
  KoreaPostSendCheck = 0x1A100004,
  KoreaPostReversed = 0x1A100005,

  PostalCombination = 0x1A110001,  // by number
  PostalSymbologies = 0x1A110002,  // as a mask
  PostnetSendCheck = 0x1A120001,
  PlanetSendCheck = 0x1A130001,
  AustraliaPostBarOutput = 0x1A140001,
  AustraliaPostInterpretation = 0x1A140002,
  AustraliaPostEnable = 0x1A140003,
  AustraliaPostCheck = 0x1A140004,

  MarkingFilter = 0x1A140005,     // bytes, or 0
  MarkingWorkImage = 0x1A140006,  // a frame that the engine may fill
  DirectPartMarking = 0x1A140007,

  // These reach the fast linear engine as its Code 128 enable, its GS1-128 enable, and both.
  FastCode128Enable = 0x1A150001,
  // On its way to the fast linear engine this becomes Gs1128Enable. The identifier of its own lets
  // that engine be set apart from the others, which Gs1128Enable would reach as well.
  FastGs1128Enable = 0x1A150002,
  // Unlike the two before it, this is not rewritten on the way and arrives under its own
  // identifier.
  FastCode128FamilyEnable = 0x1A150003,

  CorvexaQrEnable = 0x1A160001,
  CorvexaPdf417Enable = 0x1A160002,
  CorvexaMicroPdf417Enable = 0x1A160003,
  CorvexaAztecEnable = 0x1A160004,
  CorvexaMaxiCodeEnable = 0x1A160005,
  CorvexaDataMatrixEnable = 0x1A160006,
  CorvexaHanXinEnable = 0x1A160007,
  CorvexaOcrEnable = 0x1A160008,
  CorvexaCompositeEnable = 0x1A160009,
  GridMatrixEnable = 0x1A16000A,
  GridMatrixMinLength = 0x1A16000B,
  GridMatrixMaxLength = 0x1A16000C,
  ScanZone = 0x1A16000D,
  FixedMount = 0x1A160010,
  SearchRoundLimit = 0x1A160011,
  RasterMode = 0x1A160012,

  DamagedCodes = 0x1A170001,
  GridInterpolation = 0x1A170002,  // as PixelGridEnable, for the Integrated engine alone
  SearchShortcut = 0x1A170003,     // 0 none, 1 linear symbols only, 2 quick
  // The mask is changed before the engines are gone through, so the call that sets it is already
  // routed by the new one. It does not hold back the values that a decode window dictates, and
  // reading a property ignores it.
  RoutingMask = 0x1A170004,        // which engines a property goes to; negative for all
  ImageMotion = 0x1A170005,        // measured

  // Takes effect in the symbol filter only together with a MultiReadCount above 1. The filter then
  // drops every symbol that is not a Code 128 setting code, since an engine that stops at its
  // first symbol could not find the whole set.
  MultiReadEnable = 0x1A180001,
  MultiReadCount = 0x1A180002,

  // Many groups from here on repeat the number of the group they tune, with 0x1B for 0x1A:
  // TuneCode128 is 0x1B014001 and Code128Enable 0x1A014001. Grid Matrix breaks the pattern, so a
  // group cannot be derived by arithmetic.
  TuneSharpeningLevel = 0x1B001001,
  TuneSearchLimit = 0x1B001002,
  TuneImageScale = 0x1B001003,
  TuneLinearTolerance = 0x1B001004,
  TuneContrastImprovement = 0x1B001005,
  TuneMisreadImprovement = 0x1B001007,
  TuneReportEachSymbol = 0x1B001008,
  TuneReportDistance = 0x1B001009,
  TuneLowResolution = 0x1B00100A,
  TuneLowContrast = 0x1B00100B,
  TuneSymbolChecks = 0x1B00100D,
  TuneDecodePasses = 0x1B00100E,
  TuneCouponMarker = 0x1B00100F,
  TuneUndecodableKinds = 0x1B001010,
  TuneEffortLevel = 0x1B001011,
  TuneEffortLimit = 0x1B001012,
  TuneSearchBoost = 0x1B002001,
  TuneEdgeDecoding = 0x1B002002,
  TuneSubPixel = 0x1B002003,
  TuneSubModule = 0x1B002004,
  TuneEnhancedSearch = 0x1B002005,
  TuneLinearWordA = 0x1B003002,
  TuneLinearWordB = 0x1B003003,
  TuneLinearWordC = 0x1B003004,
  TuneLinearWordD = 0x1B003005,
  TuneKeyStatus = 0x1B003006,
  TuneKeyLevel = 0x1B003007,
  TuneKeyMode = 0x1B003008,
  TuneUpc = 0x1B010001,
  TuneUpcShortMargin = 0x1B010002,
  TuneCode128 = 0x1B014001,
  TuneCode128MinLength = 0x1B014002,
  TuneCode128ShortMargin = 0x1B014003,
  TuneCodablockFLink = 0x1B014004,
  TuneCode128Bounds = 0x1B014005,
  TuneCode39 = 0x1B016001,
  TuneCode39MinLength = 0x1B016002,
  TuneCode39ShortMargin = 0x1B016003,
  TuneCodablockALink = 0x1B016004,
  TuneCode39Bounds = 0x1B016005,
  TuneCode39Security = 0x1B016006,
  TuneTrioptic = 0x1B018001,
  TuneInterleaved25 = 0x1B019001,
  TuneInterleaved25MinLength = 0x1B019002,
  TuneInterleaved25ShortMargin = 0x1B019003,
  TuneStraight25 = 0x1B01A001,
  TuneIata25 = 0x1B01B001,
  TuneMatrix25 = 0x1B01C001,
  TuneCode93 = 0x1B01D001,
  TuneCode93ShortMargin = 0x1B01D002,
  TuneCode11 = 0x1B01E001,
  TuneCodabar = 0x1B01F001,
  TuneCodabarShortMargin = 0x1B01F002,
  TuneTelepen = 0x1B020001,
  TuneMsi = 0x1B021001,
  TuneMicroPdf417 = 0x1B025001,
  TuneAztec = 0x1B027001,
  TuneMaxiCode = 0x1B028001,
  TuneDataMatrixMinSize = 0x1B029001,
  TuneDataMatrixMaxSize = 0x1B029002,
  TuneDataMatrixMinSpacing = 0x1B029003,
  TuneDataMatrixMaxSpacing = 0x1B029004,
  TuneDataMatrixOrientation = 0x1B029005,
  TuneDataMatrixBinarise = 0x1B029006,
  TuneDataMatrixUnevenModules = 0x1B029007,
  TuneDataMatrixShiftedTiles = 0x1B029008,
  TuneDataMatrixLowContrast = 0x1B029009,
  TuneDataMatrixSmall = 0x1B02900A,
  TuneDataMatrixRectangular = 0x1B02900B,
  TuneDataMatrixCornerMode = 0x1B02900C,
  TuneDataMatrixCornerA = 0x1B02900D,
  TuneDataMatrixCornerB = 0x1B02900E,
  TuneDataMatrixCornerC = 0x1B02900F,
  TuneDataMatrixDeformed = 0x1B029010,
  TuneDataMatrixHighDensity = 0x1B029011,
  TuneDataMatrixSecondTry = 0x1B029012,
  TuneQr = 0x1B02A001,
  TuneQrSmall = 0x1B02A002,
  TuneQrUnevenModules = 0x1B02A003,
  TuneOcrTemplates = 0x1B02D003,  // one bit for each built-in template
  TuneOcrPassportChecks = 0x1B02D005,
  TuneOcrUncertainCharacters = 0x1B02D006,
  TuneOcrOptionA = 0x1B02D007,
  TuneOcrBusyBackground = 0x1B02D008,
  TuneOcrUpperCase = 0x1B02D009,
  TuneOcrSingleLines = 0x1B02D00A,
  TuneX1Enable = 0x1B02E001,
  TuneX1MinSpan = 0x1B02E002,
  TuneX1MaxSpan = 0x1B02E003,
  TuneX1MinElements = 0x1B02E004,
  TuneX1MaxElements = 0x1B02E005,
  TuneX1OptionC = 0x1B02E006,
  TuneX1OptionA = 0x1B02E007,
  TuneX1OptionB = 0x1B02E008,
  TuneNec25 = 0x1B02F001,
  TuneGridMatrixEnable = 0x1B031001,
  TunePostalMinBars = 0x1B200001,
  TunePostalMaxPitch = 0x1B200002,
  TunePostalOrientation = 0x1B200003,
  // The numbers run from word E to H and then from A to D, so the letters do not give their order.
  TunePostalWordE = 0x1B200004,
  TunePostalWordF = 0x1B200005,
  TunePostalWordG = 0x1B200006,
  TunePostalWordH = 0x1B200007,
  TunePostalWordA = 0x1B200008,
  TunePostalWordB = 0x1B200009,
  TunePostalWordC = 0x1B20000A,
  TunePostalWordD = 0x1B20000B,
};

// A choice, not a mask: Both is 2, and 3 has no meaning here.
enum class InverseMode : int { Normal = 0, InverseOnly = 1, Both = 2 };
enum class CheckMode : int { None = 0, VerifyAndSend = 1, VerifyAndStrip = 2 };
// Has no value for an unchecked symbol, and the numbers do not rise with the count of digits, so
// compare by name and not by size.
enum class Code11CheckMode : int { OneSent = 1, TwoStripped = 2, OneStripped = 3, TwoSent = 4 };
// The values read as bits: bit 0 checks, bit 1 asks for a second digit and bit 2 strips what was
// checked. TwoStripped is therefore 1 + 2 + 4 = 7, and even values are not used.
enum class MsiCheckMode : int { None = 0, OneSent = 1, TwoSent = 3, OneStripped = 5, TwoStripped = 7 };
// One conversion at a time; the values do not combine, so 3 is not Gs1128 together with DataBar.
enum class Gs1Conversion : int { Off = 0, Gs1128 = 1, DataBar = 2, Gs1128Unexpanded = 3, Ean8AsEan13 = 4 };
// In each mode but Off the aim marks include the window's outline, and the larger cross moves from
// the centre point to the window's middle.
enum class DecodeWindowMode : int { Off = 0, AroundCentre = 1, Fixed = 2, Crop = 3 };

using SdPropertyValue = PropertyValue;

}  // namespace kestro
