#pragma once

#include <compare>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

#include "base/Mutex.h"

namespace tavorix {

// What the code of one render keeps beside its pixels, by type: a state of each thread (memory
// and tables that row code carries from one call to the next on the same thread) and objects
// shared by all its threads (made once, by the first to ask).
// A thread's state is taken from a process-wide pool of its type when the thread first asks for
// it in the render and handed back when the render ends, so that its memory serves render after
// render: it is as the last render to hold it left it, and each type tells stale contents apart
// itself. Owned by one render (its Evaluator).
// Thread safety: `local` and `shared` may be called from any number of threads at once.
class RenderScratch {
public:
    RenderScratch() = default;
    ~RenderScratch();
    RenderScratch(const RenderScratch&) = delete;
    RenderScratch& operator=(const RenderScratch&) = delete;

    // The calling thread's T for this render (T default-constructible).
    template <class T>
    T& local() const {
        return *static_cast<T*>(localOf(typeid(T), &takeFromPool<T>, &giveToPool<T>));
    }

    // The render's T made for `key` (Key ordered by <=>): the same key gives the same object.
    template <class T, class Key>
    std::shared_ptr<const T> shared(const Key& key,
                                    const std::function<std::shared_ptr<const T>()>& make) const {
        using Table = std::map<Key, std::shared_ptr<const T>>;
        const MutexLock lock(lock_);
        std::shared_ptr<void>& table = tables_[&typeid(Table)];
        if (!table)
            table = std::make_shared<Table>();
        std::shared_ptr<const T>& slot = (*static_cast<Table*>(table.get()))[key];
        if (!slot)
            slot = make();
        return slot;
    }

private:
    struct Held {
        std::thread::id thread;
        const std::type_info* type;
        void* object;
        void (*giveBack)(void*);
    };

    template <class T>
    struct Pool {
        Mutex lock;
        std::vector<std::unique_ptr<T>> free TAVORIX_GUARDED_BY(lock);
    };

    template <class T>
    static Pool<T>& pool() {
        static Pool<T>* const pool = new Pool<T>;
        return *pool;
    }

    template <class T>
    static void* takeFromPool() {
        Pool<T>& p = pool<T>();
        {
            const MutexLock lock(p.lock);
            if (!p.free.empty()) {
                T* object = p.free.back().release();
                p.free.pop_back();
                return object;
            }
        }
        return new T();
    }

    template <class T>
    static void giveToPool(void* object) {
        Pool<T>& p = pool<T>();
        const MutexLock lock(p.lock);
        p.free.emplace_back(static_cast<T*>(object));
    }

    void* localOf(const std::type_info& type, void* (*take)(), void (*giveBack)(void*)) const;

    mutable Mutex lock_;
    mutable std::vector<Held> held_ TAVORIX_GUARDED_BY(lock_);
    mutable std::map<const std::type_info*, std::shared_ptr<void>> tables_
        TAVORIX_GUARDED_BY(lock_);
};

}  // namespace tavorix
