/*
 * Turns a run-time type into a short name by demangling it and keeping what follows the last "::",
 * so framework::Entity gives Entity.
 */
#include "framework/base/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace framework {

namespace {

std::string Shorten(const char* mangled) {
    int status = 0;
    // The demangler allocates with malloc, hence free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = (status == 0 && demangled) ? demangled.get() : mangled;
    const auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace

std::string ShortTypeName(const std::type_info& type) {
    return Shorten(type.name());
}

std::string ShortTypeName(std::type_index type) {
    return Shorten(type.name());
}

}  // namespace framework
