/*
 * Keeps a recency list for eviction order and an index from key to list node for lookup; the two
 * must change together.
 */
#include "engine/ui/text_cache.h"

namespace engine {

TextCache::TextCache(TextRasterizer& rasterizer, std::size_t capacity, std::size_t maxBytes)
    : rasterizer_(rasterizer), capacity_(capacity == 0 ? 1 : capacity), maxBytes_(maxBytes) {}

std::shared_ptr<const Bitmap> TextCache::Get(const TextRequest& request) {
    std::string key = request.Key();
    if (auto it = index_.find(key); it != index_.end()) {
        // Splicing moves the node without invalidating the iterator stored in the index.
        entries_.splice(entries_.begin(), entries_, it->second);
        return it->second->image;
    }
    entries_.push_front({key, rasterizer_.Render(request)});
    index_.emplace(std::move(key), entries_.begin());
    bytes_ += BytesOf(entries_.front());
    // The newest entry stays even when it alone is over the byte budget.
    while (entries_.size() > 1 && (entries_.size() > capacity_ || bytes_ > maxBytes_)) {
        bytes_ -= BytesOf(entries_.back());
        // The key lives in the entry, so the index is erased before the entry is popped.
        index_.erase(entries_.back().key);
        entries_.pop_back();
    }
    return entries_.front().image;
}

}  // namespace engine
