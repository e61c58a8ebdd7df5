#pragma once

// Constants shared across the game: event ids, setting keys, names of channels and tags.
// Game event ids live in the hundreds, beside the framework's (100..199) and the message
// ids (10000 and up) in one event pool.
struct Constant {
    struct EventDef {
        static constexpr int AddPawnTop = 602;
        static constexpr int PlayerEntityShow = 702;
        static constexpr int PlayerDead = 706;
    };
    struct UIEventDef {
        static constexpr int PawnTopPanelLoaded = 620;
    };
    struct Setting {
        static constexpr const char* Language = "Setting.Language";
        static constexpr const char* IsLocalModel = "IsLocalModel";
    };
    struct Network {
        static constexpr const char* MainChannel = "main";
    };
    struct EntityGroup {
        static constexpr const char* Pawn = "PawnEntityGroup";
        static constexpr const char* Boom = "BoomEntityGroup";
        static constexpr const char* NatureRes = "NatureResEntityGroup";
        static constexpr const char* Block = "BlockEntityGroup";
        static constexpr const char* Prop = "PropEntityGroup";
    };
    struct Tag {
        static constexpr const char* Role = "Role";
        static constexpr const char* GameCamera = "GameCamera";
    };
    struct Sound {
        static constexpr int DefaultPriority = 100;
    };
};
