#pragma once
// The QScintilla editors of the window (the SQL editor, the file and SQL
// viewers): a fixed-pitch font, line numbers, UTF-8, and syntax colouring
// chosen by a file's extension.

#include <string>

class QsciScintilla;

namespace velmora {

// Fixed-pitch font, UTF-8, a line-number margin; read-only when asked.
void SetupEditor(QsciScintilla& editor, bool readOnly);
// Colouring by the lower-cased extension (".xml" XML, ".json" JavaScript,
// ".sql" SQL, ".ini" INI, ".bat" batch, ".sh" shell); none for any other.
// The lexer belongs to the editor. Returns the lexer's language, empty for none.
std::string SetLexerByExtension(QsciScintilla& editor, const std::string& extension);
// The editor's text as UTF-8.
std::string EditorText(const QsciScintilla& editor);

}  // namespace velmora
