/*
 * Turns the children of one top-level JSON member into flat text records and feeds them to a data
 * object. Files are opened first and kept parsed; createJSON then looks up a key, calls
 * startJSONData once and calls setJSONData for each record in document order.
 */
#include "tool/json_splitter.h"

#include <sstream>

#include "engine/log.h"

namespace lib::tool {
namespace {

// Values are flattened to text with a type beside it. Nested objects, arrays and null become
// "None", and their contents are not visited.
JsonSplit::JSON_DATA toRecord(const engine::JsonNode& node) {
    JsonSplit::JSON_DATA record;
    record.name = node.getName();
    switch (node.getType()) {
        case engine::JsonType::False:
            record.value = "FALSE";
            record.type = JsonSplit::TYPE_BOOLEAN;
            break;
        case engine::JsonType::True:
            record.value = "TRUE";
            record.type = JsonSplit::TYPE_BOOLEAN;
            break;
        case engine::JsonType::Number: {
            // The reader's single-precision value, as a stream writes a double: 3 is "3", 1234567
            // "1.23457e+06".
            std::ostringstream text;
            text << static_cast<double>(node.getFloat());
            record.value = text.str();
            record.type = JsonSplit::TYPE_NUMBER;
            break;
        }
        case engine::JsonType::String:
            record.value = node.getString();
            record.type = JsonSplit::TYPE_STRING;
            break;
        default:
            record.value = "None";
            record.type = JsonSplit::TYPE_OTHER;
            break;
    }
    return record;
}

}  // namespace

bool JsonSplit::init() {
    return engine::Layer::init();
}

void JsonSplit::openJsonFile(const std::string& path) {
    // The reader logs a file it cannot read or parse.
    engine::JsonDocument document = engine::JsonDocument::parseFile(path);
    // Documents are kept in opening order, which is also the order in which keys are searched.
    if (document.isValid()) jsonFiles_.push_back(std::move(document));
}

void JsonSplit::deleteJsonFile() {
    jsonFiles_.clear();
}

std::vector<JsonSplit::JSON_DATA> JsonSplit::getJsonData(const std::string& key) {
    if (jsonFiles_.empty()) {
        engine::log("JSONファイルがないよ。");
        return jsonDatas_;
    }
    jsonDatas_.clear();
    for (const engine::JsonDocument& document : jsonFiles_) {
        const engine::JsonNode& root = document.getRoot();
        // Only an object has named members; an array's elements all carry the empty name.
        if (root.getType() != engine::JsonType::Object) continue;
        const engine::JsonNode* member = root.getMember(key);
        if (!member) continue;
        for (size_t i = 0; i < member->getChildCount(); ++i)
            jsonDatas_.push_back(toRecord(*member->getChild(i)));
        // The first file that has the key wins, even if its member is empty; later files are not
        // merged in.
        break;
    }
    return jsonDatas_;
}

}  // namespace lib::tool

namespace data {

bool BaseJSONInfo::init() {
    if (!Actor::init()) return false;
    engine::RefPtr<lib::tool::JsonSplit> split = lib::tool::JsonSplit::create();
    if (!split) return false;
    // The child link keeps the splitter alive after the local reference ends.
    jsonSplit_ = split.get();
    addChild(jsonSplit_);
    return true;
}

void BaseJSONInfo::addJSONFile(const std::string& path) {
    jsonSplit_->openJsonFile(path);
}

BaseBridgeData* BaseJSONInfo::createJSON(const std::string& key, BaseBridgeData* data) {
    // The records are a copy, so another lookup made from the hooks below cannot disturb this
    // loop. With no records, startJSONData still runs and the object is returned.
    const std::vector<lib::tool::JsonSplit::JSON_DATA> records = jsonSplit_->getJsonData(key);
    startJSONData(key, data);
    for (const lib::tool::JsonSplit::JSON_DATA& record : records)
        setJSONData(record, data);
    return data;
}

}  // namespace data
