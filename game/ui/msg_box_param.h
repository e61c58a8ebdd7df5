#pragma once

#include <functional>
#include <string>

// What a caller shows in the message box.
struct MsgBoxParam {
    std::string Title;  // carried with the box, not displayed
    std::string Content;
    std::function<void()> OkCallback;     // after the box closed through OK
    std::function<void()> CloseCallback;  // whenever the box closes
};
