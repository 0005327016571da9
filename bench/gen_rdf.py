#!/usr/bin/env python3
"""Generates benchmark RDF documents (never committed).

  gen_rdf.py ntriples N FILE      N triples as N-Triples
  gen_rdf.py turtle N FILE        the same N triples written as Turtle
  gen_rdf.py relational S P FILE  S subjects of class ex:Item with P predicates each (Turtle)
  gen_rdf.py books N FILE [spread]  N books of 10 statements each (N-Triples); "spread" writes
                                  one round of statements after the other, so that no book's
                                  statements stand together
  gen_rdf.py folder F N DIR       N triples in F N-Triples files of DIR/in (f00000.nt, ...) and
                                  the same triples in the one file DIR/one.nt
  gen_rdf.py rdfxml MB FILE       about MB megabytes of RDF/XML descriptions of the same triples
  gen_rdf.py jsonld MB FILE       about MB megabytes of JSON-LD: one "@graph" of nodes, indented
"""
import sys


def triples(n):
    # Mix of IRIs, plain, typed and tagged literals, as real data has.
    for i in range(n):
        s = f"http://example.org/resource/{i // 8}"
        k = i % 8
        if k == 0:
            yield s, "http://www.w3.org/1999/02/22-rdf-syntax-ns#type", "<http://example.org/Thing>"
        elif k == 1:
            yield s, "http://example.org/vocab#name", f'"Name number {i}"'
        elif k == 2:
            yield s, "http://example.org/vocab#label", f'"Etikett {i}"@de'
        elif k == 3:
            yield s, "http://example.org/vocab#count", f'"{i}"^^<http://www.w3.org/2001/XMLSchema#integer>'
        elif k == 4:
            yield s, "http://example.org/vocab#link", f"<http://example.org/resource/{(i * 7) % max(n // 8, 1)}>"
        elif k == 5:
            yield s, "http://example.org/vocab#comment", f'"A somewhat longer comment text for row {i}, with words."'
        elif k == 6:
            yield s, "http://example.org/vocab#date", f'"2024-{1 + i % 12:02d}-{1 + i % 28:02d}"^^<http://www.w3.org/2001/XMLSchema#date>'
        else:
            yield s, "http://example.org/vocab#price", f'"{i % 1000}.{i % 100:02d}"'


def write_ntriples(n, path):
    with open(path, "w", encoding="utf-8") as f:
        for s, p, o in triples(n):
            f.write(f"<{s}> <{p}> {o} .\n")


def write_folder(files, n, folder):
    import os
    os.makedirs(os.path.join(folder, "in"), exist_ok=True)
    lines = [f"<{s}> <{p}> {o} .\n" for s, p, o in triples(n)]
    per_file = (n + files - 1) // files
    for i in range(files):
        with open(os.path.join(folder, "in", f"f{i:05d}.nt"), "w", encoding="utf-8") as f:
            f.writelines(lines[i * per_file:(i + 1) * per_file])
    with open(os.path.join(folder, "one.nt"), "w", encoding="utf-8") as f:
        f.writelines(lines)


def write_turtle(n, path):
    # Statements grouped by subject with ";" as Turtle writers do.
    with open(path, "w", encoding="utf-8") as f:
        f.write("@prefix v: <http://example.org/vocab#> .\n")
        group = []
        last = None
        def flush():
            if not group:
                return
            f.write(f"<{last}>\n")
            for j, (p, o) in enumerate(group):
                pred = "a" if p.endswith("#type") else f"<{p}>"
                f.write(f"  {pred} {o} {'.' if j == len(group) - 1 else ';'}\n")
            group.clear()
        for s, p, o in triples(n):
            if s != last:
                flush()
                last = s
            group.append((p, o))
        flush()


def write_relational(subjects, predicates, path):
    with open(path, "w", encoding="utf-8") as f:
        f.write("@prefix ex: <http://example.org/> .\n")
        for i in range(subjects):
            f.write(f"ex:item{i} a ex:Item ;\n")
            for p in range(predicates):
                end = " ." if p == predicates - 1 else " ;"
                f.write(f'  ex:p{p} "value {i} {p}"{end}\n')


def write_books(books, path, spread):
    def statements(i):
        s = f"<http://example.org/book/{i}>"
        yield f"{s} <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> <http://example.org/Book> .\n"
        yield f'{s} <http://example.org/vocab#title> "The title of book number {i}" .\n'
        yield f'{s} <http://example.org/vocab#author> "Author {i % 5000}" .\n'
        yield f'{s} <http://example.org/vocab#year> "{1800 + i % 220}"^^<http://www.w3.org/2001/XMLSchema#integer> .\n'
        yield f'{s} <http://example.org/vocab#isbn> "978-{i:010d}" .\n'
        yield f'{s} <http://example.org/vocab#pages> "{50 + i % 900}" .\n'
        yield f'{s} <http://example.org/vocab#publisher> <http://example.org/publisher/{i % 300}> .\n'
        yield f'{s} <http://example.org/vocab#language> "{("en", "de", "fr", "es")[i % 4]}" .\n'
        yield f'{s} <http://example.org/vocab#price> "{i % 100}.{i % 97:02d}" .\n'
        yield f'{s} <http://example.org/vocab#summary> "A short summary of book {i}, for the catalogue."@en .\n'
    with open(path, "w", encoding="utf-8") as f:
        if spread:
            for r in range(10):
                for i in range(books):
                    f.write(list(statements(i))[r])
        else:
            for i in range(books):
                f.writelines(statements(i))


def _subject_groups():
    # The triples above grouped by subject, endlessly: the size decides when to stop.
    n = 1 << 62
    group, last = [], None
    for s, p, o in triples(n):
        if s != last and group:
            yield last, group
            group = []
        last = s
        group.append((p, o))


def _xml_text(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def write_rdfxml(megabytes, path):
    # One rdf:Description per subject, as RDF/XML writers emit them: literals as
    # element text, links as rdf:resource, the class as an rdf:type element.
    limit = megabytes * 1000000
    with open(path, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="utf-8"?>\n'
                '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"\n'
                '         xmlns:v="http://example.org/vocab#">\n')
        size = 0
        for s, group in _subject_groups():
            lines = [f'  <rdf:Description rdf:about="{s}">\n']
            for p, o in group:
                name = "rdf:type" if p.endswith("#type") else "v:" + p.rsplit("#", 1)[1]
                if o.startswith("<"):
                    lines.append(f'    <{name} rdf:resource="{o[1:-1]}"/>\n')
                    continue
                text, attr = o, ""
                if "^^<" in o:
                    text, dt = o.split("^^<")
                    attr = f' rdf:datatype="{dt[:-1]}"'
                elif '"@' in o:
                    text, lang = o.rsplit("@", 1)
                    attr = f' xml:lang="{lang}"'
                lines.append(f"    <{name}{attr}>{_xml_text(text.strip(chr(34)))}</{name}>\n")
            lines.append("  </rdf:Description>\n")
            chunk = "".join(lines)
            f.write(chunk)
            size += len(chunk)
            if size >= limit:
                break
        f.write("</rdf:RDF>\n")


def write_jsonld(megabytes, path):
    # A JSON-LD document as a compacting serialiser writes it: a context, then
    # one "@graph" array of nodes with "@id", "@type", literals, typed values
    # and links as {"@id": ...}.
    import json
    limit = megabytes * 1000000
    nodes, size = [], 0
    for s, group in _subject_groups():
        node = {"@id": s}
        for p, o in group:
            if p.endswith("#type"):
                node["@type"] = o[1:-1]
                continue
            name = p.rsplit("#", 1)[1]
            if o.startswith("<"):
                node[name] = {"@id": o[1:-1]}
            elif "^^<" in o:
                text, dt = o.split("^^<")
                node[name] = {"@value": text.strip(chr(34)), "@type": dt[:-1]}
            elif '"@' in o:
                text, lang = o.rsplit("@", 1)
                node[name] = {"@value": text.strip(chr(34)), "@language": lang}
            else:
                node[name] = o.strip(chr(34))
        nodes.append(node)
        size += len(json.dumps(node, indent=2)) + 6 * len(node) + 4
        if size >= limit:
            break
    doc = {"@context": {"v": "http://example.org/vocab#", "name": "v:name", "label": "v:label",
                        "count": "v:count", "link": "v:link", "comment": "v:comment",
                        "date": "v:date", "price": "v:price"},
           "@graph": nodes}
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=2, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    kind = sys.argv[1]
    if kind == "ntriples":
        write_ntriples(int(sys.argv[2]), sys.argv[3])
    elif kind == "turtle":
        write_turtle(int(sys.argv[2]), sys.argv[3])
    elif kind == "folder":
        write_folder(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4])
    elif kind == "rdfxml":
        write_rdfxml(int(sys.argv[2]), sys.argv[3])
    elif kind == "jsonld":
        write_jsonld(int(sys.argv[2]), sys.argv[3])
    elif kind == "books":
        write_books(int(sys.argv[2]), sys.argv[3], len(sys.argv) > 4 and sys.argv[4] == "spread")
    elif kind == "relational":
        write_relational(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4])
    else:
        sys.exit(__doc__)
