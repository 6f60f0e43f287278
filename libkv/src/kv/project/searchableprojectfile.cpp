/*
 * Searches the "Identifier" property of the items reached through itemAt(), and writes
 * replacements back to it. A hit carries the item's index as its line, and replace() finds the
 * item by that index alone, so the items must keep their order between the two calls.
 */
#include "searchableprojectfile.h"

#include "kv/models/propertyitem.h"
#include "kv/core/regexp.h"

namespace KV {

namespace {
const QString identifier = QStringLiteral("Identifier");
}

// Adds at most one hit per item, the first match in its text.
bool SearchableProjectFile::searchItem(const RegExp& pattern, int index,
                                       QList<SearchResult>& results) const
{
    PropertyItem* item = itemAt(index);
    if (!item)
        return false;
    const QString text = item->property(identifier).toString();
    const QRegularExpressionMatch match = pattern.QRegularExpression::match(text, 0);
    if (!match.hasMatch())
        return false;
    SearchResult result;
    result.line = quint32(index);
    result.start = match.capturedStart();
    result.length = match.capturedLength();
    result.text = text;
    // Entry 0 is the whole match; dropping it leaves the capture groups that replace() inserts.
    result.captures = match.capturedTexts().mid(1);
    results.append(result);
    return true;
}

QList<ProjectFile::SearchResult> SearchableProjectFile::search(const RegExp& pattern,
                                                               unsigned flags) const
{
    QList<SearchResult> results;
    const int items = int(count());
    if (items == 0)
        return results;
    if (flags & FindAll) {
        for (int i = 0; i < items; ++i)
            searchItem(pattern, i, results);
        return results;
    }
    // A search from the edge already visits all items, so wrapping would only repeat them.
    const bool wrap = (flags & WrapAround) && !(flags & FromEdge);
    if (!(flags & Backward)) {
        // With 5 items and item 2 selected, the order is 3, 4 and, when wrapping, 0, 1, 2: the
        // selected item comes last.
        const int start = (flags & FromEdge) ? 0 : selected() + 1;
        for (int i = start; i < items; ++i)
            if (searchItem(pattern, i, results))
                return results;
        if (wrap)
            for (int i = 0; i <= selected() && i < items; ++i)
                if (searchItem(pattern, i, results))
                    return results;
    } else {
        // Backward from item 2 of 5 the order is 1, 0, then 4, 3, 2 when wrapping. qMin() keeps a
        // selection past the end within the list.
        const int start = (flags & FromEdge) ? items : selected();
        for (int i = qMin(start, items) - 1; i >= 0; --i)
            if (searchItem(pattern, i, results))
                return results;
        if (wrap)
            for (int i = items - 1; i >= start && i >= 0; --i)
                if (searchItem(pattern, i, results))
                    return results;
    }
    return results;
}

void SearchableProjectFile::replace(const QList<SearchResult>& results, const QString& with)
{
    const bool batch = results.size() > 1;
    if (batch)
        beginChange();
    for (const SearchResult& result : results) {
        PropertyItem* item = itemAt(int(result.line));
        if (!item)
            continue;
        // Each arg() fills the lowest-numbered marker left, so the first capture goes to %1:
        // "%2_%1" with captures "a" and "b" becomes "%2_a", then "b_a".
        QString text = with;
        for (const QString& capture : result.captures)
            text = text.arg(capture);
        item->setProperty(identifier, text);
    }
    if (batch)
        endChange();
}

} // namespace KV
