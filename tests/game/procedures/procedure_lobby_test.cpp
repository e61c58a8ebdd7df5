/*
 * Drives the lobby procedure with a chosen player name and made-up server replies. Without a name
 * the lobby waits with its name dialog open until a reply accepts one; with a name it moves on to
 * ProcedureGame. The name lives in the global PlayerData, so the Lobby helper sets it before the
 * procedure starts and clears it at the end. Replies go through the event service, and the tests
 * run frames before they look at the result.
 */
#include "game/procedures/procedure_lobby.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/procedure/procedure_manager.h"
#include "game/network/event_args.h"
#include "game/procedures/procedure_game.h"
#include "game/services/asset_utility.h"
#include "game/services/game_entry.h"
#include "game/services/player_data.h"
#include "game/ui/ui_group_helper.h"
#include "ptm/cmd.pb.h"
#include "ptm/game.pb.h"
#include "tests/game/services/game_host.h"

namespace {

// A headless game with the "Dialog" group that has entered the lobby with the player's name
// as given, and the game procedure to move on to.
class Lobby {
public:
    explicit Lobby(const std::string& name) {
        PlayerData::Instance().Propertys.Name = name;
        host.StartServices();
        host.Framework().UI().SetGroupHelperFactory([this](const std::string& group, int) {
            return std::make_unique<UIGroupHelper>(host.Scene(), group);
        });
        host.Framework().UI().AddUIGroup("Dialog", 9);
        framework::ProcedureManager& procedures = host.Framework().Procedures();
        procedures.AddProcedure(std::make_unique<ProcedureLobby>());
        // The lobby can only hand over to a procedure that is registered, so the game procedure is
        // added although it is not started here.
        procedures.AddProcedure(std::make_unique<ProcedureGame>());
        EXPECT_TRUE(procedures.StartProcedure<ProcedureLobby>());
    }
    ~Lobby() { PlayerData::Instance().Propertys.Name.clear(); }

    std::string Current() { return host.Framework().Procedures().CurrentProcedureName(); }
    // Counts forms instead of asking whether one exists, so a dialog opened twice is noticed.
    std::size_t DialogsOpen() {
        return GameEntry::UI().GetUIForms(AssetUtility::GetUIFormAsset("UISetNamePanel")).size();
    }
    // Carries a name even when err is a refusal, which lets the tests show that a refused name is
    // not taken over.
    void SetPlayerNameResp(ptm::ESrvErrCode err, const std::string& name = "Ada") {
        auto message = std::make_shared<ptm::SetPlayerNameResp>();
        message->set_err(err);
        message->set_playername(name);
        GameEntry::Event().Fire(nullptr, std::make_shared<EventArgs>(ptm::Cmd_SetPlayerNameResp,
                                                                     EventUserData(message)));
    }

    GameHost host;
};

TEST(ProcedureLobbyTest, OnlyTheExactPlaceholderOrNothingCountsAsNoName) {
    struct Case {
        const char* name;
        bool noName;
    };
    // The comparison is exact: a change of case or one trailing space turns the placeholder into a
    // real name.
    const Case cases[] = {{"nil", true},  {"", true},      {"Nil", false},
                          {"NIL", false}, {"nil ", false}, {"\u5c0f\u660e", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(ProcedureLobby::HasNoName(c.name), c.noName) << c.name;
    }
}

TEST(ProcedureLobbyTest, APlayerWithoutANameWaitsInTheDialog) {
    for (const char* name : {"nil", ""}) {
        SCOPED_TRACE(name);
        // A new game for each name, destroyed at the end of the pass, so the second name does not
        // meet the first one's dialog.
        Lobby lobby(name);
        lobby.host.Frames(5);
        EXPECT_EQ(lobby.DialogsOpen(), 1u);
        EXPECT_EQ(lobby.Current(), "ProcedureLobby");
    }
}

TEST(ProcedureLobbyTest, ANamedPlayerPassesThroughAtTheFirstUpdate) {
    // "Nil" differs from the placeholder only by case and must count as a name.
    Lobby lobby("Nil");
    lobby.host.Frames(1);
    EXPECT_EQ(lobby.Current(), "ProcedureGame");
    // A dialog requested before the change would finish loading in these frames and show up in the
    // counts.
    lobby.host.Frames(3);
    EXPECT_EQ(lobby.DialogsOpen(), 0u);
    EXPECT_TRUE(GameEntry::UI().GetAllLoadedUIForms().empty());
}

TEST(ProcedureLobbyTest, AnAcceptedNameLeavesAtTheNextUpdateAndClosesTheDialog) {
    Lobby lobby("nil");
    lobby.host.Frames(3);
    ASSERT_EQ(lobby.DialogsOpen(), 1u);
    lobby.SetPlayerNameResp(ptm::NoneError);
    // One frame is enough for the reply to be handled, the procedure to change and the dialog to
    // close.
    lobby.host.Frames(1);
    EXPECT_EQ(lobby.Current(), "ProcedureGame");
    EXPECT_EQ(lobby.DialogsOpen(), 0u);
    // The accepted name is the player's, whenever the server's sync of it is delivered.
    EXPECT_EQ(PlayerData::Instance().Propertys.Name, "Ada");
    // The lobby's subscription went with it.
    EXPECT_FALSE(GameEntry::Event().Check(ptm::Cmd_SetPlayerNameResp));
}

TEST(ProcedureLobbyTest, ARefusedNameKeepsTheLobbyWaiting) {
    Lobby lobby("nil");
    lobby.host.Frames(3);
    lobby.SetPlayerNameResp(ptm::ErrorNameLen);
    lobby.SetPlayerNameResp(ptm::NameAlreadyExist);
    // Both refusals are handled in these frames, so neither may close the dialog or store the
    // "Ada" they carry.
    lobby.host.Frames(3);
    EXPECT_EQ(lobby.Current(), "ProcedureLobby");
    EXPECT_EQ(PlayerData::Instance().Propertys.Name, "nil");
    EXPECT_EQ(lobby.DialogsOpen(), 1u);
    // The player may try again any number of times.
    lobby.SetPlayerNameResp(ptm::NoneError);
    // The acceptance works after two refusals, so the lobby must stay subscribed after a refused
    // reply.
    lobby.host.Frames(1);
    EXPECT_EQ(lobby.Current(), "ProcedureGame");
}

}  // namespace
