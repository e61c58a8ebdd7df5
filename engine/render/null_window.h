/*
 * Satisfies the window interface from memory, so that a frame loop runs without a display and its
 * size, title and present count can be read back.
 */
#pragma once

#include <string>

#include "engine/render/window.h"

namespace engine {

// Headless: a fixed size, never closes, counts what it presents.
class NullWindow final : public Window {
public:
    explicit NullWindow(Vector2 size = {1280.0f, 720.0f}) : size_(size) {}
    Vector2 Size() const override { return size_; }
    // RenderSystem::Collect asks for the size each frame, so a change shows from the next one.
    void SetSize(Vector2 size) { size_ = size; }
    void PumpEvents() override {}
    bool CloseRequested() const override { return false; }
    void Present() override { ++presented_; }
    void SetTitle(const std::string& title) override { title_ = title; }
    int PresentedFrames() const { return presented_; }
    const std::string& Title() const { return title_; }

private:
    Vector2 size_;
    int presented_ = 0;
    std::string title_;
};

}  // namespace engine
