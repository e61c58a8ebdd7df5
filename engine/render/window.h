#pragma once

#include <string>

#include "engine/math/math.h"

namespace engine {

// The surface frames are shown on. The SDL window also feeds input; NullWindow is a fixed
// size and never closes.
class Window {
public:
    virtual ~Window() = default;
    virtual Vector2 Size() const = 0;
    // Handles the platform's pending events; called once per frame before input is read.
    virtual void PumpEvents() = 0;
    virtual bool CloseRequested() const = 0;
    virtual void Present() = 0;
    virtual void SetTitle(const std::string& title) = 0;
};

class NullWindow final : public Window {
public:
    explicit NullWindow(Vector2 size = {1280.0f, 720.0f}) : size_(size) {}
    Vector2 Size() const override { return size_; }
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
