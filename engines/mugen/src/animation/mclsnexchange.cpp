/*
 * Turns pasted box text into rectangles sorted into four sections. A name without a bracket
 * selects the section, and the box lines below it add to that section until the next such name.
 * Reading ends at the first line that does not start with a name, keeping what was read so far.
 */
#include "mclsnexchange.h"

#include "parser/mcodelexer.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace {

// The section a name stands for; -1 for none.
int sectionOf(const QString& name)
{
    // The position is the section number, so the order matters: read() also relies on 0 and 1
    // being the names a box line may have.
    static const QStringList names{QStringLiteral("clsn1"), QStringLiteral("clsn2"),
                                   QStringLiteral("clsn1default"), QStringLiteral("clsn2default")};
    return names.indexOf(name.toLower());
}

enum class BoxLine { Dropped, Read, EndsText };

// The four corners after "[", or why there are none.
BoxLine readCorners(MCodeLexer& lexer, QRect& rect)
{
    // For "Clsn1[0] = ..." these are the index, the closing bracket and the equals sign; boxes are
    // kept in line order, whatever their index.
    for (int skipped = 0; skipped < 3; ++skipped)
        lexer.nextToken();
    int corners[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (lexer.nextToken() != MToken::Integer)
            return BoxLine::Dropped;
        corners[i] = lexer.tokenInt();
        if (i < 3 && lexer.nextToken() != MToken::Comma)
            return BoxLine::Dropped;
    }
    rect = QRect(QPoint(corners[0], corners[1]), QPoint(corners[2], corners[3]));
    // Anything after the fourth corner still leaves the box read, but ends the text.
    return lexer.nextToken() == MToken::EndOfLine ? BoxLine::Read : BoxLine::EndsText;
}

} // namespace

MCLSNExchange MCLSNExchange::read(const QString& text)
{
    MCLSNExchange out;
    int section = -1;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        MCodeLexer lexer(line, nullptr);
        if (lexer.nextToken() != MToken::Identifier)
            break;
        const QString name = lexer.tokenString();
        if (lexer.nextToken() != MToken::OpenBracket) {
            // An unknown name gives -1, so the boxes below it are dropped, as are boxes before the
            // first header.
            section = sectionOf(name);
            continue;
        }
        QRect rect;
        const BoxLine read = readCorners(lexer, rect);
        const int own = sectionOf(name);
        if (read != BoxLine::Dropped && section >= 0 && (own == 0 || own == 1))
            out.sections[section] << rect;
        if (read == BoxLine::EndsText)
            break;
    }
    return out;
}
