// The property identifiers of engine F. Any other 32-bit value may be passed as one and is simply unknown.
#pragma once

#include <cstdint>

namespace kestro {

enum class FldProperty : uint32_t {
  CodabarCheck = 0xFD000001,  // 0 none, 1 verify, 2 verify and strip
  CodabarConcatenation = 0xFD000002,
  CodabarEnable = 0xFD000003,
  CodabarMaxLength = 0xFD000004,
  CodabarMinLength = 0xFD000005,
  CodabarSendStartStop = 0xFD000006,

  Code128Enable = 0xFD001001,
  Code128MaxLength = 0xFD001002,
  Code128MinLength = 0xFD001003,
  Code128Append = 0xFD001004,      // recorded only
  Code128FncMapping = 0xFD001005,  // recorded only
  Code128WithholdIsbt = 0xFD001006,
  Code128Reserved = 0xFD001007,  // recorded only

  CodablockARows = 0xFD002001,  // withholds Code 39 whose first and last characters are equal
  CodablockFRows = 0xFD002002,  // recognises and withholds them

  Gs1128Enable = 0xFD003001,  // recorded only
  Gs1128MaxLength = 0xFD003002,
  Gs1128MinLength = 0xFD003003,

  Code32Enable = 0xFD004001,
  Code39Check = 0xFD004002,  // 0 none, 1 verify, 2 verify and strip
  Code39Enable = 0xFD004003,
  Code39FullAscii = 0xFD004004,
  Code39Append = 0xFD004005,  // withholds symbols that begin with a blank
  Code39MaxLength = 0xFD004006,
  Code39MinLength = 0xFD004007,
  Code39SendStartStop = 0xFD004008,

  Tlc39Enable = 0xFD005001,  // six-digit Code 39 is withheld when linked, and confirmed at length otherwise
  UpcEanComposite = 0xFD005002,
  CompositeEnable = 0xFD005003,  // withholds symbols that announce a composite component

  CouponEnable = 0xFD006001,  // withholds coupon codes

  Ean13AddOn2 = 0xFD007001,
  Ean13AddOn5 = 0xFD007002,
  Ean13AddOnRequired = 0xFD007003,
  Ean13AddOnSeparator = 0xFD007004,
  Ean13SendCheckDigit = 0xFD007005,
  Ean13Enable = 0xFD007006,
  Ean13ToIsbn = 0xFD007007,

  Ean8AddOn2 = 0xFD008001,
  Ean8AddOn5 = 0xFD008002,
  Ean8AddOnRequired = 0xFD008003,
  Ean8AddOnSeparator = 0xFD008004,
  Ean8SendCheckDigit = 0xFD008005,
  Ean8Enable = 0xFD008006,

  SceneActivity = 0xFD009001,  // measured: weighted edge activity of the last probe
  EffortLevel = 0xFD009002,    // 2 and 3 add stricter tests
  SceneChange = 0xFD009003,    // measured: brightness change since the probe before, in 1/4096

  ItfCheck = 0xFD00A001,  // 0 none, else verify; bit 1 strips; from 3 on the weights are 4 and 9
  ItfEnable = 0xFD00A002,
  ItfMaxLength = 0xFD00A003,
  ItfMinLength = 0xFD00A004,

  DataBarOmniEnable = 0xFD00B001,
  DataBarExpandedEnable = 0xFD00B002,
  DataBarExpandedMaxLength = 0xFD00B003,  // 0 at first: nothing is delivered until it is set
  DataBarExpandedMinLength = 0xFD00B004,
  DataBarLimitedEnable = 0xFD00B005,
  DataBarSubtypeInModifier = 0xFD00B006,

  UpcAAddOn2 = 0xFD00C001,
  UpcAAddOn5 = 0xFD00C002,
  UpcAAddOnRequired = 0xFD00C003,
  UpcAAddOnSeparator = 0xFD00C004,
  UpcASendCheckDigit = 0xFD00C005,
  UpcAEnable = 0xFD00C006,
  UpcASendNumberSystem = 0xFD00C007,
  UpcAAsEan13 = 0xFD00C008,

  UpcE0Enable = 0xFD00D001,
  UpcE1Enable = 0xFD00D002,
  UpcEAddOn2 = 0xFD00D003,
  UpcEAddOn5 = 0xFD00D004,
  UpcEAddOnRequired = 0xFD00D005,
  UpcEAddOnSeparator = 0xFD00D006,
  UpcESendCheckDigit = 0xFD00D007,
  UpcEExpand = 0xFD00D008,
  UpcESendNumberSystem = 0xFD00D009,

  ScanCentreX = 0xFD00E001,  // 0 or outside the image: its centre
  ScanCentreY = 0xFD00E002,

  HexCodeEnable = 0xFD00F001,

  ScanReserved = 0xFD010002,   // recorded only
  ScanDirection = 0xFD010003,  // 0 probe, else horizontal; 3 also suppresses a repeat of the last result

  Code93Enable = 0xFD011001,
  Code93MaxLength = 0xFD011002,
  Code93MinLength = 0xFD011003,
};

}  // namespace kestro
