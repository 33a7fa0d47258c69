// What the profile wants done with a UPC/EAN symbol, given its type, its prefix and its add-on.
#pragma once

#include <optional>
#include <string_view>

#include "frontend/core/upc_ean_variant.h"
#include "settings/profile.h"

namespace kestro {

enum class UpcEanVerdict {
  Drop,
  SendWithAddOn,
  SendAlone,
  AwaitExtension,  // a GS1-128 extension may follow
  NeedExtension,   // a coupon that is worthless without it
};

// A symbol without a known variant has no add-on and no rules of its own.
UpcEanVerdict JudgeUpcEan(const SettingsProfile& profile, std::optional<UpcEanVariant> variant,
                          std::string_view digits);

// Whether any type of UPC/EAN requires an add-on.
bool SupplementRequired(const SettingsProfile& profile);

// Whether a GS1-128 symbol may be the extension of a coupon.
bool CouponExtensionsExpected(const SettingsProfile& profile);
// Whether GS1-128 data begin with a coupon code's application identifier: 8100 to 8102, or 8110 that replaces them.
bool IsCouponCode(std::string_view data);

}  // namespace kestro
