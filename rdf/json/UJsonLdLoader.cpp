/*
 * Turns a parsed JSON-LD value into table rows by walking it with an explicit stack of frames.
 * Visit sorts each value into an array frame, a map-of-nodes frame or a node frame, or stores a
 * scalar at once, and RunWalk steps the top frame until the stack is empty. Node frames get their
 * subject from NodeSubject and, when finished, may add a link row under the parent's subject. Map
 * frames build compound keys in keyArena_ and cut the arena back to their mark when popped.
 * WalkRoot walks either the cached whole value or one streamed node at a time, and falls back to
 * the whole value when a streamed node fails to parse.
 */
#include "rdf/json/UJsonLdLoader.h"

#include <rapidjson/document.h>

#include <filesystem>
#include <stdexcept>

#include "rdf/json/UJsonFormatDetector.h"
#include "rdf/json/UJsonGraphStream.h"
#include "rdf/json/UJsonNodeCache.h"
#include "rdf/json/UJsonObjectReader.h"
#include "rdf/triples/URdfUtil.h"
#include "text/UStringUtil.h"

namespace velmora {

namespace {

std::string_view StringOf(const rapidjson::Value& value) {
    return {value.GetString(), value.GetStringLength()};
}

// Text of an immediate value. Numbers arrive as the text written in the
// document (the readers parse them as strings); scratch serves any other.
std::string_view ValueText(const rapidjson::Value& value, std::string& scratch) {
    // The result views a literal, the string inside value, or scratch for a number, so it lives
    // only as long as both value and scratch.
    switch (value.GetType()) {
        case rapidjson::kNullType:
            return "null";
        case rapidjson::kFalseType:
            return "false";
        case rapidjson::kTrueType:
            return "true";
        case rapidjson::kStringType:
            return StringOf(value);
        case rapidjson::kNumberType:
            if (value.IsInt64())
                scratch = std::to_string(value.GetInt64());
            else if (value.IsUint64())
                scratch = std::to_string(value.GetUint64());
            else
                scratch = std::to_string(value.GetDouble());
            return scratch;
        default:
            // An object or array used as an identifier reaches this throw, which ends the load.
            throw std::runtime_error("Not a value");
    }
}

// The member of that name; nullptr when there is none or value is no object.
const rapidjson::Value* FindMember(const rapidjson::Value& value, std::string_view name) {
    if (!value.IsObject()) return nullptr;
    // Linear scan in document order, so when a name repeats the first member with that name wins.
    for (auto m = value.MemberBegin(); m != value.MemberEnd(); ++m)
        if (StringOf(m->name) == name) return &m->value;
    return nullptr;
}

// An object whose members are all objects (also one without members) is a map
// of nodes rather than a node.
bool IsMapOfNodes(const rapidjson::Value& object) {
    for (auto m = object.MemberBegin(); m != object.MemberEnd(); ++m)
        if (!m->value.IsObject()) return false;
    // An empty object also counts, so it becomes a map frame that pops at once and stores no rows.
    return true;
}

// Short class name of a type value: after the last "#", else after the last
// "/"; then after the last ":" and without an extension from the last ".".
std::string ClassName(std::string_view type) {
    std::size_t cut = type.rfind('#');
    if (cut == std::string_view::npos) cut = type.rfind('/');
    if (cut != std::string_view::npos) type.remove_prefix(cut + 1);
    cut = type.rfind(':');
    if (cut != std::string_view::npos) type.remove_prefix(cut + 1);
    cut = type.rfind('.');
    if (cut != std::string_view::npos) type = type.substr(0, cut);
    return std::string(type);
}

std::string DequotedCopy(std::string_view text) {
    // Text is copied unchanged unless its first or last character is a quote; only such text goes
    // to Dequote.
    if (text.empty() || (text.front() != '"' && text.back() != '"')) return std::string(text);
    return Dequote(text, '"');
}

// RunWalk releases the frame vector once its capacity passes this many frames, so one deeply
// nested document does not keep that memory for later walks.
constexpr std::size_t kKeptStackFrames = 1024;

}  // namespace

TJsonLdLoader::TJsonLdLoader(std::string fileName) : TRdfLoader(std::move(fileName)) {}

TJsonLdLoader::~TJsonLdLoader() = default;

void TJsonLdLoader::LoadStructure() {
    estimatedTotal_ = 0;
    blankNodeCounter_ = 0;
    streamed_ = Streamable();
    // When the file is read whole, root_ points into the cached reader's parsed value, and reader_
    // keeps that value alive even if the cache drops the reader.
    if (!streamed_) {
        reader_ = TJsonNodeCache::GetJsonReader(fileName_);
        root_ = &reader_->ParsedValue();
    }
    WalkRoot();
}

bool TJsonLdLoader::Streamable() {
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(fileName_, ec);
    // A size that cannot be read, or a file under the threshold, is read whole.
    if (ec || size < StreamFromBytes) return false;
    // Files of one object per line keep their own reader.
    TJsonFormatDetector& detector = TJsonFormatDetector::Instance();
    if (detector.IsOneObjectPerLine(fileName_) || detector.IsMultiLineObjects(fileName_))
        return false;
    // The constructor scans the file; the stream is kept so the first walk does not scan it again.
    pending_ = std::make_unique<TJsonGraphStream>(fileName_);
    if (pending_->Layout() != TJsonGraphStream::TLayout::None) return true;
    pending_.reset();
    return false;
}

bool TJsonLdLoader::WalkStreamed() {
    std::unique_ptr<TJsonGraphStream> stream =
        pending_ ? std::move(pending_) : std::make_unique<TJsonGraphStream>(fileName_);
    if (stream->Layout() == TJsonGraphStream::TLayout::None) return false;
    constexpr unsigned kFlags =
        rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
    const bool graph = stream->Layout() == TJsonGraphStream::TLayout::Graph;
    std::string rootSubject;
    if (graph) {
        // The root holds only the context: it gives the aliases and takes the
        // first blank label, as in the walk of the whole document.
        std::string text = stream->ContextText().empty()
                               ? std::string("{}")
                               : "{\"@context\":" + stream->ContextText() + "}";
        rapidjson::Document root;
        root.Parse<kFlags>(text.data(), text.size());
        if (root.HasParseError()) return false;
        ReadContext(root);
        // The root has only "@context", so this takes a blank label for it, just as the whole walk
        // does for the root object.
        rootSubject = NodeSubject(root);
    }
    std::string text;
    while (stream->Next(text)) {
        // A document of its own for each node: a reused one would keep every
        // node's memory.
        rapidjson::Document node;
        node.Parse<kFlags>(text.data(), text.size());
        // Rows from earlier nodes are still in the table here; WalkRoot empties it before reading
        // the document whole.
        if (node.HasParseError()) return false;
        // Top-level array elements are walked under an empty subject and key, so StepNode adds no
        // link row for them, as in the whole walk of a top-level array.
        if (graph)
            WalkGraphNode(rootSubject, node);
        else
            Walk("", "", node);
    }
    return true;
}

void TJsonLdLoader::WalkGraphNode(const std::string& rootSubject, const rapidjson::Value& node) {
    walkSubject_ = rootSubject;
    stack_.clear();
    keyArena_.clear();
    // Pushed as a node without a link and without ReadContext, just as StepArray handles an
    // element of a "@graph" array, so the root's aliases stay in force.
    PushNode(-1, Key("@graph"), node, false);
    RunWalk();
}

bool TJsonLdLoader::HasMore() {
    return false;
}

void TJsonLdLoader::LoadNextChunk() {
    table_->Clear();
    WalkRoot();
}

void TJsonLdLoader::Restart() {
    estimatedTotal_ = 0;
    LoadNextChunk();
}

void TJsonLdLoader::WalkRoot() {
    // Every walk numbers its blank nodes from 0, so that a reload stores the
    // same subjects as the first load.
    blankNodeCounter_ = 0;
    rowsAdded_ = 0;
    // On failure the rows already stored are dropped and the counters reset, so reading the whole
    // document stores the same rows and labels as a fresh load; GetJsonReader may throw there.
    if (streamed_ && !WalkStreamed()) {
        // A node the parser refuses: the whole document is read, and tells.
        streamed_ = false;
        table_->Clear();
        blankNodeCounter_ = 0;
        rowsAdded_ = 0;
        reader_ = TJsonNodeCache::GetJsonReader(fileName_);
        root_ = &reader_->ParsedValue();
    }
    if (!streamed_ && root_) Walk("", "", *root_);
    table_->Flush();
    // The estimate is the number of rows actually stored, as counted by AddStatement.
    estimatedTotal_ = rowsAdded_;
}

void TJsonLdLoader::Walk(const std::string& subject, std::string_view key,
                         const rapidjson::Value& value) {
    walkSubject_ = subject;
    stack_.clear();
    keyArena_.clear();
    // Key(key) keeps only a view, so the caller's key text must outlive the walk.
    Visit(-1, Key(key), value);
    RunWalk();
}

void TJsonLdLoader::RunWalk() {
    // Each step advances the top frame by one element or member, or pops it; a frame pushed by
    // Visit is stepped next, which gives depth-first document order.
    while (!stack_.empty()) {
        std::size_t top = stack_.size() - 1;
        switch (stack_[top].kind) {
            case FrameKind::Array:
                StepArray(top);
                break;
            case FrameKind::Map:
                StepMap(top);
                break;
            case FrameKind::Node:
                StepNode(top);
                break;
        }
    }
    if (stack_.capacity() > kKeptStackFrames) stack_ = {};
    keyArena_.clear();
    keyArena_.shrink_to_fit();
}

std::string_view TJsonLdLoader::KeyText(const Key& key) const {
    // An arena key views keyArena_ and is valid only until the arena next grows, so callers use it
    // at once.
    if (key.arenaOffset == std::string::npos) return key.text;
    return std::string_view(keyArena_).substr(key.arenaOffset, key.length);
}

const std::string& TJsonLdLoader::SubjectOf(int owner) const {
    // Owner -1 is the subject given to Walk or WalkGraphNode; any other owner is a Node frame
    // below every frame that refers to it.
    return owner < 0 ? walkSubject_ : stack_[owner].subject;
}

void TJsonLdLoader::Visit(int subjectOwner, Key key, const rapidjson::Value& value) {
    if (value.IsArray()) {
        Frame frame(FrameKind::Array, &value);
        frame.subjectOwner = subjectOwner;
        frame.key = key;
        // Only an array reached by the key "@graph" holds nodes pushed without a link; every other
        // array hands its owner and key to its elements, so each element is stored under the same
        // predicate.
        frame.graph = KeyText(key) == "@graph";
        frame.arenaMark = keyArena_.size();
        stack_.push_back(std::move(frame));
        return;
    }
    if (value.IsObject()) {
        if (IsMapOfNodes(value)) {
            Frame frame(FrameKind::Map, &value);
            frame.subjectOwner = subjectOwner;
            frame.key = key;
            frame.arenaMark = keyArena_.size();
            stack_.push_back(std::move(frame));
            return;
        }
        // Each node object replaces the aliases with those of its own "@context", and clears them
        // when it has none.
        ReadContext(value);
        PushNode(subjectOwner, key, value, true);
        return;
    }
    std::string scratch;
    std::string_view text = ValueText(value, scratch);
    // The dequoted text goes into the member dequoted_, so the view stays valid through the
    // AddStatement call below.
    if (!text.empty() && (text.front() == '"' || text.back() == '"')) {
        dequoted_ = Dequote(text, '"');
        text = dequoted_;
    }
    AddStatement(SubjectOf(subjectOwner), KeyText(key), text);
}

void TJsonLdLoader::PushNode(int parentOwner, Key key, const rapidjson::Value& node, bool link) {
    Frame frame(FrameKind::Node, &node);
    // The subject is taken at push time, so blank labels follow the order in which nodes are
    // opened.
    frame.subject = NodeSubject(node);
    frame.subjectOwner = parentOwner;
    frame.key = key;
    frame.link = link;
    frame.arenaMark = keyArena_.size();
    stack_.push_back(std::move(frame));
}

void TJsonLdLoader::StepArray(std::size_t index) {
    Frame& frame = stack_[index];
    const rapidjson::Value& array = *frame.value;
    if (frame.next >= array.Size()) {
        // Cutting the arena back to its size at push drops every key built beneath this frame.
        keyArena_.resize(frame.arenaMark);
        stack_.pop_back();
        return;
    }
    const rapidjson::Value& element = array[frame.next++];
    // Copies: pushing a frame may move the stack.
    const int owner = frame.subjectOwner;
    const Key key = frame.key;
    if (frame.graph)
        PushNode(owner, key, element, false);
    else
        Visit(owner, key, element);
}

void TJsonLdLoader::StepMap(std::size_t index) {
    Frame& frame = stack_[index];
    const rapidjson::Value& map = *frame.value;
    if (frame.next >= map.MemberCount()) {
        keyArena_.resize(frame.arenaMark);
        stack_.pop_back();
        return;
    }
    const auto member = map.MemberBegin() + frame.next++;
    const std::string_view name = StringOf(member->name);
    const int owner = frame.subjectOwner;
    // A "@graph" member keeps the literal key, so Visit treats an array under it as a list of
    // nodes.
    Key childKey("@graph");
    if (name != "@graph") {
        // The child's key is this map's key + "_" + the member's local name. When
        // this map's key already ends the arena it is extended in place, so that a
        // chain of nested maps costs its longest key, not the sum of all of them.
        keyArena_.resize(frame.arenaMark);
        // Example: a map reached by "a" with member b builds "a_b" at offset 0; a map below it,
        // reached by that key, with member c finds its key ending the arena and extends it to
        // "a_b_c" at the same offset.
        std::size_t start;
        if (frame.key.arenaOffset != std::string::npos &&
            frame.key.arenaOffset + frame.key.length == keyArena_.size()) {
            start = frame.key.arenaOffset;
        } else {
            start = keyArena_.size();
            // The parent key is copied first because its text may lie inside keyArena_, and
            // appending can reallocate the arena under that view.
            std::string parentKey(KeyText(frame.key));
            keyArena_.append(parentKey);
        }
        keyArena_.push_back('_');
        keyArena_.append(LocalName(name));
        childKey = Key(start, keyArena_.size() - start);
    }
    Visit(owner, childKey, member->value);
}

void TJsonLdLoader::StepNode(std::size_t index) {
    Frame& frame = stack_[index];
    const rapidjson::Value& node = *frame.value;
    // A non-object node, such as a scalar in a "@graph" array, has no members and finishes at
    // once, although its push already took a blank label.
    if (!node.IsObject() || frame.next >= node.MemberCount()) {
        if (frame.link) {
            std::string_view link = frame.subject;
            std::string linkText;
            // A node whose only member is a one-element array holding an object with "@id", e.g.
            // {"p":[{"@id":"x"}]}, is linked by "x" instead of by its own subject.
            if (node.IsObject() && node.MemberCount() == 1) {
                const rapidjson::Value& only = node.MemberBegin()->value;
                if (only.IsArray() && only.Size() == 1) {
                    if (const rapidjson::Value* id = FindMember(only[0], "@id")) {
                        std::string scratch;
                        linkText = DequotedCopy(ValueText(*id, scratch));
                        link = linkText;
                    }
                }
            }
            const std::string& parent = SubjectOf(frame.subjectOwner);
            std::string_view key = KeyText(frame.key);
            // No link row is stored at the walk's top level, where the parent subject is empty, or
            // for an empty key.
            if (!parent.empty() && !key.empty()) AddStatement(parent, key, link);
        }
        keyArena_.resize(frame.arenaMark);
        stack_.pop_back();
        return;
    }
    const auto member = node.MemberBegin() + frame.next++;
    const std::string_view name = StringOf(member->name);
    // The context is read through ReadContext only and is never stored as rows.
    if (name == "@context") return;
    Visit(static_cast<int>(index), Key(name), member->value);
}

void TJsonLdLoader::ReadContext(const rapidjson::Value& object) {
    // Clearing first means aliases never carry over from the previous node object.
    idAlias_.clear();
    valueAlias_.clear();
    typeAlias_.clear();
    const rapidjson::Value* context = FindMember(object, "@context");
    if (!context) return;
    auto readMembers = [this](const rapidjson::Value& map) {
        std::string scratch;
        for (auto m = map.MemberBegin(); m != map.MemberEnd(); ++m) {
            // Nested term definitions and lists are skipped; only terms mapped to plain text take
            // part.
            if (m->value.IsObject() || m->value.IsArray()) continue;
            std::string name(StringOf(m->name));
            std::string text = DequotedCopy(ValueText(m->value, scratch));
            if (text == "@id")
                idAlias_ = name;
            else if (text == "@value")
                valueAlias_ = name;
            else if (text == "@type")
                typeAlias_ = name;
            // Every scalar term, alias or not, also goes into the prefix list under its own name.
            prefixes_->Set(name, text);
        }
    };
    // A context may also be a list of contexts; remote ones (strings) are not
    // fetched.
    if (context->IsObject()) {
        readMembers(*context);
    } else if (context->IsArray()) {
        for (const auto& element : context->GetArray())
            if (element.IsObject()) readMembers(element);
    }
}

const std::string& TJsonLdLoader::NodeSubject(const rapidjson::Value& node) {
    const rapidjson::Value* id = nullptr;
    // The order settles which member wins when there are several: "@id", then "id", then the id
    // alias, then the value members; an empty alias is skipped so it cannot match an empty member
    // name.
    for (std::string_view name :
         {std::string_view("@id"), std::string_view("id"), std::string_view(idAlias_),
          std::string_view("@value"), std::string_view("value"), std::string_view(valueAlias_)}) {
        if (name.empty()) continue;
        if ((id = FindMember(node, name))) break;
    }
    if (id) {
        std::string scratch;
        currentSubject_ = DequotedCopy(ValueText(*id, scratch));
    } else {
        // Without an identifier, the first such node of a walk is "_:b0" and the next is "_:b1".
        currentSubject_ = "_:b" + std::to_string(blankNodeCounter_++);
    }
    return currentSubject_;
}

bool TJsonLdLoader::AddStatement(std::string_view subject, std::string_view key,
                                 std::string_view object) {
    // Identifier members only choose the subject and store no row.
    if (key == "@id" || key == "id" || key == "@value" || key == "value" || key == idAlias_ ||
        key == valueAlias_)
        return false;
    if (key == "@type" || key == "type" || key == typeAlias_) {
        std::string className = ClassName(object);
        classes_->Add(className);
        // "@type" is stored under the predicate "type", a type alias under its own name, and the
        // object as the short class name; for example "schema:Person" is stored as "Person".
        if (StartsWith(key, "@")) key.remove_prefix(1);
        AddTriple(subject, key, className, "", "");
        ++rowsAdded_;
        return true;
    }
    // Any other keyword, such as "@context" or "@list", stores nothing.
    if (StartsWith(key, "@")) return false;
    AddTriple(subject, key, object, "", "");
    ++rowsAdded_;
    return true;
}

}  // namespace velmora
