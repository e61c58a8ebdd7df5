# The standard and logging headers that nearly every library and program parses, parsed once for
# all of them, in two variants: with and without the JSON header. A unit that sees json.hpp
# instantiates its parser at its end (its literal operators use it), about a second even for an
# empty file, so only targets that declare JSON take that variant. Only headers whose meaning no
# target's definitions change belong here; every user links blastgrid_pch_usage, so the
# definitions they depend on are the same. The fuzz preset (clang) builds without them, which
# also shows a file that fails to include what it uses.
add_library(blastgrid_pch_usage INTERFACE)
target_link_libraries(blastgrid_pch_usage INTERFACE nlohmann_json::nlohmann_json spdlog::spdlog)

# blastgrid_pch_variants(NAME header...): object libraries NAME (these headers) and NAME_json
# (these and nlohmann/json.hpp) whose precompiled headers other targets reuse.
function(blastgrid_pch_variants name)
  foreach(variant ${name} ${name}_json)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${variant}.cpp "")
    add_library(${variant} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${variant}.cpp)
    target_link_libraries(${variant} PRIVATE blastgrid_pch_usage)
    blastgrid_warnings(${variant})
    blastgrid_ccache_pch(${variant})
  endforeach()
  target_precompile_headers(${name} PRIVATE ${ARGN})
  target_precompile_headers(${name}_json PRIVATE ${ARGN} <nlohmann/json.hpp>)
endfunction()

blastgrid_pch_variants(blastgrid_pch
  <algorithm> <array> <chrono> <cstdint> <functional> <map> <memory> <optional> <set>
  <string> <string_view> <unordered_map> <utility> <vector> <spdlog/spdlog.h>)
