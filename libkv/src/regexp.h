#pragma once

#include "kvglobal.h"

#include <QRegularExpression>

namespace KV {

// The pattern of every search: a QRegularExpression.
class KV_EXPORT RegExp : public QRegularExpression
{
public:
    using QRegularExpression::QRegularExpression;
};

} // namespace KV
