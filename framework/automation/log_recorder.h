#pragma once

#include <spdlog/sinks/base_sink.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace framework {

// A log sink that keeps the last lines for the state dump and counts every line, so that a
// script can wait for a line containing some text however many lines pass in one frame.
// Lines may come from any thread.
class LogRecorder final : public spdlog::sinks::base_sink<std::mutex> {
public:
    static constexpr std::size_t kDefaultKeep = 50;

    explicit LogRecorder(std::size_t keep = kDefaultKeep);

    std::vector<std::string> LastLines();
    // Starts watching for a line that contains `text`; only lines logged from now on count.
    void Watch(std::string text);
    bool WatchMatched();
    void StopWatching();

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override {}

private:
    std::size_t keep_;
    std::deque<std::string> lines_;
    std::string watch_;
    bool watching_ = false;
    bool matched_ = false;
};

}  // namespace framework
