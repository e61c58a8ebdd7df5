#pragma once

#include <string>
#include <string_view>

// A configuration table reader: filled once from the whole text of its table file.
class IConfigReader {
public:
    virtual ~IConfigReader() = default;

    virtual const std::string& ConfigName() const = 0;
    // False when the text does not parse; the reader then holds no rows.
    virtual bool Init(std::string_view cfgData) = 0;
};
