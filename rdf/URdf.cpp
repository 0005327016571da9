// RDF source: triple table, loaders, view strategies, file structures, RDF reader.
