#pragma once
// The rows the RDF/XML loader should store for a graph that another reader
// (a W3C suite's expected file, rapper) read from the same document: the graph
// mapped once through the XML view, as alternatives where the view keeps a
// form the graph cannot tell.
//
//  - IRIs: as the graph has them, or any text written in the document (an
//    attribute value) or stored by the loader that resolves to them against
//    the document's IRI, directly or as "#" + an rdf:ID: without an xml:base the
//    view keeps IRIs as written.
//  - Collections (only when the document has parseType="Collection"): a list
//    of blank nodes with rdf:first and rdf:rest becomes one row per member.
//  - Joining: values of one subject, predicate and datatype (type statements
//    aside) are either separate rows (several descriptions of one subject) or
//    one row joined by "," in any order (several property elements of one
//    description); every combination of the two is an alternative.
//  - object_datatype: the literal's datatype IRI (as above) or language tag.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ConformanceSupport.h"
#include "rdf/triples/URdfUtil.h"

namespace velmora::test::xmlview {

using w3c::ExpectedRow;
using w3c::Field;
using w3c::Statement;
using w3c::Term;

// Attribute values of the document, entities replaced; empty for a document
// that is not well-formed.
inline std::vector<std::string> AttributeValues(const std::string& path) {
    std::vector<std::string> out;
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(
        xmlReadFile(path.c_str(), nullptr,
                    XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    if (!doc) return out;
    std::function<void(xmlNode*)> walk = [&](xmlNode* node) {
        for (; node; node = node->next) {
            if (node->type != XML_ELEMENT_NODE) continue;
            for (xmlAttr* a = node->properties; a; a = a->next) {
                xmlChar* v = xmlNodeListGetString(doc.get(), a->children, 1);
                out.emplace_back(v ? reinterpret_cast<const char*>(v) : "");
                xmlFree(v);
            }
            walk(node->children);
        }
    };
    walk(xmlDocGetRootElement(doc.get()));
    return out;
}

class ViewMapper {
public:
    // documentIri: the IRI the other reader resolved relative references
    // against; written: texts that may stand for an IRI (see above).
    ViewMapper(std::string documentIri, std::vector<std::string> written, bool collections)
        : documentIri_(std::move(documentIri)), collections_(collections) {
        for (auto& w : written) {
            resolved_[ResolveIri(documentIri_, w)].insert(w);
            resolved_[ResolveIri(documentIri_, "#" + w)].insert(w);
            written_[Lowered(w)].insert(w);
        }
    }

    // The alternatives, each a full set of expected rows.
    std::vector<std::vector<ExpectedRow>> Views(std::vector<Statement> graph) const {
        if (collections_) graph = CollapseLists(std::move(graph));
        std::vector<ExpectedRow> rows;
        std::vector<std::string> keys;  // subject, predicate and datatype of each row
        for (const auto& st : graph) {
            rows.push_back(ExpectedRow{NodeField(st.s), w3c::Text(st.p.value), NodeField(st.o),
                                       w3c::Text(""), DatatypeField(st.o)});
            keys.push_back(st.s.value + '\n' + st.p.value + '\n' + st.o.lang + '\n' +
                           st.o.datatype + '\n' + (st.s.kind == Term::Blank ? "b" : "i"));
        }
        // Groups that the view may join into one row.
        std::map<std::string, std::vector<std::size_t>> groups;
        for (std::size_t i = 0; i < graph.size(); ++i)
            if (graph[i].p.value != std::string(w3c::kRdf) + "type" &&
                graph[i].o.kind != Term::Blank)
                groups[keys[i]].push_back(i);
        std::vector<std::vector<std::size_t>> joinable;
        for (auto& [key, members] : groups)
            if (members.size() > 1 && members.size() <= 4) joinable.push_back(members);
        std::vector<std::vector<ExpectedRow>> views;
        std::size_t combinations = std::size_t{1} << std::min<std::size_t>(joinable.size(), 10);
        for (std::size_t mask = 0; mask < combinations; ++mask) {
            std::vector<bool> dropped(rows.size(), false);
            std::vector<ExpectedRow> view;
            for (std::size_t g = 0; g < joinable.size() && g < 10; ++g) {
                if (!(mask & (std::size_t{1} << g))) continue;
                ExpectedRow joined = rows[joinable[g].front()];
                joined[2] = JoinedField(rows, joinable[g]);
                for (std::size_t i : joinable[g]) dropped[i] = true;
                view.push_back(joined);
            }
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (!dropped[i]) view.push_back(rows[i]);
            views.push_back(std::move(view));
        }
        return views;
    }

private:
    static std::string Lowered(std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    }
    Field IriField(const std::string& iri) const {
        Field f = w3c::Text(iri);
        auto it = resolved_.find(iri);
        if (it != resolved_.end())
            for (const auto& w : it->second)
                if (w != iri) f.texts.push_back(w);
        return f;
    }
    Field NodeField(const Term& t) const {
        if (t.kind == Term::Blank) return w3c::BlankField(t.value);
        if (t.kind == Term::Iri) return IriField(t.value);
        return w3c::Text(t.value);
    }
    Field DatatypeField(const Term& t) const {
        if (t.kind != Term::Literal) return w3c::Text("");
        if (!t.lang.empty()) {
            // Tags compare ignoring case; the view keeps them as written.
            Field f = w3c::Text(t.lang);
            auto it = written_.find(Lowered(t.lang));
            if (it != written_.end())
                for (const auto& w : it->second)
                    if (w != t.lang) f.texts.push_back(w);
            return f;
        }
        return t.datatype.empty() ? w3c::Text("") : IriField(t.datatype);
    }
    // Every order of the members, every accepted text of each.
    static Field JoinedField(const std::vector<ExpectedRow>& rows,
                             const std::vector<std::size_t>& members) {
        std::vector<std::size_t> order = members;
        std::sort(order.begin(), order.end());
        Field out;
        do {
            std::vector<std::string> texts{""};
            for (std::size_t k = 0; k < order.size(); ++k) {
                std::vector<std::string> next;
                for (const auto& prefix : texts)
                    for (const auto& t : rows[order[k]][2].texts)
                        next.push_back(k == 0 ? t : prefix + "," + t);
                texts = std::move(next);
            }
            out.texts.insert(out.texts.end(), texts.begin(), texts.end());
        } while (std::next_permutation(order.begin(), order.end()));
        return out;
    }
    static std::vector<Statement> CollapseLists(std::vector<Statement> graph) {
        const std::string first = std::string(w3c::kRdf) + "first";
        const std::string rest = std::string(w3c::kRdf) + "rest";
        std::map<std::string, Term> firstOf, restOf;
        std::map<std::string, int> uses;  // statements with the blank node as subject
        std::set<std::string> restObjects;
        for (const auto& st : graph) {
            if (st.s.kind != Term::Blank) continue;
            ++uses[st.s.value];
            if (st.p.value == first) firstOf[st.s.value] = st.o;
            if (st.p.value == rest) {
                restOf[st.s.value] = st.o;
                if (st.o.kind == Term::Blank) restObjects.insert(st.o.value);
            }
        }
        auto isCell = [&](const std::string& b) {
            return firstOf.count(b) && restOf.count(b) && uses[b] == 2;
        };
        std::set<std::string> cells;
        std::vector<Statement> out;
        for (const auto& st : graph) {
            if (st.o.kind != Term::Blank || !isCell(st.o.value) || restObjects.count(st.o.value) ||
                (st.s.kind == Term::Blank && isCell(st.s.value))) {
                out.push_back(st);
                continue;
            }
            for (std::string cell = st.o.value; isCell(cell);) {
                cells.insert(cell);
                out.push_back(Statement{st.s, st.p, firstOf[cell], {}});
                const Term& next = restOf[cell];
                if (next.kind != Term::Blank) break;
                cell = next.value;
            }
        }
        std::vector<Statement> kept;
        for (auto& st : out)
            if (!(st.s.kind == Term::Blank && cells.count(st.s.value))) kept.push_back(st);
        return kept;
    }

    std::string documentIri_;
    bool collections_;
    std::map<std::string, std::set<std::string>> resolved_;  // IRI -> texts resolving to it
    std::map<std::string, std::set<std::string>> written_;   // lower-cased -> texts
};

// Whether a stored row could pair with an expected one, blank nodes aside.
inline bool Fits(const Row& r, const ExpectedRow& e) {
    const std::string* fields[] = {&r.s, &r.p, &r.o, &r.g, &r.dt};
    for (std::size_t i = 0; i < e.size(); ++i) {
        if (!e[i].blank.empty()) {
            if (fields[i]->rfind("_:", 0) != 0) return false;
        } else if (std::find(e[i].texts.begin(), e[i].texts.end(), *fields[i]) ==
                   e[i].texts.end()) {
            return false;
        }
    }
    return true;
}

// The rows of either side that nothing on the other side fits: what a
// mismatch is about, where the full listing would bury it.
inline std::string Unpaired(const std::vector<Row>& stored, const std::vector<ExpectedRow>& view) {
    std::ostringstream out;
    for (const auto& r : stored)
        if (std::none_of(view.begin(), view.end(), [&](const auto& e) { return Fits(r, e); }))
            out << "stored, not expected: " << r << "\n";
    for (const auto& e : view)
        if (std::none_of(stored.begin(), stored.end(), [&](const auto& r) { return Fits(r, e); }))
            out << "expected, not stored: " << w3c::Describe(e) << "\n";
    return out.str();
}

// Empty when the stored rows match one of the views, else why the closest
// (fewest unpaired rows) did not.
inline std::string MatchAnyView(const std::vector<Row>& stored,
                                const std::vector<std::vector<ExpectedRow>>& views) {
    std::string closest;
    for (const auto& view : views) {
        std::string why = w3c::MatchRows(stored, view);
        if (why.empty()) return "";
        std::string unpaired = Unpaired(stored, view);
        if (!unpaired.empty()) why = unpaired;
        if (closest.empty() || why.size() < closest.size()) closest = why;
    }
    return closest;
}

// Texts that may stand for an IRI as written: the document's attribute values
// and the subjects, objects and datatypes the loader stored.
inline std::vector<std::string> WrittenTexts(const std::string& path,
                                             const std::vector<Row>& stored) {
    std::vector<std::string> out = AttributeValues(path);
    for (const auto& r : stored) {
        out.push_back(r.s);
        out.push_back(r.o);
        out.push_back(r.dt);
    }
    return out;
}

}  // namespace velmora::test::xmlview
