// JSON documents as a read-only tree of typed nodes. Members keep the order of the text (and duplicates:
// getMember finds the first). A document that cannot be read or parsed is logged and has a null root.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class JsonType { Null, False, True, Number, String, Array, Object };

class JsonNode {
  public:
    JsonType getType() const { return type_; }
    const std::string& getName() const {
        return name_;
    }  // a member's key; "" for array elements and the root
    const std::string& getString() const { return string_; }  // a string's text; "" for other types
    double getNumber() const { return number_; }              // a number's value; 0 for other types
    float getFloat() const;  // the same in single precision (+-inf past range)
    bool getBool() const { return type_ == JsonType::True; }

    size_t getChildCount() const { return children_.size(); }  // members of an object, elements of an array
    const JsonNode* getChild(size_t index) const;              // null when out of range
    const JsonNode* getMember(std::string_view name) const;    // first member so named; null when none

  private:
    friend class JsonBuilder;
    JsonType type_ = JsonType::Null;
    std::string name_;
    std::string string_;
    double number_ = 0.0;
    std::vector<JsonNode> children_;
};

class JsonDocument {
  public:
    // Containers nested deeper than this are refused, so a hostile file cannot exhaust the stack.
    static constexpr size_t kMaxDepth = 512;

    // `source` names the text in the log line when it does not parse.
    static JsonDocument parse(std::string_view text, const std::string& source = "text");
    // A file name under the asset directory or a full path (FileUtils::fullPathForFilename).
    static JsonDocument parseFile(const std::string& file);

    JsonDocument();
    JsonDocument(JsonDocument&&) noexcept;
    JsonDocument& operator=(JsonDocument&&) noexcept;
    ~JsonDocument();

    bool isValid() const { return valid_; }
    const std::string& getError() const { return error_; }  // why it is not valid
    // Node addresses stay the same for the document's life, also when the document is moved.
    const JsonNode& getRoot() const { return *root_; }

  private:
    std::unique_ptr<JsonNode> root_;
    bool valid_ = false;
    std::string error_;
};

}  // namespace engine
