// JSON data files: a set of documents from the resources, queried by top-level key for the members of the
// object (or the elements of the array) stored there, flattened into text records.
#pragma once

#include <string>
#include <vector>

#include "actor/actor.h"
#include "engine/json_document.h"
#include "engine/node.h"

namespace lib::tool {

class JsonSplit : public engine::Layer {
  public:
    // One member or element: its name ("" for an array element), its value as text and its kind.
    struct JSON_DATA {
        std::string name;
        std::string value;  // "TRUE" / "FALSE", the number, the string itself, or "None"
        int type = 0;       // one of the kinds below
        bool operator==(const JSON_DATA&) const = default;
    };
    static constexpr int TYPE_NUMBER = 1;
    static constexpr int TYPE_BOOLEAN = 2;
    static constexpr int TYPE_STRING = 3;
    static constexpr int TYPE_OTHER = 4;  // null, array or object: not visited further

    static engine::RefPtr<JsonSplit> create() { return engine::createWithInit<JsonSplit>(); }
    bool init() override;
    std::string getDescription() const override { return "lib::tool::JsonSplit"; }

    // Parses a resource file (a name under the assets or a full path) and keeps it after the ones before;
    // a missing or malformed file is logged and not kept.
    void openJsonFile(const std::string& path);
    // Releases every document.
    void deleteJsonFile();
    size_t getJsonFileCount() const { return jsonFiles_.size(); }

    // The records under `key` in the first opened document whose top-level object has it (later ones are
    // not consulted); empty when none has it. With no document open: logged, and the last result again.
    std::vector<JSON_DATA> getJsonData(const std::string& key);

  private:
    std::vector<engine::JsonDocument> jsonFiles_;
    std::vector<JSON_DATA> jsonDatas_;
};

}  // namespace lib::tool

namespace data {

// Owns a splitter and hands the records of one key, one by one, to a subclass that fills a bridge record.
class BaseJSONInfo : public Actor {
  public:
    bool init() override;
    std::string getDescription() const override { return "data::BaseJSONInfo"; }

    // Called once before the records of a query.
    virtual void startJSONData(const std::string& key, BaseBridgeData* data) = 0;
    // Called for each record, in order.
    virtual void setJSONData(const lib::tool::JsonSplit::JSON_DATA& record, BaseBridgeData* data) = 0;

    void addJSONFile(const std::string& path);
    // Runs the query for `key` into `data` and returns `data`.
    BaseBridgeData* createJSON(const std::string& key, BaseBridgeData* data);
    lib::tool::JsonSplit* getJsonSplit() const { return jsonSplit_; }

  private:
    lib::tool::JsonSplit* jsonSplit_ = nullptr;  // a child
};

}  // namespace data
