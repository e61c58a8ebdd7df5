/*
 * Checks the life cycle of procedures: when a requested change happens, which callbacks run in
 * what order, and how time is counted. Two procedure types write their callbacks into a shared
 * journal, and the tests compare that journal with the expected sequence. The fixture registers
 * both, starts the first and then clears the journal, so each test sees just what it causes
 * itself. Changes are requested either from inside an update, through a hook, or from outside
 * between updates.
 */
#include "framework/procedure/procedure_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/log_capture.h"

namespace {

using framework::ProcedureManager;

// Each procedure writes its callbacks into one shared journal.
struct Journal {
    std::vector<std::string> lines;
};

class Recording : public framework::Procedure {
public:
    Recording(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    void OnInit(ProcedureManager&) override { journal_.lines.push_back(name_ + ".init"); }
    void OnEnter(ProcedureManager&) override { journal_.lines.push_back(name_ + ".enter"); }
    void OnUpdate(ProcedureManager& owner, float, float) override {
        journal_.lines.push_back(name_ + ".update");
        // The hook runs after the line is written, so "first.update" stands in the journal before
        // anything the hook sets off.
        if (onUpdate)
            onUpdate(owner);
    }
    void OnLeave(ProcedureManager&, bool shutdown) override {
        journal_.lines.push_back(name_ + (shutdown ? ".leave(shutdown)" : ".leave"));
    }
    void OnDestroy(ProcedureManager&) override { journal_.lines.push_back(name_ + ".destroy"); }
    std::function<void(ProcedureManager&)> onUpdate;

private:
    Journal& journal_;
    std::string name_;
};

// The two differ by type and not just by name, because the manager's StartProcedure and
// ChangeState pick their target through a template argument.
struct ProcedureFirst : Recording {
    explicit ProcedureFirst(Journal& j) : Recording(j, "first") {}
};
struct ProcedureSecond : Recording {
    explicit ProcedureSecond(Journal& j) : Recording(j, "second") {}
};

class ProcedureManagerTest : public testing::Test {
protected:
    void SetUp() override {
        auto first = std::make_unique<ProcedureFirst>(journal);
        // The manager takes ownership in the next step, so this plain pointer is valid only while
        // the manager keeps the procedure. Tests use it to set the hook.
        firstProc = first.get();
        ASSERT_TRUE(manager.AddProcedure(std::move(first)));
        ASSERT_TRUE(manager.AddProcedure(std::make_unique<ProcedureSecond>(journal)));
        ASSERT_TRUE(manager.StartProcedure<ProcedureFirst>());
        journal.lines.clear();
    }
    // Declared before the manager so that it is destroyed after it; the procedures hold a
    // reference to the journal.
    Journal journal;
    ProcedureManager manager;
    ProcedureFirst* firstProc = nullptr;
};

TEST_F(ProcedureManagerTest, ChangeRequestedInUpdateTakesEffectAfterThatUpdate) {
    firstProc->onUpdate = [](ProcedureManager& owner) { owner.ChangeState<ProcedureSecond>(); };
    manager.Update(0.1f, 0.1f);
    // The switch completes within the same Update call, but the second procedure gets its first
    // own update only in the next one.
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"first.update", "first.leave", "second.enter"}));
    EXPECT_EQ(manager.CurrentProcedureName(), "ProcedureSecond");
    journal.lines.clear();
    manager.Update(0.1f, 0.1f);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"second.update"}));
}

TEST_F(ProcedureManagerTest, ChangeRequestedBetweenFramesWaitsForTheCurrentUpdate) {
    // As from an event handler, which runs before the procedure update of the frame.
    manager.ChangeState<ProcedureSecond>();
    // A request alone changes nothing: the first procedure stays current and still receives one
    // full update before it is left.
    EXPECT_EQ(manager.CurrentProcedureName(), "ProcedureFirst");
    manager.Update(0.1f, 0.1f);
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"first.update", "first.leave", "second.enter"}));
}

TEST_F(ProcedureManagerTest, ShutdownLeavesWithTheFlagThenDestroysAll) {
    manager.Shutdown();
    // The second procedure was never entered, so it is destroyed without a leave. Destruction
    // follows the order in which they were added.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"first.leave(shutdown)", "first.destroy",
                                                       "second.destroy"}));
    EXPECT_EQ(manager.CurrentProcedure(), nullptr);
    manager.Update(0.1f, 0.1f);
    // The count stays at 3, which shows that an update after the shutdown reaches no procedure.
    EXPECT_EQ(journal.lines.size(), 3u);
}

TEST_F(ProcedureManagerTest, RefusesDuplicatesAndUnknownTargets) {
    EXPECT_FALSE(manager.AddProcedure(std::make_unique<ProcedureFirst>(journal)));
    // Never added to the manager, so it has no instance to switch to.
    struct ProcedureUnknown : framework::Procedure {};
    LogCapture log;
    EXPECT_FALSE(manager.ChangeState<ProcedureUnknown>());
    EXPECT_TRUE(log.Contains("error change to procedure ProcedureUnknown refused: not registered"))
        << (log.Lines().empty() ? "" : log.Lines().back());
    // The update proves that the refused request was not kept as a pending change.
    manager.Update(0.1f, 0.1f);
    EXPECT_EQ(manager.CurrentProcedureName(), "ProcedureFirst");
}

TEST_F(ProcedureManagerTest, TracksTimeInTheCurrentProcedure) {
    manager.Update(0.25f, 0.5f);
    manager.Update(0.25f, 0.5f);
    // Two updates of 0.25 give 0.5, so the first argument is what counts; summing the second one
    // would give 1.0.
    EXPECT_FLOAT_EQ(manager.CurrentProcedureTime(), 0.5f);
    firstProc->onUpdate = [](ProcedureManager& owner) { owner.ChangeState<ProcedureSecond>(); };
    manager.Update(0.25f, 0.5f);
    // The time of the update that performs the change is not carried over: the new procedure
    // starts at zero.
    EXPECT_FLOAT_EQ(manager.CurrentProcedureTime(), 0.0f);
}

}  // namespace
