/*
 * Stores text pairs in a vector, in insertion order, beside a hash index from each key to its
 * position there, and converts them to and from property list XML. The vector and the index must
 * change together, since lookups trust the stored positions. Reading resolves the path, loads the
 * bytes and parses them into a dictionary. Writing checks the characters first, then formats the
 * whole text in memory and hands it to the file utilities.
 */
#include "engine/dictionary_file.h"

#include <tinyxml2.h>

#include <cstring>
#include <optional>

#include "engine/file_utils.h"
#include "engine/log.h"

namespace engine {

void Dictionary::set(const std::string& key, std::string value) {
    auto it = index_.find(key);
    if (it != index_.end()) {
        entries_[it->second].value = std::move(value);
        return;
    }
    // The size before the append is the new entry's position, so the index is filled before the
    // vector grows.
    index_.emplace(key, entries_.size());
    entries_.push_back({key, std::move(value)});
}

// The pointer leads into the vector, so an append, an erase or a clear can leave it dangling; copy
// the value to keep it longer.
const std::string* Dictionary::find(const std::string& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].value;
}

bool Dictionary::erase(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    size_t at = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<long>(at));
    // Entries behind the gap moved down by one, so their positions follow: erasing b from a, b, c
    // turns c's 2 into 1. The cost grows with the size of the dictionary.
    for (auto& [k, i] : index_)
        if (i > at) --i;
    return true;
}

void Dictionary::clear() {
    entries_.clear();
    index_.clear();
}

bool operator==(const Dictionary::Entry& a, const Dictionary::Entry& b) {
    return a.key == b.key && a.value == b.value;
}

bool operator==(const Dictionary& a, const Dictionary& b) {
    // Order counts: the same pairs inserted in another order compare unequal. The index follows
    // from the entries and needs no comparison.
    return a.entries_ == b.entries_;
}

namespace {

using tinyxml2::XMLElement;

// All the text directly inside an element (text and CDATA pieces), or nothing when it holds elements.
std::optional<std::string> textOf(const XMLElement* e) {
    std::string out;
    // Comments are neither elements nor text and are passed over, so a comment between "a" and "b"
    // yields "ab". An element without children gives an empty string, not nothing.
    for (const tinyxml2::XMLNode* n = e->FirstChild(); n; n = n->NextSibling()) {
        if (n->ToElement()) return std::nullopt;
        if (const tinyxml2::XMLText* t = n->ToText()) out += t->Value();
    }
    return out;
}

std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Two things tinyxml2 would not give back: a carriage return (XML reads every one as a line feed) and text
// that is all white space (dropped). Both survive as character references.
class PlistPrinter : public tinyxml2::XMLPrinter {
  public:
    void text(const std::string& s) {
        PushText("");  // closes the start tag before anything is written raw
        // A single space is written as &#32;. Write is used because PushText would escape the
        // ampersand.
        if (!s.empty() && s.find_first_not_of(" \t\r\n") == std::string::npos) {
            for (char c : s)
                Write(("&#" + std::to_string(static_cast<int>(c)) + ";").c_str());
            return;
        }
        // "a\rb" goes out as "a", the raw reference, then "b"; the last piece, perhaps empty, ends
        // the loop.
        size_t from = 0;
        for (;;) {
            size_t cr = s.find('\r', from);
            PushText(s.substr(from, cr == std::string::npos ? std::string::npos : cr - from).c_str());
            if (cr == std::string::npos) return;
            Write("&#13;");
            from = cr + 1;
        }
    }
};

}  // namespace

Dictionary DictionaryFile::parse(std::string_view xml, const std::string& source, bool* ok) {
    Dictionary out;
    // Failure is the default, so the early returns below need not set it.
    if (ok) *ok = false;
    // Whitespace kept: a value's spaces and line breaks are part of the text.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        log("dictionary: cannot parse \"%s\": %s", source.c_str(), doc.ErrorStr());
        return out;
    }
    const XMLElement* root = doc.RootElement();
    const XMLElement* dict = nullptr;
    if (root && std::strcmp(root->Name(), "plist") == 0) {
        dict = root->FirstChildElement();
        if (dict && (std::strcmp(dict->Name(), "dict") != 0 || dict->NextSiblingElement())) dict = nullptr;
    }
    if (!dict) {
        log("dictionary: \"%s\" is not a property list holding one dictionary", source.c_str());
        return out;
    }
    auto malformed = [&](const XMLElement* at, const char* why) {
        log("dictionary: \"%s\" line %d: %s; nothing read", source.c_str(), at->GetLineNum(), why);
        out.clear();
        return out;
    };
    // Each pass consumes two elements: the body moves k on to the value, and the loop step then
    // goes to the next key. A repeated key keeps its first position and takes the last value.
    for (const XMLElement* k = dict->FirstChildElement(); k; k = k->NextSiblingElement()) {
        if (std::strcmp(k->Name(), "key") != 0) return malformed(k, "a value without a key");
        std::optional<std::string> key = textOf(k);
        if (!key) return malformed(k, "a key that is not text");
        const XMLElement* v = k->NextSiblingElement();
        if (!v || std::strcmp(v->Name(), "key") == 0) return malformed(k, "a key without a value");
        k = v;
        std::string type = v->Name();
        if (type == "dict" || type == "array") {
            log("dictionary: \"%s\": the value of \"%s\" is a <%s>, not text; skipped", source.c_str(),
                key->c_str(), type.c_str());
            continue;
        }
        if (type == "true" || type == "false") {
            out.set(*key, type);
            continue;
        }
        // An <integer> holding " 7 " becomes "7", while a <string> keeps its spaces.
        bool scalar = type == "integer" || type == "real" || type == "date" || type == "data";
        if (type != "string" && !scalar) return malformed(v, "an element that is not a property list value");
        std::optional<std::string> text = textOf(v);
        if (!text) return malformed(v, "a value that is not text");
        out.set(*key, scalar ? trimmed(*text) : std::move(*text));
    }
    if (ok) *ok = true;
    return out;
}

// Every value goes out as a <string>, so an <integer> that was read keeps its text but not its
// type.
std::string DictionaryFile::format(const Dictionary& dictionary) {
    PlistPrinter p;
    p.PushDeclaration("xml version=\"1.0\" encoding=\"UTF-8\"");
    p.OpenElement("plist");
    p.PushAttribute("version", "1.0");
    p.OpenElement("dict");
    for (const Dictionary::Entry& e : dictionary.entries()) {
        p.OpenElement("key");
        p.text(e.key);
        p.CloseElement();
        p.OpenElement("string");
        p.text(e.value);
        p.CloseElement();
    }
    p.CloseElement();
    p.CloseElement();
    // CStrSize counts the terminating zero, which must not become part of the string.
    return std::string(p.CStr(), p.CStrSize() > 0 ? p.CStrSize() - 1 : 0);
}

Dictionary DictionaryFile::read(const std::string& file, bool* ok) {
    FileUtils* files = FileUtils::getInstance();
    std::string path = files->fullPathForFilename(file);
    std::optional<std::string> xml = files->getDataFromFile(path);
    if (!xml) {
        if (ok) *ok = false;
        log("dictionary: cannot read \"%s\"", path.c_str());
        return {};
    }
    return parse(*xml, path, ok);
}

bool DictionaryFile::write(const std::string& path, const Dictionary& dictionary) {
    // XML cannot carry control characters other than tab, line feed and carriage return (nor a zero byte):
    // refuse rather than write a file that reads back different.
    auto carriable = [](const std::string& t) {
        // Unsigned, because UTF-8 bytes from 0x80 up could be negative as plain char and look like
        // control characters.
        for (unsigned char c : t)
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
        return true;
    };
    for (const Dictionary::Entry& e : dictionary.entries()) {
        if (!carriable(e.key) || !carriable(e.value)) {
            log("dictionary: \"%s\" not written: a key or value holds a control character", path.c_str());
            return false;
        }
    }
    return FileUtils::getInstance()->writeFileAtomically(path, format(dictionary));
}

}  // namespace engine
