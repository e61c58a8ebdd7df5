#pragma once

#include <spdlog/details/log_msg.h>
#include <spdlog/sinks/base_sink.h>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/log.h"

// Routes the default logger into memory for one test, so it can check the exact lines.
//
// spdlog's free functions log through a bare pointer to the default logger, so a server thread
// may still be writing through the capture's logger after the capture has put the previous one
// back. The logger and its sink therefore live as long as the program; each capture empties them.
class LogCapture {
public:
    LogCapture() : previous_(spdlog::default_logger()) {
        const Shared& shared = TheShared();
        shared.sink->Clear();
        shared.logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(shared.logger);
    }
    ~LogCapture() { spdlog::set_default_logger(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Each line as "<level> <text>": "error parse id failed x", "warning RPC:Ping".
    std::vector<std::string> Lines() const { return TheShared().sink->Lines(); }

    bool Contains(const std::string& line) const {
        const auto lines = Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

private:
    // The latest lines, without their line ends.
    class LineSink final : public spdlog::sinks::base_sink<std::mutex> {
    public:
        void Clear() {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.clear();
        }
        std::vector<std::string> Lines() {
            std::lock_guard<std::mutex> lock(mutex_);
            return {lines_.begin(), lines_.end()};
        }

    protected:
        void sink_it_(const spdlog::details::log_msg& msg) override {
            spdlog::memory_buf_t formatted;
            formatter_->format(msg, formatted);
            std::string line(formatted.data(), formatted.size());
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
                line.pop_back();
            }
            if (lines_.size() == kKeptLines) {
                lines_.pop_front();
            }
            lines_.push_back(std::move(line));
        }
        void flush_() override {}

    private:
        static constexpr std::size_t kKeptLines = 256;
        std::deque<std::string> lines_;
    };

    struct Shared {
        std::shared_ptr<LineSink> sink;
        std::shared_ptr<spdlog::logger> logger;
    };

    static const Shared& TheShared() {
        static const Shared shared = [] {
            auto sink = std::make_shared<LineSink>();
            sink->set_pattern("%l %v");
            return Shared{sink, std::make_shared<spdlog::logger>("capture", sink)};
        }();
        return shared;
    }

    std::shared_ptr<spdlog::logger> previous_;
};
