#pragma once

#include <optional>

#include "game/ui/msg_box_param.h"

class UIMsgBox;

// The one message box of the client: a request while a box is open or opening updates that
// box instead of opening a second one.
class MsgBoxManager {
public:
    static constexpr const char* FormName = "UIMsgBox";
    static constexpr const char* GroupName = "Dialog";

    static MsgBoxManager& Instance();

    void Show(const MsgBoxParam& param);
    // Called by the box as it closes.
    void CloseMsgBox(UIMsgBox& box);
    // Called by the box as it opens: the parameters of requests made while it was loading,
    // latest first; nothing when none came.
    std::optional<MsgBoxParam> TakePending();
    // Forgets the box: its UI manager is gone (a restart).
    void Reset();

    int CurMsgBox = 0;

private:
    MsgBoxManager() = default;

    std::optional<MsgBoxParam> pending_;
};
