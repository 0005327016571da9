/*
 * Reads an XML file through a libxml2 push parser, a block at a time, while the parser's own SAX2
 * handlers build the tree. StartElement and EndElement wrap those handlers: the first element
 * opened is the document element, and onRoot decides whether it is a wrapper. When a top-level
 * element closes, onElement gets it, and then the document element's children are freed. The
 * handlers run inside C code, so anything they throw is stored in TState and stops the parser.
 * Feed rethrows it after xmlParseChunk returns. Read keeps feeding blocks until enough elements
 * were handed over or the file ends.
 */
#include "rdf/loaders/UXmlStream.h"

#include <fcntl.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <system_error>
#include <vector>

#include "rdf/loaders/UXmlDocCache.h"
#include "rdf/loaders/UXmlParseDetail.h"

namespace velmora {

using namespace xml_detail;

// The parser's context and what the element handlers need; FirstError first,
// for KeepFirstError, which finds it through the context's _private.
struct TXmlStream::TState : FirstError {
    xmlParserCtxt* ctxt = nullptr;
    TOnRoot onRoot;
    TOnElement onElement;
    xmlNode* root = nullptr;
    bool wrapper = false;
    int handedOver = 0;          // elements handed over since Read began
    // Set by any element opened after the document element, and cleared when the top-level element
    // holding it is handed over; the document element's own declarations never set it.
    bool namespaces = false;     // the element being built declares namespaces
    std::exception_ptr failure;  // what a handler threw

    // Undoes exactly the conversion made when _private was set, TState to FirstError to void, so
    // the pointer comes back through the FirstError base.
    static TState& Of(void* ctx) {
        auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
        return *static_cast<TState*>(static_cast<FirstError*>(ctxt->_private));
    }
    // An exception must not unwind through libxml2's frames, so it is kept here and the parser is
    // told to stop.
    void Fail() {
        failure = std::current_exception();
        xmlStopParser(ctxt);
    }
};

namespace {

void StartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                  int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int nbDefaulted,
                  const xmlChar** attributes) {
    // The default handler runs first so that ctxt->node is already the new element.
    xmlSAX2StartElementNs(ctx, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes,
                          nbDefaulted, attributes);
    auto& state = TXmlStream::TState::Of(ctx);
    xmlNode* node = state.ctxt->node;
    if (!state.root) {
        state.root = node;
        try {
            state.wrapper = state.onRoot(node);
        } catch (...) {
            state.Fail();
        }
        return;
    }
    if (nbNamespaces > 0) state.namespaces = true;
}

void EndElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri) {
    auto& state = TXmlStream::TState::Of(ctx);
    // Taken before the default handler runs, because that handler moves ctxt->node back to the
    // parent.
    xmlNode* node = state.ctxt->node;
    xmlSAX2EndElementNs(ctx, localname, prefix, uri);
    if (!node || state.failure) return;
    // With rdf:RDF as a wrapper, each child of it is top-level; otherwise only the document
    // element is, and it is handed over at the end of the file.
    bool topLevel = state.wrapper ? node->parent == state.root : node == state.root;
    if (!topLevel) return;
    try {
        state.onElement(node, std::exchange(state.namespaces, false));
    } catch (...) {
        state.Fail();
    }
    ++state.handedOver;
    // The document element itself stays in the tree; the destructor frees it with the document.
    if (node == state.root) return;
    // Everything the document element holds so far goes, the text and
    // comments between descriptions too: the parser joins new text to a text
    // node that stands last, which must not be one it has already closed.
    while (xmlNode* child = state.root->children) {
        xmlUnlinkNode(child);
        xmlFreeNode(child);
    }
}

}  // namespace

TXmlStream::TXmlStream(const std::string& fileName, TOnRoot onRoot, TOnElement onElement)
    : fileName_(fileName), state_(std::make_unique<TState>()) {
    static std::once_flag initialised;
    std::call_once(initialised, xmlInitParser);
    fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        throw std::system_error(errno, std::generic_category(),
                                "Cannot open file \"" + fileName + "\"");
    struct stat info {};
    // If fstat fails, FileSize stays 0.
    if (::fstat(fd_, &info) == 0) fileSize_ = static_cast<std::uint64_t>(info.st_size);
    state_->onRoot = std::move(onRoot);
    state_->onElement = std::move(onElement);
    state_->ctxt = xmlCreatePushParserCtxt(nullptr, nullptr, nullptr, 0, fileName.c_str());
    if (!state_->ctxt) {
        ::close(fd_);
        throw std::bad_alloc();
    }
    xmlParserCtxt* ctxt = state_->ctxt;
    // Of relies on this exact conversion, and KeepFirstError finds its FirstError through it.
    ctxt->_private = static_cast<FirstError*>(state_.get());
    xmlCtxtUseOptions(ctxt, kParseOptions);
    ctxt->sax->serror = KeepFirstError;
    ctxt->sax->ignorableWhitespace = KeepLiteralWhitespace;
    ctxt->sax->startElementNs = StartElement;
    ctxt->sax->endElementNs = EndElement;
}

TXmlStream::~TXmlStream() {
    if (state_->ctxt) {
        // The document built by the parser is detached from the context and freed after it.
        xmlDoc* doc = std::exchange(state_->ctxt->myDoc, nullptr);
        xmlFreeParserCtxt(state_->ctxt);
        if (doc) xmlFreeDoc(doc);
    }
    if (fd_ >= 0) ::close(fd_);
}

void TXmlStream::Feed(const char* bytes, int size, bool last) {
    xmlParserCtxt* ctxt = state_->ctxt;
    {
        // The external-entity loader is swapped, under its lock, only for the duration of this one
        // parse call.
        NoExternalEntities guard;
        xmlParseChunk(ctxt, bytes, size, last ? 1 : 0);
    }
    // A handler's exception takes precedence over any parse error it caused by stopping the
    // parser.
    if (state_->failure) {
        finished_ = true;
        std::rethrow_exception(std::exchange(state_->failure, nullptr));
    }
    if (!ctxt->wellFormed) {
        finished_ = true;
        FirstError first = *state_;
        int code = first.code;
        if (!first.seen)
            if (const xmlError* error = xmlCtxtGetLastError(ctxt)) code = error->code;
        // A file of nothing but a declaration and comments loads nothing.
        if (code == XML_ERR_DOCUMENT_EMPTY && HoldsNoElement(fileName_)) return;
        ThrowParseError(fileName_, ctxt, first);
    }
}

void TXmlStream::Read(int elements) {
    // Small blocks: a chunk ends soon after the elements it asked for.
    constexpr int kBlock = 1 << 13;
    std::vector<char> block(kBlock);
    // Counts only this call's hand-overs, so each Read asks for elements counted from now.
    state_->handedOver = 0;
    while (!finished_ && (elements < 0 || state_->handedOver < elements)) {
        ssize_t n = ::read(fd_, block.data(), block.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(),
                                    "Cannot read file \"" + fileName_ + "\"");
        }
        bytesRead_ += static_cast<std::uint64_t>(n);
        // A read of 0 bytes is passed on as the last chunk, so the parser can report unclosed
        // elements or an empty document.
        Feed(block.data(), static_cast<int>(n), n == 0);
        if (n == 0) finished_ = true;
    }
}

}  // namespace velmora
