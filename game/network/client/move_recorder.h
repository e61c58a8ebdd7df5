#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "framework/event/event_pool.h"

// Writes every MoveUpdate the client receives, with its arrival time, one MoveRecord line
// each, for the playback benchmark. A subscriber of its own: nothing else changes.
class MoveRecorder {
public:
    // Null, with an error line, when the file cannot be created.
    static std::unique_ptr<MoveRecorder> Open(const std::filesystem::path& file);
    // Subscribes to the pool of a new session of the framework. The subscription goes with
    // the pool; it shares the file, so it never outlives what it writes to.
    void Attach(framework::EventPool& pool);
    std::size_t Written() const { return file_->written; }

private:
    struct File {
        std::ofstream out;
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        std::size_t written = 0;
        void Write(const framework::GameEventArgs& e);
    };
    explicit MoveRecorder(std::shared_ptr<File> file) : file_(std::move(file)) {}

    std::shared_ptr<File> file_;
};
