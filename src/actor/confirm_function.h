// Named finished-flags an object carries, so others can ask by name whether a step is done.
#pragma once

#include <map>
#include <string>

class ConfirmFunction {
  public:
    // Adds the name unfinished; a name already present keeps its value.
    void addConfirm(const std::string& name) { flags_.try_emplace(name, false); }
    bool isAddConfirm(const std::string& name) const { return flags_.count(name) != 0; }
    void finishConfirm(const std::string& name) { flags_[name] = true; }
    void resetConfirm(const std::string& name) { flags_[name] = false; }
    // An absent name is added unfinished.
    bool isConfirmEnd(const std::string& name) { return flags_[name]; }
    void resetAllConfirm() {
        for (auto& [name, done] : flags_)
            done = false;
    }

  private:
    std::map<std::string, bool> flags_;  // byte-wise ordered by name
};
