#pragma once

// Every file that logs includes this rather than spdlog itself. spdlog formats through fmt's
// `detail::vformat_to`, which libfmt already holds compiled; fmt 9 does not declare that, so each
// file that logs would compile and optimise the whole formatting engine again (some 6 s of CPU a
// file). fmt 10 declares it in its own header.
#include <spdlog/spdlog.h>

// Only for GCC: clang mangles this signature unlike the GCC-built libfmt, so it would not link;
// clang builds (the fuzzers) keep compiling their own copy.
#if !defined(FMT_HEADER_ONLY) && FMT_VERSION < 100000 && defined(__GNUC__) && !defined(__clang__)
FMT_BEGIN_NAMESPACE
namespace detail {
extern template FMT_API void vformat_to<char>(buffer<char>&, basic_string_view<char>,
                                              basic_format_args<FMT_BUFFER_CONTEXT(char)>,
                                              locale_ref);
}  // namespace detail
FMT_END_NAMESPACE
#endif
