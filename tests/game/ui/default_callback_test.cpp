/*
 * Checks the load callbacks that put a loaded texture on an image or a material, and the failure
 * callback that logs a failed load. Three tests load through the resource manager, where LoadAsset
 * only starts a load and a later Update finishes it and calls back. The last test calls the
 * success callbacks directly with mismatched arguments. The user data names the target: an
 * engine::Ref for an image, a shared_ptr for a material.
 */
#include "game/ui/default_callback.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/material.h"
#include "engine/ui/image.h"
#include "framework/resource/resource_manager.h"
#include "tests/support/log_capture.h"

namespace {

using framework::AssetType;

// Loads go through the resource manager, with the committed 2 x 2 test image.
class DefaultCallbackTest : public ::testing::Test {
protected:
    // Pairs the callback under test with the real failure callback, so a load that fails
    // unexpectedly leaves a line and breaks the checks for an empty log.
    framework::LoadAssetCallbacks Callbacks(framework::LoadAssetCallbacks::Success success) {
        return {std::move(success), &DefaultCallback::OnLoadAssetFailureCallback};
    }
    // Loads the test image for calls made without the manager. The callback writes to a local by
    // reference, so Update has to finish the load before this returns.
    std::shared_ptr<const framework::Asset> LoadedTexture() {
        std::shared_ptr<const framework::Asset> loaded;
        resources.LoadAsset(kImage, AssetType::Texture,
                            framework::LoadAssetCallbacks::Either(
                                [&](std::shared_ptr<const framework::Asset> a, const std::string&) {
                                    loaded = std::move(a);
                                }));
        resources.Update();
        return loaded;
    }

    static constexpr const char* kImage = "Assets/checker_2x2.png";
    // Asset names such as kImage are looked up from this folder.
    framework::ResourceManager resources{std::string(BLASTGRID_SOURCE_DIR) +
                                         "/tests/framework/resource"};
    LogCapture log;
};

TEST_F(DefaultCallbackTest, SpriteOverTheWholeTextureBecomesTheImagesOverrideSprite) {
    auto image = std::make_unique<engine::Image>();
    resources.LoadAsset(kImage, AssetType::Texture, Callbacks(&DefaultCallback::OnLoadAndSetSprite),
                        engine::Ref<engine::Image>(image.get()));
    EXPECT_EQ(image->overrideSprite, nullptr) << "loads finish on a later frame";
    resources.Update();
    const auto& sprite = image->overrideSprite;
    // ASSERT, because the lines below dereference the pointer.
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->GetTexture(), nullptr);
    EXPECT_EQ(sprite->GetTexture()->Width(), 2);
    EXPECT_EQ(sprite->Rect().x, 0.0f);
    EXPECT_EQ(sprite->Rect().y, 0.0f);
    // The rectangle is in pixels, so the whole 2 x 2 image gives 2, while the pivot is a fraction
    // of it.
    EXPECT_EQ(sprite->Rect().width, 2.0f);
    EXPECT_EQ(sprite->Rect().height, 2.0f);
    EXPECT_EQ(sprite->Pivot(), engine::Vector2(0.5f, 0.5f));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(DefaultCallbackTest, TextureBecomesTheMaterialsMainTex) {
    auto material = std::make_shared<engine::Material>();
    resources.LoadAsset(kImage, AssetType::Texture,
                        Callbacks(&DefaultCallback::OnLoadAndSetMainTex), material);
    resources.Update();
    const auto texture = material->GetTexture("_MainTex");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Height(), 2);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(DefaultCallbackTest, AFileThatIsNoImageLogsOneLineThroughTheFailureCallback) {
    auto material = std::make_shared<engine::Material>();
    // The file can be read but is no PNG, so the load fails at decoding and the success callback
    // does not touch the material.
    resources.LoadAsset("Assets/resource_manager_test.cpp", AssetType::Texture,
                        Callbacks(&DefaultCallback::OnLoadAndSetMainTex), material);
    resources.Update();
    // The line is the asset's name, " : " and the reason; the reason repeats the name.
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"error Assets/resource_manager_test.cpp : texture "
                                        "'Assets/resource_manager_test.cpp': not a PNG "
                                        "image (unknown image type)"}));
    EXPECT_EQ(material->GetTexture("_MainTex"), nullptr);
}

TEST_F(DefaultCallbackTest, WrongUserDataOrAssetLogsOneLineAndChangesNothing) {
    const auto texture = LoadedTexture();
    // Most cases below share this texture; without it they would fail for the asset and not for
    // their user data.
    ASSERT_TRUE(texture && texture->texture);
    auto text = std::make_shared<framework::Asset>();
    text->type = AssetType::Text;
    text->data = "hello";
    auto image = std::make_unique<engine::Image>();
    auto material = std::make_shared<engine::Material>();
    auto gone = std::make_unique<engine::Image>();
    // Taken while the image is alive and kept after it is destroyed, so the callback has to notice
    // that its target is gone.
    const engine::Ref<engine::Image> goneRef(gone.get());
    gone.reset();

    const auto sprite = &DefaultCallback::OnLoadAndSetSprite;
    const auto mainTex = &DefaultCallback::OnLoadAndSetMainTex;
    const struct {
        const char* name;
        framework::LoadAssetCallbacks::Success callback;
        std::shared_ptr<const framework::Asset> asset;
        // std::any gives its value back only as the exact type stored, so an Image* does not pass
        // for a Ref to an image. A null shared_ptr has the right type and is still refused.
        std::any userData;
        // The reason alone; the loop puts the level and the asset's name in front.
        const char* line;
    } cases[] = {
        {"sprite, no user data", sprite, texture, {}, "the user data is not an image"},
        {"sprite, raw pointer", sprite, texture, image.get(), "the user data is not an image"},
        {"sprite, a material", sprite, texture, material, "the user data is not an image"},
        {"sprite, destroyed image", sprite, texture, goneRef,
         "the image was destroyed before its sprite loaded"},
        {"sprite, text asset", sprite, text, engine::Ref<engine::Image>(image.get()),
         "the loaded asset is not a texture"},
        {"sprite, no asset", sprite, nullptr, engine::Ref<engine::Image>(image.get()),
         "the loaded asset is not a texture"},
        {"main tex, an image", mainTex, texture, engine::Ref<engine::Image>(image.get()),
         "the user data is not a material"},
        {"main tex, null material", mainTex, texture, std::shared_ptr<engine::Material>(),
         "the user data is not a material"},
        {"main tex, text asset", mainTex, text, material, "the loaded asset is not a texture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A capture of its own lets each case demand exactly one line.
        LogCapture one;
        c.callback(kImage, c.asset, 0.0f, c.userData);
        EXPECT_EQ(one.Lines(),
                  (std::vector<std::string>{std::string("error ") + kImage + " : " + c.line}));
    }
    // The cases share one image and one material, so this covers all of them at once.
    EXPECT_EQ(image->overrideSprite, nullptr);
    EXPECT_EQ(material->GetTexture("_MainTex"), nullptr);
}

}  // namespace
