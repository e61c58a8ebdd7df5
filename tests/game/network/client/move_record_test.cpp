/*
 * Checks the text form of recorded movement updates and the recorder that writes them. MoveRecord
 * turns an arrival time and a MoveUpdate into one line and parses it back, refusing malformed
 * lines. MoveRecorder attaches to event pools and writes a line for each update they deliver,
 * going on in the same file when a further pool is attached.
 */
#include "game/network/client/move_record.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "game/network/client/move_recorder.h"
#include "game/network/event_args.h"
#include "ptm/cmd.pb.h"

namespace {

ptm::MoveUpdate Sample() {
    ptm::MoveUpdate u;
    // The largest 64-bit id would lose digits if it went through a double or a signed number.
    u.set_entityid(18446744073709551615ull);
    u.mutable_pos()->set_x(1.25f);
    u.mutable_pos()->set_z(-7.5f);
    u.mutable_rota()->set_y(270.0f);
    u.mutable_velocity()->set_x(-5.0f);
    u.set_stoped(true);
    // 0.0667 has no exact float value, so the line needs enough digits to give back the same bits.
    u.set_timestamp(0.0667f);
    return u;
}

TEST(MoveRecordTest, ALineReadsBackAsItWasWritten) {
    MoveRecord record;
    record.arrival = 12.5;
    record.update = Sample();
    const std::optional<MoveRecord> back = MoveRecord::Parse(record.Format());
    ASSERT_TRUE(back.has_value());
    EXPECT_DOUBLE_EQ(back->arrival, 12.5);
    EXPECT_EQ(back->update.SerializeAsString(), record.update.SerializeAsString());
}

TEST(MoveRecordTest, LinesThatAreNotRecordsAreRefused) {
    // A record has 13 fields: arrival, id, nine numbers, a flag of 0 or 1, and the timestamp. The
    // second line has 12 of them, and the third has a flag of 2.
    const char* lines[] = {
        "",
        "1.0 7 1 2 3 4 5 6 7 8 9 1",
        "1.0 7 1 2 3 4 5 6 7 8 9 2 0.1",
        "1.0 7 1 2 3 4 5 6 7 8 9 0 0.1 extra",
        "nan 7 1 2 3 4 5 6 7 8 9 0 0.1",
        "1.0 x 1 2 3 4 5 6 7 8 9 0 0.1",
    };
    for (const char* line : lines) {
        EXPECT_FALSE(MoveRecord::Parse(line).has_value()) << line;
    }
}

TEST(MoveRecorderTest, WritesEachDeliveredUpdateOfEverySession) {
    // The process id keeps test runs at the same time from sharing a file.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("blastgrid-moves-" + std::to_string(::getpid()) + ".txt");
    auto recorder = MoveRecorder::Open(file);
    ASSERT_NE(recorder, nullptr);
    {
        framework::EventPool pool;
        recorder->Attach(pool);
        auto message = std::make_shared<ptm::MoveUpdate>(Sample());
        pool.Fire(nullptr,
                  std::make_shared<EventArgs>(ptm::Cmd_MoveUpdate, EventUserData(message)));
        // Another session's pool after a restart.
        framework::EventPool next;
        recorder->Attach(next);
        // The first pool is updated after the recorder was attached to the second, so attaching
        // again must not cut off the earlier one.
        pool.Update();
        next.Fire(nullptr,
                  std::make_shared<EventArgs>(ptm::Cmd_MoveUpdate, EventUserData(message)));
        next.Update();
    }
    EXPECT_EQ(recorder->Written(), 2u);
    // Destroys the recorder before the file is read, so no line is still held in its output
    // buffer.
    recorder.reset();
    std::ifstream in(file);
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        const auto record = MoveRecord::Parse(line);
        ASSERT_TRUE(record.has_value()) << line;
        EXPECT_EQ(record->update.entityid(), Sample().entityid());
        ++lines;
    }
    EXPECT_EQ(lines, 2);
    std::filesystem::remove(file);
    EXPECT_EQ(MoveRecorder::Open("/nonexistent-dir/moves.txt"), nullptr);
}

}  // namespace
