#pragma once

#include "support/nullinterface.h"

#include <QList>
#include <QString>

#include <optional>

namespace KVTest {

// An interface that keeps every question model code puts to the user and answers each
// with `answer`, or with the asker's default while `answer` is unset.
class AskingInterface : public NullInterface
{
public:
    struct Question
    {
        Severity severity;
        QString title;
        QString text;
        unsigned buttons;
        Button defaultButton;
    };

    Button ask(Severity severity, const QString& title, const QString& text, unsigned buttons,
               Button defaultButton) override
    {
        questions.append({severity, title, text, buttons, defaultButton});
        return answer.value_or(defaultButton);
    }

    QList<Question> questions;
    std::optional<Button> answer;
};

} // namespace KVTest
