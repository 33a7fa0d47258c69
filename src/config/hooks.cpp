#include "config/hooks.h"

namespace kestro {
namespace {

ConfigHooks installed;

}  // namespace

void InstallHooks(const ConfigHooks& hooks) { installed = hooks; }
const ConfigHooks& TheConfigHooks() { return installed; }

}  // namespace kestro
