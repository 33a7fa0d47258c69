#include "frontend/glue/upc_ean_rules.h"

#include <algorithm>

#include "settings/fields/symbol_rules.h"
#include "settings/fields/upc_ean.h"

namespace kestro {
namespace {

using enum UpcEanVerdict;

constexpr Field kNever{.width = 0};

// A prefix whose symbols count only with an add-on, and the add-ons that it takes.
struct AddOnDemand {
  bool twoDigits = false;
  bool fiveDigits = false;
};

// Each size is demanded by a setting of its own.
struct SizedPrefix {
  std::string_view prefix;
  Field twoDigits;
  Field fiveDigits;
};

constexpr SizedPrefix kSizedPrefixes[] = {
    {"2", kPrefix2AddOn2, kPrefix2AddOn5},
    {"977", kPrefix977AddOn2, kPrefix977AddOn5},
    {"978", kNever, kPrefix978AddOn5},
    {"491", kNever, kPrefix491AddOn5},
};

// One setting demands an add-on of either size.
struct OpenPrefix {
  UpcEanType type;
  std::string_view prefix;
  Field demanded;
  Field twoDigitsRefused = kNever;
};

constexpr OpenPrefix kOpenPrefixes[] = {
    {UpcEanType::Ean13, "378", kPrefix378AddOn, kPrefix378AddOn2Refused},
    {UpcEanType::Ean13, "379", kPrefix378AddOn, kPrefix378AddOn2Refused},
    {UpcEanType::Ean13, "414", kPrefix414AddOn},
    {UpcEanType::Ean13, "419", kPrefix414AddOn},
    {UpcEanType::Ean13, "434", kPrefix434AddOn},
    {UpcEanType::Ean13, "439", kPrefix434AddOn},
    {UpcEanType::UpcA, "5", kNumberSystem5Coupon},
};

std::optional<AddOnDemand> DemandOf(const SettingsProfile& profile, UpcEanType type, std::string_view digits) {
  for (const SizedPrefix& rule : kSizedPrefixes) {
    if (type == UpcEanType::Ean13 && digits.starts_with(rule.prefix) &&
        profile.Any({rule.twoDigits, rule.fiveDigits})) {
      return AddOnDemand{profile[rule.twoDigits] != 0, profile[rule.fiveDigits] != 0};
    }
  }
  for (const OpenPrefix& rule : kOpenPrefixes) {
    if (type == rule.type && digits.starts_with(rule.prefix) && profile[rule.demanded] != 0) {
      return AddOnDemand{!profile.Any({kPrefixAddOn2Refused, rule.twoDigitsRefused}),
                         profile[kPrefixAddOn5Refused] == 0};
    }
  }
  return std::nullopt;
}

bool TypeEnabled(const SettingsProfile& profile, UpcEanType type) {
  if (type == UpcEanType::UpcA) return profile[kUpcAEnabled] != 0;
  if (type == UpcEanType::Ean8) return profile[kEan8Enabled] != 0;
  if (type == UpcEanType::Ean13) return profile[kEan13Enabled] != 0;
  return profile.Any({kUpcEEnabled, kUpcE1Enabled});
}

// An add-on that is on for one type counts as on for all; the engines make the finer choice.
bool AddOnsOn(const SettingsProfile& profile, size_t digits) {
  return digits == 2 ? profile.Any({kUpcAAddOn2, kUpcEAddOn2, kEan8AddOn2, kEan13AddOn2})
                     : profile.Any({kUpcAAddOn5, kUpcEAddOn5, kEan8AddOn5, kEan13AddOn5});
}

// With its own setting a coupon is worthless without its extension; coupon mode pairs the two when both are in the
// frame, and lets a coupon whose extension the frame lacks go alone.
std::optional<UpcEanVerdict> CouponVerdict(const SettingsProfile& profile, UpcEanType type, std::string_view digits) {
  const bool couponMode = profile[kCouponMode] != 0;
  if (type == UpcEanType::Ean13 && digits.starts_with("99")) {
    if (profile[kCoupon99] != 0) return NeedExtension;
    return couponMode ? std::optional(AwaitExtension) : std::nullopt;
  }
  if (type != UpcEanType::UpcA) return std::nullopt;
  if (digits.starts_with('5') && profile[kNumberSystem5Coupon] != 0) return NeedExtension;
  const bool coupon = digits.starts_with('5') || (digits.starts_with('4') && profile[kNumberSystem4Coupon] != 0);
  if (coupon && couponMode) return AwaitExtension;
  return std::nullopt;
}

// A requirement that no setting lets any symbol meet is ignored.
UpcEanVerdict WithoutAddOn(const SettingsProfile& profile) {
  const bool possible = AddOnsOn(profile, 2) || AddOnsOn(profile, 5) || profile[kCouponMode] != 0;
  return SupplementRequired(profile) && possible ? Drop : SendAlone;
}

}  // namespace

UpcEanVerdict JudgeUpcEan(const SettingsProfile& profile, std::optional<UpcEanVariant> variant,
                          std::string_view digits) {
  if (!variant) return WithoutAddOn(profile);
  if (!TypeEnabled(profile, variant->type)) return Drop;

  const auto demand = DemandOf(profile, variant->type, digits);
  if (variant->addOnDigits == 0) {
    return CouponVerdict(profile, variant->type, digits).value_or(demand ? Drop : WithoutAddOn(profile));
  }
  if (AddOnsOn(profile, variant->addOnDigits)) return SendWithAddOn;
  if (!demand) return WithoutAddOn(profile);
  return (variant->addOnDigits == 2 ? demand->twoDigits : demand->fiveDigits) ? SendWithAddOn : Drop;
}

bool SupplementRequired(const SettingsProfile& profile) {
  return profile.Any({kUpcAAddOnRequired, kUpcEAddOnRequired, kEan8AddOnRequired, kEan13AddOnRequired});
}

bool CouponExtensionsExpected(const SettingsProfile& profile) {
  return profile.Any({kCouponMode, kNumberSystem5Coupon, kCoupon99});
}

bool IsCouponCode(std::string_view data) { return data.starts_with("810") || data.starts_with("8110"); }

}  // namespace kestro
