/*
 * Keeps a bounded queue of formatted log lines and tests each new message against one watched
 * text. Logging threads enter through sink_it_, readers through the public methods, and the sink's
 * mutex guards the state they share.
 */
#include "framework/automation/log_recorder.h"

namespace framework {

// At least one line is kept, even when zero is asked for.
LogRecorder::LogRecorder(std::size_t keep) : keep_(keep == 0 ? 1 : keep) {
    set_pattern_("[%l] %v");
}

std::vector<std::string> LogRecorder::LastLines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return {lines_.begin(), lines_.end()};
}

void LogRecorder::Watch(std::string text) {
    std::lock_guard<std::mutex> lock(mutex_);
    watch_ = std::move(text);
    watching_ = true;
    matched_ = false;
}

bool LogRecorder::WatchMatched() {
    std::lock_guard<std::mutex> lock(mutex_);
    return matched_;
}

void LogRecorder::StopWatching() {
    std::lock_guard<std::mutex> lock(mutex_);
    // matched_ is left alone, so WatchMatched keeps its answer until the next Watch.
    watching_ = false;
    watch_.clear();
}

void LogRecorder::sink_it_(const spdlog::details::log_msg& msg) {
    // base_sink holds mutex_ here.
    if (watching_ && !matched_) {
        // The search runs on the bare message, so the "[level]" prefix cannot match. Once found, a
        // match holds until Watch resets it.
        const std::string_view payload(msg.payload.data(), msg.payload.size());
        matched_ = payload.find(watch_) != std::string_view::npos;
    }
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    std::string line(formatted.data(), formatted.size());
    // The formatter ends each line with the platform's line break.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    lines_.push_back(std::move(line));
    if (lines_.size() > keep_) {
        lines_.pop_front();
    }
}

}  // namespace framework
