/*
 * Feeds the localization manager from XML: under the root Dictionaries, each Dictionary in the
 * current language supplies its String elements as key and value pairs. Install registers
 * ParseDictionary as the manager's parser. A failure is logged and returns false, but
 * ParseDictionary does not take back the entries it added before it.
 */
#include "game/services/xml_localization_helper.h"

#include <cstring>
#include <string>

#include <pugixml.hpp>

#include "engine/core/log.h"

bool XmlLocalizationHelper::ParseDictionary(framework::LocalizationManager& localization,
                                            std::string_view text, const std::any&) {
    const std::string language(framework::LanguageName(localization.CurrentLanguage()));
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
    if (!parsed) {
        spdlog::error("dictionary is not well-formed XML: {} at offset {}", parsed.description(),
                      parsed.offset);
        return false;
    }
    const pugi::xml_node root = document.document_element();
    if (std::strcmp(root.name(), "Dictionaries") != 0) {
        spdlog::error("dictionary has no Dictionaries element");
        return false;
    }
    for (const pugi::xml_node block : root.children()) {
        // Other nodes and elements are skipped without an error.
        if (block.type() != pugi::node_element || std::strcmp(block.name(), "Dictionary") != 0) {
            continue;
        }
        const pugi::xml_attribute blockLanguage = block.attribute("Language");
        // Checked before the language is compared, so a missing attribute fails the whole file.
        // Faulty entries inside another language's block go unnoticed, because that block is never
        // opened.
        if (!blockLanguage) {
            spdlog::error("dictionary has a Dictionary without Language");
            return false;
        }
        if (language != blockLanguage.value()) {
            continue;
        }
        for (const pugi::xml_node entry : block.children()) {
            if (entry.type() != pugi::node_element || std::strcmp(entry.name(), "String") != 0) {
                continue;
            }
            const pugi::xml_attribute key = entry.attribute("Key");
            const pugi::xml_attribute value = entry.attribute("Value");
            if (!key || !value) {
                spdlog::error("dictionary has a String without Key or Value");
                return false;
            }
            // Several blocks may share the current language and all are read; a refused key ends
            // the parse.
            if (!localization.AddRawString(key.value(), value.value())) {
                spdlog::error("dictionary repeats the key '{}'", key.value());
                return false;
            }
        }
    }
    // Also reached when no block matches the language: the parse succeeds with nothing added.
    return true;
}

void XmlLocalizationHelper::Install(framework::LocalizationManager& localization) {
    localization.SetDictionaryParser(&XmlLocalizationHelper::ParseDictionary);
}
