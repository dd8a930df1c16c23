// Asset groups that arrive after the game has started: the web page fetches its pictures and sounds in
// packages, the title's first. A screen that needs a group waits before building until it is here. On
// the desktop nothing is expected, so every group is ready.
#pragma once

#include <map>
#include <set>
#include <string>

namespace engine {

class AssetPackages {
  public:
    static AssetPackages* getInstance();

    // The page will write `group`'s files later; until arrived(), screens gated on it wait.
    void expect(const std::string& group);
    void arrived(const std::string& group);
    bool isReady(const std::string& group) const { return pending_.count(group) == 0; }

    // Screens are gated by a key of their own (their prepare state): they build once every group named
    // for the key is ready.
    void gate(int key, const std::string& group) { gates_[key].insert(group); }
    // True when every group gated on `key` is here; a false answer counts as waiting (for the page's
    // indication) until the next true one.
    bool readyFor(int key);
    // Some screen asked and is waiting now.
    bool isWaiting() const { return waiting_; }

    // Nothing expected, no gates (tests, a restart).
    void reset();

  private:
    std::set<std::string> pending_;
    std::map<int, std::set<std::string>> gates_;
    bool waiting_ = false;
};

}  // namespace engine
