/*
 * Checks what happens to a pawn whose connection has closed, on a clock the tests move themselves.
 * A test enters with one connection, ends it with Cut, lets time pass and comes back through Prove
 * or Resume, which make a new Client with its own link. While away, the pawn stays in the world
 * for up to 30 seconds, is passed over by hats, touches and blasts, and keeps its cooldown
 * running. Coming back in time gives the same entity to the new connection, and a verification
 * that comes too late or has a wrong token closes it.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "tests/server/gameplay_fixture.h"
#include "tests/support/case_table.h"

namespace {

using namespace gameplay_fixture;
using std::chrono::milliseconds;

// Pawns whose connections closed, on the world's own clock: what they are spared during the
// grace period and what comes back with them.
class GraceTest : public GameplayTest {
protected:
    // A new connection that proves (uid, token); the world's replies stay in its link.
    Client& Prove(std::uint64_t uid, const std::string& token) {
        // The reference is returned and the world writes replies to this link later, so the client
        // has to stay at its address in clients_.
        Client& c = clients_.emplace_back();
        c.session = world_->Connect(c.link);
        SendProof(*world_, c.session, uid, token, now_);
        return c;
    }

    // The device logs in again over a new connection and verifies; the replies are kept in
    // the client's entered.
    Client& Resume(const std::string& device) {
        const auto login = world_->Login(device, now_);
        EXPECT_TRUE(login);
        Client& c = Prove(login->UID, login->Token);
        c.entered = c.link.Take();
        // At least the verification result, which comes first, and the pawn's own properties.
        EXPECT_GE(c.entered.size(), 2u);
        // The expectation above does not stop the test, so this guards the access to the first
        // reply.
        if (!c.entered.empty()) {
            EXPECT_EQ(c.entered[0].As<ptm::ClientVertifySucceedRet>().type(), 1u);
            // For a resumed pawn this is the id it had before the cut.
            c.entity = c.entered[0].As<ptm::ClientVertifySucceedRet>().sourceid();
        }
        return c;
    }

    // Starts the grace period at now_. The Client object and its old link remain, but a return
    // gets a new one.
    void Cut(Client& c) { world_->Disconnect(c.session, now_); }

    // Uses the first such message and gives an empty map if there is none, in which case a
    // caller's at() throws.
    static std::map<std::string, std::string> OwnProperties(const std::vector<Received>& in) {
        for (const Received& r : in) {
            if (r.id == ptm::Cmd_MRolePropsSyncClient) {
                const auto& msg = r.As<ptm::MRolePropsSyncClient>();
                return ReadPawnProperties(msg.num(), msg.data());
            }
        }
        return {};
    }
};

struct TokenCase {
    const char* label;
    // From the cut to the new verification.
    milliseconds after;
    // Otherwise one that differs in its last digit.
    bool rightToken;
    // Whether the new connection gets the pawn back; otherwise it is closed.
    bool resumed;
};

using GraceToken = CaseTable<GraceTest, TokenCase>;

TEST_P(GraceToken, TheTokenOutlivesItsConnectionByTheGracePeriodOnly) {
    const TokenCase& c = GetParam();
    const auto login = world_->Login("device-a", now_);
    ASSERT_TRUE(login);
    Client& first = Prove(login->UID, login->Token);
    Send(first, ptm::Cmd_EnterCellReq, ptm::EnterCellReq());
    first.link.Take();
    Cut(first);
    Advance(c.after);
    std::string token = login->Token;
    if (!c.rightToken) {
        // Changes the last character to a different one whatever it was, so the token keeps its
        // length but cannot match.
        token.back() = token.back() == '0' ? '1' : '0';
    }
    Client& again = Prove(login->UID, token);
    const std::vector<Received> replies = again.link.Take();
    if (c.resumed) {
        ASSERT_FALSE(replies.empty());
        EXPECT_EQ(replies[0].As<ptm::ClientVertifySucceedRet>().type(), 1u);
        // The pawn was taken over, not joined by a second one.
        EXPECT_EQ(world_->PlayerCount(), 1u);
    } else {
        EXPECT_TRUE(replies.empty());
        EXPECT_EQ(again.link.closed, "verification refused for UID " + std::to_string(login->UID));
        // A wrong token leaves the pawn waiting for the right one.
        EXPECT_EQ(world_->PlayerCount(), c.rightToken ? 0u : 1u);
    }
}

// The limit itself is outside: 29999 ms after the cut still resumes, and 30000 ms does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, GraceToken,
    testing::Values(TokenCase{"just_within_the_grace", milliseconds(29999), true, true},
                    TokenCase{"a_wrong_token_within_the_grace", milliseconds(1000), false, false},
                    TokenCase{"at_the_end_of_the_grace", milliseconds(30000), true, false},
                    TokenCase{"long_after", milliseconds(600000), true, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(GraceTest, ALiveSessionKeepsItsTokenPastTheLoginLifetimeForTheNewestConnection) {
    const auto login = world_->Login("device-a", now_);
    ASSERT_TRUE(login);
    Client& first = Prove(login->UID, login->Token);
    first.link.Take();
    // Longer than both the grace period and the login's lifetime. The first connection is still
    // open, and that keeps the token good.
    Advance(std::chrono::minutes(11));
    Client& newer = Prove(login->UID, login->Token);
    const std::vector<Received> replies = newer.link.Take();
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].As<ptm::ClientVertifySucceedRet>().type(), 1u);
    EXPECT_EQ(first.link.closed, "replaced by a newer connection");
    // The old connection's close leaves the pawn with the newer one.
    Cut(first);
    // Any request with an answer would do; it shows that the newer connection still works after
    // the old one was cut.
    Send(newer, ptm::Cmd_RankBoardReq, ptm::RankBoardReq());
    EXPECT_EQ(CountOf(newer.link.Take(), ptm::Cmd_RankBoardResp), 1);
    EXPECT_TRUE(newer.link.closed.empty());
}

TEST_F(GraceTest, HatsAndTouchesPassAnAwayPawnBy) {
    EnterTwo();
    SetRole(*a_, 3);
    Cut(*b_);
    a_->link.Take();
    UseSkill(*a_, 0);
    std::vector<Received> toA = a_->link.Take();
    ASSERT_EQ(SkillAnswers(toA).size(), 1u);
    // The skill is used and answered, but with no target: 0 instead of B's id.
    EXPECT_EQ(SkillAnswers(toA)[0].targetentityid(), 0u);
    EXPECT_TRUE(PawnStates(toA, b_->entity).empty());

    // Back, it is the hat's target; frozen and gone again, it cannot be touched.
    Advance(std::chrono::seconds(15));
    // The 15 seconds end A's cooldown and are still within B's 30 seconds of grace.
    Client& back = Resume("device-b");
    a_->link.Take();
    UseSkill(*a_, 0);
    EXPECT_EQ(PawnStates(a_->link.Take(), back.entity), std::vector<std::uint32_t>{1});
    Cut(back);
    Request<ptm::TouchShieldReq>(*a_, ptm::Cmd_TouchShieldReq,
                                 &ptm::TouchShieldReq::set_targetentityid, back.entity);
    EXPECT_TRUE(PawnStates(a_->link.Take(), back.entity).empty());
}

TEST_F(GraceTest, ABlastPassesAnAwayPawnBy) {
    EnterTwo();
    // B stands in the +x arm of this bomb and would be frozen if it were connected.
    Walk(*a_, 3.5f, 2.5f);  // beside B at (4, 2)
    ASSERT_TRUE(Drop(*a_));
    Walk(*a_, 3.5f, 4.5f);
    Cut(*b_);
    a_->link.Take();
    Advance(std::chrono::milliseconds(2500));
    EXPECT_TRUE(PawnStates(a_->link.Take(), b_->entity).empty());
    // No update reached A, and B's own State after its return confirms that it was not frozen.
    EXPECT_EQ(OwnProperties(Resume("device-b").entered).at("State"), "0");
}

TEST_F(GraceTest, TheSkillCooldownRunsOnThroughTheGracePeriod) {
    EnterTwo();
    SetRole(*a_, 2);
    UseSkill(*a_, 0);
    ASSERT_EQ(SkillAnswers(a_->link.Take()).size(), 1u);
    Cut(*a_);
    Advance(std::chrono::seconds(5));
    Client& back = Resume("device-a");
    // An answer later in this test also shows that role 2 came back with the pawn, since role 1
    // has no skill.
    UseSkill(back, 0);
    EXPECT_TRUE(SkillAnswers(back.link.Take()).empty());
    // 15 seconds since the first use, 5 of them spent away. Had the wait stopped during the
    // absence, 5 seconds would be left and the use refused.
    Advance(std::chrono::seconds(10));
    UseSkill(back, 0);
    EXPECT_EQ(SkillAnswers(back.link.Take()).size(), 1u);
}

TEST_F(GraceTest, OthersSeeAnAwayPawnDimmedInItsEnterRecord) {
    EnterTwo();
    Cut(*b_);
    // Enters after the cut, so it learns of B's absence from the enter record and not from an
    // update.
    Client& c = Enter("device-c");
    bool found = false;
    for (const ptm::EnterAOI& pawn : Entered(c.entered, "Player")) {
        if (pawn.entityid() == b_->entity) {
            found = true;
            EXPECT_EQ(ReadPawnProperties(pawn.propnum(), pawn.properties()).at("BuffState"), "1");
        }
    }
    // Without this, the test would pass if B's record were missing altogether.
    EXPECT_TRUE(found);
}

TEST_F(GraceTest, AResumeBeforeEnteringSendsNoViewAndTheEnterRequestEntersAsUsual) {
    EnterTwo();
    // Verified, but not yet entered, so the pawn is not in anyone's view.
    Client& lobby = Verify("device-c");
    Cut(lobby);
    const auto login = world_->Login("device-c", now_);
    ASSERT_TRUE(login);
    Client& back = Prove(login->UID, login->Token);
    const std::vector<Received> replies = back.link.Take();
    // Exactly the result and the own properties; a third message would be a view sent too early.
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].As<ptm::ClientVertifySucceedRet>().sourceid(), lobby.entity);
    EXPECT_EQ(replies[1].id, ptm::Cmd_MRolePropsSyncClient);
    a_->link.Take();
    Send(back, ptm::Cmd_EnterCellReq, ptm::EnterCellReq());
    EXPECT_EQ(back.link.Take()[0].id, ptm::Cmd_EnterCellOk);
    // A sees the pawn enter only now and once, under the id it had before the cut.
    EXPECT_EQ(AoiOf(a_->link.Take()),
              (std::vector<std::pair<bool, std::uint64_t>>{{true, lobby.entity}}));
}

TEST_F(GraceTest, AfterAResumeOneEnterRequestGetsTheViewAgainAndASecondCloses) {
    EnterTwo();
    Cut(*b_);
    Client& back = Resume("device-b");
    // The first round is the one repeat allowed after a resume; the second counts as entering
    // twice and closes the connection.
    for (int i = 0; i < 2; ++i) {
        Send(back, ptm::Cmd_EnterCellReq, ptm::EnterCellReq());
        const std::vector<Received> replies = back.link.Take();
        if (i == 0) {
            ASSERT_FALSE(replies.empty());
            EXPECT_EQ(replies[0].As<ptm::EnterCellOk>().entityid(), b_->entity);
            EXPECT_FLOAT_EQ(replies[0].As<ptm::EnterCellOk>().pos().x(), b_->x);
            // The view lists A but not the client's own pawn.
            EXPECT_EQ(Entered(replies, "Player").size(), 1u);
            EXPECT_TRUE(back.link.closed.empty());
        } else {
            EXPECT_EQ(back.link.closed, "entered the world twice");
        }
    }
}

}  // namespace
