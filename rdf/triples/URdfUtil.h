#pragma once
// Term helpers every loader shares, and the RDF kind of a file.

#include <string>
#include <string_view>

namespace velmora {

// One of "xml", "n3", "turtle", "ntriples", "trix", "rdfa", "nquads", "trig",
// "jsonld", from the file's extension (case-insensitive); unknown extensions
// (and none) give "xml".
std::string RdfKindOfFile(std::string_view fileName);

// Short name of an IRI or prefixed name: after the last "#", else ":x" -> x,
// "@x" -> x, "p:x" -> p_x (first colon only), else after the last "/".
std::string LocalName(std::string_view term);

// The text between the first "<" and the next ">" when the term starts with "<"
// and ends with ">"; otherwise the term unchanged.
std::string_view StripAngleBrackets(std::string_view term);

// The reference resolved against the base IRI as RFC 3986 (section 5.2)
// resolves it, dot segments removed. A reference with a scheme of its own is
// returned unchanged but for its dot segments; an empty base leaves every
// reference unchanged.
std::string ResolveIri(std::string_view base, std::string_view reference);

}  // namespace velmora
