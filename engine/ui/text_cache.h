#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/bitmap.h"
#include "engine/ui/text_rasterizer.h"

namespace engine {

// Rendered strings by request, least recently used dropped first once more than `capacity`
// strings or `maxBytes` of pixels are held. A failed render is remembered too, so that a
// broken font is not retried every frame.
class TextCache {
public:
    explicit TextCache(TextRasterizer& rasterizer, std::size_t capacity = 512,
                       std::size_t maxBytes = 64u << 20);

    std::shared_ptr<const Bitmap> Get(const TextRequest& request);
    std::size_t Size() const { return entries_.size(); }
    std::size_t Bytes() const { return bytes_; }

private:
    struct Entry {
        std::string key;
        std::shared_ptr<const Bitmap> image;
    };
    static std::size_t BytesOf(const Entry& e) { return e.image ? e.image->rgba.size() : 0; }

    TextRasterizer& rasterizer_;
    std::size_t capacity_;
    std::size_t maxBytes_;
    std::size_t bytes_ = 0;
    std::list<Entry> entries_;  // most recent first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace engine
