#include "ui/widgets/UEditorSetup.h"

#include <Qsci/qscilexerbash.h>
#include <Qsci/qscilexerbatch.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexerproperties.h>
#include <Qsci/qscilexersql.h>
#include <Qsci/qscilexerxml.h>
#include <Qsci/qsciscintilla.h>

#include <QFontDatabase>

#include "engine/values/UConvertUtil.h"

namespace velmora {

void SetupEditor(QsciScintilla& editor, bool readOnly) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    editor.setUtf8(true);
    editor.setFont(font);
    editor.setMarginsFont(font);
    editor.setMarginType(0, QsciScintilla::NumberMargin);
    editor.setMarginWidth(0, "0000");
    // The horizontal scroll bar only once a line is wider than the editor.
    editor.SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1);
    editor.SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1);
    editor.setReadOnly(readOnly);
}

std::string SetLexerByExtension(QsciScintilla& editor, const std::string& extension) {
    std::string ext = LowerText(extension);
    QsciLexer* lexer = nullptr;
    if (ext == ".xml")
        lexer = new QsciLexerXML(&editor);
    else if (ext == ".json")
        lexer = new QsciLexerJavaScript(&editor);
    else if (ext == ".sql")
        lexer = new QsciLexerSQL(&editor);
    else if (ext == ".ini")
        lexer = new QsciLexerProperties(&editor);
    else if (ext == ".bat")
        lexer = new QsciLexerBatch(&editor);
    else if (ext == ".sh")
        lexer = new QsciLexerBash(&editor);
    QsciLexer* old = editor.lexer();
    if (lexer) {
        lexer->setDefaultFont(editor.font());
        lexer->setFont(editor.font());
    }
    editor.setLexer(lexer);
    if (old && old->parent() == &editor) delete old;
    return lexer ? lexer->language() : std::string();
}

std::string EditorText(const QsciScintilla& editor) {
    return editor.text().toStdString();
}

}  // namespace velmora
