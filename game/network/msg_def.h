#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <string_view>
#include <unordered_map>

// Which ptm message type each message id stands for, loaded from the text resource
// "ClientMsgDef" (one "id:name" line per message).
class MsgDef {
public:
    static MsgDef& Instance();

    // Loads the resource shipped with the application.
    void Init();
    // The same loading rules applied to any text.
    void Init(std::string_view text);

    // Null when the id is not registered or was registered without a type. Safe from the
    // receive thread between two Inits.
    const google::protobuf::Descriptor* GetMsgType(int id) const;
    // A new, empty message of the id's type, or null like GetMsgType.
    google::protobuf::Message* NewMessage(int id) const;
    // The message of package ptm named name, or null.
    static const google::protobuf::Descriptor* GetMsgType(std::string_view name);
    // A new, empty message of the type.
    static google::protobuf::Message* NewMessage(const google::protobuf::Descriptor* type);

    struct Entry {
        const google::protobuf::Descriptor* type = nullptr;
        // Looked up once here: the factory's own look-up takes a lock on every frame.
        const google::protobuf::Message* prototype = nullptr;
        // A decoded map keeps neither the order of its entries on the wire nor entries with a
        // repeated key, so the body of such a message is kept as received.
        bool keepsWireBody = false;
    };
    // Null when the id is not registered.
    const Entry* Find(int id) const;
    const std::unordered_map<int, Entry>& MsgDict() const { return msgDict_; }

private:
    std::unordered_map<int, Entry> msgDict_;
};

// The text of the "ClientMsgDef" resource as shipped.
std::string_view ClientMsgDefResource();
