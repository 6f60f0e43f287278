#pragma once

#include "kv/kvglobal.h"

#include <QMap>
#include <QObject>
#include <QSignalBlocker>
#include <QString>
#include <QVariant>

class QWidget;

namespace KV {

class PropertyValueEditTranslator;

// Shows and edits one kind of property value in the property grid. One editor object
// serves every row of its type in every grid: whatever a row needs to remember lives in
// the widget the editor built for it. Loading a value never emits valueChanged.
class KV_EXPORT PropertyValueEdit : public QObject
{
    Q_OBJECT
public:
    enum Capability : unsigned { Foldable = 1 };

    // Dynamic properties on the widgets the grid and the editors build (void pointers).
    static constexpr char providerProperty[] = "provider";
    static constexpr char translatorProperty[] = "translator";
    static constexpr char editProperty[] = "edit";

    // A set of Capability bits; none by default.
    virtual unsigned capabilities() const;
    virtual void setEnabled(QWidget* widget, bool enabled) const;
    // Switches a foldable widget between its compact and its full form.
    virtual void setFolded(QWidget* widget, bool folded) const;
    virtual void setValue(QWidget* widget, const QVariant& value) const = 0;
    // A new widget, a child of `parent`, configured from `options`; every missing option
    // takes the editor's default.
    virtual QWidget* createWidget(QWidget* parent, const QMap<QString, QVariant>& options) = 0;
    // Re-reads the component names the translator supplies.
    virtual void retranslate(QWidget* widget, const PropertyValueEditTranslator& translator) const;

    // The option `key`, or `fallback` when the map has no such key.
    static QVariant option(const QMap<QString, QVariant>& options, const QString& key, const QVariant& fallback);
    // The pointer a void-pointer option holds; `fallback` when the key is missing, null when
    // the value holds no pointer.
    static void* pointerOption(const QMap<QString, QVariant>& options, const QString& key, void* fallback);

signals:
    void valueChanged(QWidget* widget, const QVariant& value);

protected:
    // Runs `apply` on the widget when it is a `Widget`, with its signals blocked.
    template <typename Widget, typename Apply>
    static void load(QWidget* widget, Apply apply)
    {
        if (auto* typed = qobject_cast<Widget*>(widget)) {
            const QSignalBlocker blocker(typed);
            apply(typed);
        }
    }
    // Reports `value` for the widget whose change signal called the running slot.
    void emitChange(const QVariant& value);
};

} // namespace KV
