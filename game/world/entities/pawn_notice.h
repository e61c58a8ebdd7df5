#pragma once

#include <functional>
#include <string>

// What a pawn's floating label offers the pawn. The label form hands it over when it has
// built the label; until then both calls do nothing, as a pawn without a label shows nothing.
struct PawnNotice {
    enum TapType { Speed = 0, Count = 1, Power = 2, Kill = 3 };

    std::function<void(const std::string& newName)> refreshName;
    std::function<void(int tapType)> showTap;

    bool Present() const { return refreshName != nullptr || showTap != nullptr; }
    void RefreshName(const std::string& newName) const {
        if (refreshName) {
            refreshName(newName);
        }
    }
    void ShowTap(int tapType) const {
        if (showTap) {
            showTap(tapType);
        }
    }
};
