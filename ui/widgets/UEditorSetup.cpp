/*
 * Sets up QScintilla editors and picks their syntax colouring. SetupEditor sets the font, margins
 * and scrolling, then recolours through FollowPalette. SetLexerByExtension swaps in a new lexer
 * parented to the editor, gives it the editor's font and recolours it the same way. EditorText
 * reads the whole text back as UTF-8.
 */
#include "ui/widgets/UEditorSetup.h"

#include <Qsci/qscilexerbash.h>
#include <Qsci/qscilexerbatch.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexerproperties.h>
#include <Qsci/qscilexersql.h>
#include <Qsci/qscilexerxml.h>
#include <Qsci/qsciscintilla.h>

#include <QFontDatabase>
#include <QPalette>

#include "engine/values/UConvertUtil.h"

namespace velmora {

namespace {

// A lightness below the middle of Qt's 0–255 range counts as dark, so 128 itself is light.
bool IsDark(const QColor& color) {
    return color.lightness() < 128;
}

// The lexers' colours are made for a light page: on a dark palette each
// style's colour keeps its hue with its lightness turned over, on the
// palette's own paper.
void FollowPalette(QsciScintilla& editor, QsciLexer* lexer) {
    const QPalette palette = editor.palette();
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    editor.setMarginsBackgroundColor(palette.color(QPalette::Window));
    editor.setMarginsForegroundColor(palette.color(QPalette::WindowText));
    editor.setCaretForegroundColor(text);
    editor.setPaper(base);
    editor.setColor(text);
    // Without a lexer, only the editor's own colours follow the palette.
    if (!lexer) return;
    lexer->setDefaultPaper(base);
    lexer->setPaper(base);
    // On a light page the lexer's own colours stay as they are; only its paper follows the
    // palette.
    if (!IsDark(base)) return;
    lexer->setDefaultColor(text);
    // Styles 0–127 are checked, and a style with no description is skipped.
    for (int style = 0; style < 128; ++style) {
        if (lexer->description(style).isEmpty()) continue;
        QColor color = lexer->color(style);
        // Only dark colours are turned over: a lightness of 40 becomes 215 with the same hue and
        // saturation, while a colour that is already light stays.
        if (IsDark(color))
            lexer->setColor(
                QColor::fromHsl(color.hslHue(), color.hslSaturation(), 255 - color.lightness()),
                style);
    }
}

}  // namespace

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
    // Any lexer already set is recoloured too, so the editor's colours and its lexer's stay in
    // step with the palette.
    FollowPalette(editor, editor.lexer());
}

std::string SetLexerByExtension(QsciScintilla& editor, const std::string& extension) {
    // Matching ignores case, so ".XML" picks the XML lexer just as ".xml" does.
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
    // The old lexer is taken before setLexer replaces it, so it can be deleted afterwards.
    QsciLexer* old = editor.lexer();
    if (lexer) {
        // The lexer's styles get the editor's fixed-pitch font before setLexer, instead of the
        // lexer's own default font.
        lexer->setDefaultFont(editor.font());
        lexer->setFont(editor.font());
    }
    editor.setLexer(lexer);
    FollowPalette(editor, lexer);
    // The old lexer is deleted only once the editor no longer uses it, and only if this editor is
    // its parent.
    if (old && old->parent() == &editor) delete old;
    return lexer ? lexer->language() : std::string();
}

std::string EditorText(const QsciScintilla& editor) {
    return editor.text().toStdString();
}

}  // namespace velmora
