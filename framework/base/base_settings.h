#pragma once

#include <optional>

#include "framework/localization/language.h"

namespace framework {

// Development switches of the framework. Both stay off in a normal run: assets come from the
// asset store and the language is settled from the settings.
class BaseSettings {
public:
    // Assets read straight from the source tree, with no store to make ready first.
    bool EditorResourceMode() const { return editorResourceMode_; }
    void SetEditorResourceMode(bool on) { editorResourceMode_ = on; }

    // A language forced for development; only honoured in editor-resource mode.
    std::optional<Language> EditorLanguage() const { return editorLanguage_; }
    void SetEditorLanguage(std::optional<Language> language) { editorLanguage_ = language; }

private:
    bool editorResourceMode_ = false;
    std::optional<Language> editorLanguage_;
};

}  // namespace framework
