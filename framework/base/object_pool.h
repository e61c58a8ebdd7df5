#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace framework {

// Pooling rules of one group of instances.
struct PoolParams {
    float autoReleaseInterval = 60.0f;  // seconds between automatic releases
    int capacity = 16;                  // instances kept at most, spawned ones included
    float expireTime = 60.0f;           // an unused instance older than this is released
    int priority = 0;
};

// Instances keyed by asset. An unused instance is handed out again for the same key; the
// automatic release destroys unused instances that expired and, beyond the capacity, the
// ones unused the longest. Spawned instances are never released. Time is the sum of the
// seconds fed to Update, so a simulated clock keeps the release repeatable.
template <class T>
class ObjectPool {
public:
    using Releaser = std::function<void(T&)>;

    ObjectPool(PoolParams params, Releaser releaser)
        : params_(params), releaser_(std::move(releaser)) {}
    ~ObjectPool() { ReleaseAllUnused(); }
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    const PoolParams& Params() const { return params_; }
    std::size_t Count() const { return objects_.size(); }
    std::size_t UnusedCount() const {
        return static_cast<std::size_t>(std::count_if(objects_.begin(), objects_.end(),
                                                      [](const Slot& s) { return !s.spawned; }));
    }

    // Adds a spawned instance.
    T& Register(std::string key, std::unique_ptr<T> object) {
        objects_.push_back(Slot{std::move(key), std::move(object), true, now_});
        return *objects_.back().object;
    }

    // An unused instance of the key, now spawned; null when there is none.
    T* Spawn(const std::string& key) {
        for (Slot& slot : objects_) {
            if (!slot.spawned && slot.key == key) {
                slot.spawned = true;
                slot.lastUse = now_;
                return slot.object.get();
            }
        }
        return nullptr;
    }

    bool Unspawn(const T* object) {
        for (Slot& slot : objects_) {
            if (slot.object.get() == object) {
                slot.spawned = false;
                slot.lastUse = now_;
                return true;
            }
        }
        return false;
    }

    // Forgets an instance without releasing it (its object is already gone).
    bool Remove(const T* object) {
        const auto it = std::find_if(objects_.begin(), objects_.end(),
                                     [object](const Slot& s) { return s.object.get() == object; });
        if (it == objects_.end()) {
            return false;
        }
        objects_.erase(it);
        return true;
    }

    void Update(float realElapsedSeconds) {
        now_ += realElapsedSeconds;
        sinceRelease_ += realElapsedSeconds;
        if (sinceRelease_ >= params_.autoReleaseInterval) {
            sinceRelease_ = 0.0;
            Release();
        }
    }

    void Release() {
        std::vector<std::size_t> unused;
        for (std::size_t i = 0; i < objects_.size(); ++i) {
            if (!objects_[i].spawned) {
                unused.push_back(i);
            }
        }
        std::sort(unused.begin(), unused.end(), [this](std::size_t a, std::size_t b) {
            return objects_[a].lastUse < objects_[b].lastUse;
        });
        std::size_t overCapacity =
            objects_.size() > static_cast<std::size_t>(params_.capacity)
                ? objects_.size() - static_cast<std::size_t>(params_.capacity)
                : 0;
        std::vector<bool> drop(objects_.size(), false);
        for (std::size_t index : unused) {
            const bool expired = now_ - objects_[index].lastUse >= params_.expireTime;
            if (expired || overCapacity > 0) {
                drop[index] = true;
                if (overCapacity > 0) {
                    --overCapacity;
                }
            }
        }
        Drop(drop);
    }

    void ReleaseAllUnused() {
        std::vector<bool> drop(objects_.size(), false);
        for (std::size_t i = 0; i < objects_.size(); ++i) {
            drop[i] = !objects_[i].spawned;
        }
        Drop(drop);
    }

private:
    struct Slot {
        std::string key;
        std::unique_ptr<T> object;
        bool spawned;
        double lastUse;
    };

    void Drop(const std::vector<bool>& drop) {
        std::vector<Slot> kept;
        std::vector<Slot> released;
        for (std::size_t i = 0; i < objects_.size(); ++i) {
            (drop[i] ? released : kept).push_back(std::move(objects_[i]));
        }
        objects_ = std::move(kept);
        for (Slot& slot : released) {
            if (releaser_) {
                releaser_(*slot.object);
            }
        }
    }

    PoolParams params_;
    Releaser releaser_;
    std::vector<Slot> objects_;
    double now_ = 0.0;
    double sinceRelease_ = 0.0;
};

}  // namespace framework
