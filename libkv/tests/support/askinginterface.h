#pragma once

#include "support/nullinterface.h"

#include <QList>
#include <QString>

namespace KVTest {

// Published for its life: answers every question model code puts to the user with
// `answer` and keeps what was asked, so tests see titles, texts, buttons and defaults.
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

    explicit AskingInterface(Button answer = NoButton) : answer(answer) { setGlobalInterface(this); }

    Button ask(Severity severity, const QString& title, const QString& text, unsigned buttons,
               Button defaultButton) override
    {
        questions.append({severity, title, text, buttons, defaultButton});
        return answer;
    }

    Button answer;
    QList<Question> questions;
};

} // namespace KVTest
