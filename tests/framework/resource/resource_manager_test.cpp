/*
 * Exercises loading from an asset root: text, templates, textures and fonts, along with path
 * checks, start-up and shutdown. The fixture writes a few small files to a temporary folder and
 * hands out callbacks that note each result as a line in a log. LoadAsset only queues a request;
 * Update delivers the results, so tests look at the log before and after it. The latest asset and
 * the latest error text are kept beside the log for closer checks.
 */
#include "framework/resource/resource_manager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "framework/resource/font_resolver.h"

namespace {

namespace fs = std::filesystem;
using framework::AssetType;
using framework::LoadResourceStatus;

class ResourceManagerTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root / "Config");
        std::ofstream(root / "Config" / "MapCfg.bytes") << "[{\"Id\":1}]";
        // Cut off in the middle so that it is not valid JSON, although the file exists and can be
        // read.
        std::ofstream(root / "Config" / "Bad.morv") << "{\"name\": ";
        std::ofstream(root / "Config" / "Good.morv") << "{\"name\": \"Role\"}";
    }
    void TearDown() override { fs::remove_all(root); }

    framework::LoadAssetCallbacks Record() {
        framework::LoadAssetCallbacks callbacks;
        callbacks.success = [this](const std::string& name,
                                   std::shared_ptr<const framework::Asset> asset, float,
                                   const std::any& data) {
            // The cast throws unless the user data holds a std::string, so tests pass
            // std::string("m") and not a bare literal, which would be stored as a character
            // pointer.
            log.push_back("ok " + name + " " + std::any_cast<std::string>(data));
            // Sharing ownership keeps the asset alive after the callback returns, so a test can
            // inspect it later.
            last = std::move(asset);
        };
        callbacks.failure = [this](const std::string& name, LoadResourceStatus status,
                                   const std::string& error, const std::any&) {
            log.push_back(std::string("fail ") + framework::ToString(status) + " " + name);
            lastError = error;
        };
        return callbacks;
    }

    fs::path root = fs::temp_directory_path() /
                    ("blastgrid_res_" +
                     std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    framework::ResourceManager resources{root};
    std::vector<std::string> log;
    std::shared_ptr<const framework::Asset> last;
    std::string lastError;
};

TEST_F(ResourceManagerTest, ResultsArriveOnALaterFrameNeverInsideTheCall) {
    resources.LoadAsset("Assets/Config/Missing.bytes", AssetType::Text, Record(), std::string("u"));
    resources.LoadAsset("Assets/Config/MapCfg.bytes", AssetType::Text, Record(), std::string("m"));
    // Even the missing file is not reported from inside the call: it counts as loading and fails
    // in the next Update, like any other result.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(resources.LoadingAssetCount(), 2u);
    resources.Update();
    EXPECT_EQ(log, (std::vector<std::string>{"fail NotExist Assets/Config/Missing.bytes",
                                             "ok Assets/Config/MapCfg.bytes m"}));
    EXPECT_NE(lastError.find("not found at"), std::string::npos) << lastError;
    EXPECT_EQ(last->data, "[{\"Id\":1}]");
}

TEST_F(ResourceManagerTest, HigherPriorityIsDeliveredFirstAndCallbackLoadsWaitAFrame) {
    auto chained = Record();
    // The original callback is copied out first, because the next assignment replaces it and the
    // new one still needs it for logging.
    auto inner = chained.success;
    chained.success = [this, inner](const std::string& n, std::shared_ptr<const framework::Asset> a,
                                    float d, const std::any& u) {
        inner(n, a, d, u);
        // This request is made while Update is delivering results. It must wait for the next
        // Update, or a callback that always loads again could keep one frame from ending.
        resources.LoadAsset("Assets/Config/MapCfg.bytes", AssetType::Bytes, Record(),
                            std::string("chained"));
    };
    resources.LoadAsset("Assets/Config/MapCfg.bytes", AssetType::Text, 0, chained,
                        std::string("low"));
    resources.LoadAsset("Assets/Config/MapCfg.bytes", AssetType::Text, 50, Record(),
                        std::string("high"));
    resources.Update();
    // The request with priority 50 overtakes the one with priority 0 that was queued earlier, and
    // the chained load is not in the log yet.
    EXPECT_EQ(log, (std::vector<std::string>{"ok Assets/Config/MapCfg.bytes high",
                                             "ok Assets/Config/MapCfg.bytes low"}));
    resources.Update();
    EXPECT_EQ(log.back(), "ok Assets/Config/MapCfg.bytes chained");
}

TEST_F(ResourceManagerTest, PathsOutsideTheAssetRootAreRefused) {
    // Each path breaks the rule in its own way: no "Assets/" prefix, a step up at the start, a
    // rest that is absolute, a step up further in, and nothing after the prefix. The absolute one
    // matters because joining an absolute path with std::filesystem discards the root.
    for (const char* path : {"Config/MapCfg.bytes", "Assets/../secret", "Assets//etc/passwd",
                             "Assets/Config/../../x", "Assets/"}) {
        std::string error;
        EXPECT_FALSE(resources.ResolvePath(path, error)) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
    std::string error;
    // The "Assets" part stands for the root itself, so no folder of that name appears in the
    // result.
    EXPECT_EQ(resources.ResolvePath("Assets/Config/MapCfg.bytes", error),
              root / "Config" / "MapCfg.bytes");
}

TEST_F(ResourceManagerTest, TemplatesMustBeJsonObjects) {
    resources.LoadAsset("Assets/Config/Bad.morv", AssetType::Template, Record(), std::string("b"));
    resources.LoadAsset("Assets/Config/Good.morv", AssetType::Template, Record(), std::string("g"));
    resources.Update();
    // A broken template is reported as AssetError and not NotExist, since the file was found but
    // its content was refused.
    EXPECT_EQ(log, (std::vector<std::string>{"fail AssetError Assets/Config/Bad.morv",
                                             "ok Assets/Config/Good.morv g"}));
    EXPECT_EQ(last->tree->at("name"), "Role");
}

TEST_F(ResourceManagerTest, TexturesAreDecodedAndFilesThatAreNoImageFail) {
    fs::create_directories(root / "Textures");
    fs::copy_file(fs::path(BLASTGRID_SOURCE_DIR) / "tests/framework/resource/checker_2x2.png",
                  root / "Textures" / "checker.png");
    resources.LoadAsset("Assets/Textures/checker.png", AssetType::Texture, Record(),
                        std::string("t"));
    // The same file loads as a template elsewhere; here the requested type decides how its bytes
    // are judged.
    resources.LoadAsset("Assets/Config/Good.morv", AssetType::Texture, Record(), std::string("j"));
    EXPECT_TRUE(log.empty());
    resources.Update();
    EXPECT_EQ(log, (std::vector<std::string>{"ok Assets/Textures/checker.png t",
                                             "fail AssetError Assets/Config/Good.morv"}));
    EXPECT_EQ(lastError, "texture 'Assets/Config/Good.morv': not a PNG image (unknown image type)");
    ASSERT_TRUE(last && last->texture);
    EXPECT_EQ(last->type, AssetType::Texture);
    EXPECT_EQ(last->texture->Width(), 2);
    EXPECT_EQ(last->texture->Height(), 2);
    // The bottom-right pixel: white at half alpha.
    const auto& rgba = last->texture->Pixels()->rgba;
    // With four bytes per pixel, 2 x 2 pixels take 16 bytes, and the last four belong to the
    // bottom-right one. They are widened to int so that a failed check prints numbers.
    EXPECT_EQ(std::vector<int>(rgba.end() - 4, rgba.end()), (std::vector<int>{255, 255, 255, 128}));
    EXPECT_TRUE(last->data.empty()) << "the file's bytes are not kept beside the pixels";
}

TEST_F(ResourceManagerTest, FontWithoutAFileResolvesToTheInstalledCjkFace) {
    // No font folder exists under the root, so the load can succeed only through the fallback.
    resources.LoadAsset("Assets/Font/English/SourceHanSansCN-Normal.ttf", AssetType::Font, Record(),
                        std::string("f"));
    resources.Update();
    ASSERT_EQ(log.size(), 1u);
    ASSERT_TRUE(last);
    // The expected face is looked up instead of written down, because its file differs between
    // machines. The test needs such a font to be installed.
    const auto expected = framework::FontResolver::Match(framework::FontResolver::kFallbackFamily);
    ASSERT_TRUE(expected);
    EXPECT_EQ(last->file, expected->file);
    EXPECT_EQ(last->faceIndex, expected->index);
    EXPECT_TRUE(fs::exists(last->file));
}

TEST_F(ResourceManagerTest, StoreBecomesReadyOnALaterFrameOnlyForAFolder) {
    bool ready = false;
    resources.InitResources([&] { ready = true; });
    EXPECT_FALSE(ready);
    resources.Update();
    EXPECT_TRUE(ready);
    EXPECT_TRUE(resources.Ready());

    // The folder is never created, so the ready callback must stay silent even after an update.
    framework::ResourceManager missing(root / "nowhere");
    bool never = false;
    missing.InitResources([&] { never = true; });
    missing.Update();
    EXPECT_FALSE(never);
    EXPECT_FALSE(missing.Ready());
}

TEST_F(ResourceManagerTest, ShutdownDropsPendingLoads) {
    resources.LoadAsset("Assets/Config/MapCfg.bytes", AssetType::Text, Record(), std::string("x"));
    resources.Shutdown();
    resources.Update();
    // Neither callback runs for the dropped request: it is not reported as a failure either.
    EXPECT_TRUE(log.empty());
}

}  // namespace
