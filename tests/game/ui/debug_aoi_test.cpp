/*
 * Runs the AOI debug overlay in a headless game and checks what it draws, logs and sends. Answers
 * enter through Receive, which fires an event and runs frames, and the resulting rectangles are
 * read back as children of debugRoot. Key presses come from a scripted source, and the requests
 * they cause are counted from warnings in the captured log. A derived fixture turns devMode off
 * and expects the overlay to stay inert.
 */
#include "game/ui/debug_aoi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input_system.h"
#include "engine/input/scripted_input_source.h"
#include "engine/render/mesh_renderer.h"
#include "game/network/event_args.h"
#include "game/services/build_settings.h"
#include "game/services/game_entry.h"
#include "ptm/cmd.pb.h"
#include "tests/game/services/game_host.h"
#include "tests/game/ui/alert_list.h"
#include "tests/support/log_capture.h"

namespace {

// Builds an answer from the world's size, the grid's counts and the side of a cell, which travels
// in the aoidist field.
std::shared_ptr<ptm::DebugAOIResp> Answer(float width, float height, int columns, int rows,
                                          float side) {
    auto answer = std::make_shared<ptm::DebugAOIResp>();
    answer->set_width(width);
    answer->set_hegith(height);
    answer->set_gridwidthnum(columns);
    answer->set_gridheightnum(rows);
    answer->set_aoidist(side);
    return answer;
}

// The overlay in a headless game with no channel, so that each request shows as a "dropped"
// warning; keys come from a script.
class DebugAOITest : public testing::Test {
protected:
    explicit DebugAOITest(bool dev = true) {
        build.devMode = dev;
        // Provided before the services start and before the overlay is created, so devMode already
        // has its value when either looks for it.
        host.App().services().Provide(&build);
        host.StartServices();
        // The alert list made next needs this group.
        GameEntry::Sound().AddSoundGroup("UI", 5);
        alerts = &MakeAlertList(host.Scene());
        input.AddSource(keys);
        aoi = &host.Scene().CreateGameObject("DebugAOI").AddComponent<DebugAOI>();
        host.Frames(1);
    }
    // Before the host's events go, as the game scene goes before them.
    ~DebugAOITest() override {
        input.RemoveSource(keys);
        host.Scene().DestroyImmediate(aoi->GetGameObject());
    }

    void Receive(std::shared_ptr<ptm::DebugAOIResp> answer) {
        GameEntry::Event().Fire(
            nullptr, std::make_shared<EventArgs>(ptm::Cmd_DebugAOIResp, EventUserData(answer)));
        // Two frames are enough for the answer to be handled and for the rectangles it replaces to
        // leave debugRoot.
        host.Frames(2);
    }
    // The drawn rectangles, in drawing order.
    std::vector<engine::GameObject*> Rects() const {
        std::vector<engine::GameObject*> rects;
        for (engine::Transform* child : aoi->debugRoot->Children()) {
            // An object marked for destruction can still hang under its parent, so it is left out
            // here.
            if (!child->GetGameObject().IsDestroying()) {
                rects.push_back(&child->GetGameObject());
            }
        }
        return rects;
    }
    // Compares whole lines and counts from the start of the test, so a second request of the same
    // kind gives 2, not 1.
    int Sent(const std::string& request) const {
        const auto lines = log.Lines();
        return static_cast<int>(
            std::count(lines.begin(), lines.end(),
                       "warning ClientAPI: no channel \"main\"; " + request + " dropped"));
    }

    // Declared ahead of the host, so it records from before the game starts and outlives it.
    LogCapture log;
    // The host's services are given its address, so it is declared before the host and outlives
    // it.
    BuildSettings build;
    GameHost host;
    engine::ScriptedInputSource keys;
    engine::InputSystem input{host.App()};
    DebugAOI* aoi = nullptr;
    UIRedAlert* alerts = nullptr;
};

// Sends the centre and one corner of the unit quad through the world matrix, which tests position,
// rotation and scale together. The y of centre is not used: the height is compared with
// GroundLift.
void ExpectRect(const engine::GameObject& rect, const engine::Vector3& centre, float width,
                float height, const engine::Color& color) {
    const engine::Matrix4 world = rect.GetTransform().LocalToWorldMatrix();
    const engine::Vector3 middle(world * engine::Vector4(0.0f, 0.0f, 0.0f, 1.0f));
    // The unit square's corner (0.5, 0.5) lands half a width right and half a height along z.
    const engine::Vector3 corner(world * engine::Vector4(0.5f, 0.5f, 0.0f, 1.0f));
    EXPECT_NEAR(middle.x, centre.x, 1e-3f);
    EXPECT_NEAR(middle.y, DebugAOI::GroundLift, 1e-4f);
    EXPECT_NEAR(middle.z, centre.z, 1e-3f);
    // The absolute value accepts a quad turned either way, as only its extent matters.
    EXPECT_NEAR(std::abs(corner.x - middle.x), width * 0.5f, 1e-3f);
    EXPECT_NEAR(corner.y, DebugAOI::GroundLift, 1e-4f) << "flat on the ground";
    EXPECT_NEAR(std::abs(corner.z - middle.z), height * 0.5f, 1e-3f);
    const auto* renderer = rect.GetComponent<engine::MeshRenderer>();
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->mesh, engine::PrimitiveMesh::Quad);
    EXPECT_EQ(renderer->color, color);
    EXPECT_TRUE(rect.ActiveInHierarchy());
}

TEST_F(DebugAOITest, TheWorldThenEveryCellLieOnTheGroundWithGapsBetweenCells) {
    ASSERT_TRUE(aoi->debugRoot);
    EXPECT_EQ(aoi->debugRoot->GetGameObject().Name(), "DebugRoot");
    ASSERT_TRUE(aoi->rangeTemplate);
    EXPECT_EQ(aoi->rangeTemplate->Name(), "AOIRange");
    EXPECT_FALSE(aoi->rangeTemplate->ActiveSelf()) << "only its clones are drawn";

    Receive(Answer(200.0f, 150.0f, 4, 3, 50.0f));
    const std::vector<engine::GameObject*> rects = Rects();
    // One rectangle for the world and 4 x 3 = 12 for the cells.
    ASSERT_EQ(rects.size(), 13u);
    // The world starts at the origin, so its centre is half its size: (100, 75).
    ExpectRect(*rects[0], {100.0f, 0.0f, 75.0f}, 200.0f, 150.0f, DebugAOI::Yellow);
    EXPECT_FLOAT_EQ(DebugAOI::Yellow.g, 235.0f / 255.0f);
    EXPECT_FLOAT_EQ(DebugAOI::Yellow.a, 0.2f);
    // A cell is drawn 0.1 smaller than its side of 50, which leaves the gap. Its near corner stays
    // on the grid, so the first centre is 49.9 / 2 = 24.95 and the next column's is 50 + 24.95 =
    // 74.95.
    ExpectRect(*rects[1], {24.95f, 0.0f, 24.95f}, 49.9f, 49.9f, DebugAOI::Green);
    // Row by row: the second cell is the next column, the fifth starts the next row.
    ExpectRect(*rects[2], {74.95f, 0.0f, 24.95f}, 49.9f, 49.9f, DebugAOI::Green);
    ExpectRect(*rects[5], {24.95f, 0.0f, 74.95f}, 49.9f, 49.9f, DebugAOI::Green);
    // The last cell is column 3, row 2: x = 3 * 50 + 24.95 and z = 2 * 50 + 24.95.
    ExpectRect(*rects[12], {174.95f, 0.0f, 124.95f}, 49.9f, 49.9f, DebugAOI::Green);
    EXPECT_TRUE(log.Contains("info DebugAOI: world 200 x 150, 4 x 3 cells of 50"));
    // The alert carries the same message as the log, without the level in front.
    EXPECT_EQ(AlertTexts(*alerts, false),
              std::vector<std::string>{"DebugAOI: world 200 x 150, 4 x 3 cells of 50"});
}

TEST_F(DebugAOITest, EachAnswerReplacesTheDrawingBeforeIt) {
    Receive(Answer(200.0f, 150.0f, 4, 3, 50.0f));
    Receive(Answer(20.0f, 10.0f, 2, 1, 10.0f));
    const std::vector<engine::GameObject*> rects = Rects();
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(aoi->debugRoot->ChildCount(), 3) << "the first answer's rectangles are gone";
    ExpectRect(*rects[0], {10.0f, 0.0f, 5.0f}, 20.0f, 10.0f, DebugAOI::Yellow);
    // Column 1 with a side of 10: 10 + 9.9 / 2 = 14.95.
    ExpectRect(*rects[2], {14.95f, 0.0f, 4.95f}, 9.9f, 9.9f, DebugAOI::Green);
}

// What a server answers is outside input: nothing it sends draws without bound or NaN shapes.
TEST_F(DebugAOITest, AnswersThatCannotBeDrawnAreRefusedWithAnErrorLine) {
    struct Case {
        const char* name;
        std::shared_ptr<ptm::DebugAOIResp> answer;
        // How many rectangles are left: 1 when only the world is drawn, 0 when nothing is.
        std::size_t rects;
        // The expected error line, or null when the case is not checked for one.
        const char* line;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Two negative counts multiply to a positive 16, so the product alone cannot tell that there
    // are no cells. The large grid has 10,000,000,000 cells, more than a 32-bit int holds.
    const std::vector<Case> cases = {
        {"no cells", Answer(64.0f, 64.0f, 0, 5, 16.0f), 1, nullptr},
        {"negative counts", Answer(64.0f, 64.0f, -4, -4, 16.0f), 1, nullptr},
        {"too many cells", Answer(64.0f, 64.0f, 100000, 100000, 16.0f), 1,
         "error DebugAOI: a grid of 100000 x 100000 cells is more than 4096 to draw; only the "
         "world is drawn"},
        {"not a number", Answer(64.0f, nan, 4, 4, 16.0f), 0,
         "error DebugAOI: the answer's sizes are not finite numbers; nothing drawn"},
    };
    for (const Case& c : cases) {
        // Starting from 13 rectangles shows that even a refused answer clears the drawing before
        // it.
        Receive(Answer(200.0f, 150.0f, 4, 3, 50.0f));
        Receive(c.answer);
        EXPECT_EQ(Rects().size(), c.rects) << c.name;
        if (c.line != nullptr) {
            EXPECT_TRUE(log.Contains(c.line)) << c.name;
            const std::vector<std::string> red = AlertTexts(*alerts, true);
            // Drops the six characters of "error ", which the alert does not show.
            EXPECT_NE(std::find(red.begin(), red.end(), std::string(c.line).substr(6)), red.end())
                << c.name;
        }
    }
}

TEST_F(DebugAOITest, ASendsTheGridRequestAndBTheTowerCommandUnlessAWentDownToo) {
    keys.PressKey(engine::Key::A);
    host.Frames(2);
    EXPECT_EQ(Sent("DebugAOIReq"), 1);
    keys.PressKey(engine::Key::B);
    host.Frames(2);
    EXPECT_EQ(Sent("DebugCmd"), 1);
    // Both keys go down in the same frame and come up one frame later, so A and B compete for a
    // single frame.
    keys.Enqueue(engine::InputEvent::KeyDown(engine::Key::A));
    keys.Enqueue(engine::InputEvent::KeyDown(engine::Key::B));
    keys.Enqueue(engine::InputEvent::KeyUp(engine::Key::A), 1);
    keys.Enqueue(engine::InputEvent::KeyUp(engine::Key::B), 1);
    host.Frames(3);
    EXPECT_EQ(Sent("DebugAOIReq"), 2);
    EXPECT_EQ(Sent("DebugCmd"), 1) << "B is looked at only in a frame without A";
}

class DebugAOIWithoutDevTest : public DebugAOITest {
protected:
    // TEST_F needs a default constructor, so this one passes the flag to the base.
    DebugAOIWithoutDevTest() : DebugAOITest(false) {}
};

TEST_F(DebugAOIWithoutDevTest, NeitherKeysNorAnswersDoAnything) {
    EXPECT_FALSE(aoi->debugRoot);
    keys.PressKey(engine::Key::A);
    keys.PressKey(engine::Key::B);
    host.Frames(3);
    Receive(Answer(200.0f, 150.0f, 4, 3, 50.0f));
    EXPECT_EQ(Sent("DebugAOIReq"), 0);
    EXPECT_EQ(Sent("DebugCmd"), 0);
    // Nothing was created under the overlay, not even after an answer.
    EXPECT_EQ(aoi->GetGameObject().GetTransform().ChildCount(), 0);
}

}  // namespace
