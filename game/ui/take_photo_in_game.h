#pragma once

#include <ctime>
#include <filesystem>
#include <string>

#include "engine/render/bitmap.h"
#include "engine/scene/component.h"

namespace engine {
class Scene;
}

// A developer tool (--dev only): T saves the next rendered frame under a time-stamped name,
// never over another file. Success and failure are logged and shown as alerts.
class TakePhotoInGame final : public engine::Cloneable<TakePhotoInGame, engine::Component> {
public:
    static constexpr const char* FolderName = "blastgrid";

    // "{month}-{day}-{hour}-{minute}-{second}-{millisecond}.png", without leading zeros.
    static std::string FileName(const std::tm& local, int millisecond);
    // --screenshot-dir, else the "blastgrid" folder in the user's pictures folder.
    static std::filesystem::path Folder();
    // Writes a captured frame (null: nothing was drawn) into the folder, made when missing.
    static void Save(engine::Scene& scene, const engine::Bitmap* image,
                     const std::filesystem::path& folder, const std::string& fileName);

    void Awake() override;
    void Update() override;
    // Names the shot by the local time now and saves the next rendered frame.
    void TakePhoto();
};
