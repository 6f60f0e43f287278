#pragma once

#include "kv/propertyedit/propertyeditlistener.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class QGridLayout;
class QLabel;
class QWidget;

namespace KV {

class PropertyEdit;
class PropertyProvider;
class PropertyValueEdit;
class Section;

class PropertyEditPrivate : public QObject
{
    Q_OBJECT
public:
    struct Property
    {
        QLabel* label;
        // Null when no editor serves the property's type.
        QWidget* widget;
        int section;
        bool folded;
    };

    explicit PropertyEditPrivate(PropertyEdit* edit);

    // The value editors by type name, owned; emptied when the application ends.
    static QMap<QString, PropertyValueEdit*>& editByType();
    static void unregisterAll();
    static void registerDefaultEdits();
    // The editor of the row's type, or null (also for an index out of the rows).
    PropertyValueEdit* rowEdit(unsigned index) const;

    void populate();
    void reset();
    void reloadValues();
    void updateNameString();

    PropertyEdit* m_edit;
    PropertyProvider* m_provider = nullptr;
    QList<Section*> m_sections;
    QList<Property> m_properties;

    static PropertyEditListener m_listener;

public slots:
    void foldClicked();
    void sectionToggled(bool expanded);

private:
    Section* addSection(const QString& category, QGridLayout*& grid);
    void addRow(unsigned index, Section* section, QGridLayout* grid, int row);
    void restoreSections();
};

} // namespace KV
