/*
 * Drives the message box manager through its singleton and checks that requests share a single
 * box. Show only starts the opening, so the tests run three frames before they look at the form,
 * which they find by the serial in CurMsgBox; 0 there means no box. The callbacks of each request
 * append a tagged line to calls_, so both the choice of callback and the order of the calls can be
 * compared.
 */
#include "game/ui/msg_box_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/ui/ui_form.h"
#include "game/ui/ui_group_helper.h"
#include "game/ui/ui_msg_box.h"
#include "tests/game/services/game_host.h"

namespace {

class MsgBoxManagerTest : public ::testing::Test {
protected:
    // The manager outlives each test, so it is reset here and again in the destructor; otherwise a
    // serial from one host could be taken for a form of the next.
    MsgBoxManagerTest() {
        host_.StartServices();
        host_.Framework().UI().SetGroupHelperFactory([this](const std::string& name, int) {
            return std::make_unique<UIGroupHelper>(host_.Scene(), name);
        });
        host_.Framework().UI().AddUIGroup("Dialog", 9);
        MsgBoxManager::Instance().Reset();
    }
    ~MsgBoxManagerTest() override { MsgBoxManager::Instance().Reset(); }

    MsgBoxParam Param(const std::string& content) {
        MsgBoxParam param;
        param.Content = content;
        // The content is captured by copy because the callback runs long after the argument is
        // gone.
        param.OkCallback = [this, content] { calls_.push_back("ok " + content); };
        param.CloseCallback = [this, content] { calls_.push_back("close " + content); };
        return param;
    }

    // Looks the form up anew on each call, as a box kept from before could have closed. The result
    // is null while the form is not loaded, so callers that use it directly must have run the
    // frames first.
    UIMsgBox* OpenBox() {
        const framework::UIForm* form =
            host_.Framework().UI().GetUIForm(MsgBoxManager::Instance().CurMsgBox);
        return form != nullptr ? dynamic_cast<UIMsgBox*>(form->Logic()) : nullptr;
    }

    std::string ShownText() {
        UIMsgBox* box = OpenBox();
        return box != nullptr && box->content ? box->content->text : std::string("<none>");
    }

    // Before the host: a box still open at the end closes, and calls back, as the host goes.
    std::vector<std::string> calls_;
    GameHost host_;
};

TEST_F(MsgBoxManagerTest, ASecondRequestWhileLoadingUpdatesTheOneBox) {
    MsgBoxManager::Instance().Show(Param("first"));
    // No frame has run since the first request, so the box is still loading and the second request
    // has to reach it before it appears.
    MsgBoxManager::Instance().Show(Param("second"));
    host_.Frames(3);
    EXPECT_EQ(host_.Framework().UI().GetUIForms("Assets/ProjectRes/UI/UIMsgBox.morv").size(), 1u);
    EXPECT_EQ(ShownText(), "second");

    OpenBox()->okBtn->Press();
    // The OK button closes the box first and then reports OK, so two callbacks run in that order.
    // Neither callback of the replaced request runs.
    EXPECT_EQ(calls_, (std::vector<std::string>{"close second", "ok second"}));
    EXPECT_EQ(MsgBoxManager::Instance().CurMsgBox, 0);
    EXPECT_TRUE(host_.Framework().UI().GetAllLoadedUIForms().empty());
}

TEST_F(MsgBoxManagerTest, ARequestWhileOpenReplacesContentAndCallbacks) {
    MsgBoxManager::Instance().Show(Param("first"));
    host_.Frames(3);
    ASSERT_EQ(ShownText(), "first");
    const int serial = MsgBoxManager::Instance().CurMsgBox;

    // No frames follow this call: an open box takes the new content at once and keeps its serial.
    MsgBoxManager::Instance().Show(Param("second"));
    EXPECT_EQ(MsgBoxManager::Instance().CurMsgBox, serial);
    EXPECT_EQ(ShownText(), "second");

    OpenBox()->OnClickOkBtn();
    EXPECT_EQ(calls_, (std::vector<std::string>{"close second", "ok second"}));
}

TEST_F(MsgBoxManagerTest, AnyOtherCloseRunsOnlyTheCloseCallbackAndAllowsANewBox) {
    MsgBoxManager::Instance().Show(Param("first"));
    host_.Frames(3);
    const int serial = MsgBoxManager::Instance().CurMsgBox;
    // Closing through the UI manager bypasses the button, so no OK line may appear.
    host_.Framework().UI().CloseUIForm(serial);
    EXPECT_EQ(calls_, (std::vector<std::string>{"close first"}));
    EXPECT_EQ(MsgBoxManager::Instance().CurMsgBox, 0);

    MsgBoxManager::Instance().Show(Param("again"));
    host_.Frames(3);
    EXPECT_NE(MsgBoxManager::Instance().CurMsgBox, serial);
    EXPECT_EQ(ShownText(), "again");
}

TEST_F(MsgBoxManagerTest, ABoxThatFailedToOpenDoesNotBlockTheNext) {
    // Without its layout file the form cannot load, which makes the opening fail.
    std::filesystem::remove(host_.AssetDir() / "ProjectRes/UI/UIMsgBox.morv");
    MsgBoxManager::Instance().Show(Param("lost"));
    host_.Frames(3);
    EXPECT_EQ(OpenBox(), nullptr);
    // The value after a failure is left open and used only for comparison; what counts is that the
    // next request gets a different, non-zero serial.
    const int failed = MsgBoxManager::Instance().CurMsgBox;

    MsgBoxManager::Instance().Show(Param("next"));
    EXPECT_NE(MsgBoxManager::Instance().CurMsgBox, failed);
    EXPECT_NE(MsgBoxManager::Instance().CurMsgBox, 0);
}

}  // namespace
