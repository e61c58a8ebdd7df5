/*
 * Opens a recording file, emptying an existing one, and adds a line for each move event that
 * carries a MoveUpdate. Open hands out a recorder only once the file is open, and Attach can then
 * be called for one event pool after another, with all lines and the count going to the same File.
 */
#include "game/network/client/move_recorder.h"

#include "engine/core/log.h"
#include "game/network/client/move_record.h"
#include "game/network/event_helper.h"
#include "ptm/cmd.pb.h"

std::unique_ptr<MoveRecorder> MoveRecorder::Open(const std::filesystem::path& file) {
    auto shared = std::make_shared<File>();
    shared->out.open(file, std::ios::trunc);
    if (!shared->out) {
        spdlog::error("cannot write the move recording {}", file.string());
        return nullptr;
    }
    return std::unique_ptr<MoveRecorder>(new MoveRecorder(std::move(shared)));
}

void MoveRecorder::Attach(framework::EventPool& pool) {
    pool.Subscribe(ptm::Cmd_MoveUpdate,
                   [file = file_](void*, const framework::GameEventArgs& e) { file->Write(e); });
}

void MoveRecorder::File::Write(const framework::GameEventArgs& e) {
    const auto* update = EventHelper::GetUserData<ptm::MoveUpdate>(e);
    if (update == nullptr) {
        return;
    }
    MoveRecord record;
    // The steady clock keeps arrivals from running backwards when the system time is changed.
    record.arrival =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    record.update = *update;
    // Flushed per line, so that a run that ends badly keeps what it received.
    out << record.Format() << '\n' << std::flush;
    ++written;
}
