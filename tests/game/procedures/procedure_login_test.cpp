/*
 * Drives the login flow end to end on a headless GameHost against two scripted servers on
 * loopback, one for HTTP and one for the game connection. A run goes from the /srvstatus reply to
 * the /login reply, then to the "main" channel, where the session proof, the player's record and
 * the version check are exchanged. The main thread runs the frames while the peers block on their
 * own threads, so a test must keep ticking until the state it expects appears. The fixture lends
 * its settings and device identity to the services by address, and its tests share the message box
 * singleton, which is reset between runs. The last two tests need no host and check only text
 * helpers.
 */
#include "game/procedures/procedure_login.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/json_text.h"
#include "framework/app/device_identity.h"
#include "framework/procedure/procedure_manager.h"
#include "framework/ui/ui_form.h"
#include "game/network/packet_codec.h"
#include "game/procedures/procedure_game.h"
#include "game/procedures/procedure_lobby.h"
#include "game/services/build_settings.h"
#include "game/services/constant.h"
#include "game/services/player_data.h"
#include "game/ui/msg_box_manager.h"
#include "game/ui/ui_group_helper.h"
#include "game/ui/ui_msg_box.h"
#include "ptm/baseMsg.pb.h"
#include "ptm/cmd.pb.h"
#include "ptm/lobby.pb.h"
#include "tests/support/network/test_peer.h"
#include "tests/game/services/game_host.h"
#include "tests/game/world/properties/property_stream_builder.h"
#include "tests/support/log_capture.h"

namespace {

// The HTTP half of a scripted server: each reply is set by the test before the client asks.
class HttpPeer {
public:
    // Both handlers run on the server's own threads and read the reply fields without the lock, so
    // a test sets those fields before it calls Start. Only the recorded requests are guarded by
    // the mutex.
    HttpPeer() {
        server.Post("/srvstatus", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(statusBody, "application/json");
        });
        server.Post("/login", [this](const httplib::Request& request, httplib::Response& response) {
            {
                // The request is recorded before the delay and the reply, so a test can see that a
                // login was asked for even when its answer comes too late. The lock is dropped
                // before the sleep, which keeps Bodies from waiting for it.
                std::lock_guard lock(mutex);
                loginBodies.push_back(request.body);
                loginTypes.push_back(request.get_header_value("Content-Type"));
            }
            if (loginDelay.count() > 0) {
                std::this_thread::sleep_for(loginDelay);
            }
            response.status = loginStatus;
            response.set_content(loginBody, "application/json");
        });
        // Binding comes first and on this thread, so the port is known before the constructor
        // ends. Listening blocks until the server is stopped and therefore gets a thread of its
        // own.
        port = static_cast<std::uint16_t>(server.bind_to_any_port("127.0.0.1"));
        thread = std::thread([this] { server.listen_after_bind(); });
        // Waits for the accept loop, so that the first request is served and the destructor's stop
        // finds a running server to end.
        while (!server.is_running()) {
            std::this_thread::yield();
        }
    }
    ~HttpPeer() {
        server.stop();
        // The join must follow stop, which makes the listening call return. Destroying a
        // std::thread that is still joinable would end the program.
        thread.join();
    }
    // Returns a copy taken under the lock, so the caller can compare it while a handler adds
    // another body.
    std::vector<std::string> Bodies() {
        std::lock_guard lock(mutex);
        return loginBodies;
    }

    std::string statusBody = R"({"Status":0})";
    std::string loginBody = R"({"UID":77,"Token":"tok-1","Result":0})";
    int loginStatus = 200;
    std::chrono::milliseconds loginDelay{0};
    std::mutex mutex;
    std::vector<std::string> loginBodies;
    std::vector<std::string> loginTypes;
    httplib::Server server;
    std::uint16_t port = 0;
    std::thread thread;
};

// Each test gets a fresh host, both peers and the settings that point at them. Nothing runs until
// Start is called, which leaves a test free to change replies, ports or flags first.
class ProcedureLoginTest : public testing::Test {
protected:
    // device_ is built from the host's settings, so host_ has to be declared before it. The id
    // given here is the one expected as "User" in the login body.
    ProcedureLoginTest() : device_(host_.Framework().Settings(), std::string("dev-1")) {
        build_.remoteSrvAddr = "127.0.0.1";
        // Loopback too, but nothing listens there: a wrong choice fails at once.
        build_.localSrvAddr = "127.0.0.3";
        build_.loginPassword = "pw";
        build_.httpPort = http_.port;
        build_.gamePort = game_.Port();
        build_.loginTimeout = std::chrono::milliseconds(1000);  // not the shipped 5 s
        // The services keep pointers to members of this fixture. A later change to build_ is
        // therefore seen by the running procedure, which the backoff test uses to switch ports.
        host_.App().services().Provide(&build_);
        host_.App().services().Provide(&device_);
        root_ = &host_.Scene().CreateGameObject("GameEntry");
        root_->AddComponent<GameEntry>();
        MsgBoxManager::Instance().Reset();
    }
    ~ProcedureLoginTest() override {
        // Shutdown runs here, in the destructor body, because build_ and device_ are destroyed
        // before host_ and must not be in use by then. Some tests have shut the framework down
        // already, and GameHost does so again, so repeated calls have to be harmless.
        host_.Framework().Shutdown();
        MsgBoxManager::Instance().Reset();
    }

    // Can be called again after Shutdown, as the tests that loop over cases do. All three
    // procedures are added before the first one starts, since a successful login moves on through
    // them.
    void Start() {
        host_.Framework().Start(
            [this](framework::Framework& framework, framework::ProcedureManager& procedures) {
                root_->GetComponent<GameEntry>()->Setup(nullptr);
                framework.UI().SetGroupHelperFactory([this](const std::string& name, int) {
                    return std::make_unique<UIGroupHelper>(host_.Scene(), name);
                });
                framework.UI().AddUIGroup("Dialog", 9);
                procedures.AddProcedure(std::make_unique<ProcedureLogin>());
                procedures.AddProcedure(std::make_unique<ProcedureLobby>());
                procedures.AddProcedure(std::make_unique<ProcedureGame>());
                procedures.StartProcedure<ProcedureLogin>();
            });
    }

    // Runs frames until done holds; the peers answer on their own threads in real time.
    bool FramesUntil(const std::function<bool()>& done) {
        // Gives up after 4000 frames, which is at least 4 s of real time because of the 1 ms
        // sleep, and about 66 s of simulated time at 60 frames a second. The real time has to
        // outlast the slowest scripted reply, 1.7 s in the time-out case. The condition is tested
        // after a frame, so at least one frame always runs.
        for (int i = 0; i < 4000; ++i) {
            host_.Frames(1);
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Gives a name instead of a pointer so that a failed comparison can be read. With no current
    // procedure each cast yields null and the result is "other".
    std::string Procedure() {
        const framework::Procedure* current = host_.Framework().Procedures().CurrentProcedure();
        if (dynamic_cast<const ProcedureLogin*>(current) != nullptr)
            return "ProcedureLogin";
        if (dynamic_cast<const ProcedureLobby*>(current) != nullptr)
            return "ProcedureLobby";
        if (dynamic_cast<const ProcedureGame*>(current) != nullptr)
            return "ProcedureGame";
        return "other";
    }

    // Looks the form up afresh on each call, because the box may open or close between frames.
    // Null means that no form has the current id or that its logic is not a UIMsgBox.
    UIMsgBox* Box() {
        const framework::UIForm* form =
            host_.Framework().UI().GetUIForm(MsgBoxManager::Instance().CurMsgBox);
        return form != nullptr ? dynamic_cast<UIMsgBox*>(form->Logic()) : nullptr;
    }
    // An empty result stands for no box as well as for a box with empty content; tests that must
    // tell them apart ask Box.
    std::string BoxText() {
        UIMsgBox* box = Box();
        return box != nullptr ? box->Param().Content : std::string();
    }

    // Connects the game peer and answers the session proof with the player's record.
    ptm::ClientVertifyReq AcceptAndVerify(const std::string& name) {
        // Accept and ReadFrame block, so this has to run on a peer thread while the main thread
        // ticks the client that will connect and write.
        game_.Accept();
        const TestPeer::Frame frame = TestPeer::Split(game_.ReadFrame());
        ptm::ClientVertifyReq proof;
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns one.
        EXPECT_EQ(frame.id, ptm::Cmd_ClientVertifyReq);
        proof.ParseFromString(frame.body);
        game_.Send(ptm::Cmd_ClientVertifySucceedRet, ptm::ClientVertifySucceedRet());
        StreamBuilder stream;
        stream.Entry("Name", "string").Str(name).Entry("Speed", "float32").F32(4.5f);
        ptm::MRolePropsSyncClient data;
        data.set_entityid(501);
        data.set_entitydbid(9001);
        // The count has to match the entries written to the stream above, here Name and Speed.
        data.set_num(2);
        data.set_data(std::string(stream.bytes.begin(), stream.bytes.end()));
        game_.Send(ptm::Cmd_MRolePropsSyncClient, data);
        return proof;
    }

    // Reads frames until one with this id, skipping heartbeats; its body.
    std::string ReadUntil(int id) {
        // Drops every frame with another id, not only heartbeats, so calls must follow the order
        // in which the client sends: the version request first, then a heartbeat.
        for (;;) {
            const TestPeer::Frame frame = TestPeer::Split(game_.ReadFrame());
            if (frame.id == id) {
                return frame.body;
            }
        }
    }

    // Declared first, so it is built before the host and destroyed after it, and covers the log of
    // both.
    LogCapture log_;
    GameHost host_;
    HttpPeer http_;
    TestPeer game_;
    BuildSettings build_;
    framework::DeviceIdentity device_;
    // Not owned here: the object belongs to the host's scene. It is used again after a Shutdown by
    // the tests that start several times.
    engine::GameObject* root_ = nullptr;
};

TEST_F(ProcedureLoginTest, HappyPathReachesTheLobbyWithTheSessionAndAHeartbeat) {
    Start();
    const framework::NetworkChannel* channel = nullptr;
    // The "main" channel appears only once the login reply has been handled, so after this wait
    // the recorded HTTP requests can be checked.
    ASSERT_TRUE(FramesUntil([&] {
        channel = host_.Framework().Network().GetNetworkChannel("main");
        return channel != nullptr;
    }));
    // 0.05 s is three frames at 60 frames a second, so the peer soon has a heartbeat to read.
    host_.Framework().Network().GetNetworkChannel("main")->SetHeartBeatInterval(0.05f);
    // IsLocalModel is absent: the remote address serves both HTTP and the game.
    EXPECT_EQ(dynamic_cast<const ProcedureLogin*>(host_.Framework().Procedures().CurrentProcedure())
                  ->SrvAddr(),
              "127.0.0.1");
    // Compared as exact text, including the space after the comma, and as a list of one: the login
    // must have been posted once.
    EXPECT_EQ(http_.Bodies(), std::vector<std::string>{R"({"User":"dev-1", "Password":"pw"})"});
    EXPECT_EQ(http_.loginTypes, std::vector<std::string>{"application/json"});

    // The peer speaks in the order the client expects: proof, success and record, then version
    // request and reply. Its blocking reads need the frames run by the main thread below.
    std::thread peer([&] {
        const ptm::ClientVertifyReq proof = AcceptAndVerify("Ada");
        EXPECT_EQ(proof.token(), "tok-1");
        EXPECT_EQ(proof.uid(), 77u);
        EXPECT_EQ(proof.source(), 0u);
        ptm::CheckGameVersionReq check;
        check.ParseFromString(ReadUntil(ptm::Cmd_CheckGameVersionReq));
        EXPECT_EQ(check.version(), "VRK.1.0");
        game_.Send(ptm::Cmd_CheckGameVersionResp, ptm::CheckGameVersionResp());
        ReadUntil(ptm::Cmd_HeartBeat);
    });
    const bool reached = FramesUntil([&] { return Procedure() == "ProcedureGame"; });
    // Joined before the ASSERT, which returns from the test on failure; leaving with a joinable
    // thread would end the whole program.
    peer.join();
    ASSERT_TRUE(reached) << Procedure();
    const PlayerData& player = PlayerData::Instance();
    EXPECT_EQ(player.EntityId, 501u);
    EXPECT_EQ(player.EntityDBID, 9001u);
    EXPECT_EQ(player.Propertys.Name, "Ada");
    EXPECT_FLOAT_EQ(player.Propertys.Speed, 4.5f);
    EXPECT_EQ(player.Login.UID, 77u);
    EXPECT_EQ(player.Login.Token, "tok-1");
    // The reply had no LobbyAddr, and the game connection did not need it.
    EXPECT_EQ(player.Login.LobbyAddr, "");
}

// The address is read straight after Start with no frame in between, so it has to be chosen as the
// procedure starts. That is why the flag is set first and why each case shuts down before the
// next.
TEST_F(ProcedureLoginTest, IsLocalModelPicksTheLocalAddress) {
    const struct {
        bool isLocal;
        const char* address;
    } cases[] = {{false, "127.0.0.1"}, {true, "127.0.0.3"}};
    for (const auto& c : cases) {
        root_->GetComponent<GameEntry>()->IsLocalServer = c.isLocal;
        Start();
        const auto* current =
            dynamic_cast<const ProcedureLogin*>(host_.Framework().Procedures().CurrentProcedure());
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->SrvAddr(), c.address) << c.isLocal;
        host_.Framework().Shutdown();
    }
}

TEST_F(ProcedureLoginTest, StatusRepliesThatStopTheLogin) {
    const struct {
        const char* body;
        const char* boxText;
        // Parts of log entries that must all be found; empty when the reply is valid and only the
        // box tells the player about it.
        std::vector<std::string> errors;
    } cases[] = {
        {R"({"Status":1,"Content":"维护中"})", "维护中", {}},
        {"null", "", {"error 请求服务器状态错误"}},
        {"not json", "", {"error SrvStatusCallback", "error the reply is not JSON"}},
        {R"({"Status":"open"})",
         "",
         {"error SrvStatusCallback", "error \"Status\" has the wrong type"}},
    };
    for (const auto& c : cases) {
        // A capture for each case, so that an error logged by an earlier case cannot satisfy this
        // one.
        LogCapture log;
        http_.statusBody = c.body;
        Start();
        // The result is ignored on purpose: the checks below repeat the condition with the failing
        // body in the message. A case with a box text waits for the box, the others wait until
        // every expected error is logged.
        FramesUntil([&] {
            if (*c.boxText != '\0') {
                return BoxText() == c.boxText;
            }
            for (const std::string& error : c.errors) {
                if (!log.Contains(error)) {
                    return false;
                }
            }
            return true;
        });
        // Another 30 frames, half a simulated second, so that a login wrongly sent after the
        // refusal has a chance to show up.
        host_.Frames(30);
        EXPECT_EQ(BoxText(), c.boxText) << c.body;
        for (const std::string& error : c.errors) {
            EXPECT_TRUE(log.Contains(error)) << c.body << ": " << error;
        }
        // The recorded bodies are not cleared between cases, so this also holds for the cases
        // before.
        EXPECT_TRUE(http_.Bodies().empty()) << c.body;
        EXPECT_EQ(Procedure(), "ProcedureLogin");
        if (Box() != nullptr) {
            // The closed-server box has no OK action: pressing it does not restart.
            Box()->okBtn->Press();
            host_.Frames(2);
            EXPECT_EQ(host_.Framework().RestartCount(), 0);
        }
        host_.Framework().Shutdown();
        // Forgets the box of this run; otherwise its id could still be current when the next case
        // looks for one.
        MsgBoxManager::Instance().Reset();
    }
}

// Three ways for /login to fail must end alike: the same text, no game channel and an OK button
// that restarts the framework.
TEST_F(ProcedureLoginTest, FailedLoginShowsTheTimeoutBoxWhoseOkRestarts) {
    const struct {
        const char* name;
        int status;
        const char* body;
        std::chrono::milliseconds delay;
    } cases[] = {
        {"HTTP error", 500, "{}", std::chrono::milliseconds(0)},
        {"unparsable reply", 200, "<html>", std::chrono::milliseconds(0)},
        {"time-out", 200, "{}", build_.loginTimeout + std::chrono::milliseconds(700)},
    };
    for (const auto& c : cases) {
        http_.loginStatus = c.status;
        http_.loginBody = c.body;
        // In the time-out case the reply is held for 1000 + 700 = 1700 ms, well past the client's
        // limit of 1000 ms, so the box has to come from the limit and not from the reply.
        http_.loginDelay = c.delay;
        Start();
        ASSERT_TRUE(FramesUntil([&] { return Box() != nullptr; })) << c.name;
        EXPECT_EQ(BoxText(), ProcedureLogin::LoginFailedText) << c.name;
        EXPECT_EQ(host_.Framework().Network().GetNetworkChannel("main"), nullptr) << c.name;
        // The host is kept for all cases and its restart count goes on growing, so the press is
        // measured against the count just before it.
        const int restarts = host_.Framework().RestartCount();
        Box()->okBtn->Press();
        host_.Frames(2);
        EXPECT_EQ(host_.Framework().RestartCount(), restarts + 1) << c.name;
        host_.Framework().Shutdown();
        MsgBoxManager::Instance().Reset();
    }
}

TEST_F(ProcedureLoginTest, AnOutdatedClientSeesTheNewVersionBox) {
    Start();
    ASSERT_TRUE(FramesUntil(
        [&] { return host_.Framework().Network().GetNetworkChannel("main") != nullptr; }));
    std::thread peer([&] {
        AcceptAndVerify("Ada");
        ReadUntil(ptm::Cmd_CheckGameVersionReq);
        ptm::CheckGameVersionResp outdated;
        // The connection and the proof succeed as usual; only this error code differs from the
        // happy path, so it alone must keep the client out of the lobby.
        outdated.set_errcode(ptm::LowVerClient);
        outdated.set_androiddownloadurl("\"https://example.org/get\"");
        game_.Send(ptm::Cmd_CheckGameVersionResp, outdated);
    });
    const bool shown = FramesUntil([&] { return Box() != nullptr; });
    // As in the happy path, the thread is joined before an ASSERT can leave the test.
    peer.join();
    ASSERT_TRUE(shown);
    EXPECT_EQ(BoxText(), ProcedureLogin::NewVersionText);
    // Ten frames more show that the procedure stays where it is behind the box and does not go on
    // a little later.
    host_.Frames(10);
    EXPECT_EQ(Procedure(), "ProcedureLogin");
}

TEST_F(ProcedureLoginTest, UnreachableServerIsAskedAgainWithBackoffUntilItAnswers) {
    // A port that nothing listens on: each status request is refused at once.
    const std::uint16_t answering = build_.httpPort;
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, which lets the system pick a free one.
        // getsockname reads it back, and closing the socket without listening leaves a port that
        // refuses connections.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(fd);
        build_.httpPort = ntohs(address.sin_port);
    }
    LogCapture log;
    Start();
    // Matches the start and the end of a warning and leaves the reason in between open, since that
    // text depends on how the connection failed.
    const auto retrying = [&](int seconds) {
        const std::string tail = "; retrying in " + std::to_string(seconds) + " s";
        for (const std::string& line : log.Lines()) {
            if (line.starts_with("warning SrvStatusCallback: ") && line.ends_with(tail))
                return true;
        }
        return false;
    };
    int frames = 0;
    // The comma operator counts the frame and then returns the search result. The waits double, so
    // the notice of 4 s comes with the third failure, after those of 1 s and 2 s.
    ASSERT_TRUE(FramesUntil([&] { return ++frames, retrying(4); }));
    EXPECT_TRUE(retrying(1));
    EXPECT_TRUE(retrying(2));
    EXPECT_FALSE(retrying(8));
    // The third request went out only after 1 + 2 s of waiting at 60 frames a second.
    EXPECT_GE(frames, 180);

    // The procedure is in its 4 s wait now, about 240 frames. The next request reads the port from
    // build_ again and reaches the HTTP peer.
    build_.httpPort = answering;
    // A login body proves that the status request was answered, because the login is sent only
    // after a good status.
    ASSERT_TRUE(FramesUntil([&] { return !http_.Bodies().empty(); }));
    // No one accepts on the game peer in this test, so the flow cannot get past the login. The
    // empty box text shows that the failed attempts did not raise a message either.
    EXPECT_EQ(Procedure(), "ProcedureLogin");
    EXPECT_EQ(BoxText(), "");
}

TEST(ProcedureLoginText, DownloadAddressLosesItsQuotes) {
    const struct {
        const char* given;
        const char* cleaned;
    } cases[] = {
        {"\"https://example.org/get\"", "https://example.org/get"},
        {"  http://a/b  ", "http://a/b"},
        {"http://a/\"x\"/b", "http://a/ x /b"},
        {"\"\"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProcedureLogin::CleanDownloadUrl(c.given), c.cleaned) << c.given;
    }
}

TEST(ProcedureLoginText, LoginBodyIsFixedTextThatNoValueCanBreak) {
    EXPECT_EQ(ProcedureLogin::LoginBody("abc-123", "Bg7kQ2mX9pLd"),
              R"({"User":"abc-123", "Password":"Bg7kQ2mX9pLd"})");
    // Pasted in unescaped, this value would close the "User" string early and add a second
    // "Password". "User" would then parse as x, so comparing it with the whole value shows that
    // the quotes were escaped.
    const std::string hostile = R"(x", "Password":"stolen)";
    const auto parsed = engine::ParseJson(ProcedureLogin::LoginBody(hostile, "pw"));
    EXPECT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed["User"], hostile);
    EXPECT_EQ(parsed["Password"], "pw");
}

}  // namespace
