// What is done to a message once all its parts are together.
#pragma once

#include <string_view>

namespace kestro {

struct CorvexaContext;
class MxResult;

// The check that spans the whole set, where the symbology has one. Check characters are removed.
bool CvxCheckJoinedMessage(CorvexaContext& ctx, std::string_view setIdentifier);

// Turns the two parts of a TLC39 symbol into the ISO/IEC 15434 message that they stand for.
bool CvxWrapTlc39(MxResult& result);

}  // namespace kestro
