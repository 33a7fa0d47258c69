// The engine's settings as text, which a reader-programming symbol that begins with "BURP!" asks for.
#pragma once

#include <string>

namespace kestro {

struct CorvexaContext;

std::string CvxSettingsDump(const CorvexaContext& ctx);

}  // namespace kestro
