#pragma once

#include <string>
#include <typeindex>
#include <typeinfo>

namespace framework {

// The unqualified class name of a type ("game::ProcedureInit" -> "ProcedureInit"): what the
// state dump and the script's waits call procedures and logics.
std::string ShortTypeName(const std::type_info& type);
std::string ShortTypeName(std::type_index type);

template <class T>
std::string TypeName() {
    return ShortTypeName(typeid(T));
}

}  // namespace framework
