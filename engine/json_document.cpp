/*
 * Turns JSON text into a tree of nodes and answers lookups on it. parseFile resolves and reads a
 * file and passes the text to parse, where nlohmann's SAX parser drives a JsonBuilder. The builder
 * keeps a stack of open containers: a value is added to the innermost one, and the start and end
 * of a container push and pop. The finished tree moves into the document only on success; after a
 * failure the document keeps the Null node its constructor made, so there is still a root to
 * return.
 */
#include "engine/json_document.h"

#include <cfloat>
#include <cmath>
#include <exception>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/file_utils.h"
#include "engine/log.h"

namespace engine {

// FLT_MAX is about 3.4e38, so 1e39 gives +inf and -1e39 gives -inf.
float JsonNode::getFloat() const {
    // A double beyond float's range has no float value; converting it would be undefined.
    if (std::fabs(number_) > static_cast<double>(FLT_MAX))
        return std::signbit(number_) ? -std::numeric_limits<float>::infinity()
                                     : std::numeric_limits<float>::infinity();
    return static_cast<float>(number_);
}

const JsonNode* JsonNode::getChild(size_t index) const {
    return index < children_.size() ? &children_[index] : nullptr;
}

const JsonNode* JsonNode::getMember(std::string_view name) const {
    // Array elements have empty names, so without this test a lookup of "" in an array would find
    // its first element.
    if (type_ != JsonType::Object) return nullptr;
    for (const JsonNode& c : children_)
        if (c.name_ == name) return &c;
    return nullptr;
}

// Builds our tree straight from nlohmann's SAX events: no intermediate DOM, the text's member order and
// no exception (errors arrive as a call).
class JsonBuilder : public nlohmann::json_sax<nlohmann::json> {
  public:
    std::unique_ptr<JsonNode> root;
    std::string error;

    // In this and the other handlers, true tells the parser to go on and false stops it.
    bool null() override { return add(JsonType::Null) != nullptr; }
    bool boolean(bool v) override { return add(v ? JsonType::True : JsonType::False) != nullptr; }
    // Integers beyond 2^53 may be rounded: 9007199254740993 is stored as 9007199254740992.
    bool number_integer(number_integer_t v) override { return number(static_cast<double>(v)); }
    bool number_unsigned(number_unsigned_t v) override { return number(static_cast<double>(v)); }
    bool number_float(number_float_t v, const string_t&) override { return number(v); }
    bool string(string_t& v) override {
        JsonNode* n = add(JsonType::String);
        n->string_ = std::move(v);
        return true;
    }
    bool binary(binary_t&) override { return add(JsonType::Null) != nullptr; }  // not produced by JSON text
    bool start_object(std::size_t) override { return open(JsonType::Object); }
    bool key(string_t& k) override {
        // The key arrives before its value and waits here for the next add. When that value is an
        // object, add has already taken the key before the inner keys overwrite it.
        key_ = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(JsonType::Array); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        // The message quotes the bytes it choked on; keep the log line plain text.
        error = e.what();
        for (char& c : error)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
        return false;
    }

  private:
    JsonNode* add(JsonType type) {
        JsonNode* n;
        if (open_.empty()) {
            // A value that arrives with no container open is the root of the document.
            root = std::make_unique<JsonNode>();
            n = root.get();
        } else {
            // Only the innermost open container grows, so the pointers to the outer ones stay good.
            JsonNode* parent = open_.back();
            // Growing the vector may move the earlier siblings, but they are finished and no
            // longer on the stack.
            n = &parent->children_.emplace_back();
            if (parent->type_ == JsonType::Object) n->name_ = std::move(key_);
        }
        n->type_ = type;
        return n;
    }
    bool number(double v) {
        add(JsonType::Number)->number_ = v;
        return true;
    }
    bool open(JsonType type) {
        // Tested before the node is added: 512 containers may be open at once, and the start of a
        // 513th is refused.
        if (open_.size() >= JsonDocument::kMaxDepth) {
            // Stopping the parser by returning false does not trigger parse_error, so the reason
            // has to be set here.
            error = "nested deeper than " + std::to_string(JsonDocument::kMaxDepth) + " levels";
            return false;
        }
        open_.push_back(add(type));
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    std::vector<JsonNode*> open_;
    std::string key_;
};

JsonDocument::JsonDocument() : root_(std::make_unique<JsonNode>()) {}
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;
JsonDocument::~JsonDocument() = default;

JsonDocument JsonDocument::parse(std::string_view text, const std::string& source) {
    JsonDocument doc;
    JsonBuilder builder;
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const std::exception& e) {
        // nlohmann reports parse errors through the builder; this is only for running out of memory.
        builder.error = e.what();
    }
    // A root alone is not enough: the text "1 2" builds one from the 1 before the parser fails on
    // what follows.
    if (ok && builder.root) {
        doc.root_ = std::move(builder.root);
        doc.valid_ = true;
    } else {
        doc.error_ = builder.error.empty() ? "no value" : builder.error;
        log("json: cannot parse \"%s\": %s", source.c_str(), doc.error_.c_str());
    }
    return doc;
}

JsonDocument JsonDocument::parseFile(const std::string& file) {
    FileUtils* files = FileUtils::getInstance();
    std::string path = files->fullPathForFilename(file);
    std::optional<std::string> text = files->getDataFromFile(path);
    if (!text) {
        log("json: cannot read \"%s\"", path.c_str());
        // An unreadable file gives the same kind of result as a failed parse, so callers need to
        // test only isValid.
        JsonDocument doc;
        doc.error_ = "cannot read the file";
        return doc;
    }
    // Passes the resolved path as the source, so a parse error is logged with the file that was
    // really read.
    return parse(*text, path);
}

}  // namespace engine
