#pragma once
// JSON-LD documents, walked as plain JSON rather than expanded: a node's "@id"
// (or "id", or a member that its "@context" maps to "@id") is the subject,
// member names are predicates as written, nested nodes are linked to their
// parent by their identifier, "@graph" arrays hold nodes, and "@type" values
// feed the class list by their short name. Nodes without an identifier get the
// blank labels "_:b0", "_:b1", ... in walk order.
//
// The parsed value comes from TJsonNodeCache (for a file of one object per line:
// its first object only). There are no chunks: every load walks the whole value.
// A large document of many node objects (a top-level array, or "@context" and
// "@graph") is read a node object at a time instead (TJsonGraphStream): the
// same statements, in the same order, with one node in memory.
// The walk keeps its own stack, so nesting depth is bounded by memory, not by
// the call stack.

#include <rapidjson/fwd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rdf/loaders/URdfLoader.h"

namespace velmora {

class TJsonGraphStream;
class TJsonObjectReader;

class TJsonLdLoader : public TRdfLoader {
public:
    // Reading waits for LoadStructure.
    explicit TJsonLdLoader(std::string fileName);
    ~TJsonLdLoader() override;

    // Throws TJsonParseError for a document that cannot be parsed, and
    // std::runtime_error("Not a value") for an identifier that is an object or
    // an array.
    void LoadStructure() override;
    // Always false: the whole document is loaded at once.
    bool HasMore() override;
    // Empties t_spo and walks the whole document again.
    void LoadNextChunk() override;
    void Restart() override;

    // Walks value as the value of member key of the node whose subject is given.
    void Walk(const std::string& subject, std::string_view key, const rapidjson::Value& value);
    // Clears the aliases, then takes them (and prefix list entries) from the
    // object's "@context".
    void ReadContext(const rapidjson::Value& object);
    // The subject of a node: its identifier member dequoted, else the next blank
    // label. Returns the current subject, which it becomes.
    const std::string& NodeSubject(const rapidjson::Value& node);
    // Stores one row by the key rules; returns whether it stored one.
    bool AddStatement(std::string_view subject, std::string_view key, std::string_view object);

    int BlankNodeCounter() const { return blankNodeCounter_; }
    // Whether the last load read the document a node object at a time.
    bool Streamed() const { return streamed_; }

    // Documents of at least this many bytes are read a node object at a time
    // when their layout allows it.
    static inline std::uint64_t StreamFromBytes = 20971520;

private:
    // A key handed down the walk: a member name (or literal) that outlives the
    // walk, or a compound key "parent_child" built in keyArena_.
    struct Key {
        Key() = default;
        explicit Key(std::string_view literal) : text(literal) {}
        Key(std::size_t offset, std::size_t size) : arenaOffset(offset), length(size) {}

        std::string_view text;  // valid when arenaOffset is npos
        std::size_t arenaOffset = std::string::npos;
        std::size_t length = 0;  // of the arena range
    };
    enum class FrameKind { Array, Map, Node };
    // One open array, map of nodes or node of the walk.
    struct Frame {
        Frame(FrameKind k, const rapidjson::Value* v) : kind(k), value(v) {}

        FrameKind kind;
        const rapidjson::Value* value;
        unsigned next = 0;          // index of the next element or member
        int subjectOwner = -1;      // Array, Map: frame whose subject is handed down (-1: walk's)
        std::string subject;        // Node: the node's own subject
        Key key;                    // the key this value was reached by
        bool graph = false;         // Array: elements are nodes ("@graph")
        bool link = false;          // Node: link the node to its parent when done
        std::size_t arenaMark = 0;  // keyArena_ size to return to when popped
    };

    // The walk of the whole root value, counting rows into the estimate.
    void WalkRoot();
    // Whether the document is to be streamed (a stream positioned on its
    // first node is kept for the first walk).
    bool Streamable();
    // Walks the document a node object at a time; false (nothing to be kept)
    // when a node cannot be parsed: the whole document is read then.
    bool WalkStreamed();
    // Walks one element of "@graph" as the whole walk does, its parent being
    // the document's root node.
    void WalkGraphNode(const std::string& rootSubject, const rapidjson::Value& node);
    // Steps through the frames on the stack until it is empty.
    void RunWalk();
    void Visit(int subjectOwner, Key key, const rapidjson::Value& value);
    void PushNode(int parentOwner, Key key, const rapidjson::Value& node, bool link);
    void StepArray(std::size_t index);
    void StepMap(std::size_t index);
    void StepNode(std::size_t index);
    std::string_view KeyText(const Key& key) const;
    const std::string& SubjectOf(int owner) const;

    int blankNodeCounter_ = 0;
    std::string currentSubject_;
    std::string idAlias_;                        // member name that "@context" maps to "@id"
    std::string valueAlias_;                     // ... to "@value"
    std::string typeAlias_;                      // ... to "@type"
    const rapidjson::Value* root_ = nullptr;     // owned by reader_
    std::shared_ptr<TJsonObjectReader> reader_;  // shared with TJsonNodeCache
    int rowsAdded_ = 0;
    bool streamed_ = false;
    std::unique_ptr<TJsonGraphStream> pending_;  // positioned for the first streamed walk

    std::string walkSubject_;   // subject of the value Walk was called for
    std::vector<Frame> stack_;  // open containers, innermost last
    std::string keyArena_;      // compound keys of the open maps of nodes
    std::string dequoted_;      // scratch for values that need dequoting
};

}  // namespace velmora
