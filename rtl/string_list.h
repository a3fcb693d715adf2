#pragma once

// An ordered list of code-page strings, read by index. Reading outside the
// list fails with "List index out of bounds (%d)".

#include <initializer_list>
#include <string>
#include <vector>

namespace vcl {

class TStringList {
public:
    TStringList() = default;
    TStringList(std::initializer_list<std::string> items)
        : items_(items)
    {
    }
    explicit TStringList(std::vector<std::string> items)
        : items_(std::move(items))
    {
    }

    int Count() const { return static_cast<int>(items_.size()); }
    const std::string &operator[](int index) const;
    void Add(std::string item) { items_.push_back(std::move(item)); }
    void Clear() { items_.clear(); }
    void Assign(std::vector<std::string> items) { items_ = std::move(items); }
    const std::vector<std::string> &items() const { return items_; }

private:
    std::vector<std::string> items_;
};

} // namespace vcl
