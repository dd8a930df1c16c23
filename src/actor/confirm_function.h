// Named finished-flags an object carries, so others can ask by name whether a step is done.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

class ConfirmFunction {
  public:
    // Adds the name unfinished; a name already present keeps its value.
    void addConfirm(std::string_view name) { flag(name); }
    bool isAddConfirm(std::string_view name) const { return flags_.find(name) != flags_.end(); }
    void finishConfirm(std::string_view name) { flag(name) = true; }
    void resetConfirm(std::string_view name) { flag(name) = false; }
    // An absent name is added unfinished.
    bool isConfirmEnd(std::string_view name) { return flag(name); }
    void resetAllConfirm() {
        for (auto& [name, done] : flags_)
            done = false;
    }

  private:
    // Looked up by view, so asking every frame about a name makes no string; only a new name is copied.
    bool& flag(std::string_view name) {
        auto it = flags_.find(name);
        if (it == flags_.end()) it = flags_.emplace(std::string(name), false).first;
        return it->second;
    }
    std::map<std::string, bool, std::less<>> flags_;  // byte-wise ordered by name
};
