/*
 * Checks the dialog in which a player picks a name, from the typed text to the packet on the wire
 * and back to the server's answer. Confirm trims and checks the text, then either sends a request
 * or shows a warning. The dialog stays open after sending and closes when the server reports no
 * error. SentNames reads the requests at the far end of the connection, and ServerError plays the
 * answer as a local event.
 */
#include "game/ui/ui_set_name_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/ui/ui_form.h"
#include "game/network/client/client_api.h"
#include "game/network/event_args.h"
#include "game/network/network_channel_helper.h"
#include "game/network/packet_codec.h"
#include "game/services/asset_utility.h"
#include "game/services/game_entry.h"
#include "game/services/sound_configs.h"
#include "game/ui/ui_group_helper.h"
#include "ptm/baseMsg.pb.h"
#include "ptm/cmd.pb.h"
#include "ptm/game.pb.h"
#include "tests/game/network/main_channel.h"
#include "tests/support/network/test_peer.h"
#include "tests/game/services/game_host.h"

namespace {

// The naming dialog open in "Dialog" of a headless game whose channel "main" leads to a
// loopback peer, so that what the dialog sends can be read back.
class UISetNamePanelTest : public ::testing::Test {
protected:
    // This is SetUp and not a constructor because the ASSERT_ macros cannot be used in a
    // constructor.
    void SetUp() override {
        // The client API is one shared instance, so it is reset before and after each test to keep
        // state from leaking between them.
        ClientAPI::Reset();
        host_.StartServices();
        host_.Framework().UI().SetGroupHelperFactory([this](const std::string& name, int) {
            return std::make_unique<UIGroupHelper>(host_.Scene(), name);
        });
        host_.Framework().UI().AddUIGroup("Dialog", 9);
        host_.Framework().Sound().AddSoundGroup("UI", 5);
        SoundConfigs::Init();

        ASSERT_NE(ConnectMainChannel(host_, peer_), nullptr);

        serial_ =
            GameEntry::UI().OpenUIForm(AssetUtility::GetUIFormAsset("UISetNamePanel"), "Dialog");
        host_.Frames(2);
        ASSERT_NE(Panel(), nullptr);
        ASSERT_TRUE(Panel()->nameField && Panel()->warningObj && Panel()->confirmBtn);
    }
    void TearDown() override { ClientAPI::Reset(); }

    // Looks the dialog up by serial number on each call, so that it gives null once the dialog is
    // closed and no stale pointer is kept.
    UISetNamePanel* Panel() const {
        const framework::UIForm* form = GameEntry::UI().GetUIForm(serial_);
        return form != nullptr ? dynamic_cast<UISetNamePanel*>(form->Logic()) : nullptr;
    }
    // Needs an open dialog, since the panel is not checked for null.
    bool WarningShown() const { return Panel()->warningObj->ActiveSelf(); }

    void TypeAndConfirm(const std::string& text) {
        Panel()->nameField->SetValue(text);
        Panel()->confirmBtn->Press();
    }

    // The names sent since the last call: a marker request follows them down the channel.
    std::vector<std::string> SentNames() {
        // The marker makes "nothing was sent" visible without a timeout: if it is the first frame
        // read, the list is empty. It also takes the channel back to a known point, so the next
        // call sees new names only.
        ClientAPI::Instance().RequestDropBoom();
        host_.Frames(1);
        std::vector<std::string> names;
        for (;;) {
            const TestPeer::Bytes frame = peer_.ReadFrame();
            const std::size_t at = PacketCodec::kHeaderLength;
            // The id follows the header as two bytes, low byte first: 0x34 0x12 reads as 0x1234.
            const int id = frame[at] | (frame[at + 1] << 8);
            if (id == ptm::Cmd_DropBoomReq) {
                return names;
            }
            EXPECT_EQ(id, ptm::Cmd_SetPlayerNameReq);
            ptm::SetPlayerNameReq request;
            // The message body is what remains of the frame after the header and the id.
            EXPECT_TRUE(
                request.ParseFromArray(frame.data() + at + PacketCodec::kIdSize,
                                       static_cast<int>(frame.size() - at) - PacketCodec::kIdSize));
            names.push_back(request.playername());
        }
    }

    void ServerError(ptm::ESrvErrCode code) {
        auto message = std::make_shared<ptm::ServerError>();
        message->set_errcode(code);
        GameEntry::Event().Fire(
            nullptr, std::make_shared<EventArgs>(ptm::Cmd_ServerError, EventUserData(message)));
        // The frame gives the fired event time to reach the dialog before the caller looks at it.
        host_.Frames(1);
    }

    // Members are destroyed in reverse order, so the host and its channel go before the peer they
    // are connected to.
    TestPeer peer_;
    GameHost host_;
    int serial_ = 0;
};

TEST_F(UISetNamePanelTest, SendsTrimmedNamesOfTwoToSixCodeUnits) {
    struct Case {
        const char* typed;
        std::optional<std::string> sent;
    };
    // Length is counted in UTF-16 units after trimming: "   ab  " is seven typed but two counted,
    // and four letters plus an emoji make six. The last four entries are all between two and six
    // units long, so it is their characters that get them refused.
    const Case cases[] = {
        {"a", std::nullopt},
        {"ab", "ab"},
        {"abcdef", "abcdef"},
        {"abcdefg", std::nullopt},
        {"   ab  ", "ab"},
        {"\tab\n", "ab"},
        {" a b ", "a b"},
        // The ideographic space of Chinese input methods is white space too.
        {"\u3000ab\u3000", "ab"},
        {"\u4e00\u4e8c\u4e09\u56db\u4e94\u516d", "\u4e00\u4e8c\u4e09\u56db\u4e94\u516d"},
        {"\u4e00\u4e8c\u4e09\u56db\u4e94\u516d\u4e03", std::nullopt},
        // Outside the basic multilingual plane a character is two code units.
        {"\U0001F600", "\U0001F600"},
        {"abcd\U0001F600", "abcd\U0001F600"},
        {"abcde\U0001F600", std::nullopt},
        {"", std::nullopt},
        {"      ", std::nullopt},
        {"\u3000\u3000", std::nullopt},
        // Nothing invisible, controlling or undefined: the server refuses it too.
        {"\x1b[2J", std::nullopt},
        {"\u202e1toB", std::nullopt},
        {"Bot1\u200b", std::nullopt},
        {"ab\ue000", std::nullopt},
    };
    // The cases share one open dialog. An accepted name does not close it, because no server
    // answer arrives here, and a warning left by one case must be gone when the next name is
    // accepted.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TypeAndConfirm(c.typed);
        const std::vector<std::string> sent = SentNames();
        if (c.sent) {
            EXPECT_EQ(sent, std::vector<std::string>{*c.sent});
        } else {
            EXPECT_TRUE(sent.empty());
        }
        EXPECT_EQ(WarningShown(), !c.sent.has_value());
    }
}

TEST_F(UISetNamePanelTest, EveryConfirmClicksAndEveryAcceptedOneSends) {
    // Drops the sounds recorded during set-up, so that the count covers the three presses below.
    host_.Audio().ClearCalls();
    TypeAndConfirm("x");
    TypeAndConfirm("ab");
    // The same text again must still be sent; there is no check against the previous name.
    TypeAndConfirm("ab");
    EXPECT_EQ(SentNames(), (std::vector<std::string>{"ab", "ab"}));
    const auto& calls = host_.Audio().Calls();
    // The refused "x" clicks as well, hence three clicks for two sent names. The clip is matched
    // by its ending, whatever folder comes before it.
    const auto clicks = std::count_if(calls.begin(), calls.end(), [](const auto& call) {
        return call.kind == engine::NullAudioBackend::Call::Kind::Play &&
               call.clip.ends_with("ProjectRes/Sounds/click.wav");
    });
    EXPECT_EQ(clicks, 3);
}

TEST_F(UISetNamePanelTest, TheWarningGoesAtTheFirstChange) {
    TypeAndConfirm("a");
    ASSERT_TRUE(WarningShown());
    Panel()->nameField->SetValue("ab");
    EXPECT_FALSE(WarningShown());
    Panel()->nameField->SetValue("abc");
    EXPECT_FALSE(WarningShown());
}

TEST_F(UISetNamePanelTest, OnlyAPlainServerAcknowledgementClosesTheDialog) {
    ServerError(ptm::ErrorNameLen);
    ServerError(ptm::NameAlreadyExist);
    ASSERT_NE(Panel(), nullptr);
    // The warning belongs to the dialog's own check of the text; an error from the server does not
    // raise it.
    EXPECT_FALSE(WarningShown());
    ServerError(ptm::NoneError);
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_TRUE(GameEntry::UI().GetAllLoadedUIForms().empty());
    // Closed, it no longer listens.
    ServerError(ptm::NoneError);
}

TEST_F(UISetNamePanelTest, AReopenedDialogSendsOncePerConfirm) {
    GameEntry::UI().CloseUIForm(serial_);
    // The new serial number must be stored, as Panel looks the dialog up by it. If the first
    // dialog's handlers were still attached, the single confirm below could send the name twice.
    serial_ = GameEntry::UI().OpenUIForm(AssetUtility::GetUIFormAsset("UISetNamePanel"), "Dialog");
    host_.Frames(2);
    ASSERT_NE(Panel(), nullptr);
    TypeAndConfirm("ab");
    EXPECT_EQ(SentNames(), (std::vector<std::string>{"ab"}));
    ServerError(ptm::NoneError);
    EXPECT_EQ(Panel(), nullptr);
}

}  // namespace
