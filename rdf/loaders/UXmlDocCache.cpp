/*
 * Parses XML files with libxml2 into shared documents held in a process-wide cache keyed by file
 * name, with at most kMaxEntries entries. GetDocument gives the cache ParseFile as its loader.
 * ParseFile opens the file on its own descriptor and builds the parser input by hand, so that its
 * own error and white-space handlers stay installed. It returns a document only when the file is
 * well-formed, turns an empty-document error on a file with no element into an empty document, and
 * otherwise throws through ThrowParseError. The remaining static members forward to the same
 * cache.
 */
#include "rdf/loaders/UXmlDocCache.h"

#include <fcntl.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <system_error>
#include <vector>

#include "rdf/files/UFileVersionCache.h"
#include "rdf/loaders/UXmlParseDetail.h"
#include "text/UFileUtil.h"
#include "text/UStringUtil.h"

namespace velmora {

using namespace xml_detail;

namespace {

struct XmlDocFreer {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct XmlParserCtxtFreer {
    void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};
// Closes the descriptor on every way out of ParseFile, exceptions included.
class FileDescriptor {
public:
    explicit FileDescriptor(const std::string& fileName)
        : fd_(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd_ < 0)
            throw std::system_error(errno, std::generic_category(),
                                    "Cannot open file \"" + fileName + "\"");
    }
    ~FileDescriptor() { ::close(fd_); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

std::shared_ptr<xmlDoc> ParseFile(const std::string& fileName) {
    // xmlInitParser itself is not safe to race on its first call.
    static std::once_flag initialised;
    std::call_once(initialised, xmlInitParser);
    FileDescriptor fd(fileName);
    std::unique_ptr<xmlParserCtxt, XmlParserCtxtFreer> ctxt(xmlNewParserCtxt());
    if (!ctxt) throw std::bad_alloc();
    // Errors go to this handler instead of standard error; XML_PARSE_NOERROR
    // alone does not silence all of them.
    FirstError first;
    // first lives on this stack frame for the whole parse, so the handler's pointer stays valid.
    ctxt->_private = &first;
    ctxt->sax->serror = KeepFirstError;
    // What xmlCtxtReadFd does, but with the white-space handler installed after
    // the options (which would replace it).
    xmlCtxtUseOptions(ctxt.get(), kParseOptions);
    ctxt->sax->ignorableWhitespace = KeepLiteralWhitespace;
    xmlParserInputBufferPtr buffer = xmlParserInputBufferCreateFd(fd.Get(), XML_CHAR_ENCODING_NONE);
    if (!buffer) throw std::bad_alloc();
    buffer->closecallback = nullptr;  // the descriptor closes itself
    xmlParserInputPtr stream = xmlNewIOInputStream(ctxt.get(), buffer, XML_CHAR_ENCODING_NONE);
    if (!stream) {
        // No stream took ownership of the buffer, so it must be freed here.
        xmlFreeParserInputBuffer(buffer);
        throw std::bad_alloc();
    }
    stream->filename = reinterpret_cast<char*>(xmlStrdup(BAD_CAST fileName.c_str()));
    inputPush(ctxt.get(), stream);
    std::unique_ptr<xmlDoc, XmlDocFreer> doc;
    {
        NoExternalEntities guard;
        xmlParseDocument(ctxt.get());
        // The document is taken out of the context so that freeing the context does not free it; a
        // malformed one is freed below.
        doc.reset(ctxt->myDoc);
        ctxt->myDoc = nullptr;
    }
    if (doc && ctxt->wellFormed) return std::shared_ptr<xmlDoc>(std::move(doc));
    doc.reset();

    // The first error the handler recorded wins; the context's last error is used only when none
    // was seen.
    int code = first.code;
    if (!first.seen)
        if (const xmlError* last = xmlCtxtGetLastError(ctxt.get())) code = last->code;
    if (code == XML_ERR_DOCUMENT_EMPTY && HoldsNoElement(fileName)) {
        doc.reset(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
        if (!doc) throw std::bad_alloc();
        return std::shared_ptr<xmlDoc>(std::move(doc));
    }
    ThrowParseError(fileName, ctxt.get(), first);
}

// Built on first use and shared by every caller.
TFileVersionCache<xmlDoc>& Cache() {
    static TFileVersionCache<xmlDoc> cache(TXmlDocCache::kMaxEntries);
    return cache;
}

}  // namespace

TXmlParseError::TXmlParseError(const std::string& fileName, int line,
                               const std::string& parserMessage)
    : std::runtime_error("File \"" + fileName + "\", line " + std::to_string(line) + ": " +
                         parserMessage),
      fileName_(fileName),
      line_(line) {}

std::shared_ptr<xmlDoc> TXmlDocCache::GetDocument(const std::string& fileName) {
    return Cache().Get(fileName, ParseFile);
}

std::size_t TXmlDocCache::Size() {
    return Cache().Size();
}

bool TXmlDocCache::Contains(const std::string& fileName) {
    return Cache().Contains(fileName);
}

void TXmlDocCache::Clear() {
    Cache().Clear();
}

}  // namespace velmora
