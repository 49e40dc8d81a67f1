// A list in the order items were first added, one item per key.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vadrelo::base {

template <class T>
class UniqueList {
public:
    // The item kept under key, or null when the key is new.
    T* Find(const std::string& key) {
        const auto it = index_.find(key);
        return it == index_.end() ? nullptr : &items_[it->second];
    }

    // Adds item under key; false, and nothing added, when the key is known.
    bool Add(std::string key, T item) {
        if (!index_.try_emplace(std::move(key), items_.size()).second) return false;
        items_.push_back(std::move(item));
        return true;
    }

    size_t size() const { return items_.size(); }
    const std::vector<T>& Items() const { return items_; }
    std::vector<T> Take() {
        index_.clear();
        return std::move(items_);
    }

private:
    std::vector<T> items_;
    std::map<std::string, size_t, std::less<>> index_;
};

}  // namespace vadrelo::base
