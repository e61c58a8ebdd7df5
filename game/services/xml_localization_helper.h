#pragma once

#include <any>
#include <string_view>

#include "framework/localization/localization_manager.h"

// Reads the dictionary file: <Dictionaries><Dictionary Language="English"><String Key=""
// Value=""/>... Only the blocks of the current language are read.
class XmlLocalizationHelper {
public:
    // True when every entry of the current language's blocks was added; false on a file that
    // does not parse, lacks a required element or attribute, or repeats a key (the entries
    // before it stay). Each failure has its own error line.
    static bool ParseDictionary(framework::LocalizationManager& localization, std::string_view text,
                                const std::any& userData);
    // Makes the service parse its dictionaries with ParseDictionary.
    static void Install(framework::LocalizationManager& localization);
};
