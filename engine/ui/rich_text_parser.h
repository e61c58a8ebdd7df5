#pragma once

#include <string_view>
#include <vector>

#include "engine/math/math.h"
#include "engine/ui/text_request.h"

namespace engine {

// Splits markup into styled runs: <color=#RRGGBB> or <color=#RRGGBBAA> ... </color> and
// <b> ... </b>, nested. Anything else that looks like a tag, and an unmatched closing tag,
// is kept as text.
std::vector<TextRequest::Run> ParseRichText(std::string_view markup, const Color& baseColor);

}  // namespace engine
