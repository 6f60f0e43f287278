#pragma once

#include "kv/kvglobal.h"

#include <QObject>
#include <QVariant>

class QWidget;

namespace KV {

// Routes every edit of every grid's editor widgets to the provider the widget names: its
// "provider" property is the provider, its object name the property index.
class KV_EXPORT PropertyEditListener : public QObject
{
    Q_OBJECT
public slots:
    // A widget without a provider or index is ignored.
    void valueChanged(QWidget* widget, const QVariant& value);
};

} // namespace KV
