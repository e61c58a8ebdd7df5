# The standard, JSON and logging headers that nearly every library and program parses, parsed
# once for all of them. Only headers whose meaning no target's definitions change belong here;
# every user links blastgrid_pch_usage, so the definitions they depend on are the same. The fuzz
# preset (clang) builds without them, which also shows a file that fails to include what it uses.
add_library(blastgrid_pch_usage INTERFACE)
target_link_libraries(blastgrid_pch_usage INTERFACE nlohmann_json::nlohmann_json spdlog::spdlog)

file(WRITE ${CMAKE_BINARY_DIR}/blastgrid_pch.cpp "")
add_library(blastgrid_pch OBJECT ${CMAKE_BINARY_DIR}/blastgrid_pch.cpp)
target_link_libraries(blastgrid_pch PRIVATE blastgrid_pch_usage)
blastgrid_warnings(blastgrid_pch)
blastgrid_ccache_pch(blastgrid_pch)
target_precompile_headers(blastgrid_pch PRIVATE
  <algorithm> <array> <chrono> <cstdint> <functional> <map> <memory> <optional> <set>
  <string> <string_view> <unordered_map> <utility> <vector>
  <nlohmann/json.hpp> <spdlog/spdlog.h>)
